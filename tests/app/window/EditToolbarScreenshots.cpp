// Not a check: saves pictures of the edit toolbar with each area-edit mode, in German and English, when
// PELLMOR_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QPalette>
#include <QStyleFactory>

#include "ScreenshotFolder.h"
#include "kit/ProgramLook.h"
#include "window/AreaEditTools.h"
#include "window/EditToolbar.h"
#include "window/MainWindowFixture.h"

// Builds a new main window for each pairing of language and width, steps its state through area
// modes 0 to 3 and grabs the toolbar strip after each one, then the whole window once. Four
// pairings with five pictures each give 20 files, whose names carry language, width and mode so
// that none overwrites another.
TEST(EditToolbarScreenshots, EveryAreaModeInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        for (int width : {1440, 1100}) {
            MainWindowFixture f;
            f.window->state().setAppLang(QString::fromUtf8(language));
            f.window->resize(width, 900);
            f.show();
            ContentViewState& state = f.window->state();
            state.setShowRulers(true);
            state.setThinWarning(true);
            state.setIsAreaToolActive(true);
            for (int mode = 0; mode < 4; ++mode) {
                state.setAreaMode(mode);
                // Both flags are written on every pass, so one switched on for its mode is off
                // again in the next.
                state.setAreaUseColor(mode == 3);
                state.setBrushSmart(mode == 1);
                if (mode == 3) {
                    state.setFamilyPoint(QPointF(4, 4));
                    state.setFamilyCount(12345);
                }
                QWidget* strip = f.window->editToolbarSlot();
                settleForPicture(strip);
                const QString file = QDir(folder).filePath(
                    QStringLiteral("edit_toolbar_%1_%2_mode%3.png").arg(QString::fromUtf8(language)).arg(width).arg(mode));
                EXPECT_TRUE(strip->grab().save(file)) << file.toStdString();
            }
            // Grabbed after the loop, so the window still shows mode 3.
            const QString whole = QDir(folder).filePath(
                QStringLiteral("edit_toolbar_window_%1_%2.png").arg(QString::fromUtf8(language)).arg(width));
            EXPECT_TRUE(f.window->grab().save(whole)) << whole.toStdString();
            // This setting is stored in the shared preferences and would otherwise carry over to
            // later tests.
            state.setShowRulers(false);
        }
    }
}

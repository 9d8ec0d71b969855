// Not a check: saves pictures of the panel for a human look when PELLMOR_SCREENSHOT_DIR names a folder
// (scripts/screenshots runs it under Xvfb with the real xcb platform).
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QPalette>
#include <QScrollArea>
#include <QStyleFactory>

#include "ScreenshotFolder.h"
#include "kit/ProgramLook.h"
#include "SidebarFixture.h"
#include "SidebarShowcase.h"

namespace {

TEST(SidebarScreenshots, PanelWithEveryBoxOpenInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        SidebarFixture s;
        setShowcaseLanguage(language);
        fillForShowcase(s);
        // First as a window shows it (the column scrolls), then tall enough that nothing scrolls.
        const int width = std::max(320, s.panel->minimumSizeHint().width());
        s.panel->resize(width, 900);
        s.show();
        settleForPicture(s.panel.get());
        const QString top = QDir(folder).filePath(QStringLiteral("sidebar_window_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(s.panel->grab().save(top)) << top.toStdString();
        auto* scroll = s.panel->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        const int column = scroll->widget()->heightForWidth(scroll->viewport()->width());
        s.panel->resize(width, s.panel->height() - scroll->viewport()->height() + column);
        settleForPicture(s.panel.get());
        const QString path = QDir(folder).filePath(QStringLiteral("sidebar_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(s.panel->grab().save(path)) << path.toStdString();
    }
    setShowcaseLanguage("de");
}

}  // namespace

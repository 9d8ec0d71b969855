// The program's alerts: a short sentence still makes a box wide enough for the title bar to show the
// program's name whole beside the window manager's icon and buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/ProgramAlert.h"
#include "kit/ProgramNames.h"

TEST(ProgramAlert, AShortSentenceLeavesRoomForTheWholeTitle)
{
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        QMessageBox box;
        dressProgramAlert(box, QMessageBox::Information, loc("Alles in Ordnung"), loc("Keine Auffälligkeiten gefunden."));
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(programDisplayName));
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle());
        EXPECT_GE(box.width(), title + titleBarControlsWidth) << "title " << title << " px";
        box.close();
    }
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

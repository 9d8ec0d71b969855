// Not a check: saves pictures of the panel for a human look when PELLMOR_SCREENSHOT_DIR names a folder
// (scripts/screenshots runs it under Xvfb with the real xcb platform).
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>

#include "SidebarFixture.h"
#include "SidebarShowcase.h"

namespace {

TEST(SidebarScreenshots, PanelWithEveryBoxOpenInGermanAndEnglish)
{
    const QString folder = qEnvironmentVariable("PELLMOR_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* language : {"de", "en"}) {
        setShowcaseLanguage(language);
        SidebarFixture s;
        fillForShowcase(s);
        // Tall enough that nothing scrolls: the picture shows every row.
        auto* scroll = s.panel->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        const int column = scroll->widget()->sizeHint().height();
        s.panel->resize(320, column + 140);
        s.show();
        QTest::qWait(50);
        const QString path = QDir(folder).filePath(QStringLiteral("sidebar_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(s.panel->grab().save(path)) << path.toStdString();
    }
    setShowcaseLanguage("de");
}

}  // namespace

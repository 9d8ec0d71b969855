// Not a check: saves pictures of the panel for a human look when PELLMOR_SCREENSHOT_DIR names a folder
// (scripts/screenshots runs it under Xvfb with the real xcb platform).
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QPalette>
#include <QScrollArea>
#include <QStyleFactory>

#include "SidebarFixture.h"
#include "SidebarShowcase.h"

namespace {

// The program's look: Fusion with a dark palette, so the pictures show what users see.
void useProgramLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(30, 31, 34), text(230, 231, 235), disabledText(120, 122, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(22, 23, 26));
    p.setColor(QPalette::AlternateBase, QColor(36, 37, 41));
    p.setColor(QPalette::ToolTipBase, QColor(45, 46, 50));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(48, 49, 54));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(70, 72, 78));
    p.setColor(QPalette::Midlight, QColor(58, 60, 66));
    p.setColor(QPalette::Mid, QColor(64, 66, 72));
    p.setColor(QPalette::Dark, QColor(16, 17, 19));
    p.setColor(QPalette::Highlight, QColor(77, 163, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(p);
}

TEST(SidebarScreenshots, PanelWithEveryBoxOpenInGermanAndEnglish)
{
    const QString folder = qEnvironmentVariable("PELLMOR_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(folder));
    useProgramLook();
    for (const char* language : {"de", "en"}) {
        SidebarFixture s;
        setShowcaseLanguage(language);
        fillForShowcase(s);
        // First as a window shows it (the column scrolls), then tall enough that nothing scrolls.
        const int width = std::max(320, s.panel->minimumSizeHint().width());
        s.panel->resize(width, 900);
        s.show();
        QTest::qWait(50);
        const QString top = QDir(folder).filePath(QStringLiteral("sidebar_window_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(s.panel->grab().save(top)) << top.toStdString();
        auto* scroll = s.panel->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        const int column = scroll->widget()->heightForWidth(scroll->viewport()->width());
        s.panel->resize(width, s.panel->height() - scroll->viewport()->height() + column);
        QTest::qWait(50);
        const QString path = QDir(folder).filePath(QStringLiteral("sidebar_%1.png").arg(QString::fromUtf8(language)));
        EXPECT_TRUE(s.panel->grab().save(path)) << path.toStdString();
    }
    setShowcaseLanguage("de");
}

}  // namespace

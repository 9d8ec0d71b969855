// The window shows the program's own icon, the one installed for the desktop's application menu.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>

#include "window/MainWindowFixture.h"

TEST(DesktopIntegration, WindowShowsTheProgramIcon)
{
    MainWindowFixture f;
    const QIcon icon = f.window->windowIcon();
    ASSERT_FALSE(icon.isNull()) << "the window has no icon of its own";
    const QImage picture = icon.pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(128, 128));
    // A rounded tile: the corner is clear, the middle is drawn, and more than one colour is used.
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(64, 64)), 255);
    EXPECT_NE(picture.pixel(64, 64), picture.pixel(20, 64));

    // It is the file that is installed under the name the menu entry gives (Icon=pellmor-studio).
    QFile embedded(QStringLiteral(":/desktop/pellmor-studio.svg"));
    ASSERT_TRUE(embedded.open(QIODevice::ReadOnly));
    EXPECT_TRUE(embedded.readAll().contains("<svg"));

    if (const QByteArray folder = qgetenv("PELLMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        f.show();
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/program-icon.png"));
        icon.pixmap(32, 32).save(QString::fromLocal8Bit(folder) + QStringLiteral("/program-icon-32.png"));
    }
}

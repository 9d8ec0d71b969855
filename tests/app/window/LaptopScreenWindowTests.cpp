// The real main window on a laptop's 1280 × 800 screen: a second start opens its window beside the first
// one, wholly on the screen. Runs in a CTest test of its own whose platform has a screen of that size
// (window/LaptopScreen.json); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "SecondStartFixture.h"

namespace {

QString describeRect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

TEST(LaptopScreenWindow, ASecondWindowStaysWhollyOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (screen->geometry().size() != QSize(1280, 800))
        GTEST_SKIP() << "needs a 1280 × 800 screen (the LaptopScreen test of CTest gives it one)";
    const QRect available = screen->availableGeometry();

    for (const bool storedPlace : {false, true}) {
        SCOPED_TRACE(storedPlace ? "the place of the last window stored" : "nothing stored");
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
        // The first window fills the screen.
        noteRunningFirstWindow(preferences, available.topLeft(), storedPlace ? std::optional(available) : std::nullopt);
        const std::unique_ptr<MainWindow> shown = showPlacedWindow(preferences);
        ASSERT_NE(shown, nullptr);
        MainWindow& window = *shown;
        EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }, 5000))
            << "the window's frame " << describeRect(window.frameGeometry()).toStdString() << " on the screen's "
            << describeRect(available).toStdString() << "; its least size "
            << window.minimumSize().width() << "×" << window.minimumSize().height();
        EXPECT_NE(window.geometry().topLeft(), available.topLeft()) << "not over the first window";
    }
}

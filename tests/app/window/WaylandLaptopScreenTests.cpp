// The real main window on a Wayland compositor with a laptop's screen (1280 × 800) and a panel at its top:
// weston's desktop shell, whose panel keeps 32 pixels. A Wayland compositor tells Qt nothing of its panels
// and places the windows itself; the window, its title bar (drawn by Qt) included, is made small enough to
// fit beside the panel, at the first start and at a second one. Runs in CTest tests of their own that start
// a headless weston (window/virtual-wayland-screen); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

#include "SecondStartFixture.h"

namespace {

constexpr QSize waylandLaptopScreen(1280, 800);
// The height weston's desktop shell keeps for its panel at the top of the screen (at scale 1).
constexpr int westonPanelHeight = 32;

QString describeWaylandRect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct WaylandStartCase {
    const char* what;
    bool otherWindowOpen;  // another start's window is open
    bool placeStored;      // the place of a window that filled the screen was stored
};

}  // namespace

TEST(WaylandLaptopScreen, TheWindowWithItsTitleBarFitsBesideThePanelAtAFirstAndASecondStart)
{
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        GTEST_SKIP() << "needs a Wayland compositor (the WaylandLaptopScreen test of CTest starts one)";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (screen->size() != waylandLaptopScreen)
        GTEST_SKIP() << "needs a 1280 × 800 screen (the WaylandLaptopScreen test of CTest starts one)";
    // What the compositor tells Qt: no panel.
    std::cout << "screen " << describeWaylandRect(screen->geometry()).toStdString() << ", available "
              << describeWaylandRect(screen->availableGeometry()).toStdString() << "\n";

    for (const WaylandStartCase& c : {WaylandStartCase{"a first start", false, false},
                                      WaylandStartCase{"a second start", true, false},
                                      WaylandStartCase{"a second start after a screen-filling window", true, true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
        // The first window at the place a window on Wayland notes: Qt knows no other.
        if (c.otherWindowOpen)
            noteRunningFirstWindow(preferences, QPoint(3, 30),
                                   c.placeStored ? std::optional(screen->geometry()) : std::nullopt);
        else if (c.placeStored)
            storeWindowPlacement({screen->geometry(), false}, preferences);
        const std::unique_ptr<MainWindow> shown = showPlacedWindow(preferences);
        ASSERT_NE(shown, nullptr);
        MainWindow& window = *shown;
        // Qt knows its own title bar once the window is shown; the window is fitted once more then.
        const auto fitsBesideThePanel = [&] {
            const QRect frame = window.frameGeometry();
            return frame.height() > window.height() && frame.height() + westonPanelHeight <= waylandLaptopScreen.height() &&
                   frame.width() <= waylandLaptopScreen.width();
        };
        EXPECT_TRUE(QTest::qWaitFor(fitsBesideThePanel, 5000))
            << "the window " << window.width() << "×" << window.height() << ", with its frame "
            << window.frameGeometry().width() << "×" << window.frameGeometry().height() << ", beside a "
            << westonPanelHeight << "-pixel panel on a " << waylandLaptopScreen.height() << "-pixel screen";
        std::cout << c.what << ": window " << window.width() << "×" << window.height() << ", frame "
                  << describeWaylandRect(window.frameGeometry()).toStdString() << "\n";
    }
}

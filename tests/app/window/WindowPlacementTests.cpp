// The window's size, position and maximised state survive a restart and come back onto a screen that is
// there now.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <optional>
#include <unistd.h>

#include "kit/Preferences.h"
#include "window/MainWindow.h"
#include "window/WindowPlacement.h"

namespace {

struct FitCase {
    const char* what;
    QRect saved;
    QRect expected;
};

TEST(WindowPlacement, SavedRectangleIsFittedIntoTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize minimum(600, 400);
    for (const FitCase& c : {
             FitCase{"inside stays", QRect(100, 50, 900, 600), QRect(100, 50, 900, 600)},
             FitCase{"larger shrinks", QRect(0, 0, 1920, 1200), QRect(0, 0, 1280, 800)},
             FitCase{"on an unplugged screen to the right", QRect(2000, 100, 900, 600), QRect(380, 100, 900, 600)},
             FitCase{"above and left of the screen", QRect(-500, -300, 900, 600), QRect(0, 0, 900, 600)},
             FitCase{"hanging over the bottom", QRect(100, 500, 900, 600), QRect(100, 200, 900, 600)},
             FitCase{"below the minimum grows", QRect(10, 10, 200, 100), QRect(10, 10, 600, 400)},
         })
        EXPECT_EQ(fitIntoScreen(c.saved, screen, minimum), c.expected) << c.what;
    // A screen smaller than the minimum gets the whole screen; an offset screen keeps its offset.
    EXPECT_EQ(fitIntoScreen(QRect(0, 0, 900, 600), QRect(0, 0, 500, 300), minimum), QRect(0, 0, 500, 300));
    EXPECT_EQ(fitIntoScreen(QRect(0, 0, 900, 600), QRect(1280, 24, 1920, 1056), minimum), QRect(1280, 24, 900, 600));
}

struct FramedFitCase {
    const char* what;
    QRect saved;
    QMargins frame;
    QRect expected;
};

TEST(WindowPlacement, TheFrameWithItsTitleBarIsFittedIntoTheScreenToo)
{
    // A laptop screen whose top 24 pixels belong to a panel.
    const QRect available(0, 24, 1280, 776);
    const QSize minimum(600, 400);
    const QMargins titled(1, 29, 1, 1);
    for (const FramedFitCase& c : {
             FramedFitCase{"the first start's screen-sized window", QRect(0, 0, 1280, 776), titled,
                           QRect(1, 53, 1278, 746)},
             FramedFitCase{"a large window", QRect(-40, -40, 1440, 900), titled, QRect(1, 53, 1278, 746)},
             FramedFitCase{"inside with its frame stays", QRect(100, 100, 900, 600), titled, QRect(100, 100, 900, 600)},
             FramedFitCase{"title bar under the panel", QRect(100, 30, 900, 600), titled, QRect(100, 53, 900, 600)},
             FramedFitCase{"frame over the right edge", QRect(380, 100, 900, 600), titled, QRect(379, 100, 900, 600)},
             FramedFitCase{"frame over the bottom", QRect(100, 200, 900, 600), titled, QRect(100, 199, 900, 600)},
             FramedFitCase{"without a frame as before", QRect(0, 0, 1280, 900), QMargins(), QRect(0, 24, 1280, 776)},
             FramedFitCase{"a frame larger than the screen", QRect(0, 0, 900, 600), QMargins(700, 500, 700, 500),
                           QRect(700, 524, 1, 1)},
         })
        EXPECT_EQ(fitIntoScreen(c.saved, available, minimum, c.frame), c.expected) << c.what;
}

struct RoundingAreaCase {
    qreal ratio;
    QRect expected;
};

TEST(WindowPlacement, AtAScaleQtRoundsTheWindowIsPlacedAFewPixelsInsideTheArea)
{
    // The work area of a 1280 × 800 screen below a 32-pixel panel, in Qt's pixels at each scale.
    const QRect available(0, 26, 1024, 576);
    for (const RoundingAreaCase& c : {
             RoundingAreaCase{1.0, available},
             RoundingAreaCase{1.25, QRect(3, 29, 1018, 570)},
             RoundingAreaCase{1.5, QRect(3, 29, 1018, 570)},
             RoundingAreaCase{2.0, QRect(2, 28, 1020, 572)},
             RoundingAreaCase{3.0, QRect(2, 28, 1020, 572)},
         })
        EXPECT_EQ(areaSafeFromRounding(available, c.ratio), c.expected) << c.ratio;
    // An area too small to give anything up keeps its size.
    EXPECT_EQ(areaSafeFromRounding(QRect(0, 0, 5, 5), 1.25), QRect(0, 0, 5, 5));
}

struct CompositorDesktopCase {
    const char* what;
    int panels;          // pixels of the screen's height the desktop's panels keep
    int hiddenTitleBar;  // a title bar the compositor draws, not part of the frame Qt knows
    QMargins frame;      // the frame Qt knows (a title bar Qt draws itself)
};

TEST(WindowPlacement, WhereTheCompositorTellsNoWorkAreaTheWindowLeavesRoomForAPanelAndATitleBar)
{
    // Wayland on a laptop: Qt's available area is the whole screen, whatever the panels keep.
    const QRect screen(0, 0, 1280, 800);
    const QSize minimum(600, 400);
    for (const CompositorDesktopCase& c : {
             CompositorDesktopCase{"GNOME's top bar, Qt's own title bar", 32, 0, QMargins(3, 30, 3, 3)},
             CompositorDesktopCase{"Plasma's task bar, the compositor's title bar", 44, 30, QMargins()},
             CompositorDesktopCase{"weston's panel, Qt's own title bar", 32, 0, QMargins(3, 30, 3, 3)},
         }) {
        SCOPED_TRACE(c.what);
        for (const qreal ratio : {1.0, 1.25}) {
            const QRect area = windowPlacementArea(screen, screen, ratio, true);
            // The program's own size (larger than the screen), as at the first start, and a stored window
            // that filled the screen; the compositor puts either where it likes.
            for (const QRect& wanted : {QRect(0, 0, 1440, 900), screen}) {
                const QSize size = fitIntoScreen(wanted, area, minimum, c.frame).size();
                EXPECT_LE(size.height() + c.frame.top() + c.frame.bottom() + c.hiddenTitleBar + c.panels,
                          screen.height())
                    << size.width() << "×" << size.height() << " at " << ratio;
                EXPECT_LE(size.width() + c.frame.left() + c.frame.right(), screen.width());
                EXPECT_GE(size.height(), minimum.height());
            }
        }
    }
    // A window manager that announces its work area (X11), or a compositor that tells one, keeps it as it is.
    const QRect belowAPanel(0, 32, 1280, 768);
    EXPECT_EQ(windowPlacementArea(screen, belowAPanel, 1.0, true), belowAPanel);
    EXPECT_EQ(windowPlacementArea(screen, belowAPanel, 1.0, false), belowAPanel);
    EXPECT_EQ(windowPlacementArea(screen, screen, 1.0, false), screen);
    EXPECT_EQ(windowPlacementArea(screen, screen, 1.25, false), areaSafeFromRounding(screen, 1.25));
}

TEST(WindowPlacement, AtTheFirstStartTheShownWindowsFrameLiesOnTheScreen)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pellmor Studio"));
    window.resize(available.width() + 160, available.height() + 100);
    EXPECT_FALSE(restoreWindowPlacement(window, preferences));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    if (frame == window.geometry()) GTEST_SKIP() << "this platform draws no window frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }, 5000))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "×" << window.frameGeometry().height() << " on " << available.width() << "×" << available.height();
}

TEST(WindowPlacement, UnusableStoredValuesAreIgnored)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
    EXPECT_FALSE(storedWindowPlacement(preferences).has_value());
    const QString key = QString::fromUtf8(windowGeometryKey);
    for (const QJsonValue& bad : {QJsonValue(QStringLiteral("100,100,800,600")), QJsonValue(QJsonArray{1, 2, 3}),
                                  QJsonValue(QJsonArray{10, 10, 0, 600}), QJsonValue(QJsonArray{10, 10, 800, -5}),
                                  QJsonValue(QJsonArray{10.5, 10, 800, 600}),
                                  QJsonValue(QJsonArray{10, 10, 1e12, 600}),
                                  QJsonValue(QJsonArray{10, QStringLiteral("a"), 800, 600})}) {
        preferences.setValue(key, bad);
        EXPECT_FALSE(storedWindowPlacement(preferences).has_value()) << bad.toVariant().toString().toStdString();
    }
    preferences.setValue(key, QJsonArray{-20, 30, 800, 600});
    ASSERT_TRUE(storedWindowPlacement(preferences).has_value());
    EXPECT_EQ(storedWindowPlacement(preferences)->normalGeometry, QRect(-20, 30, 800, 600));
    EXPECT_FALSE(storedWindowPlacement(preferences)->maximized);
}

TEST(WindowPlacement, SizePositionAndMaximisedStateComeBackAtTheNextStart)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("placement.ini"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown(available.topLeft() + QPoint(30, 20), QSize(available.width() / 2, available.height() / 2));
    for (const bool maximized : {false, true}) {
        {
            Preferences preferences(file);
            QWidget window;
            window.setGeometry(shown);
            if (maximized) window.showMaximized();
            else window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized() == maximized; }, 5000));
            rememberWindowPlacement(window, preferences);
        }
        // The next start reads the file afresh.
        Preferences preferences(file);
        QWidget window;
        ASSERT_TRUE(restoreWindowPlacement(window, preferences));
        EXPECT_EQ(window.geometry(), shown) << maximized;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized() == maximized; }, 5000)) << maximized;
        EXPECT_EQ(window.normalGeometry(), shown) << maximized;
    }
}

TEST(WindowPlacement, AWindowLeftOnAScreenThatIsGoneComesBackOnThisOne)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    storeWindowPlacement({QRect(available.right() + 3000, available.bottom() + 2000, available.width() * 2,
                                available.height() / 2),
                          false},
                         preferences);
    QWidget window;
    ASSERT_TRUE(restoreWindowPlacement(window, preferences));
    EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
    EXPECT_EQ(window.width(), available.width());
    EXPECT_EQ(window.height(), available.height() / 2);
}

TEST(WindowPlacement, FirstStartShrinksAWindowLargerThanTheScreen)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(available.width() + 400, available.height() + 300);
    EXPECT_FALSE(restoreWindowPlacement(window, preferences));
    EXPECT_EQ(window.size(), available.size());
}

}  // namespace

// Two starts read the same stored place: the later window opens beside the earlier one, not exactly over
// it; the window of a process that has ended is no obstacle.
TEST(WindowPlacement, ASecondWindowOpensBesideTheFirst)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize minimum(600, 400);
    const QRect place(100, 50, 900, 600);
    EXPECT_EQ(offsetFromOpenWindows(place, {}, screen, minimum), place);
    EXPECT_EQ(offsetFromOpenWindows(place, {QPoint(500, 50)}, screen, minimum), place);
    EXPECT_EQ(offsetFromOpenWindows(place, {QPoint(100, 50)}, screen, minimum), QRect(132, 82, 900, 600));
    EXPECT_EQ(offsetFromOpenWindows(place, {QPoint(100, 50), QPoint(132, 82)}, screen, minimum),
              QRect(164, 114, 900, 600));
    EXPECT_EQ(offsetFromOpenWindows(QRect(380, 200, 900, 600), {QPoint(380, 200)}, screen, minimum),
              QRect(348, 168, 900, 600))
        << "at the screen's far corner: up and left";

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("placement.ini"));
    Preferences preferences(file);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown(available.topLeft() + QPoint(30, 20), QSize(available.width() / 2, available.height() / 2));
    storeWindowPlacement({shown, false}, preferences);
    const QString openWindows = QString::fromUtf8(openWindowsKey);

    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted(10000));
    const qint64 endedProcess = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    preferences.setValue(openWindows, QJsonArray{QJsonArray{double(endedProcess), shown.x(), shown.y()}});
    {
        QWidget window;
        ASSERT_TRUE(restoreWindowPlacement(window, preferences));
        EXPECT_EQ(window.geometry(), shown) << "the window of an ended process is no obstacle";
    }

    // A running program (here the one that started the tests) placed its window there.
    const qint64 running = qint64(::getppid());
    preferences.setValue(openWindows, QJsonArray{QJsonArray{double(running), shown.x(), shown.y()}});
    QWidget second;
    ASSERT_TRUE(restoreWindowPlacement(second, preferences));
    EXPECT_EQ(second.geometry(), shown.translated(32, 32));

    // Announced for the next start, read afresh as another process reads it; withdrawn at the end.
    announceOpenWindow(second, preferences);
    {
        Preferences reread(file);
        const QJsonArray entries = reread.value(openWindows).toArray();
        ASSERT_EQ(entries.size(), 2);
        const QJsonArray own = entries.at(1).toArray();
        ASSERT_EQ(own.size(), 3);
        EXPECT_EQ(own.at(0).toInteger(), qint64(::getpid()));
        EXPECT_EQ(QPoint(own.at(1).toInt(), own.at(2).toInt()), shown.topLeft() + QPoint(32, 32));
        EXPECT_EQ(otherOpenWindows(reread), std::vector<QPoint>{shown.topLeft()}) << "its own is not another's";
    }
    withdrawOpenWindow(preferences);
    EXPECT_EQ(preferences.value(openWindows).toArray().size(), 1);
}

namespace {

struct CascadeCase {
    const char* what;
    QRect wanted;
    std::vector<QPoint> open;
    QMargins frame;
    QRect expected;
};

}  // namespace

// A laptop's screen, the main window's own minimum: a window as large as the screen opens right and down
// of the ones open, made smaller so it stays whole on the screen, never exactly over another.
TEST(WindowPlacement, ASecondWindowAsLargeAsTheScreenCascadesAndStaysOnIt)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize minimum = MainWindow().minimumSizeHint();
    ASSERT_LE(minimum.width() + 64, screen.width());
    ASSERT_LE(minimum.height() + 64, screen.height());
    const QMargins titled(2, 40, 2, 2);
    for (const CascadeCase& c : {
             CascadeCase{"beside the first", QRect(0, 0, 1280, 800), {QPoint(0, 0)}, {}, QRect(32, 32, 1248, 768)},
             CascadeCase{"beside the second", QRect(0, 0, 1280, 800), {QPoint(0, 0), QPoint(32, 32)}, {},
                         QRect(64, 64, 1216, 736)},
             CascadeCase{"larger than the screen", QRect(0, 0, 1440, 900), {QPoint(0, 0)}, {}, QRect(32, 32, 1248, 768)},
             CascadeCase{"framed, where the frame fitted the first", QRect(0, 0, 1280, 800), {QPoint(2, 40)}, titled,
                         QRect(34, 72, 1244, 726)},
         }) {
        const QRect placed = offsetFromOpenWindows(c.wanted, c.open, screen, minimum, c.frame);
        EXPECT_EQ(placed, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(placed.marginsAdded(c.frame))) << c.what;
    }
    // A first start without a place of its own goes beside the window placed last, wherever that one is.
    EXPECT_EQ(besideOpenWindows(QSize(1440, 900), {QPoint(0, 0)}, screen, minimum), QRect(32, 32, 1248, 768));
    EXPECT_EQ(besideOpenWindows(QSize(1440, 900), {QPoint(2, 40)}, screen, minimum), QRect(34, 72, 1246, 728));
    EXPECT_EQ(besideOpenWindows(QSize(1440, 900), {QPoint(0, 0), QPoint(32, 32)}, screen, minimum),
              QRect(64, 64, 1216, 736));
}

// The place another start reads follows the window: noted when it is placed, and again once it has come
// to rest after a move, until it is withdrawn.
TEST(WindowPlacement, TheAnnouncedPlaceFollowsTheWindowsMoves)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("placement.ini"));
    Preferences preferences(file);
    const QString openWindows = QString::fromUtf8(openWindowsKey);
    // Where another process reads this window to be.
    const auto announced = [&]() -> std::optional<QPoint> {
        Preferences reread(file);
        for (const QJsonValue& entry : reread.value(openWindows).toArray()) {
            const QJsonArray numbers = entry.toArray();
            if (numbers.size() == 3 && numbers.at(0).toInteger() == qint64(::getpid()))
                return QPoint(numbers.at(1).toInt(), numbers.at(2).toInt());
        }
        return std::nullopt;
    };

    MainWindow window;
    restoreWindowPlacement(window, preferences);
    announceOpenWindow(window, preferences);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced() == window.geometry().topLeft(); }, 5000));

    const QPoint moved = window.geometry().topLeft() + QPoint(70, 45);
    window.move(moved - (window.geometry().topLeft() - window.pos()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.geometry().topLeft() == moved; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced() == moved; }, 5000))
        << "announced at " << announced().value_or(QPoint(-1, -1)).x() << "," << announced().value_or(QPoint(-1, -1)).y();

    withdrawOpenWindow(preferences);
    EXPECT_FALSE(announced().has_value());
}

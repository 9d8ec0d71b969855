#include "window/WindowPlacement.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <unistd.h>

#include "kit/Preferences.h"

std::optional<WindowPlacement> storedWindowPlacement(const Preferences& preferences)
{
    const QJsonValue stored = preferences.value(QString::fromUtf8(windowGeometryKey));
    if (!stored.isArray()) return std::nullopt;
    const QJsonArray numbers = stored.toArray();
    if (numbers.size() != 4) return std::nullopt;
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const double d = numbers.at(i).toDouble(std::nan(""));
        // Whole numbers a screen can hold; anything else was not written by this program.
        if (!numbers.at(i).isDouble() || !std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 1e6)
            return std::nullopt;
        parts[i] = int(d);
    }
    if (parts[2] <= 0 || parts[3] <= 0) return std::nullopt;
    WindowPlacement placement;
    placement.normalGeometry = QRect(parts[0], parts[1], parts[2], parts[3]);
    placement.maximized = preferences.boolValue(QString::fromUtf8(windowMaximizedKey), false);
    return placement;
}

void storeWindowPlacement(const WindowPlacement& placement, Preferences& preferences)
{
    const QRect& r = placement.normalGeometry;
    preferences.setValue(QString::fromUtf8(windowGeometryKey), QJsonArray{r.x(), r.y(), r.width(), r.height()});
    preferences.setValue(QString::fromUtf8(windowMaximizedKey), placement.maximized);
}

QRect fitIntoScreen(const QRect& saved, const QRect& available, const QSize& minimum, const QMargins& frame)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(std::max(saved.width(), minimum.width()), available.width() - frameWidth));
    const int height =
        std::max(1, std::min(std::max(saved.height(), minimum.height()), available.height() - frameHeight));
    // The frame's left and top edges lie at or after the area's; its right and bottom ones at or before.
    const int lowestX = available.left() + frame.left();
    const int lowestY = available.top() + frame.top();
    const int highestX = available.left() + available.width() - frame.right() - width;
    const int highestY = available.top() + available.height() - frame.bottom() - height;
    const int x = std::clamp(saved.x(), lowestX, std::max(lowestX, highestX));
    const int y = std::clamp(saved.y(), lowestY, std::max(lowestY, highestY));
    return {x, y, width, height};
}

QRect areaSafeFromRounding(const QRect& available, qreal devicePixelRatio)
{
    if (devicePixelRatio == 1.0 || !(devicePixelRatio > 0.0)) return available;
    // The area's edges and the frame's margins are each off by up to half a device-independent pixel, the
    // window's edge by up to one device pixel: 1.5 + 1 / ratio device-independent pixels at each edge.
    const int slack = int(std::ceil(1.5 + 1.0 / devicePixelRatio));
    if (available.width() <= 2 * slack || available.height() <= 2 * slack) return available;
    return available.adjusted(slack, slack, -slack, -slack);
}

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

QRect windowPlacementArea(const QRect& screen, const QRect& available, qreal devicePixelRatio, bool compositorPlaces)
{
    // Kept free at the top and at the bottom where the panels are not known: a top bar (GNOME's and
    // weston's are 32 pixels high) or a task bar (Plasma's: 44) together with a title bar the compositor
    // draws, of which Qt knows nothing (KDE's: about 30), needs at most 2 × 48. A title bar Qt draws itself
    // is part of the window's frame and is left out besides.
    constexpr int panelStrip = 48;
    QRect area = available;
    if (compositorPlaces && available == screen && available.height() > 4 * panelStrip)
        area.adjust(0, panelStrip, 0, -panelStrip);
    return areaSafeFromRounding(area, devicePixelRatio);
}

namespace {

// The area of `screen` a window with its frame is placed in.
QRect placementAreaOf(const QScreen& screen)
{
    return windowPlacementArea(screen.geometry(), screen.availableGeometry(), screen.devicePixelRatio(),
                               compositorPlacesWindows());
}

// `geometry` kept at its top-left corner and shrunk, down to `minimum`, where it reaches past the right or
// bottom edge of `available` (frame included); then fitted as fitIntoScreen does.
QRect shrunkIntoScreen(QRect geometry, const QRect& available, const QSize& minimum, const QMargins& frame)
{
    const int roomWidth = available.left() + available.width() - frame.right() - geometry.x();
    const int roomHeight = available.top() + available.height() - frame.bottom() - geometry.y();
    geometry.setWidth(std::max(std::min(geometry.width(), roomWidth), minimum.width()));
    geometry.setHeight(std::max(std::min(geometry.height(), roomHeight), minimum.height()));
    return fitIntoScreen(geometry, available, minimum, frame);
}

}  // namespace

QRect offsetFromOpenWindows(QRect geometry, const std::vector<QPoint>& taken, const QRect& available,
                            const QSize& minimum, const QMargins& frame, int step)
{
    // Corners less than half a step apart either way look like one window over the other: a window placed
    // by the window manager, or moved a little to fit its frame, is still taken.
    const auto isTaken = [&taken, step](const QRect& r) {
        return std::any_of(taken.begin(), taken.end(), [&r, step](const QPoint& corner) {
            return 2 * std::abs(corner.x() - r.x()) < step && 2 * std::abs(corner.y() - r.y()) < step;
        });
    };
    const QRect fitted = fitIntoScreen(geometry, available, minimum, frame);
    if (!isTaken(fitted)) return fitted;
    // Right and down first; a window already at the screen's far corner has its free places up and left.
    for (const int direction : {1, -1})
        for (int i = 1; i <= 10; ++i) {
            const int offset = direction * i * step;
            const QRect candidate = fitIntoScreen(geometry.translated(offset, offset), available, minimum, frame);
            if (!isTaken(candidate)) return candidate;
        }
    // A window as large as the screen (as at the first start) has no free place of its size: it goes right
    // and down and is made smaller where the screen ends.
    for (int i = 1; i <= 10; ++i) {
        const QRect candidate = shrunkIntoScreen(fitted.translated(i * step, i * step), available, minimum, frame);
        if (!isTaken(candidate)) return candidate;
    }
    return fitted;
}

QRect besideOpenWindows(QSize size, const std::vector<QPoint>& taken, const QRect& available, const QSize& minimum,
                        const QMargins& frame, int step)
{
    if (taken.empty()) return fitIntoScreen(QRect(available.topLeft(), size), available, minimum, frame);
    const QRect beside(taken.back() + QPoint(step, step), size);
    return offsetFromOpenWindows(shrunkIntoScreen(beside, available, minimum, frame), taken, available, minimum,
                                 frame, step);
}

namespace {

struct OpenWindow {
    qint64 process = 0;
    QPoint place;
};

std::vector<OpenWindow> storedOpenWindows(const Preferences& preferences)
{
    std::vector<OpenWindow> windows;
    const QJsonValue stored = preferences.value(QString::fromUtf8(openWindowsKey));
    if (!stored.isArray()) return windows;
    for (const QJsonValue& entry : stored.toArray()) {
        const QJsonArray numbers = entry.toArray();
        if (numbers.size() != 3) continue;
        bool whole = true;
        qint64 parts[3] = {};
        for (int i = 0; i < 3; ++i) {
            const double d = numbers.at(i).toDouble(std::nan(""));
            whole = whole && numbers.at(i).isDouble() && std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e9;
            parts[i] = whole ? qint64(d) : 0;
        }
        if (whole && parts[0] > 0) windows.push_back({parts[0], QPoint(int(parts[1]), int(parts[2]))});
    }
    return windows;
}

bool processRuns(qint64 process)
{
    return ::kill(pid_t(process), 0) == 0 || errno == EPERM;
}

void storeOpenWindows(const std::vector<OpenWindow>& windows, Preferences& preferences)
{
    QJsonArray entries;
    for (const OpenWindow& w : windows) entries.append(QJsonArray{double(w.process), w.place.x(), w.place.y()});
    if (entries.isEmpty()) preferences.remove(QString::fromUtf8(openWindowsKey));
    else preferences.setValue(QString::fromUtf8(openWindowsKey), entries);
    // Read by a program started a moment later: on the disk now, not after the usual pause.
    preferences.sync();
}

// The window manager's frame around `window`; empty while it is not known (before the window is shown).
QMargins frameMarginsOf(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Watches a window's first appearance until its frame is known, then moves and shrinks it once so that the
// frame lies on the screen too, still beside the other windows that were open when it was placed (`taken`).
// Where the window goes after that is the user's affair: the watcher goes once it has fitted the window, or
// a few seconds after the window appeared.
class FrameFitter final : public QObject {
public:
    FrameFitter(QWidget& window, std::vector<QPoint> taken) : QObject(&window), window_(window), taken_(std::move(taken))
    {
        window.installEventFilter(this);
        // The window manager announces its frame in its own time after the window is mapped.
        poll_.setInterval(pollMs);
        connect(&poll_, &QTimer::timeout, this, &FrameFitter::fit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show && !poll_.isActive()) {
            poll_.start();
            QTimer::singleShot(frameWaitMs, this, [this] { deleteLater(); });
        }
        return false;
    }

private:
    static constexpr int pollMs = 50;
    static constexpr int frameWaitMs = 3000;

    void fit()
    {
        if (!window_.isVisible()) return;
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
        const QMargins frame = frameMarginsOf(window_);
        QScreen* screen = window_.screen();
        if (frame.isNull() || !screen) return;
        poll_.stop();
        const QRect fitted = offsetFromOpenWindows(window_.geometry(), taken_, placementAreaOf(*screen),
                                                   window_.minimumSizeHint(), frame);
        if (fitted != window_.geometry()) window_.setGeometry(fitted);
        deleteLater();
    }

    QWidget& window_;
    const std::vector<QPoint> taken_;
    QTimer poll_;
};

// Keeps this process's entry in the open windows at the window's place: once it has been placed and
// shown, and again whenever it has come to rest after a move (a drag moves it many times a second).
class OpenWindowAnnouncer final : public QObject {
public:
    OpenWindowAnnouncer(QWidget& window, Preferences& preferences)
        : QObject(&window), window_(window), preferences_(&preferences)
    {
        window.installEventFilter(this);
        rest_.setSingleShot(true);
        rest_.setInterval(restMs);
        connect(&rest_, &QTimer::timeout, this, [this] {
            if (preferences_) announceOpenWindowNow(window_, *preferences_);
        });
    }

    static constexpr int restMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Show)) rest_.start();
        return false;
    }

private:
    QWidget& window_;
    QPointer<Preferences> preferences_;
    QTimer rest_;
};

// The announcer of this process's window; one window per process is announced.
QPointer<OpenWindowAnnouncer>& processAnnouncer()
{
    static QPointer<OpenWindowAnnouncer> announcer;
    return announcer;
}

}  // namespace

std::vector<QPoint> otherOpenWindows(const Preferences& preferences)
{
    std::vector<QPoint> places;
    for (const OpenWindow& w : storedOpenWindows(preferences))
        if (w.process != qint64(::getpid()) && processRuns(w.process)) places.push_back(w.place);
    return places;
}

void announceOpenWindowNow(const QWidget& window, Preferences& preferences)
{
    // Other processes announce theirs at any time: their newest entries are kept.
    preferences.reload();
    std::vector<OpenWindow> windows;
    for (const OpenWindow& w : storedOpenWindows(preferences))
        if (w.process != qint64(::getpid()) && processRuns(w.process)) windows.push_back(w);
    windows.push_back({qint64(::getpid()), window.geometry().topLeft()});
    storeOpenWindows(windows, preferences);
}

void announceOpenWindow(QWidget& window, Preferences& preferences)
{
    announceOpenWindowNow(window, preferences);
    delete processAnnouncer();
    processAnnouncer() = new OpenWindowAnnouncer(window, preferences);
}

void withdrawOpenWindow(Preferences& preferences)
{
    delete processAnnouncer();
    preferences.reload();
    std::vector<OpenWindow> windows;
    for (const OpenWindow& w : storedOpenWindows(preferences))
        if (w.process != qint64(::getpid()) && processRuns(w.process)) windows.push_back(w);
    storeOpenWindows(windows, preferences);
}

void rememberWindowPlacement(const QWidget& window, Preferences& preferences)
{
    // The size a maximised window goes back to is its normal geometry, not the screen it fills.
    storeWindowPlacement({window.normalGeometry(), window.isMaximized()}, preferences);
}

bool restoreWindowPlacement(QWidget& window, const Preferences& preferences)
{
    const std::optional<WindowPlacement> placement = storedWindowPlacement(preferences);
    const QMargins frame = frameMarginsOf(window);
    // Where the compositor places the windows it also keeps them apart; the places the other windows noted
    // are not where they lie, and a window of the first's size fits wherever it is put.
    const std::vector<QPoint> others = compositorPlacesWindows() ? std::vector<QPoint>{} : otherOpenWindows(preferences);
    new FrameFitter(window, others);
    if (!placement) {
        // The first start keeps the window's own size where the screen has room for it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = placementAreaOf(*screen);
            if (others.empty()) {
                window.resize(fitIntoScreen(QRect(QPoint(), window.size()), available, window.minimumSizeHint(), frame)
                                  .size());
            } else {
                // Beside the window another start placed, not where the window manager put that one.
                window.setGeometry(besideOpenWindows(window.size(), others, available, window.minimumSizeHint(), frame));
            }
        }
        return false;
    }
    QScreen* screen = QGuiApplication::screenAt(placement->normalGeometry.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect geometry = placement->normalGeometry;
    // Two starts read the same stored place: the later window goes beside the earlier one.
    if (screen)
        geometry = offsetFromOpenWindows(geometry, others, placementAreaOf(*screen), window.minimumSizeHint(), frame);
    window.setGeometry(geometry);
    if (placement->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

#pragma once
// Where the main window was, how large and whether maximised: kept in the preferences when the program ends
// and given back at the next start, moved and shrunk onto a screen that is there now (a screen may have
// been unplugged or made smaller since).

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <optional>
#include <vector>

class Preferences;
class QWidget;

struct WindowPlacement {
    QRect normalGeometry;  // without the window frame, in desktop coordinates
    bool maximized = false;
};

// Preference keys.
inline constexpr const char* windowGeometryKey = "windowGeometry";  // [x, y, width, height]
inline constexpr const char* windowMaximizedKey = "windowMaximized";
// The program's windows open now, one per process: [[process id, x, y], …].
inline constexpr const char* openWindowsKey = "openWindows";

// The stored placement; none when nothing usable is stored (missing, not four whole numbers, an empty size).
std::optional<WindowPlacement> storedWindowPlacement(const Preferences& preferences);
void storeWindowPlacement(const WindowPlacement& placement, Preferences& preferences);

// `saved` (the window without its frame) moved and, where it is larger, shrunk until it lies inside
// `available` together with the window manager's `frame` around it (title bar included); never smaller than
// `minimum` unless `available` is, and never smaller than one pixel.
QRect fitIntoScreen(const QRect& saved, const QRect& available, const QSize& minimum, const QMargins& frame = {});

// The part of `available` (a screen's area in Qt's device-independent pixels at `devicePixelRatio`) a
// window with its frame is fitted into. At a scale other than 1 Qt rounds the area, the frame and the
// window each to whole pixels on their way between device and device-independent pixels, and the frame
// placed at the area's edge may end a few device pixels past it: the area is made smaller by as much.
QRect areaSafeFromRounding(const QRect& available, qreal devicePixelRatio);

// Whether the compositor, not the program, places the windows (Wayland): a place the program gives a window
// is not taken, and the places noted for the program's other windows are not where they lie.
bool compositorPlacesWindows();

// The part of a screen a window with its frame is fitted into: the screen's `available` area, safe from
// rounding as areaSafeFromRounding makes it. A compositor that places the windows itself may tell no client
// where its panels are (`available` is then the whole `screen`): there strips for a desktop's panel and for a
// title bar the compositor draws are left out at the top and bottom, so that the window fits beside them.
QRect windowPlacementArea(const QRect& screen, const QRect& available, qreal devicePixelRatio, bool compositorPlaces);

// Records `window`'s size, position and maximised state.
void rememberWindowPlacement(const QWidget& window, Preferences& preferences);
// Gives `window` the stored placement, fitted into the available area of the screen it was on (the primary
// screen when that one is gone); a maximised window comes back maximised when it is shown. False when
// nothing was stored: the window then keeps its size, shrunk to the primary screen's available area.
// The window manager's frame is often unknown until the window is shown: the window is fitted once more,
// frame included, as soon as its frame is known on its first appearance.
bool restoreWindowPlacement(QWidget& window, const Preferences& preferences);

// `geometry` fitted into `available` as fitIntoScreen does, and where its top-left corner lies less than
// half a `step` either way from one of `taken`, moved right and down by `step` (up and left at the screen's
// far corner, at most ten steps each way) until it is clear of them; a window too large for either (as
// large as the screen) goes right and down and is made smaller, not below `minimum`, where the screen
// ends. A second window does not open over the first.
QRect offsetFromOpenWindows(QRect geometry, const std::vector<QPoint>& taken, const QRect& available,
                            const QSize& minimum, const QMargins& frame = {}, int step = 32);

// The place of a window of `size` that has no place of its own while other windows are open (`taken`, the
// last of them placed last): right and down of the last one by `step`, made smaller where the screen ends
// (not below `minimum`), and clear of the others as offsetFromOpenWindows makes it. Without other windows,
// `size` fitted into the top-left corner of `available`.
QRect besideOpenWindows(QSize size, const std::vector<QPoint>& taken, const QRect& available, const QSize& minimum,
                        const QMargins& frame = {}, int step = 32);

// The top-left corners the program's windows in other processes that still run were placed at, the one
// placed or moved last at the end.
std::vector<QPoint> otherOpenWindows(const Preferences& preferences);
// Notes where `window` was placed, for the windows other processes open later, and notes it again each
// time the window has come to rest after a move (from its first appearance on); entries of processes that
// no longer run are dropped. One window per process: announcing another replaces the first.
// withdrawOpenWindow stops following the window and takes this process's entry out again.
void announceOpenWindow(QWidget& window, Preferences& preferences);
void withdrawOpenWindow(Preferences& preferences);
// Notes `window`'s place once, now.
void announceOpenWindowNow(const QWidget& window, Preferences& preferences);

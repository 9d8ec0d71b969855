#pragma once
// Where the main window was, how large and whether maximised: kept in the preferences when the program ends
// and given back at the next start, moved and shrunk onto a screen that is there now (a screen may have
// been unplugged or made smaller since).

#include <QMargins>
#include <QRect>
#include <optional>

class Preferences;
class QWidget;

struct WindowPlacement {
    QRect normalGeometry;  // without the window frame, in desktop coordinates
    bool maximized = false;
};

// Preference keys.
inline constexpr const char* windowGeometryKey = "windowGeometry";  // [x, y, width, height]
inline constexpr const char* windowMaximizedKey = "windowMaximized";

// The stored placement; none when nothing usable is stored (missing, not four whole numbers, an empty size).
std::optional<WindowPlacement> storedWindowPlacement(const Preferences& preferences);
void storeWindowPlacement(const WindowPlacement& placement, Preferences& preferences);

// `saved` (the window without its frame) moved and, where it is larger, shrunk until it lies inside
// `available` together with the window manager's `frame` around it (title bar included); never smaller than
// `minimum` unless `available` is, and never smaller than one pixel.
QRect fitIntoScreen(const QRect& saved, const QRect& available, const QSize& minimum, const QMargins& frame = {});

// Records `window`'s size, position and maximised state.
void rememberWindowPlacement(const QWidget& window, Preferences& preferences);
// Gives `window` the stored placement, fitted into the available area of the screen it was on (the primary
// screen when that one is gone); a maximised window comes back maximised when it is shown. False when
// nothing was stored: the window then keeps its size, shrunk to the primary screen's available area.
// The window manager's frame is often unknown until the window is shown: the window is fitted once more,
// frame included, as soon as its frame is known on its first appearance.
bool restoreWindowPlacement(QWidget& window, const Preferences& preferences);

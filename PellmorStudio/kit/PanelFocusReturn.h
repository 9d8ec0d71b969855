#pragma once
// Where the keys go once a modal panel, alert, question or sheet of a window has closed: to the window
// itself, not back to the control that held them before. A number field would otherwise take the next
// digit typed ("600" becoming "6007") and keep Ctrl+Z for its own text; a button switched off while the
// window waits for the window manager would hand them on to the next field. A click into a field gives
// it the keys again.

class QWidget;

// From now on, for as long as `window` lives, every modal dialog whose parent lies in `window` hands the
// keys back to `window` when it closes. Dialogs over other windows (a colour picker over a sheet) are
// left alone.
void returnKeysToWindowAfterPanels(QWidget& window);

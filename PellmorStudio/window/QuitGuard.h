#pragma once
// The quit path of the application. The main window, when first shown, installs the one process-wide
// question whether the program may end (it closes the window, whose close event asks about unsaved
// changes). Every way of quitting asks it: the menu's "Beenden" (Ctrl+Q) and the session manager's logout.
// A window that was never shown installs nothing, so it is not asked.

#include <functional>

class QGuiApplication;

// The installed question; empty until a window was shown. Answers whether the program may end.
std::function<bool()>& quitConfirmationHook();

// Asks the installed question (true without one) and ends the event loop when the answer allows it.
// Returns whether the program is ending.
bool requestApplicationQuit();

// Asks the installed question when the session manager announces a logout and lets the user cancel it.
void installSessionQuitGuard(QGuiApplication& application);

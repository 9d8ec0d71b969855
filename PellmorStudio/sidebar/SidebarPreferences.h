#pragma once
// The panel's stored settings: read afresh at every use and written at once, so every holder of a key
// (the panel, the view menu, the main window) sees the same value.

#include <QObject>
#include <functional>

int storedInteger(const char* key, int fallback);
bool storedBoolean(const char* key, bool fallback);
void storeInteger(const char* key, int value);
void storeBoolean(const char* key, bool value);
// Whether lengths are shown in inches.
bool storedUnitInch();

// Calls `changed` (in `receiver`'s context) after any stored setting changed.
void connectSidebarPreferenceChanges(QObject* receiver, std::function<void()> changed);

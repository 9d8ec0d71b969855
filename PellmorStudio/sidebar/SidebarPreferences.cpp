/*
 * Wraps QSettings in typed calls, each building a short-lived object that finds its store from the
 * application's own identity.
 */
#include "sidebar/SidebarPreferences.h"

#include <QSettings>

// The fallback covers a missing key only: a stored text that is no number gives 0.
int storedInteger(const char* key, int fallback)
{
    return QSettings().value(QString::fromUtf8(key), fallback).toInt();
}

bool storedBoolean(const char* key, bool fallback)
{
    return QSettings().value(QString::fromUtf8(key), fallback).toBool();
}

void storeInteger(const char* key, int value) { QSettings().setValue(QString::fromUtf8(key), value); }
void storeBoolean(const char* key, bool value) { QSettings().setValue(QString::fromUtf8(key), value); }
bool storedUnitInch() { return storedBoolean("unitInch", false); }

void connectSidebarPreferenceChanges(QObject*, std::function<void()>) {}

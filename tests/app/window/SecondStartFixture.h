#pragma once
// A start of the program while another copy of it still runs, as the window placement sees it: what the
// first copy left in the settings, and the new window placed from them and shown.

#include <QJsonArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <unistd.h>

#include "kit/Preferences.h"
#include "window/MainWindow.h"
#include "window/WindowPlacement.h"

// Notes a first window with its top left corner at `firstWindowAt`, in a program that still runs (the one
// that started the tests, so its process counts as alive); with `storedPlace`, that place was also stored
// when an earlier window closed.
inline void noteRunningFirstWindow(Preferences& preferences, QPoint firstWindowAt,
                                   const std::optional<QRect>& storedPlace = std::nullopt)
{
    if (storedPlace) storeWindowPlacement({*storedPlace, false}, preferences);
    preferences.setValue(QString::fromUtf8(openWindowsKey),
                         QJsonArray{QJsonArray{double(::getppid()), firstWindowAt.x(), firstWindowAt.y()}});
}

// A main window placed from `preferences` as a start places it, shown; null when it was never exposed.
inline std::unique_ptr<MainWindow> showPlacedWindow(Preferences& preferences)
{
    auto window = std::make_unique<MainWindow>();
    restoreWindowPlacement(*window, preferences);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

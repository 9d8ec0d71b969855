#pragma once
// Where the pictures for a human look go: the folder PELLMOR_SCREENSHOT_DIR names (scripts/screenshots sets
// it), made if missing, with the program's own look applied. Empty when the variable is not set; the
// picture tests then skip.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include "kit/ProgramLook.h"

inline QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("PELLMOR_SCREENSHOT_DIR");
    if (folder.isEmpty()) return {};
    if (!QDir().mkpath(folder)) {
        ADD_FAILURE() << "cannot make " << folder.toStdString();
        return {};
    }
    applyProgramLook();
    return folder;
}

// Lets shown widgets take their final layout before they are pictured: the window is waited for until it
// is exposed, then the layout requests Qt has posted are worked off, a few rounds, since a layout that
// resizes a widget posts the next request. Nothing waits for time passing.
inline void settleForPicture(QWidget* widget)
{
    if (widget && widget->isVisible()) (void)QTest::qWaitForWindowExposed(widget->window(), 5000);
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

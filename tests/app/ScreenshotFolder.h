#pragma once
// Where the pictures for a human look go: the folder PELLMOR_SCREENSHOT_DIR names (scripts/screenshots sets
// it), made if missing, with the program's own look applied. Empty when the variable is not set; the
// picture tests then skip.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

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

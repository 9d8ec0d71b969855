#include "kit/ProgramNames.h"

#include <QApplication>

void nameProgram()
{
    QApplication::setOrganizationName(QString::fromLatin1(programFolderName));
    QApplication::setApplicationName(QString::fromLatin1(programFolderName));
    // Window managers show this after a window's own title, and alone for a window without one.
    QApplication::setApplicationDisplayName(QString::fromLatin1(programDisplayName));
}

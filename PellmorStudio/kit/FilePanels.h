#pragma once
// The program's open and save panels. Each starts in the folder the user last used for that kind of file,
// remembered in the preferences across starts; before the first use in the user's Pictures folder (pictures)
// or Documents folder (projects, exports), else the home folder; never in the program's working folder.

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;
class Preferences;

enum class FileKind { pictures, projects, exports };

// The preference key that remembers the folder of `kind`.
QString lastFolderKey(FileKind kind);
// The folder of `kind` before any was used: Pictures or Documents when it exists, else home.
QString defaultFolder(FileKind kind);
// The folder a panel for `kind` starts in: the remembered one while it exists, else the default.
QString startFolder(FileKind kind);
QString startFolder(FileKind kind, const Preferences& store);
// Remembers where `chosen` lies for `kind`: a folder itself, a file (also one not yet written) its folder.
// An empty choice (a cancelled panel) changes nothing.
void rememberFolder(FileKind kind, const QString& chosen);
void rememberFolder(FileKind kind, const QString& chosen, Preferences& store);

// The name filters of the project panels: "Pellmor-Projekt (*.pellmor)" first, all files second; as a
// list, and joined for the static panels.
QStringList projectFileFilters();
QString projectFileFilter();
// The name filters of a save panel for a PDF file: "PDF-Dokument (*.pdf)" first, all files second, joined.
QString pdfFileFilter();
// The name filter of the picture panels ("Bild laden", the batch): every format the engine's decoder reads,
// and only those, in lower and upper case.
QString pictureFileFilter();

// The panels: each starts in the kind's folder and remembers what was chosen. Empty when cancelled.
QString chooseOpenFile(QWidget* parent, FileKind kind, const QString& title, const QString& filter = QString());
QStringList chooseOpenFiles(QWidget* parent, FileKind kind, const QString& title, const QString& filter = QString());
QString chooseSaveFile(QWidget* parent, FileKind kind, const QString& title, const QString& proposedName = QString(),
                       const QString& filter = QString());
QString chooseExistingFolder(QWidget* parent, FileKind kind, const QString& title);

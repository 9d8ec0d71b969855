/*
 * Runs Qt's static file dialogs and ties each one to a preference entry for its kind of file. A
 * choose function takes its opening folder from startFolder, waits in the dialog, passes the
 * answer to rememberFolder and returns it unchanged. Reading and writing share the key from
 * lastFolderKey, so the next panel of that kind opens where the last choice was made. The filter
 * texts go through loc at each call and so follow the current language.
 */
#include "kit/FilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"

QString lastFolderKey(FileKind kind)
{
    // Without a default label, a compiler with switch warnings can point out a kind added later
    // that has no key.
    switch (kind) {
    case FileKind::pictures: return QStringLiteral("lastPictureFolder");
    case FileKind::projects: return QStringLiteral("lastProjectFolder");
    case FileKind::exports: return QStringLiteral("lastExportFolder");
    }
    // Reached only by a value outside the enumeration, which a cast can produce.
    return QStringLiteral("lastExportFolder");
}

QString defaultFolder(FileKind kind)
{
    const QString standard = QStandardPaths::writableLocation(
        kind == FileKind::pictures ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
    // Some desktops map an unset user folder to the home folder itself; either way it must exist.
    if (!standard.isEmpty() && QFileInfo(standard).isDir()) return QDir::cleanPath(standard);
    return QDir::homePath();
}

QString startFolder(FileKind kind, const Preferences& store)
{
    // A missing entry or one that is not a text reads as empty. A folder that has vanished is
    // passed over but stays stored, so it counts again once it is back, such as on a drive plugged
    // in later.
    const QString remembered = store.stringValue(lastFolderKey(kind));
    // Only an absolute path counts: a relative one would name a folder below the working folder.
    if (!remembered.isEmpty() && QDir::isAbsolutePath(remembered) && QFileInfo(remembered).isDir())
        return remembered;
    return defaultFolder(kind);
}

QString startFolder(FileKind kind) { return startFolder(kind, Preferences::shared()); }

void rememberFolder(FileKind kind, const QString& chosen, Preferences& store)
{
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    // A path that is no existing folder is taken as a file: "/home/u/out/plan.pdf" gives
    // "/home/u/out", even before the file is written.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // The store answers with the new folder at once; its file on disk follows with the delayed
    // write.
    store.setValue(lastFolderKey(kind), QDir::cleanPath(folder));
}

void rememberFolder(FileKind kind, const QString& chosen) { rememberFolder(kind, chosen, Preferences::shared()); }

QStringList projectFileFilters()
{
    return {loc("Pellmor-Projekt") + QStringLiteral(" (*.pellmor)"), loc("Alle Dateien") + QStringLiteral(" (*)")};
}

QString projectFileFilter() { return projectFileFilters().join(QStringLiteral(";;")); }

QString pdfFileFilter()
{
    return loc("PDF-Dokument") + QStringLiteral(" (*.pdf);;") + loc("Alle Dateien") + QStringLiteral(" (*)");
}

QString pictureFileFilter()
{
    // A file the panel offers is one the load can take, and every one it can take is offered.
    QStringList patterns;
    // Each extension gives two patterns, "*.png *.PNG", because name matching can depend on case.
    for (const char* extension : {"png", "jpg", "jpeg", "jpe", "gif", "webp", "tif", "tiff", "bmp", "pgm", "ppm", "pnm"})
        patterns << QStringLiteral("*.") + QString::fromLatin1(extension)
                 << QStringLiteral("*.") + QString::fromLatin1(extension).toUpper();
    return loc("Bilder") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QString chooseOpenFile(QWidget* parent, FileKind kind, const QString& title, const QString& filter)
{
    const QString file = QFileDialog::getOpenFileName(parent, title, startFolder(kind), filter);
    rememberFolder(kind, file);
    return file;
}

QStringList chooseOpenFiles(QWidget* parent, FileKind kind, const QString& title, const QString& filter)
{
    const QStringList files = QFileDialog::getOpenFileNames(parent, title, startFolder(kind), filter);
    // The first file alone sets the folder; the check also keeps front() off an empty list.
    if (!files.isEmpty()) rememberFolder(kind, files.front());
    return files;
}

QString chooseSaveFile(QWidget* parent, FileKind kind, const QString& title, const QString& proposedName,
                       const QString& filter)
{
    // A proposed bare name goes into the kind's folder; a whole path stays as it is.
    const QString proposal =
        proposedName.isEmpty() ? startFolder(kind) : QDir(startFolder(kind)).filePath(proposedName);
    // With the start folder "/home/u/Documents", the name "plan.pdf" is proposed as
    // "/home/u/Documents/plan.pdf".
    const QString file = QFileDialog::getSaveFileName(parent, title, proposal, filter);
    rememberFolder(kind, file);
    return file;
}

QString chooseExistingFolder(QWidget* parent, FileKind kind, const QString& title)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, title, startFolder(kind));
    // The choice is an existing folder, so it is remembered itself, not its parent.
    rememberFolder(kind, folder);
    return folder;
}

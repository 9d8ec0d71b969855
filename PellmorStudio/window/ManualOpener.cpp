/*
 * Looks for the manual in the interface language and hands it to a launcher. openManual passes the
 * language and folders to findManual, which takes the first folder holding the right file name. A
 * missing file and a failed launch both return false, but only the latter shows a message.
 */
#include "window/ManualOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"

QString manualFileName(const QString& language)
{
    return language == QLatin1String("de") ? QStringLiteral("Handbuch_DE.pdf") : QStringLiteral("Handbuch_EN.pdf");
}

QStringList manualFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // cleanPath resolves the ".." in the text: /usr/bin gives /usr/share/pellmor-studio.
    return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../share/pellmor-studio"))};
}

std::optional<QString> findManual(const QString& language, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(manualFileName(language)));
        // A folder bearing the manual's name does not count, and the search goes on.
        if (file.isFile()) return file.absoluteFilePath();
    }
    return std::nullopt;
}

bool openManual(QWidget* parent, const QStringList& folders,
                const std::function<LaunchResult(const QString& path)>& open)
{
    const std::optional<QString> manual = findManual(appLanguage(), folders);
    if (!manual) {
        QApplication::beep();
        return false;
    }
    // Calling an empty std::function throws, so it is tested first.
    const LaunchResult result =
        open ? open(*manual) : ExternalLauncher::launch(QString(), QUrl::fromLocalFile(*manual));
    if (result.started) return true;
    // Told like a failed hand-over to a cutting program, with the full path to open it by hand.
    showProgramAlert(parent, QStringLiteral("manualNotOpenedAlert"),
                     loc("Die Bedienungsanleitung konnte nicht geöffnet werden"),
                     result.message + QLatin1Char('\n') + QDir::toNativeSeparators(*manual));
    return false;
}

#include "window/ManualOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "kit/LanguageService.h"

QString manualFileName(const QString& language)
{
    return language == QLatin1String("de") ? QStringLiteral("Handbuch_DE.pdf") : QStringLiteral("Handbuch_EN.pdf");
}

QStringList manualFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../share/pellmor-studio"))};
}

std::optional<QString> findManual(const QString& language, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(manualFileName(language)));
        if (file.isFile()) return file.absoluteFilePath();
    }
    return std::nullopt;
}

bool openManual(const std::function<void(const QString& path)>& open)
{
    const std::optional<QString> manual = findManual(appLanguage(), manualFolders());
    if (!manual) {
        QApplication::beep();
        return false;
    }
    if (open)
        open(*manual);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(*manual));
    return true;
}

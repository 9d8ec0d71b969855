/*
 * Holds the settings of two external programs and opens a file with a given program or the
 * system's default one. The slots are read from the preferences at construction, changed in memory
 * by the setters and stored only by `saveConfig`. `launch` does not look at the slots: the caller
 * passes the program's path. Failures come back as a translated message in the result.
 */
#include "kit/ExternalLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"

namespace {

LauncherSlotConfig loadSlot(const char* key, const LauncherSlotConfig& fallback)
{
    const auto stored = Preferences::shared().bytes(QString::fromLatin1(key));
    if (!stored) return fallback;
    // Stored bytes that cannot be decoded count like missing ones: the fallback replaces the whole
    // slot, never single fields.
    return LauncherSlotConfig::fromJson(*stored).value_or(fallback);
}

}  // namespace

QByteArray LauncherSlotConfig::toJson() const
{
    const QJsonObject object{{"name", name}, {"appBundleIdentifier", appBundleIdentifier}, {"path", path},
                             {"format", format}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LauncherSlotConfig> LauncherSlotConfig::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // All four keys must be present as strings, though an empty string passes, which the defaults
    // need for their bundle identifier. Further keys are ignored.
    for (const char* key : {"name", "appBundleIdentifier", "path", "format"})
        if (!object.value(QLatin1String(key)).isString()) return std::nullopt;
    return LauncherSlotConfig{object.value("name").toString(), object.value("appBundleIdentifier").toString(),
                              object.value("path").toString(), object.value("format").toString()};
}

ExternalLauncher::ExternalLauncher(QObject* parent)
    : QObject(parent), slot1_(loadSlot(slot1Key, defaultSlot1())), slot2_(loadSlot(slot2Key, defaultSlot2()))
{
}

LauncherSlotConfig ExternalLauncher::defaultSlot1()
{
    return {QStringLiteral("LightBurn"), QString(), QStringLiteral("/Applications/LightBurn.app"), QStringLiteral("SVG")};
}

LauncherSlotConfig ExternalLauncher::defaultSlot2()
{
    return {QStringLiteral("Silhouette Studio"), QString(), QStringLiteral("/Applications/Silhouette Studio.app"),
            QStringLiteral("DXF")};
}

// Changes the slot in memory only and emits the signal even if the new value equals the old.
// Without a later `saveConfig` the change is gone at the next start.
void ExternalLauncher::setSlot1(const LauncherSlotConfig& slot)
{
    slot1_ = slot;
    emit slotsChanged();
}

void ExternalLauncher::setSlot2(const LauncherSlotConfig& slot)
{
    slot2_ = slot;
    emit slotsChanged();
}

void ExternalLauncher::saveConfig()
{
    Preferences::shared().setBytes(QString::fromLatin1(slot1Key), slot1_.toJson());
    Preferences::shared().setBytes(QString::fromLatin1(slot2Key), slot2_.toJson());
}

LaunchResult ExternalLauncher::launch(const QString& appPath, const QUrl& file)
{
    // Checked before any program is started, so every path below works with a local file that
    // exists.
    if (!file.isLocalFile() || !QFileInfo::exists(file.toLocalFile()))
        return {false, locf("Die Datei „%@“ wurde nicht gefunden.", {file.toDisplayString()})};
    const QString filePath = file.toLocalFile();
    const QFileInfo program(appPath);
    // An empty or missing path, or one that is neither a .desktop file nor an executable file,
    // falls through to the default program below.
    if (!appPath.isEmpty() && program.exists()) {
        // Tested before the executable case because a .desktop file may have its execute bit set,
        // yet it is a description that gio has to interpret.
        if (program.isFile() && appPath.endsWith(QLatin1String(".desktop"))) {
            const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
            if (gio.isEmpty())
                return {false, loc("Das Programm „gio“ zum Starten von .desktop-Dateien fehlt.")};
            // The exit code is needed to report a failure, so this blocks the calling thread, for
            // up to 5 seconds until the start and 10 more until the end.
            QProcess starter;
            starter.start(gio, {QStringLiteral("launch"), program.absoluteFilePath(), filePath});
            // gio returns as soon as the program is on its way.
            if (!starter.waitForStarted(5000) || !starter.waitForFinished(10000) ||
                starter.exitStatus() != QProcess::NormalExit || starter.exitCode() != 0)
                return {false, locf("„%@“ konnte nicht gestartet werden.", {program.fileName()})};
            return {true, QString()};
        }
        if (program.isFile() && program.isExecutable()) {
            // The detached program keeps running after this application ends. The path is passed
            // as a list element, so spaces in it do not split the argument.
            if (!QProcess::startDetached(program.absoluteFilePath(), {filePath}))
                return {false, locf("„%@“ konnte nicht gestartet werden.", {program.fileName()})};
            return {true, QString()};
        }
    }
    if (!QDesktopServices::openUrl(file))
        return {false, locf("Für „%@“ ist kein Programm eingerichtet.", {QFileInfo(filePath).fileName()})};
    return {true, QString()};
}

#pragma once
// Two quick-launch slots, each naming an outside cutting program, its application path and the file format
// it takes, kept in the preferences as JSON; and the hand-over of a file to a program.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

struct LauncherSlotConfig {
    QString name;
    QString appBundleIdentifier;  // kept for the configuration, not used to launch
    QString path;
    QString format;               // "SVG" or "DXF"

    QByteArray toJson() const;
    // Nothing unless all four keys are texts; other keys are ignored.
    static std::optional<LauncherSlotConfig> fromJson(const QByteArray& json);
    friend bool operator==(const LauncherSlotConfig&, const LauncherSlotConfig&) = default;
};

// What became of a hand-over.
struct LaunchResult {
    bool started = false;
    QString message;  // why it failed, in the chosen language; empty on success
};

class ExternalLauncher final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* slot1Key = "launcher_slot_1_config";
    static constexpr const char* slot2Key = "launcher_slot_2_config";

    // Loads both slots; a missing or broken slot is its default.
    explicit ExternalLauncher(QObject* parent = nullptr);

    static LauncherSlotConfig defaultSlot1();
    static LauncherSlotConfig defaultSlot2();

    const LauncherSlotConfig& slot1() const { return slot1_; }
    const LauncherSlotConfig& slot2() const { return slot2_; }
    // Every write notifies, equal or not; nothing is stored until saveConfig().
    void setSlot1(const LauncherSlotConfig& slot);
    void setSlot2(const LauncherSlotConfig& slot);
    void saveConfig();

    // Hands `file` to the program at `appPath`: an executable (or AppImage) is started with the file as its
    // one argument, never through a shell; a .desktop file is started by `gio launch`. Without a program
    // there (empty or missing path), the file opens in its default application. A missing file, a program
    // that cannot be started or a refused default application is reported.
    static LaunchResult launch(const QString& appPath, const QUrl& file);

signals:
    void slotsChanged();

private:
    LauncherSlotConfig slot1_;
    LauncherSlotConfig slot2_;
};

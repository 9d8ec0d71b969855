#pragma once
// The user's preferences: one store per process in QSettings' INI file (organisation and application
// "PellmorStudio", the user's config folder). Each value is kept as JSON text, so its type survives a
// restart (a list of three numbers reads back as three numbers, a 64-bit integer exactly); the engine's
// byte values are kept as bytes. Every write emits `changed(key)`, also when the value is equal, so views
// bound to a key update at once.
//
// QSettings reads the file; we write it ourselves, whole, through the engine's atomic writer: the file
// holds the user's own palettes, profiles and templates, and QSettings' own writer can replace it with
// an empty file when the disk is full. A write that fails keeps the old file and says so in the log;
// the values stay in memory and the next change tries again.
//
// Values are read from an in-memory copy guarded by a lock, so any thread may read (the language service
// is asked from worker threads); writes belong to the GUI thread, and only the GUI thread writes the file.

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <mutex>
#include <optional>
#include <variant>

#include "StencilCore/graphics/PreferencesStore.h"

class Preferences final : public QObject, public stencil::PreferencesStore {
    Q_OBJECT
public:
    // The process's store, created on first use (after the application's names are set).
    static Preferences& shared();

    // A store on the application's QSettings (organisation and application name of QCoreApplication).
    explicit Preferences(QObject* parent = nullptr);
    // A store on an INI file of its own (tests, tools).
    explicit Preferences(const QString& iniFilePath, QObject* parent = nullptr);
    // Writes pending changes.
    ~Preferences() override;

    // The typed value under `key`: undefined when none is stored or the key holds bytes.
    QJsonValue value(const QString& key) const;
    void setValue(const QString& key, const QJsonValue& value);
    // Bytes under `key`; nothing when none are stored or the key holds a typed value.
    std::optional<QByteArray> bytes(const QString& key) const;
    void setBytes(const QString& key, const QByteArray& value);
    bool containsKey(const QString& key) const;
    void remove(const QString& key);

    // Typed reads with a fallback for a missing key or a value of another type. A Boolean and a whole number
    // read as each other (true = 1, not 0 = true), as the engine's store expects.
    bool boolValue(const QString& key, bool fallback = false) const;
    int64_t integerValue(const QString& key, int64_t fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    QString stringValue(const QString& key, const QString& fallback = QString()) const;

    // The engine's interface (keys are UTF-8).
    std::optional<std::vector<uint8_t>> data(const std::string& key) const override;
    int64_t integer(const std::string& key) const override;
    bool boolean(const std::string& key) const override;
    bool contains(const std::string& key) const override;
    void setData(const std::string& key, const std::vector<uint8_t>& value) override;
    void setInteger(const std::string& key, int64_t value) override;
    void setBoolean(const std::string& key, bool value) override;

    // Writes pending changes to disk now (otherwise the event loop does so a quarter second after a change). False
    // when the file could not be written; the old file is then kept whole and writeError() says why.
    bool sync();
    // Why the last write failed; empty after a write that succeeded.
    QString writeError() const { return writeError_; }
    QString fileName() const { return filePath_; }

signals:
    void changed(const QString& key);

private:
    using Entry = std::variant<QJsonValue, QByteArray>;
    void loadAll();
    std::optional<Entry> entry(const QString& key) const;
    void store(const QString& key, Entry value);
    void scheduleWrite();
    QByteArray iniText() const;

    QString filePath_;
    // Pending changes are written this long after the first of them.
    static constexpr int writeDelayMs = 250;
    bool dirty_ = false;
    QTimer writeTimer_;
    QString writeError_;
    mutable std::mutex lock_;
    QHash<QString, Entry> values_;
};

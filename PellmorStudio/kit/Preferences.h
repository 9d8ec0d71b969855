#pragma once
// The user's preferences: one store per process in QSettings' INI file (organisation and application
// "PellmorStudio", the user's config folder). Each value is kept as JSON text, so its type survives a
// restart (a list of three numbers reads back as three numbers, a 64-bit integer exactly); the engine's
// byte values are kept as bytes. Every write emits `changed(key)`, also when the value is equal, so views
// bound to a key update at once.
//
// The file is in QSettings' INI format (QSettings reads what we write and we read what it wrote), but we
// read and write it ourselves: the file holds the user's own palettes, profiles and templates, QSettings'
// writer can replace it with an empty file when the disk is full, and its reader keeps a process-wide
// copy that misses a file replaced within the same millisecond at the same size. Writes go through the
// engine's atomic writer. A write that fails keeps the old file and says so in the log; the values stay
// in memory and the next change tries again.
//
// Every window of the program is a process with a store of its own on the same file. A write therefore
// takes a lock (flock on a hidden ".<file name>.lock" beside the file, waited for at most lockTimeout()),
// reads the file again and applies only this store's own changes since its last write, key by key: what
// another window stored meanwhile stays, and this store sees it afterwards (with `changed(key)` for every
// key that changed underneath it). The same key changed in two windows keeps the later write, except
// through updateData, which reads the newest value and writes the result under the lock in one step.
// The store also follows the file while it is open: a change in the settings folder reads the file again
// (reload()) and emits `changed(key)` for every key another window changed.
//
// Values are read from an in-memory copy guarded by a lock, so any thread may read (the language service
// is asked from worker threads); writes belong to the GUI thread, and only the GUI thread writes the file.

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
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
    // Under the file's lock: reads the file, applies this store's own changes, `change` to the key's newest
    // data, and writes at once. When the file cannot be read or written, the change is made on the values in
    // memory and written with the next try.
    void updateData(const std::string& key, const DataChange& change) override;

    // Reads the file again and emits `changed(key)` for every key another window changed, removed or added;
    // this store's own unwritten changes stay on top. A file that cannot be read changes nothing.
    void reload();

    // Writes pending changes to disk now (otherwise the event loop does so a quarter second after a change). False
    // when the file could not be written (or read again first, or its lock stayed taken); the old file is then
    // kept whole, writeError() says why and the log tells it.
    bool sync();
    // Why the last write failed; empty after a write that succeeded.
    QString writeError() const { return writeError_; }
    QString fileName() const { return filePath_; }
    // How long a write waits for another window's write to finish before it gives up (and tries again with
    // the next change).
    std::chrono::milliseconds lockTimeout() const { return lockTimeout_; }
    void setLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }

signals:
    void changed(const QString& key);

private:
    using Entry = std::variant<QJsonValue, QByteArray>;
    void loadAll();
    std::optional<Entry> entry(const QString& key) const;
    // Records this store's own change of `key` (nothing: removed) for the next write.
    void store(const QString& key, std::optional<Entry> value);
    void scheduleWrite();
    // sync(); `announce` tells whether keys another window changed are signalled (not from the destructor).
    bool write(bool announce);
    // write(); with `change`, the data under `key` is replaced by what it makes of the newest stored data.
    bool write(bool announce, const QString& key, const DataChange* change);

    QString filePath_;
    // Pending changes are written this long after the first of them.
    static constexpr int writeDelayMs = 250;
    std::chrono::milliseconds lockTimeout_{5000};
    QTimer writeTimer_;
    // Another window replaces the file by renaming a new one over it, so the folder is watched.
    QFileSystemWatcher folderWatcher_;
    QTimer reloadTimer_;
    QString writeError_;
    mutable std::mutex lock_;
    // The file as last read, with this store's own changes applied.
    QHash<QString, Entry> values_;
    // This store's own changes since its last write (nothing: removed); only these reach the file.
    QHash<QString, std::optional<Entry>> pending_;
};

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
// engine's atomic writer. A write that fails keeps the old file; the values stay in memory, pending, and
// are tried again (soon when another window holds the lock, after a pause otherwise, and with every
// change). The user is told once per failure, with its reason (problem(), problemChanged()).
//
// Every window of the program is a process with a store of its own on the same file. A write therefore
// takes a lock (flock on a hidden ".<file name>.lock" beside the file), reads the file again and applies
// only this store's own changes since its last write, key by key: what another window stored meanwhile
// stays, and this store sees it afterwards (with `changed(key)` for every key that changed underneath it).
// The same key changed in two windows keeps the later write, except through updateData, which reads the
// newest value and writes the result under the lock in one step. The GUI thread never waits for the lock:
// the writes the store makes by itself and updateData try it once and leave the change pending while
// another window holds it; only sync() waits, and for at most a moment.
// The store also follows the file while it is open: a change in the settings folder reads the file again
// (reload()) and emits `changed(key)` for every key another window changed.
//
// Only a regular file is read, never more than 64 MiB of it, and never through QSettings (which would
// wait on a FIFO for ever): a settings file that cannot be read leaves the store empty and says why in
// problem(); the file is then left alone until it can be read.
//
// Values are read from an in-memory copy guarded by a lock, so any thread may read (the language service
// is asked from worker threads); writes belong to the GUI thread, and only the GUI thread writes the file.

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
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
    // The INI file QSettings would use for the application (organisation and application name of
    // QCoreApplication, the user's config folder), found without opening it.
    static QString defaultFileName();

    // A store on defaultFileName().
    explicit Preferences(QObject* parent = nullptr);
    // A store on an INI file of its own (tests, tools).
    explicit Preferences(const QString& iniFilePath, QObject* parent = nullptr);
    // Writes pending changes, waiting for the lock as syncBeforeQuit() does.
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
    // data, and writes at once, without waiting for the lock. False when the file could not be read or
    // written (or its lock was taken): the key's data is then left as it was (see keepUpdating()).
    bool updateData(const std::string& key, const DataChange& change) override;
    // `change` is made on the key's newest data with every later write until one succeeds.
    void keepUpdating(const std::string& key, DataChange change) override;

    // Reads the file again and emits `changed(key)` for every key another window changed, removed or added;
    // this store's own unwritten changes stay on top. A file that cannot be read changes nothing.
    void reload();

    // Writes pending changes to disk now (otherwise the event loop does so a quarter second after a change),
    // waiting at most lockTimeout() for another window's write to end. False when the file could not be
    // written (or read again first, or its lock stayed taken); the old file is then kept whole, the changes
    // stay pending, writeError() says why, and problem() tells the user.
    bool sync();
    // The same for the end of the program: waits for the lock at most quitLockWait, and not at all while
    // writes are failing already (the user was told, and quitting must not hang on it).
    bool syncBeforeQuit();
    static constexpr std::chrono::milliseconds quitLockWait{1000};
    // Why the last write failed; empty after a write that succeeded.
    QString writeError() const { return writeError_; }
    QString fileName() const { return filePath_; }
    // How long sync() waits for another window's write to end.
    std::chrono::milliseconds lockTimeout() const { return lockTimeout_; }
    void setLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }
    // How long another window may hold the lock before the user is told that the settings are not saved
    // (its own writes take a moment; a lock held longer is a window that hangs, or another program).
    std::chrono::milliseconds lockNoticeDelay() const { return lockNoticeDelay_; }
    void setLockNoticeDelay(std::chrono::milliseconds delay) { lockNoticeDelay_ = delay; }

    // What keeps the settings from being read or saved, for the user: a German text of the language tables
    // whose "%@" takes a reason, that reason's German template and what fills it. Empty while all is well.
    struct Problem {
        const char* context = nullptr;
        const char* reason = nullptr;
        QStringList args;
        bool isEmpty() const { return context == nullptr; }
    };
    Problem problem() const { return problem_; }
    // problem() in the chosen language; empty while all is well.
    QString problemText() const;
    // Whether changes wait to be written (after a failed write, or for the write a moment after a change).
    bool hasPendingChanges() const;

signals:
    void changed(const QString& key);
    // problem() began (once per failure, not per failed attempt) or ended (a write succeeded).
    void problemChanged();

private:
    using Entry = std::variant<QJsonValue, QByteArray>;
    // Why a write failed: for the log, for the user, and whether only the lock was taken.
    struct Failure {
        std::string log;
        Problem problem;
        bool lockTaken = false;
    };
    void loadAll();
    std::optional<Entry> entry(const QString& key) const;
    // Records this store's own change of `key` (nothing: removed) for the next write.
    void store(const QString& key, std::optional<Entry> value);
    void scheduleWrite();
    // Writes pending changes, waiting at most `lockWait` for the lock; `announce` tells whether keys another
    // window changed are signalled (not from the destructor). With `change`, the data under `key` is
    // replaced by what it makes of the newest stored data.
    bool write(bool announce, std::chrono::milliseconds lockWait, const QString& key = QString(),
               const DataChange* change = nullptr);
    void writeFailed(const Failure& failure, std::chrono::steady_clock::time_point attemptStart);
    void writeSucceeded();

    QString filePath_;
    // Pending changes are written this long after the first of them.
    static constexpr int writeDelayMs = 250;
    // A failed write is tried again this long after: soon while another window holds the lock (its write
    // takes a moment), later when the file cannot be written (until someone mends it).
    static constexpr int lockRetryMs = 100;
    static constexpr int failedRetryMs = 3000;
    std::chrono::milliseconds lockTimeout_{5000};
    std::chrono::milliseconds lockNoticeDelay_{2000};
    QTimer writeTimer_;
    QTimer retryTimer_;
    // Another window replaces the file by renaming a new one over it, so the folder is watched.
    QFileSystemWatcher folderWatcher_;
    QTimer reloadTimer_;
    QString writeError_;
    Problem problem_;
    // When the writes began to fail; nothing while they succeed.
    std::optional<std::chrono::steady_clock::time_point> failingSince_;
    mutable std::mutex lock_;
    // The file as last read, with this store's own changes applied.
    QHash<QString, Entry> values_;
    // This store's own changes since its last write (nothing: removed); only these reach the file.
    QHash<QString, std::optional<Entry>> pending_;
    // Changes of a key's data made again on its newest data with the next write (see keepUpdating()).
    QHash<QString, DataChange> pendingUpdates_;
};

#pragma once
// The one place that knows every export of the open project while it writes files: the view model's own
// (PNG series, tiles, batch) and those the sidebar runs (production bundle, hand-over, report). Each holds
// a ticket from `begin` for as long as it runs, with its way to stop and its progress; whoever must not
// cut an export short (closing the window) asks here and hears `changed` when one begins or ends, without
// knowing which kinds there are. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ExportsInFlight final : public QObject {
    Q_OBJECT
public:
    // How far a running export has come: `done` of `total` steps (total 0: not told) and what it is at.
    struct Progress {
        int64_t done = 0;
        int64_t total = 0;
        QString text;
    };

    // Held by an export while it runs; the export counts as running until the ticket ends (`end`, a
    // move over it, or its destruction). Outliving the registry is harmless.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket() { end(); }
        void end();
        bool isRunning() const { return registry_ && id_ != 0; }

    private:
        friend class ExportsInFlight;
        Ticket(ExportsInFlight* registry, uint64_t id) : registry_(registry), id_(id) {}
        QPointer<ExportsInFlight> registry_;
        uint64_t id_ = 0;
    };

    explicit ExportsInFlight(QObject* parent = nullptr) : QObject(parent) {}

    // Notes an export that starts now. `stop` asks it to stop early (empty: it cannot be stopped and runs
    // to its end); it still counts as running until its ticket ends. `progress` tells how far it is (empty:
    // nothing to tell).
    [[nodiscard]] Ticket begin(std::function<void()> stop = {}, std::function<Progress()> progress = {});

    bool any() const { return !running_.empty(); }
    int count() const { return int(running_.size()); }
    // The progress of each running export that tells it, in the order they began.
    std::vector<Progress> progress() const;
    // Asks every running export that can stop to stop.
    void stopAll();

signals:
    // An export began or ended.
    void changed();

private:
    struct Entry {
        std::function<void()> stop;
        std::function<Progress()> progress;
    };
    void finish(uint64_t id);

    std::map<uint64_t, Entry> running_;
    uint64_t nextId_ = 1;
};

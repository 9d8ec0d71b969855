#pragma once
// Background work of the view model: one `TaskSlot` per kind of work (the picture load, recalculation and
// re-trace share one; the spray simulation, the analyses and the overlays each own one).
//
// The rules every use follows:
// - The GUI thread takes a snapshot of the values the work needs and hands it to `start` by value. The
//   work runs on a thread of the program's pool (programWorkPool), reads only its snapshot (and thread-safe engine services) and never
//   touches the view model.
// - Starting work in a slot cancels whatever the slot held before: its cancellation token fires and its
//   ticket stops being current. Cancelled work may still run to its end, but it never publishes.
// - The result is published on the GUI thread by the `publish` callback, and only when, at that moment,
//   the receiver still exists (a QPointer guard), the work's ticket is still the slot's current one and
//   its token was not cancelled. So a result overtaken by a newer request, cancelled, or finished after
//   the view model was destroyed is dropped on the GUI thread, never written.
//
// Usage, on the GUI thread:
//     slot.start<Result>(this,
//         [snapshot](const stencil::CancellationToken& cancel) { return compute(snapshot, cancel); },
//         [this](Result result) { publishResult(std::move(result)); });
//
// Work that must first wait for the GUI thread to finish the turn in hand (so that a burst of requests
// collapses into one run) takes a ticket with `defer` and later starts its background part with
// `startWithTicket` on that same ticket.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "StencilCore/graphics/CancellationToken.h"
#include "viewmodel/WorkPool.h"

class TaskSlot {
public:
    using Ticket = uint64_t;

    TaskSlot() : state_(std::make_shared<State>()) {}
    TaskSlot(const TaskSlot&) = delete;
    TaskSlot& operator=(const TaskSlot&) = delete;
    // Work still running when the slot goes away is cancelled and publishes nothing.
    ~TaskSlot() { cancel(); }

    // Cancels what the slot holds; afterwards no ticket is current and nothing of it publishes.
    void cancel()
    {
        state_->source.cancel();
        ++state_->generation;
        state_->source = stencil::CancellationSource();
        state_->source.cancel();
    }

    // Cancels what the slot holds and makes a new ticket current.
    Ticket renew()
    {
        state_->source.cancel();
        state_->source = stencil::CancellationSource();
        return ++state_->generation;
    }

    bool isCurrent(Ticket ticket) const { return ticket == state_->generation && !state_->source.isCancelled(); }
    // True while the slot's current ticket has been handed out and not cancelled (finished or not).
    bool holdsTicket() const { return !state_->source.isCancelled(); }

    // Runs `step(ticket)` on the GUI thread after the events already queued, with a new current ticket;
    // the step is skipped when the ticket has been overtaken or cancelled by then, or the receiver is gone.
    Ticket defer(QObject* receiver, std::function<void(Ticket)> step)
    {
        const Ticket ticket = renew();
        QMetaObject::invokeMethod(
            receiver,
            [guard = QPointer<QObject>(receiver), state = state_, ticket, step = std::move(step)]() {
                if (guard && state->isCurrent(ticket)) step(ticket);
            },
            Qt::QueuedConnection);
        return ticket;
    }

    // Cancels what the slot holds, then runs `work` on the thread pool and `publish` with its result on
    // the GUI thread (see the rules above). Returns the work's ticket.
    template <class Result>
    Ticket start(QObject* receiver, std::function<Result(const stencil::CancellationToken&)> work,
                 std::function<void(Result)> publish)
    {
        const Ticket ticket = renew();
        startWithTicket<Result>(ticket, receiver, std::move(work), std::move(publish));
        return ticket;
    }

    // As `start`, for a ticket taken earlier (by `defer`); does nothing when it is no longer current.
    template <class Result>
    void startWithTicket(Ticket ticket, QObject* receiver, std::function<Result(const stencil::CancellationToken&)> work,
                         std::function<void(Result)> publish)
    {
        if (!isCurrent(ticket)) return;
        const stencil::CancellationToken token = state_->source.token();
        startProgramWork(
            [guard = QPointer<QObject>(receiver), state = state_, ticket, token, work = std::move(work),
             publish = std::move(publish)]() mutable {
                if (token.isCancelled()) return;
                Result result = work(token);
                QCoreApplication* app = QCoreApplication::instance();
                if (!app || token.isCancelled()) return;
                // Delivered through the application object, which outlives the receiver; the guard is
                // checked on the GUI thread, where the receiver is destroyed.
                QMetaObject::invokeMethod(
                    app,
                    [guard = std::move(guard), state = std::move(state), ticket, token, result = std::move(result),
                     publish = std::move(publish)]() mutable {
                        if (!guard || !state->isCurrent(ticket) || token.isCancelled()) return;
                        publish(std::move(result));
                    },
                    Qt::QueuedConnection);
            });
    }

private:
    // Shared with the work in flight so that a late result can still be checked after the slot is gone.
    // Read and written on the GUI thread only; the work itself sees only its token.
    struct State {
        Ticket generation = 0;
        stencil::CancellationSource source = [] {
            stencil::CancellationSource s;
            s.cancel();
            return s;
        }();
        bool isCurrent(Ticket ticket) const { return ticket == generation && !source.isCancelled(); }
    };
    std::shared_ptr<State> state_;
};

/*
 * Keeps one map entry per running export and ties its life to a move-only ticket. begin adds the
 * entry and hands out the ticket, Ticket::end takes it away through finish, and both steps emit
 * changed. Ids start at 1, so an id of 0 marks a ticket that holds nothing.
 */
#include "viewmodel/ExportsInFlight.h"

#include <utility>

ExportsInFlight::Ticket::Ticket(Ticket&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0))
{
    other.registry_.clear();
}

ExportsInFlight::Ticket& ExportsInFlight::Ticket::operator=(Ticket&& other) noexcept
{
    if (this == &other) return *this;
    // The export held so far ends before the other one is taken over; otherwise its entry would
    // stay in the registry for good.
    end();
    registry_ = std::move(other.registry_);
    other.registry_.clear();
    id_ = std::exchange(other.id_, 0);
    return *this;
}

void ExportsInFlight::Ticket::end()
{
    // Cleared before finish emits changed, so a slot that asks this ticket already finds it ended.
    const uint64_t id = std::exchange(id_, 0);
    if (registry_ && id != 0) registry_->finish(id);
    registry_.clear();
}

ExportsInFlight::Ticket ExportsInFlight::begin(std::function<void()> stop, std::function<Progress()> progress)
{
    const uint64_t id = nextId_++;
    running_.emplace(id, Entry{std::move(stop), std::move(progress)});
    emit changed();
    return Ticket(this, id);
}

std::vector<ExportsInFlight::Progress> ExportsInFlight::progress() const
{
    std::vector<Progress> told;
    for (const auto& [id, entry] : running_)
        if (entry.progress) told.push_back(entry.progress());
    return told;
}

void ExportsInFlight::stopAll()
{
    // A stop may end its export at once (and take its entry away): the stops are gathered first.
    std::vector<std::function<void()>> stops;
    for (const auto& [id, entry] : running_)
        if (entry.stop) stops.push_back(entry.stop);
    for (const std::function<void()>& stop : stops) stop();
}

void ExportsInFlight::finish(uint64_t id)
{
    if (running_.erase(id) == 0) return;
    emit changed();
}

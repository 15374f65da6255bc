// What the hosts on a real clock (SDL, web) share: the queue of events taken in and not yet
// given to the program, and the pacing of the screen. A changed screen is presented at most
// once per refresh, and a wait presents what is due before it sleeps, so that what the program
// drew is on screen within one refresh.
#pragma once

#include "host/host.h"

#include <deque>
#include <optional>

namespace host {

class PacedHost : public Host {
public:
    // Takes in what has come, and returns true as soon as an event is queued. Otherwise presents
    // the screen if it is due and sleeps until the deadline, the next refresh when the screen
    // waits for one, or input, whichever comes first; false at the deadline.
    bool wait(Micros deadline) final;

protected:
    // `refresh`: the time between two presents; `longest_block`: the most one block() is given.
    explicit PacedHost(Micros refresh, Micros longest_block = kForever)
        : refresh_(refresh), longest_block_(longest_block) {}

    Micros refresh() const { return refresh_; }
    void set_refresh(Micros refresh) { refresh_ = refresh; }

    void queue(const Event& e) { queue_.push_back(e); }
    bool queued() const { return !queue_.empty(); }
    // The event queued first, taken off the queue; nothing when the queue is empty.
    std::optional<Event> next_event();

    // Presents the screen when it needs presenting and a refresh has passed since the last time.
    void present_if_due();

    // Moves what has come in (keys, pointer, window events) into the queue.
    virtual void take_events() = 0;
    // True when the screen changed since it was last presented.
    virtual bool presentation_pending() const = 0;
    // Renders the screen and shows it.
    virtual void show_frame() = 0;
    // Sleeps until the clock reaches `until` or input comes in; it may return early, as wait()
    // looks again.
    virtual void block(Micros until) = 0;

private:
    std::deque<Event> queue_;
    Micros refresh_;
    Micros longest_block_;
    Micros next_present_ = 0;
};

} // namespace host

// What the hosts on a real clock (SDL, web) share: the program's time, which real time follows
// (host/program_clock.h), the queue of events taken in and not yet given to the program, and
// the pacing of the screen. A changed screen is presented at most once per refresh, and a wait
// presents what is due before it sleeps, so that what the program drew is on screen within one
// refresh.
#pragma once

#include "host/host.h"
#include "host/program_clock.h"

#include <deque>
#include <optional>

namespace host {

class PacedHost : public Host {
public:
    // The program's time: what its waits asked for.
    Micros now() const final { return clock_.now(); }

    // Takes in what has come, and returns true as soon as give() gives the program something.
    // Otherwise presents the screen if it is due and sleeps until the real time of the
    // deadline, the next refresh when the screen waits for one, or input, whichever comes
    // first; false at the deadline, which the program's time then is.
    bool wait(Micros deadline) final;

protected:
    // `refresh`: the time between two presents; `longest_block`: the most one block() is given.
    explicit PacedHost(Micros refresh, Micros longest_block = kForever)
        : refresh_(refresh), longest_block_(longest_block) {}

    Micros refresh() const { return refresh_; }
    void set_refresh(Micros refresh) { refresh_ = refresh; }

    // The host's own clock: microseconds of real time since it opened.
    virtual Micros real() const = 0;
    ProgramClock& clock() { return clock_; }
    const ProgramClock& clock() const { return clock_; }

    // Gives the program what a wait until `deadline` may give it; true when it has events. By
    // default: all that was queued, at the program's time when it came.
    virtual bool give(Micros deadline);
    // Sleeps a while towards the real time of program time `t`, presenting what is due; false
    // once that time has come.
    bool sleep_towards(Micros t);

    // Queues `e` for the program, at the program's time.
    void queue(Event e) {
        e.time = clock_.now();
        queue_.push_back(e);
    }
    bool queued() const { return !queue_.empty(); }
    // The event queued first, taken off the queue; nothing when the queue is empty.
    std::optional<Event> next_event();

    // Presents the screen when it needs presenting and a refresh has passed since the last time.
    void present_if_due();
    // When the next present may come after one at real time `shown`: a refresh later.
    virtual Micros next_present_after(Micros shown) const { return shown + refresh_; }

    // Moves what has come in (keys, pointer, window events) into the queue.
    virtual void take_events() = 0;
    // True when the screen changed since it was last presented.
    virtual bool presentation_pending() const = 0;
    // Renders the screen and shows it.
    virtual void show_frame() = 0;
    // Sleeps until real() reaches `until` or input comes in; it may return early, as wait()
    // looks again.
    virtual void block(Micros until) = 0;

private:
    ProgramClock clock_;
    std::deque<Event> queue_;
    Micros refresh_;
    Micros longest_block_;
    Micros next_present_ = 0; // real time
};

} // namespace host

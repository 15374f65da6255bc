/*
 * Runs the wait loop for hosts on a real clock: take in events, give them to the program,
 * otherwise present and sleep until the deadline.
 */
#include "host/paced_host.h"

#include <algorithm>

namespace host {

bool PacedHost::wait(Micros deadline) {
    if (queued())
        return true;
    clock_.begin_wait(real());
    for (;;) {
        take_events();
        if (give(deadline))
            return true;
        if (!sleep_towards(deadline)) {
            clock_.timed_out(deadline);
            return false;
        }
    }
}

bool PacedHost::give(Micros deadline) {
    if (!queued())
        return false;
    // Capped at the deadline, so input taken in late never carries the program's time past what it
    // asked for.
    clock_.move_to(std::min(deadline, clock_.program_of(real())));
    for (Event& e : queue_)
        e.time = clock_.now();
    return true;
}

bool PacedHost::sleep_towards(Micros t) {
    present_if_due();
    const Micros r = real(), end = clock_.real_of(t);
    if (r >= end)
        return false;
    // Compares the difference because r + longest_block_ could overflow with the default kForever.
    Micros until = end - r > longest_block_ ? r + longest_block_ : end;
    if (presentation_pending())
        until = std::min(until, next_present_);
    if (until > r)
        block(until); // else a present is due
    return true;
}

std::optional<Event> PacedHost::next_event() {
    if (queue_.empty())
        return std::nullopt;
    Event e = queue_.front();
    queue_.pop_front();
    return e;
}

void PacedHost::present_if_due() {
    if (!presentation_pending())
        return;
    const Micros t = real();
    if (t < next_present_)
        return;
    show_frame();
    // Counted from the time read before drawing, so the drawing time does not lengthen the
    // interval.
    next_present_ = next_present_after(t);
}

} // namespace host

#include "host/paced_host.h"

#include <algorithm>

namespace host {

bool PacedHost::wait(Micros deadline) {
    for (;;) {
        take_events();
        if (queued())
            return true;
        present_if_due();
        const Micros t = now();
        if (t >= deadline)
            return false;
        Micros until = deadline - t > longest_block_ ? t + longest_block_ : deadline;
        if (presentation_pending())
            until = std::min(until, next_present_);
        if (until > t)
            block(until); // else a present is due
    }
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
    const Micros t = now();
    if (t < next_present_)
        return;
    show_frame();
    next_present_ = t + refresh_;
}

} // namespace host

#include "host/program_clock.h"

#include <algorithm>

namespace host {

void ProgramClock::begin_wait(Micros real) {
    if (real - real_of(now_) > kMaxLag)
        offset_ = real - now_;
}

std::optional<std::int64_t> ProgramClock::stamp(Micros came, Micros deadline) const {
    // The script host gives a command at this wait when its time is at most the deadline or
    // the program's time, whichever is later.
    const std::int64_t last = std::max(now_, deadline) / 1000;
    if (last < floor_ms_)
        return std::nullopt;
    return std::clamp<std::int64_t>(program_of(came) / 1000, floor_ms_, last);
}

void ProgramClock::given(std::int64_t ms) {
    move_to(ms * 1000);
    floor_ms_ = ms;
}

void ProgramClock::timed_out(Micros deadline) {
    move_to(deadline);
    // A command the script puts at or before this time would have been given at this wait.
    floor_ms_ = std::max(floor_ms_, now_ / 1000 + 1);
}

} // namespace host

// The program's time on a live host (a window, a page), and where the input given to it falls
// in that time, so that a recording of it plays the same on the script host (and on any host
// that plays scripts with host/script/script_player.h).
//
// Contract:
// - Program time is the time the program's waits asked for, as on the script host: it starts
//   at 0 and moves only in a wait, to the deadline of a wait that ends without input (however
//   late the host woke), or to the stamp of the input that ends it. Computing takes none of it.
// - Real time follows it: the host sleeps until real_of(deadline). A program that falls behind
//   real time by more than kMaxLag (it computed for long, the machine was busy) is let go from
//   where it is, rather than racing through its waits to catch up.
// - Input is given to the program only by a wait, one script command per wait, stamped with a
//   whole millisecond T: the script host, playing `wait` lines that add up to T before the
//   command, gives it at the same wait. That holds when T is at least floor_ms() (the script
//   would otherwise give it at an earlier wait, one that ended at its deadline) and T * 1000 is
//   at most the later of the program's time and the wait's deadline. A `shot` is stamped the
//   same way and taken at the start of the wait, before the input given there.
// - The host gives nothing else to the program between waits, or the recording would not say
//   where it came.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <optional>

namespace host {

class ProgramClock {
public:
    // How far program time may fall behind real time before it is let go.
    static constexpr Micros kMaxLag = 100'000;

    // The program's time; 0 at real time `start`.
    explicit ProgramClock(Micros start = 0) : offset_(start) {}

    Micros now() const { return now_; }
    // The real time (the host's own clock) at which program time `t` is due, and back.
    Micros real_of(Micros t) const { return t == kForever ? kForever : t + offset_; }
    Micros program_of(Micros real) const { return real - offset_; }

    // A wait begins at real time `real`: program time fallen behind by more than kMaxLag goes
    // on from `real`.
    void begin_wait(Micros real);

    // The stamp, in whole milliseconds, for input that came at real time `came` if it is
    // given in the wait until `deadline`: its program time, held to what that wait can take;
    // nothing when this wait has no millisecond left for it (it waits for the next wait).
    std::optional<std::int64_t> stamp(Micros came, Micros deadline) const;
    // Input or a shot stamped `ms` was given: program time moves on to it.
    void given(std::int64_t ms);
    // The wait ended at its deadline without input.
    void timed_out(Micros deadline);
    // Program time moves on to `t` (a host playing a script, which keeps its own rules).
    void move_to(Micros t) { now_ = std::max(now_, t); }

    // The earliest stamp the next input can have: later than every deadline a wait reached
    // since the last input, and no earlier than that input.
    std::int64_t floor_ms() const { return floor_ms_; }

private:
    Micros now_ = 0;
    Micros offset_; // real time less program time
    std::int64_t floor_ms_ = 0;
};

} // namespace host

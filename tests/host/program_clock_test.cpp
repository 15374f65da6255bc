// The program's time on a live host and the stamps of the input given to it, against the
// script host's rule: a command stamped T is given at the first wait whose deadline, or the
// program's time, is T or later.
#include "host/program_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace host {
namespace {

// A wait that ends at its deadline moves the program's time there, however late the host
// woke, and no input may then be stamped at or before it.
TEST(ProgramClock, AWaitThatTimesOutEndsAtItsDeadline) {
    ProgramClock c;
    c.timed_out(5'300);
    EXPECT_EQ(c.now(), 5'300);
    EXPECT_EQ(c.floor_ms(), 6);
    c.timed_out(1'000); // a deadline already past moves nothing
    EXPECT_EQ(c.now(), 5'300);
    EXPECT_EQ(c.floor_ms(), 6);
}

TEST(ProgramClock, InputIsStampedWithinWhatTheWaitCanTake) {
    struct Case {
        Micros now, floor_deadline; // the program's time, and the wait that set the floor
        Micros came, deadline;      // when the input came (real time), the wait's deadline
        std::optional<std::int64_t> stamp;
    } cases[] = {
        {5'000, 5'000, 7'400, 10'000, 7},            // at its own time
        {5'000, 5'000, 2'000, 10'000, 6},            // came before the last wait ended: after it
        {5'000, 5'000, 30'000, 10'000, 10},          // came after the deadline: at the deadline
        {5'000, 5'000, 30'000, 5'999, std::nullopt}, // no whole millisecond left in this wait
        {5'000, 5'000, 30'000, kForever, 30},
        {5'300, 5'300, 5'000, 5'300, std::nullopt}, // a wait of no time
    };
    for (const Case& k : cases) {
        ProgramClock c;
        c.timed_out(k.floor_deadline);
        c.move_to(k.now);
        EXPECT_EQ(c.stamp(k.came, k.deadline), k.stamp) << k.came << " " << k.deadline;
    }
}

// After input stamped T the next may have T too: the script gives two commands at one time at
// two waits, the program's time standing still.
TEST(ProgramClock, InputGivenMovesTheTimeAndTheFloorToItsStamp) {
    ProgramClock c;
    c.given(12);
    EXPECT_EQ(c.now(), 12'000);
    EXPECT_EQ(c.stamp(0, 12'000), 12);
    c.given(12);
    EXPECT_EQ(c.now(), 12'000);
}

// A program fallen far behind real time goes on from where real time is, rather than racing.
TEST(ProgramClock, AProgramFarBehindIsLetGo) {
    ProgramClock c(1'000'000); // program time 0 at real time 1 s
    c.begin_wait(1'000'000 + ProgramClock::kMaxLag);
    EXPECT_EQ(c.real_of(0), 1'000'000);
    c.begin_wait(1'000'000 + ProgramClock::kMaxLag + 1);
    EXPECT_EQ(c.real_of(0), 1'000'000 + ProgramClock::kMaxLag + 1);
    EXPECT_EQ(c.now(), 0);
    EXPECT_EQ(c.real_of(kForever), kForever);
}

} // namespace
} // namespace host

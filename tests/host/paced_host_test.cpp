// The pacing the SDL and web hosts share, on a host whose real clock moves only in block(): what
// it presents and how long it sleeps, written down as a log; and the program's time it keeps.
#include "host/paced_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

namespace host {
namespace {

constexpr Micros kRefresh = 16'000;

class LoggedHost final : public PacedHost {
public:
    explicit LoggedHost(Micros longest_block = kForever) : PacedHost(kRefresh, longest_block) {}

    Micros real_time = 0;
    bool changed = false;        // the screen needs presenting
    std::deque<Micros> arrivals; // when the next events come in
    std::string log;

    void change_at(Micros t) {
        real_time = t;
        changed = true;
    }

    Micros real() const override { return real_time; }
    std::optional<Event> poll() override { return next_event(); }
    void set_screen(std::function<void(Frame&)>) override {}
    void damage() override {}
    void tone(double, Micros) override {}
    void set_cursor(const Cursor*) override {}
    void set_title(std::string_view) override {}

private:
    void take_events() override {
        while (!arrivals.empty() && arrivals.front() <= real_time) {
            queue(Event{});
            arrivals.pop_front();
        }
    }
    bool presentation_pending() const override { return changed; }
    void show_frame() override {
        log += "present " + std::to_string(real_time) + "; ";
        changed = false;
    }
    // Sleeps to `until`, or to the next event's arrival if that is sooner.
    void block(Micros until) override {
        log += "block " + std::to_string(until) + "; ";
        real_time = arrivals.empty() ? until : std::min(until, arrivals.front());
    }
};

TEST(PacedHost, PresentsBeforeItSleepsAndAtMostOncePerRefresh) {
    LoggedHost h;
    h.change_at(1'000);
    EXPECT_FALSE(h.wait(5'000));
    EXPECT_EQ(h.log, "present 1000; block 5000; ");
    EXPECT_EQ(h.now(), 5'000); // the program's time: the deadline
    // A change within the refresh is shown when it is over, by a wait that sleeps until then.
    h.log.clear();
    h.change_at(6'000);
    EXPECT_FALSE(h.wait(40'000));
    EXPECT_EQ(h.log, "block 17000; present 17000; block 40000; ");
}

TEST(PacedHost, AnEventEndsTheWaitAndAQueuedOneEndsItAtOnce) {
    LoggedHost h;
    h.arrivals = {3'000, 3'000};
    EXPECT_TRUE(h.wait(kForever));
    EXPECT_EQ(h.real_time, 3'000);
    EXPECT_EQ(h.now(), 3'000); // the program's time when the event came
    EXPECT_EQ(h.log, "block " + std::to_string(kForever) + "; ");
    h.log.clear();
    h.changed = true;
    EXPECT_TRUE(h.wait(kForever)); // the second event is queued already
    EXPECT_EQ(h.log, "");
    ASSERT_TRUE(h.poll());
    ASSERT_TRUE(h.poll());
    EXPECT_FALSE(h.poll());
}

TEST(PacedHost, ADeadlineReachedReturnsFalseWithoutSleeping) {
    LoggedHost h;
    h.real_time = 9'000;
    EXPECT_FALSE(h.wait(9'000));
    EXPECT_FALSE(h.wait(0));
    EXPECT_EQ(h.log, "");
}

TEST(PacedHost, NoSleepIsLongerThanTheLongestBlock) {
    LoggedHost h(500'000);
    h.arrivals = {1'200'000};
    EXPECT_TRUE(h.wait(kForever));
    EXPECT_EQ(h.log, "block 500000; block 1000000; block 1500000; ");
    ASSERT_TRUE(h.poll());
    h.log.clear();
    EXPECT_FALSE(h.wait(1'300'000)); // a deadline sooner than the longest block
    EXPECT_EQ(h.log, "block 1300000; ");
}

} // namespace
} // namespace host

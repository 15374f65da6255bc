// The manual host: queued events arrive in time order once due, waits move the virtual clock to
// the next event or the deadline, an empty queue does what the test chose, the idle hook feeds
// input, and typing makes the events the script host makes.
#include "host/manual/manual_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Event;
using host::Key;
using host::ManualHost;
using WhenIdle = ManualHost::WhenIdle;

// Every event the host hands out, waiting without a deadline until Close.
std::vector<Event> drain(host::Host& h) {
    std::vector<Event> out;
    while (h.wait(host::kForever)) {
        while (auto e = h.poll()) {
            out.push_back(*e);
            if (e->type == Event::Type::Close)
                return out;
        }
    }
    return out;
}

TEST(ManualHost, EventsArriveInTimeOrderOnceDue) {
    ManualHost h(WhenIdle::Return);
    h.key_down(Key::B, 2'000);
    h.key_down(Key::A, 1'000);
    h.key_up(Key::A, 1'000); // after the press of the same time
    EXPECT_FALSE(h.poll()) << "not due yet";
    EXPECT_FALSE(h.wait(500));
    EXPECT_EQ(h.now(), 500);
    ASSERT_TRUE(h.wait(5'000));
    EXPECT_EQ(h.now(), 1'000) << "the clock stops at the event";
    EXPECT_EQ(h.poll()->key, Key::A);
    EXPECT_EQ(h.poll()->type, Event::Type::KeyUp);
    EXPECT_FALSE(h.poll());
    ASSERT_TRUE(h.wait(host::kForever));
    EXPECT_EQ(h.now(), 2'000);
    EXPECT_EQ(h.poll()->key, Key::B);
    h.key_down(Key::C, 0); // dated before now: arrives now
    EXPECT_EQ(h.poll()->time, 2'000);
    EXPECT_EQ(h.wait_count(), 3);
    EXPECT_EQ(h.last_deadline(), host::kForever);
}

TEST(ManualHost, AnEmptyQueueWithoutDeadlineDoesWhatTheTestChose) {
    ManualHost closing(WhenIdle::Close);
    closing.advance_to(7);
    EXPECT_TRUE(closing.wait(host::kForever));
    const auto close = closing.poll();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->type, Event::Type::Close);
    EXPECT_EQ(close->time, 7);

    ManualHost returning(WhenIdle::Return);
    returning.advance_to(7);
    EXPECT_FALSE(returning.wait(host::kForever));
    EXPECT_EQ(returning.now(), 7);

    EXPECT_DEATH(
        {
            ManualHost aborting(WhenIdle::Abort);
            aborting.wait(host::kForever);
        },
        "waits for input that the test never queued");
}

TEST(ManualHost, TheIdleHookFeedsInputAndPassesOtherwise) {
    ManualHost h(WhenIdle::Abort);
    std::vector<host::Micros> asked;
    h.on_idle([&](host::Micros deadline) {
        asked.push_back(deadline);
        if (deadline < 10'000)
            return false;
        h.advance_to(10'000);
        h.key_down(Key::Space, h.now());
        return true;
    });
    EXPECT_FALSE(h.wait(3'000));
    EXPECT_EQ(h.now(), 3'000);
    EXPECT_TRUE(h.wait(host::kForever));
    EXPECT_EQ(h.now(), 10'000);
    EXPECT_EQ(h.poll()->key, Key::Space);
    EXPECT_EQ(asked, (std::vector<host::Micros>{3'000, host::kForever}));
}

// Typing on a US keyboard: the same events, in the same order, as the script host's `type`.
TEST(ManualHost, TypesAsTheScriptHostDoes) {
    ManualHost h(WhenIdle::Close);
    h.type(U"aB(\u03c0\t+", 0);
    const std::vector<Event> typed = drain(h);
    auto script = host::make_script_host("type aB(\xcf\x80\t+\n", "manual_host_test");
    const std::vector<Event> scripted = drain(*script);
    ASSERT_EQ(typed.size(), scripted.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(typed[i].type, scripted[i].type);
        EXPECT_EQ(typed[i].key, scripted[i].key);
        EXPECT_EQ(typed[i].codepoint, scripted[i].codepoint);
    }
}

TEST(ManualHost, RecordsWhatTheStandInGivesIt) {
    ManualHost h(WhenIdle::Return);
    EXPECT_FALSE(h.has_screen());
    EXPECT_EQ(h.frame().pixels.size(), 0u);
    h.set_screen([](host::Frame& f) {
        f.width = 2;
        f.height = 1;
        f.pixels = {1, 2};
    });
    EXPECT_EQ(h.frame().pixels, (std::vector<std::uint32_t>{1, 2}));
    h.tone(440, 5);
    h.damage();
    h.set_title("t");
    const host::Cursor cursor;
    h.set_cursor(&cursor);
    EXPECT_EQ(h.tones(), (std::vector<ManualHost::Tone>{{440, 5}}));
    EXPECT_EQ(h.damage_count(), 1);
    EXPECT_EQ(h.title(), "t");
    EXPECT_EQ(h.cursor(), &cursor);
    h.key_down(Key::A, 100);
    h.clear();
    EXPECT_FALSE(h.wait(200)) << "the queue is dropped";
    EXPECT_TRUE(h.tones().empty());
    EXPECT_EQ(h.damage_count(), 0);
    EXPECT_TRUE(h.has_screen());
}

} // namespace

// skyrook for ten million passes of its loop with random keys, its invariants checked after
// every pass and its heap read at intervals.
//
// The keys come from a host of this test that plays an endless, seeded script: arrows, Ctrl
// held and released, Ctrl with an arrow, held arrows repeating, keys the game has no use for,
// and idle stretches, never Esc. Every command's events are made by the script host's own
// parser (host::parse_script), so they are exactly what a script would send.
//
// Under AddressSanitizer a pass costs about seven times more (ten million passes would take
// some 80 s), so the sanitizer build plays the first four million passes of the same game
// (about 6 hours of play) and the release build the full ten million (about 15 hours).
#include "game/globals.h"
#include "game/keyctrl.h"
#include "game/startup.h"
#include "host/host.h"
#include "host/script.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its allocator replaces malloc's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr long kPasses = 4'000'000;
#else
constexpr long kPasses = 10'000'000;
#endif

namespace {

constexpr std::uint32_t kSeed = 20240607;

// The events of a script, parsed by the script host's parser; every line must read.
std::vector<std::vector<host::Event>> script_events(const std::string& text) {
    host::ParsedScript parsed = host::parse_script(text);
    EXPECT_FALSE(parsed.error) << text << ": " << (parsed.error ? parsed.error->message : "");
    std::vector<std::vector<host::Event>> out;
    for (host::ScriptStep& step : parsed.steps)
        out.push_back(std::move(step.events));
    return out;
}

// A host whose script never ends: commands drawn from a seeded generator, each at a random
// time after the one before. Time passes only in wait(), as on the script host; tones are
// counted, not kept.
class RandomKeyHost final : public host::Host {
public:
    explicit RandomKeyHost(std::uint32_t seed) : random_(seed) {
        for (const char* k : {"Left", "Right", "Up", "Down"}) {
            arrows_.push_back(script_events(std::string("key ") + k)[0]);
            ctrl_arrows_.push_back(script_events(std::string("key Ctrl+") + k)[0]);
            auto hold = script_events(std::string("hold ") + k + "\nrelease " + k);
            held_arrows_.push_back({hold[0], hold[1]});
        }
        // Keys the game has no entry for: they still make the gun step run.
        for (const char* k :
             {"a",         "Z",     "7",      "Space",   "Enter", "Tab",  "Backspace", "F1",
              "F12",       "KP4",   "KP6",    "KP8",     "KP2",   "Home", "End",       "Shift+Left",
              "Alt+Right", "Alt+X", "Ctrl+A", "Ctrl+F5", "Shift", "Alt"})
            others_.push_back(script_events(std::string("key ") + k)[0]);
        others_.push_back(script_events("type \xC3\xA9")[0]); // a character with no key: 0x0082
        auto ctrl = script_events("hold Ctrl\nrelease Ctrl");
        ctrl_down_ = ctrl[0];
        ctrl_up_ = ctrl[1];
    }

    host::Micros now() const override { return clock_; }

    std::optional<host::Event> poll() override {
        if (events_.empty() || events_.front().time > clock_)
            return std::nullopt;
        host::Event e = events_.front();
        events_.pop_front();
        return e;
    }

    bool wait(host::Micros deadline) override {
        while (events_.size() < 16)
            schedule_more();
        if (events_.front().time <= deadline) {
            clock_ = std::max(clock_, events_.front().time);
            return true;
        }
        clock_ = std::max(clock_, deadline);
        return false;
    }

    void set_screen(std::function<void(host::Frame&)>) override {}
    void damage() override {}
    void tone(double, host::Micros) override { ++tones; }
    void set_cursor(const host::Cursor*) override {}
    void set_title(std::string_view) override {}

    long tones = 0;
    bool ctrl_held = false;

private:
    using Events = std::vector<host::Event>;

    void at(const Events& events, host::Micros time) {
        for (host::Event e : events) {
            e.time = time;
            events_.push_back(e);
        }
    }
    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    host::Micros ms(int from, int to) {
        return 1000 * std::uniform_int_distribution<host::Micros>(from, to)(random_);
    }

    // The next command and the gap after it.
    void schedule_more() {
        int what = draw(100);
        if (what < 35) {
            at(arrows_[draw(2)], next_); // Left, Right
        } else if (what < 45) {
            at(arrows_[2 + draw(2)], next_); // Up, Down
        } else if (what < 60) {
            // Ctrl with an arrow; with Ctrl held the plain arrow is Ctrl+arrow already.
            at(ctrl_held ? arrows_[draw(4)] : ctrl_arrows_[draw(4)], next_);
        } else if (what < 70) {
            at(ctrl_held ? ctrl_up_ : ctrl_down_, next_);
            ctrl_held = !ctrl_held;
        } else if (what < 75) {
            // An arrow held down long enough for the keyboard to repeat it.
            const auto& [down, up] = held_arrows_[draw(4)];
            at(down, next_);
            next_ += ms(50, 1500);
            at(up, next_);
        } else if (what < 95) {
            at(others_[draw(static_cast<int>(others_.size()))], next_);
        }
        // else: an idle stretch
        int gap = draw(20);
        next_ += gap < 2 ? 0 : gap < 18 ? ms(1, 250) : ms(500, 4000);
    }

    std::mt19937 random_;
    host::Micros clock_ = 0;
    host::Micros next_ = 0; // when the next command acts
    std::deque<host::Event> events_;
    std::vector<Events> arrows_, ctrl_arrows_, others_;
    std::vector<std::pair<Events, Events>> held_arrows_;
    Events ctrl_down_, ctrl_up_;
};

// Bytes the program holds on the heap now.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What is wrong with the game's state, or nothing.
std::string broken_invariant() {
    if (inuseairs < 0 || mostbeadded < 0 || inuseairs + mostbeadded > 4)
        return "aircraft in play " + std::to_string(inuseairs) + ", scheduled " +
               std::to_string(mostbeadded);
    if (!(vertp >= 10 && vertp <= 600) || vertp != std::floor(vertp) ||
        static_cast<int>(vertp) % 10 != 0)
        return "gun at " + std::to_string(vertp);
    if (tirinuse != showtir || (tirinuse != 0 && tirinuse != 1))
        return "shot in use " + std::to_string(tirinuse) + ", shown " + std::to_string(showtir);
    if (showtir && (tirp <= 0 || tirp > tirinitial))
        return "shot at row " + std::to_string(tirp);
    for (int i = 0; i < inuseairs; ++i) {
        const int16_t* a = usedair[i];
        if (a[AIR_TYPE] < 0 || a[AIR_TYPE] >= movingsnum)
            return "aircraft " + std::to_string(i) + " of type " + std::to_string(a[AIR_TYPE]);
        if (a[AIR_LIVES] > mvs[a[AIR_TYPE]].airlives)
            return "aircraft " + std::to_string(i) + " with " + std::to_string(a[AIR_LIVES]) +
                   " lives";
        if (a[AIR_X] < 0 || a[AIR_X] > maxx || a[AIR_Y] < 0 || a[AIR_Y] >= maxy)
            return "aircraft " + std::to_string(i) + " at " + std::to_string(a[AIR_X]) + ", " +
                   std::to_string(a[AIR_Y]);
    }
    return {};
}

// The game as its main function starts it, on the random host.
RandomKeyHost& start_game() {
    auto owned = std::make_unique<RandomKeyHost>(kSeed);
    RandomKeyHost& h = *owned;
    host::install(std::move(owned));
    startup();
    return h;
}

TEST(SkyrookSoak, InvariantsHoldAndTheHeapStaysFlat) {
    RandomKeyHost& h = start_game();
    constexpr long kWarmUp = kPasses / 10;
    constexpr long kHeapEvery = 1 << 12;
    // Allowed drift of the heap above its level after the warm-up: far less than a leak of one
    // byte a pass would add, yet room for the allocator's own bookkeeping.
    constexpr std::size_t kSlack = 16 * 1024;
    std::size_t baseline = 0, peak = 0;

    std::set<uint16_t> keys_read;
    long shots = 0, at_left = 0, at_right = 0, ctrl_passes = 0, kills = 0;
    int16_t last_score = score, last_tirinuse = tirinuse;
    for (long pass = 1; pass <= kPasses; ++pass) {
        const int16_t key_before = gotch1;
        keyctrl_pass();
        if (gotch1 != key_before)
            keys_read.insert(static_cast<uint16_t>(gotch1));
        shots += tirinuse == 1 && last_tirinuse == 0;
        kills += score != last_score;
        at_left += vertp == leftborder;
        at_right += vertp == rightborder;
        ctrl_passes += h.ctrl_held;
        last_score = score;
        last_tirinuse = tirinuse;

        std::string broken = broken_invariant();
        if (!broken.empty())
            FAIL() << "after pass " << pass << " (seed " << kSeed << "): " << broken;
        if (pass % kHeapEvery == 0) {
            std::size_t now = heap_in_use();
            if (pass <= kWarmUp) {
                baseline = std::max(baseline, now);
            } else {
                peak = std::max(peak, now);
                ASSERT_LE(now, baseline + kSlack)
                    << "the heap grew by " << now - baseline << " bytes by pass " << pass;
            }
        }
    }
    RecordProperty("heap_after_warm_up", std::to_string(baseline));
    RecordProperty("heap_peak", std::to_string(peak));

    // The game was really played: every key of the table read, others too, shots fired and
    // aircraft destroyed, the gun parked at both limits, Ctrl held for a while.
    for (uint16_t code : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_CTRL_LEFT, KEY_CTRL_RIGHT,
                          KEY_CTRL_UP, KEY_CTRL_DOWN})
        EXPECT_TRUE(keys_read.count(code)) << std::hex << code;
    EXPECT_GT(keys_read.size(), 20u);
    EXPECT_GT(shots, kPasses / 1000);
    EXPECT_GT(kills, 0);
    EXPECT_GT(at_left, 0);
    EXPECT_GT(at_right, 0);
    EXPECT_GT(ctrl_passes, 0);
    EXPECT_GT(h.tones, 0);
    std::printf("%ld passes: %zu key codes, %ld shots, %ld aircraft destroyed, score %d, "
                "%ld passes at the left limit and %ld at the right, %.0f s of play\n",
                kPasses, keys_read.size(), shots, kills, score, at_left, at_right, h.now() / 1e6);
}

} // namespace

// skyrook for ten million passes of its loop with random keys, on the script host, its
// invariants checked after every pass and its heap read at intervals.
//
// The keys come from a long, seeded script played by the script host itself, so that the
// host's own memory (the steps it plays, the speaker's timeline) is measured with the game's:
// arrows, Ctrl held and released, Ctrl with an arrow, held arrows repeating, keys the game has
// no use for, and idle stretches, never Esc. It records the first ten seconds of sound; after
// that recording the host keeps no more of the speaker's changes, and the heap stays flat.
//
// Under AddressSanitizer a pass costs about seven times more (ten million passes would take
// some 80 s), so the sanitizer build plays the first four million passes of the same game
// (about 6 hours of play) and the release build the full ten million (about 15 hours).
#include "game/globals.h"
#include "game/keyctrl.h"
#include "game/keysetup.h"
#include "game/startup.h"
#include "heap.h"
#include "host/host.h"
#include "media.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr long kPasses = 4'000'000;
#else
constexpr long kPasses = 10'000'000;
#endif

namespace {

constexpr std::uint32_t kSeed = 20240607;
// The recording at the start of the script, and its length.
constexpr int kRecordedMs = 10'000;

// The commands of a game of at least `length_ms`, drawn from a seeded generator, each at a
// random time after the one before; the first `kRecordedMs` go to `wav`.
std::string random_script(std::uint32_t seed, std::int64_t length_ms, const std::string& wav) {
    std::mt19937 random(seed);
    auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto ms = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const char* arrows[] = {"Left", "Right", "Up", "Down"};
    // Keys the game has no entry for: they still make the gun step run.
    const char* others[] = {"a",         "Z",       "7",     "Space",      "Enter",     "Tab",
                            "Backspace", "F1",      "F12",   "KP4",        "KP6",       "KP8",
                            "KP2",       "Home",    "End",   "Shift+Left", "Alt+Right", "Alt+X",
                            "Ctrl+A",    "Ctrl+F5", "Shift", "Alt"};
    std::string s = "wait 2000\nhold Ctrl\nwait 8000\nrelease Ctrl\nsound " + wav + "\n";
    std::int64_t t = kRecordedMs;
    bool ctrl_held = false;
    auto wait = [&](int gap) {
        s += "wait " + std::to_string(gap) + "\n";
        t += gap;
    };
    while (t < length_ms) {
        int what = draw(100);
        if (what < 35) {
            s += std::string("key ") + arrows[draw(2)] + "\n"; // Left, Right
        } else if (what < 45) {
            s += std::string("key ") + arrows[2 + draw(2)] + "\n"; // Up, Down
        } else if (what < 60) {
            // Ctrl with an arrow; with Ctrl held the plain arrow is Ctrl+arrow already.
            s += std::string(ctrl_held ? "key " : "key Ctrl+") + arrows[draw(4)] + "\n";
        } else if (what < 70) {
            s += ctrl_held ? "release Ctrl\n" : "hold Ctrl\n";
            ctrl_held = !ctrl_held;
        } else if (what < 75) {
            // An arrow held down long enough for the keyboard to repeat it.
            const char* arrow = arrows[draw(4)];
            s += std::string("hold ") + arrow + "\n";
            wait(ms(50, 1500));
            s += std::string("release ") + arrow + "\n";
        } else if (what < 95) {
            int k = draw(static_cast<int>(std::size(others)) + 1);
            if (k == static_cast<int>(std::size(others))) {
                s += "type \xC3\xA9\n"; // a character with no key: 0x0082
            } else {
                std::string key = others[k];
                if (ctrl_held && key.starts_with("Ctrl+"))
                    key = key.substr(5); // Ctrl is down already
                s += "key " + key + "\n";
            }
        }
        // else: an idle stretch
        int gap = draw(20);
        if (gap >= 2)
            wait(gap < 18 ? ms(1, 250) : ms(500, 4000));
    }
    return s;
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

// Where the recording goes.
std::filesystem::path wav_path() {
    return std::filesystem::path(testing::TempDir()) /
           ("skyrook_soak_" + std::to_string(getpid()) + ".wav");
}

// The game as its main function starts it, on the script host playing a script longer than
// the passes take: 5 ms each without a key, none with one, and the 200 ms pause of a contact
// now and then (some 5.4 ms a pass on average).
void start_game() {
    host::install(host::make_script_host(
        random_script(kSeed, kPasses * 7 + 60'000, wav_path().string()), "soak.script"));
    startup();
}

// True when the recording is as long as recorded and not silent.
bool recorded_the_game(const std::filesystem::path& wav) {
    std::string error;
    const auto recording = read_wav(wav.string(), error);
    if (!recording || recording->samples.size() != std::size_t(kRecordedMs) * 441 / 10)
        return false;
    return std::any_of(recording->samples.begin(), recording->samples.end(),
                       [](std::int16_t s) { return s != 0; });
}

TEST(SkyrookSoak, InvariantsHoldAndTheHeapStaysFlat) {
    start_game();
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
        ctrl_passes += is_ctrl_down() != 0;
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
    EXPECT_TRUE(recorded_the_game(wav_path()));
    std::filesystem::remove(wav_path());
    std::printf("%ld passes: %zu key codes, %ld shots, %ld aircraft destroyed, score %d, "
                "%ld passes at the left limit and %ld at the right, %.0f s of play\n",
                kPasses, keys_read.size(), shots, kills, score, at_left, at_right,
                host::current()->now() / 1e6);
}

} // namespace

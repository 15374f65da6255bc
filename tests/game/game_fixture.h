// What the game's unit tests share: a host with a hand-driven clock that records speaker
// tones, a stand-in started once per process with the sprites built, and a fixture that puts
// every game global back to its value at program start before each test.
#pragma once

#include "game/globals.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

// A host for unit tests: time passes only in wait(), events are queued by the test with the
// time they arrive, tones are recorded. Blocking with nothing queued is a test fault.
class TestHost final : public host::Host {
public:
    struct Tone {
        double hz;
        host::Micros at;
    };

    host::Micros now() const override { return clock_; }
    std::optional<host::Event> poll() override;
    bool wait(host::Micros deadline) override;
    void set_screen(std::function<void(host::Frame&)> render) override {
        render_ = std::move(render);
    }
    void damage() override {}
    void tone(double hz, host::Micros at) override { tones.push_back({hz, at}); }
    void set_cursor(const host::Cursor*) override {}
    void set_title(std::string_view) override {}

    // Queues a key event arriving `after` microseconds from now.
    void key_down(host::Key key, host::Micros after = 0);
    void key_up(host::Key key, host::Micros after = 0);
    // Drops queued events and recorded tones.
    void reset();
    // What the window shows now.
    host::Frame frame();

    std::vector<Tone> tones;

private:
    host::Micros clock_ = 0;
    std::deque<host::Event> events_;
    std::function<void(host::Frame&)> render_;
};

// The process's test host; the stand-in is started and the sprites are built on first use.
TestHost& test_host();

// The aircraft type table as the program starts, taken before any test ran.
const movings* mvs_at_start();

class GameTest : public ::testing::Test {
protected:
    // Globals back to their start values (the type table and images stay as built), the random
    // source reseeded, page 0 blank and active, the viewport (0, 0)-(639, 319), palette entry
    // 0 black, the speaker silent, the keyboard buffer empty, no tones recorded.
    void SetUp() override;
};

// First pixel of page 0 that is not background, if any.
std::optional<std::pair<int, int>> first_lit();
// The colour indices of page 0 in the rectangle of w x h pixels at (x, y), row by row.
std::vector<unsigned> pixels(int x, int y, int w, int h);
// The colour indices an image shows, put on a blank area: w x h pixels from its top left.
std::vector<unsigned> picture(const void* image, int w, int h);
// Puts an image at (x, y) with XOR on page 0.
void xor_put(const void* image, int x, int y);
// Number of non-background pixels of page 0.
int lit_count();

// What the game's unit tests share: the manual host (waiting for input that no test queued is a
// fault of the test), a stand-in started once per process with the sprites built, and a fixture
// that puts every game global back to its value at program start before each test.
#pragma once

#include "game/globals.h"
#include "host/manual/manual_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

// The process's host; the stand-in is started and the sprites are built on first use.
host::ManualHost& test_host();
// Queues a key event that arrives now.
void key_down(host::Key key);
void key_up(host::Key key);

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

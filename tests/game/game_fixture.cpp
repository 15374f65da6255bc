/*
 * Gives each game test the same starting point and helpers to look at the screen. The play globals
 * are copied as raw bytes during static initialisation, and SetUp writes them back before a test.
 * The host, graphics and sprites are started once, on the first call of test_host, and kept for
 * the rest of the process. The screen helpers read whichever page is active, which is how picture
 * can use page 1 for scratch work.
 */
#include "game_fixture.h"

#include "game/globals.h"
#include "game/ktrlair.h"
#include "game/sprites.h"

#include <bios.h>
#include <dos.h>
#include <graphics.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// A game global as the bytes it occupies.
struct Global {
    void* at;
    std::size_t size;
};
// Taking a reference keeps an array's type, so sizeof covers the whole array. For a pointer only
// the pointer itself is saved, not what it points to.
template <class T> Global global(T& g) {
    return {&g, sizeof g};
}

// The globals that play changes, put back before every test. The aircraft type table, the
// images and their extents, which the sprite set-up fills in, stay as built.
const std::array kPlayState = {
    global(usedair),     global(vertp),       global(vertypos),   global(vertc),
    global(leftborder),  global(rightborder), global(lastc),      global(keypress),
    global(tirinitial),  global(tirc),        global(tirp),       global(xtir),
    global(tirinuse),    global(showtir),     global(movingsnum), global(inuseairs),
    global(mostbeadded), global(downspeed),   global(maxx),       global(maxy),
    global(numofsound),  global(d),           global(delay_),     global(ssound),
    global(gotch1),      global(score),       global(bkcolor_),
};

struct StartState {
    movings mvs_[10];
    std::vector<std::byte> play;
};

// Taken during static initialisation: the game's globals are constant-initialised, so this
// sees them as the program starts.
const StartState start_state = [] {
    StartState s;
    std::memcpy(s.mvs_, mvs, sizeof mvs);
    // kPlayState is defined above in the same file, so it is already built here. Its order fixes
    // the layout of `play`.
    for (const Global& g : kPlayState) {
        const auto* bytes = static_cast<const std::byte*>(g.at);
        s.play.insert(s.play.end(), bytes, bytes + g.size);
    }
    return s;
}();

// Must walk kPlayState in the same order as the capture, since `from` advances by each size. The
// aircraft type table in mvs_ is not written back.
void restore_play_state() {
    const std::byte* from = start_state.play.data();
    for (const Global& g : kPlayState) {
        std::memcpy(g.at, from, g.size);
        from += g.size;
    }
    rnd::seed = 1;
}

// clearviewport clears only the current viewport, so it is narrowed to the area first and then set
// to the one the tests expect.
void clear_area(int left, int top, int right, int bottom) {
    setviewport(left, top, right, bottom, 1);
    clearviewport();
    setviewport(0, 0, 639, 319, 1);
}

} // namespace

const movings* mvs_at_start() {
    return start_state.mvs_;
}

host::ManualHost& test_host() {
    static host::ManualHost* the_host = [] {
        host::ManualHost* h = &host::ManualHost::install(host::ManualHost::WhenIdle::Abort);
        int driver = EGA, mode = EGAHI;
        initgraph(&driver, &mode, "");
        setactivepage(1);
        setvisualpage(0);
        full_air_tir_vert();
        setactivepage(0);
        setvisualpage(0);
        return h;
    }();
    return *the_host;
}

void key_down(host::Key key) {
    test_host().key_down(key, test_host().now());
}

void key_up(host::Key key) {
    test_host().key_up(key, test_host().now());
}

void GameTest::SetUp() {
    // This comes first because the graphics calls below need initgraph to have run.
    host::ManualHost& h = test_host();
    restore_play_state();
    setactivepage(0);
    setvisualpage(0);
    // Clears all 350 rows, including the 30 below the viewport that is left in place.
    clear_area(0, 0, 639, 349);
    setpalette(0, 0);
    setbkcolor(0);
    nosound();
    std::uint16_t code;
    while (bios_key_check(code))
        bios_key_read();
    h.clear();
}

// Scans row by row, so the result is the topmost lit pixel and, within its row, the leftmost.
std::optional<std::pair<int, int>> first_lit() {
    for (int y = 0; y < 350; y++)
        for (int x = 0; x < 640; x++)
            if (getpixel(x, y) != 0)
                return std::pair{x, y};
    return std::nullopt;
}

int lit_count() {
    int n = 0;
    for (int y = 0; y < 350; y++)
        for (int x = 0; x < 640; x++)
            n += getpixel(x, y) != 0;
    return n;
}

std::vector<unsigned> pixels(int x, int y, int w, int h) {
    std::vector<unsigned> out;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            out.push_back(getpixel(x + c, y + r));
    return out;
}

void xor_put(const void* image, int x, int y) {
    putimage(x, y, image, XOR_PUT);
}

std::vector<unsigned> picture(const void* image, int w, int h) {
    // Page 1 keeps the leftovers of the sprite construction near (100, 100); this corner is
    // never drawn on.
    setactivepage(1);
    // The cleared area is 100 x 100, so w and h must not exceed 100. On blank pixels XOR shows the
    // image's own colours.
    clear_area(300, 150, 399, 249);
    putimage(300, 150, image, XOR_PUT);
    std::vector<unsigned> out = pixels(300, 150, w, h);
    // A second XOR of the same image wipes it out again.
    putimage(300, 150, image, XOR_PUT);
    setactivepage(0);
    return out;
}

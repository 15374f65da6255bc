#include "game_fixture.h"

#include "game/globals.h"
#include "game/ktrlair.h"
#include "game/sprites.h"

#include <bios.h>
#include <dos.h>
#include <graphics.h>

#include <cstdint>
#include <cstring>

namespace {

struct GameState {
    movings mvs_[10];
    int16_t usedair_[21][5];
    float vertp_;
    int16_t vertypos_, vertc_, leftborder_, rightborder_, lastc_, keypress_, vertx_, verty_;
    int16_t tirx_, tiry_, tirinitial_, tirc_, tirp_, xtir_, tirinuse_, showtir_;
    int16_t movingsnum_, inuseairs_, mostbeadded_, downspeed_[4], maxx_, maxy_;
    int16_t numofsound_, d_;
    float delay__;
    int16_t ssound_[2][10], gotch1_, score_, bkcolor__;
    uint16_t size_;
};

GameState take_state() {
    GameState s;
    std::memcpy(s.mvs_, mvs, sizeof mvs);
    std::memcpy(s.usedair_, usedair, sizeof usedair);
    s.vertp_ = vertp;
    s.vertypos_ = vertypos;
    s.vertc_ = vertc;
    s.leftborder_ = leftborder;
    s.rightborder_ = rightborder;
    s.lastc_ = lastc;
    s.keypress_ = keypress;
    s.vertx_ = vertx;
    s.verty_ = verty;
    s.tirx_ = tirx;
    s.tiry_ = tiry;
    s.tirinitial_ = tirinitial;
    s.tirc_ = tirc;
    s.tirp_ = tirp;
    s.xtir_ = xtir;
    s.tirinuse_ = tirinuse;
    s.showtir_ = showtir;
    s.movingsnum_ = movingsnum;
    s.inuseairs_ = inuseairs;
    s.mostbeadded_ = mostbeadded;
    std::memcpy(s.downspeed_, downspeed, sizeof downspeed);
    s.maxx_ = maxx;
    s.maxy_ = maxy;
    s.numofsound_ = numofsound;
    s.d_ = d;
    s.delay__ = delay_;
    std::memcpy(s.ssound_, ssound, sizeof ssound);
    s.gotch1_ = gotch1;
    s.score_ = score;
    s.bkcolor__ = bkcolor_;
    s.size_ = size;
    return s;
}

// Taken during static initialisation: the game's globals are constant-initialised, so this
// sees them as the program starts.
const GameState initial_state = take_state();

// The state of the parts that the sprite set-up fills in, kept across tests.
void restore_play_state() {
    const GameState& s = initial_state;
    std::memcpy(usedair, s.usedair_, sizeof usedair);
    vertp = s.vertp_;
    vertypos = s.vertypos_;
    vertc = s.vertc_;
    leftborder = s.leftborder_;
    rightborder = s.rightborder_;
    lastc = s.lastc_;
    keypress = s.keypress_;
    tirinitial = s.tirinitial_;
    tirc = s.tirc_;
    tirp = s.tirp_;
    xtir = s.xtir_;
    tirinuse = s.tirinuse_;
    showtir = s.showtir_;
    movingsnum = s.movingsnum_;
    inuseairs = s.inuseairs_;
    mostbeadded = s.mostbeadded_;
    std::memcpy(downspeed, s.downspeed_, sizeof downspeed);
    maxx = s.maxx_;
    maxy = s.maxy_;
    numofsound = s.numofsound_;
    d = s.d_;
    delay_ = s.delay__;
    std::memcpy(ssound, s.ssound_, sizeof ssound);
    gotch1 = s.gotch1_;
    score = s.score_;
    bkcolor_ = s.bkcolor__;
    rnd::seed = 1;
}

void clear_area(int left, int top, int right, int bottom) {
    setviewport(left, top, right, bottom, 1);
    clearviewport();
    setviewport(0, 0, 639, 319, 1);
}

} // namespace

const movings* mvs_at_start() {
    return initial_state.mvs_;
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
    host::ManualHost& h = test_host();
    restore_play_state();
    setactivepage(0);
    setvisualpage(0);
    clear_area(0, 0, 639, 349);
    setpalette(0, 0);
    setbkcolor(0);
    nosound();
    std::uint16_t code;
    while (bios_key_check(code))
        bios_key_read();
    h.clear();
}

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
    clear_area(300, 150, 399, 249);
    putimage(300, 150, image, XOR_PUT);
    std::vector<unsigned> out = pixels(300, 150, w, h);
    putimage(300, 150, image, XOR_PUT);
    setactivepage(0);
    return out;
}

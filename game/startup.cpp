#include "game/startup.h"

#include "game/globals.h"
#include "game/keysetup.h"
#include "game/sprites.h"

#include <graphics.h>

void startup() {
    key_setup(0, 0); // fastest repeat after the shortest delay
    int driver = EGA, mode = EGAHI;
    initgraph(&driver, &mode, "");
    setactivepage(1); // sprites are built on the hidden page
    setvisualpage(0);
    full_air_tir_vert();
    setactivepage(0);
    setvisualpage(0);
    putimage(static_cast<int16_t>(vertp), vertypos, vert, XOR_PUT);
    line(leftborder, 0, leftborder, maxy);
}

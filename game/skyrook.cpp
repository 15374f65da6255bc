// skyrook: shoot down the aircraft with the gun at the bottom of the screen. Arrows move the
// gun, Ctrl fires, Up and Down change the fall speed, Esc quits.
#include "game/globals.h"
#include "game/keyctrl.h"
#include "game/keysetup.h"
#include "game/sprites.h"

#include <graphics.h>

int main() {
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
    keyctrl();
}

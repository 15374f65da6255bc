// skyrook: shoot down the aircraft with the gun at the bottom of the screen. Arrows move the
// gun, Ctrl fires, Up and Down change the fall speed, Esc quits.
#include "game/keyctrl.h"
#include "game/startup.h"

int main() {
    startup();
    keyctrl();
}

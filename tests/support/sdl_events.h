// SDL events pushed into SDL's own queue, as the window system would deliver them, for tests
// of the SDL host and of what the stand-ins make of its input.
#pragma once

#include <SDL.h>

namespace host::test {

// A pointer move (SDL_MOUSEMOTION) or a button press or release at (x, y) in the window.
inline void push_mouse(Uint32 type, int x, int y, Uint8 button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

} // namespace host::test

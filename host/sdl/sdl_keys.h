// SDL scan codes to the host's keys (by position on a PC keyboard).
#pragma once

#include "host/host.h"

#include <SDL.h>

namespace host {

// Key::Unknown for keys the PC keyboard has no place for.
Key key_from_scancode(SDL_Scancode code);

} // namespace host

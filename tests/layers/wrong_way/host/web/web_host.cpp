// The web host reaching for SDL and for the SDL host, which only host/sdl/ may include.
#include "host/host.h"
#include <SDL.h>
#include "host/sdl/sdl_host.h"

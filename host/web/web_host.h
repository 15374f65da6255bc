// The web host: the programs in a browser page, compiled to WebAssembly with Emscripten.
#pragma once

#include "host/host.h"

#include <memory>
#include <string_view>

namespace host {

// Attaches to the page's canvas with id "screen" (its width and height become the frame's own
// pixels; the page scales it), its keyboard and mouse, and the speaker through Web Audio, which
// starts at the user's first key or click as browsers require. Without such a canvas it says so
// on standard error and returns null.
std::unique_ptr<Host> make_web_host(std::string_view title, ScreenSize size);

} // namespace host

// Screenshots of what the SDL host's window shows (Ctrl+F5), saved in the current directory.
#pragma once

#include "host/host.h"

#include <string>
#include <string_view>

namespace host {

// The start of a screenshot's name for `program`: the name with what a script's `shot` line
// cannot hold in a file name (blanks, control characters, a `#` that would start a comment)
// made '_', so that a recording's `shot` line of the file replays ("my curvex" gives
// "my_curvex").
std::string shot_stem(std::string_view program);

// Writes the client area of `frame` as a PNG named after the program (shot_stem) and the local
// time ("curvex-2026-12-24-104512.png", with "-2", "-3" and on when that name is taken, even by
// another program saving at the same moment: no file is ever replaced), the same
// picture the script host's `shot` writes. Says in one line on standard error which file it
// wrote, or why it could not; returns the file's name, or "" when nothing was written.
std::string save_window_shot(const Frame& frame);

} // namespace host

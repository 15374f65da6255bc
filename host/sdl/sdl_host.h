// The SDL2 host that users run: a window, keyboard, mouse and the speaker on the sound device.
#pragma once

#include "host/host.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Opens the window (titled `title`, sized for `size`), and the sound device after the first
// tone.
// Without a window it says on standard error what is missing and returns null; without a sound
// device it says so in one line and runs silent. When the X display goes away, it says so in one
// line and sends Close; from then on it shows nothing, and a wait sleeps until its deadline.
// So it does when another client destroys the window. A size past the largest display that
// another client sets is taken back before anything is drawn at it.
// Alt+Enter toggles fullscreen and Ctrl+F5 saves a screenshot (host/sdl/window_shot.h); the program
// gets a press and release of Key::Unknown for either.
// The program's time is the time its waits asked for (host/program_clock.h); real time follows.
// With RETRO_RECORD=FILE, the program is given the user's input as the lines of a script,
// written to FILE as it is given (host/script/recorder.h), one command per wait, stamped with the
// program's time: the script host plays FILE to the same screens and sounds. A FILE that
// cannot be made ends the process with status 2 before the window opens.
// With `watch`, the window plays a script (RETRO_WATCH) by the script host's rules at the speed
// of its `wait` lines, writing its `shot` and `sound` files; the user's input is left out but
// for closing the window, until the last line has played ("PROGRAM: replay finished"). A shot
// or sound that cannot be written stops the process with "NAME:LINE: what is wrong" and status
// 2, and a program that ends before a `shot` or `sound` ends with status 4, as on the script
// host. RETRO_RECORD is ignored then.
struct SdlWatch {
    std::string script; // its text
    std::string name;   // of the script, for messages
};
std::unique_ptr<Host> make_sdl_host(std::string_view title, ScreenSize size,
                                    std::optional<SdlWatch> watch = std::nullopt);

} // namespace host

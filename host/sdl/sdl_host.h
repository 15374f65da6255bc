// The SDL2 host that users run: a window, keyboard, mouse and the speaker on the sound device.
#pragma once

#include "host/host.h"

#include <memory>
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
// gets a press and release of Key::Unknown for either. With RETRO_RECORD=FILE, what the program
// is given is written to FILE as a script (host/script/recorder.h); a FILE that cannot be made ends
// the process with status 2 before the window opens.
std::unique_ptr<Host> make_sdl_host(std::string_view title, ScreenSize size);

} // namespace host

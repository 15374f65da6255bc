// Host input turned into window messages: keys to the focus window with Win32 virtual-key
// codes, the pointer to the window under it (or to the window that captured it) in client
// coordinates with MK_ flags, the menu bar and captions to the window manager's own tracking.
// A pointer beyond the screen's edges reaches only a window that captured it.
#pragma once

#include <optional>

#include "host/host.h"
#include "win_user.h"

namespace win::input {

// The message for one host event, if it makes one; events for menus and captions in use are
// consumed, and a close request posts WM_SYSCOMMAND SC_CLOSE to the top-level window. The
// host's own key repeats are dropped: the window system repeats a held key itself, the same
// on every host.
std::optional<MSG> translate(const host::Event& e);
// The repeats of the held key due by `now`, as one WM_KEYDOWN (or WM_SYSKEYDOWN) whose repeat
// count says how many they are (more than one when the program was busy meanwhile); none
// when none is due or an open menu took them.
std::optional<MSG> due_repeat(host::Micros now);
// When the held key repeats next; host::kForever when no key repeats.
host::Micros next_repeat();
// The virtual-key code of a host key, 0 for none.
int virtual_key(host::Key k);
// The character a key message types (for TranslateMessage), if any.
std::optional<char> typed_char(const MSG& m);
// Whether Alt went down and up with no other key between (a WM_SYSKEYUP of VK_MENU then
// opens the menu bar).
bool alt_alone();
bool shift_down();

} // namespace win::input

// How the stand-in's Sleep spends its time. The window system installs a hook that presents
// what was drawn and then lets the time pass on the host clock (real time on SDL, virtual time
// on the script host). Without a hook, Sleep sleeps in real time.
#pragma once

#include <functional>

#include "win_types.h"

namespace win {

// `hook` is called with the milliseconds of each Sleep in place of sleeping; an empty
// function restores real-time sleeping.
void set_sleep_hook(std::function<void(DWORD ms)> hook);

} // namespace win

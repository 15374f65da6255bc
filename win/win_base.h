// Kernel services of the Win32 subset.
#pragma once

#include "win_types.h"

extern "C" {

// Suspends the program for `dwMilliseconds`. On the stand-in it first shows what was drawn,
// so that an animation paced by Sleep is seen frame by frame (see win/sleep.h).
VOID WINAPI Sleep(DWORD dwMilliseconds);

} // extern "C"

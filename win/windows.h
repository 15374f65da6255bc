// The Win32 subset shapeloom calls, declared from the public documentation with the Win32
// names, types and values. The real Windows build uses the system's own header instead.
#pragma once

#include "win_types.h"
#include "win_base.h"
#include "win_gdi.h"
#include "win_user.h"

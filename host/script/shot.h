// What a screenshot shows of a frame, the same for the script host's `shot`, the SDL host's
// Ctrl+F5 and the page's screenshot button.
#pragma once

#include "host/host.h"

namespace host {

// The part of `frame` a screenshot shows: its client rect clipped to the frame, or the whole
// frame when the client rect is empty.
Rect shot_rect(const Frame& frame);

} // namespace host

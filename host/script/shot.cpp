/*
 * Clips both corners of the client rect, then takes the size from them.
 */
#include "host/script/shot.h"

#include <algorithm>

namespace host {

Rect shot_rect(const Frame& frame) {
    Rect r = frame.client;
    if (r.width <= 0 || r.height <= 0)
        return {0, 0, frame.width, frame.height};
    // In a 100 wide frame, x -10 and width 50 give 0 and 40.
    int x0 = std::clamp(r.x, 0, frame.width), y0 = std::clamp(r.y, 0, frame.height);
    int x1 = std::clamp(r.x + r.width, 0, frame.width),
        y1 = std::clamp(r.y + r.height, 0, frame.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace host

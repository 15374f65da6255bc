// Physical keys of the browser: KeyboardEvent.code names a key by its place on the keyboard,
// whatever the layout, as the PC's scan codes do.
#pragma once

#include "host/host.h"

#include <string_view>

namespace host {

// The key a KeyboardEvent.code names ("KeyA", "ArrowLeft", "Numpad7", "ShiftLeft"), or
// Key::Unknown for keys the PC keyboard has no place for.
Key key_from_code(std::string_view code);

} // namespace host

// Keys and the characters they type: key names and the US layout the script host types with
// (typed text is UTF-8: host/utf8.h).
#pragma once

#include "host/host.h"
#include "host/utf8.h"

#include <optional>
#include <string_view>
#include <vector>

namespace host {

// A readable name of every key ("Enter", "F3", "KP7", "Shift" for the left Shift, "RShift").
std::string_view key_name(Key key);

// The key a script names: Enter Esc Backspace Tab Space Left Right Up Down Home End F1..F12
// KP0..KP9 Shift Ctrl Alt, or a letter (either case) or digit. The modifiers are the left ones.
std::optional<Key> script_key(std::string_view name);

bool is_modifier(Key key);

// Where a character is on a US keyboard: the key and whether Shift is held for it.
struct KeyStroke {
    Key key = Key::Unknown;
    bool shift = false;
};
std::optional<KeyStroke> us_key_for(char32_t c);

// The character `key` types on a US keyboard (Shift held or not), 0 for keys that type none
// (Enter, Tab, the function and cursor keys, the keypad as with Num Lock off).
char32_t us_char_of(Key key, bool shift);

} // namespace host

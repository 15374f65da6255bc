// The codes a PC keyboard gives through the BIOS's enhanced read: scan code (set 1) in the
// high byte, character code in the low byte, with the US layout's characters for keys that
// arrive without a typed character.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace pc {

// Shift flags of BIOS function 02h.
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;

// The enhanced-read code of `key` with the shift flags `flags` (Alt before Ctrl before
// Shift, as the BIOS looks at them); nothing for a key or combination that gives no code
// (Shift, Ctrl, Alt themselves, Ctrl+1).
std::optional<std::uint16_t> bios_code(host::Key key, std::uint8_t flags);

// The scan code the BIOS reports for `key` (0xE0 for the grey keypad Enter and slash;
// 0 for keys it has none for).
std::uint8_t scan_code(host::Key key);

// True for keys that may type a character (letters, digits, punctuation, Space, keypad
// digits and operators): the host follows their key press with the character, if any.
bool may_type(host::Key key);

// The code page 437 code that shows `c`, if there is one.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

} // namespace pc

/*
 * Maps host keys and Unicode characters to BIOS keyboard codes. codes_of gives each key four
 * codes, from which bios_code picks one by the shift flags and scan_code takes the high byte of
 * the plain one. For keys that may_type accepts, the keyboard waits for the host's text, turns it
 * into a character byte with cp437_from_unicode and joins it to the scan code. The only state is a
 * lookup table built on first use.
 */
#include "pc/keycodes.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "pc/font/console_font.h"

namespace pc {

namespace {

using host::Key;

// A key's codes alone, with Shift, with Ctrl and with Alt; 0: no code.
struct Codes {
    // The rows in codes_of fill these by position, so their order must not change.
    std::uint16_t plain, shift, ctrl, alt;
};

// Shift and Ctrl are fixed distances from the lower-case letter: scan 0x1E with 'a' (0x61) gives
// 1E61, 1E41, 1E01 and, for Alt, 1E00.
constexpr Codes letter(std::uint8_t scan, char lower) {
    const std::uint16_t s = std::uint16_t(scan << 8);
    return {std::uint16_t(s | std::uint8_t(lower)), std::uint16_t(s | std::uint8_t(lower - 0x20)),
            std::uint16_t(s | std::uint8_t(lower - 0x60)), s};
}

// The Ctrl and Alt codes are passed whole because they follow no rule: Ctrl often has none, and
// Alt may use another scan code, as 7800 for the key with scan 02.
constexpr Codes typed(std::uint8_t scan, char plain, char shifted, std::uint16_t ctrl,
                      std::uint16_t alt) {
    const std::uint16_t s = std::uint16_t(scan << 8);
    return {std::uint16_t(s | std::uint8_t(plain)), std::uint16_t(s | std::uint8_t(shifted)), ctrl,
            alt};
}

Codes codes_of(Key key) {
    switch (key) {
    case Key::Escape:
        return {0x011B, 0x011B, 0x011B, 0x0100};
    case Key::Enter:
        return {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
    case Key::Backspace:
        return {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    case Key::Tab:
        // Shift+Tab has no character, only the scan code; Ctrl and Alt change the scan code as
        // well.
        return {0x0F09, 0x0F00, 0x9400, 0xA500};
    case Key::Space:
        return {0x3920, 0x3920, 0x3920, 0x3920};
    // The grey keys of the enhanced keyboard: 0xE0 in place of the character.
    case Key::Up:
        // Ctrl keeps the 0xE0 but changes the scan code (48 to 8D); with Alt the low byte is 0.
        return {0x48E0, 0x48E0, 0x8DE0, 0x9800};
    case Key::Down:
        return {0x50E0, 0x50E0, 0x91E0, 0xA000};
    case Key::Left:
        return {0x4BE0, 0x4BE0, 0x73E0, 0x9B00};
    case Key::Right:
        return {0x4DE0, 0x4DE0, 0x74E0, 0x9D00};
    case Key::Home:
        return {0x47E0, 0x47E0, 0x77E0, 0x9700};
    case Key::End:
        return {0x4FE0, 0x4FE0, 0x75E0, 0x9F00};
    case Key::PageUp:
        return {0x49E0, 0x49E0, 0x84E0, 0x9900};
    case Key::PageDown:
        return {0x51E0, 0x51E0, 0x76E0, 0xA100};
    case Key::Insert:
        return {0x52E0, 0x52E0, 0x92E0, 0xA200};
    case Key::Delete:
        return {0x53E0, 0x53E0, 0x93E0, 0xA300};
    case Key::F11:
        return {0x8500, 0x8700, 0x8900, 0x8B00};
    case Key::F12:
        return {0x8600, 0x8800, 0x8A00, 0x8C00};
    // The keypad as with Num Lock off (the host types its digits when Num Lock is on).
    case Key::KP7:
        // Shift gives the digit, here 0x37 for '7'. The 0 for Alt means that Alt with a keypad
        // digit enters nothing.
        return {0x4700, 0x4737, 0x7700, 0};
    case Key::KP8:
        return {0x4800, 0x4838, 0x8D00, 0};
    case Key::KP9:
        return {0x4900, 0x4939, 0x8400, 0};
    case Key::KP4:
        return {0x4B00, 0x4B34, 0x7300, 0};
    case Key::KP5:
        return {0x4C00, 0x4C35, 0x8F00, 0};
    case Key::KP6:
        return {0x4D00, 0x4D36, 0x7400, 0};
    case Key::KP1:
        return {0x4F00, 0x4F31, 0x7500, 0};
    case Key::KP2:
        return {0x5000, 0x5032, 0x9100, 0};
    case Key::KP3:
        return {0x5100, 0x5133, 0x7600, 0};
    case Key::KP0:
        return {0x5200, 0x5230, 0x9200, 0};
    case Key::KPPeriod:
        return {0x5300, 0x532E, 0x9300, 0};
    case Key::KPEnter:
        // The high byte is 0xE0 here, and scan_code returns that for this key.
        return {0xE00D, 0xE00D, 0xE00A, 0xA600};
    case Key::KPPlus:
        return {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    case Key::KPMinus:
        return {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    case Key::KPMultiply:
        return {0x372A, 0x372A, 0x9600, 0x3700};
    case Key::KPDivide:
        return {0xE02F, 0xE02F, 0x9500, 0xA400};
    case Key::D1:
        return typed(0x02, '1', '!', 0, 0x7800);
    case Key::D2:
        // 0x0300 has a zero character but is a real code; only a value of 0 as a whole means none,
        // as for Ctrl+1.
        return typed(0x03, '2', '@', 0x0300, 0x7900);
    case Key::D3:
        return typed(0x04, '3', '#', 0, 0x7A00);
    case Key::D4:
        return typed(0x05, '4', '$', 0, 0x7B00);
    case Key::D5:
        return typed(0x06, '5', '%', 0, 0x7C00);
    case Key::D6:
        return typed(0x07, '6', '^', 0x071E, 0x7D00);
    case Key::D7:
        return typed(0x08, '7', '&', 0, 0x7E00);
    case Key::D8:
        return typed(0x09, '8', '*', 0, 0x7F00);
    case Key::D9:
        return typed(0x0A, '9', '(', 0, 0x8000);
    case Key::D0:
        return typed(0x0B, '0', ')', 0, 0x8100);
    case Key::Minus:
        return typed(0x0C, '-', '_', 0x0C1F, 0x8200);
    case Key::Equals:
        return typed(0x0D, '=', '+', 0, 0x8300);
    case Key::LeftBracket:
        return typed(0x1A, '[', '{', 0x1A1B, 0x1A00);
    case Key::RightBracket:
        return typed(0x1B, ']', '}', 0x1B1D, 0x1B00);
    case Key::Semicolon:
        return typed(0x27, ';', ':', 0, 0x2700);
    case Key::Apostrophe:
        return typed(0x28, '\'', '"', 0, 0x2800);
    case Key::Grave:
        return typed(0x29, '`', '~', 0, 0x2900);
    case Key::Backslash:
        return typed(0x2B, '\\', '|', 0x2B1C, 0x2B00);
    case Key::Comma:
        return typed(0x33, ',', '<', 0, 0x3300);
    case Key::Period:
        return typed(0x34, '.', '>', 0, 0x3400);
    case Key::Slash:
        return typed(0x35, '/', '?', 0, 0x3500);
    default:
        break;
    }
    // Needs F1 to F10 to be consecutive in host::Key. F3 gives i = 2, so 3D00, 5600, 6000 and
    // 6A00. F11 and F12 do not continue these series and have rows of their own.
    if (key >= Key::F1 && key <= Key::F10) {
        const auto i = std::uint16_t(static_cast<int>(key) - static_cast<int>(Key::F1));
        return {std::uint16_t(0x3B00 + (i << 8)), std::uint16_t(0x5400 + (i << 8)),
                std::uint16_t(0x5E00 + (i << 8)), std::uint16_t(0x6800 + (i << 8))};
    }
    if (key >= Key::A && key <= Key::Z) {
        // Set-1 scan codes of the letters, A to Z.
        static constexpr std::array<std::uint8_t, 26> kScan = {
            0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        // Needs A to Z to be consecutive too: C gives i = 2, scan 0x2E, and so 2E63, 2E43, 2E03
        // and 2E00.
        const int i = static_cast<int>(key) - static_cast<int>(Key::A);
        return letter(kScan[i], char('a' + i));
    }
    // A key without a row gives no code from bios_code and scan code 0 from scan_code.
    return {0, 0, 0, 0};
}

} // namespace

std::optional<std::uint16_t> bios_code(Key key, std::uint8_t flags) {
    const Codes c = codes_of(key);
    // Alt wins over Ctrl and Ctrl over Shift, so Ctrl+Shift+C gives 2E03. A 0 in the chosen column
    // does not fall back to another one.
    const std::uint16_t code = flags & kAlt                         ? c.alt
                               : flags & kCtrl                      ? c.ctrl
                               : flags & (kLeftShift | kRightShift) ? c.shift
                                                                    : c.plain;
    if (code == 0)
        return std::nullopt;
    return code;
}

std::uint8_t scan_code(Key key) {
    // Taken from the plain code whatever is held, since the Ctrl and Alt columns may carry other
    // high bytes.
    return std::uint8_t(codes_of(key).plain >> 8);
}

// A key wrongly left out would enter its US code at once, and its Text event would then enter a
// second code with scan code 0.
bool may_type(Key key) {
    switch (key) {
    case Key::Unknown:
    case Key::Space:
    case Key::KPPeriod:
    case Key::KPPlus:
    case Key::KPMinus:
    case Key::KPMultiply:
    case Key::KPDivide:
        return true;
    default:
        // Both ranges rest on the order of host::Key: a key placed between A and Count is held
        // back for its text unless it is excluded here.
        return (key >= Key::KP0 && key <= Key::KP9) || (key >= Key::A && key < Key::Count);
    }
}

std::optional<std::uint8_t> cp437_from_unicode(char32_t c) {
    if (c >= 0x20 && c < 0x7F)
        return std::uint8_t(c);
    // Codes sorted by the character they show, built once.
    static const std::vector<std::pair<char32_t, std::uint8_t>> by_char = [] {
        std::vector<std::pair<char32_t, std::uint8_t>> v;
        // Starts at 1 because entry 0 holds 0, which is not a character to look up.
        for (int code = 1; code < 256; ++code)
            v.emplace_back(cp437_unicode[code], std::uint8_t(code));
        std::sort(v.begin(), v.end());
        return v;
    }();
    // No stored pair has code 0, so the search lands on the first pair for `c`; if several codes
    // show it, the lowest is returned.
    auto it = std::lower_bound(by_char.begin(), by_char.end(), std::pair{c, std::uint8_t(0)});
    // For a character not in the table the search stops at the next greater one, so the match must
    // be tested.
    if (it == by_char.end() || it->first != c)
        return std::nullopt;
    return it->second;
}

} // namespace pc

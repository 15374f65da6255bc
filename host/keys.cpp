/*
 * Translates between keys, their names and the characters of a US keyboard, both ways, using
 * constant tables and no changing state. Letters and digits are computed by distance from Key::A
 * and Key::D0, so the enumerators from A to Z and from D0 to D9 must stay consecutive and in
 * order. Other names come from one table and punctuation from another, each searched from the
 * front. Lookups that can fail return nullopt, except that naming falls back to "Unknown" and the
 * character lookup to 0.
 */
#include "host/keys.h"

#include <array>
#include <utility>

namespace host {

namespace {

struct Named {
    Key key;
    std::string_view name;
};

// Every key with its name; the first block doubles as the names scripts may use.
constexpr std::array kNames = {
    Named{Key::Enter, "Enter"},
    Named{Key::Escape, "Esc"},
    Named{Key::Backspace, "Backspace"},
    Named{Key::Tab, "Tab"},
    Named{Key::Space, "Space"},
    Named{Key::Left, "Left"},
    Named{Key::Right, "Right"},
    Named{Key::Up, "Up"},
    Named{Key::Down, "Down"},
    Named{Key::Home, "Home"},
    Named{Key::End, "End"},
    Named{Key::F1, "F1"},
    Named{Key::F2, "F2"},
    Named{Key::F3, "F3"},
    Named{Key::F4, "F4"},
    Named{Key::F5, "F5"},
    Named{Key::F6, "F6"},
    Named{Key::F7, "F7"},
    Named{Key::F8, "F8"},
    Named{Key::F9, "F9"},
    Named{Key::F10, "F10"},
    Named{Key::F11, "F11"},
    Named{Key::F12, "F12"},
    Named{Key::KP0, "KP0"},
    Named{Key::KP1, "KP1"},
    Named{Key::KP2, "KP2"},
    Named{Key::KP3, "KP3"},
    Named{Key::KP4, "KP4"},
    Named{Key::KP5, "KP5"},
    Named{Key::KP6, "KP6"},
    Named{Key::KP7, "KP7"},
    Named{Key::KP8, "KP8"},
    Named{Key::KP9, "KP9"},
    Named{Key::LShift, "Shift"},
    Named{Key::LCtrl, "Ctrl"},
    Named{Key::LAlt, "Alt"},
    // Not nameable in scripts (letters and digits are handled apart).
    Named{Key::Unknown, "Unknown"},
    Named{Key::PageUp, "PageUp"},
    Named{Key::PageDown, "PageDown"},
    Named{Key::Insert, "Insert"},
    Named{Key::Delete, "Delete"},
    Named{Key::KPEnter, "KPEnter"},
    Named{Key::KPPeriod, "KPPeriod"},
    Named{Key::KPPlus, "KPPlus"},
    Named{Key::KPMinus, "KPMinus"},
    Named{Key::KPMultiply, "KPMultiply"},
    Named{Key::KPDivide, "KPDivide"},
    Named{Key::RShift, "RShift"},
    Named{Key::RCtrl, "RCtrl"},
    Named{Key::RAlt, "RAlt"},
    Named{Key::Minus, "Minus"},
    Named{Key::Equals, "Equals"},
    Named{Key::LeftBracket, "LeftBracket"},
    Named{Key::RightBracket, "RightBracket"},
    Named{Key::Semicolon, "Semicolon"},
    Named{Key::Apostrophe, "Apostrophe"},
    Named{Key::Grave, "Grave"},
    Named{Key::Backslash, "Backslash"},
    Named{Key::Comma, "Comma"},
    Named{Key::Period, "Period"},
    Named{Key::Slash, "Slash"},
};
// The names scripts may use: those before Unknown.
constexpr std::size_t kScriptNames = [] {
    // Counts the entries before Unknown, 36 here, so an entry's place in the table decides whether
    // scripts may use it. The loop has no other end: Unknown must stay in the table, or the
    // constant can't be evaluated and the build stops.
    std::size_t n = 0;
    while (kNames[n].key != Key::Unknown)
        ++n;
    return n;
}();

// Indexed by the distance from Key::A, so the order must match the enumerators.
constexpr std::string_view kLetterNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                             "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                             "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Checks no range: callers pass n only after testing that the character is a letter or digit. For
// 'c', n is 2 and the result is Key::C.
Key offset(Key first, int n) {
    return static_cast<Key>(static_cast<int>(first) + n);
}
// The inverse of offset(); the result is a valid table index only if the caller has checked that
// `key` lies in the range.
int index_from(Key first, Key key) {
    return static_cast<int>(key) - static_cast<int>(first);
}

// The US keys of the punctuation characters: unshifted and shifted.
struct Punct {
    Key key;
    char plain, shifted;
};
constexpr std::array kPunct = {
    Punct{Key::Minus, '-', '_'},       Punct{Key::Equals, '=', '+'},
    Punct{Key::LeftBracket, '[', '{'}, Punct{Key::RightBracket, ']', '}'},
    Punct{Key::Semicolon, ';', ':'},   Punct{Key::Apostrophe, '\'', '"'},
    Punct{Key::Grave, '`', '~'},       Punct{Key::Backslash, '\\', '|'},
    Punct{Key::Comma, ',', '<'},       Punct{Key::Period, '.', '>'},
    Punct{Key::Slash, '/', '?'},
};
// The index is the digit whose key types the character with Shift: '#' stands at 3, so it is Shift
// with D3, and ')' at 0 belongs to D0.
constexpr std::string_view kDigitShifted = ")!@#$%^&*(";

} // namespace

// Letters and digits are answered first because kNames doesn't hold them. The views point at
// string literals, so they stay valid for the whole run.
std::string_view key_name(Key key) {
    if (key >= Key::A && key <= Key::Z)
        return kLetterNames[index_from(Key::A, key)];
    if (key >= Key::D0 && key <= Key::D9)
        return kDigitNames[index_from(Key::D0, key)];
    for (const Named& n : kNames)
        if (n.key == key)
            return n.name;
    return "Unknown";
}

// Table names must match exactly, case included: "Esc" is found, "esc" is not. An empty name
// matches nothing.
std::optional<Key> script_key(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z')
            return offset(Key::A, c - 'a');
        if (c >= 'A' && c <= 'Z')
            return offset(Key::A, c - 'A');
        if (c >= '0' && c <= '9')
            return offset(Key::D0, c - '0');
        // No name in kNames is a single character, so the table need not be searched.
        return std::nullopt;
    }
    // Stops before Unknown, so "PageUp" is refused although key_name() returns it.
    for (std::size_t i = 0; i < kScriptNames; ++i)
        if (kNames[i].name == name)
            return kNames[i].key;
    return std::nullopt;
}

bool is_modifier(Key key) {
    switch (key) {
    case Key::LShift:
    case Key::RShift:
    case Key::LCtrl:
    case Key::RCtrl:
    case Key::LAlt:
    case Key::RAlt:
        return true;
    default:
        return false;
    }
}

// The character sets tested here don't overlap, so each character has one stroke. Control
// characters other than tab, a newline for instance, give nullopt, as does everything outside
// ASCII.
std::optional<KeyStroke> us_key_for(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return KeyStroke{offset(Key::A, int(c - 'a')), false};
    if (c >= 'A' && c <= 'Z')
        return KeyStroke{offset(Key::A, int(c - 'A')), true};
    if (c >= '0' && c <= '9')
        return KeyStroke{offset(Key::D0, int(c - '0')), false};
    if (c == ' ')
        return KeyStroke{Key::Space, false};
    if (c == '\t')
        return KeyStroke{Key::Tab, false};
    // For '%' the match is at i = 5, which gives D5 with Shift.
    for (std::size_t i = 0; i < kDigitShifted.size(); ++i)
        if (c == char32_t(kDigitShifted[i]))
            return KeyStroke{offset(Key::D0, int(i)), true};
    for (const Punct& p : kPunct) {
        if (c == char32_t(p.plain))
            return KeyStroke{p.key, false};
        if (c == char32_t(p.shifted))
            return KeyStroke{p.key, true};
    }
    return std::nullopt;
}

// Undoes us_key_for() except for Tab, which gives 0 here although '\t' maps to that key. Shift
// makes no difference to Space.
char32_t us_char_of(Key key, bool shift) {
    if (key >= Key::A && key <= Key::Z)
        return (shift ? U'A' : U'a') + index_from(Key::A, key);
    if (key >= Key::D0 && key <= Key::D9) {
        int d = index_from(Key::D0, key);
        // D7 gives '7' plain and '&' with Shift.
        return shift ? char32_t(kDigitShifted[d]) : U'0' + d;
    }
    if (key == Key::Space)
        return U' ';
    for (const Punct& p : kPunct)
        if (p.key == key)
            return char32_t(shift ? p.shifted : p.plain);
    return 0;
}

} // namespace host

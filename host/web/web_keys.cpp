/*
 * Turns a browser key name into a Key. The code is first tried against four runs of names that
 * differ only in their last character, then looked up in a table of the remaining names; a code
 * found in neither gives Key::Unknown. The runs rely on the Key values for A to Z, D0 to D9, KP0
 * to KP9 and F1 to F9 being consecutive and in that order.
 */
#include "host/web/web_keys.h"

#include <array>
#include <utility>

namespace host {

namespace {

// Does no range check: `n` has to come from in_run, whose bounds keep it inside the run that
// starts at `first`.
Key offset(Key first, int n) {
    return static_cast<Key>(static_cast<int>(first) + n);
}

// "<prefix><one character from `first` to `last`>": its place in that run, else -1.
int in_run(std::string_view code, std::string_view prefix, char first, char last) {
    // The exact length keeps longer names out of a run: "F10" and "NumpadEnter" fail here and are
    // left to the table.
    if (code.size() != prefix.size() + 1 || !code.starts_with(prefix))
        return -1;
    char c = code.back();
    return c >= first && c <= last ? c - first : -1;
}

// The size must match the number of entries: spare elements would hold an empty name, which an
// empty code would then match.
constexpr std::array<std::pair<std::string_view, Key>, 41> kNamed{{
    {"Escape", Key::Escape},
    {"Enter", Key::Enter},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"NumpadEnter", Key::KPEnter},
    {"NumpadDecimal", Key::KPPeriod},
    {"NumpadAdd", Key::KPPlus},
    {"NumpadSubtract", Key::KPMinus},
    {"NumpadMultiply", Key::KPMultiply},
    {"NumpadDivide", Key::KPDivide},
    {"ShiftLeft", Key::LShift},
    {"ShiftRight", Key::RShift},
    {"ControlLeft", Key::LCtrl},
    {"ControlRight", Key::RCtrl},
    {"AltLeft", Key::LAlt},
    {"AltRight", Key::RAlt},
    {"Minus", Key::Minus},
    {"Equal", Key::Equals},
    {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket},
    {"Semicolon", Key::Semicolon},
    {"Quote", Key::Apostrophe},
    {"Backquote", Key::Grave},
    {"Backslash", Key::Backslash},
    {"Comma", Key::Comma},
    {"Period", Key::Period},
    {"Slash", Key::Slash},
}};

} // namespace

Key key_from_code(std::string_view code) {
    if (int n = in_run(code, "Key", 'A', 'Z'); n >= 0)
        return offset(Key::A, n);
    if (int n = in_run(code, "Digit", '0', '9'); n >= 0)
        return offset(Key::D0, n);
    if (int n = in_run(code, "Numpad", '0', '9'); n >= 0)
        return offset(Key::KP0, n);
    // The run starts at '1', so "F1" gives 0 and "F5" gives 4, which is Key::F5; "F0" is no match.
    if (int n = in_run(code, "F", '1', '9'); n >= 0)
        return offset(Key::F1, n);
    for (const auto& [name, key] : kNamed)
        if (name == code)
            return key;
    return Key::Unknown;
}

} // namespace host

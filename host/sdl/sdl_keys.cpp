/*
 * Turns an SDL scan code into the host's own key value, with no state and no calls into SDL. Runs
 * of neighbouring codes (letters, digits 1 to 9, F1 to F12, keypad 1 to 9) are mapped by
 * arithmetic, and the remaining keys one by one in a switch. Scan codes name positions, so the
 * user's layout plays no part: on a French keyboard the key labelled A arrives as Q.
 */
#include "host/sdl/sdl_keys.h"

namespace host {

namespace {

// Does no range check, so callers must keep `n` inside the run that starts at `first`. The run's
// enumerators in Key must stay consecutive and in SDL's order, or keys come out wrong without any
// error.
Key offset(Key first, int n) {
    return static_cast<Key>(static_cast<int>(first) + n);
}

} // namespace

// For example, SDL_SCANCODE_C is 2 past SDL_SCANCODE_A, so it gives the key 2 past Key::A.
Key key_from_scancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return offset(Key::A, code - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9, 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return offset(Key::D1, code - SDL_SCANCODE_1);
    // F13 and above fail this test and end as Key::Unknown.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return offset(Key::F1, code - SDL_SCANCODE_F1);
    // SDL puts keypad 0 after keypad 9 too, so it has its own case below.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return offset(Key::KP1, code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0:
        return Key::D0;
    case SDL_SCANCODE_KP_0:
        return Key::KP0;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    // The main Enter key; the keypad's gives Key::KPEnter, so a program can tell them apart.
    case SDL_SCANCODE_RETURN:
        return Key::Enter;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    case SDL_SCANCODE_PAGEUP:
        return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return Key::PageDown;
    case SDL_SCANCODE_INSERT:
        return Key::Insert;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_KP_ENTER:
        return Key::KPEnter;
    case SDL_SCANCODE_KP_PERIOD:
        return Key::KPPeriod;
    case SDL_SCANCODE_KP_PLUS:
        return Key::KPPlus;
    case SDL_SCANCODE_KP_MINUS:
        return Key::KPMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
        return Key::KPMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
        return Key::KPDivide;
    case SDL_SCANCODE_LSHIFT:
        return Key::LShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LCtrl;
    case SDL_SCANCODE_RCTRL:
        return Key::RCtrl;
    case SDL_SCANCODE_LALT:
        return Key::LAlt;
    case SDL_SCANCODE_RALT:
        return Key::RAlt;
    case SDL_SCANCODE_MINUS:
        return Key::Minus;
    case SDL_SCANCODE_EQUALS:
        return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
        return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON:
        return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return Key::Apostrophe;
    case SDL_SCANCODE_GRAVE:
        return Key::Grave;
    case SDL_SCANCODE_BACKSLASH:
        return Key::Backslash;
    case SDL_SCANCODE_COMMA:
        return Key::Comma;
    case SDL_SCANCODE_PERIOD:
        return Key::Period;
    case SDL_SCANCODE_SLASH:
        return Key::Slash;
    default:
        return Key::Unknown;
    }
}

} // namespace host

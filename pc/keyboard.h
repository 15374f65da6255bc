// The BIOS keyboard of the PC stand-in: host key events in, 16-bit codes out through a
// type-ahead buffer of 15 keys, with the keyboard's typematic repeat applied here on the
// host clock (the host's own repeat events are ignored) and the shift flags.
//
// A key press that may type a character is held back until the host says what it typed:
// the Text event right after it gives the character, the key gives the scan code. A press
// that typed nothing (Ctrl+C, a keypad key with Num Lock off) gives the code of the US
// layout. Ctrl or left Alt held make the BIOS's command codes (Ctrl+C 2E03, Alt+C 2E00)
// whatever was typed; right Alt counts as AltGr there, so its characters are typed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/host.h"

namespace pc {

class Keyboard {
public:
    static constexpr int kCapacity = 15;

    // `full_beep` sounds when a key arrives at a full buffer (the key is dropped).
    explicit Keyboard(std::function<void()> full_beep) : full_beep_(std::move(full_beep)) {}

    // Empty buffer, no key held, typematic 10 per second after 500 ms.
    void reset();

    // Takes in one host event (KeyDown, KeyUp, Text; others are ignored).
    void take(const host::Event& event);
    // The host has nothing more for now: a key press still waiting for its character gives
    // its code.
    void end_of_input();
    // Enters the typematic repeats due up to `now`.
    void advance(host::Micros now);
    // When the next typematic repeat is due, while a key repeats.
    std::optional<host::Micros> next_repeat() const;

    std::optional<std::uint16_t> peek() const;
    std::optional<std::uint16_t> pop();
    // Function 05h: false (and nothing stored) when the buffer is full.
    bool stuff(std::uint16_t code);

    std::uint8_t shift_flags() const;

    // Function 03h/05h: rate code 0..31 and delay code 0..3 (higher bits are ignored).
    void set_typematic(std::uint8_t rate, std::uint8_t delay);
    host::Micros repeat_delay() const;
    host::Micros repeat_period() const;

private:
    void enter(std::uint16_t code);
    void resolve_pending();
    std::optional<std::uint16_t> code_for(host::Key key, char32_t text) const;
    bool held(host::Key key) const { return held_[static_cast<int>(key)]; }

    struct Repeat {
        host::Key key;
        char32_t text;     // what the press typed, 0 for none
        host::Micros next; // when the next repeat is due
    };

    std::function<void()> full_beep_;
    std::array<std::uint16_t, kCapacity> buffer_{};
    int head_ = 0;
    int count_ = 0;
    std::array<bool, host::kKeyCount> held_{};
    std::optional<host::Key> pending_; // pressed, its character not yet known
    std::optional<Repeat> repeat_;     // the key the keyboard repeats: the last one pressed
    std::uint8_t rate_ = 0x0C;
    std::uint8_t delay_ = 1;
};

} // namespace pc

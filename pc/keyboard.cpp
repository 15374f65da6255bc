/*
 * Turns host key events into BIOS key codes in a ring buffer, which peek and pop read from the
 * front. A key that may type a character is held back in pending_ until its Text event brings the
 * character; the next key event or end_of_input settles it without one. Repeats come from advance,
 * which works from the clock and the last key pressed, while the host's own repeats are dropped.
 */
#include "pc/keyboard.h"

#include <algorithm>

#include "host/keys.h"
#include "pc/keycodes.h"

namespace pc {

namespace {

using host::Key;

// Typematic repeats per second for the rate codes 0..31.
constexpr std::array<double, 32> kRepeatsPerSecond = {
    30.0, 26.7, 24.0, 21.8, 20.0, 18.5, 17.1, 16.0, 15.0, 13.3, 12.0, 10.9, 10.0, 9.2, 8.6, 8.0,
    7.5,  6.7,  6.0,  5.5,  5.0,  4.6,  4.3,  4.0,  3.7,  3.3,  3.0,  2.7,  2.5,  2.3, 2.1, 2.0};

} // namespace

void Keyboard::reset() {
    // The old codes may stay in buffer_, since a count of 0 puts them out of reach.
    head_ = count_ = 0;
    held_.fill(false);
    pending_.reset();
    repeat_.reset();
    // Rate code 0x0C is 10 repeats per second, and delay code 1 is half a second.
    rate_ = 0x0C;
    delay_ = 1;
}

void Keyboard::set_typematic(std::uint8_t rate, std::uint8_t delay) {
    // The masks keep the rate a valid index into the 32-entry table and the delay within 0..3.
    rate_ = rate & 0x1F;
    delay_ = delay & 3;
}

host::Micros Keyboard::repeat_delay() const {
    // Delay codes 0..3 give 250, 500, 750 and 1000 milliseconds.
    return 250'000 * (delay_ + 1);
}

host::Micros Keyboard::repeat_period() const {
    // Adding 0.5 rounds to the nearest microsecond: 26.7 per second gives 37453.
    return host::Micros(1e6 / kRepeatsPerSecond[rate_] + 0.5);
}

std::uint8_t Keyboard::shift_flags() const {
    std::uint8_t flags = 0;
    if (held(Key::RShift))
        flags |= kRightShift;
    if (held(Key::LShift))
        flags |= kLeftShift;
    if (held(Key::LCtrl) || held(Key::RCtrl))
        flags |= kCtrl;
    if (held(Key::LAlt) || held(Key::RAlt))
        flags |= kAlt;
    return flags;
}

std::optional<std::uint16_t> Keyboard::code_for(Key key, char32_t text) const {
    const std::uint8_t flags = shift_flags();
    // With Ctrl or left Alt held, the key is a command and its text is ignored. Right Alt
    // overrules this, since on many layouts it is AltGr, which may arrive together with Ctrl and
    // still types characters.
    const bool command = (flags & kCtrl || held(Key::LAlt)) && !held(Key::RAlt);
    if (text != 0 && !command) {
        const auto c = cp437_from_unicode(text);
        if (!c)
            return std::nullopt; // a character the PC cannot show is not typed
        // Scan code 0x1E with character 0x61 makes 0x1E61.
        return std::uint16_t(scan_code(key) << 8 | *c);
    }
    return bios_code(key, flags);
}

void Keyboard::enter(std::uint16_t code) {
    if (count_ == kCapacity) {
        full_beep_();
        return;
    }
    // The free slot lies count_ places after the head and wraps round: with a capacity of 15, head
    // 13 and 4 keys waiting, it is slot 2.
    buffer_[(head_ + count_) % kCapacity] = code;
    ++count_;
}

bool Keyboard::stuff(std::uint16_t code) {
    // Tested here because enter would beep on a full buffer and could not report the refusal.
    if (count_ == kCapacity)
        return false;
    enter(code);
    return true;
}

std::optional<std::uint16_t> Keyboard::peek() const {
    if (count_ == 0)
        return std::nullopt;
    return buffer_[head_];
}

std::optional<std::uint16_t> Keyboard::pop() {
    auto code = peek();
    if (code) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    return code;
}

// Gives the waiting key its code without text. The shift flags are read now, so take calls this
// before it changes held_.
void Keyboard::resolve_pending() {
    if (!pending_)
        return;
    const Key key = *pending_;
    pending_.reset();
    if (auto code = code_for(key, 0))
        enter(*code);
}

// Without this, a key whose Text event never came would stay out of the buffer until the next key
// went down or up.
void Keyboard::end_of_input() {
    resolve_pending();
}

void Keyboard::take(const host::Event& event) {
    using Type = host::Event::Type;
    switch (event.type) {
    case Type::KeyDown:
        if (event.repeat)
            return; // the keyboard repeats by itself
        resolve_pending();
        held_[static_cast<int>(event.key)] = true;
        if (event.composes) { // no code: the key after it types what it makes
            repeat_.reset();
            return;
        }
        // The keyboard repeats the key pressed last, a shift key too (which gives no code).
        repeat_ = Repeat{event.key, 0, event.time + repeat_delay()};
        if (is_modifier(event.key))
            return;
        // Such a key gets its code only when its text arrives, as one press must not enter two
        // codes.
        if (may_type(event.key)) {
            pending_ = event.key;
            return;
        }
        if (auto code = code_for(event.key, 0))
            enter(*code);
        return;
    case Type::Text:
        if (event.repeat)
            return; // typed by the host's own repeat
        if (pending_) {
            const Key key = *pending_;
            pending_.reset();
            // Keeps the character with the repeat, so that advance types the same one again.
            if (repeat_ && repeat_->key == key)
                repeat_->text = event.codepoint;
            if (auto code = code_for(key, event.codepoint))
                enter(*code);
        } else if (auto c = cp437_from_unicode(event.codepoint)) {
            enter(*c); // typed without a key of its own: scan code 0
        }
        return;
    case Type::KeyUp:
        // Settled first, so that letting go of Shift does not take the shift flag from a key
        // pressed while it was down.
        resolve_pending();
        held_[static_cast<int>(event.key)] = false;
        // Releasing an older key leaves the repeat of the latest one running.
        if (repeat_ && repeat_->key == event.key)
            repeat_.reset();
        return;
    default:
        return;
    }
}

void Keyboard::advance(host::Micros now) {
    if (!repeat_ || repeat_->next > now)
        return;
    const host::Micros period = repeat_period();
    // Counts the repeats missed since the last call: with a period of 100000, next at 500000 and
    // now at 730000, 3 are due and next moves on to 800000.
    const host::Micros due = (now - repeat_->next) / period + 1;
    // Past a full buffer more repeats only beep again.
    const host::Micros entered = std::min<host::Micros>(due, kCapacity + 1);
    if (!is_modifier(repeat_->key)) {
        for (host::Micros i = 0; i < entered; ++i) {
            if (auto code = code_for(repeat_->key, repeat_->text))
                enter(*code);
        }
    }
    // Moves on by all repeats due, including those not entered, so the rhythm holds and skipped
    // ones are not made up later.
    repeat_->next += due * period;
}

std::optional<host::Micros> Keyboard::next_repeat() const {
    // A held modifier enters no code when it repeats, so there is no moment to report for it.
    if (!repeat_ || is_modifier(repeat_->key))
        return std::nullopt;
    return repeat_->next;
}

} // namespace pc

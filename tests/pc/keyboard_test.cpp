// The BIOS keyboard: the codes of the keys, typematic repeat on the host clock, the 15-key
// buffer, stuffing and the shift flags; and the BIOS services over it.
#include <bios.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/keycodes.h"
#include "tests/pc/fresh_pc.h"

namespace {

using host::Event;
using host::Key;
using host::Micros;

// The time defaults to 0, so tests that leave it out run at a single instant and get no repeats
// until they call advance() themselves.
Event down(Key k, Micros t = 0) {
    return {.type = Event::Type::KeyDown, .key = k, .time = t};
}
Event up(Key k, Micros t = 0) {
    return {.type = Event::Type::KeyUp, .key = k, .time = t};
}
Event text(char32_t c, Micros t = 0) {
    return {.type = Event::Type::Text, .codepoint = c, .time = t};
}

// Feeds events straight into a keyboard with no host or machine behind it, so nothing happens
// between calls. The callback captures this and counts beeps in place of a speaker.
struct KeyboardFixture : testing::Test {
    int beeps = 0;
    pc::Keyboard keyboard{[this] { ++beeps; }};
    std::vector<std::uint16_t> drain() {
        std::vector<std::uint16_t> codes;
        // Popping empties the buffer, so a second drain() returns just the codes entered since the
        // first. Several tests rely on this to check one stage at a time.
        while (auto c = keyboard.pop())
            codes.push_back(*c);
        return codes;
    }
};

// The code holds the scan code in its high byte and the character in its low byte: 0x2E63 is scan
// code 0x2E with 'c' (0x63), and Ctrl+c keeps the scan code but carries 0x03.
struct CodeCase {
    const char* name;
    std::vector<Key> held; // modifiers pressed first, in order
    Key key;
    char32_t typed; // what the host says the key typed (0: nothing)
    std::uint16_t code;
};

TEST_F(KeyboardFixture, KeysGiveTheCodesOfTheEnhancedRead) {
    const CodeCase cases[] = {
        {"Esc", {}, Key::Escape, 0, 0x011B},
        {"Enter", {}, Key::Enter, 0, 0x1C0D},
        {"Backspace", {}, Key::Backspace, 0, 0x0E08},
        {"Tab", {}, Key::Tab, 0, 0x0F09},
        {"F1", {}, Key::F1, 0, 0x3B00},
        {"F10", {}, Key::F10, 0, 0x4400},
        {"F11", {}, Key::F11, 0, 0x8500},
        {"F12", {}, Key::F12, 0, 0x8600},
        {"Shift+F1", {Key::LShift}, Key::F1, 0, 0x5400},
        {"grey Up", {}, Key::Up, 0, 0x48E0},
        {"grey Down", {}, Key::Down, 0, 0x50E0},
        {"grey Left", {}, Key::Left, 0, 0x4BE0},
        {"grey Right", {}, Key::Right, 0, 0x4DE0},
        {"Ctrl+Up", {Key::LCtrl}, Key::Up, 0, 0x8DE0},
        {"Ctrl+Down", {Key::RCtrl}, Key::Down, 0, 0x91E0},
        {"Ctrl+Left", {Key::LCtrl}, Key::Left, 0, 0x73E0},
        {"Ctrl+Right", {Key::LCtrl}, Key::Right, 0, 0x74E0},
        {"keypad 8", {}, Key::KP8, 0, 0x4800},
        {"keypad 2", {}, Key::KP2, 0, 0x5000},
        {"keypad 4", {}, Key::KP4, 0, 0x4B00},
        {"keypad 6", {}, Key::KP6, 0, 0x4D00},
        {"Ctrl+keypad 8", {Key::LCtrl}, Key::KP8, 0, 0x8D00},
        {"Ctrl+keypad 2", {Key::LCtrl}, Key::KP2, 0, 0x9100},
        {"Ctrl+keypad 4", {Key::LCtrl}, Key::KP4, 0, 0x7300},
        {"Ctrl+keypad 6", {Key::LCtrl}, Key::KP6, 0, 0x7400},
        {"keypad 8 with Num Lock", {}, Key::KP8, U'8', 0x4838},
        {"keypad Enter", {}, Key::KPEnter, 0, 0xE00D},
        {"c", {}, Key::C, U'c', 0x2E63},
        {"c without a typed character", {}, Key::C, 0, 0x2E63},
        {"Shift+c", {Key::LShift}, Key::C, U'C', 0x2E43},
        {"Ctrl+c", {Key::LCtrl}, Key::C, 0, 0x2E03},
        {"Ctrl+c, typed by the host", {Key::LCtrl}, Key::C, U'c', 0x2E03},
        {"Alt+d", {Key::LAlt}, Key::D, U'd', 0x2000},
        {"1", {}, Key::D1, U'1', 0x0231},
        {"(", {Key::LShift}, Key::D9, U'(', 0x0A28},
        {"^ on the US layout", {Key::RShift}, Key::D6, U'^', 0x075E},
        {"Space", {}, Key::Space, U' ', 0x3920},
        {"a layout's character from another key", {}, Key::Semicolon, U'\u00f6', 0x2794},
        {"pi with AltGr", {Key::RAlt}, Key::P, U'\u03c0', 0x19E3},
        {"pi from no key of its own", {}, Key::Unknown, U'\u03c0', 0x00E3},
    };
    for (const CodeCase& c : cases) {
        // The held modifiers are never released below, so without this reset the Ctrl of one case
        // would still be down in the next.
        keyboard.reset();
        for (Key k : c.held)
            keyboard.take(down(k));
        keyboard.take(down(c.key));
        if (c.typed)
            keyboard.take(text(c.typed));
        // Where the host typed nothing, the release settles the press: "c without a typed
        // character" must have 0x2E63 in the buffer by now, with no call to end_of_input().
        keyboard.take(up(c.key));
        // Comparing the whole list also proves that the modifiers entered nothing and that a press
        // and its text gave one code, not two.
        EXPECT_EQ(drain(), std::vector<std::uint16_t>{c.code}) << c.name;
    }
}

TEST_F(KeyboardFixture, KeysThatGiveNoCodeEnterNothing) {
    keyboard.take(down(Key::LShift));
    keyboard.take(down(Key::LCtrl));
    keyboard.take(down(Key::D1)); // Ctrl+1
    keyboard.take(up(Key::D1));
    // A press of no known key has no character to fall back on, so even end_of_input() must not
    // produce a code for it.
    keyboard.take(down(Key::Unknown));
    keyboard.end_of_input();
    keyboard.take(text(U'\u20ac')); // not in code page 437
    EXPECT_TRUE(drain().empty());
}

TEST_F(KeyboardFixture, APressWaitingForItsCharacterGivesItsCodeWhenNothingFollows) {
    keyboard.take(down(Key::X));
    // The press is held back here because a text event may still follow and decide the character.
    // end_of_input() says none is coming, and the key then gives its US character, 'x' (0x78).
    EXPECT_FALSE(keyboard.peek());
    keyboard.end_of_input();
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2D78});
}

// A German keyboard's x^2: ^ is a dead key (on the US Grave key) that types nothing itself; Space
// after it gives the ^, with Space's scan code. Its release enters no US character.
TEST_F(KeyboardFixture, ADeadKeyTypesNothingAndTheNextKeyTypesWhatItMakes) {
    keyboard.take(down(Key::X));
    keyboard.take(text(U'x'));
    keyboard.take(up(Key::X));
    Event dead = down(Key::Grave);
    // Marks the press as a dead key. Without it the press would wait for its character like X in
    // the test above, and the release or end_of_input() would enter Grave's own code.
    dead.composes = true;
    keyboard.take(dead);
    keyboard.take(up(Key::Grave));
    keyboard.end_of_input();
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x2D78});
    keyboard.take(down(Key::Space));
    keyboard.take(text(U'^'));
    keyboard.take(up(Key::Space));
    // An ordinary key after the composed one must give its own character again, which shows that
    // nothing of the dead key is left over.
    keyboard.take(down(Key::D2));
    keyboard.take(text(U'2'));
    keyboard.end_of_input();
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x395E, 0x0332}));
}

TEST_F(KeyboardFixture, ShiftFlagsFollowTheKeysHeld) {
    struct Case {
        Key key;
        std::uint8_t flag;
    };
    for (Case c : {Case{Key::RShift, 0x01},
                   {Key::LShift, 0x02},
                   {Key::LCtrl, 0x04},
                   {Key::RCtrl, 0x04},
                   {Key::LAlt, 0x08},
                   {Key::RAlt, 0x08}}) {
        keyboard.take(down(c.key));
        EXPECT_EQ(keyboard.shift_flags(), c.flag);
        keyboard.take(up(c.key));
        EXPECT_EQ(keyboard.shift_flags(), 0);
    }
    keyboard.take(down(Key::LCtrl));
    keyboard.take(down(Key::RCtrl));
    keyboard.take(down(Key::LShift));
    // Both Ctrl keys share flag 0x04, so releasing one must not clear it while the other is held:
    // 0x04 for RCtrl plus 0x02 for LShift gives 0x06.
    keyboard.take(up(Key::LCtrl));
    EXPECT_EQ(keyboard.shift_flags(), 0x06); // the other Ctrl is still down
    EXPECT_TRUE(drain().empty());
}

// Every key the host has, the last one included, is held and let go within the keyboard's
// table (the sanitizer build sees a write past it).
TEST_F(KeyboardFixture, EveryKeyIsHeldAndReleased) {
    for (std::size_t i = 0; i < host::kKeyCount; ++i)
        keyboard.take(down(Key(i)));
    // With both Shifts, a Ctrl and an Alt down, the four flags add up: 0x01 + 0x02 + 0x04 + 0x08 =
    // 0x0F.
    EXPECT_EQ(keyboard.shift_flags(), 0x0F);
    for (std::size_t i = 0; i < host::kKeyCount; ++i)
        keyboard.take(up(Key(i)));
    EXPECT_EQ(keyboard.shift_flags(), 0);
}

TEST_F(KeyboardFixture, TypematicRepeatFollowsTheProgrammedRateAndDelay) {
    struct Case {
        std::uint8_t rate, delay;
        std::vector<Micros> times; // of the first codes
    };
    const Case cases[] = {
        {0x0C, 1, {0, 500'000, 600'000, 700'000}},       // the start-up setting: 10/s after 500 ms
        {0x00, 0, {0, 250'000, 283'333, 316'666}},       // the fastest: 30/s after 250 ms
        {0x1F, 3, {0, 1'000'000, 1'500'000, 2'000'000}}, // the slowest: 2/s after 1 s
    };
    for (const Case& c : cases) {
        keyboard.reset();
        // The first case skips the call, so it checks the setting the keyboard starts with rather
        // than one programmed here.
        if (c.rate != 0x0C || c.delay != 1)
            keyboard.set_typematic(c.rate, c.delay);
        // Left gives its code on the press without waiting for text, which is why each list of
        // times begins at 0.
        keyboard.take(down(Key::Left, 0));
        std::vector<Micros> times;
        // Time moves one microsecond per step, so t is the exact moment a code appeared. In the
        // fastest case the third repeat interval is not reached: 250'000 + 2 * 33'333 = 316'666 is
        // the last time listed.
        for (Micros t = 0; times.size() < c.times.size(); ++t) {
            keyboard.advance(t);
            while (keyboard.pop())
                times.push_back(t);
        }
        EXPECT_EQ(times, c.times) << int(c.rate);
    }
}

TEST_F(KeyboardFixture, TheLastKeyPressedRepeatsUntilReleasedAndHostRepeatsAreIgnored) {
    keyboard.take(down(Key::Left, 0));
    // Ctrl goes down before Left's 500 ms are up and takes over the repeat. As it has no code of
    // its own, two seconds yield just Left's first press.
    keyboard.take(down(Key::LCtrl, 100'000)); // now Ctrl is the key the keyboard repeats
    keyboard.advance(2'000'000);
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x4BE0});
    keyboard.take(down(Key::Right, 2'000'000));
    keyboard.advance(2'500'000); // one repeat, made with Ctrl held
    // The release comes after the repeat at 2'500'000 but before the one due at 2'600'000, so
    // Right has entered two codes and advancing to 4'000'000 adds none.
    keyboard.take(up(Key::Right, 2'550'000));
    keyboard.advance(4'000'000);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x74E0, 0x74E0}));
    Event repeat = down(Key::A, 4'000'000);
    repeat.repeat = true;
    keyboard.take(repeat);
    Event repeated_text = text(U'a', 4'000'000);
    repeated_text.repeat = true;
    keyboard.take(repeated_text);
    keyboard.end_of_input();
    EXPECT_TRUE(drain().empty());
    // A press flagged as a host repeat must not start the keyboard's own repeat either, or keys
    // would repeat twice over.
    EXPECT_FALSE(keyboard.next_repeat());
}

TEST_F(KeyboardFixture, RepeatsOfATypedKeyRepeatItsCharacter) {
    keyboard.take(down(Key::Semicolon, 0));
    keyboard.take(text(U'\u00f6', 0));
    // A repeat due exactly at the given time counts: the press at 0 and the repeats at 500'000 and
    // 600'000 make three codes.
    keyboard.advance(600'000);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x2794, 0x2794, 0x2794}));
}

TEST_F(KeyboardFixture, AFullBufferBeepsAndDropsTheKey) {
    std::vector<std::uint16_t> typed;
    for (int i = 0; i < 16; ++i) {
        // Counts on the letter keys being consecutive in the enum. The loop presses A to P, and P,
        // the sixteenth, finds 15 codes waiting.
        const Key k = Key(int(Key::A) + i);
        keyboard.take(down(k));
        keyboard.take(text(U'a' + i));
        keyboard.take(up(k));
        if (i < 15)
            typed.push_back(*pc::bios_code(k, 0));
    }
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(keyboard.stuff(0x1C0D));
    EXPECT_EQ(beeps, 1); // stuffing reports it, it does not beep
    // The oldest codes survive in order; what is lost is the newcomer, both the typed P and the
    // stuffed Enter.
    EXPECT_EQ(drain(), typed);
    // A key held through a long computation fills the buffer and beeps past it.
    keyboard.take(down(Key::Z, 0));
    // Gives the waiting press its code first, since no text event follows it. A minute at 10
    // repeats a second then far exceeds the 15 places.
    keyboard.end_of_input();
    keyboard.advance(60'000'000);
    EXPECT_EQ(drain().size(), 15u);
    EXPECT_GE(beeps, 2);
}

// The services, over the fake host's clock.
using Bios = pc_test::FreshPc;

TEST_F(Bios, ReadWaitsInTheHostForTheNextKeyAndItsRepeats) {
    bios_set_typematic(0, 0);
    host_->key_down(Key::Right, 1'000'000);
    host_->key_up(Key::Right, 1'300'000);
    EXPECT_EQ(bios_key_read(), 0x4DE0);
    EXPECT_EQ(host_->now(), 1'000'000);
    EXPECT_EQ(bios_key_read(), 0x4DE0);
    EXPECT_EQ(host_->now(), 1'250'000); // woken for the repeat
    EXPECT_EQ(bios_key_read(), 0x4DE0);
    EXPECT_EQ(host_->now(), 1'283'333);
    // The next repeat would be due at 1'316'666, so nothing is waiting yet. The release at
    // 1'300'000 comes before it, and the following read must sleep on until Escape instead of
    // returning another Right.
    std::uint16_t code = 0;
    EXPECT_FALSE(bios_key_check(code));
    host_->press(Key::Escape, 0, 2'000'000);
    EXPECT_EQ(bios_key_read(), 0x011B);
    EXPECT_EQ(host_->now(), 2'000'000);
}

// Checking has to leave the code in place, so the same 0x2E63 is seen by the check and then by the
// read, ahead of the stuffed 0x000D.
TEST_F(Bios, CheckLeavesTheKeyAndStuffedKeysComeAfterTheTypedOnes) {
    host_->press(Key::C, U'c', 0);
    std::uint16_t code = 0;
    ASSERT_TRUE(bios_key_check(code));
    EXPECT_EQ(code, 0x2E63);
    EXPECT_TRUE(bios_key_stuff(0x000D));
    EXPECT_EQ(bios_key_read(), 0x2E63);
    EXPECT_EQ(bios_key_read(), 0x000D);
    EXPECT_FALSE(bios_key_check(code));
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(bios_key_stuff(0x3920));
    EXPECT_FALSE(bios_key_stuff(0x3920));
}

TEST_F(Bios, ShiftFlagsAreReadAtTheMoment) {
    host_->key_down(Key::LCtrl, 0);
    // No key is read beforehand: the flags call must itself take in the events already due on the
    // host.
    EXPECT_EQ(bios_shift_flags() & 4, 4);
    host_->key_up(Key::LCtrl, 0);
    EXPECT_EQ(bios_shift_flags(), 0);
}

TEST_F(Bios, AKeyAtAFullBufferBeepsOnTheSpeaker) {
    for (int i = 0; i < 15; ++i)
        bios_key_stuff(0x3920);
    host_->advance_to(7'000);
    host_->press(Key::A, U'a', 7'000);
    std::uint16_t code;
    // The result does not matter; the call makes the machine take the pending press, which finds
    // the buffer full. Both tone changes are then on record, the one ending the beep dated 333'333
    // microseconds ahead.
    bios_key_check(code);
    const std::vector<host::ManualHost::Tone> beep = {{900, 7'000}, {0, 7'000 + 333'333}};
    EXPECT_EQ(host_->tones(), beep);
}

TEST_F(Bios, ClosingTheWindowEndsTheProgramWithStatus0) {
    host_->close(5'000);
    // EXPECT_EXIT runs the read in a child process, so the exit caused by Close ends that child
    // and not the test run.
    EXPECT_EXIT(bios_key_read(), testing::ExitedWithCode(0), "");
}

} // namespace

/*
 * Checks the lookups between keys, characters and names, and the UTF-8 decoder. Where two lookups
 * are opposites, a value goes through one and its answer through the other, which must give the
 * value back. Failed lookups and refused text come back as empty results. The tests share no
 * state, so their order does not matter.
 */
#include "host/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace host {
namespace {

TEST(Keys, TheUsLayoutTypesWhatItsKeysAreFor) {
    // Every printable ASCII character has a key; that key with or without Shift types it back.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        auto stroke = us_key_for(c);
        ASSERT_TRUE(stroke) << char(c);
        EXPECT_EQ(us_char_of(stroke->key, stroke->shift), c) << char(c);
    }
    EXPECT_FALSE(us_key_for(U'\u03C0'));
    // Keys that type no printable character answer 0, Tab included.
    EXPECT_EQ(us_char_of(Key::Enter, false), 0u);
    EXPECT_EQ(us_char_of(Key::KP7, false), 0u);
    EXPECT_EQ(us_char_of(Key::Tab, false), 0u);
}

TEST(Keys, ScriptNamesAndKeyNamesAgree) {
    for (const char* name :
         {"Enter", "Esc", "Backspace", "Tab", "Space", "Left",  "Right", "Up",  "Down", "Home",
          "End",   "F1",  "F12",       "KP0", "KP9",   "Shift", "Ctrl",  "Alt", "Q",    "7"}) {
        auto k = script_key(name);
        ASSERT_TRUE(k) << name;
        EXPECT_EQ(key_name(*k), name);
    }
    // A single letter is accepted in lower case too, while longer names must match exactly:
    // "enter" and "ESC" are refused below.
    EXPECT_EQ(script_key("q"), Key::Q);
    for (const char* name :
         {"", "enter", "ESC", "F0", "F13", "KP10", "PageUp", "RShift", "Minus", "-", "ab"})
        EXPECT_FALSE(script_key(name)) << name;
}

TEST(Keys, EveryKeyHasANameOfItsOwn) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < host::kKeyCount; ++i) {
        const std::string_view name = key_name(Key(i));
        // insert reports false for a name already in the set, which exposes the second key using
        // it.
        EXPECT_TRUE(names.insert(name).second) << name << " names two keys";
    }
}

struct Utf8Case {
    const char* text;
    std::vector<char32_t> chars; // empty with ok false: invalid
    bool ok;
};

TEST(Keys, DecodesUtf8AndRefusesWhatIsNot) {
    // In the third case 0xCF carries the bits 0x0F and 0x80 carries none: 0x0F shifted left by 6
    // is 0x3C0.
    const Utf8Case cases[] = {
        {"", {}, true},
        {"a(", {U'a', U'('}, true},
        {"\xcf\x80", {0x3C0}, true},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", {0x20AC, 0x1F600}, true},
        {"\xcf", {}, false},             // truncated
        {"\xe2\x82", {}, false},         // truncated
        {"\x80", {}, false},             // continuation without a lead
        {"\xc0\xaf", {}, false},         // overlong '/'
        {"\xed\xa0\x80", {}, false},     // surrogate
        {"\xf4\x90\x80\x80", {}, false}, // above U+10FFFF
        {"\xcf\x41", {}, false},         // lead without its continuation
    };
    for (const Utf8Case& c : cases) {
        auto got = decode_utf8(c.text);
        // Stops before an empty result could be dereferenced. Empty text is valid and gives an
        // empty list, not a refusal.
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*got, c.chars) << c.text;
        }
    }
}

} // namespace
} // namespace host

#include "host/quoting.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Quoting, ShowsTextATerminalWouldActOnEscaped) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plot.script", "plot.script"},
        {"out/\xcf\x80 a.png", "out/\xcf\x80 a.png"}, // UTF-8 stays as it is
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},            // C0 controls
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},     // escape sequence, DEL
        {"\xc2\x9b"
         "2J",
         "\\xC2\\x9B2J"}, // C1 control (CSI)
        {"\xe2\x80\xae"
         "gpj.exe",
         "\\xE2\\x80\\xAEgpj.exe"},                   // right-to-left override
        {"\xe2\x80\xa8", "\\xE2\\x80\\xA8"},          // line separator
        {"\xff\xfe", "\\xFF\\xFE"},                   // not UTF-8
        {"\xcf", "\\xCF"},                            // a sequence cut off
        {"\xc0\xaf", "\\xC0\\xAF"},                   // overlong
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.text), c.shown) << c.text;
    EXPECT_EQ(quoted("\x1b"), "'\\x1B'");
}

TEST(Quoting, CutsALongTextShort) {
    EXPECT_EQ(shown(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(shown(std::string(201, 'a')), std::string(200, 'a') + "...");
    // Characters, not bytes, are counted, and none is split; an escape counts as one.
    std::string pi;
    for (int i = 0; i < 250; ++i)
        pi += "\xcf\x80";
    EXPECT_EQ(shown(pi), pi.substr(0, 400) + "...");
    EXPECT_EQ(shown(std::string(300, '\x1b')).size(), 200 * 4 + 3);
}

} // namespace
} // namespace host

/*
 * Converts between UTF-8 bytes and code points. decode_utf8 walks the text by calling
 * utf8_sequence, which checks one sequence and returns its length for the next step; encode_utf8
 * goes the other way.
 */
#include "host/utf8.h"

namespace host {

std::size_t utf8_sequence(std::string_view s, char32_t& c) {
    if (s.empty())
        return 0;
    auto b = static_cast<unsigned char>(s[0]);
    std::size_t extra;
    // The smallest code point that needs this length, used to refuse overlong forms: C0 80 decodes
    // to 0, below 0x80.
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        c = b & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        c = b & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() <= extra)
        return 0; // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
        auto t = static_cast<unsigned char>(s[k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // By now c has been written, so callers must not use it when the result is 0.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return extra + 1;
}

std::optional<std::vector<char32_t>> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    while (!text.empty()) {
        char32_t c;
        std::size_t n = utf8_sequence(text, c);
        // One bad sequence discards the whole result; empty text gives an empty vector.
        if (n == 0)
            return std::nullopt;
        out.push_back(c);
        text.remove_prefix(n);
    }
    return out;
}

// Each continuation byte carries six bits: 0xE9 becomes C3 A9.
std::string encode_utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

} // namespace host

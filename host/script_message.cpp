/*
 * Turns arbitrary bytes into text of limited length for a message. shown walks the input, with
 * sequence_at decoding each character and is_control judging it; malformed bytes and controls go
 * through escape as \xNN, and the rest is copied unchanged. quoted puts the result in single
 * quotes.
 */
#include "host/script_message.h"

namespace host {

namespace {

// The length of the valid UTF-8 sequence at the start of `s` and its code point, or 0.
std::size_t sequence_at(std::string_view s, char32_t& c) {
    // Reads the first byte unchecked, so `s` must not be empty; the loop condition in shown sees
    // to that.
    auto b = static_cast<unsigned char>(s[0]);
    std::size_t extra;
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
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        auto t = static_cast<unsigned char>(s[k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // `min` refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return extra + 1;
}

// Characters a terminal acts on or that reorder or break the line they are in.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void escape(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

} // namespace

std::string shown(std::string_view text) {
    std::string out;
    std::size_t chars = 0, i = 0;
    while (i < text.size()) {
        // The limit counts input characters, not output bytes: U+202E is one, though it comes out
        // as \xE2\x80\xAE. Text of exactly kShownLength characters gets no dots.
        if (chars == kShownLength) {
            out += "...";
            break;
        }
        char32_t c = 0;
        std::size_t n = sequence_at(text.substr(i), c);
        if (n == 0)
            escape(out, text.substr(i, 1));
        else if (is_control(c))
            escape(out, text.substr(i, n));
        else
            out += text.substr(i, n);
        // After a malformed sequence only one byte is passed over, so a valid character right
        // behind it is still decoded.
        i += n == 0 ? 1 : n;
        ++chars;
    }
    return out;
}

std::string quoted(std::string_view text) {
    return '\'' + shown(text) + '\'';
}

} // namespace host

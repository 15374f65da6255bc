/*
 * Copies text into messages one UTF-8 sequence at a time, with hex escapes for the parts a
 * terminal could act on.
 */
#include "host/quoting.h"

#include "host/utf8.h"

#include <cerrno>
#include <cstdio>

namespace host {

namespace {

// Characters a terminal acts on or that reorder or break the line they are in.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void escape(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise give a negative index into
        // hex.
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
        // Tested only while text remains, so exactly 200 characters end without dots.
        if (chars == kShownLength) {
            out += "...";
            break;
        }
        char32_t c = 0;
        std::size_t n = utf8_sequence(text.substr(i), c);
        if (n == 0)
            escape(out, text.substr(i, 1));
        else if (is_control(c))
            escape(out, text.substr(i, n));
        else
            out += text.substr(i, n);
        // After an invalid byte, decoding resumes at the very next one.
        i += n == 0 ? 1 : n;
        ++chars;
    }
    return out;
}

std::string quoted(std::string_view text) {
    return '\'' + shown(text) + '\'';
}

const std::string& program_name() {
    static const std::string name = shown(program_invocation_short_name);
    return name;
}

std::string code_point_name(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

} // namespace host

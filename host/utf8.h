// UTF-8, as scripts, typed text and messages carry it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The length of the valid UTF-8 sequence at the start of `s`, with its code point in `c`; 0
// when `s` is empty or does not start with one (overlong forms, surrogates and values above
// U+10FFFF are not valid).
std::size_t utf8_sequence(std::string_view s, char32_t& c);

// The code points of `text`, or nothing when it is not valid UTF-8.
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text);

// The UTF-8 bytes of a code point up to U+10FFFF.
std::string encode_utf8(char32_t c);

} // namespace host

// Text from outside the program (arguments, file names, the environment, a script's words, the
// name the program was started under) as every message shows it: whatever a terminal would act
// on is escaped, and a long text is cut short, so that a message is always one readable line
// of modest length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The most characters of a text a message shows, room for any file name one would type; a
// longer text ends in "...".
inline constexpr std::size_t kShownLength = 200;

// `text` with control characters (C0, DEL, C1, the bidirectional and line separators) and
// bytes that are not valid UTF-8 written as \xNN, one escape per byte, cut after
// kShownLength characters (an escape counts as one).
std::string shown(std::string_view text);

// shown(text) between single quotes.
std::string quoted(std::string_view text);

// The name the process was started under, shown(program_invocation_short_name): the first
// word of every message.
const std::string& program_name();

// A character by its code point, "U+00E9", for one that cannot be shown as itself.
std::string code_point_name(char32_t c);

} // namespace host

// The script the script host plays, read into steps. One line, one command; `#` at the start
// of a line (after blanks) or of a word makes the rest of the line a comment, except in the
// text of `type`, which runs from the blank after `type` to the end of the line.
//
//   type TEXT        one Input step per character (UTF-8): KeyDown of its US key (Shift down and
//                    up around it for shifted characters, unless `hold Shift` holds it), Text,
//                    KeyUp; a character without a US key gives Text alone, a tab no Text
//   key NAME         [modifier downs] KeyDown, Text of what the key types, KeyUp [modifier ups];
//                    NAME is a key of script_key() with Shift+, Ctrl+, Alt+ before it; held and
//                    named modifiers apply: Shift makes capitals and symbols, Ctrl or Alt no Text
//   hold NAME        KeyDown (and its Text) of one key, kept down until `release NAME`
//   release NAME     KeyUp of a held key; `release left|right` lets a mouse button go
//   press left|right MouseDown at the pointer
//   move X Y         MouseMove to (X, Y) in client coordinates (may lie outside the client area)
//   wait MS          lets MS milliseconds pass (0 to 10^12; the waits of a script add up to
//                    10^12 at most, so that the script's clock never overflows)
//   shot FILE        PNG of the client area
//   sound FILE       WAV of the speaker from time 0; the waits before it may add up to no more
//                    than a WAV file holds (about 13 h 31 min)
//   close            Close
// Holding a held key, releasing one that is not held, pressing a pressed button or letting go of
// one that is not pressed are errors, found when the script is read; a character of `type`
// whose key is held gives Text alone. Messages show the script's words as shown() does.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptStep {
    enum class Kind : std::uint8_t { Input, Wait, Shot, Sound };
    Kind kind = Kind::Input;
    std::int64_t line = 0; // 1-based line of the command
    Micros at = 0;         // when it acts on the script's clock: the waits before it added up
    // Input: delivered together at one wait. A MouseMove carries client coordinates; MouseDown
    // and MouseUp take the pointer's position when they are delivered.
    std::vector<Event> events;
    Micros duration = 0; // Wait
    std::string file;    // Shot, Sound
};

struct ScriptError {
    std::int64_t line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::optional<ScriptError> error; // the first line that cannot be read
};

ParsedScript parse_script(std::string_view text);

} // namespace host

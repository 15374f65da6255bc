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
//
// A line is at most kMaxScriptLine bytes long (its line end not counted). A recording (its first
// line "# NAME, recorded DATE TIME; play it with RETRO_PLAYBACK=FILE", as the recorder writes
// it) ends every line with a line end: when its last line has none, that line was cut short,
// and it is left out. Any other script may end without a line end.
#pragma once

#include "host/host.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The longest line of a script, in bytes: room for a `type` text or a file name of any length
// one would write, and a bound on what one line may cost.
inline constexpr std::size_t kMaxScriptLine = 65536;

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::optional<ScriptError> error; // the first line that cannot be read
    std::int64_t cut_line = 0;        // the cut last line of a recording, left out; 0 if none
};

// Reads a whole script: its lines in order, up to the first that cannot be read.
ParsedScript parse_script(std::string_view text);

// Reads a script a line at a time, keeping what the lines before left (keys held, buttons
// pressed, time waited).
class ScriptReader {
public:
    ScriptReader();
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // Reads the next line (without its line end; a CR before it is dropped) into steps. The
    // first line that cannot be read is the error from then on: nothing more is read.
    std::optional<ScriptError> read(std::string_view line);
    // The steps read since the last call.
    std::vector<ScriptStep> take_steps();
    // The next of those steps, into `step`; false when there is none. A `type` line's
    // characters are made into steps only as they are taken.
    bool take_step(ScriptStep& step);

private:
    class Parser;
    std::unique_ptr<Parser> parser_;
};

// The steps of a script's text, read a line at a time as they are asked for, so that a script
// of any length costs the memory of its text and of one line's steps. `text` must outlive it.
class ScriptSteps {
public:
    explicit ScriptSteps(std::string_view text);

    // The next step; null at the end of the script, or at the first line that cannot be read.
    // The step stays valid until the next call.
    const ScriptStep* next();
    // The line that could not be read, once next() has come to it.
    const std::optional<ScriptError>& error() const { return error_; }
    // The cut last line of a recording, which is left out; 0 when there is none.
    std::int64_t cut_line() const { return cut_line_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0; // where the next line starts
    ScriptReader reader_;
    ScriptStep step_; // the one next() gave
    std::optional<ScriptError> error_;
    std::int64_t cut_line_ = 0;
};

} // namespace host

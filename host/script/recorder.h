// What the user does in the SDL host's window, written as a script for the script host
// (RETRO_RECORD=FILE), so that RETRO_PLAYBACK=FILE plays it again and shows the same screens.
//
// Every event the program is given becomes a line, at its time: `wait MS` for the milliseconds
// since the line before, `hold NAME` and `release NAME` for a key going down and up (so that
// the time a key is held, and with it the PC's typematic repeat, is kept), `move X Y` in client
// coordinates, `press` and `release` of the left and right buttons, `close`. A character typed
// by a key that the script language cannot name, or that its key does not type on a US
// keyboard (another layout, Caps Lock, the keypad with Num Lock on), is written as `type C`,
// which replays it from its US key with no time held. Repeats of the window system are left
// out, as the stand-ins repeat for themselves. Keys the host takes for itself (the Enter of
// Alt+Enter, the F5 of Ctrl+F5) are not written, and neither is an Alt press that only went
// with them, so that the program played again does not see Alt pressed alone (which opens a
// Windows program's menu) where the user's program saw it pressed with another key. A Shift
// or Ctrl held for them is written: the program saw it held (skyrook fires while Ctrl is down).
// Keys the script language has no name for and the middle button are noted in a comment.
#pragma once

#include "host/host.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

class ScriptRecorder {
public:
    // Each complete line (without its line end) goes to `out`.
    explicit ScriptRecorder(std::function<void(const std::string&)> out);

    // An event as the host gives it to the program; pointer positions are frame pixels, and
    // `client` is the client area of the frame shown (empty: the whole frame).
    void take(const Event& e, const Rect& client);
    // The host took a key for itself at `time` (Alt+Enter, Ctrl+F5).
    void host_key(Micros time);
    // The host saved a screenshot of the window as `file` at `time`.
    void shot(const std::string& file, Micros time);
    // Writes what still waits for the event after it (a key press waiting for its character).
    void finish();

private:
    struct Down {
        Key key;
        Micros time;
    };

    void line(const std::string& text);
    void wait_until(Micros time);
    void flush_modifiers();
    void flush_key(std::optional<char32_t> typed);
    void key_down(Key key, Micros time, std::optional<char32_t> typed);
    void key_up(Key key, Micros time);
    void text(char32_t c, Micros time);
    void pointer(const Event& e, const Rect& client);
    bool script_held(Key key) const;

    std::function<void(const std::string&)> out_;
    std::int64_t written_ms_ = 0;      // the script's time after the lines written
    std::vector<Down> modifiers_;      // Shift, Ctrl, Alt presses not yet written
    bool modifiers_with_host_ = false; // the host took a key while they were down
    std::optional<Down> key_;          // a key press waiting for the character it types
    std::map<Key, Key> held_;          // keys held in the script: the user's key, its name's
    std::set<Key> typed_;              // keys down that were written as `type` or not at all
    std::set<Button> pressed_;         // buttons pressed in the script
    std::optional<std::pair<int, int>> pointer_; // the script's pointer, once moved
};

// The recording RETRO_RECORD asks for: a ScriptRecorder writing to `path` (created or emptied),
// which starts with a comment naming the program and the time. Lines are written as they are
// complete; a write that fails is said once on standard error and ends the recording. Null
// when the file cannot be made, after saying so ("PROGRAM: cannot record to 'PATH': why").
class Recording {
public:
    static std::unique_ptr<Recording> open(const std::string& path);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    ScriptRecorder& script() { return script_; }

private:
    Recording(std::FILE* file, std::string path);
    void write(const std::string& line);

    std::FILE* file_;
    std::string path_;
    ScriptRecorder script_;
};

} // namespace host

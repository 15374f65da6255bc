// What the user does in a live host's window, written as a script for the script host
// (RETRO_RECORD=FILE), so that RETRO_PLAYBACK=FILE plays it again and shows the same screens.
//
// ScriptRecorder turns the user's events into script commands, one line each: `hold NAME` and
// `release NAME` for a key going down and up (so that the time a key is held, and with it the
// PC's typematic repeat, is kept), `move X Y` in client coordinates, `press` and `release` of
// the left and right buttons, `close`. A character typed by a key that the script language
// cannot name, or that its key does not type on a US keyboard (another layout, Caps Lock, the
// keypad with Num Lock on), is written as `type C`, which types it with its US key at once.
// Repeats of the window system are left out, as the stand-ins repeat for themselves. Keys the
// script language has no name for and the middle button are noted in a comment.
//
// A live host that records gives the program the events of these lines, read back with
// ScriptReader, and nothing else: what the program saw is what the recording says, by
// construction. An Alt press is held back until the next key, button or its own release, so
// that an Alt pressed only with a key the host takes for itself (the Enter of Alt+Enter) never
// reaches the program: played again alone, it would open a Windows program's menu. Shift and
// Ctrl are written when they go down (skyrook fires while Ctrl is down, the Ctrl of Ctrl+F5
// too).
//
// Recording writes the lines to the file as the host gives them to the program, each after a
// `wait MS` stamped with the program's time (host/program_clock.h).
#pragma once

#include "host/host.h"

#include <cstdint>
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
    // Each command or comment line (without its line end) goes to `out`.
    explicit ScriptRecorder(std::function<void(const std::string&)> out);

    // An event as the window gives it; pointer positions are frame pixels, and `client` is the
    // client area of the frame shown (empty: the whole frame).
    void take(const Event& e, const Rect& client);
    // The host took a key for itself (Alt+Enter, Ctrl+F5): an Alt held back goes with it.
    void host_key();
    // Writes a key press still waiting for the character it types: the window has given all
    // it had.
    void flush();

private:
    void line(const std::string& text);
    void flush_alt();
    void flush_key(std::optional<char32_t> typed);
    void key_down(Key key, std::optional<char32_t> typed);
    void key_up(Key key);
    void text(char32_t c);
    void pointer(const Event& e, const Rect& client);
    bool script_held(Key key) const;

    std::function<void(const std::string&)> out_;
    std::vector<Key> alts_;       // Alt presses held back
    bool alts_with_host_ = false; // the host took a key while they were down
    std::optional<Key> key_;      // a key press waiting for the character it types
    std::map<Key, Key> held_;     // keys held in the script: the user's key, its name's
    std::set<Key> typed_;         // keys down that were written as `type` or not at all
    std::set<Button> pressed_;    // buttons pressed in the script
    std::optional<std::pair<int, int>> pointer_; // the script's pointer, once moved
};

// The file RETRO_RECORD names. It is opened at once, so that a name that cannot be written is
// said before the window opens, but changed only by start(), once the window is open: a run
// that opens no window leaves a file of that name as it was (and removes one it made).
// Lines are written whole or not at all, each in one write as the program is given it; a write
// that fails (a full disk, the file size limit, a pipe whose reader has gone) is said once on
// standard error, leaves the file ending with the last whole line, ends the recording, and the
// program runs on. The header names the program, the time and the file, with what cannot
// stand in a comment line written as \xNN.
// The text of the command `line` given to the program at program time `ms`, the lines before it
// having come to `written_ms`: a `wait` line for the time since, if any has passed, then the
// line, each with its line end. `written_ms` moves on to `ms`.
std::string timed_line(const std::string& line, std::int64_t ms, std::int64_t& written_ms);

class Recording {
public:
    // Null when the file cannot be made, after saying so ("PROGRAM: cannot record to 'PATH':
    // why").
    static std::unique_ptr<Recording> open(const std::string& path);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The window is open: the file is emptied and the header written.
    void start();
    // `line`, given to the program at program time `ms`: after a `wait` line for the time since
    // the line before, if any has passed.
    void command(const std::string& line, std::int64_t ms);
    // A comment line, which takes no time.
    void comment(const std::string& line);

private:
    Recording(int fd, std::string path, bool made);
    void write(const std::string& line);
    void stop(int error);

    int fd_;
    std::string path_;
    bool made_; // the file did not exist before
    bool started_ = false;
    bool regular_ = false; // a regular file, which a cut line can be taken back from
    std::int64_t size_ = 0;
    std::int64_t written_ms_ = 0; // the script's time after the lines written
};

} // namespace host

// A recording on a live host (a window, a page). The lines ScriptRecorder makes of the user's
// input wait here until a wait of the program can take them at a stamp that the script host
// keeps (host/program_clock.h); the program is then given the events of the line, read back
// with ScriptReader, and nothing else, so that what the program saw is what the recording
// says. One command per wait; a screenshot the user asked for is taken at the start of the
// wait that takes it, where the replay's `shot` is taken.
#pragma once

#include "host/host.h"
#include "host/program_clock.h"
#include "host/script/recorder.h"
#include "host/script/script.h"
#include "host/script/script_player.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace host {

class LiveRecording {
public:
    struct Hooks {
        // Takes what the screen shows, brought up to date, as a screenshot; its file name, or
        // "" when none was taken.
        std::function<std::string()> shot;
        // The client area of the frame shown, brought up to date.
        std::function<Rect()> client;
        // The program is given the command `line` at program time `ms`: it goes into the
        // recording (Recording::command).
        std::function<void(const std::string& line, std::int64_t ms)> command;
        // A comment line of the recorder, which takes no time.
        std::function<void(const std::string& line)> comment;
    };
    explicit LiveRecording(Hooks hooks);

    // An event as the window gives it at real time `came`; pointer positions are frame pixels,
    // `client` is the client area of the frame shown.
    void take(const Event& e, const Rect& client, Micros came);
    // The host took a key for itself (Alt+Enter, Ctrl+F5).
    void host_key() { recorder_.host_key(); }
    // The window has given all it had: a key press still waiting for its character is written.
    void flush() { recorder_.flush(); }
    // The user asked for a screenshot at real time `came`.
    void shot(Micros came);

    // Gives the program what was recorded, as far as the wait until `deadline` can take it:
    // comments and shots, then the events of one command, each to `out`. True when it gave one.
    bool give(ProgramClock& clock, Micros deadline, const std::function<void(const Event&)>& out);
    // Whether all that was recorded has been given.
    bool given_all() const { return recorded_.empty(); }

private:
    struct Recorded {
        enum class Kind : std::uint8_t { Command, Comment, Shot } kind = Kind::Command;
        std::string line;
        std::vector<ScriptStep> steps; // what the program is given for it
        Micros came = 0;               // real time
    };

    void recorded(const std::string& line);

    Hooks hooks_;
    ScriptRecorder recorder_;
    ScriptReader reader_;
    ScriptPointer pointer_;
    std::deque<Recorded> recorded_;
    Micros came_ = 0; // when the event the recorder is taking came
};

} // namespace host

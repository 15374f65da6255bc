// Plays the steps of a script against the waits of a program, by the script host's rules, on
// any host: the script host runs it on a virtual clock, a window or a page on real time paced
// by the program's time. The same script meets the program at the same points on all of them.
//
// Contract:
// - Program time is the time the program's waits asked for. It moves only in wait(): to the
//   deadline of a wait that ends without input, or to the time of the step that ends the wait.
// - A step is due at a wait when its time (the `wait` lines before it added up) is at most the
//   wait's deadline, or at most the program's time already. A wait runs the Wait, Shot and Sound
//   steps that are due, in order, and ends at the first Input step that is due: one input
//   command meets the program per wait, once it has done all it could with the one before.
// - Before program time moves on to a time, the host's `pass` hook is called with it: a host on
//   real time sleeps until then, so a script plays at the speed it was recorded.
// - A host gives the program nothing of its own between the steps (not in a poll, not in a
//   wait), or the program meets the script at other points than on the script host.
#pragma once

#include "host/host.h"
#include "host/script/script.h"
#include "host/script/wav.h"
#include "host/tone.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the text of a script holds, read once before the program starts: its last `sound`
// step, the first line that cannot be read, a recording's cut last line (0: none).
struct ScriptCheck {
    std::optional<ScriptStep> last_sound;
    std::optional<ScriptError> error;
    std::int64_t cut_line = 0;
};
ScriptCheck check_script(std::string_view text);

// check_script() for a host that runs a script file: a line that cannot be read stops the run
// before anything is done ("NAME:LINE: what is wrong", exit status 2), and a recording's cut
// last line is said once. Returns the script's last `sound` step, if it has one.
std::optional<ScriptStep> check_script_or_exit(std::string_view text, std::string_view name);

class ScriptPlayer {
public:
    // Plays `script`, checked by check_script_or_exit; its steps are made a line at a time as
    // the program goes (host/script/script.h).
    explicit ScriptPlayer(std::string script);
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    struct Hooks {
        // Program time is about to move on to `t` (later than now). False cuts the wait short
        // (the user closed the window): program time stays where it was.
        std::function<bool(Micros t)> pass;
        // A Shot or Sound step is due at program time `now`.
        std::function<void(const ScriptStep&, Micros now)> output;
    };

    enum class Outcome {
        Input,    // `input` is due: give its events to the program (see events())
        Deadline, // the wait reached its deadline
        Cut,      // `pass` cut the wait short
        End,      // every step has been played (the hosts then close the program)
    };
    struct Turn {
        Outcome outcome = Outcome::Deadline;
        Micros now = 0;                    // the program's time when the wait ends
        const ScriptStep* input = nullptr; // valid until the next call
    };

    // One wait of the program, from program time `now` until `deadline` (kForever: until a
    // step is due). After End, further calls return End at once, with `now` as it is.
    Turn wait(Micros now, Micros deadline, const Hooks& hooks);

    // The program has ended. What it never reached, read from the rest of the script: the
    // message to say ("NAME: the program ended before line 9 of the script; 'after.png' of line
    // 12 was not written") and whether a shot or sound was left unwritten; nothing when only
    // `wait` lines were left.
    struct Unplayed {
        std::string message;
        bool output_missing = false;
    };
    std::optional<Unplayed> unplayed(std::string_view name);

    // The run stops here (a shot could not be written): nothing is left unplayed.
    void stop() { stopped_ = true; }

private:
    std::string script_;
    ScriptSteps steps_;
    bool stopped_ = false;
    bool ended_ = false;
    Micros script_time_ = 0; // when the next step acts
};

// The pointer of a script: where its moves put it, in the frame.
class ScriptPointer {
public:
    // The events of an input step as the program gets them at program time `now`: a move placed
    // in the frame by `client` (the client area of the latest frame, asked for only for a move),
    // buttons where the pointer is.
    std::vector<Event> events(const ScriptStep& input, Micros now,
                              const std::function<Rect()>& client);

private:
    int x_ = 0, y_ = 0; // frame pixels
};

// What the speaker played, kept for the `sound` steps of a script: from time 0 up to the time
// of the last one (changes after that are never written, and are not kept).
class ScriptSound {
public:
    // `last_sound`: the script's last `sound` step (check_script_or_exit), if any.
    explicit ScriptSound(const std::optional<ScriptStep>& last_sound);

    // The speaker plays `hz` from program time `at` on (the host passes no time before now).
    void tone(double hz, Micros at);
    // Where the samples go: `count` samples from `source` written as `file`; "" or what went
    // wrong (write_wav of host/script/output_files.h on the desktop).
    using Writer = std::function<std::string(const std::string& file, std::int64_t count,
                                             const SampleSource& source)>;
    // Gives `write` the speaker from time 0 until program time `now`, for `step`, and returns
    // what it returns. After the last `sound` the timeline is let go.
    std::string write(const ScriptStep& step, Micros now, const Writer& write);

private:
    ToneTimeline timeline_;
    std::int64_t last_line_ = 0; // the line of the last `sound`, 0 without one
    Micros record_until_ = 0;    // its time
};

} // namespace host

// The script host: plays a script on a virtual clock. Time moves only while the program waits;
// each wait performs at most one input command, after running the shots and recordings due,
// so every command meets the program after it has done all it could with the one before.
#include "host/host.h"

#include "host/script/output_files.h"
#include "host/script/script.h"
#include "host/quoting.h"
#include "host/tone.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>

namespace host {

namespace {

// How long a program may keep running after the script ended and Close was sent.
constexpr Micros kGraceAfterEnd = 60'000'000;

// The exit status of a run whose program ended before a `shot` or `sound` of the script.
constexpr int kStatusNotWritten = 4;

// A script's client coordinate (any int) as a frame position: beyond the int range it
// saturates rather than overflows.
int in_frame(int client, int origin) {
    return static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{client} + origin, INT_MIN, INT_MAX));
}

class ScriptHost final : public Host {
public:
    // `last_sound` is the last `sound` step of the script, null without one.
    ScriptHost(std::string script, std::string name, const ScriptStep* last_sound)
        : script_(std::move(script)), steps_(script_), name_(std::move(name)) {
        if (last_sound) {
            last_sound_line_ = last_sound->line;
            record_until_ = last_sound->at;
        }
    }

    // The program has ended. A shot or recording it never reached fails the run: automation
    // must not take a missing file for success. Input it never read is only worth a warning.
    ~ScriptHost() override {
        if (stopped_)
            return;
        // The rest of the script is read for the first command and the first file not reached.
        std::int64_t first = 0, output_line = 0;
        std::string output;
        while (const ScriptStep* s = steps_.next()) {
            if (s->kind != ScriptStep::Kind::Wait && first == 0)
                first = s->line;
            if (s->kind == ScriptStep::Kind::Shot || s->kind == ScriptStep::Kind::Sound) {
                output = s->file;
                output_line = s->line;
                break;
            }
        }
        if (first == 0)
            return;
        std::string message =
            name_ + ": the program ended before line " + std::to_string(first) + " of the script";
        if (output_line)
            message += "; " + quoted(output) + " of line " + std::to_string(output_line) +
                       " was not written";
        std::fprintf(stderr, "%s\n", message.c_str());
        if (output_line) {
            // The process is already ending (the host goes with the program's statics): only
            // _Exit can still give it the status.
            std::fflush(nullptr);
            std::_Exit(kStatusNotWritten);
        }
    }

    Micros now() const override { return now_; }

    std::optional<Event> poll() override {
        if (queue_.empty())
            return std::nullopt;
        Event e = queue_.front();
        queue_.pop_front();
        return e;
    }

    bool wait(Micros deadline) override {
        if (!queue_.empty())
            return true;
        for (;;) {
            // The next step (or the end of the script) acts at the script time.
            if (script_time_ > now_) {
                if (deadline < script_time_) {
                    now_ = std::max(now_, deadline);
                    return false;
                }
                now_ = script_time_;
            }
            const ScriptStep* next = stopped_ ? nullptr : steps_.next();
            if (!next)
                break;
            const ScriptStep& step = *next;
            switch (step.kind) {
            case ScriptStep::Kind::Wait:
                script_time_ += step.duration;
                break;
            case ScriptStep::Kind::Shot:
                shot(step);
                break;
            case ScriptStep::Kind::Sound:
                sound(step);
                break;
            case ScriptStep::Kind::Input:
                deliver(step);
                return true;
            }
        }
        if (!end_sent_) {
            end_sent_ = true;
            end_time_ = now_;
            Event close; // Close is the default type
            close.time = now_;
            queue_.push_back(close);
            return true;
        }
        if (deadline > end_time_ + kGraceAfterEnd) {
            std::fprintf(stderr,
                         "%s: the program still runs 60 s after the end of the script; stopped\n",
                         name_.c_str());
            std::exit(3);
        }
        now_ = std::max(now_, deadline);
        return false;
    }

    void set_screen(std::function<void(Frame&)> render) override {
        render_ = std::move(render);
        damaged_ = true;
    }
    void damage() override { damaged_ = true; }

    // Only what a `sound` still to come will record is kept: changes from the time of the last
    // one on are never heard.
    void tone(double hz, Micros at) override {
        if (Micros t = std::max(at, now_); t < record_until_)
            timeline_.set(hz, t);
    }

    void set_cursor(const Cursor*) override {}
    void set_title(std::string_view) override {}

private:
    std::string script_; // the text, read a line at a time as the program goes
    ScriptSteps steps_;
    std::string name_;
    bool stopped_ = false; // a step failed: nothing more is done
    Micros now_ = 0, script_time_ = 0;
    std::deque<Event> queue_;
    std::function<void(Frame&)> render_;
    Frame frame_;
    bool damaged_ = true;
    ToneTimeline timeline_;
    std::int64_t last_sound_line_ = 0;  // the line of the last `sound`, 0 without one
    Micros record_until_ = 0;           // its time
    int pointer_x_ = 0, pointer_y_ = 0; // frame pixels
    bool end_sent_ = false;
    Micros end_time_ = 0;

    [[noreturn]] void fail(const ScriptStep& step, const std::string& message) {
        std::fprintf(stderr, "%s:%s: %s\n", name_.c_str(), std::to_string(step.line).c_str(),
                     message.c_str());
        stopped_ = true; // the run stops here: nothing is left undone
        std::exit(2);
    }

    // Brings the frame up to date with the screen; false when there is no screen yet.
    bool render() {
        if (!render_)
            return false;
        if (damaged_) {
            render_(frame_);
            damaged_ = false;
        }
        return true;
    }

    void deliver(const ScriptStep& step) {
        for (Event e : step.events) {
            e.time = now_;
            switch (e.type) {
            case Event::Type::MouseMove:
                render();
                pointer_x_ = in_frame(e.x, frame_.client.x);
                pointer_y_ = in_frame(e.y, frame_.client.y);
                [[fallthrough]];
            case Event::Type::MouseDown:
            case Event::Type::MouseUp:
                e.x = pointer_x_;
                e.y = pointer_y_;
                break;
            default:
                break;
            }
            queue_.push_back(e);
        }
    }

    void shot(const ScriptStep& step) {
        if (!render())
            fail(step, "no screen to take a shot of: the program has not shown one");
        if (std::string error = write_png(step.file, frame_); !error.empty())
            fail(step, error);
    }

    // Writes the speaker's output from time 0 as it is made. The parser refused a `sound` later
    // than a WAV file holds.
    void sound(const ScriptStep& step) {
        std::string error =
            write_wav(step.file, samples_before(now_), speaker_samples(timeline_.changes()));
        if (!error.empty())
            fail(step, error);
        if (step.line == last_sound_line_) {
            timeline_ = {}; // the last recording is made
            record_until_ = 0;
        }
    }
};

} // namespace

std::unique_ptr<Host> make_script_host(std::string script, std::string name) {
    name = shown(name);
    // The whole script is read once before the program starts, so that a line that cannot be
    // read stops the run before anything is done, and the host knows until when the speaker is
    // to be kept; the steps are made again, a line at a time, as the program goes.
    std::optional<ScriptStep> last_sound;
    std::int64_t cut = 0;
    {
        ScriptSteps check(script); // its steps are let go before the play makes them again
        while (const ScriptStep* step = check.next())
            if (step->kind == ScriptStep::Kind::Sound)
                last_sound = *step;
        if (const auto& error = check.error()) {
            std::fprintf(stderr, "%s:%s: %s\n", name.c_str(), std::to_string(error->line).c_str(),
                         error->message.c_str());
            std::exit(2);
        }
        cut = check.cut_line();
    }
    if (cut)
        std::fprintf(stderr,
                     "%s:%s: the recording's last line was cut short (the recording was "
                     "interrupted); it is played up to line %s\n",
                     name.c_str(), std::to_string(cut).c_str(), std::to_string(cut - 1).c_str());
    return std::make_unique<ScriptHost>(std::move(script), std::move(name),
                                        last_sound ? &*last_sound : nullptr);
}

} // namespace host

// The script host: plays a script on a virtual clock. Time moves only while the program waits;
// each wait performs at most one input command, after running the shots and recordings due,
// so every command meets the program after it has done all it could with the one before.
#include "host/host.h"

#include "host/quoting.h"
#include "host/script/output_files.h"
#include "host/script/script.h"
#include "host/script/script_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

namespace host {

namespace {

// How long a program may keep running after the script ended and Close was sent.
constexpr Micros kGraceAfterEnd = 60'000'000;

// The exit status of a run whose program ended before a `shot` or `sound` of the script.
constexpr int kStatusNotWritten = 4;

class ScriptHost final : public Host {
public:
    ScriptHost(std::string script, std::string name, const std::optional<ScriptStep>& last_sound)
        : sound_(last_sound), player_(std::move(script)), name_(std::move(name)) {}

    // The program has ended. A shot or recording it never reached fails the run: automation
    // must not take a missing file for success. Input it never read is only worth a warning.
    ~ScriptHost() override {
        auto unplayed = player_.unplayed(name_);
        if (!unplayed)
            return;
        std::fprintf(stderr, "%s\n", unplayed->message.c_str());
        if (unplayed->output_missing) {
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
        ScriptPlayer::Turn turn = player_.wait(now_, deadline, hooks_);
        now_ = turn.now;
        switch (turn.outcome) {
        case ScriptPlayer::Outcome::Input:
            for (const Event& e : pointer_.events(*turn.input, now_, [this] {
                     render();
                     return frame_.client;
                 }))
                queue_.push_back(e);
            return true;
        case ScriptPlayer::Outcome::Deadline:
        case ScriptPlayer::Outcome::Cut:
            return false;
        case ScriptPlayer::Outcome::End:
            break;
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

    void tone(double hz, Micros at) override { sound_.tone(hz, std::max(at, now_)); }

    void set_cursor(const Cursor*) override {}
    void set_title(std::string_view) override {}

private:
    ScriptSound sound_;
    ScriptPlayer player_;
    ScriptPointer pointer_;
    std::string name_;
    Micros now_ = 0;
    std::deque<Event> queue_;
    std::function<void(Frame&)> render_;
    Frame frame_;
    bool damaged_ = true;
    bool end_sent_ = false;
    Micros end_time_ = 0;
    // Virtual time passes at once; the outputs are written as the steps come.
    const ScriptPlayer::Hooks hooks_{
        [](Micros) { return true; },
        [this](const ScriptStep& step, Micros now) { output(step, now); }};

    [[noreturn]] void fail(const ScriptStep& step, const std::string& message) {
        std::fprintf(stderr, "%s:%s: %s\n", name_.c_str(), std::to_string(step.line).c_str(),
                     message.c_str());
        player_.stop(); // the run stops here: nothing is left undone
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

    void output(const ScriptStep& step, Micros now) {
        std::string error;
        if (step.kind == ScriptStep::Kind::Shot) {
            if (!render())
                fail(step, "no screen to take a shot of: the program has not shown one");
            error = write_png(step.file, frame_);
        } else {
            // The reading refused a `sound` later than a WAV file holds.
            error = sound_.write(step, now, write_wav);
        }
        if (!error.empty())
            fail(step, error);
    }
};

} // namespace

std::unique_ptr<Host> make_script_host(std::string script, std::string name) {
    // The whole script is read once before the program starts, so that a line that cannot be
    // read stops the run before anything is done, and the host knows until when the speaker is
    // to be kept; the steps are made again, a line at a time, as the program goes.
    std::optional<ScriptStep> last_sound = check_script_or_exit(script, name);
    return std::make_unique<ScriptHost>(std::move(script), shown(name), last_sound);
}

} // namespace host

// The script host: plays a script on a virtual clock. Time moves only while the program waits;
// each wait performs at most one input command, after running the shots and recordings due,
// so every command meets the program after it has done all it could with the one before.
#include "host/host.h"

#include "host/output_files.h"
#include "host/script.h"
#include "host/tone.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace host {

namespace {

// How long a program may keep running after the script ended and Close was sent.
constexpr Micros kGraceAfterEnd = 60'000'000;

// A script's client coordinate (any int) as a frame position: beyond the int range it
// saturates rather than overflows.
int in_frame(int client, int origin) {
    return static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{client} + origin, INT_MIN, INT_MAX));
}

class ScriptHost final : public Host {
public:
    ScriptHost(std::vector<ScriptStep> steps, std::string name)
        : steps_(std::move(steps)), name_(std::move(name)) {}

    ~ScriptHost() override {
        for (std::size_t i = next_; i < steps_.size(); ++i)
            if (steps_[i].kind != ScriptStep::Kind::Wait) {
                std::fprintf(stderr, "%s: the program ended before line %d of the script\n",
                             name_.c_str(), steps_[i].line);
                break;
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
            if (next_ == steps_.size())
                break;
            const ScriptStep& step = steps_[next_++];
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

    void tone(double hz, Micros at) override { timeline_.set(hz, std::max(at, now_)); }

    void set_cursor(const Cursor*) override {}
    void set_title(std::string_view) override {}

private:
    std::vector<ScriptStep> steps_;
    std::string name_;
    std::size_t next_ = 0;
    Micros now_ = 0, script_time_ = 0;
    std::deque<Event> queue_;
    std::function<void(Frame&)> render_;
    Frame frame_;
    bool damaged_ = true;
    ToneTimeline timeline_;
    int pointer_x_ = 0, pointer_y_ = 0; // frame pixels
    bool end_sent_ = false;
    Micros end_time_ = 0;

    [[noreturn]] void fail(const ScriptStep& step, const std::string& message) {
        std::fprintf(stderr, "%s:%d: %s\n", name_.c_str(), step.line, message.c_str());
        next_ = steps_.size(); // the run stops here: nothing is left undone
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

    void sound(const ScriptStep& step) {
        // Refused before the samples are made: they would take more memory than the file holds.
        if (samples_before(now_) > kMaxWavSamples)
            fail(step, "sound: the speaker output since time 0 is too long for a WAV file "
                       "(at most 13 h 31 min)");
        std::vector<std::int16_t> samples = record(timeline_, now_);
        if (std::string error = write_wav(step.file, samples); !error.empty())
            fail(step, error);
    }
};

} // namespace

std::unique_ptr<Host> make_script_host(std::string script, std::string name) {
    ParsedScript parsed = parse_script(script);
    if (parsed.error) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), parsed.error->line,
                     parsed.error->message.c_str());
        std::exit(2);
    }
    return std::make_unique<ScriptHost>(std::move(parsed.steps), std::move(name));
}

} // namespace host

/*
 * Reads a script twice: once to find errors and the last sound, then step by step as the program
 * runs. Each wait moves a script clock, hands shots and sounds to a hook and stops at input, whose
 * events the pointer code then places in the frame. When the program ends, the same step source
 * tells what was never reached.
 */
#include "host/script/script_player.h"

#include "host/quoting.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// A script's client coordinate (any int) as a frame position: beyond the int range it
// saturates rather than overflows.
int in_frame(int client, int origin) {
    // The sum is made in 64 bits: INT_MAX with origin 10 would overflow an int, but here gives
    // INT_MAX.
    return static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{client} + origin, INT_MIN, INT_MAX));
}

} // namespace

ScriptCheck check_script(std::string_view text) {
    ScriptCheck check;
    ScriptSteps steps(text);
    // The step is copied because the pointer is valid only until the next call. The loop must run
    // out before the error and cut line are known.
    while (const ScriptStep* step = steps.next())
        if (step->kind == ScriptStep::Kind::Sound)
            check.last_sound = *step;
    check.error = steps.error();
    check.cut_line = steps.cut_line();
    return check;
}

std::optional<ScriptStep> check_script_or_exit(std::string_view text, std::string_view name) {
    ScriptCheck check = check_script(text);
    const std::string shown_name = shown(name);
    if (const auto& error = check.error) {
        std::fprintf(stderr, "%s:%s: %s\n", shown_name.c_str(), std::to_string(error->line).c_str(),
                     error->message.c_str());
        std::exit(2);
    }
    if (std::int64_t cut = check.cut_line)
        std::fprintf(stderr,
                     "%s:%s: the recording's last line was cut short (the recording was "
                     "interrupted); it is played up to line %s\n",
                     shown_name.c_str(), std::to_string(cut).c_str(),
                     std::to_string(cut - 1).c_str());
    return check.last_sound;
}

// steps_ keeps a view into script_, so script_ must be declared, and so built, first.
ScriptPlayer::ScriptPlayer(std::string script) : script_(std::move(script)), steps_(script_) {}

ScriptPlayer::Turn ScriptPlayer::wait(Micros now, Micros deadline, const Hooks& hooks) {
    for (;;) {
        // The next step (or the end of the script) acts at the script time.
        if (script_time_ > now) {
            // With now 100, script time 300 and deadline 500, time moves to 300 and the step runs;
            // with deadline 200 the wait ends at 200 and the step stays for a later wait.
            Micros until = std::min(deadline, script_time_);
            if (until > now && !hooks.pass(until))
                return {Outcome::Cut, now, nullptr};
            now = std::max(now, until);
            if (deadline < script_time_)
                return {Outcome::Deadline, now, nullptr};
        }
        // Taking a step uses it up, so the deadline is tested before this; a deadline equal to the
        // script time still lets the step run.
        const ScriptStep* next = stopped_ || ended_ ? nullptr : steps_.next();
        if (!next) {
            ended_ = true;
            return {Outcome::End, now, nullptr};
        }
        const ScriptStep& step = *next;
        switch (step.kind) {
        case ScriptStep::Kind::Wait:
            // Added to the script's clock, not to now, so a late program does not shift later
            // steps: 300 plus 100 is 400 even when now is 350.
            script_time_ += step.duration;
            break;
        case ScriptStep::Kind::Shot:
        case ScriptStep::Kind::Sound:
            hooks.output(step, now);
            break;
        case ScriptStep::Kind::Input:
            return {Outcome::Input, now, &step};
        }
    }
}

std::vector<Event> ScriptPointer::events(const ScriptStep& input, Micros now,
                                         const std::function<Rect()>& client) {
    std::vector<Event> out;
    for (Event e : input.events) {
        e.time = now;
        switch (e.type) {
        case Event::Type::MouseMove: {
            // The position is stored in frame pixels: client x 5 in an area at 20 gives 25, which
            // later button events reuse even if the area moves.
            Rect c = client();
            x_ = in_frame(e.x, c.x);
            y_ = in_frame(e.y, c.y);
            [[fallthrough]];
        }
        case Event::Type::MouseDown:
        case Event::Type::MouseUp:
            e.x = x_;
            e.y = y_;
            break;
        default:
            break;
        }
        out.push_back(e);
    }
    return out;
}

std::optional<ScriptPlayer::Unplayed> ScriptPlayer::unplayed(std::string_view name) {
    if (stopped_ || ended_)
        return std::nullopt;
    std::int64_t first = 0;
    const ScriptStep* output = nullptr;
    // Steps already taken by wait() do not come again. Stopping at the first output keeps its
    // pointer valid for the message below.
    while (const ScriptStep* s = steps_.next()) {
        if (s->kind != ScriptStep::Kind::Wait && first == 0)
            first = s->line;
        if (s->kind == ScriptStep::Kind::Shot || s->kind == ScriptStep::Kind::Sound) {
            output = s;
            break;
        }
    }
    ended_ = true;
    if (first == 0)
        return std::nullopt;
    Unplayed u;
    u.message = std::string(name) + ": the program ended before line " + std::to_string(first) +
                " of the script";
    if (output) {
        u.message += "; " + quoted(output->file) + " of line " + std::to_string(output->line) +
                     " was not written";
        u.output_missing = true;
    }
    return u;
}

ScriptSound::ScriptSound(const std::optional<ScriptStep>& last_sound) {
    if (last_sound) {
        last_line_ = last_sound->line;
        record_until_ = last_sound->at;
    }
}

void ScriptSound::tone(double hz, Micros at) {
    // Without a sound step record_until_ is 0, so no tone from time 0 on is kept.
    if (at < record_until_)
        timeline_.set(hz, at);
}

std::string ScriptSound::write(const ScriptStep& step, Micros now, const Writer& write) {
    std::string error = write(step.file, samples_before(now), speaker_samples(timeline_.changes()));
    // Matching by line works because a line holds one command. Zeroing the limit makes tone() drop
    // later changes, even when the write failed.
    if (step.line == last_line_) {
        timeline_ = {}; // the last recording is made
        record_until_ = 0;
    }
    return error;
}

} // namespace host

/*
 * Queues the user's input as script lines and hands it out when a wait has room for it. Events go
 * through the recorder, whose callback parses each line into steps and appends it; give takes
 * entries from the front, so arrival order is kept. came_ carries the arrival time to that
 * callback and must be set before the recorder runs.
 */
#include "host/script/live_recording.h"

#include "host/quoting.h"

#include <cstdio>

namespace host {

LiveRecording::LiveRecording(Hooks hooks)
    : hooks_(std::move(hooks)), recorder_([this](const std::string& line) { recorded(line); }) {}

void LiveRecording::take(const Event& e, const Rect& client, Micros came) {
    came_ = came;
    recorder_.take(e, client);
}

void LiveRecording::shot(Micros came) {
    // A key press the recorder still holds is queued ahead of the shot this way.
    recorder_.flush();
    Recorded r;
    r.kind = Recorded::Kind::Shot;
    r.came = came;
    recorded_.push_back(std::move(r));
}

// A line the recorder made of the user's input, read back into what the program is given.
// Of a run of moves not yet given only the last is kept: the program would see no other.
void LiveRecording::recorded(const std::string& line) {
    Recorded r;
    r.line = line;
    r.came = came_;
    if (line.starts_with("#")) {
        r.kind = Recorded::Kind::Comment;
    } else if (auto error = reader_.read(line)) {
        std::fprintf(stderr, "%s: the recording left out %s: %s\n", program_name().c_str(),
                     quoted(line).c_str(), error->message.c_str());
        // Dropped here, the line reaches neither the program nor the recording.
        return;
    } else {
        r.steps = reader_.take_steps();
    }
    auto is_move = [](const Recorded& x) { return x.line.starts_with("move "); };
    // Only the last entry is compared, so a shot between two moves keeps both.
    if (!recorded_.empty() && is_move(recorded_.back()) && is_move(r))
        recorded_.back() = std::move(r);
    else
        recorded_.push_back(std::move(r));
}

bool LiveRecording::give(ProgramClock& clock, Micros deadline,
                         const std::function<void(const Event&)>& out) {
    while (!recorded_.empty()) {
        Recorded& r = recorded_.front();
        if (r.kind == Recorded::Kind::Comment) {
            hooks_.comment(r.line);
            recorded_.pop_front();
            continue;
        }
        auto ms = clock.stamp(r.came, deadline);
        // The entry stays in front and holds back all behind it until a later wait.
        if (!ms)
            return false;
        if (r.kind == Recorded::Kind::Shot) {
            // Without a name the shot is dropped and the clock stays put.
            if (std::string name = hooks_.shot(); !name.empty()) {
                clock.given(*ms);
                hooks_.command("shot " + name, *ms);
            }
            recorded_.pop_front();
            continue;
        }
        // The clock moves first because the events below are made with clock.now().
        clock.given(*ms);
        hooks_.command(r.line, *ms);
        for (const ScriptStep& step : r.steps)
            for (const Event& e : pointer_.events(step, clock.now(), hooks_.client))
                out(e);
        recorded_.pop_front();
        return true;
    }
    return false;
}

} // namespace host

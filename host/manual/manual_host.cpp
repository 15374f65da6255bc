/*
 * Implements a host whose clock moves only when told to. Events wait in one queue sorted by time;
 * wait() moves the clock to the first one due, and poll() then hands it over. The typing helpers
 * all go through queue(), whose ordering keeps their sequences intact.
 */
#include "host/manual/manual_host.h"

#include "host/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host {

ManualHost& ManualHost::install(WhenIdle when_idle) {
    auto owned = std::make_unique<ManualHost>(when_idle);
    // Taken before the move: ownership goes to host::install, so the reference is good only until
    // another host is installed.
    ManualHost& h = *owned;
    host::install(std::move(owned));
    return h;
}

std::optional<Event> ManualHost::poll() {
    if (queue_.empty() || queue_.front().time > clock_)
        return std::nullopt;
    Event e = queue_.front();
    queue_.pop_front();
    return e;
}

bool ManualHost::wait(Micros deadline) {
    ++wait_count_;
    last_deadline_ = deadline;
    // Evaluated again after the idle hook, which may have queued input. With kForever, whatever is
    // queued counts as due.
    const auto due = [&] { return !queue_.empty() && queue_.front().time <= deadline; };
    if (due() || (on_idle_ && on_idle_(deadline))) {
        if (due())
            advance_to(queue_.front().time);
        return true;
    }
    if (deadline != kForever) {
        advance_to(deadline);
        return false;
    }
    switch (when_idle_) {
    case WhenIdle::Close:
        // Stamped with the current time, so the next poll() can return it without the clock
        // moving.
        close(clock_);
        return true;
    case WhenIdle::Abort:
        std::fprintf(stderr, "manual host: the program waits for input that the test never "
                             "queued\n");
        std::abort();
    case WhenIdle::Return:
        break;
    }
    return false;
}

void ManualHost::queue(Event e) {
    e.time = std::max(e.time, clock_);
    // upper_bound places an event behind those of equal time: with 5, 5, 8 queued, a new 5 goes
    // third. press() and type() rely on this to keep down, text, up in order at one time.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), e.time,
                               [](Micros t, const Event& q) { return t < q.time; });
    queue_.insert(at, e);
}

void ManualHost::key_down(Key key, Micros at) {
    queue({.type = Event::Type::KeyDown, .key = key, .time = at});
}

void ManualHost::key_up(Key key, Micros at) {
    queue({.type = Event::Type::KeyUp, .key = key, .time = at});
}

void ManualHost::press(Key key, char32_t typed, Micros at) {
    key_down(key, at);
    if (typed)
        queue({.type = Event::Type::Text, .codepoint = typed, .time = at});
    key_up(key, at);
}

void ManualHost::type(std::u32string_view text, Micros at) {
    for (char32_t c : text) {
        const auto stroke = us_key_for(c);
        if (!stroke) {
            queue({.type = Event::Type::Text, .codepoint = c, .time = at});
            continue;
        }
        if (stroke->shift)
            key_down(Key::LShift, at);
        // Tab is pressed as a key but sends no Text.
        press(stroke->key, c == U'\t' ? 0 : c, at);
        if (stroke->shift)
            key_up(Key::LShift, at);
    }
}

void ManualHost::close(Micros at) {
    queue({.type = Event::Type::Close, .time = at});
}

void ManualHost::advance_to(Micros t) {
    clock_ = std::max(clock_, t);
}

void ManualHost::clear() {
    queue_.clear();
    tones_.clear();
    wait_count_ = 0;
    damage_count_ = 0;
}

Frame ManualHost::frame() const {
    Frame f;
    if (render_)
        render_(f);
    return f;
}

} // namespace host

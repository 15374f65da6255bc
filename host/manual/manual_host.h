// The manual host: a headless host driven by hand, for the unit tests, soak tests and
// benchmarks of the stand-ins and programs. The test queues the events with the time they
// arrive; the clock is virtual and moves only in wait() (to the next event due, or to the
// deadline) or when the test moves it. What the stand-in gives the host is recorded: tones,
// damage, title, cursor, and the waits.
//
// Limits: no window, no sound and no real time; the screen is rendered only when the test asks
// for a frame. It makes no events of its own: no key repeat, no Text for a key unless the test
// queues it (type() does, for a US keyboard, as the script host does), no pointer positions
// outside what the test gives. One thread.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ManualHost final : public Host {
public:
    // What a wait without a deadline does when nothing is queued and the idle hook has not
    // acted: no event will ever come.
    enum class WhenIdle : std::uint8_t {
        Close,  // queues Close now and returns true: the user closes the window, as at the end
                // of a script
        Abort,  // a fault of the test: says so on standard error and aborts the process
        Return, // returns false at once, the clock unmoved
    };

    struct Tone {
        double hz;
        Micros at;
        bool operator==(const Tone&) const = default;
    };

    explicit ManualHost(WhenIdle when_idle) : when_idle_(when_idle) {}

    // Makes a fresh manual host the host of this process (host::install) and returns it.
    static ManualHost& install(WhenIdle when_idle);

    Micros now() const override { return clock_; }
    // The first queued event, once its time has come.
    std::optional<Event> poll() override;
    // True at once when an event is due by `deadline` (the clock moves to its time). Otherwise
    // the idle hook may act; then the clock moves to `deadline`, or without a deadline
    // WhenIdle decides.
    bool wait(Micros deadline) override;
    void set_screen(std::function<void(Frame&)> render) override { render_ = std::move(render); }
    void damage() override { ++damage_count_; }
    void tone(double hz, Micros at) override { tones_.push_back({hz, at}); }
    void set_cursor(const Cursor* cursor) override { cursor_ = cursor; }
    void set_title(std::string_view title) override { title_ = title; }

    // The test's side. Events go into the queue in time order, after those of the same time;
    // one dated before now arrives now.
    void queue(Event e);
    void key_down(Key key, Micros at);
    void key_up(Key key, Micros at);
    // A key pressed and released at `at`, typing `typed` in between (0: nothing).
    void press(Key key, char32_t typed, Micros at);
    // `text` typed at `at` on a US keyboard, as the script host types it: each character's key
    // pressed and released (Shift around it where the character needs it) with its Text; a
    // character that no US key types arrives as Text alone.
    void type(std::u32string_view text, Micros at);
    void close(Micros at);
    // Moves the clock on to `t`; it never goes back.
    void advance_to(Micros t);
    // Called by wait() when no event is due by its deadline, with that deadline; it may move
    // the clock and queue input (a random user's next action). When it returns true (it acted),
    // wait() returns true at once.
    void on_idle(std::function<bool(Micros deadline)> hook) { on_idle_ = std::move(hook); }
    // Drops the queued events and what has been recorded; the clock and the screen stay.
    void clear();

    // The screen as the stand-in renders it now; an empty frame before it has given one.
    Frame frame() const;
    bool has_screen() const { return static_cast<bool>(render_); }
    const std::vector<Tone>& tones() const { return tones_; }
    int wait_count() const { return wait_count_; }
    Micros last_deadline() const { return last_deadline_; }
    int damage_count() const { return damage_count_; }
    const std::string& title() const { return title_; }
    const Cursor* cursor() const { return cursor_; }

private:
    WhenIdle when_idle_;
    Micros clock_ = 0;
    std::deque<Event> queue_;
    std::function<bool(Micros)> on_idle_;
    std::function<void(Frame&)> render_;
    std::vector<Tone> tones_;
    int wait_count_ = 0;
    Micros last_deadline_ = 0;
    int damage_count_ = 0;
    std::string title_;
    const Cursor* cursor_ = nullptr;
};

} // namespace host

// A host for the PC stand-in's tests: a virtual clock, events queued with their times, and a
// record of the tones, damage and title the stand-in gives it. wait() moves the clock to the
// next event or the deadline; with nothing queued and no deadline it closes the window, as
// the script host does at the end of its script.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "pc/machine.h"

namespace pc_test {

class FakeHost : public host::Host {
public:
    struct Tone {
        double hz;
        host::Micros at;
        bool operator==(const Tone&) const = default;
    };

    host::Micros clock = 0;
    std::deque<host::Event> queue; // in time order
    std::vector<Tone> tones;
    std::vector<host::Micros> waits; // the deadline of every wait
    int damage_count = 0;
    std::string title;
    std::function<void(host::Frame&)> render;

    host::Micros now() const override { return clock; }

    std::optional<host::Event> poll() override {
        if (queue.empty() || queue.front().time > clock)
            return std::nullopt;
        host::Event e = queue.front();
        queue.pop_front();
        return e;
    }

    bool wait(host::Micros deadline) override {
        waits.push_back(deadline);
        if (!queue.empty() && queue.front().time <= deadline) {
            clock = std::max(clock, queue.front().time);
            return true;
        }
        if (queue.empty() && deadline == host::kForever) {
            close(clock);
            return true;
        }
        clock = std::max(clock, deadline);
        return false;
    }

    void set_screen(std::function<void(host::Frame&)> r) override { render = std::move(r); }
    void damage() override { ++damage_count; }
    void tone(double hz, host::Micros at) override { tones.push_back({hz, at}); }
    void set_cursor(const host::Cursor*) override {}
    void set_title(std::string_view t) override { title = t; }

    // Queue helpers; times are absolute on the host clock.
    void key_down(host::Key key, host::Micros at) {
        push({host::Event::Type::KeyDown, key, false, 0, {}, 0, 0, at});
    }
    void key_up(host::Key key, host::Micros at) {
        push({host::Event::Type::KeyUp, key, false, 0, {}, 0, 0, at});
    }
    void text(char32_t c, host::Micros at) {
        push({host::Event::Type::Text, host::Key::Unknown, false, c, {}, 0, 0, at});
    }
    void close(host::Micros at) {
        push({host::Event::Type::Close, host::Key::Unknown, false, 0, {}, 0, 0, at});
    }
    // A key pressed and released at `at`, typing `typed` (0: nothing).
    void press(host::Key key, char32_t typed, host::Micros at) {
        key_down(key, at);
        if (typed)
            text(typed, at);
        key_up(key, at);
    }
    // Letters, digits, space and a few signs of the US layout, each a press at `at`.
    void type(std::u32string_view s, host::Micros at) {
        for (char32_t c : s)
            press(key_of(c), c, at);
    }

    host::Frame shot() {
        host::Frame f;
        render(f);
        return f;
    }

    static host::Key key_of(char32_t c) {
        using K = host::Key;
        if (c >= 'a' && c <= 'z')
            return K(int(K::A) + int(c - 'a'));
        if (c >= 'A' && c <= 'Z')
            return K(int(K::A) + int(c - 'A'));
        if (c >= '1' && c <= '9')
            return K(int(K::D1) + int(c - '1'));
        switch (c) {
        case '0':
            return K::D0;
        case ' ':
            return K::Space;
        case '(':
            return K::D9;
        case ')':
            return K::D0;
        case '*':
            return K::D8;
        case '-':
            return K::Minus;
        case '+':
            return K::Equals;
        case '.':
            return K::Period;
        default:
            return K::Unknown;
        }
    }

private:
    void push(host::Event e) {
        auto at = std::upper_bound(queue.begin(), queue.end(), e.time,
                                   [](host::Micros t, const host::Event& q) { return t < q.time; });
        queue.insert(at, e);
    }
};

// Installs a fresh fake host and switches the PC on afresh; returns the host.
inline FakeHost& install_fake_host() {
    auto fake = std::make_unique<FakeHost>();
    FakeHost& h = *fake;
    host::install(std::move(fake));
    pc::power_on();
    return h;
}

} // namespace pc_test

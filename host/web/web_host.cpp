// The web host. The browser side (web_host.js beside it, bundled into each program's script) queues
// the canvas's keyboard and mouse events, wakes a waiting program, puts frames on the canvas and
// plays the speaker through Web Audio. A wait is an asynchronous import run under Asyncify: the
// program's stack is set aside while the browser runs, so the programs keep their blocking loops,
// and a program waiting for input costs no CPU (nothing runs until an event or its deadline).
#include "host/web/web_host.h"

#include "host/paced_host.h"
#include "host/quoting.h"
#include "host/tone.h"
#include "host/web/web_keys.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

namespace {

// One input event as web_host.js hands it over (it writes these fields by offset).
struct RawEvent {
    std::int32_t type; // RawType
    std::int32_t repeat;
    std::int32_t codepoint;
    std::int32_t button; // MouseEvent.button: 0 left, 1 middle, 2 right
    std::int32_t x, y;   // canvas pixels
    double time;         // performance.now(), milliseconds
    char code[32];       // KeyboardEvent.code
};
static_assert(offsetof(RawEvent, time) == 24 && offsetof(RawEvent, code) == 32);

enum RawType : std::int32_t { kKeyDown = 1, kKeyUp, kText, kMove, kMouseDown, kMouseUp };

// The longest the page may go between frames while the screen keeps changing.
constexpr Micros kRefresh = 1'000'000 / 60;

} // namespace

} // namespace host

// The browser side; each returns at once except web_block.
EM_JS(int, web_open, (double start_ms, int width, int height, double aspect),
      { return RetroHost.open(start_ms, width, height, aspect); });
EM_JS(int, web_take_event, (host::RawEvent * out), { return RetroHost.takeEvent(out); });
// Resolves when an input event is queued or performance.now() reaches `until_ms` (negative: no
// deadline).
EM_ASYNC_JS(void, web_block, (double until_ms), { await RetroHost.block(until_ms); });
EM_JS(void, web_present,
      (const std::uint8_t* rgba, int width, int height, double aspect, int cx, int cy, int cw,
       int ch),
      { RetroHost.present(rgba, width, height, aspect, cx, cy, cw, ch); });
EM_JS(void, web_tone, (double hz, double at_us), { RetroHost.tone(hz, at_us); });
EM_JS(void, web_cursor, (const std::uint8_t* rgba, int width, int height, int hot_x, int hot_y),
      { RetroHost.setCursor(rgba, width, height, hot_x, hot_y); });
EM_JS(void, web_title, (const char* title), { RetroHost.setTitle(UTF8ToString(title)); });

namespace host {

namespace {

Button button_of(std::int32_t b) {
    return b == 2 ? Button::Right : b == 1 ? Button::Middle : Button::Left;
}

// A pointer image as RGBA: transparent, black, white; a pixel that inverts the screen shows
// black, as the browser has no inverting cursor. Empty for a cursor that is not usable().
std::vector<std::uint8_t> cursor_rgba(const Cursor& c) {
    if (!usable(c))
        return {};
    const std::size_t stride = std::size_t(c.width + 7) / 8;
    std::vector<std::uint8_t> out(std::size_t(c.width) * std::size_t(c.height) * 4, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::size_t byte = std::size_t(y) * stride + std::size_t(x / 8);
            const int bit = 0x80 >> (x % 8);
            const bool a = c.and_mask[byte] & bit, o = c.xor_mask[byte] & bit;
            if (a && !o)
                continue;
            std::uint8_t* p = &out[(std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4];
            const std::uint8_t v = !a && o ? 255 : 0;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return out;
}

class WebHost final : public PacedHost {
public:
    explicit WebHost(ScreenSize size)
        : PacedHost(kRefresh), size_(size), start_ms_(emscripten_get_now()) {}

    bool open() { return web_open(start_ms_, size_.width, size_.height, size_.pixel_aspect); }

    Micros now() const override {
        seen_ = to_host(emscripten_get_now());
        return seen_;
    }

    std::optional<Event> poll() override {
        take_events();
        return next_event();
    }

    void set_screen(std::function<void(Frame&)> render) override {
        render_ = std::move(render);
        damaged_ = true;
    }
    void damage() override { damaged_ = true; }

    void tone(double hz, Micros at) override {
        // Earlier than the clock the program last read counts as then. (Not as now: the
        // browser's clock moves in steps of 0.1 ms, and a tone timed from one reading would
        // lose a step to the next.)
        // The page keeps the timeline, by ToneTimeline's rules, of what the desktop would sound.
        web_tone(audible_hz(hz), double(std::max(at, seen_)));
    }

    void set_cursor(const Cursor* cursor) override {
        std::vector<std::uint8_t> rgba;
        if (cursor)
            rgba = cursor_rgba(*cursor);
        if (rgba.empty())
            web_cursor(nullptr, 0, 0, 0, 0);
        else
            web_cursor(rgba.data(), cursor->width, cursor->height,
                       std::clamp(cursor->hot_x, 0, cursor->width - 1),
                       std::clamp(cursor->hot_y, 0, cursor->height - 1));
    }

    void set_title(std::string_view title) override { web_title(std::string(title).c_str()); }

private:
    ScreenSize size_;
    double start_ms_;         // performance.now() when the host opened
    mutable Micros seen_ = 0; // the clock as now() last returned it
    std::function<void(Frame&)> render_;
    Frame frame_;
    std::vector<std::uint8_t> rgba_;
    bool damaged_ = true;

    // Rounded, so that the page's time for a host time (as a deadline) reads back as that time.
    Micros to_host(double ms) const { return std::llround((ms - start_ms_) * 1000.0); }

    bool presentation_pending() const override { return damaged_ && render_; }

    void show_frame() override {
        render_(frame_);
        damaged_ = false;
        const Frame& f = frame_;
        if (!usable(f))
            return; // not a frame: keep showing the last one
        rgba_.resize(f.pixels.size() * 4);
        for (std::size_t i = 0; i < f.pixels.size(); ++i) {
            const std::uint32_t p = f.pixels[i];
            rgba_[4 * i] = std::uint8_t(p >> 16);
            rgba_[4 * i + 1] = std::uint8_t(p >> 8);
            rgba_[4 * i + 2] = std::uint8_t(p);
            rgba_[4 * i + 3] = 255;
        }
        Rect c =
            f.client.width > 0 && f.client.height > 0 ? f.client : Rect{0, 0, f.width, f.height};
        web_present(rgba_.data(), f.width, f.height, f.pixel_aspect, c.x, c.y, c.width, c.height);
    }

    void block(Micros until) override {
        web_block(until == kForever ? -1.0 : start_ms_ + double(until) / 1000.0);
    }

    void take_events() override {
        RawEvent raw;
        while (web_take_event(&raw)) {
            Event e;
            e.time = to_host(raw.time);
            e.repeat = raw.repeat != 0;
            switch (raw.type) {
            case kKeyDown:
            case kKeyUp:
                e.type = raw.type == kKeyDown ? Event::Type::KeyDown : Event::Type::KeyUp;
                raw.code[sizeof raw.code - 1] = '\0';
                e.key = key_from_code(raw.code);
                if (e.key == Key::Unknown)
                    continue;
                break;
            case kText:
                e.type = Event::Type::Text;
                e.codepoint = char32_t(raw.codepoint);
                break;
            case kMove:
            case kMouseDown:
            case kMouseUp:
                e.type = raw.type == kMove        ? Event::Type::MouseMove
                         : raw.type == kMouseDown ? Event::Type::MouseDown
                                                  : Event::Type::MouseUp;
                e.button = button_of(raw.button);
                e.x = raw.x;
                e.y = raw.y;
                break;
            default:
                continue;
            }
            queue(e);
        }
    }
};

} // namespace

std::unique_ptr<Host> make_web_host(std::string_view title, ScreenSize size) {
    auto host = std::make_unique<WebHost>(size);
    if (!host->open()) {
        std::fprintf(stderr,
                     "%s: cannot show the screen: the page has no canvas with id 'screen'\n",
                     program_name().c_str());
        return nullptr;
    }
    host->set_title(title);
    return host;
}

} // namespace host

// The web host. The browser side (web_host.js beside it, bundled into each program's script) queues
// the canvas's keyboard and pointer events, wakes a waiting program, puts frames on the canvas and
// plays the speaker through Web Audio. A wait is an asynchronous import run under Asyncify: the
// program's stack is set aside while the browser runs, so the programs keep their blocking loops,
// and a program waiting for input costs no CPU (nothing runs until an event or its deadline).
// The picture over the canvas is scaled here, by the desktop window's own rules and scaler.
#include "host/web/web_host.h"

#include "host/paced_host.h"
#include "host/presentation.h"
#include "host/quoting.h"
#include "host/tone.h"
#include "host/web/web_keys.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// One input event as web_host.js hands it over (it writes these fields by offset).
struct RawEvent {
    std::int32_t type; // RawType
    std::int32_t repeat;
    std::int32_t codepoint; // of a key-down, -1: a dead key
    std::int32_t button;    // MouseEvent.button: 0 left, 1 middle, 2 right
    std::int32_t x, y;      // canvas pixels
    double time;            // performance.now(), milliseconds
    char code[32];          // KeyboardEvent.code
};
static_assert(offsetof(RawEvent, time) == 24 && offsetof(RawEvent, code) == 32);

enum RawType : std::int32_t {
    kKeyDown = 1,
    kKeyUp,
    kText,
    kMove,
    kMouseDown,
    kMouseUp,
    kPicture, // the page asks for the picture at another size
    kHostKey, // a key the page took for itself (the Enter of Alt+Enter)
};

// The longest the page may go between frames while the screen keeps changing.
constexpr Micros kRefresh = 1'000'000 / 60;

// The tone changes the page keeps (for Web Audio starting late, and for the tests to read).
constexpr std::size_t kToneLog = 4096;

} // namespace

} // namespace host

// The browser side; each returns at once except web_block.
EM_JS(int, web_open, (int width, int height, double aspect),
      { return RetroHost.open(width, height, aspect); });
// The program's clock in ms: it stands still while the page is hidden.
EM_JS(double, web_now, (), { return RetroHost.clock(); });
EM_JS(int, web_take_event, (host::RawEvent * out), { return RetroHost.takeEvent(out); });
// Resolves when an input event is queued or web_now() reaches `until_ms` (negative: no deadline).
EM_ASYNC_JS(void, web_block, (double until_ms), { await RetroHost.block(until_ms); });
// A frame of a new size (or the first): the canvas takes its size.
EM_JS(void, web_frame, (int width, int height, double aspect, int cx, int cy, int cw, int ch),
      { RetroHost.frame(width, height, aspect, cx, cy, cw, ch); });
// Rows [y, y + rows) of the frame, RGBA, onto the canvas.
EM_JS(void, web_rows, (const std::uint8_t* rgba, int y, int rows),
      { RetroHost.rows(rgba, y, rows); });
// The picture the page asked for, `width` x `height` device pixels: rows [y, y + rows) of it.
EM_JS(void, web_picture_rows, (const std::uint8_t* rgba, int width, int height, int y, int rows),
      { RetroHost.pictureRows(rgba, width, height, y, rows); });
// The page's picture size in device pixels, as it last asked (0 x 0: none).
EM_JS(int, web_picture_width, (), { return RetroHost.picture.width; });
EM_JS(int, web_picture_height, (), { return RetroHost.picture.height; });
// From host time `at_us` on, `hz`; the timeline (changes of 16 bytes: a 64-bit host time and
// the frequency) now holds `count` changes at `changes`.
EM_JS(void, web_tone, (double hz, double at_us, const host::ToneChange* changes, int count),
      { RetroHost.tone(hz, at_us, changes, count); });
EM_JS(void, web_cursor, (const std::uint8_t* rgba, int width, int height, int hot_x, int hot_y),
      { RetroHost.setCursor(rgba, width, height, hot_x, hot_y); });
EM_JS(void, web_title, (const char* title), { RetroHost.setTitle(UTF8ToString(title)); });
// A frame is on the canvas.
EM_JS(void, web_shown, (), { RetroHost.shown(); });
// The program has ended.
EM_JS(void, web_close, (), { RetroHost.close(); });

// The page's picture for a frame of frame_w x frame_h in an area of out_w x out_h device pixels,
// `ratio` device pixels to the CSS pixel: where the desktop window would put it, unless that
// leaves a frame of square pixels smaller than its own size in CSS pixels (as on a phone) or
// larger than the area; then the frame fills the area at its shape. Returns x, y, width and
// height, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int* retro_picture_rect(int out_w, int out_h, int frame_w,
                                                              int frame_h, double pixel_aspect,
                                                              double ratio) {
    static int placed[4];
    host::Rect p = host::picture_rect(out_w, out_h, frame_w, frame_h, pixel_aspect);
    if (std::abs(pixel_aspect - 1.0) < 1e-6 &&
        (p.width < frame_w * ratio || p.width > out_w || p.height > out_h))
        p = host::fitted_rect(out_w, out_h, frame_w, frame_h, 1.0);
    placed[0] = p.x;
    placed[1] = p.y;
    placed[2] = p.width;
    placed[3] = p.height;
    return placed;
}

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

// An RGBA copy of `n` pixels of 0x00RRGGBB.
void to_rgba(const std::uint32_t* in, std::size_t n, std::uint8_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        out[4 * i] = std::uint8_t(in[i] >> 16);
        out[4 * i + 1] = std::uint8_t(in[i] >> 8);
        out[4 * i + 2] = std::uint8_t(in[i]);
        out[4 * i + 3] = 255;
    }
}

class WebHost final : public PacedHost {
public:
    explicit WebHost(ScreenSize size) : PacedHost(kRefresh), size_(size) {}
    ~WebHost() override { web_close(); }

    bool open() { return web_open(size_.width, size_.height, size_.pixel_aspect); }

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
        // Earlier than the program's time counts as then; the page plays it at the real time
        // that program time is due.
        at = clock().real_of(std::max(at, now()));
        tones_.set(hz, at);
        if (tones_.changes().size() > kToneLog)
            tones_.drop_first(tones_.changes().size() - kToneLog);
        const auto changes = tones_.changes();
        web_tone(changes.empty() ? 0.0 : changes.back().hz, double(at), changes.data(),
                 int(changes.size()));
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
    std::function<void(Frame&)> render_;
    Frame frame_;
    bool damaged_ = true;
    ToneTimeline tones_;

    // What the canvas holds: the frame last shown, and which of its rows the picture lacks.
    Frame shown_;
    std::vector<unsigned char> changed_;
    std::vector<std::uint8_t> rgba_;
    // The picture over the canvas, at the page's device pixels.
    FrameScaler scaler_;
    std::vector<std::uint32_t> scaled_;
    bool redraw_ = true; // the picture's size changed: all of it again

    Micros to_host(double ms) const { return std::llround(ms * 1000.0); }
    Micros real() const override { return to_host(web_now()); }

    bool presentation_pending() const override { return damaged_ && render_; }

    void show_frame() override {
        render_(frame_);
        damaged_ = false;
        if (!usable(frame_))
            return; // not a frame: keep showing the last one
        take_frame();
        present();
        web_shown();
    }

    void block(Micros until) override {
        web_block(until == kForever ? -1.0 : double(until) / 1000.0);
    }

    // The frame's changed rows onto the canvas; a frame of a new shape whole.
    void take_frame() {
        const Frame& f = frame_;
        const std::size_t w = std::size_t(f.width);
        if (shown_.width != f.width || shown_.height != f.height ||
            shown_.pixel_aspect != f.pixel_aspect || shown_.client.x != f.client.x ||
            shown_.client.y != f.client.y || shown_.client.width != f.client.width ||
            shown_.client.height != f.client.height) {
            shown_ = f;
            changed_.assign(std::size_t(f.height), 1);
            redraw_ = true;
            Rect c = f.client.width > 0 && f.client.height > 0 ? f.client
                                                               : Rect{0, 0, f.width, f.height};
            web_frame(f.width, f.height, f.pixel_aspect, c.x, c.y, c.width, c.height);
            rgba_.resize(f.pixels.size() * 4);
            to_rgba(f.pixels.data(), f.pixels.size(), rgba_.data());
            web_rows(rgba_.data(), 0, f.height);
            return;
        }
        for (int r = 0; r < f.height;) {
            const std::size_t at = std::size_t(r) * w;
            if (std::memcmp(&f.pixels[at], &shown_.pixels[at], w * 4) == 0) {
                ++r;
                continue;
            }
            int end = r;
            while (end < f.height && std::memcmp(&f.pixels[std::size_t(end) * w],
                                                 &shown_.pixels[std::size_t(end) * w], w * 4))
                changed_[std::size_t(end++)] = 1;
            const std::size_t n = std::size_t(end - r) * w;
            std::memcpy(&shown_.pixels[at], &f.pixels[at], n * 4);
            to_rgba(&f.pixels[at], n, rgba_.data());
            web_rows(rgba_.data(), r, end - r);
            r = end;
        }
    }

    // The frame's changed rows into the picture over the canvas, scaled to the size the page
    // asked for.
    void present() {
        const int pw = web_picture_width(), ph = web_picture_height();
        if (pw <= 0 || ph <= 0 || !usable(shown_))
            return;
        if (redraw_ || scaler_.frame_width() != shown_.width ||
            scaler_.frame_height() != shown_.height || scaler_.picture_width() != pw ||
            scaler_.picture_height() != ph) {
            scaler_ = FrameScaler(shown_.width, shown_.height, pw, ph);
            std::fill(changed_.begin(), changed_.end(), 1);
            redraw_ = false;
        }
        for (int r = 0; r < shown_.height;) {
            if (!changed_[std::size_t(r)]) {
                ++r;
                continue;
            }
            int end = r;
            while (end < shown_.height && changed_[std::size_t(end)])
                changed_[std::size_t(end++)] = 0;
            scaler_.take_rows(shown_.pixels.data(), r, end);
            auto [y0, y1] = scaler_.picture_rows(r, end);
            const std::size_t n = std::size_t(pw) * std::size_t(y1 - y0);
            scaled_.resize(n);
            scaler_.write(y0, y1, 0, pw, scaled_.data(), pw);
            rgba_.resize(std::max(rgba_.size(), n * 4));
            to_rgba(scaled_.data(), n, rgba_.data());
            web_picture_rows(rgba_.data(), pw, ph, y0, y1 - y0);
            r = end;
        }
    }

    void take_events() override {
        RawEvent raw;
        while (web_take_event(&raw)) {
            Event e;
            e.repeat = raw.repeat != 0;
            switch (raw.type) {
            case kKeyDown:
            case kKeyUp:
                e.type = raw.type == kKeyDown ? Event::Type::KeyDown : Event::Type::KeyUp;
                raw.code[sizeof raw.code - 1] = '\0';
                e.key = key_from_code(raw.code);
                e.composes = raw.type == kKeyDown && raw.codepoint < 0;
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
            case kPicture:
                redraw_ = true;
                present();
                continue;
            case kHostKey:
                e.type = Event::Type::KeyDown;
                queue(e);
                e.type = Event::Type::KeyUp;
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

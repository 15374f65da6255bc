// The web host. The browser side (web_host.js beside it, bundled into each program's script) queues
// the canvas's keyboard and pointer events, wakes a waiting program, puts frames on the canvas and
// plays the speaker through Web Audio. A wait is an asynchronous import run under Asyncify: the
// program's stack is set aside while the browser runs, so the programs keep their blocking loops,
// and a program waiting for input costs no CPU (nothing runs until an event or its deadline).
// The picture over the canvas is scaled here, by the desktop window's own rules and scaler.
// The host has three ways of giving the program input, as the desktop window has: as the page
// gives it; recording, where the program gets the events of the recorded lines, one command per
// wait (host/script/live_recording.h); replaying, where a script plays by the script host's
// rules at the speed it was recorded. What it hands the page then is in web_page.h.
#include "host/web/web_host.h"

#include "host/paced_host.h"
#include "host/presentation.h"
#include "host/quoting.h"
#include "host/script/live_recording.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "host/script/wav.h"
#include "host/tone.h"
#include "host/web/web_keys.h"
#include "host/web/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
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
    // The page's requests of web_page.js, queued with the input so that they come in order
    // with it.
    kShot,
    kStopRecording,
};

// The longest the page may go between frames while the screen keeps changing.
constexpr Micros kRefresh = 1'000'000 / 60;

// A wait for a deadline wakes at the next multiple of this on the host's clock, so the waits
// due within one display frame share one wake-up: the passes due meanwhile then run back to
// back without yielding (each yield is an Asyncify unwind and rewind and a browser timer).
// Program time keeps to its deadlines; real time lags it by less than this, and input still
// ends a wait as it comes.
constexpr Micros kWakeStep = kRefresh;

// While the screen stays as it is, the waits share a wake-up of twice that: half the wake-ups,
// which cost the page more than the few passes each runs. The first change after a quiet
// stretch is on screen a refresh later at most, and tones still reach the audio clock before
// they sound (the page plays them LATENCY, 50 ms, behind: web_host.js).
constexpr Micros kQuietStep = 2 * kWakeStep;

// The longest `sound` the page is given: a WAV of it is made in memory (106 MB).
constexpr std::int64_t kPageSoundSamples = 20 * 60 * 44100;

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

    // The program has ended: the page hears what became of its recording or replay.
    ~WebHost() override {
        if (recording_)
            page_recording_stopped();
        if (player_) {
            auto unplayed = player_->unplayed(replay_name_);
            page_replay_ended(unplayed ? unplayed->message : "",
                              unplayed && unplayed->output_missing);
        }
        web_close();
    }

    bool open() {
        if (!web_open(size_.width, size_.height, size_.pixel_aspect))
            return false;
        if (auto script = page_script())
            start_replay(std::move(*script));
        else if (page_wants_recording())
            start_recording();
        return true;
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
        // Earlier than the program's time counts as then; the page plays it at the real time
        // that program time is due.
        at = std::max(at, now());
        if (sound_)
            sound_->tone(hz, at);
        at = clock().real_of(at);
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
    bool redraw_ = true;    // the picture's size changed: all of it again
    Micros changed_at_ = 0; // real time of the last frame that changed the canvas
    int shots_asked_ = 0;   // by the page's Screenshot button, not yet taken

    // Recording (the page's Record button).
    std::optional<LiveRecording> recording_;
    bool stop_recording_ = false;  // asked to stop: it ends once the lines recorded are given
    std::int64_t recorded_ms_ = 0; // the recording's time after the lines the page has

    // Replaying (a script the page was given).
    std::optional<ScriptPlayer> player_;
    std::optional<ScriptSound> sound_;
    ScriptPointer pointer_;
    std::string replay_name_;

    Micros to_host(double ms) const { return std::llround(ms * 1000.0); }
    Micros real() const override { return to_host(web_now()); }

    bool presentation_pending() const override { return damaged_ && render_; }

    void show_frame() override {
        render_(frame_);
        damaged_ = false;
        if (!usable(frame_))
            return; // not a frame: keep showing the last one
        if (take_frame())
            changed_at_ = real();
        present();
        web_shown();
    }

    void block(Micros until) override {
        if (until == kForever)
            return web_block(-1.0);
        const Micros step = real() - changed_at_ >= kQuietStep ? kQuietStep : kWakeStep;
        web_block(double((until + step - 1) / step * step) / 1000.0);
    }

    // One present in each step of the wake-ups: a present at the start of a step, a few
    // microseconds after the last one's, still comes.
    Micros next_present_after(Micros shown) const override {
        return (shown / kWakeStep + 1) * kWakeStep;
    }

    // The screen as the program left it, shown at once: what a screenshot or a move sees.
    const Frame& current_frame() {
        if (presentation_pending())
            show_frame();
        return frame_;
    }

    bool give(Micros deadline) override {
        take_shots();
        if (player_)
            return replay(deadline);
        if (recording_)
            return give_recorded(deadline);
        return PacedHost::give(deadline);
    }

    // Screenshots the page asked for outside a recording, taken at the program's next wait.
    void take_shots() {
        for (; shots_asked_ > 0; --shots_asked_)
            page_save_shot(current_frame());
    }

    void start_recording() {
        recording_.emplace(
            LiveRecording::Hooks{[this] { return page_save_shot(current_frame()); },
                                 [this] { return current_frame().client; },
                                 [this](const std::string& line, std::int64_t ms) {
                                     page_recorded(timed_line(line, ms, recorded_ms_));
                                 },
                                 [](const std::string& line) { page_recorded(line + "\n"); }});
    }

    // Gives the program what was recorded, as far as this wait (until `deadline`) can take it;
    // true when it gave a command. A recording asked to stop ends once all it took is given.
    bool give_recorded(Micros deadline) {
        const bool gave = recording_->give(clock(), deadline, [this](const Event& e) { queue(e); });
        if (stop_recording_ && recording_->given_all()) {
            recording_.reset();
            stop_recording_ = false;
            page_recording_stopped();
        }
        return gave;
    }

    void start_replay(PageScript script) {
        ScriptCheck check = check_script(script.text);
        if (check.error) {
            page_replay_problem(script.name + ", line " + std::to_string(check.error->line) + ": " +
                                check.error->message);
            return;
        }
        replay_name_ = script.name;
        sound_.emplace(check.last_sound);
        player_.emplace(std::move(script.text));
    }

    // A wait while a script plays: the player's rules, in real time.
    bool replay(Micros deadline) {
        const ScriptPlayer::Hooks hooks{
            [this](Micros t) { return replay_until(t); },
            [this](const ScriptStep& step, Micros now) { replay_output(step, now); }};
        ScriptPlayer::Turn turn = player_->wait(now(), deadline, hooks);
        clock().move_to(turn.now);
        switch (turn.outcome) {
        case ScriptPlayer::Outcome::Input:
            for (const Event& e :
                 pointer_.events(*turn.input, now(), [this] { return current_frame().client; }))
                queue(e);
            return true;
        case ScriptPlayer::Outcome::Deadline:
        case ScriptPlayer::Outcome::Cut:
            return false;
        case ScriptPlayer::Outcome::End:
            break;
        }
        player_.reset();
        sound_.reset();
        page_replay_ended("", false);
        return PacedHost::give(deadline); // the page's own input from now on
    }

    // While a script plays, program time passes to `t` in real time; the user's input is left
    // out.
    bool replay_until(Micros t) {
        for (;;) {
            take_events();
            take_shots();
            if (!sleep_towards(t))
                return true;
        }
    }

    void replay_output(const ScriptStep& step, Micros now) {
        const std::string where = step.file + " (line " + std::to_string(step.line) + ")";
        if (step.kind == ScriptStep::Kind::Shot) {
            if (!render_)
                return page_replay_problem(where + ": the program has not shown a screen yet");
            page_offer_shot(step.file, current_frame());
            return;
        }
        if (samples_before(now) > kPageSoundSamples)
            return page_replay_problem(where + ": longer than the page keeps (20 minutes)");
        sound_->write(step, now,
                      [](const std::string& file, std::int64_t count, const SampleSource& source) {
                          page_offer_sound(file, wav_bytes(count, source));
                          return std::string();
                      });
    }

    // The frame's changed rows onto the canvas; a frame of a new shape whole. True when any
    // row changed.
    bool take_frame() {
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
            return true;
        }
        bool changed = false;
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
            changed = true;
            r = end;
        }
        return changed;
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
        scaler_.take_changed(shown_.pixels.data(), changed_, [&](int y0, int y1) {
            const std::size_t n = std::size_t(pw) * std::size_t(y1 - y0);
            scaled_.resize(n);
            scaler_.write(y0, y1, 0, pw, scaled_.data(), pw);
            rgba_.resize(std::max(rgba_.size(), n * 4));
            to_rgba(scaled_.data(), n, rgba_.data());
            web_picture_rows(rgba_.data(), pw, ph, y0, y1 - y0);
        });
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
                host_key(e);
                continue;
            case kShot:
                if (recording_)
                    recording_->shot(to_host(raw.time));
                else
                    ++shots_asked_;
                continue;
            case kStopRecording:
                stop_recording_ = recording_.has_value();
                continue;
            default:
                continue;
            }
            take(e, to_host(raw.time));
        }
        if (recording_)
            recording_->flush(); // a key and its character come together
    }

    // An event from the page at real time `came`: to the program as it comes, or through the
    // recorder, or, while a script plays, nowhere.
    void take(const Event& e, Micros came) {
        if (player_)
            return;
        if (recording_)
            recording_->take(e, frame_.client, came);
        else
            queue(e);
    }

    // The program is told that a key it has no use for went down and up, so that the Alt held
    // with it does not count as pressed alone. The recorder instead keeps from the program an
    // Alt pressed only for the page's key.
    void host_key(Event e) {
        if (recording_)
            return recording_->host_key();
        e.type = Event::Type::KeyDown;
        take(e, real());
        e.type = Event::Type::KeyUp;
        take(e, real());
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

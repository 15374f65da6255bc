// The SDL2 host. Frames are rendered only when the screen is damaged and presented at most once
// per display refresh, and always before the host blocks. Blocking is a wait on the X connection
// (elsewhere SDL_WaitEventTimeout) and a short precise sleep at the end, so a waiting program
// costs no CPU and a wait ends at its deadline. The speaker is synthesised on the audio thread a
// fixed latency behind the host clock, so tone changes land at their time stamps.
#include "host/sdl_host.h"

#include "host/keys.h"
#include "host/presentation.h"
#include "host/sdl_keys.h"
#include "host/tone.h"
#include "host/x11_connection.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

namespace host {

namespace {

// How far the sound runs behind the clock: more than one audio buffer (512 samples, 11.6 ms)
// plus the jitter of the audio thread's wake-ups.
constexpr Micros kSoundLatency = 50'000;
constexpr int kAudioBufferSamples = 512;
// The longest the host blocks at a time. SDL turns SIGINT and SIGTERM into a quit event only
// when it next looks at its queue, and the signal may have gone to another thread than the
// blocked one; two wake-ups a second cost nothing and let Ctrl+C in the terminal close.
constexpr Micros kSignalCheck = 500'000;
// How often poll() and wait() read the window system's connection. SDL spends a dozen system
// calls on it each time, and a paced program polls several times per pass; between reads the
// host takes only what SDL has already queued.
constexpr Micros kPumpInterval = 1'000;
// The last part of a wait, slept on its own. (SDL waits in whole milliseconds and wakes up to a
// few tenths of one late: off X it is given the whole milliseconds that end before this part.)
constexpr Micros kWakeMargin = 300;
// SDL's audio subsystem keeps a thread that looks for sound devices, also when none could be
// opened; stopping it waits up to this long for the thread, so it is done during a wait as long.
constexpr Micros kAudioShutdown = 100'000;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct CursorDeleter {
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

// SDL's video and audio subsystems, shut down when the host goes.
class SdlSubsystems {
public:
    bool init(Uint32 flags) {
        if (SDL_InitSubSystem(flags) != 0)
            return false;
        flags_ |= flags;
        return true;
    }
    void quit(Uint32 flags) {
        SDL_QuitSubSystem(flags & flags_);
        flags_ &= ~flags;
    }
    // Leaves the video subsystem as it is: shutting it down would wait on a lost display.
    void abandon_video() {
        flags_ &= ~Uint32(SDL_INIT_VIDEO);
        abandoned_ = true;
    }
    ~SdlSubsystems() {
        if (flags_)
            SDL_QuitSubSystem(flags_);
        if (!abandoned_)
            SDL_Quit();
    }

private:
    Uint32 flags_ = 0;
    bool abandoned_ = false;
};

// The audio device, closed before anything its callback uses goes away.
class AudioDevice {
public:
    ~AudioDevice() { close(); }
    void open(SDL_AudioDeviceID id) { id_ = id; }
    void close() {
        if (id_)
            SDL_CloseAudioDevice(id_);
        id_ = 0;
    }
    SDL_AudioDeviceID id() const { return id_; }

private:
    SDL_AudioDeviceID id_ = 0;
};

// Without a sound card libasound writes several lines of its own to standard error while SDL
// looks for a device; the host says it once, in its own words. The library stays loaded, as
// SDL loads the same one.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
void quiet_alsa() {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set_handler)
        set_handler(&ignore_alsa_error);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The video drivers to try, from the displays the environment names ("" when it names none).
// Left to itself SDL would fall back to an invisible off-screen window, and its Wayland driver
// would complain about a missing runtime directory. SDL_VIDEODRIVER, when set, still decides.
std::string video_drivers() {
    std::string list;
    if (!env("DISPLAY").empty())
        list = "x11";
    if (!env("WAYLAND_DISPLAY").empty())
        list += list.empty() ? "wayland" : ",wayland";
    return list;
}

void say_no_window(const char* why) {
    std::string display = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
    if (display.empty() && wayland.empty() && env("SDL_VIDEODRIVER").empty()) {
        std::fprintf(
            stderr,
            "%s: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n",
            program_invocation_short_name);
        return;
    }
    std::string where = !display.empty()   ? " on DISPLAY=" + display
                        : !wayland.empty() ? " on WAYLAND_DISPLAY=" + wayland
                                           : "";
    std::fprintf(stderr, "%s: cannot open a window%s: %s\n", program_invocation_short_name,
                 where.c_str(), why);
}

class SdlHost final : public Host {
public:
    explicit SdlHost(ScreenSize size) : size_(size), speaker_(kSoundLatency) {}

    ~SdlHost() override {
        audio_.close();
        if (display_lost()) { // SDL would wait for ever on the dead connection to destroy these
            (void)cursor_.release();
            (void)scaled_.release();
            (void)texture_.release();
            (void)renderer_.release();
            (void)window_.release();
            sdl_.abandon_video();
        }
    }

    bool open(std::string_view title) {
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        std::string drivers = video_drivers();
        if (drivers.empty() && env("SDL_VIDEODRIVER").empty()) {
            say_no_window("");
            return false;
        }
        if (!drivers.empty())
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        if (!sdl_.init(SDL_INIT_VIDEO)) {
            say_no_window(SDL_GetError());
            return false;
        }
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = {0, 0, 0, 0};
        Point win = default_window_size(size_, usable.w, usable.h);
        std::string name(title);
        window_.reset(SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       win.x, win.y, SDL_WINDOW_RESIZABLE));
        if (!window_) {
            say_no_window(SDL_GetError());
            return false;
        }
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        if (!renderer_)
            renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) {
            say_no_window(SDL_GetError());
            return false;
        }
        SDL_DisplayMode mode;
        int index = SDL_GetWindowDisplayIndex(window_.get());
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
            refresh_ = 1'000'000 / mode.refresh_rate;
        SDL_StartTextInput();
        x11_ = X11Connection::of(window_.get());
        start_ = std::chrono::steady_clock::now();
        open_audio();
        // Timers of this thread fire at their time, not up to 50 us later (the kernel's default
        // slack), so that a wait ends at its deadline.
        prctl(PR_SET_TIMERSLACK, 1'000UL);
        return true;
    }

    Micros now() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    std::optional<Event> poll() override {
        if (queue_.empty())
            take_events();
        // A screen waiting for a refresh is shown by the next wait, where the time it takes comes
        // out of the sleep; only a program that computes without waiting has it shown here.
        if (now() - pending_since_ >= refresh_)
            present_if_due();
        if (queue_.empty())
            return std::nullopt;
        Event e = queue_.front();
        queue_.pop_front();
        return e;
    }

    bool wait(Micros deadline) override {
        for (;;) {
            take_events();
            if (!queue_.empty())
                return true;
            present_if_due();
            Micros t = now();
            if (t >= deadline)
                return false;
            Micros until = std::min(deadline, t + kSignalCheck);
            if (presentation_pending())
                until = std::min(until, next_present_);
            if (until > t)
                block(until); // else a present is due
        }
    }

    void set_screen(std::function<void(Frame&)> render) override {
        render_ = std::move(render);
        mark(damaged_);
    }
    void damage() override { mark(damaged_); }

    void tone(double hz, Micros at) override {
        if (!audio_.id())
            return;
        at = std::max(at, now());
        SDL_LockAudioDevice(audio_.id());
        speaker_.tone(hz, at);
        SDL_UnlockAudioDevice(audio_.id());
    }

    void set_cursor(const Cursor* cursor) override {
        if (display_lost())
            return;
        CursorPtr made = cursor ? make_cursor(*cursor) : nullptr;
        SDL_SetCursor(made ? made.get() : SDL_GetDefaultCursor());
        cursor_ = std::move(made); // the old one is freed after the new one is shown
    }

    void set_title(std::string_view title) override {
        if (display_lost())
            return;
        std::string name(title);
        SDL_SetWindowTitle(window_.get(), name.c_str());
    }

private:
    // Declared first so that it is shut down last.
    SdlSubsystems sdl_;
    ScreenSize size_;
    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_; // the frame, 1:1
    TexturePtr scaled_;  // the frame at whole multiples, for smooth scaling to a fractional size
    CursorPtr cursor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    std::deque<Event> queue_;
    std::function<void(Frame&)> render_;
    Frame frame_;
    bool have_frame_ = false;  // texture_ holds a rendered frame
    bool damaged_ = false;     // the screen changed since it was rendered
    bool stale_ = true;        // the window needs presenting again (exposed, resized)
    Micros pending_since_ = 0; // when the screen last began to need presenting
    Micros refresh_ = 1'000'000 / 60;
    Micros next_present_ = 0;
    Micros last_pump_ = -kPumpInterval; // when the window system's connection was last read
    std::optional<X11Connection> x11_;
    bool loss_told_ = false;    // Close was queued for the lost display
    bool unused_audio_ = false; // SDL's audio is up, but no device could be opened

    bool swallow_enter_ = false; // the Enter of Alt+Enter: its repeats and release are ours
    bool last_down_repeat_ = false;

    // The speaker is used by the audio thread; the device must close before it goes.
    LiveSpeaker speaker_;
    AudioDevice audio_;

    void open_audio() {
        quiet_alsa();
        if (!sdl_.init(SDL_INIT_AUDIO)) {
            std::fprintf(stderr, "%s: no sound: %s\n", program_invocation_short_name,
                         SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kAudioBufferSamples;
        want.callback = &SdlHost::audio_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!id) {
            std::fprintf(stderr, "%s: no sound: %s\n", program_invocation_short_name,
                         SDL_GetError());
            unused_audio_ = true;
            return;
        }
        audio_.open(id);
        SDL_PauseAudioDevice(id, 0);
    }

    static void audio_callback(void* self, Uint8* stream, int bytes) {
        auto* host = static_cast<SdlHost*>(self);
        std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                    std::size_t(bytes) / 2);
        host->speaker_.fill(out, host->now());
    }

    bool presentation_pending() const {
        return !display_lost() && ((damaged_ && render_) || stale_);
    }

    // Sets `flag` (damaged_ or stale_), noting when the screen began to need presenting.
    void mark(bool& flag) {
        if (!presentation_pending())
            pending_since_ = now();
        flag = true;
    }

    void present_if_due() {
        if (!presentation_pending())
            return;
        Micros t = now();
        if (t < next_present_)
            return;
        if (damaged_ && render_) {
            render_(frame_);
            damaged_ = false;
            upload();
        }
        draw();
        SDL_RenderPresent(renderer_.get());
        stale_ = false;
        next_present_ = t + refresh_;
    }

    void upload() {
        const Frame& f = frame_;
        if (f.width <= 0 || f.height <= 0 ||
            f.pixels.size() != std::size_t(f.width) * std::size_t(f.height))
            return; // not a frame: keep showing the last one
        int tw = 0, th = 0;
        if (texture_)
            SDL_QueryTexture(texture_.get(), nullptr, nullptr, &tw, &th);
        if (!texture_ || tw != f.width || th != f.height) {
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, f.width, f.height));
            if (!texture_)
                return;
            SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
            scaled_.reset();
        }
        SDL_UpdateTexture(texture_.get(), nullptr, f.pixels.data(), f.width * 4);
        have_frame_ = true;
    }

    // The frame's place in the drawable area.
    Rect picture() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        int fw = have_frame_ ? frame_.width : size_.width,
            fh = have_frame_ ? frame_.height : size_.height;
        double aspect = have_frame_ ? frame_.pixel_aspect : size_.pixel_aspect;
        return picture_rect(ow, oh, fw, fh, aspect);
    }

    void draw() {
        bool framed = have_frame_ && texture_;
        Rect p = framed ? picture() : Rect{};
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        if (!framed || p.x > 0 || p.y > 0 || p.x + p.width < ow ||
            p.y + p.height < oh) { // borders show
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        if (!framed)
            return;
        SDL_Rect dst{p.x, p.y, p.width, p.height};
        int fw = frame_.width, fh = frame_.height;
        if ((p.width % fw == 0 && p.height % fh == 0) ||
            !SDL_RenderTargetSupported(renderer_.get())) {
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
            return;
        }
        // A fractional size: scale up by whole numbers with hard pixel edges, then down to the
        // picture smoothly, so that every row and column comes out the same size.
        int iw = fw * ((p.width + fw - 1) / fw), ih = fh * ((p.height + fh - 1) / fh);
        int sw = 0, sh = 0;
        if (scaled_)
            SDL_QueryTexture(scaled_.get(), nullptr, nullptr, &sw, &sh);
        if (!scaled_ || sw != iw || sh != ih) {
            scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_TARGET, iw, ih));
            if (!scaled_) {
                SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
                return;
            }
            SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
        }
        SDL_SetRenderTarget(renderer_.get(), scaled_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_RenderCopy(renderer_.get(), scaled_.get(), nullptr, &dst);
    }

    // Moves what SDL has queued into the host's queue, after reading the window system's
    // connection when that was last done kPumpInterval ago or more; queues Close once the
    // display is lost.
    void take_events() {
        if (now() - last_pump_ >= kPumpInterval) {
            SDL_PumpEvents();
            last_pump_ = now();
        }
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(e);
        if (display_lost() && !loss_told_) {
            loss_told_ = true;
            push(Event{}); // Close
        }
    }

    // Sleeps until the clock reaches `until` or something comes from the window system; what
    // comes in the last part of the wait waits for the next call. Returns early only when there
    // is something to read, so the caller cannot spin, even once nothing can be read. The last
    // part is slept on its own: a processor left idle for long goes into a deep sleep that it
    // leaves late, while it leaves a short one promptly.
    void block(Micros until) {
        if (unused_audio_ && until - now() >= kAudioShutdown) {
            unused_audio_ = false;
            sdl_.quit(SDL_INIT_AUDIO);
        }
        if (!display_lost() && wait_for_window_system(until - kWakeMargin))
            return;
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(until));
    }

    // Waits until the clock reaches `until` (off X, for the whole milliseconds until then) or
    // the window system has something to read; true in that case.
    bool wait_for_window_system(Micros until) {
        Micros left = until - now();
        if (x11_) {
            if (!x11_->wait(left))
                return false;
            last_pump_ = -kPumpInterval; // read it at once
            return true;
        }
        if (left < 1000)
            return false;
        SDL_Event e;
        bool got = SDL_WaitEventTimeout(&e, int(left / 1000)) != 0;
        last_pump_ = now(); // SDL read the connection while it waited
        if (got)
            handle(e);
        return got;
    }

    void push(Event e) {
        e.time = now();
        queue_.push_back(e);
    }

    // A window point (in window coordinates) as a frame pixel.
    Point to_frame(int x, int y) const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_.get(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        double sx = ww > 0 ? double(ow) / ww : 1, sy = wh > 0 ? double(oh) / wh : 1;
        int fw = have_frame_ ? frame_.width : size_.width,
            fh = have_frame_ ? frame_.height : size_.height;
        return frame_point(picture(), fw, fh, (x + 0.5) * sx, (y + 0.5) * sy);
    }

    void mouse(Event::Type type, int x, int y, Button button = Button::Left) {
        Point p = to_frame(x, y);
        Event e;
        e.type = type;
        e.button = button;
        e.x = p.x;
        e.y = p.y;
        push(e);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            push(Event{});
            break; // Close
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                mark(stale_);
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            mark(stale_);
            break;
        case SDL_RENDER_DEVICE_RESET:
            texture_.reset();
            scaled_.reset();
            have_frame_ = false;
            mark(damaged_);
            stale_ = true;
            break;
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_KEYUP: {
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && swallow_enter_) {
                swallow_enter_ = false;
                break;
            }
            Key k = key_from_scancode(e.key.keysym.scancode);
            if (k == Key::Unknown)
                break;
            Event ev;
            ev.type = Event::Type::KeyUp;
            ev.key = k;
            push(ev);
            break;
        }
        case SDL_TEXTINPUT: {
            auto chars = decode_utf8(e.text.text);
            if (!chars)
                break;
            for (char32_t c : *chars) {
                Event ev;
                ev.type = Event::Type::Text;
                ev.codepoint = c;
                ev.repeat = last_down_repeat_;
                push(ev);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            mouse(Event::Type::MouseMove, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Button b;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT:
                b = Button::Left;
                break;
            case SDL_BUTTON_RIGHT:
                b = Button::Right;
                break;
            case SDL_BUTTON_MIDDLE:
                b = Button::Middle;
                break;
            default:
                return;
            }
            mouse(e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::MouseDown : Event::Type::MouseUp,
                  e.button.x, e.button.y, b);
            break;
        }
        default:
            break;
        }
    }

    void key_down(const SDL_KeyboardEvent& k) {
        if (k.keysym.scancode == SDL_SCANCODE_RETURN &&
            (swallow_enter_ || (k.keysym.mod & KMOD_ALT))) {
            if (!swallow_enter_)
                toggle_fullscreen();
            swallow_enter_ = true;
            return;
        }
        last_down_repeat_ = k.repeat != 0;
        Key key = key_from_scancode(k.keysym.scancode);
        if (key == Key::Unknown)
            return;
        Event ev;
        ev.type = Event::Type::KeyDown;
        ev.key = key;
        ev.repeat = k.repeat != 0;
        push(ev);
    }

    void toggle_fullscreen() {
        bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        mark(stale_);
    }

    // The pointer image as an SDL cursor; null when the image is not usable.
    static CursorPtr make_cursor(const Cursor& c) {
        auto bits = sdl_cursor_bits(c);
        if (!bits)
            return nullptr;
        int hx = std::clamp(c.hot_x, 0, c.width - 1), hy = std::clamp(c.hot_y, 0, c.height - 1);
        return CursorPtr(SDL_CreateCursor(bits->data.data(), bits->mask.data(), bits->width,
                                          bits->height, hx, hy));
    }
};

} // namespace

std::unique_ptr<Host> make_sdl_host(std::string_view title, ScreenSize size) {
    auto host = std::make_unique<SdlHost>(size);
    if (!host->open(title))
        return nullptr;
    return host;
}

} // namespace host

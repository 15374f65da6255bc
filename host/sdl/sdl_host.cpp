// The SDL2 host. Frames are rendered only when the screen is damaged and presented at most once
// per display refresh, and always before the host blocks. Blocking is a wait on the X connection
// (elsewhere SDL_WaitEventTimeout) and a short precise sleep at the end, so a waiting program
// costs no CPU and a wait ends at its deadline. Presentation and sound are in sdl_present.* and
// sdl_audio.*.
//
// The program runs on its own time (host/program_clock.h), which real time follows. The host
// has three ways of giving it input: as the window gives it; recording (RETRO_RECORD), where
// the program gets the events of the recorded lines, one command per wait, stamped so that the
// script host gives them at the same waits; watching (RETRO_WATCH), where a script plays by the
// script host's rules (host/script/script_player.h) at the speed it was recorded.
#include "host/sdl/sdl_host.h"

#include "host/keys.h"
#include "host/paced_host.h"
#include "host/presentation.h"
#include "host/quoting.h"
#include "host/script/live_recording.h"
#include "host/script/output_files.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_present.h"
#include "host/sdl/sdl_system.h"
#include "host/sdl/window_shot.h"
#include "host/sdl/x11_connection.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace host {

namespace {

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

// The exit status of a run whose program ended before a `shot` or `sound` of the script watched.
constexpr int kStatusNotWritten = 4;

class SdlHost final : public PacedHost {
public:
    SdlHost(ScreenSize size, std::optional<SdlWatch> watch)
        : PacedHost(1'000'000 / 60, kSignalCheck), size_(size) {
        if (watch) {
            sound_.emplace(check_script_or_exit(watch->script, watch->name));
            player_.emplace(std::move(watch->script));
            watch_name_ = shown(watch->name);
        }
    }

    ~SdlHost() override {
        if (player_ && !watch_over_)
            if (auto unplayed = player_->unplayed(watch_name_)) {
                std::fprintf(stderr, "%s\n", unplayed->message.c_str());
                if (unplayed->output_missing) {
                    std::fflush(nullptr);
                    std::_Exit(kStatusNotWritten);
                }
            }
        audio_.close();
        if (display_lost()) { // SDL would wait for ever on the dead connection to destroy these
            (void)cursor_.release();
            if (presenter_)
                presenter_->abandon();
            (void)window_.release();
            sdl_.abandon_video();
        }
    }

    bool open(std::string_view title) {
        if (std::string path = env("RETRO_RECORD"); !path.empty() && !player_) {
            recording_ = Recording::open(path);
            if (!recording_)
                std::exit(2);
            recorder_.emplace(LiveRecording::Hooks{
                [this] {
                    client(); // the frame brought up to date
                    return save_window_shot(presenter_->frame());
                },
                [this] { return client(); },
                [this](const std::string& line, std::int64_t ms) { recording_->command(line, ms); },
                [this](const std::string& line) { recording_->comment(line); }});
        }
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        std::string drivers = video_drivers();
        if (drivers.empty() && env("SDL_VIDEODRIVER").empty()) {
            say_no_window("");
            return false;
        }
        if (!drivers.empty())
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        if (!sdl_.init(SDL_INIT_VIDEO)) {
            say_no_video(SDL_GetError());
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
        Point most = largest_display();
        SDL_SetWindowMaximumSize(window_.get(), most.x, most.y);
        presenter_ = SdlPresenter::open(window_.get(), size_);
        if (!presenter_) {
            say_no_window(SDL_GetError());
            return false;
        }
        SDL_DisplayMode mode;
        int index = SDL_GetWindowDisplayIndex(window_.get());
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
            set_refresh(1'000'000 / mode.refresh_rate);
        SDL_StartTextInput();
        x11_ = X11Connection::of(window_.get());
        start_ = std::chrono::steady_clock::now();
        audio_.prepare(sdl_, start_);
        // Timers of this thread fire at their time, not up to 50 us later (the kernel's default
        // slack), so that a wait ends at its deadline.
        prctl(PR_SET_TIMERSLACK, 1'000UL);
        clock() = ProgramClock(real());
        if (recording_)
            recording_->start();
        return true;
    }

    std::optional<Event> poll() override {
        if (!queued())
            take_events();
        // A screen waiting for a refresh is shown by the next wait, where the time it takes comes
        // out of the sleep; only a program that computes without waiting has it shown here.
        if (real() - pending_since_ >= refresh())
            present_if_due();
        return next_event();
    }

    void set_screen(std::function<void(Frame&)> render) override {
        render_ = std::move(render);
        mark(damaged_);
    }
    void damage() override { mark(damaged_); }

    void tone(double hz, Micros at) override {
        at = std::max(at, now());
        if (sound_)
            sound_->tone(hz, at);
        audio_.tone(hz, clock().real_of(at), real());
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
    std::unique_ptr<SdlPresenter> presenter_; // declared after the window: it goes first
    CursorPtr cursor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    std::function<void(Frame&)> render_;
    bool damaged_ = false;              // the screen changed since it was rendered
    bool stale_ = true;                 // the window needs presenting again (exposed, resized)
    Micros pending_since_ = 0;          // when the screen last began to need presenting
    Micros last_pump_ = -kPumpInterval; // when the window system's connection was last read
    std::optional<X11Connection> x11_;
    bool loss_told_ = false; // Close was queued for the lost display

    // The key of Alt+Enter or Ctrl+F5 while it is down: its repeats and release are the host's.
    SDL_Scancode host_key_ = SDL_SCANCODE_UNKNOWN;
    bool last_down_repeat_ = false;

    SdlAudio audio_;

    // Recording (RETRO_RECORD): the lines made of the user's input wait in the recorder until a
    // wait of the program can take them at a stamp the script host keeps.
    std::unique_ptr<Recording> recording_;
    std::optional<LiveRecording> recorder_;
    ScriptPointer pointer_; // watching

    // Watching (RETRO_WATCH).
    std::optional<ScriptPlayer> player_;
    std::optional<ScriptSound> sound_;
    std::string watch_name_;
    bool watch_over_ = false; // played to the end, or closed: the window gives input again
    bool watch_cut_ = false;  // the user closed the window while it played

    Micros real() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    bool give(Micros deadline) override {
        if (player_ && !watch_over_)
            return watch(deadline);
        if (recorder_)
            return give_recorded(deadline);
        return PacedHost::give(deadline);
    }

    // The client area of the frame shown, brought up to date.
    Rect client() {
        if (!display_lost() && render_damage())
            mark(stale_);
        return presenter_->frame().client;
    }

    // Gives the program what was recorded, as far as this wait (until `deadline`) can take it:
    // comments and shots, then one command. True when it gave a command.
    bool give_recorded(Micros deadline) {
        return recorder_->give(clock(), deadline, [this](const Event& e) { queue(e); });
    }

    void give_steps(const std::vector<ScriptStep>& steps) {
        for (const ScriptStep& step : steps)
            for (const Event& e : pointer_.events(step, now(), [this] { return client(); }))
                queue(e);
    }

    // A wait while a script plays: the player's rules, in real time.
    bool watch(Micros deadline) {
        const ScriptPlayer::Hooks hooks{
            [this](Micros t) { return watch_until(t); },
            [this](const ScriptStep& step, Micros now) { watch_output(step, now); }};
        ScriptPlayer::Turn turn = player_->wait(now(), deadline, hooks);
        clock().move_to(turn.now);
        switch (turn.outcome) {
        case ScriptPlayer::Outcome::Input:
            give_steps({*turn.input});
            return true;
        case ScriptPlayer::Outcome::Deadline:
            return false;
        case ScriptPlayer::Outcome::Cut:
            watch_over_ = true;
            queue(Event{}); // Close, the user's
            return true;
        case ScriptPlayer::Outcome::End:
            break;
        }
        watch_over_ = true;
        std::fprintf(stderr, "%s: replay finished\n", program_name().c_str());
        return PacedHost::give(deadline); // the window's own input from now on
    }

    // While a script plays, program time passes to `t` in real time; the user's input is left
    // out, but for closing the window.
    bool watch_until(Micros t) {
        for (;;) {
            take_events();
            if (watch_cut_)
                return false;
            if (!sleep_towards(t))
                return true;
        }
    }

    void watch_output(const ScriptStep& step, Micros now) {
        std::string error;
        if (step.kind == ScriptStep::Kind::Shot) {
            client(); // the frame brought up to date
            error = usable(presenter_->frame())
                        ? write_png(step.file, presenter_->frame())
                        : "no screen to take a shot of: the program has not shown one";
        } else {
            error = sound_->write(step, now, write_wav);
        }
        if (error.empty())
            return;
        std::fprintf(stderr, "%s:%s: %s\n", watch_name_.c_str(), std::to_string(step.line).c_str(),
                     error.c_str());
        player_->stop();
        std::exit(2);
    }

    bool presentation_pending() const override {
        return !display_lost() && ((damaged_ && render_) || stale_);
    }

    // Sets `flag` (damaged_ or stale_), noting when the screen began to need presenting.
    void mark(bool& flag) {
        if (!presentation_pending())
            pending_since_ = real();
        flag = true;
    }

    void show_frame() override {
        render_damage();
        presenter_->present();
        stale_ = false;
    }

    // Renders a damaged screen and has the presenter take it in; true when it did.
    bool render_damage() {
        if (!damaged_ || !render_)
            return false;
        render_(presenter_->frame());
        damaged_ = false;
        presenter_->take_frame();
        return true;
    }

    // Moves what SDL has queued into the host's queue, after reading the window system's
    // connection when that was last done kPumpInterval ago or more; queues Close once the
    // display is lost.
    void take_events() override {
        if (real() - last_pump_ >= kPumpInterval) {
            SDL_PumpEvents();
            last_pump_ = real();
        }
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(e);
        if (recorder_)
            recorder_->flush(); // a key and its character come together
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
    void block(Micros until) override {
        audio_.before_wait(until - real());
        if (!display_lost() && wait_for_window_system(until - kWakeMargin))
            return;
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(until));
    }

    // Waits until the clock reaches `until` (off X, for the whole milliseconds until then) or
    // the window system has something to read; true in that case.
    bool wait_for_window_system(Micros until) {
        Micros left = until - real();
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
        last_pump_ = real(); // SDL read the connection while it waited
        if (got)
            handle(e);
        return got;
    }

    // An event from the window: to the program as it comes, or through the recorder, or, while
    // a script plays, only the close.
    void push(const Event& e) {
        if (player_ && !watch_over_)
            watch_cut_ = watch_cut_ || e.type == Event::Type::Close;
        else if (recorder_)
            recorder_->take(e, presenter_->frame().client, real());
        else
            queue(e);
    }

    void mouse(Event::Type type, int x, int y, Button button = Button::Left) {
        Point p = presenter_->to_frame(x, y);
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
        case SDL_SYSWMEVENT:
            if (x11_)
                x11_->take(*e.syswm.msg);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !within_displays())
                    break; // drawn once it is back within them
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
            presenter_->device_reset();
            mark(damaged_);
            stale_ = true;
            break;
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_KEYUP: {
            if (e.key.keysym.scancode == host_key_) {
                host_key_ = SDL_SCANCODE_UNKNOWN;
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
        if (k.keysym.scancode == host_key_)
            return;
        if (k.keysym.scancode == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT)) {
            take_host_key(k.keysym.scancode);
            toggle_fullscreen();
            return;
        }
        if (k.keysym.scancode == SDL_SCANCODE_F5 && (k.keysym.mod & KMOD_CTRL)) {
            take_host_key(k.keysym.scancode);
            save_shot();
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
        ev.composes = !ev.repeat && dead_key(k);
        push(ev);
    }

    // A key that types, pressed without Ctrl, Alt or the system key, whose text did not come
    // with it (the window system sends a key's text right after the key): a dead key, whose
    // character comes with the next key.
    static bool dead_key(const SDL_KeyboardEvent& k) {
        if (!SDL_IsTextInputActive() || (k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
            return false;
        const SDL_Keycode sym = SDL_GetKeyFromScancode(k.keysym.scancode);
        if (sym != SDLK_UNKNOWN && (sym <= ' ' || sym == SDLK_DELETE || (sym & SDLK_SCANCODE_MASK)))
            return false; // a key that gives no character of its own
        SDL_Event next;
        return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) < 1 ||
               next.type != SDL_TEXTINPUT;
    }

    // The program is told that a key it has no use for went down and up, so that the Alt or Ctrl
    // held with it does not count as pressed alone (Alt alone opens a Windows program's menu).
    // The recorder instead keeps from the program an Alt pressed only for the host's key.
    void take_host_key(SDL_Scancode code) {
        host_key_ = code;
        if (recorder_)
            return recorder_->host_key();
        if (player_ && !watch_over_)
            return;
        Event down;
        down.type = Event::Type::KeyDown;
        down.key = Key::Unknown;
        Event up = down;
        up.type = Event::Type::KeyUp;
        push(down);
        push(up);
    }

    // Ctrl+F5: what the window shows, brought up to date, as a PNG in the current directory.
    // While recording it is taken at the program's next wait, where the script host takes the
    // `shot` line's.
    void save_shot() {
        if (recorder_)
            return recorder_->shot(real());
        client();
        save_window_shot(presenter_->frame());
    }

    // The largest display. A window larger than that cannot be seen whole, and what is drawn
    // for it grows with it (837 MB at 8192 x 8192; at 32767 x 32767 the X library fails an
    // assertion and ends the process).
    static Point largest_display() {
        Point most{640, 480};
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) == 0) {
                most.x = std::max(most.x, r.w);
                most.y = std::max(most.y, r.h);
            }
        }
        return most;
    }

    // True when the window fits the largest display; else sets it back to a size that does
    // (another client may set any size, and the X server does not hold it to the window's
    // largest size, as a window manager would).
    bool within_displays() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        Point most = largest_display();
        if (w <= most.x && h <= most.y)
            return true;
        SDL_SetWindowSize(window_.get(), std::min(w, most.x), std::min(h, most.y));
        return false;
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

std::unique_ptr<Host> make_sdl_host(std::string_view title, ScreenSize size,
                                    std::optional<SdlWatch> watch) {
    auto host = std::make_unique<SdlHost>(size, std::move(watch));
    if (!host->open(title))
        return nullptr;
    return host;
}

} // namespace host

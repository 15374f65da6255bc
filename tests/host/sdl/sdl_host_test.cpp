// The SDL host on SDL's dummy video and audio drivers: no display needed, events are pushed
// into SDL's queue as the window system would deliver them.
#include "host/sdl/sdl_host.h"

#include "host/presentation.h"

#include "tests/host/describe.h"
#include "tests/host/scoped_env.h"

#include "media.h"
#include "sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The host's leak suppressions (host/sdl/sdl_system.cpp) need whole stacks, which the fast unwinder
// does not get through system libraries.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace host {
namespace {

using test::drain;
using test::push_mouse;

constexpr ScreenSize kEga{640, 350, 480.0 / 350.0};

class SdlHostTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
};

void push_key(Uint32 type, SDL_Scancode code, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

TEST_F(SdlHostTest, RendersOnlyDamagedScreensAndBeforeBlocking) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    int renders = 0;
    h->set_screen([&](Frame& f) {
        ++renders;
        f.width = 640;
        f.height = 350;
        f.pixel_aspect = kEga.pixel_aspect;
        f.pixels.assign(640 * 350, 0x00AA00);
    });
    EXPECT_FALSE(h->wait(h->now() + 30'000));
    EXPECT_EQ(renders, 1); // shown at the first wait
    EXPECT_FALSE(h->wait(h->now() + 30'000));
    EXPECT_EQ(renders, 1); // nothing changed
    for (int i = 0; i < 5; ++i)
        h->damage();
    Micros before = h->now();
    EXPECT_FALSE(h->wait(before + 60'000));
    EXPECT_EQ(renders, 2); // many damages, one render
    EXPECT_GE(h->now(), before + 60'000);
}

// A wait that ends without an event has reached its deadline, however finely that is set.
TEST_F(SdlHostTest, AWaitWithoutAnEventEndsAtItsDeadlineNotBefore) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    for (Micros step : {0, 1, 250, 999, 1'001, 1'700, 4'990, 5'000}) {
        Micros deadline = h->now() + step;
        while (h->wait(deadline))
            drain(*h);
        EXPECT_GE(h->now(), deadline) << step;
    }
}

TEST_F(SdlHostTest, DeliversKeysByScanCodeAndCharactersByText) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
    push_text("a");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, 0, true);
    push_text("a\xcf\x80");
    push_key(SDL_KEYUP, SDL_SCANCODE_A);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_8);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_0, KMOD_LCTRL); // Ctrl+0: a command, not a dead key
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F12);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_NONUSBACKSLASH); // no place on the PC keyboard: dropped
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "D:A T:a D:A* T:a* T:\xcf\x80* U:A D:Up D:KP8 D:0 D:F12 D:RCtrl");
}

// A German keyboard's ^ is a dead key: its press comes without text, and the ^ with the next key
// (Space). The press is marked, so that the PC types nothing for it.
TEST_F(SdlHostTest, ADeadKeyIsMarkedAndItsCharacterComesWithTheNextKey) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE);
    push_key(SDL_KEYUP, SDL_SCANCODE_GRAVE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    push_text("^");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_2);
    push_text("2");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "D:Grave~ U:Grave D:Space T:^ D:2 T:2");
}

TEST_F(SdlHostTest, AltEnterIsTheHostsOwn) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, true);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(h->wait(kForever));
    // The program learns that Alt went with another key: on Win32 its release must not open
    // the menu.
    EXPECT_EQ(drain(*h), "D:Alt D:Unknown U:Unknown U:Alt D:Enter");
}

// A stand-in program that paces itself by its waits, as skyrook does: each wait until a deadline
// some time after the program's time, a row of the log per wait: the time it ended at and the
// events it gave. On a live host, `between(i)` runs after wait i (the user acts, the program
// computes); on the script host nothing does.
std::vector<std::string> run_paced(Host& h, int waits, const std::function<void(int)>& between) {
    static constexpr Micros kSteps[] = {5'000, 1'700, 0, 12'000, 999, 5'000, 250};
    std::vector<std::string> log;
    for (int i = 0; i < waits; ++i) {
        bool got = h.wait(h.now() + kSteps[i % std::size(kSteps)]);
        std::string events = drain(h);
        log.push_back(std::to_string(i) + " @" + std::to_string(h.now()) + (got ? " " : " -") +
                      events);
        between(i);
    }
    return log;
}

// An EGA screen that shows `frame_number` in its first pixel, so that a shot tells frames apart.
std::function<void(Frame&)> numbered_screen(const int& frame_number) {
    return [&frame_number](Frame& f) {
        f.width = 640;
        f.height = 350;
        f.pixel_aspect = kEga.pixel_aspect;
        f.pixels.assign(640 * 350, 0x0000AA);
        f.pixels[0] = std::uint32_t(frame_number);
    };
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Recording: the program gets the recorded lines, one command per wait, and the script host,
// playing the recording to a program that waits as this one did, gives each at the same wait
// with the same time. Ctrl+F5 saves what the window shows, and the recording has a `shot` of
// the same name at the wait where it was taken.
TEST_F(SdlHostTest, ARecordingGivesEachEventAtTheSameWaitOnTheScriptHost) {
    auto dir =
        std::filesystem::temp_directory_path() / ("sdl_host_record_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "replay");
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string script = (dir / "session.script").string();
    int frame_number = 0;
    auto screen = numbered_screen(frame_number);
    // What the user does after which wait, and how long the program computes.
    auto user = [&](Host& h, int i) {
        switch (i % 9) {
        case 0:
            push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
            break;
        case 2:
            push_key(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_LCTRL);
            push_key(SDL_KEYUP, SDL_SCANCODE_F5, KMOD_LCTRL);
            push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL);
            break;
        case 3:
            push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
            push_text("a");
            push_mouse(SDL_MOUSEMOTION, 10 + i, 20);
            push_mouse(SDL_MOUSEMOTION, 11 + i, 21); // of a run of moves the last is given
            break;
        case 5:
            push_key(SDL_KEYUP, SDL_SCANCODE_A);
            push_mouse(SDL_MOUSEBUTTONDOWN, 30, 40 + i, SDL_BUTTON_LEFT);
            break;
        case 7:
            push_mouse(SDL_MOUSEBUTTONUP, 30, 40, SDL_BUTTON_LEFT);
            std::this_thread::sleep_for(std::chrono::microseconds(300 * i)); // computing
            break;
        }
        ++frame_number;
        h.damage();
    };
    std::vector<std::string> live;
    testing::internal::CaptureStderr();
    {
        test::ScopedEnv env({{"RETRO_RECORD", script.c_str()}});
        auto h = make_sdl_host("test", kEga);
        ASSERT_NE(h, nullptr);
        h->set_screen(screen);
        live = run_paced(*h, 60, [&](int i) { user(*h, i); });
    }
    std::string said = testing::internal::GetCapturedStderr();
    std::string text = read_text(script);
    EXPECT_NE(text.find("\nhold Ctrl\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nmove "), std::string::npos) << text;
    EXPECT_NE(text.find("\npress left\n"), std::string::npos) << text;
    // The shots, one per Ctrl+F5, named as they were said.
    std::vector<std::string> shots;
    for (std::size_t at = text.find("\nshot "); at != std::string::npos;
         at = text.find("\nshot ", at + 1))
        shots.push_back(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
    ASSERT_EQ(shots.size(), 7u) << text;
    for (const std::string& name : shots)
        EXPECT_NE(said.find("screenshot saved as " + name + "\n"), std::string::npos) << said;

    std::filesystem::current_path(dir / "replay");
    frame_number = 0;
    auto replay = make_script_host(text, "session.script");
    replay->set_screen(screen);
    std::vector<std::string> played = run_paced(*replay, 60, [&](int) {
        ++frame_number;
        replay->damage();
    });
    EXPECT_EQ(played, live);
    for (const std::string& name : shots)
        EXPECT_EQ(read_text(dir / "replay" / name), read_text(dir / name)) << name;
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

// Watching: the window plays a script by the script host's rules, each command at the same wait
// with the same time, and writes its shots and sounds as the script host does. The user's keys
// are left out until the last line has played; then the window's input is the program's.
TEST_F(SdlHostTest, AWatchedScriptMeetsTheProgramAsOnTheScriptHost) {
    auto dir =
        std::filesystem::temp_directory_path() / ("sdl_host_watch_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "script");
    std::filesystem::create_directories(dir / "window");
    auto cwd = std::filesystem::current_path();
    const std::string script = "hold A\nwait 13\nrelease A\nmove 5 7\npress left\nwait 40\n"
                               "release left\nshot seen.png\nwait 4\nsound heard.wav\nkey b\n";
    int frame_number = 0;
    auto screen = numbered_screen(frame_number);
    auto program = [&](Host& h, int i) { // draws and sounds at every wait
        ++frame_number;
        h.damage();
        h.tone(i % 3 ? 440.0 + i : 0.0, h.now());
    };

    std::filesystem::current_path(dir / "script");
    frame_number = 0;
    std::vector<std::string> played;
    {
        auto h = make_script_host(script, "watch.script");
        h->set_screen(screen);
        played = run_paced(*h, 30, [&](int i) { program(*h, i); });
    }

    std::filesystem::current_path(dir / "window");
    frame_number = 0;
    std::vector<std::string> watched;
    testing::internal::CaptureStderr();
    {
        auto h = make_sdl_host("test", kEga, SdlWatch{script, "watch.script"});
        ASSERT_NE(h, nullptr);
        h->set_screen(screen);
        watched = run_paced(*h, 30, [&](int i) {
            program(*h, i);
            push_key(SDL_KEYDOWN, SDL_SCANCODE_Z); // the user's, while the script plays
            push_key(SDL_KEYUP, SDL_SCANCODE_Z);
        });
        while (h->wait(h->now())) // what the user did after the last line
            drain(*h);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_UP);
        ASSERT_TRUE(h->wait(h->now() + 1'000'000));
        EXPECT_EQ(drain(*h), "D:Up"); // played out: the window's keys are the program's again
    }
    std::string said = testing::internal::GetCapturedStderr();
    // Up to the end of the script, where the script host sends Close and the window hands over
    // to the user.
    auto end = std::find_if(played.begin(), played.end(),
                            [](const std::string& row) { return row.ends_with("Close"); });
    ASSERT_NE(end, played.end());
    EXPECT_EQ(std::vector<std::string>(watched.begin(), watched.begin() + (end - played.begin())),
              std::vector<std::string>(played.begin(), end));
    EXPECT_NE(said.find(": replay finished\n"), std::string::npos) << said;
    for (const char* name : {"seen.png", "heard.wav"})
        EXPECT_EQ(read_text(dir / "window" / name), read_text(dir / "script" / name)) << name;
    EXPECT_FALSE(read_text(dir / "script" / "heard.wav").empty());
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST_F(SdlHostTest, ARecordingThatCannotBeMadeStopsBeforeTheWindowOpens) {
    test::ScopedEnv env({{"RETRO_RECORD", "/nonexistent/session.script"}});
    EXPECT_EXIT(make_sdl_host("test", kEga), testing::ExitedWithCode(2),
                ": cannot record to '/nonexistent/session.script': No such file or directory\n");
    // The name is outside text: a terminal's control sequence in it is shown escaped.
    test::ScopedEnv hostile({{"RETRO_RECORD", "/nonexistent/\x1b]0;pwned\a"}});
    EXPECT_EXIT(make_sdl_host("test", kEga), testing::ExitedWithCode(2),
                ": cannot record to '/nonexistent/\\\\x1B]0;pwned\\\\x07': No such file");
}

TEST_F(SdlHostTest, MapsThePointerToFramePixels) {
    auto h = make_sdl_host("test", kEga); // the dummy display is too small for 1280 x 960
    ASSERT_NE(h, nullptr);
    int w = 0, hgt = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &w, &hgt);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(hgt, 480);
    push_mouse(SDL_MOUSEMOTION, 320, 240);
    push_mouse(SDL_MOUSEBUTTONDOWN, 0, 479, SDL_BUTTON_LEFT);
    push_mouse(SDL_MOUSEBUTTONUP, 639, 0, SDL_BUTTON_RIGHT);
    push_mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1); // not a button of ours
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "M:320,175 P:left@0,349 R:right@639,0");
}

// What the window's surface shows, against the frame scaled as the rules say, with black
// borders: after the first frame, after some rows changed, and after the window was resized.
TEST_F(SdlHostTest, ShowsTheFrameScaledInTheWindow) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    std::vector<std::uint32_t> pixels(640 * 350);
    std::uint32_t seed = 5;
    auto scramble = [&](int first, int end) {
        for (int i = first * 640; i < end * 640; ++i) {
            seed = seed * 1664525u + 1013904223u;
            pixels[std::size_t(i)] = seed >> 8;
        }
    };
    scramble(0, 350);
    h->set_screen([&](Frame& f) {
        f.width = 640;
        f.height = 350;
        f.pixel_aspect = kEga.pixel_aspect;
        f.pixels = pixels;
    });
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    auto check = [&](const char* when) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->format->format, SDL_PIXELFORMAT_RGB888);
        Rect p = picture_rect(surface->w, surface->h, 640, 350, kEga.pixel_aspect);
        FrameScaler scaler(640, 350, p.width, p.height);
        scaler.take_rows(pixels.data(), 0, 350);
        std::vector<std::uint32_t> want(std::size_t(p.width) * std::size_t(p.height));
        scaler.write(0, p.height, 0, p.width, want.data(), p.width);
        int wrong = 0;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                auto shown = static_cast<const std::uint32_t*>(
                                 surface->pixels)[std::ptrdiff_t(y) * surface->pitch / 4 + x] &
                             0xFFFFFF;
                bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
                std::uint32_t expected =
                    inside ? want[std::size_t(y - p.y) * std::size_t(p.width) + (x - p.x)] : 0;
                wrong += shown != expected;
            }
        EXPECT_EQ(wrong, 0) << when << ", " << surface->w << "x" << surface->h;
    };
    EXPECT_FALSE(h->wait(h->now() + 30'000));
    check("first frame");
    scramble(100, 117);
    scramble(349, 350);
    h->damage();
    EXPECT_FALSE(h->wait(h->now() + 30'000));
    check("rows changed");
    SDL_SetWindowSize(window, 700, 400);
    EXPECT_FALSE(h->wait(h->now() + 30'000));
    check("resized");
    EXPECT_EQ(SDL_GetWindowSurface(window)->w, 700);
}

TEST_F(SdlHostTest, TheCloseButtonSendsClose) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "Close");
}

// The dummy driver has no pointer: this one runs on the display when there is one.
TEST_F(SdlHostTest, ShowsTheCursorImageItIsGiven) {
    if (std::getenv("DISPLAY"))
        unsetenv("SDL_VIDEODRIVER");
    auto h = make_sdl_host("test", {708, 487, 1.0});
    ASSERT_NE(h, nullptr);
    if (!SDL_GetDefaultCursor())
        GTEST_SKIP() << "this video driver shows no pointer";
    Cursor hand{
        16, 16, 3, 0, std::vector<std::uint8_t>(32, 0x0F), std::vector<std::uint8_t>(32, 0x03)};
    h->set_cursor(&hand);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    Cursor broken = hand;
    broken.xor_mask.resize(3);
    h->set_cursor(&broken);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    h->set_cursor(&hand);
    h->set_cursor(nullptr);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}

// The sound device is opened when the host first blocks after a tone (the frame is shown
// first); without one the host says so once and runs silent, and a program that never sounds
// hears nothing about sound.
TEST_F(SdlHostTest, OpensTheSoundDeviceAfterTheFirstTone) {
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->wait(h->now() + 10'000));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    h->tone(440, h->now());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(h->wait(h->now() + 10'000));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(2), SDL_AUDIO_PLAYING); // the first opened is device 2
    h->tone(0, h->now() + 5'000);
    EXPECT_FALSE(h->wait(h->now() + 10'000));
}

TEST_F(SdlHostTest, RunsSilentWithoutASoundDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto h = make_sdl_host("test", kEga);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->wait(h->now() + 10'000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // nothing said before a tone
    testing::internal::CaptureStderr();
    h->tone(440, h->now());
    h->tone(0, h->now());
    h->tone(660, h->now());
    EXPECT_FALSE(h->wait(h->now() + 10'000));
    h->tone(0, h->now());
    EXPECT_FALSE(h->wait(h->now() + 10'000));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(": no sound: "), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(h->wait(h->now() + 10'000));
}

std::string opening_message(const char* display, const char* wayland, std::unique_ptr<Host>& h) {
    test::ScopedEnv env(
        {{"DISPLAY", display}, {"WAYLAND_DISPLAY", wayland}, {"SDL_VIDEODRIVER", nullptr}});
    testing::internal::CaptureStderr();
    h = make_sdl_host("test", kEga);
    return testing::internal::GetCapturedStderr();
}

TEST(SdlHostNoDisplay, SaysWhatIsMissingAndOpensNothing) {
    std::unique_ptr<Host> h;
    std::string prefix = std::string(program_invocation_short_name) + ": cannot open a window";
    EXPECT_EQ(opening_message(nullptr, nullptr, h),
              prefix + ": no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(opening_message(":9999", nullptr, h), // no X server there
              prefix + ": cannot connect to the X display :9999\n");
    EXPECT_EQ(h, nullptr);
}

// A recording asked for where no window opens leaves a file of its name as it was.
TEST(SdlHostNoDisplay, ARecordingThatNeverStartedChangesNoFile) {
    std::string path = testing::TempDir() + "unrecorded_" + std::to_string(getpid());
    std::ofstream(path) << "hold A\n";
    test::ScopedEnv env({{"RETRO_RECORD", path.c_str()}});
    std::unique_ptr<Host> h;
    opening_message(nullptr, nullptr, h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(read_text(path), "hold A\n");
    std::filesystem::remove(path);
}

} // namespace
} // namespace host

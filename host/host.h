// The host: what the PC and Win32 stand-ins run on. One small interface, each host in a folder
// of its own: the SDL2 host users run (sdl/: a real window, keyboard, mouse, sound), the script
// host (script/, RETRO_PLAYBACK=FILE) that replays a script on a virtual clock and writes PNG
// screenshots and WAV recordings, the web host of the browser build (web/) and the manual host
// of the tests (manual/). The host knows nothing of DOS, Win32 or the programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Time on the host clock in microseconds since the host opened: the program's time, the time
// its waits asked for (host/program_clock.h), which real time follows on SDL; virtual time on
// the script host.
using Micros = std::int64_t;
inline constexpr Micros kForever = INT64_MAX;

// Keys by their position on a PC keyboard, independent of layout and of any toolkit.
enum class Key : std::uint8_t {
    Unknown,
    Escape,
    Enter,
    Backspace,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    KP0,
    KP1,
    KP2,
    KP3,
    KP4,
    KP5,
    KP6,
    KP7,
    KP8,
    KP9,
    KPEnter,
    KPPeriod,
    KPPlus,
    KPMinus,
    KPMultiply,
    KPDivide,
    LShift,
    RShift,
    LCtrl,
    RCtrl,
    LAlt,
    RAlt,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    D0,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    D7,
    D8,
    D9,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Apostrophe,
    Grave,
    Backslash,
    Comma,
    Period,
    Slash,
    Count, // not a key: the number of keys, for tables indexed by key
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

enum class Button : std::uint8_t { Left, Right, Middle };

struct Event {
    enum class Type : std::uint8_t {
        KeyDown,   // `key`; `repeat` when the window system's key repeat sent it (the script
                   // host never repeats: stand-ins do their own typematic repeat). Key::Unknown
                   // (down and at once up): a key the host took for itself (the Enter of
                   // Alt+Enter), so that the modifiers held with it were not pressed alone;
                   // `composes` for a dead key, which types nothing itself: what it makes
                   // comes as the Text of the next key
        KeyUp,     // `key`
        Text,      // `codepoint`: the character a key press typed (after KeyDown of that key);
                   // `repeat` when it follows a repeated KeyDown
        MouseMove, // `x`, `y`
        MouseDown, // `button`, `x`, `y`
        MouseUp,   // `button`, `x`, `y`
        Close,     // the user closed the window (or the script ended, or the display went away)
    };
    Type type = Type::Close;
    Key key = Key::Unknown;
    bool repeat = false;
    bool composes = false;
    char32_t codepoint = 0;
    Button button = Button::Left;
    int x = 0, y = 0; // pointer position in frame pixels (may lie outside the frame)
    Micros time = 0;  // host clock when the program was given the event
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the window shows. The stand-in fills it when the host asks (see Host::set_screen).
struct Frame {
    int width = 0, height = 0;
    double pixel_aspect = 1.0; // height of a pixel over its width (EGA 640x350 at 4:3: 1.3714)
    Rect client;               // the program's client area within the frame: screenshots
                               // show it and script pointer positions count from it;
                               // empty: the whole frame
    std::vector<std::uint32_t> pixels; // width * height, 0x00RRGGBB, rows top to bottom
};

// Whether `frame` holds a picture: a size of 1 x 1 at least and width * height pixels.
bool usable(const Frame& frame);

// A monochrome pointer image with Windows semantics: per pixel, AND bit 1 and XOR bit 0 is
// transparent, AND 0 / XOR 0 black, AND 0 / XOR 1 white, AND 1 / XOR 1 inverts the screen.
// Rows are packed most significant bit first, (width + 7) / 8 bytes each. Sizes are 1 to 256;
// an image whose masks are too short is not shown (the default arrow is).
struct Cursor {
    int width = 32, height = 32;
    int hot_x = 0, hot_y = 0;
    std::vector<std::uint8_t> and_mask, xor_mask;
};

// Whether `cursor` can be shown: its size is 1 to 256 each way and both masks hold every row.
bool usable(const Cursor& cursor);

// The size the window starts with, before the first frame.
struct ScreenSize {
    int width = 640, height = 350;
    double pixel_aspect = 1.0;
};

class Host {
public:
    virtual ~Host() = default;

    virtual Micros now() const = 0;

    // The next pending event, if any. Never blocks and never lets time pass. (The SDL host reads
    // the window system here at most once a millisecond, and presents here a screen that has
    // waited a display refresh without a wait showing it, so that a program that computes for
    // long is still seen. While it records or plays a script, as on the script host, only a wait
    // gives new events.)
    virtual std::optional<Event> poll() = 0;

    // Blocks until an event is pending or the clock reaches `deadline` (kForever: until an
    // event). Shows a damaged screen before blocking. Returns true when an event is pending
    // (at once, and without doing anything else, when one already is). The SDL host returns
    // within some tens of microseconds of the deadline; an event that comes in its last few
    // tenths of a millisecond is pending at the next call.
    // On the script host this is where the script advances: the call runs the `shot`, `sound`
    // and `wait` commands that are due and then performs at most one input command (all the
    // events of one `key`, one character of `type`), so a command acts once the program has
    // done all it can with the last. The clock moves to the time of the next command or to
    // `deadline`, whichever comes first. After the last command it sends Close; a program
    // that waits past 60 s after that is stopped with exit status 3.
    virtual bool wait(Micros deadline) = 0;

    // Installs the function that renders the screen into a frame. The host calls it only when
    // it is about to show a damaged screen (at most once per display refresh, and always before
    // it blocks) or, on the script host, to take a screenshot or to place a `move` in the
    // client area of the latest frame.
    virtual void set_screen(std::function<void(Frame&)> render) = 0;
    // The screen has changed since it was last rendered. Cheap: just marks it.
    virtual void damage() = 0;

    // The PC speaker: from time `at` (host clock; earlier counts as now) on, a square wave of
    // `hz` (0, negative or inaudibly high: silent). The latest call decides the future: changes
    // placed at or after `at` are dropped. Changes are placed by their time stamps, not by audio
    // buffer boundaries.
    virtual void tone(double hz, Micros at) = 0;

    // The pointer image over the window; null restores the default arrow.
    virtual void set_cursor(const Cursor* cursor) = 0;
    virtual void set_title(std::string_view title) = 0;
};

// The host of this process, opened on first use with the window title and starting size: the
// script host when the environment variable RETRO_PLAYBACK names a script, the SDL2 host
// otherwise (playing the script RETRO_WATCH names, if it names one). Returns null when no screen
// can be shown, after saying on standard error what is missing; later calls return the same result
// without trying again (retitling the host). A script that cannot be read or has a bad line stops
// the process with exit status 2. After install(), returns the installed host. In the web build it
// is always the web host.
Host* open(std::string_view title, ScreenSize size);

// The host opened so far, or null.
Host* current();

// Makes `host` the host of this process (tests use a script host made from a string); the one
// before is destroyed. install(nullptr) lets the next open() choose again.
void install(std::unique_ptr<Host> host);

// A script host that plays `script` (the text of a script file); `name` is used in messages.
// A line that cannot be read stops the process with "NAME:LINE: what is wrong" and exit status
// 2, as does a shot or recording that cannot be written. The commands are those of
// host/script/script.h; relative file names are taken from the current directory.
std::unique_ptr<Host> make_script_host(std::string script, std::string name);

} // namespace host

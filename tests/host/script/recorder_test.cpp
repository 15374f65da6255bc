// The recorder: what the SDL host gives the program, written as a script. Each case checks the
// script's text and that the script host, reading it back, gives the program the same events.
#include "host/script/recorder.h"

#include "tests/host/describe.h"
#include "host/script/script.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace host {
namespace {

using test::describe;

// Events in the words of describe.h.
Event key(Event::Type type, Key k, bool repeat = false) {
    Event e;
    e.type = type;
    e.key = k;
    e.repeat = repeat;
    return e;
}
Event down(Key k, bool repeat = false) {
    return key(Event::Type::KeyDown, k, repeat);
}
Event up(Key k) {
    return key(Event::Type::KeyUp, k);
}
Event text(char32_t c, bool repeat = false) {
    Event e;
    e.type = Event::Type::Text;
    e.codepoint = c;
    e.repeat = repeat;
    return e;
}
Event mouse(Event::Type type, int x, int y, Button b = Button::Left) {
    Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = b;
    return e;
}

// A step of the recorder: an event, or the host taking a key (Alt+Enter, Ctrl+F5).
struct Step {
    enum class Kind { Event, HostKey } kind = Kind::Event;
    Event event;
};
Step ev(Event e) {
    return {Step::Kind::Event, e};
}
Step host_key() {
    return {Step::Kind::HostKey, {}};
}

struct Recorded {
    std::string script;
    std::string given; // what the window gave, without repeats and the host's keys
};

Recorded record(const std::vector<Step>& steps, Rect client = {}) {
    Recorded r;
    ScriptRecorder rec([&](const std::string& line) { r.script += line + "\n"; });
    std::vector<Event> given;
    for (const Step& s : steps) {
        if (s.kind == Step::Kind::HostKey) {
            rec.host_key();
            continue;
        }
        rec.take(s.event, client);
        Event e = s.event;
        bool hosts = (e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp) &&
                     e.key == Key::Unknown;
        if (e.repeat || hosts)
            continue;
        e.time = 0;
        e.x -= client.x;
        e.y -= client.y;
        if (e.type == Event::Type::MouseDown || e.type == Event::Type::MouseUp)
            e.x = e.y = 0; // the script's buttons act where the pointer is
        given.push_back(e);
    }
    rec.flush();
    r.given = describe(given);
    return r;
}

// What the script host gives the program for `script`, in the same words.
std::string played(const std::string& script) {
    ParsedScript parsed = parse_script(script);
    if (parsed.error)
        return "line " + std::to_string(parsed.error->line) + ": " + parsed.error->message;
    std::vector<Event> events;
    for (const ScriptStep& s : parsed.steps)
        if (s.kind == ScriptStep::Kind::Input)
            for (Event e : s.events) {
                if (e.type == Event::Type::MouseDown || e.type == Event::Type::MouseUp)
                    e.x = e.y = 0;
                events.push_back(e);
            }
    return describe(events);
}

TEST(Recorder, KeysAreHeldWithTheirCharacters) {
    Recorded r = record({
        ev(down(Key::S)), ev(text('s')), ev(up(Key::S)), ev(down(Key::LShift)), ev(down(Key::D9)),
        ev(text('(')), ev(down(Key::D9, true)), ev(text('(', true)), // the window system's repeat
        ev(up(Key::D9)), ev(up(Key::LShift)), ev(down(Key::Enter)), ev(up(Key::Enter)),
        ev(down(Key::Right)), // held to the end
    });
    EXPECT_EQ(r.script, "hold S\nrelease S\nhold Shift\nhold 9\nrelease 9\nrelease Shift\n"
                        "hold Enter\nrelease Enter\nhold Right\n");
    EXPECT_EQ(played(r.script), r.given);
}

// Characters the script cannot make from a named key: punctuation (only `type` has it),
// another layout, the keypad with Num Lock on, a character without a key.
TEST(Recorder, CharactersWithoutANamedKeyAreTyped) {
    Recorded r = record({
        ev(down(Key::Equals)),
        ev(text('=')),
        ev(up(Key::Equals)),
        ev(down(Key::LShift)),
        ev(down(Key::Equals)),
        ev(text('+')),
        ev(up(Key::Equals)),
        ev(up(Key::LShift)),
        ev(text(U'\u03C0')), // typed without a key, as an input method does
        ev(down(Key::Y)),
        ev(text('z')),
        ev(up(Key::Y)), // a German keyboard
        ev(down(Key::Space)),
        ev(text(' ')),
        ev(up(Key::Space)),
    });
    EXPECT_EQ(r.script, "type =\nhold Shift\ntype +\nrelease Shift\ntype \xCF\x80\ntype z\n"
                        "hold Space\nrelease Space\n");
    // The layout's key is not kept (`type z` replays the US Z), the characters are.
    EXPECT_EQ(played(r.script),
              "D:Equals T:= U:Equals D:Shift D:Equals T:+ U:Equals U:Shift T:\xCF\x80 D:Z T:z U:Z "
              "D:Space T:  U:Space");
}

TEST(Recorder, ThePointerIsWrittenInClientCoordinates) {
    const Rect client{8, 48, 692, 434};
    Recorded r = record(
        {
            ev(mouse(Event::Type::MouseMove, 100, 100)),
            ev(mouse(Event::Type::MouseMove, 100, 100)), // no change: no line
            ev(mouse(Event::Type::MouseDown, 100, 100)),
            ev(mouse(Event::Type::MouseMove, 150, 120)),
            ev(mouse(Event::Type::MouseUp, 152, 121)), // released past the last move
            ev(mouse(Event::Type::MouseDown, 152, 121, Button::Middle)),
            ev(mouse(Event::Type::MouseDown, 152, 121, Button::Right)),
            ev(mouse(Event::Type::MouseUp, 152, 121, Button::Right)), ev(Event{}), // Close
        },
        client);
    EXPECT_EQ(r.script, "move 92 52\npress left\nmove 142 72\nmove 144 73\nrelease left\n"
                        "press right\nrelease right\nclose\n");
    EXPECT_EQ(played(r.script), "M:92,52 P:left@0,0 M:142,72 M:144,73 R:left@0,0 P:right@0,0 "
                                "R:right@0,0 Close");
}

// Alt+Enter and Ctrl+F5 are the host's. An Alt pressed only for them is left out (the program
// never sees it), so that it is not replayed as pressed alone; the Ctrl of Ctrl+F5 the program
// saw held (skyrook fires), and so does the replay. Shift and Ctrl are written as they go down,
// Alt with the next key, button or its release; a move does not use it.
TEST(Recorder, AnAltPressedOnlyForTheHostsKeysIsLeftOut) {
    Recorded r = record({
        ev(down(Key::LAlt)),
        ev(mouse(Event::Type::MouseMove, 5, 5)),
        host_key(),
        ev(up(Key::LAlt)),
        ev(down(Key::LCtrl)),
        host_key(),
        ev(up(Key::LCtrl)),
        // Alt+Enter, then Alt+D with Alt still down: the Alt is the program's as well
        ev(down(Key::LAlt)),
        host_key(),
        ev(down(Key::D)),
        ev(up(Key::D)),
        ev(up(Key::LAlt)),
        ev(down(Key::RCtrl)),
        ev(up(Key::RCtrl)), // alone: kept, as the left one
        ev(down(Key::LAlt)),
        ev(up(Key::LAlt)), // alone: kept
        ev(down(Key::PageUp)),
        ev(up(Key::PageUp)),
    });
    EXPECT_EQ(r.script, "move 5 5\nhold Ctrl\nrelease Ctrl\nhold Alt\nhold D\nrelease D\n"
                        "release Alt\nhold Ctrl\nrelease Ctrl\nhold Alt\nrelease Alt\n"
                        "# PageUp is left out: scripts have no name for it\n");
    EXPECT_EQ(played(r.script),
              "M:5,5 D:Ctrl U:Ctrl D:Alt D:D U:D U:Alt D:Ctrl U:Ctrl D:Alt U:Alt");
}

// A modifier held when the program is killed is in the recording: it is written as it goes
// down, not when the next key comes.
TEST(Recorder, AModifierIsWrittenWhenItGoesDown) {
    std::string script;
    ScriptRecorder rec([&](const std::string& line) { script += line + "\n"; });
    rec.take(down(Key::LCtrl), {});
    EXPECT_EQ(script, "hold Ctrl\n");
    rec.take(down(Key::LShift), {});
    EXPECT_EQ(script, "hold Ctrl\nhold Shift\n");
}

TEST(Recorder, ALostReleaseIsWrittenBeforeTheNextPress) {
    Recorded r = record({
        ev(down(Key::A)),
        ev(text('a')),
        ev(down(Key::A)),
        ev(text('a')),
        ev(up(Key::A)),
        ev(mouse(Event::Type::MouseDown, 0, 0)),
        ev(mouse(Event::Type::MouseDown, 0, 0)),
    });
    EXPECT_EQ(played(r.script), "D:A T:a U:A D:A T:a U:A M:0,0 P:left@0,0 R:left@0,0 P:left@0,0");
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string temp_name(const std::string& what) {
    return testing::TempDir() + "recording_" + what + "_" + std::to_string(getpid());
}

// Writes a recording of `lines` presses of A to `path`, the file opened once the window is.
void write_presses(const std::string& path, int lines) {
    auto rec = Recording::open(path);
    ASSERT_NE(rec, nullptr);
    rec->start();
    for (int i = 0; i < lines; ++i)
        rec->command(i % 2 ? "release A" : "hold A", i * 7);
}

// Whether `text` is whole lines that the script host reads.
void expect_whole_lines(const std::string& text) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    ParsedScript parsed = parse_script(text);
    EXPECT_FALSE(parsed.error) << parsed.error->message;
}

// The header names the file as a comment can hold it: a name with a line end cannot add a
// command.
TEST(Recording, TheHeaderCannotCarryCommands) {
    std::string path = temp_name("s\nkey Enter");
    write_presses(path, 1);
    std::string text = read_all(path);
    std::remove(path.c_str());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("RETRO_PLAYBACK=" + testing::TempDir() + "recording_s\\x0Akey Enter_"),
              std::string::npos)
        << text;
    ParsedScript parsed = parse_script(text);
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.steps.size(), 1u); // the hold A alone
}

// A run that opens no window records nothing: a file of that name stays as it was, and one
// the recording made is removed again.
TEST(Recording, NothingChangesUntilTheWindowIsOpen) {
    std::string old = temp_name("old");
    std::ofstream(old) << "hold A\n";
    std::string made = temp_name("made");
    std::remove(made.c_str());
    EXPECT_NE(Recording::open(old), nullptr);
    EXPECT_NE(Recording::open(made), nullptr);
    EXPECT_EQ(read_all(old), "hold A\n");
    EXPECT_FALSE(std::filesystem::exists(made));
    std::remove(old.c_str());
}

// A write that fails is said once and ends the recording; the program runs on, and the file
// ends with its last whole line. Each case runs in a child of its own: the file size limit, a
// pipe whose reader has gone, a full device.
void past_the_size_limit(const std::string& path) {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    write_presses(path, 300);
    std::string text = read_all(path);
    std::fprintf(stderr, "%zu bytes", text.size());
    expect_whole_lines(text);
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(RecordingDeathTest, AWriteThatFailsEndsTheRecordingAndTheProgramRunsOn) {
    std::string path = temp_name("limit");
    EXPECT_EXIT(past_the_size_limit(path), testing::ExitedWithCode(0),
                "^[^\n]*: cannot write the recording '[^\n]*limit_[0-9]+': File too large; "
                "recording stopped\n9[0-9][0-9] bytes$");
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0)
                std::exit(3);
            close(fds[0]); // the reader has gone
            write_presses("/dev/fd/" + std::to_string(fds[1]), 300);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^[^\n]*: cannot write the recording '/dev/fd/[0-9]+': Broken pipe; recording "
        "stopped\n$");
    EXPECT_EXIT(
        {
            write_presses("/dev/full", 300);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^[^\n]*: cannot write the recording '/dev/full': No space left on device; recording "
        "stopped\n$");
}

// The lines go out whole as they are given, so that a recording cut short by a kill holds them.
TEST(Recording, EachLineIsInTheFileOnceGiven) {
    std::string path = temp_name("now");
    auto rec = Recording::open(path);
    ASSERT_NE(rec, nullptr);
    rec->start();
    rec->command("hold Ctrl", 1500);
    rec->comment("# PageUp is left out: scripts have no name for it");
    rec->command("shot a.png", 1500);
    std::string text = read_all(path);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "wait 1500\nhold Ctrl\n# PageUp is left out: scripts have no name for it\n"
              "shot a.png\n");
    std::remove(path.c_str());
}

} // namespace
} // namespace host

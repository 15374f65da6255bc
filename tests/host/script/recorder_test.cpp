// The recorder: what the SDL host gives the program, written as a script. Each case checks the
// script's text and that the script host, reading it back, gives the program the same events.
#include "host/script/recorder.h"

#include "tests/host/describe.h"
#include "host/script/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using test::describe;

// Events at times in milliseconds, written in the words of describe.h (times as "@MS").
Event key(Event::Type type, Key k, Micros ms, bool repeat = false) {
    Event e;
    e.type = type;
    e.key = k;
    e.time = ms * 1000;
    e.repeat = repeat;
    return e;
}
Event down(Key k, Micros ms, bool repeat = false) {
    return key(Event::Type::KeyDown, k, ms, repeat);
}
Event up(Key k, Micros ms) {
    return key(Event::Type::KeyUp, k, ms);
}
Event text(char32_t c, Micros ms, bool repeat = false) {
    Event e;
    e.type = Event::Type::Text;
    e.codepoint = c;
    e.time = ms * 1000;
    e.repeat = repeat;
    return e;
}
Event mouse(Event::Type type, int x, int y, Micros ms, Button b = Button::Left) {
    Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = b;
    e.time = ms * 1000;
    return e;
}
Event close_at(Micros ms) {
    Event e;
    e.time = ms * 1000;
    return e;
}

// A step of the recorder: an event, or the host taking a key (Alt+Enter), or a screenshot.
struct Step {
    enum class Kind { Event, HostKey, Shot } kind = Kind::Event;
    Event event;
    Micros ms = 0;
};
Step ev(Event e) {
    return {Step::Kind::Event, e, 0};
}
Step host_key(Micros ms) {
    return {Step::Kind::HostKey, {}, ms};
}
Step shot(Micros ms) {
    return {Step::Kind::Shot, {}, ms};
}

struct Recorded {
    std::string script;
    std::string given; // what the program was given, without repeats and the host's keys
};

Recorded record(const std::vector<Step>& steps, Rect client = {}) {
    Recorded r;
    ScriptRecorder rec([&](const std::string& line) { r.script += line + "\n"; });
    std::vector<Event> given;
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Kind::Event: {
            rec.take(s.event, client);
            Event e = s.event;
            bool hosts = (e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp) &&
                         e.key == Key::Unknown;
            if (e.repeat || hosts)
                break;
            e.time = 0;
            e.x -= client.x;
            e.y -= client.y;
            if (e.type == Event::Type::MouseDown || e.type == Event::Type::MouseUp)
                e.x = e.y = 0; // the script's buttons act where the pointer is
            given.push_back(e);
            break;
        }
        case Step::Kind::HostKey:
            rec.host_key(s.ms * 1000);
            break;
        case Step::Kind::Shot:
            rec.shot("shot.png", s.ms * 1000);
            break;
        }
    }
    rec.finish();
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

TEST(Recorder, KeysAreHeldForTheirTimeWithTheirCharacters) {
    Recorded r = record({
        ev(down(Key::S, 1000)), ev(text('s', 1000)), ev(up(Key::S, 1080)),
        ev(down(Key::LShift, 1500)), ev(down(Key::D9, 1600)), ev(text('(', 1600)),
        ev(down(Key::D9, 2100, true)), ev(text('(', 2100, true)), // the window system's repeat
        ev(up(Key::D9, 2150)), ev(up(Key::LShift, 2200)), ev(down(Key::Enter, 3000)),
        ev(up(Key::Enter, 3000)), ev(down(Key::Right, 5000)), // held to the end
    });
    EXPECT_EQ(r.script, "wait 1000\nhold S\nwait 80\nrelease S\nwait 420\nhold Shift\nwait 100\n"
                        "hold 9\nwait 550\nrelease 9\nwait 50\nrelease Shift\nwait 800\n"
                        "hold Enter\nrelease Enter\nwait 2000\nhold Right\n");
    EXPECT_EQ(played(r.script), r.given);
}

// Characters the script cannot make from a named key: punctuation (only `type` has it),
// another layout, the keypad with Num Lock on, a character without a key.
TEST(Recorder, CharactersWithoutANamedKeyAreTyped) {
    Recorded r = record({
        ev(down(Key::Equals, 10)),
        ev(text('=', 10)),
        ev(up(Key::Equals, 20)),
        ev(down(Key::LShift, 30)),
        ev(down(Key::Equals, 40)),
        ev(text('+', 40)),
        ev(up(Key::Equals, 50)),
        ev(up(Key::LShift, 60)),
        ev(text(U'\u03C0', 70)), // typed without a key, as an input method does
        ev(down(Key::Y, 80)),
        ev(text('z', 80)),
        ev(up(Key::Y, 90)), // a German keyboard
        ev(down(Key::Space, 100)),
        ev(text(' ', 100)),
        ev(up(Key::Space, 110)),
    });
    EXPECT_EQ(r.script, "wait 10\ntype =\nwait 20\nhold Shift\nwait 10\ntype +\nwait 20\n"
                        "release Shift\nwait 10\ntype \xCF\x80\nwait 10\ntype z\nwait 20\n"
                        "hold Space\nwait 10\nrelease Space\n");
    // The layout's key is not kept (`type z` replays the US Z), the characters are.
    EXPECT_EQ(played(r.script),
              "D:Equals T:= U:Equals D:Shift D:Equals T:+ U:Equals U:Shift T:\xCF\x80 D:Z T:z U:Z "
              "D:Space T:  U:Space");
}

TEST(Recorder, ThePointerIsWrittenInClientCoordinates) {
    const Rect client{8, 48, 692, 434};
    Recorded r = record(
        {
            ev(mouse(Event::Type::MouseMove, 100, 100, 5)),
            ev(mouse(Event::Type::MouseMove, 100, 100, 7)), // no change: no line
            ev(mouse(Event::Type::MouseDown, 100, 100, 10)),
            ev(mouse(Event::Type::MouseMove, 150, 120, 20)),
            ev(mouse(Event::Type::MouseUp, 152, 121, 30)), // released past the last move
            ev(mouse(Event::Type::MouseDown, 152, 121, 40, Button::Middle)),
            ev(mouse(Event::Type::MouseDown, 152, 121, 50, Button::Right)),
            ev(mouse(Event::Type::MouseUp, 152, 121, 50, Button::Right)),
            ev(close_at(900)),
        },
        client);
    EXPECT_EQ(r.script, "wait 5\nmove 92 52\nwait 5\npress left\nwait 10\nmove 142 72\n"
                        "wait 10\nmove 144 73\nrelease left\nwait 20\npress right\n"
                        "release right\nwait 850\nclose\n");
    EXPECT_EQ(played(r.script), "M:92,52 P:left@0,0 M:142,72 M:144,73 R:left@0,0 P:right@0,0 "
                                "R:right@0,0 Close");
}

// Alt+Enter and Ctrl+F5 are the host's: the program sees the modifier with a key it does not
// know. The script leaves out the key, and an Alt that went only with it, so that Alt is not
// replayed as pressed alone; the Ctrl of Ctrl+F5 the program saw held (skyrook fires), and so
// does the replay.
TEST(Recorder, AnAltPressedOnlyForTheHostsKeysIsLeftOut) {
    Recorded r = record({
        ev(down(Key::LAlt, 100)),
        host_key(150),
        ev(down(Key::Unknown, 150)),
        ev(up(Key::Unknown, 150)),
        ev(up(Key::LAlt, 200)),
        ev(down(Key::LCtrl, 300)),
        host_key(320),
        shot(320),
        ev(up(Key::LCtrl, 400)),
        // Alt+Enter, then Alt+D with Alt still down: the Alt is the program's as well
        ev(down(Key::LAlt, 500)),
        host_key(510),
        ev(down(Key::D, 520)),
        ev(up(Key::D, 530)),
        ev(up(Key::LAlt, 540)),
        ev(down(Key::RCtrl, 600)),
        ev(up(Key::RCtrl, 610)), // alone: kept, as the left one
        ev(down(Key::PageUp, 700)),
        ev(up(Key::PageUp, 710)),
    });
    EXPECT_EQ(r.script, "wait 300\nhold Ctrl\nwait 20\nshot shot.png\nwait 80\nrelease Ctrl\n"
                        "wait 100\nhold Alt\nwait 20\nhold D\nwait 10\nrelease D\nwait 10\n"
                        "release Alt\nwait 60\nhold Ctrl\nwait 10\nrelease Ctrl\nwait 90\n"
                        "# PageUp is left out: scripts have no name for it\n");
    EXPECT_EQ(played(r.script), "D:Ctrl U:Ctrl D:Alt D:D U:D U:Alt D:Ctrl U:Ctrl");
}

TEST(Recorder, ALostReleaseIsWrittenBeforeTheNextPress) {
    Recorded r = record({
        ev(down(Key::A, 0)),
        ev(text('a', 0)),
        ev(down(Key::A, 50)),
        ev(text('a', 50)),
        ev(up(Key::A, 60)),
        ev(mouse(Event::Type::MouseDown, 0, 0, 70)),
        ev(mouse(Event::Type::MouseDown, 0, 0, 80)),
    });
    EXPECT_EQ(played(r.script), "D:A T:a U:A D:A T:a U:A M:0,0 P:left@0,0 R:left@0,0 P:left@0,0");
}

} // namespace
} // namespace host

/*
 * Checks how script text becomes timed steps, and which line and message come back when it cannot.
 * The tests hand text to `parse_script` and compare the result with expected values; the table of
 * good scripts also goes line by line through a `ScriptReader`, so that both ways in must agree.
 * Steps are compared as one line of text built by `describe_steps`, which leaves out line numbers
 * and times; two tests of their own cover those. No host or window is made here: the parser alone
 * is run, and the files named by `shot` and `sound` are not written.
 */
#include "host/script/script.h"

#include "tests/host/describe.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Steps written as "input events | W<ms> | shot FILE | sound FILE", separated by " ; ".
std::string describe_steps(const std::vector<ScriptStep>& steps) {
    // An empty step list gives an empty string, which is what the cases with only comments or
    // blank lines expect. The separator goes before every step but the first, so none trails at
    // the end.
    std::string s;
    for (const ScriptStep& st : steps) {
        if (!s.empty())
            s += " ; ";
        switch (st.kind) {
        case ScriptStep::Kind::Input:
            s += test::describe(st.events);
            break;
        case ScriptStep::Kind::Wait:
            s += 'W';
            // Durations are held in microseconds and printed in milliseconds: `wait 600` is stored
            // as 600000 and shows as W600.
            s += std::to_string(st.duration / 1000);
            break;
        case ScriptStep::Kind::Shot:
            s += "shot ";
            s += st.file;
            break;
        case ScriptStep::Kind::Sound:
            s += "sound ";
            s += st.file;
            break;
        }
    }
    return s;
}

// `steps` is the exact text `describe_steps` must return, so a new case has to follow its
// separators and spacing.
struct Good {
    const char* script;
    const char* steps;
};

TEST(ScriptParse, ReadsEveryCommandIntoItsSteps) {
    // Some results depend on what earlier lines hold down. After `hold C`, typing c or C gives
    // only the character, since the key is already down, while Tab, another key, is still pressed
    // and released. With Tab itself held, typing a tab adds no step, as Tab has no character.
    // Under `hold Shift`, both `type A` and `key a` give T:A without a second Shift. A chord with
    // Ctrl or Alt gives no character at all. Buttons read @0,0 even after a move: the parser does
    // not fill in the pointer's position.
    const Good cases[] = {
        {"", ""},
        {"# a comment\n\n   \n\t# indented comment\n", ""},
        {"key Enter", "D:Enter U:Enter"},
        {"key c", "D:C T:c U:C"},
        {"key C", "D:C T:c U:C"},
        {"key 7", "D:7 T:7 U:7"},
        {"key Space", "D:Space T:  U:Space"},
        {"key Esc # leave", "D:Esc U:Esc"},
        {"key Ctrl+Left", "D:Ctrl D:Left U:Left U:Ctrl"},
        {"key Shift+F3", "D:Shift D:F3 U:F3 U:Shift"},
        {"key Alt+D", "D:Alt D:D U:D U:Alt"},
        {"key Shift+d", "D:Shift D:D T:D U:D U:Shift"},
        {"key Shift+2", "D:Shift D:2 T:@ U:2 U:Shift"},
        {"key Ctrl+Shift+x", "D:Ctrl D:Shift D:X U:X U:Shift U:Ctrl"},
        {"key KP8", "D:KP8 U:KP8"},
        {"key Shift", "D:Shift U:Shift"},
        {"type ab", "D:A T:a U:A ; D:B T:b U:B"},
        {"type (x)^2", "D:Shift D:9 T:( U:9 U:Shift ; D:X T:x U:X ; D:Shift D:0 T:) U:0 U:Shift ; "
                       "D:Shift D:6 T:^ U:6 U:Shift ; D:2 T:2 U:2"},
        {"type 1 + *",
         "D:1 T:1 U:1 ; D:Space T:  U:Space ; D:Shift D:Equals T:+ U:Equals U:Shift ; "
         "D:Space T:  U:Space ; D:Shift D:8 T:* U:8 U:Shift"},
        {"type \xcf\x80/2", "T:\xcf\x80 ; D:Slash T:/ U:Slash ; D:2 T:2 U:2"},
        {"type #1", "D:Shift D:3 T:# U:3 U:Shift ; D:1 T:1 U:1"},
        {"type a\tb", "D:A T:a U:A ; D:Tab U:Tab ; D:B T:b U:B"},
        {"hold Shift\ntype A\nkey a\nrelease Shift",
         "D:Shift ; D:A T:A U:A ; D:A T:A U:A ; U:Shift"},
        {"hold Ctrl\nkey c\nrelease Ctrl", "D:Ctrl ; D:C U:C ; U:Ctrl"},
        {"hold Left\nwait 600\nrelease Left", "D:Left ; W600 ; U:Left"},
        {"hold q\nrelease q", "D:Q T:q ; U:Q"},
        {"hold C\ntype cC\t\nrelease C", "D:C T:c ; T:c ; T:C ; D:Tab U:Tab ; U:C"},
        {"hold Tab\ntype a\t", "D:Tab ; D:A T:a U:A"},
        {"move 10 -20\npress left\nmove 30 40\nrelease left",
         "M:10,-20 ; P:left@0,0 ; M:30,40 ; R:left@0,0"},
        {"press right\nrelease right", "P:right@0,0 ; R:right@0,0"},
        {"wait 0\nwait 250", "W0 ; W250"},
        {"shot out/a.png\nsound b.wav", "shot out/a.png ; sound b.wav"},
        {"close", "Close"},
        {"key a\r\nkey b\r\n", "D:A T:a U:A ; D:B T:b U:B"},
        {"\xEF\xBB\xBFkey a", "D:A T:a U:A"},
    };
    for (const Good& c : cases) {
        // Each case is parsed afresh, so keys one script leaves held, such as the Tab of `hold
        // Tab`, do not reach the next.
        ParsedScript p = parse_script(c.script);
        ASSERT_FALSE(p.error) << c.script << ": " << p.error->message;
        EXPECT_EQ(describe_steps(p.steps), c.steps) << c.script;
        // A reader given the lines one by one, its steps taken all at once, makes the same.
        ScriptReader reader;
        // The view points into the case's string literal, which outlives the loop, so the pieces
        // cut from it stay valid.
        std::string_view text = c.script;
        for (std::size_t pos = 0; pos < text.size();) {
            // `find` gives npos when the last line has no line end; the minimum turns that into
            // the end of the text. The piece passed on leaves out the '\n' but keeps a '\r' before
            // it, so the reader has to cope with CR LF lines itself.
            std::size_t end = std::min(text.find('\n', pos), text.size());
            EXPECT_FALSE(reader.read(text.substr(pos, end - pos))) << c.script;
            // Steps over the line end. After a last line without one, `pos` becomes size + 1,
            // which is why the loop tests with < and not with !=.
            pos = end + 1;
        }
        EXPECT_EQ(describe_steps(reader.take_steps()), c.steps) << c.script;
    }
}

TEST(ScriptParse, GivesEachStepItsLine) {
    ParsedScript p = parse_script("# start\nkey a\n\ntype xy\nwait 5\n");
    ASSERT_FALSE(p.error);
    std::vector<std::int64_t> lines;
    for (const ScriptStep& s : p.steps)
        lines.push_back(s.line);
    EXPECT_EQ(lines, (std::vector<std::int64_t>{2, 4, 4, 5}));
}

// `line` counts from 1, and `message` must match in full, not just in part.
struct Bad {
    const char* script;
    int line;
    const char* message;
};

TEST(ScriptParse, StopsAtTheFirstLineItCannotRead) {
    const Bad cases[] = {
        {"jump", 1,
         "unknown command 'jump' (type, key, hold, release, press, move, wait, shot, sound, "
         "close)"},
        {"key a\nKey b", 2,
         "unknown command 'Key' (type, key, hold, release, press, move, wait, shot, sound, close)"},
        {"key", 1, "usage: key NAME"},
        {"key Enter Esc", 1, "unexpected 'Esc' after key NAME"},
        {"key Return", 1, "unknown key 'Return'"},
        {"key enter", 1, "unknown key 'enter'"},
        {"key Ctrl+", 1, "a key is missing in 'Ctrl+'"},
        {"key +a", 1, "a key is missing in '+a'"},
        {"key Left+Ctrl", 1, "'Left' is not a modifier (Shift, Ctrl or Alt) in 'Left+Ctrl'"},
        {"key Ctrl+Ctrl", 1, "Ctrl is named twice in 'Ctrl+Ctrl'"},
        {"key F13", 1, "unknown key 'F13'"},
        {"key PageUp", 1, "unknown key 'PageUp'"},
        {"type", 1, "usage: type TEXT"},
        {"type ", 1, "usage: type TEXT"},
        {"type \xcf", 1, "the text is not valid UTF-8"},
        {"type \xc0\xaf", 1, "the text is not valid UTF-8"},
        {"type a\x01", 1, "cannot type U+0001"},
        {"\n\nhold Shift\nhold Shift", 4, "Shift is already held"},
        {"hold Shift\nkey Shift+a", 2, "Shift is already held"},
        {"release Shift", 1, "Shift is not held"},
        {"release Middle", 1, "unknown key or button 'Middle'"},
        {"release left", 1, "the left button is not pressed"},
        {"press left\npress left", 2, "the left button is already pressed"},
        {"press Left", 1, "unknown button 'Left' (left or right)"},
        {"press middle", 1, "unknown button 'middle' (left or right)"},
        {"move 10", 1, "usage: move X Y"},
        {"move 1.5 2", 1, "move: '1.5' is not a whole number"},
        {"move 1 y", 1, "move: 'y' is not a whole number"},
        {"move 99999999999 0", 1, "move: '99999999999' is not a whole number"},
        {"wait", 1, "usage: wait MS"},
        {"wait -5", 1, "wait: '-5' is not a number of milliseconds (0 to 10^12)"},
        {"wait 1s", 1, "wait: '1s' is not a number of milliseconds (0 to 10^12)"},
        {"wait 1000000000001", 1,
         "wait: '1000000000001' is not a number of milliseconds (0 to 10^12)"},
        {"shot", 1, "usage: shot FILE"},
        {"sound a.wav b.wav", 1, "unexpected 'b.wav' after sound FILE"},
        {"close now", 1, "unexpected 'now' after close"},
        // A recording is refused when the script is read if its waits add up to more than a
        // WAV file holds (48 695 773 ms fit).
        {"wait 48695773\nsound a.wav\nwait 1\nkey a\nsound b.wav", 5,
         "sound: the speaker output since time 0 is too long for a WAV file (at most 13 h 31 min)"},
        // The words a message repeats: what a terminal would act on is escaped.
        {"key \x1b[2J", 1, "unknown key '\\x1B[2J'"},
        {"wait \xff\xfe", 1, "wait: '\\xFF\\xFE' is not a number of milliseconds (0 to 10^12)"},
        {"\x1b]0;title\x07", 1,
         "unknown command '\\x1B]0;title\\x07' (type, key, hold, release, press, move, wait, "
         "shot, sound, close)"},
    };
    for (const Bad& c : cases) {
        ParsedScript p = parse_script(c.script);
        // This must stop the test, not just note a failure, because the lines below read through
        // `p.error`, which is empty when the script was accepted.
        ASSERT_TRUE(p.error) << c.script;
        EXPECT_EQ(p.error->line, c.line) << c.script;
        EXPECT_EQ(p.error->message, c.message) << c.script;
    }
}

TEST(ScriptParse, AMessageCutsALongWordShort) {
    // With "key " before it the line is 60004 bytes, under the 65536 limit, so it is refused as an
    // unknown key and not for its length. The message keeps the first 200 characters and adds
    // three dots.
    const std::string word(60'000, 'x');
    ParsedScript p = parse_script("key " + word);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->message, "unknown key '" + std::string(200, 'x') + "...'");
}

// A line may be kMaxScriptLine bytes long, a CR before its end not counted; a longer one is
// refused with its number, however long it is and whether or not it ends.
TEST(ScriptParse, RefusesALineLongerThanTheLimit) {
    // "type " takes 5 bytes, so this line is exactly kMaxScriptLine long. The '\r' added below
    // makes it one byte more before the '\n', and it must still be read.
    const std::string longest = "type " + std::string(kMaxScriptLine - 5, 'a');
    EXPECT_FALSE(parse_script(longest + "\r\nkey a").error);
    // The first two scripts go over by a single byte, with and without a line end. The third is
    // ten million zero bytes, which must be refused for length before anything is said about its
    // content. A good first line makes the expected number 2 in each.
    for (const std::string& script : {"key a\n" + longest + "a\nkey b\n", "key a\n" + longest + "a",
                                      "key a\n" + std::string(10'000'000, '\0')}) {
        ParsedScript p = parse_script(script);
        ASSERT_TRUE(p.error);
        EXPECT_EQ(p.error->line, 2);
        EXPECT_EQ(p.error->message,
                  "the line is longer than 65536 bytes (a script is text, one command to a line)");
    }
}

// A recording ends every line with a line end: a last line without one was cut short, and is
// left out whatever it says. A hand-written script is read to its last byte.
TEST(ScriptParse, LeavesOutTheCutLastLineOfARecordingOnly) {
    // This first line is what marks a script as a recording. A comment that merely contains the
    // word "recorded", as in the last case below, does not.
    const std::string header =
        "# curvex, recorded 2027-01-02 11:37:04; play it with RETRO_PLAYBACK=s.script\n";
    struct Case {
        std::string script;
        std::string steps;     // of a script that reads
        std::int64_t cut_line; // 0: none
        std::int64_t error_line = 0;
    } cases[] = {
        {header + "hold a\nwait 5\nrelease a\nmove 306 37\nw", "D:A T:a ; W5 ; U:A ; M:306,37", 6},
        {header + "hold a\nwait 1234\nrelease a\nwait 12", "D:A T:a ; W1234 ; U:A", 5},
        {header + "type \xcf", "", 2},                // a character cut in two
        {header.substr(0, header.size() - 1), "", 1}, // the header itself
        {header + "key a\n", "D:A T:a U:A", 0},
        {header + "bogus\nkey a\n", "", 0, 2}, // a whole line that cannot be read
        {header + "key a\nw", "D:A T:a U:A", 3},
        {"key a\nw", "", 0, 2}, // hand-written: the last line is read
        {"key a\nwait 12", "D:A T:a U:A ; W12", 0},
        {"# my notes, recorded by hand\nkey a\nw", "", 0, 3},
    };
    for (const Case& c : cases) {
        ParsedScript p = parse_script(c.script);
        if (c.error_line) {
            ASSERT_TRUE(p.error) << c.script;
            EXPECT_EQ(p.error->line, c.error_line) << c.script;
            continue;
        }
        ASSERT_FALSE(p.error) << c.script << ": " << p.error->message;
        EXPECT_EQ(describe_steps(p.steps), c.steps) << c.script;
        // Checked for whole scripts too, where it must be 0, so that an uncut script is not
        // reported as cut.
        EXPECT_EQ(p.cut_line, c.cut_line) << c.script;
    }
}

TEST(ScriptParse, TimesEveryStepByTheWaitsBeforeIt) {
    // A step's time is when it starts, so a wait carries the time before it has passed. The shot
    // and the second wait are both at 5 ms, and the sound is at 5 + 1000000 ms, which is
    // 1000005000 microseconds.
    ParsedScript p = parse_script("key a\nwait 5\nshot a.png\nwait 1000000\nsound b.wav\n");
    ASSERT_FALSE(p.error);
    std::vector<Micros> at;
    for (const ScriptStep& s : p.steps)
        at.push_back(s.at);
    EXPECT_EQ(at, (std::vector<Micros>{0, 0, 5000, 5000, 1'000'005'000}));
}

} // namespace
} // namespace host

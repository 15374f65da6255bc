// curvex on hostile input: lines of random bytes, lines far beyond its storage, and the window
// closed at every kind of wait. The real program plays generated scripts on the script host; a
// run must end by itself with status 0, within a time limit, and say nothing on standard error
// (a sanitizer report, in the sanitizer build, would be said there).
//
// Every byte value reaches the keyboard buffer through the script: 1 to 255 as characters
// typed with `type` (the code page 437 character that shows the byte, so a control code
// arrives as its character with scan code 0: the note glyph is a carriage return, the inverse
// bullet a backspace), 0 as the character of keys that type none (F1, Alt+X, the arrows), and
// the control codes with their scan codes from Ctrl+letter, Enter, Tab, Backspace and Esc.
//
// The plots never wait: a window closed while a plot is drawn is seen at the key read that
// follows it, which is one of the waits below.
#include "host/utf8.h"
#include "pc/font/console_font.h"
#include "pc/keycodes.h"

#include "playback.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Far more than any run here needs, even under the sanitizers: past it the run counts as hung.
constexpr auto kTimeLimit = std::chrono::seconds(60);

// The UTF-8 text of the character code page 437 shows for `byte` (1 to 255).
std::string typed_byte(std::uint8_t byte) {
    return host::encode_utf8(pc::cp437_unicode[byte]);
}

struct Outcome {
    int status = -1;         // exit status, or -1 when killed by a signal or the time limit
    bool hung = false;       // stopped at the time limit
    std::string err;         // what it wrote on standard error
    bool alive_shot = false; // the screenshot the script takes last was written
};

// Where the runs of this process keep their files.
fs::path runs_dir() {
    return fs::path(testing::TempDir()) / ("robust_curvex_" + std::to_string(getpid()));
}

// The runs' folders are removed after a test that passed and kept for a look after one that
// failed.
class CurvexInput : public testing::Test {
protected:
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(runs_dir());
    }
};

// Runs curvex on `script` in a folder of its own.
Outcome play(const std::string& name, const std::string& script) {
    const fs::path dir = runs_dir() / name;
    Outcome run;
    const int status = run_script_text(CURVEX, script, dir, kTimeLimit);
    run.hung = status == kHung;
    run.status = run.hung ? -1 : status;
    run.err = file_text(dir / "err.txt");
    run.alive_shot = fs::exists(dir / "alive.png");
    return run;
}

// Lines of standard error other than the script host's note that the program ended (by Enter,
// or a typed carriage return, at the key after a plot) before the script did.
std::string unexpected_errors(const std::string& err) {
    std::istringstream lines(err);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.find(": the program ended before line ") == std::string::npos)
            out += line + '\n';
    return out;
}

void expect_clean_end(const Outcome& run, const std::string& name, const std::string& script) {
    EXPECT_FALSE(run.hung) << name << " did not end within the time limit\n" << script;
    EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
    EXPECT_EQ(unexpected_errors(run.err), "") << name;
}

TEST_F(CurvexInput, EveryByteValueCanBeTyped) {
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(pc::cp437_from_unicode(pc::cp437_unicode[b]), b) << b;
}

// What a random stretch of input is made of.
class InputMaker {
public:
    explicit InputMaker(std::uint32_t seed) : random_(seed) {}

    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // `type` of random bytes 1 to 255; without carriage returns and backspaces when `plain`.
    std::string random_bytes(int count, bool plain = false) {
        std::string text = "type ";
        for (int i = 0; i < count; ++i) {
            std::uint8_t b;
            do
                b = static_cast<std::uint8_t>(1 + draw(255));
            while (plain && (b == '\r' || b == '\b'));
            text += typed_byte(b);
        }
        return text + '\n';
    }

    // `type` of pieces of formulas with a few random bytes among them, to get past the
    // formula reader into the evaluation now and then.
    std::string formula_soup(int count) {
        static const char* const pieces[] = {
            "sin(", "cos(", "tan(", "log(", "exp(", "sqrt(", "abs(", "atan(",   "asin(",
            "x",    "x",    "x",    "(",    ")",    "+",     "-",    "*",       "/",
            "^",    "1",    "2",    "0",    ".5",   "3.14",  "9e9",  "1e38",    " ",
            "((",   "))",   ")(",   "--",   "**",   "e",     "pi",   "\xCF\x80" /* pi */};
        std::string text = "type ";
        for (int i = 0; i < count; ++i)
            text += draw(10) == 0 ? typed_byte(static_cast<std::uint8_t>(1 + draw(255)))
                                  : pieces[draw(static_cast<int>(std::size(pieces)))];
        return text + '\n';
    }

    // One key press: control keys, keys with no character, modifiers with letters, Esc.
    std::string random_key() {
        static const char* const keys[] = {
            "Esc",       "Backspace", "Tab",    "Space",      "Left",      "Right",
            "Up",        "Down",      "Home",   "End",        "F1",        "F5",
            "F10",       "F11",       "F12",    "KP0",        "KP5",       "KP9",
            "Shift",     "Ctrl",      "Alt",    "Ctrl+Enter", "Alt+Enter", "Ctrl+Backspace",
            "Shift+Tab", "Ctrl+Left", "Alt+F4", "Ctrl+2",     "Ctrl+6",    "Shift+F3"};
        if (draw(3) == 0) { // Ctrl or Alt with a letter: the control codes, or 0
            std::string letter(1, char('A' + draw(26)));
            return std::string("key ") + (draw(2) ? "Ctrl+" : "Alt+") + letter + '\n';
        }
        return std::string("key ") + keys[draw(static_cast<int>(std::size(keys)))] + '\n';
    }

    // A random line: bytes, formula pieces and keys mixed, then Enter, and a random key after
    // the plot (it begins the next line, or ends the program when it is a carriage return).
    std::string random_line() {
        std::string s;
        for (int part = 1 + draw(4); part > 0; --part) {
            int what = draw(3);
            s += what == 0   ? random_bytes(1 + draw(draw(8) == 0 ? 400 : 60))
                 : what == 1 ? formula_soup(1 + draw(30))
                             : random_key();
        }
        s += "key Enter\n";
        s += draw(2) ? random_key() : random_bytes(1);
        return s;
    }

private:
    std::mt19937 random_;
};

TEST_F(CurvexInput, RandomLinesNeverCrashOrHang) {
    InputMaker make(7);
    for (int session = 0; session < 300; ++session) {
        std::string script;
        for (int lines = 1 + make.draw(6); lines > 0; --lines)
            script += make.random_line();
        // The end: the window closed, the script running out, or Enter at the key wait.
        script += make.draw(3) == 0 ? "close\n" : make.draw(2) ? "" : "key Enter\nkey Enter\n";
        std::string name = "random_" + std::to_string(session);
        Outcome run = play(name, script);
        expect_clean_end(run, name, script);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST_F(CurvexInput, OverlongLinesAreCutAndPlotted) {
    InputMaker make(11);
    for (int length : {98, 99, 100, 150, 1000, 10000}) {
        // Random bytes without the line's own end; then Enter plots what was kept.
        std::string script =
            make.random_bytes(length, true) + "key Enter\n" + "shot alive.png\nkey Enter\n";
        std::string name = "overlong_" + std::to_string(length);
        Outcome run = play(name, script);
        expect_clean_end(run, name, std::to_string(length) + " bytes");
        EXPECT_TRUE(run.alive_shot) << name << ": still waiting after the plot";
        EXPECT_EQ(run.err, "") << name;
    }
    // A formula that is good for its first 98 characters and goes on for thousands more.
    std::string formula = "x";
    while (formula.size() < 96)
        formula += "+x";
    Outcome run = play("overlong_formula", "type " + formula + std::string(5000, '+') +
                                               "\nkey Enter\nshot alive.png\nkey Enter\n");
    expect_clean_end(run, "overlong_formula", formula);
    EXPECT_TRUE(run.alive_shot);
}

// The window closed, or the script ending, while the program waits in each of its ways. The
// shot taken just before proves the program was still there, waiting.
TEST_F(CurvexInput, ClosedAtEveryKindOfWait) {
    InputMaker make(13);
    struct Case {
        std::string name, input;
    };
    const std::vector<Case> cases = {
        {"first_line", ""},
        {"mid_line", make.random_bytes(40, true)},
        {"mid_line_after_backspaces",
         make.random_bytes(30, true) + "key Backspace\nkey Backspace\n"},
        {"full_line_beeping", make.random_bytes(120, true)},
        {"key_held_in_line", "hold A\nwait 3000\n"}, // the keyboard repeats it into the line
        {"shift_held_in_line", "hold Shift\ntype abc\n"},
        {"key_after_plot", "type sin(x)*cos(x)\nkey Enter\n"},
        {"key_after_failing_plot", "type log(0)\nkey Enter\n"},
        {"key_after_unreadable_line", make.random_bytes(60, true) + "key Enter\n"},
        {"key_after_empty_line", "key Enter\n"},
        {"key_held_after_plot", "type x\nkey Enter\nhold Left\nwait 2000\n"},
        {"line_after_key_after_plot", "type 1\nkey Enter\nkey a\n"},
        {"line_after_control_key", "type 1\nkey Enter\nkey Ctrl+B\n"},
        {"line_after_extended_key", "type 1\nkey Enter\nkey F1\n"},
        {"second_line_mid_way", "type 1\nkey Enter\ntype 2+\n"},
        {"waiting_long", "type x\nwait 100000\n"},
    };
    for (const Case& c : cases)
        for (const char* end : {"close\n", ""}) {
            std::string name = c.name + (*end ? "_closed" : "_script_end");
            std::string script = c.input + "shot alive.png\n" + end;
            Outcome run = play(name, script);
            expect_clean_end(run, name, script);
            EXPECT_TRUE(run.alive_shot) << name << ": the program was not waiting";
            EXPECT_EQ(run.err, "") << name;
        }
}

} // namespace

/*
 * Turns script text into timed steps holding input events, waits, screenshots and sound files.
 * ScriptSteps cuts the text into lines and feeds them to ScriptReader, whose Parser checks each
 * line against the keys and buttons held so far and queues its steps. A `type` line queues only
 * its characters, which become steps as they are asked for, so a new line is read only after the
 * old one is used up. Time is the sum of the waits read so far, and the first error ends the
 * reading.
 */
#include "host/script/script.h"

#include "host/keys.h"
#include "host/quoting.h"
#include "host/tone.h"
#include "host/script/wav.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

namespace host {

namespace {

Event key_event(Event::Type type, Key key) {
    Event e;
    e.type = type;
    e.key = key;
    return e;
}
Event text_event(char32_t c) {
    Event e;
    e.type = Event::Type::Text;
    e.codepoint = c;
    return e;
}
Event button_event(Event::Type type, Button b) {
    Event e;
    e.type = type;
    e.button = b;
    return e;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The words of a line up to a comment.
std::vector<std::string_view> words_of(std::string_view line) {
    // A `#` starts a comment only where a word would begin: `shot a#b` has two words, while `shot
    // #b` has one and fails for want of a file name. The words are views into `line` and last no
    // longer than its text.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size() || line[i] == '#')
            break;
        std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The longest wait, and the longest time all the waits of a script add up to.
constexpr std::int64_t kMaxScriptMs = 1'000'000'000'000;

// True only when the whole word is a number that fits Int: "12x", "+5", an empty word and an
// overflow all fail. "12x" still leaves 12 in `value`, so `value` means nothing after false.
template <typename Int> bool read_int(std::string_view word, Int& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && end == word.data() + word.size();
}

// The first line of a recording, as the recorder writes it: "# NAME, recorded DATE TIME; play
// it with RETRO_PLAYBACK=FILE".
bool is_recording_header(std::string_view line) {
    // The second phrase is looked for from the first one onwards, so the two count only in the
    // order the recorder writes them.
    std::size_t recorded = line.find(", recorded ");
    return line.starts_with("# ") && recorded != std::string_view::npos &&
           line.find("; play it with RETRO_PLAYBACK=", recorded) != std::string_view::npos;
}

} // namespace

class ScriptReader::Parser {
public:
    std::vector<ScriptStep> steps;
    std::optional<ScriptError> error;
    // Number of the line read last, counted from 1; 0 means that no line has been read, which is
    // how the reader knows the first one.
    std::int64_t line_ = 0;

    // Makes the steps of the `type` line read last that are not made yet.
    void type_rest() {
        while (type_next()) {
        }
    }

    // Moves the next step read into `out`; false when there is none.
    bool take_step(ScriptStep& out) {
        // One call of type_next can use up a character without making a step (a tab whose key is
        // held), so this goes on until a step appears or the characters run out.
        while (steps.empty() && type_next()) {
        }
        if (steps.empty())
            return false;
        out = std::move(steps.front());
        steps.erase(steps.begin()); // one step at most is left: a line makes one at a time
        return true;
    }

    void command(std::string_view line) {
        // Characters still waiting belong to the line before. They must become steps before line_,
        // the held keys and the time change, as each step is made from the state at that moment.
        type_rest();
        // Taken off before the length is checked, so a CR LF line end does not count towards the
        // limit.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++line_;
        if (line.size() > kMaxScriptLine)
            return fail("the line is longer than " + std::to_string(kMaxScriptLine) +
                        " bytes (a script is text, one command to a line)");
        read_command(line);
    }

private:
    // Keys put down by `hold` and not yet released. `key` and `type` release what they press
    // within one step, so they never change this set.
    std::set<Key> held_;
    std::set<Button> pressed_;
    std::int64_t waited_ms_ = 0;   // the waits so far
    std::vector<char32_t> typing_; // the text of the `type` line read last
    std::size_t typed_ = 0;        // its characters made into steps

    void fail(std::string message) {
        // The first message stays. A command that fails does so before it adds a step or changes
        // the held keys, buttons or time.
        if (!error)
            error = ScriptError{line_, std::move(message)};
    }
    // Stamps the step with the current line and the script time in microseconds. The reference is
    // good only until the next add, which may move the vector's elements.
    ScriptStep& add(ScriptStep::Kind kind) {
        ScriptStep& s = steps.emplace_back();
        s.kind = kind;
        s.line = line_;
        s.at = waited_ms_ * 1000;
        return s;
    }
    bool held(Key k) const { return held_.count(k) != 0; }

    void read_command(std::string_view line) {
        std::vector<std::string_view> w = words_of(line);
        if (w.empty())
            return;
        std::string_view name = w[0];
        // Checks for exactly n words after the command. With `move 1 2 3`, n is 2 and there are
        // four words, so w[3], the "3", is reported as unexpected.
        auto args = [&](std::size_t n, const char* usage) {
            if (w.size() == n + 1)
                return true;
            fail(w.size() < n + 1 ? std::string("usage: ") + usage
                                  : "unexpected " + quoted(w[n + 1]) + " after " + usage);
            return false;
        };
        // Handled before any word count and given the raw line, because its text may hold blanks
        // and `#` that splitting into words would lose.
        if (name == "type")
            return type(line);
        if (name == "key") {
            if (args(1, "key NAME"))
                key(w[1]);
            return;
        }
        if (name == "hold") {
            if (args(1, "hold NAME"))
                hold(w[1]);
            return;
        }
        if (name == "release") {
            if (args(1, "release NAME|left|right"))
                release(w[1]);
            return;
        }
        if (name == "press") {
            if (args(1, "press left|right"))
                press(w[1]);
            return;
        }
        if (name == "move") {
            if (args(2, "move X Y"))
                move(w[1], w[2]);
            return;
        }
        if (name == "wait") {
            if (args(1, "wait MS"))
                wait(w[1]);
            return;
        }
        if (name == "shot") {
            if (args(1, "shot FILE"))
                add(ScriptStep::Kind::Shot).file = w[1];
            return;
        }
        if (name == "sound") {
            if (args(1, "sound FILE"))
                sound(w[1]);
            return;
        }
        if (name == "close") {
            if (args(0, "close"))
                add(ScriptStep::Kind::Input).events.push_back(Event{});
            return;
        }
        fail("unknown command " + quoted(name) +
             " (type, key, hold, release, press, move, wait, shot, sound, close)");
    }

    void type(std::string_view line) {
        // Only blanks can stand before the command word, so the first "type" found is the command
        // itself. Exactly one blank after it is dropped: `type  a` with two blanks types a space
        // and then "a".
        std::size_t at = line.find("type");
        std::string_view text = line.substr(at + 4);
        if (text.empty() || !is_blank(text[0]) || text.size() == 1)
            return fail("usage: type TEXT");
        text.remove_prefix(1);
        auto chars = decode_utf8(text);
        if (!chars)
            return fail("the text is not valid UTF-8");
        // The whole text is checked before any of it is kept, so a bad character late in the line
        // means that none of the line is typed. A tab is the one control character let through.
        for (char32_t c : *chars) {
            if (c < 0x20 ? c != '\t' : c == 0x7F)
                return fail("cannot type " + code_point_name(c));
        }
        // The characters become steps as they are taken (type_next), so that a long line costs
        // the memory of its text, not of its steps.
        typing_ = std::move(*chars);
        typed_ = 0;
    }

    // Makes the steps of the next character of a `type` line; false when all are made.
    bool type_next() {
        // Returning true means a character was used up, not that a step was made; callers loop on
        // it.
        if (typed_ == typing_.size())
            return false;
        const char32_t c = typing_[typed_++];
        auto stroke = us_key_for(c);
        if (stroke && held(stroke->key)) {
            // A character whose key `hold` keeps down (a recording can have one, typed on
            // another layout) comes alone: a held key cannot go down again.
            if (c != '\t')
                add(ScriptStep::Kind::Input).events.push_back(text_event(c));
            return true;
        }
        std::vector<Event>& ev = add(ScriptStep::Kind::Input).events;
        // No US key makes this character, so the program gets the text without a key going down or
        // up.
        if (!stroke) {
            ev.push_back(text_event(c));
            return true;
        }
        // Shift is pressed only when the character needs it and the script holds neither one, so a
        // held Shift is not pressed twice or let go early. A capital with no Shift held gives five
        // events in one step: Shift down, key down, text, key up, Shift up.
        bool shift = stroke->shift && !held(Key::LShift) && !held(Key::RShift);
        if (shift)
            ev.push_back(key_event(Event::Type::KeyDown, Key::LShift));
        ev.push_back(key_event(Event::Type::KeyDown, stroke->key));
        if (c != '\t')
            ev.push_back(text_event(c));
        ev.push_back(key_event(Event::Type::KeyUp, stroke->key));
        if (shift)
            ev.push_back(key_event(Event::Type::KeyUp, Key::LShift));
        return true;
    }

    std::optional<Key> one_key(std::string_view name) {
        auto k = script_key(name);
        if (!k)
            fail("unknown key " + quoted(name));
        return k;
    }

    // What a key press types with the given modifiers down.
    std::optional<char32_t> typed(Key key, bool shift, bool ctrl_or_alt) const {
        if (ctrl_or_alt)
            return std::nullopt;
        char32_t c = us_char_of(key, shift);
        if (c == 0)
            return std::nullopt;
        return c;
    }
    bool held_shift() const { return held(Key::LShift) || held(Key::RShift); }
    bool held_ctrl_or_alt() const {
        return held(Key::LCtrl) || held(Key::RCtrl) || held(Key::LAlt) || held(Key::RAlt);
    }

    // Reads names joined by `+`: all but the last must be modifiers, and the last is the main key,
    // which may itself be a modifier. Everything is checked before the step is added, and all
    // events go into that one step.
    void key(std::string_view combo) {
        std::vector<Key> mods;
        Key main = Key::Unknown;
        std::size_t start = 0;
        while (true) {
            std::size_t plus = combo.find('+', start);
            std::string_view part =
                combo.substr(start, plus == std::string_view::npos ? combo.npos : plus - start);
            // Catches an empty name anywhere: `+A`, `Ctrl++A`, and `Ctrl+`, where the search
            // starts again at the very end of the text.
            if (part.empty())
                return fail("a key is missing in " + quoted(combo));
            auto k = one_key(part);
            if (!k)
                return;
            if (plus == std::string_view::npos) {
                main = *k;
                break;
            }
            if (!is_modifier(*k))
                return fail(quoted(part) + " is not a modifier (Shift, Ctrl or Alt) in " +
                            quoted(combo));
            mods.push_back(*k);
            start = plus + 1;
        }
        for (std::size_t i = 0; i < mods.size(); ++i) {
            if (held(mods[i]))
                return fail(std::string(key_name(mods[i])) + " is already held");
            // j runs one past the modifiers, and that last place stands for the main key. With
            // Ctrl+Shift+A, Ctrl is compared with Shift and A, then Shift with A; `Ctrl+Ctrl` is
            // caught by the comparison with the main key.
            for (std::size_t j = i + 1; j <= mods.size(); ++j)
                if (mods[i] == (j < mods.size() ? mods[j] : main))
                    return fail(std::string(key_name(mods[i])) + " is named twice in " +
                                quoted(combo));
        }
        if (held(main))
            return fail(std::string(key_name(main)) + " is already held");
        // The character depends on the modifiers held by earlier lines as well as those named
        // here: after `hold Shift`, `key A` types the shifted character.
        bool shift = held_shift(), other = held_ctrl_or_alt();
        for (Key k : mods) {
            shift = shift || k == Key::LShift;
            other = other || k == Key::LCtrl || k == Key::LAlt;
        }
        std::vector<Event>& ev = add(ScriptStep::Kind::Input).events;
        for (Key k : mods)
            ev.push_back(key_event(Event::Type::KeyDown, k));
        ev.push_back(key_event(Event::Type::KeyDown, main));
        if (auto c = typed(main, shift, other))
            ev.push_back(text_event(*c));
        ev.push_back(key_event(Event::Type::KeyUp, main));
        // Modifiers come up in the reverse of the order they went down, after the main key.
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            ev.push_back(key_event(Event::Type::KeyUp, *it));
    }

    void hold(std::string_view name) {
        auto k = one_key(name);
        if (!k)
            return;
        if (held(*k))
            return fail(std::string(key_name(*k)) + " is already held");
        std::vector<Event>& ev = add(ScriptStep::Kind::Input).events;
        ev.push_back(key_event(Event::Type::KeyDown, *k));
        // The character is worked out from the modifiers held before this key joins held_. It is
        // sent once, with the press; the later `release` sends only the key up.
        if (auto c = typed(*k, held_shift(), held_ctrl_or_alt()))
            ev.push_back(text_event(*c));
        held_.insert(*k);
    }

    std::optional<Button> button(std::string_view name) {
        if (name == "left")
            return Button::Left;
        if (name == "right")
            return Button::Right;
        return std::nullopt;
    }

    void release(std::string_view name) {
        // Buttons are tried first, so `left` and `right` here mean mouse buttons whatever names
        // the keys have.
        if (auto b = button(name)) {
            if (!pressed_.count(*b))
                return fail("the " + std::string(name) + " button is not pressed");
            add(ScriptStep::Kind::Input).events.push_back(button_event(Event::Type::MouseUp, *b));
            pressed_.erase(*b);
            return;
        }
        auto k = script_key(name);
        if (!k)
            return fail("unknown key or button " + quoted(name));
        if (!held(*k))
            return fail(std::string(key_name(*k)) + " is not held");
        add(ScriptStep::Kind::Input).events.push_back(key_event(Event::Type::KeyUp, *k));
        held_.erase(*k);
    }

    void press(std::string_view name) {
        auto b = button(name);
        if (!b)
            return fail("unknown button " + quoted(name) + " (left or right)");
        if (pressed_.count(*b))
            return fail("the " + std::string(name) + " button is already pressed");
        add(ScriptStep::Kind::Input).events.push_back(button_event(Event::Type::MouseDown, *b));
        pressed_.insert(*b);
    }

    void move(std::string_view xs, std::string_view ys) {
        Event e;
        e.type = Event::Type::MouseMove;
        if (!read_int(xs, e.x) || !read_int(ys, e.y))
            return fail("move: " + quoted(read_int(xs, e.x) ? ys : xs) + " is not a whole number");
        add(ScriptStep::Kind::Input).events.push_back(e);
    }

    void sound(std::string_view file) {
        // The recording runs from time 0 to the time of the line, known now.
        if (samples_before(waited_ms_ * 1000) > kMaxWavSamples)
            return fail("sound: the speaker output since time 0 is too long for a WAV file "
                        "(at most 13 h 31 min)");
        add(ScriptStep::Kind::Sound).file = file;
    }

    void wait(std::string_view ms) {
        std::int64_t v = 0;
        if (!read_int(ms, v) || v < 0 || v > kMaxScriptMs)
            return fail("wait: " + quoted(ms) + " is not a number of milliseconds (0 to 10^12)");
        // Both values are within the limit here, so the subtraction cannot go below zero. The cap
        // also keeps times in microseconds at 10^15 or less, well inside 64 bits.
        if (v > kMaxScriptMs - waited_ms_)
            return fail("wait: the waits of the script add up to more than 10^12 milliseconds");
        // The step is added before the time moves on, so its `at` is the start of the wait. After
        // `wait 100`, a `wait 250` starts at 100000 and lasts 250000 microseconds, and the next
        // step is at 350000.
        add(ScriptStep::Kind::Wait).duration = v * 1000;
        waited_ms_ += v;
    }
};

ScriptReader::ScriptReader() : parser_(std::make_unique<Parser>()) {}
// Defined here, where Parser is a complete type, since destroying parser_ needs it.
ScriptReader::~ScriptReader() = default;

std::optional<ScriptError> ScriptReader::read(std::string_view line) {
    // An error is final: later lines are not parsed and get the same error back.
    if (parser_->error)
        return parser_->error;
    // Left in place, the mark would become part of the first word and make it an unknown command.
    if (parser_->line_ == 0 && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3); // a byte order mark some editors write
    parser_->command(line);
    return parser_->error;
}

std::vector<ScriptStep> ScriptReader::take_steps() {
    // Makes all remaining characters of a `type` line into steps at once, so the memory saved by
    // making them one by one is given up here. The queue is left empty.
    parser_->type_rest();
    return std::exchange(parser_->steps, {});
}

bool ScriptReader::take_step(ScriptStep& step) {
    return parser_->take_step(step);
}

ScriptSteps::ScriptSteps(std::string_view text) : text_(text) {
    // Every line of a recording ends with a line end: a last line without one was cut short
    // (a full disk, the program killed while writing it), and is left out, whatever it says.
    std::size_t first_end = text.find('\n');
    // Only an unfinished text with a recording's header loses its last line; in a script written
    // by hand, a last line without a line end is read as usual.
    if (text.empty() || text.back() == '\n' ||
        !is_recording_header(text.substr(0, std::min(first_end, text.size()))))
        return;
    std::size_t last_end = text.rfind('\n');
    // With no line end at all, the header itself is the cut line: nothing is kept and cut_line_
    // becomes 1.
    std::size_t kept = last_end == std::string_view::npos ? 0 : last_end + 1;
    if (text.size() - kept > kMaxScriptLine)
        return; // too long to be a line of a recording: refused as such
    text_ = text.substr(0, kept);
    cut_line_ = std::int64_t(std::count(text_.begin(), text_.end(), '\n')) + 1;
}

// Returns null at the end or on an error, which error() tells apart. The step pointed to is
// overwritten by the next call, so a caller that keeps it must copy it.
const ScriptStep* ScriptSteps::next() {
    while (!reader_.take_step(step_)) {
        if (error_ || pos_ >= text_.size())
            return nullptr;
        std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        error_ = reader_.read(text_.substr(pos_, end - pos_));
        // Steps over the line end. A text ending in one leaves pos_ at its size, so no empty line
        // is read after it; without one, pos_ goes one past the size, which the `>=` above allows
        // for.
        pos_ = end + 1;
        if (error_)
            return nullptr; // what the line made before its error is not played
    }
    return &step_;
}

ParsedScript parse_script(std::string_view text) {
    ParsedScript parsed;
    ScriptSteps steps(text);
    // On an error, the steps of the lines before it stay in the result beside the error, so a
    // caller must look at `error` before using them.
    while (const ScriptStep* step = steps.next())
        parsed.steps.push_back(*step);
    parsed.error = steps.error();
    parsed.cut_line = steps.cut_line();
    return parsed;
}

} // namespace host

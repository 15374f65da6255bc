#include "host/script/recorder.h"

#include "host/keys.h"
#include "host/quoting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace host {

namespace {

// What `type` can type: no control characters (a tab it types without a character).
bool typeable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// The left modifier a script names for a right one.
Key left_of(Key key) {
    switch (key) {
    case Key::RShift:
        return Key::LShift;
    case Key::RCtrl:
        return Key::LCtrl;
    case Key::RAlt:
        return Key::LAlt;
    default:
        return key;
    }
}

const char* button_name(Button b) {
    return b == Button::Left ? "left" : "right";
}

} // namespace

ScriptRecorder::ScriptRecorder(std::function<void(const std::string&)> out)
    : out_(std::move(out)) {}

void ScriptRecorder::line(const std::string& text) {
    out_(text);
}

void ScriptRecorder::wait_until(Micros time) {
    std::int64_t ms = time / 1000;
    if (ms > written_ms_) {
        line("wait " + std::to_string(ms - written_ms_));
        written_ms_ = ms;
    }
}

bool ScriptRecorder::script_held(Key key) const {
    return std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.second == key; });
}

void ScriptRecorder::take(const Event& e, const Rect& client) {
    using Type = Event::Type;
    switch (e.type) {
    case Type::KeyDown:
        if (e.repeat || e.key == Key::Unknown)
            return;
        flush_key(std::nullopt);
        if (is_modifier(e.key)) {
            modifiers_.push_back({e.key, e.time});
            return;
        }
        flush_modifiers();
        key_ = Down{e.key, e.time};
        return;
    case Type::Text:
        if (e.repeat)
            return;
        if (key_)
            return flush_key(e.codepoint);
        text(e.codepoint, e.time);
        return;
    case Type::KeyUp:
        if (e.key == Key::Unknown)
            return;
        flush_key(std::nullopt);
        key_up(e.key, e.time);
        return;
    case Type::MouseMove:
    case Type::MouseDown:
    case Type::MouseUp:
        flush_key(std::nullopt);
        flush_modifiers();
        pointer(e, client);
        return;
    case Type::Close:
        finish();
        wait_until(e.time);
        line("close");
        return;
    }
}

void ScriptRecorder::host_key(Micros) {
    flush_key(std::nullopt);
    // Only an Alt pressed for the host's key is left out: played again alone it would open a
    // Windows program's menu. A Ctrl or Shift the program saw held, and it is written as it was
    // (skyrook fires while Ctrl is down, so the Ctrl of Ctrl+F5 fires a shot).
    std::vector<Down> downs;
    downs.swap(modifiers_);
    for (const Down& d : downs)
        if (left_of(d.key) == Key::LAlt)
            modifiers_.push_back(d);
        else
            key_down(d.key, d.time, std::nullopt);
    modifiers_with_host_ = !modifiers_.empty();
}

void ScriptRecorder::shot(const std::string& file, Micros time) {
    flush_key(std::nullopt);
    wait_until(time);
    line("shot " + file);
}

void ScriptRecorder::finish() {
    flush_key(std::nullopt);
    flush_modifiers();
}

void ScriptRecorder::flush_modifiers() {
    std::vector<Down> downs;
    downs.swap(modifiers_);
    modifiers_with_host_ = false;
    for (const Down& d : downs)
        key_down(d.key, d.time, std::nullopt);
}

void ScriptRecorder::flush_key(std::optional<char32_t> typed) {
    if (!key_)
        return;
    Down d = *key_;
    key_.reset();
    key_down(d.key, d.time, typed);
}

void ScriptRecorder::key_down(Key key, Micros time, std::optional<char32_t> typed) {
    if (held_.count(key) || typed_.count(key))
        key_up(key, time); // its release never came (the window lost the keyboard meanwhile)
    Key named = left_of(key);
    if (script_held(named))
        named = key; // both modifiers of a kind down: the right one has no name
    std::string_view name = key_name(named);
    bool nameable = script_key(name) == named;
    // What `hold` types for the key, as the script host works it out.
    std::optional<char32_t> types;
    if (!script_held(Key::LCtrl) && !script_held(Key::LAlt))
        if (char32_t c = us_char_of(named, script_held(Key::LShift)))
            types = c;
    wait_until(time);
    if (nameable && types == typed) {
        line("hold " + std::string(name));
        held_[key] = named;
    } else if (typed && typeable(*typed)) {
        line("type " + encode_utf8(*typed));
        typed_.insert(key);
    } else if (nameable) {
        line("hold " + std::string(name));
        held_[key] = named;
    } else {
        line("# " + std::string(key_name(key)) + " is left out: scripts have no name for it");
        typed_.insert(key);
    }
}

void ScriptRecorder::key_up(Key key, Micros time) {
    auto pending = std::find_if(modifiers_.begin(), modifiers_.end(),
                                [&](const Down& d) { return d.key == key; });
    if (pending != modifiers_.end()) {
        if (modifiers_with_host_) { // pressed only for the host's own key
            modifiers_.erase(pending);
            modifiers_with_host_ = !modifiers_.empty();
            return;
        }
        flush_modifiers();
    }
    if (auto h = held_.find(key); h != held_.end()) {
        wait_until(time);
        line("release " + std::string(key_name(h->second)));
        held_.erase(h);
    }
    typed_.erase(key);
}

void ScriptRecorder::text(char32_t c, Micros time) {
    flush_modifiers();
    wait_until(time);
    if (typeable(c))
        line("type " + encode_utf8(c));
    else
        line("# a typed " + code_point_name(c) + " is left out: scripts cannot type it");
}

void ScriptRecorder::pointer(const Event& e, const Rect& client) {
    if (e.type != Event::Type::MouseMove && e.button == Button::Middle)
        return; // the script language has no middle button, and the stand-ins take none
    std::pair<int, int> at{e.x - client.x, e.y - client.y};
    if (pointer_ != at || e.type != Event::Type::MouseMove)
        wait_until(e.time);
    if (pointer_ != at) {
        line("move " + std::to_string(at.first) + " " + std::to_string(at.second));
        pointer_ = at;
    }
    if (e.type == Event::Type::MouseDown) {
        if (pressed_.count(e.button))
            line(std::string("release ") + button_name(e.button)); // its release was lost
        line(std::string("press ") + button_name(e.button));
        pressed_.insert(e.button);
    } else if (e.type == Event::Type::MouseUp && pressed_.erase(e.button)) {
        line(std::string("release ") + button_name(e.button));
    }
}

std::unique_ptr<Recording> Recording::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "%s: cannot record to %s: %s\n", program_name().c_str(),
                     quoted(path).c_str(), std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<Recording>(new Recording(file, path));
}

Recording::Recording(std::FILE* file, std::string path)
    : file_(file), path_(std::move(path)), script_([this](const std::string& l) { write(l); }) {
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    write(std::string("# ") + program_invocation_short_name + ", recorded " + when +
          "; play it with RETRO_PLAYBACK=" + path_);
}

Recording::~Recording() {
    script_.finish();
    if (file_)
        std::fclose(file_);
}

void Recording::write(const std::string& line) {
    if (!file_)
        return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 ||
        std::fflush(file_) != 0) {
        std::fprintf(stderr, "%s: cannot write the recording %s: %s; recording stopped\n",
                     program_name().c_str(), quoted(path_).c_str(), std::strerror(errno));
        std::fclose(file_);
        file_ = nullptr;
    }
}

} // namespace host

#include "host/script/recorder.h"

#include "host/keys.h"
#include "host/quoting.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
        if (left_of(e.key) == Key::LAlt) {
            alts_.push_back(e.key);
            return;
        }
        flush_alt();
        if (is_modifier(e.key))
            return key_down(e.key, std::nullopt);
        key_ = e.key;
        return;
    case Type::Text:
        if (e.repeat)
            return;
        if (key_)
            return flush_key(e.codepoint);
        text(e.codepoint);
        return;
    case Type::KeyUp:
        if (e.key == Key::Unknown)
            return;
        flush_key(std::nullopt);
        key_up(e.key);
        return;
    case Type::MouseMove:
        flush_key(std::nullopt);
        pointer(e, client); // an Alt held back stays so: a move does not use it
        return;
    case Type::MouseDown:
    case Type::MouseUp:
        flush_key(std::nullopt);
        flush_alt();
        pointer(e, client);
        return;
    case Type::Close:
        flush_key(std::nullopt);
        flush_alt();
        line("close");
        return;
    }
}

void ScriptRecorder::host_key() {
    flush_key(std::nullopt);
    alts_with_host_ = !alts_.empty();
}

void ScriptRecorder::flush() {
    flush_key(std::nullopt);
}

void ScriptRecorder::flush_alt() {
    std::vector<Key> alts;
    alts.swap(alts_);
    alts_with_host_ = false;
    for (Key k : alts)
        key_down(k, std::nullopt);
}

void ScriptRecorder::flush_key(std::optional<char32_t> typed) {
    if (!key_)
        return;
    Key k = *key_;
    key_.reset();
    key_down(k, typed);
}

void ScriptRecorder::key_down(Key key, std::optional<char32_t> typed) {
    if (held_.count(key) || typed_.count(key))
        key_up(key); // its release never came (the window lost the keyboard meanwhile)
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

void ScriptRecorder::key_up(Key key) {
    if (auto alt = std::find(alts_.begin(), alts_.end(), key); alt != alts_.end()) {
        if (alts_with_host_) { // pressed only for the host's own key
            alts_.erase(alt);
            alts_with_host_ = !alts_.empty();
            return;
        }
        flush_alt();
    }
    if (auto h = held_.find(key); h != held_.end()) {
        line("release " + std::string(key_name(h->second)));
        held_.erase(h);
    }
    typed_.erase(key);
}

void ScriptRecorder::text(char32_t c) {
    flush_alt();
    if (typeable(c))
        line("type " + encode_utf8(c));
    else
        line("# a typed " + code_point_name(c) + " is left out: scripts cannot type it");
}

void ScriptRecorder::pointer(const Event& e, const Rect& client) {
    if (e.type != Event::Type::MouseMove && e.button == Button::Middle)
        return; // the script language has no middle button, and the stand-ins take none
    std::pair<int, int> at{e.x - client.x, e.y - client.y};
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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC); // changed only once the window is open
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot record to %s: %s\n", program_name().c_str(),
                     quoted(path).c_str(), std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<Recording>(new Recording(fd, path, made));
}

Recording::Recording(int fd, std::string path, bool made)
    : fd_(fd), path_(std::move(path)), made_(made) {}

Recording::~Recording() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!started_ && made_)
        ::unlink(path_.c_str()); // no window opened: nothing was recorded
}

void Recording::start() {
    started_ = true;
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (regular_ && ::ftruncate(fd_, 0) != 0)
        return stop(errno);
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    write("# " + program_name() + ", recorded " + when +
          "; play it with RETRO_PLAYBACK=" + shown(path_) + "\n");
}

std::string timed_line(const std::string& line, std::int64_t ms, std::int64_t& written_ms) {
    std::string text;
    if (ms > written_ms)
        text = "wait " + std::to_string(ms - written_ms) + "\n";
    written_ms = std::max(written_ms, ms);
    return text + line + "\n";
}

void Recording::command(const std::string& line, std::int64_t ms) {
    write(timed_line(line, ms, written_ms_));
}

void Recording::comment(const std::string& line) {
    write(line + "\n");
}

// Whole lines or nothing: a write cut short is taken back from a regular file; a pipe takes
// writes of up to PIPE_BUF bytes whole or not at all, and the lines here are far shorter.
void Recording::write(const std::string& text) {
    if (fd_ < 0 || !started_)
        return;
    // A write past the file size limit, or to a pipe whose reader has gone, then fails with
    // EFBIG or EPIPE and is said, instead of its signal ending the program.
    struct sigaction ignore {
    }, old_pipe{}, old_xfsz{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_pipe);
    sigaction(SIGXFSZ, &ignore, &old_xfsz);
    std::size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += std::size_t(n);
    }
    sigaction(SIGPIPE, &old_pipe, nullptr);
    sigaction(SIGXFSZ, &old_xfsz, nullptr);
    if (!error) {
        size_ += std::int64_t(done);
        return;
    }
    if (done > 0 && regular_ && ::ftruncate(fd_, size_) != 0)
        error = errno;
    stop(error);
}

void Recording::stop(int error) {
    std::fprintf(stderr, "%s: cannot write the recording %s: %s; recording stopped\n",
                 program_name().c_str(), quoted(path_).c_str(), std::strerror(error));
    ::close(fd_);
    fd_ = -1;
}

} // namespace host

/*
 * Carries replay and recording data between the C++ program and the RetroHost object in the page's
 * JavaScript. Each EM_JS function is a thin bridge that hands over numbers and pointers into the
 * program's memory, and the page_ functions wrap these with C++ types. Pictures pass through
 * shot_rgba first, which cuts out the shot rect and reorders its pixels into bytes.
 */
#include "host/web/web_page.h"

#include "host/script/shot.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

// The page's side, in web_page.js.
EM_JS(int, web_script_size, (), { return RetroHost.scriptSize(); });
// Both buffers belong to the caller; the page's side fills them during the call and is told the
// room in each.
EM_JS(void, web_script, (char* name, int name_size, char* text, int text_size),
      { RetroHost.script(name, name_size, text, text_size); });
EM_JS(int, web_wants_recording, (), { return RetroHost.wantsRecording(); });
// UTF8ToString makes a JavaScript string during the call, so the text need not outlive it; it
// reads up to the first zero byte.
EM_JS(void, web_recorded, (const char* line), { RetroHost.recorded(UTF8ToString(line)); });
EM_JS(void, web_recording_stopped, (), { RetroHost.recordingStopped(); });
// `name` is an output: the page's side writes the name it chose there, within `size` bytes.
EM_JS(void, web_save_shot, (const std::uint8_t* rgba, int width, int height, char* name, int size),
      { RetroHost.saveShot(rgba, width, height, name, size); });
EM_JS(void, web_offer_shot, (const char* file, const std::uint8_t* rgba, int width, int height),
      { RetroHost.offerShot(UTF8ToString(file), rgba, width, height); });
EM_JS(void, web_offer_sound, (const char* file, const std::uint8_t* bytes, int size),
      { RetroHost.offerSound(UTF8ToString(file), bytes, size); });
EM_JS(void, web_replay_ended, (const char* unplayed, int output_missing),
      { RetroHost.replayEnded(UTF8ToString(unplayed), output_missing); });
EM_JS(void, web_replay_problem, (const char* problem),
      { RetroHost.replayProblem(UTF8ToString(problem)); });

namespace host {

namespace {

// The shot rect of `frame` as RGBA, opaque; empty when the frame is no picture.
std::vector<std::uint8_t> shot_rgba(const Frame& frame, Rect& r) {
    // On this way out `r` is left as it was, so callers test the returned vector for emptiness
    // before they read `r`.
    if (!usable(frame))
        return {};
    r = shot_rect(frame);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(r.width) * std::size_t(r.height) * 4);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            // Rows are `frame.width` pixels apart even when the rect is narrower, so the index
            // uses the frame's width and not the rect's.
            const std::uint32_t p =
                frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
            // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x00AA5500
            // becomes the bytes AA, 55, 00, FF.
            rgba.insert(rgba.end(),
                        {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
        }
    return rgba;
}

} // namespace

std::optional<PageScript> page_script() {
    const int size = web_script_size();
    // A negative size means that no replay was asked for; 0 is still a script, with empty text.
    if (size < 0)
        return std::nullopt;
    char name[256];
    // The buffer has one byte more than the text, and the string below is built from `size` bytes,
    // so that extra byte never becomes part of the script.
    std::vector<char> text(std::size_t(size) + 1);
    web_script(name, sizeof name, text.data(), int(text.size()));
    return PageScript{name, std::string(text.data(), std::size_t(size))};
}

bool page_wants_recording() {
    return web_wants_recording() != 0;
}

void page_recorded(const std::string& line) {
    web_recorded(line.c_str());
}

void page_recording_stopped() {
    web_recording_stopped();
}

std::string page_save_shot(const Frame& frame) {
    Rect r;
    std::vector<std::uint8_t> rgba = shot_rgba(frame, r);
    if (rgba.empty() || r.width == 0 || r.height == 0)
        return "";
    char name[256];
    web_save_shot(rgba.data(), r.width, r.height, name, sizeof name);
    return name;
}

void page_offer_shot(const std::string& file, const Frame& frame) {
    Rect r;
    std::vector<std::uint8_t> rgba = shot_rgba(frame, r);
    // An unusable frame is still reported, as a 0 x 0 picture, so the page hears of every `shot`
    // line passed here.
    web_offer_shot(file.c_str(), rgba.data(), rgba.empty() ? 0 : r.width,
                   rgba.empty() ? 0 : r.height);
}

void page_offer_sound(const std::string& file, std::span<const unsigned char> wav) {
    web_offer_sound(file.c_str(), wav.data(), int(wav.size()));
}

void page_replay_ended(const std::string& unplayed, bool output_missing) {
    web_replay_ended(unplayed.c_str(), output_missing);
}

void page_replay_problem(const std::string& problem) {
    web_replay_problem(problem.c_str());
}

} // namespace host

// The script parser on any bytes, as every script of the three programs goes through it. It
// must read or refuse each input without a crash, a hang or undefined behaviour, and what it
// gives back must hold together: steps in the order of their lines, a clock that only moves
// on and stays within its limits, keys and buttons pressed only when up and let go only when
// down, a refusal naming a line of the script, and a message fit to be written to a terminal.
#include "host/keys.h"
#include "host/script/output_files.h"
#include "host/script/script.h"
#include "host/tone.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

void check_message(const host::ScriptError& error, std::int64_t lines) {
    check(error.line >= 1 && error.line <= lines);
    check(!error.message.empty() && error.message.size() < 4096);
    for (char c : error.message)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    check(host::decode_utf8(error.message).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::ParsedScript parsed = host::parse_script(text);
    std::int64_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    if (parsed.error)
        check_message(*parsed.error, lines);

    std::int64_t line = 0;
    host::Micros at = 0;
    std::set<host::Key> keys;
    std::set<host::Button> buttons;
    for (const host::ScriptStep& step : parsed.steps) {
        check(step.line >= line && step.line <= lines);
        check(!parsed.error || step.line < parsed.error->line);
        check(step.at == at);
        line = step.line;
        switch (step.kind) {
        case host::ScriptStep::Kind::Wait:
            check(step.duration >= 0 && step.duration <= 1'000'000'000'000'000 - at);
            at += step.duration;
            break;
        case host::ScriptStep::Kind::Shot:
            check(!step.file.empty());
            break;
        case host::ScriptStep::Kind::Sound:
            check(!step.file.empty());
            check(host::samples_before(step.at) <= host::kMaxWavSamples);
            break;
        case host::ScriptStep::Kind::Input:
            check(!step.events.empty());
            for (const host::Event& e : step.events) {
                using Type = host::Event::Type;
                if (e.type == Type::KeyDown)
                    check(keys.insert(e.key).second);
                if (e.type == Type::KeyUp)
                    check(keys.erase(e.key) == 1);
                if (e.type == Type::MouseDown)
                    check(buttons.insert(e.button).second);
                if (e.type == Type::MouseUp)
                    check(buttons.erase(e.button) == 1);
                if (e.type == Type::Text)
                    check(e.codepoint == 0x09 ||
                          (e.codepoint >= 0x20 && e.codepoint != 0x7F && e.codepoint <= 0x10FFFF));
            }
            break;
        }
    }
    return 0;
}

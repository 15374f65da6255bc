/*
 * Builds a PNG name from the cleaned program name and the local time, gives the writer a rule for
 * numbered variants, and reports the outcome on standard error.
 */
#include "host/sdl/window_shot.h"

#include "host/quoting.h"
#include "host/script/output_files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace host {

std::string shot_stem(std::string_view program) {
    std::string stem(program);
    // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 is negative and would
    // become '_'.
    for (char& c : stem)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            c = '_';
    if (stem.starts_with('#'))
        stem[0] = '_';
    return stem;
}

std::string save_window_shot(const Frame& frame) {
    const char* program = program_name().c_str();
    if (!usable(frame)) {
        std::fprintf(stderr, "%s: no screenshot: nothing is shown yet\n", program);
        return "";
    }
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    // A four-digit year gives 17 characters plus the terminator, well within the buffer.
    std::strftime(when, sizeof when, "%Y-%m-%d-%H%M%S", std::localtime(&now));
    const std::string stem = shot_stem(program) + "-" + when;
    std::string name;
    std::string error = write_new_png(
        [&](int n) { return n == 1 ? stem + ".png" : stem + '-' + std::to_string(n) + ".png"; },
        frame, name);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", program, error.c_str());
        return "";
    }
    std::fprintf(stderr, "%s: screenshot saved as %s\n", program, shown(name).c_str());
    // The name goes back as written; only the message passes it through shown().
    return name;
}

} // namespace host

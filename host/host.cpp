// Which host this process runs on: the script host when RETRO_PLAYBACK names a script, the SDL
// host otherwise, or the one a test installed. In a browser (an Emscripten build) the web host.
#include "host/host.h"

#ifdef __EMSCRIPTEN__
#include "host/web/web_host.h"
#else
#include "host/quoting.h"
#include "host/script/script.h"
#include "host/sdl/sdl_host.h"
#endif

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace host {

namespace {

std::unique_ptr<Host> g_host;
bool g_opened = false; // open() has decided, successfully or not

#ifndef __EMSCRIPTEN__
// The whole text of the script at `path`, or the process ends with status 2 saying why (a
// directory, like a missing file or a failed read, is a script that cannot be read).
std::string read_script(const char* path) {
    auto fail = [&](int error) {
        if (error == ENOMEM)
            throw std::bad_alloc(); // out of memory, as anywhere else
        std::fprintf(stderr, "%s: cannot read the script %s: %s\n", program_name().c_str(),
                     quoted(path).c_str(), std::strerror(error));
        std::exit(2);
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        fail(errno);
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) == 0 && S_ISDIR(st.st_mode))
        fail(EISDIR);
    std::string text;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(std::size_t(st.st_size));
    // Reading stops at a line longer than a script's line may be, which the script host then
    // refuses: a file that never ends a line (/dev/zero) is not read until memory runs out.
    std::size_t line_start = 0;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        text.append(buffer, n);
        if (std::size_t end = text.rfind('\n'); end != std::string::npos && end >= line_start)
            line_start = end + 1;
        if (text.size() - line_start > kMaxScriptLine + 1) // a CR before the line end is allowed
            break;
    }
    if (std::ferror(file.get()))
        fail(errno ? errno : EIO);
    return text;
}
#endif

} // namespace

bool usable(const Frame& f) {
    return f.width > 0 && f.height > 0 &&
           f.pixels.size() == std::size_t(f.width) * std::size_t(f.height);
}

bool usable(const Cursor& c) {
    if (c.width <= 0 || c.height <= 0 || c.width > 256 || c.height > 256)
        return false;
    std::size_t bytes = std::size_t(c.width + 7) / 8 * std::size_t(c.height);
    return c.and_mask.size() >= bytes && c.xor_mask.size() >= bytes;
}

Host* open(std::string_view title, ScreenSize size) {
    if (!g_opened) {
        g_opened = true;
#ifdef __EMSCRIPTEN__
        g_host = make_web_host(title, size);
#else
        const char* script = std::getenv("RETRO_PLAYBACK");
        const char* watch = std::getenv("RETRO_WATCH");
        if (script && *script)
            g_host = make_script_host(read_script(script), script);
        else if (watch && *watch)
            g_host = make_sdl_host(title, size, SdlWatch{read_script(watch), watch});
        else
            g_host = make_sdl_host(title, size);
#endif
    } else if (g_host) {
        g_host->set_title(title);
    }
    return g_host.get();
}

Host* current() {
    return g_host.get();
}

void install(std::unique_ptr<Host> host) {
    g_host = std::move(host);
    g_opened = g_host != nullptr;
}

} // namespace host

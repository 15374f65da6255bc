// Which host this process runs on: the script host when RETRO_PLAYBACK names a script, the SDL
// host otherwise, or the one a test installed.
#include "host/host.h"

#include "host/sdl_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

std::unique_ptr<Host> g_host;
bool g_opened = false; // open() has decided, successfully or not

std::unique_ptr<Host> open_script_host(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the script '%s': %s\n", program_invocation_short_name,
                     path, std::strerror(errno));
        std::exit(2);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return make_script_host(std::move(text).str(), path);
}

} // namespace

Host* open(std::string_view title, ScreenSize size) {
    if (!g_opened) {
        g_opened = true;
        const char* script = std::getenv("RETRO_PLAYBACK");
        if (script && *script)
            g_host = open_script_host(script);
        else
            g_host = make_sdl_host(title, size);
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

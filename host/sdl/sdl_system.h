// What the SDL host's parts share: owning handles for SDL objects, SDL's subsystems, and the
// choice of video driver with the one-line message when no window can be opened.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace host {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct CursorDeleter {
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

// SDL's video and audio subsystems, shut down when the host goes.
class SdlSubsystems {
public:
    bool init(Uint32 flags);
    void quit(Uint32 flags);
    // Leaves the video subsystem as it is: shutting it down would wait on a lost display.
    void abandon_video();
    ~SdlSubsystems();

private:
    Uint32 flags_ = 0;
    bool abandoned_ = false;
};

// The environment variable `name`, "" when unset.
std::string env(const char* name);

// The video drivers to try, from the displays the environment names ("" when it names none).
// Left to itself SDL would fall back to an invisible off-screen window, and its Wayland driver
// would complain about a missing runtime directory. SDL_VIDEODRIVER, when set, still decides.
std::string video_drivers();

// Says on standard error, in one line, that no window could be opened and why.
void say_no_window(const char* why);

// The same when SDL's video subsystem could not start (SDL said `why`): names the displays of
// the environment that could not be reached.
void say_no_video(const char* why);

} // namespace host

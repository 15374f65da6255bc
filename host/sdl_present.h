// The SDL host's presentation: the program's frame scaled into the window at its true shape
// (host/presentation.h gives the geometry), and window points mapped back to frame pixels.
#pragma once

#include "host/host.h"
#include "host/presentation.h"
#include "host/sdl_system.h"

#include <SDL.h>

namespace host {

class SdlPresenter {
public:
    // Sets up drawing into `window` (which outlives it) for frames of about `size` before the
    // first one comes; false when that cannot be done (SDL_GetError says why).
    bool open(SDL_Window* window, ScreenSize size);
    // Where the program renders its frame; take_frame() takes in what it rendered.
    Frame& frame() { return frame_; }
    // Takes in the frame just rendered; a frame whose size and pixels disagree is ignored and
    // the last one stays shown.
    void take_frame();
    // Draws the frame into the window and shows it.
    void present();
    // The frame pixel under window point (`x`, `y`), which may lie outside the frame.
    Point to_frame(int x, int y) const;
    // The drawing device was reset and lost what it held: the next frame is taken in afresh.
    void device_reset();
    // Forgets SDL's objects without destroying them: on a lost display SDL would wait for ever.
    void abandon();

private:
    // The frame's place in the drawable area.
    Rect picture() const;
    void draw();

    SDL_Window* window_ = nullptr;
    ScreenSize size_;
    RendererPtr renderer_;
    TexturePtr texture_; // the frame, 1:1
    TexturePtr scaled_;  // the frame at whole multiples, for smooth scaling to a fractional size
    Frame frame_;
    bool have_frame_ = false; // texture_ holds a taken frame
};

} // namespace host

// The SDL host's presentation: the program's frame scaled into the window at its true shape
// (presentation.h gives the geometry), and window points mapped back to frame pixels.
// Where the machine has a GPU the frame goes through SDL's renderer; elsewhere the GL driver
// would rasterise in software, at a cost of tens of megabytes and milliseconds per frame, so the
// host scales on the CPU into the window's own surface and sends only the rows that changed.
#pragma once

#include "host/host.h"
#include "host/presentation.h"

#include <SDL.h>

#include <memory>

namespace host {

class SdlPresenter {
public:
    // Sets up drawing into `window` (which outlives it) for frames of about `size` before the
    // first one comes; null when that cannot be done (SDL_GetError says why).
    static std::unique_ptr<SdlPresenter> open(SDL_Window* window, ScreenSize size);
    virtual ~SdlPresenter() = default;

    // Where the program renders its frame; take_frame() takes in what it rendered.
    Frame& frame() { return frame_; }
    // Takes in the frame just rendered; a frame whose size and pixels disagree is ignored and
    // the last one stays shown.
    virtual void take_frame() = 0;
    // Draws the frame into the window and shows it.
    virtual void present() = 0;
    // The frame pixel under window point (`x`, `y`), which may lie outside the frame.
    virtual Point to_frame(int x, int y) const = 0;
    // The drawing device was reset and lost what it held: the next frame is taken in afresh.
    virtual void device_reset() = 0;
    // Forgets SDL's objects without destroying them: on a lost display SDL would wait for ever.
    virtual void abandon() = 0;

protected:
    SdlPresenter(SDL_Window* window, ScreenSize size) : window_(window), size_(size) {}

    SDL_Window* window_;
    ScreenSize size_;
    Frame frame_;
};

} // namespace host

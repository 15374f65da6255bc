/*
 * Copies each frame the program renders into a texture of the same size and draws that in the
 * window, by way of a second, larger texture when the scale is not whole. open() must succeed
 * first, as the rest works through its renderer. A rendered frame is shown by take_frame()
 * followed by present(). Drawing and to_frame() both place the frame with picture(), so a pointer
 * position maps to the pixel seen under it.
 */
#include "host/sdl_present.h"

namespace host {

bool SdlPresenter::open(SDL_Window* window, ScreenSize size) {
    window_ = window;
    size_ = size;
    renderer_.reset(SDL_CreateRenderer(window, -1, 0));
    if (!renderer_)
        renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    return renderer_ != nullptr;
}

void SdlPresenter::take_frame() {
    const Frame& f = frame_;
    // SDL_UpdateTexture below reads width * height pixels, so a shorter buffer would be read past
    // its end.
    if (f.width <= 0 || f.height <= 0 ||
        f.pixels.size() != std::size_t(f.width) * std::size_t(f.height))
        return; // not a frame: keep showing the last one
    int tw = 0, th = 0;
    if (texture_)
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &tw, &th);
    if (!texture_ || tw != f.width || th != f.height) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, f.width, f.height));
        if (!texture_)
            return;
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        scaled_.reset();
    }
    // The pitch is in bytes, 4 to a pixel: 1280 for a row of 320.
    SDL_UpdateTexture(texture_.get(), nullptr, f.pixels.data(), f.width * 4);
    have_frame_ = true;
}

void SdlPresenter::present() {
    draw();
    SDL_RenderPresent(renderer_.get());
}

Rect SdlPresenter::picture() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
    int fw = have_frame_ ? frame_.width : size_.width,
        fh = have_frame_ ? frame_.height : size_.height;
    double aspect = have_frame_ ? frame_.pixel_aspect : size_.pixel_aspect;
    return picture_rect(ow, oh, fw, fh, aspect);
}

void SdlPresenter::draw() {
    bool framed = have_frame_ && texture_;
    Rect p = framed ? picture() : Rect{};
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
    // The back buffer's contents are undefined after a present, so whatever the picture leaves
    // uncovered must be cleared each time.
    if (!framed || p.x > 0 || p.y > 0 || p.x + p.width < ow ||
        p.y + p.height < oh) { // borders show
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
    }
    if (!framed)
        return;
    SDL_Rect dst{p.x, p.y, p.width, p.height};
    int fw = frame_.width, fh = frame_.height;
    // A 320x200 frame in a 960x600 picture is copied directly. In 800x600 the width is 2.5 times,
    // so it is rounded up to 3: the frame is drawn at 960x600, then shrunk to 800x600.
    if ((p.width % fw == 0 && p.height % fh == 0) || !SDL_RenderTargetSupported(renderer_.get())) {
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
        return;
    }
    // A fractional size: scale up by whole numbers with hard pixel edges, then down to the
    // picture smoothly, so that every row and column comes out the same size.
    int iw = fw * ((p.width + fw - 1) / fw), ih = fh * ((p.height + fh - 1) / fh);
    int sw = 0, sh = 0;
    if (scaled_)
        SDL_QueryTexture(scaled_.get(), nullptr, nullptr, &sw, &sh);
    if (!scaled_ || sw != iw || sh != ih) {
        scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_TARGET, iw, ih));
        if (!scaled_) {
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
            return;
        }
        SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(renderer_.get(), scaled_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    // Back to the window before the last copy, which would otherwise draw scaled_ into itself.
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    SDL_RenderCopy(renderer_.get(), scaled_.get(), nullptr, &dst);
}

Point SdlPresenter::to_frame(int x, int y) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
    // On high-DPI displays the output has more pixels than the window has points. With a scale of
    // 2, x = 10 maps through its centre to 10.5 * 2 = 21.
    double sx = ww > 0 ? double(ow) / ww : 1, sy = wh > 0 ? double(oh) / wh : 1;
    int fw = have_frame_ ? frame_.width : size_.width,
        fh = have_frame_ ? frame_.height : size_.height;
    return frame_point(picture(), fw, fh, (x + 0.5) * sx, (y + 0.5) * sy);
}

void SdlPresenter::device_reset() {
    texture_.reset();
    scaled_.reset();
    have_frame_ = false;
}

// release() leaves the pointers null, so the destructor finds nothing to destroy.
void SdlPresenter::abandon() {
    (void)scaled_.release();
    (void)texture_.release();
    (void)renderer_.release();
}

} // namespace host

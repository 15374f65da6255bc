#include "host/sdl/sdl_present.h"

#include "host/sdl/sdl_system.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// The frame scaled on the CPU into the window's surface. Rows of the frame that did not change
// since the last one are neither scaled nor sent again.
class SurfacePresenter final : public SdlPresenter {
public:
    SurfacePresenter(SDL_Window* window, ScreenSize size) : SdlPresenter(window, size) {}

    void take_frame() override {
        if (!usable(frame_))
            return;
        int w = frame_.width, h = frame_.height;
        bool same = have_frame_ && shown_.width == w && shown_.height == h &&
                    shown_.pixel_aspect == frame_.pixel_aspect;
        if (!same) {
            shown_ = frame_;
            have_frame_ = true;
            changed_.assign(std::size_t(h), 1);
            return;
        }
        for (int r = 0; r < h; ++r) {
            const std::uint32_t* in = frame_.pixels.data() + std::ptrdiff_t(r) * w;
            std::uint32_t* kept = shown_.pixels.data() + std::ptrdiff_t(r) * w;
            if (std::memcmp(in, kept, std::size_t(w) * 4) != 0) {
                std::memcpy(kept, in, std::size_t(w) * 4);
                changed_[std::size_t(r)] = 1;
            }
        }
    }

    void present() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface)
            return;
        Rect p = picture(surface->w, surface->h);
        bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                      surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
        // SDL makes a new surface when the window's size changes; one this has not drawn into
        // yet is unmarked.
        if (surface->userdata != this || redraw_ || p.x != placed_.x || p.y != placed_.y ||
            !have_frame_ || scaler_.frame_width() != shown_.width ||
            scaler_.frame_height() != shown_.height || scaler_.picture_width() != p.width ||
            scaler_.picture_height() != p.height) {
            redraw(surface, p, direct);
            return;
        }
        std::vector<SDL_Rect> rects;
        scaler_.take_changed(shown_.pixels.data(), changed_, [&](int y0, int y1) {
            if (SDL_Rect band = write(surface, p, direct, y0, y1); band.w > 0 && band.h > 0)
                rects.push_back(band);
        });
        if (rects.empty()) // shown again as it was (the window was exposed)
            SDL_UpdateWindowSurface(window_);
        else
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    }

    Point to_frame(int x, int y) const override {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph); // the surface's size
        double sx = ww > 0 ? double(pw) / ww : 1, sy = wh > 0 ? double(ph) / wh : 1;
        int fw = have_frame_ ? shown_.width : size_.width,
            fh = have_frame_ ? shown_.height : size_.height;
        return frame_point(picture(pw, ph), fw, fh, (x + 0.5) * sx, (y + 0.5) * sy);
    }

    void device_reset() override { redraw_ = true; }
    void abandon() override {}

private:
    Frame shown_;                        // the frame last taken
    bool have_frame_ = false;            // shown_ holds one
    std::vector<unsigned char> changed_; // per row of shown_: not yet in the surface
    FrameScaler scaler_;
    bool redraw_ = false;                // everything must be drawn again
    Rect placed_;                        // where the picture was drawn
    std::vector<std::uint32_t> staging_; // the picture in 0x00RRGGBB, for other surface formats

    Rect picture(int w, int h) const {
        if (!have_frame_)
            return picture_rect(w, h, size_.width, size_.height, size_.pixel_aspect);
        return picture_rect(w, h, shown_.width, shown_.height, shown_.pixel_aspect);
    }

    // Everything again: black borders, the whole picture, the whole surface sent.
    void redraw(SDL_Surface* surface, Rect p, bool direct) {
        surface->userdata = this;
        redraw_ = false;
        placed_ = p;
        // Black where the picture leaves the surface uncovered (a fresh surface is not black).
        int right = std::min(p.x + p.width, surface->w),
            bottom = std::min(p.y + p.height, surface->h);
        SDL_Rect borders[4] = {{0, 0, surface->w, p.y},
                               {0, bottom, surface->w, surface->h - bottom},
                               {0, p.y, p.x, bottom - p.y},
                               {right, p.y, surface->w - right, bottom - p.y}};
        if (!have_frame_)
            borders[0] = {0, 0, surface->w, surface->h};
        SDL_FillRects(surface, borders, have_frame_ ? 4 : 1, SDL_MapRGB(surface->format, 0, 0, 0));
        if (have_frame_) {
            scaler_ = FrameScaler(shown_.width, shown_.height, p.width, p.height);
            scaler_.take_rows(shown_.pixels.data(), 0, shown_.height);
            std::fill(changed_.begin(), changed_.end(), 0);
            write(surface, p, direct, 0, p.height);
        }
        SDL_UpdateWindowSurface(window_);
    }

    // Writes picture rows [y0, y1) where the surface shows them; returns the surface rectangle
    // written.
    SDL_Rect write(SDL_Surface* surface, Rect p, bool direct, int y0, int y1) {
        y0 = std::max(y0, 0);
        y1 = std::min(y1, surface->h - p.y);
        int w = std::min(p.width, surface->w - p.x);
        if (y1 <= y0 || w <= 0)
            return {0, 0, 0, 0};
        SDL_Rect band{p.x, p.y + y0, w, y1 - y0};
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return {0, 0, 0, 0};
        if (direct) {
            auto* at = static_cast<std::uint8_t*>(surface->pixels) +
                       std::ptrdiff_t(band.y) * surface->pitch + std::ptrdiff_t(band.x) * 4;
            scaler_.write(y0, y1, 0, w, reinterpret_cast<std::uint32_t*>(at), surface->pitch / 4);
        } else {
            staging_.resize(std::size_t(w) * std::size_t(y1 - y0));
            scaler_.write(y0, y1, 0, w, staging_.data(), w);
            auto* at = static_cast<std::uint8_t*>(surface->pixels) +
                       std::ptrdiff_t(band.y) * surface->pitch +
                       std::ptrdiff_t(band.x) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(w, y1 - y0, SDL_PIXELFORMAT_RGB888, staging_.data(), w * 4,
                              surface->format->format, at, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return band;
    }
};

// The frame as a texture drawn by SDL's renderer on the GPU.
class RendererPresenter final : public SdlPresenter {
public:
    RendererPresenter(SDL_Window* window, ScreenSize size, RendererPtr renderer)
        : SdlPresenter(window, size), renderer_(std::move(renderer)) {}

    void take_frame() override {
        const Frame& f = frame_;
        if (!usable(f))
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
        SDL_UpdateTexture(texture_.get(), nullptr, f.pixels.data(), f.width * 4);
        taken_ = {f.width, f.height, f.pixel_aspect};
        have_frame_ = true;
    }

    void present() override {
        draw();
        SDL_RenderPresent(renderer_.get());
    }

    Point to_frame(int x, int y) const override {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        double sx = ww > 0 ? double(ow) / ww : 1, sy = wh > 0 ? double(oh) / wh : 1;
        ScreenSize s = shape();
        return frame_point(picture(), s.width, s.height, (x + 0.5) * sx, (y + 0.5) * sy);
    }

    void device_reset() override {
        texture_.reset();
        scaled_.reset();
        have_frame_ = false;
    }

    void abandon() override {
        (void)scaled_.release();
        (void)texture_.release();
        (void)renderer_.release();
    }

private:
    RendererPtr renderer_;
    TexturePtr texture_; // the frame, 1:1
    TexturePtr scaled_;  // the frame at whole multiples, for smooth scaling to a fractional size
    bool have_frame_ = false; // texture_ holds a taken frame
    ScreenSize taken_;        // the size and shape of that frame (frame_ may since hold another)

    // The shape of what is shown: the frame taken, or before one the size the host opened with.
    ScreenSize shape() const { return have_frame_ ? taken_ : size_; }

    // The frame's place in the drawable area.
    Rect picture() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        ScreenSize s = shape();
        return picture_rect(ow, oh, s.width, s.height, s.pixel_aspect);
    }

    void draw() {
        bool framed = have_frame_ && texture_;
        Rect p = framed ? picture() : Rect{};
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        if (!framed || p.x > 0 || p.y > 0 || p.x + p.width < ow ||
            p.y + p.height < oh) { // borders show
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        if (!framed)
            return;
        SDL_Rect dst{p.x, p.y, p.width, p.height};
        int fw = taken_.width, fh = taken_.height;
        if ((p.width % fw == 0 && p.height % fh == 0) ||
            !SDL_RenderTargetSupported(renderer_.get())) {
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
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_RenderCopy(renderer_.get(), scaled_.get(), nullptr, &dst);
    }
};

// A machine with a GPU driver has a render node for it.
bool has_render_node() {
    for (int i = 128; i < 136; ++i)
        if (access(("/dev/dri/renderD" + std::to_string(i)).c_str(), R_OK | W_OK) == 0)
            return true;
    return false;
}

// Whether the renderer's GL driver draws on a GPU: mesa's software rasterisers name themselves.
bool draws_on_gpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string)
        return true; // not GL
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    std::string n = name ? name : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (n.find(soft) != std::string::npos)
            return false;
    return true;
}

} // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::open(SDL_Window* window, ScreenSize size) {
    // A render driver the user names is used as it is; "software" means the CPU here.
    std::string driver = env("SDL_RENDER_DRIVER");
    bool named = !driver.empty() && driver != "software";
    if (named || (driver.empty() && has_render_node())) {
        RendererPtr renderer(SDL_CreateRenderer(window, -1, 0));
        if (renderer && (named || draws_on_gpu(renderer.get())))
            return std::make_unique<RendererPresenter>(window, size, std::move(renderer));
    }
    // Without this SDL would try a GL context to decide how to back the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window))
        return nullptr;
    return std::make_unique<SurfacePresenter>(window, size);
}

} // namespace host

#include "host/presentation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {

// The tolerance lets an aspect that was computed, and is off by a rounding error, still count as
// square.
bool square_pixels(double pixel_aspect) {
    return std::abs(pixel_aspect - 1.0) < 1e-6;
}

// mix_pixels over kBlock pixels, byte by byte in 16-bit arithmetic (a * v + b * w + 128 stays
// below 65536): a loop of fixed length over bytes, which the compiler turns into vector code.
constexpr int kBlock = 16;
void mix_block(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
               std::uint8_t* __restrict out, int weight) {
    // The two weights add up to 256, which the shift by 8 divides out again. At most the sum is
    // 255 * 256 + 128 = 65408, so it fits 16 bits even at a weight of 256.
    auto w = std::uint16_t(weight), v = std::uint16_t(256 - weight);
    for (int i = 0; i < kBlock * 4; ++i)
        out[i] = std::uint8_t(std::uint16_t(a[i] * v + b[i] * w + 128) >> 8);
}

// Each of the `n` pixels of `in` `k` times into `out`; the usual factors with a loop the
// compiler can unroll.
template <int K> void repeat_pixels(const std::uint32_t* in, int n, std::uint32_t* out) {
    for (int x = 0; x < n; ++x)
        for (int i = 0; i < K; ++i)
            out[x * K + i] = in[x];
}
void repeat_pixels(const std::uint32_t* in, int n, int k, std::uint32_t* out) {
    switch (k) {
    case 1:
        std::memcpy(out, in, std::size_t(n) * sizeof *out);
        return;
    case 2:
        return repeat_pixels<2>(in, n, out);
    case 3:
        return repeat_pixels<3>(in, n, out);
    case 4:
        return repeat_pixels<4>(in, n, out);
    default:
        // The pointer offset is widened before the multiplication; factors of 5 and more come
        // here.
        for (int x = 0; x < n; ++x)
            std::fill_n(out + std::ptrdiff_t(x) * k, k, in[x]);
    }
}

// mix_pixels over kBlock pixels, each with a weight of its own (given per byte).
void mix_block_weighted(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                        const std::uint16_t* __restrict weights, std::uint8_t* __restrict out) {
    // Each pixel's weight must be there four times, once for each of its bytes.
    for (int i = 0; i < kBlock * 4; ++i)
        out[i] =
            std::uint8_t(std::uint16_t(a[i] * (256 - weights[i]) + b[i] * weights[i] + 128) >> 8);
}

// Where the C library picks a function's version by the processor (ifunc), the mixes have one for
// processors with 32-byte vectors, which run them in half the time.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define FOR_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define FOR_WIDE_VECTORS
#endif

FOR_WIDE_VECTORS void mix_rows_weighted(const std::uint32_t* a, const std::uint32_t* b,
                                        const std::uint16_t* weights, std::uint32_t* out, int n) {
    // Whole blocks first, then the rest pixel by pixel: for n = 40 two blocks cover 32 pixels and
    // mix_pixels() does the last 8. Both ways must round alike, or the right edge would differ
    // from the rest. `weights` has four entries a pixel, hence the index 4 * x.
    int x = 0;
    for (; x + kBlock <= n; x += kBlock)
        mix_block_weighted(reinterpret_cast<const std::uint8_t*>(a + x),
                           reinterpret_cast<const std::uint8_t*>(b + x), weights + 4 * x,
                           reinterpret_cast<std::uint8_t*>(out + x));
    for (; x < n; ++x)
        out[x] = mix_pixels(a[x], b[x], weights[4 * x]);
}

FOR_WIDE_VECTORS void mix_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                               int n, int weight) {
    int x = 0;
    for (; x + kBlock <= n; x += kBlock)
        mix_block(reinterpret_cast<const std::uint8_t*>(a + x),
                  reinterpret_cast<const std::uint8_t*>(b + x),
                  reinterpret_cast<std::uint8_t*>(out + x), weight);
    for (; x < n; ++x)
        out[x] = mix_pixels(a[x], b[x], weight);
}

// A picture of w x h in the middle of an area of out_w x out_h; at the top left of an area too
// small for it.
Rect centred(int out_w, int out_h, int w, int h) {
    return {w <= out_w ? (out_w - w) / 2 : 0, h <= out_h ? (out_h - h) / 2 : 0, w, h};
}

} // namespace

Rect picture_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect) {
    if (frame_w <= 0 || frame_h <= 0 || out_w <= 0 || out_h <= 0)
        return {0, 0, 0, 0};
    if (!square_pixels(pixel_aspect) && pixel_aspect > 0)
        return fitted_rect(out_w, out_h, frame_w, frame_h, pixel_aspect);
    int k = std::max(1, std::min(out_w / frame_w, out_h / frame_h));
    return centred(out_w, out_h, frame_w * k, frame_h * k);
}

Rect fitted_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect) {
    if (frame_w <= 0 || frame_h <= 0 || out_w <= 0 || out_h <= 0 || !(pixel_aspect > 0))
        return {0, 0, 0, 0};
    double shown_h = frame_h * pixel_aspect; // height in units of a pixel's width
    double scale = std::min(out_w / double(frame_w), out_h / shown_h);
    int w = std::max(1, int(std::lround(frame_w * scale)));
    int h = std::max(1, int(std::lround(shown_h * scale)));
    int rows = h / frame_h;
    if (rows >= 1 && rows * frame_h >= 0.9 * h) {
        h = rows * frame_h;
        w = std::max(1, int(std::lround(h * frame_w / shown_h)));
    }
    return centred(out_w, out_h, std::min(w, out_w), std::min(h, out_h));
}

Point frame_point(const Rect& picture, int frame_w, int frame_h, double x, double y) {
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    // floor and not a plain cast, which rounds towards zero: a point just left of the picture must
    // give -1, not column 0. The result isn't clamped, so points outside the picture give
    // positions outside the frame.
    return {int(std::floor((x - picture.x) * frame_w / picture.width)),
            int(std::floor((y - picture.y) * frame_h / picture.height))};
}

Point default_window_size(const ScreenSize& size, int usable_w, int usable_h) {
    if (square_pixels(size.pixel_aspect))
        return {size.width, size.height};
    constexpr int kTitleBar = 32;
    if (usable_w >= 1280 && usable_h >= 960 + kTitleBar)
        return {1280, 960};
    return {640, 480};
}

// Enlarges by the whole factor k, the smallest that reaches `out`, then samples that linearly, so
// only pixels at the border of two frame pixels are mixed. For in = 2, out = 3: k = 2, big = 4,
// den = 6. Pixel 0 takes frame pixel 0, pixel 1 has num = 9, so u0 = 1 and weight 128, half of
// each, and pixel 2 takes frame pixel 1. When `out` is a multiple of `in`, big equals out and
// every weight is 0.
std::vector<ScaleTap> scale_taps(int in, int out) {
    std::vector<ScaleTap> taps(std::size_t(std::max(0, out)));
    if (in <= 0 || out <= 0)
        return taps;
    // The scaled-up axis: k * in pixels, frame pixel j covering [j * k, (j + 1) * k). Picture
    // pixel i samples it at u = (i + 1/2) * big / out - 1/2 = num / den, in whole numbers.
    std::int64_t k = (std::int64_t(out) + in - 1) / in, big = k * in, den = 2 * std::int64_t(out);
    for (int i = 0; i < out; ++i) {
        std::int64_t num = (2 * std::int64_t(i) + 1) * big - out;
        std::int64_t u0 = 0, weight = 0;
        if (num > 0) {
            u0 = num / den;
            weight = (num % den * 512 + den) / (2 * den); // the fraction in 1/256, rounded
        }
        // The last enlarged pixel has no right neighbour; without this, t.second would become
        // `in`, one past the end.
        if (u0 >= big - 1) {
            u0 = big - 1;
            weight = 0;
        }
        ScaleTap& t = taps[std::size_t(i)];
        t.first = int(u0 / k);
        t.second = int((u0 + 1) / k);
        t.weight = t.second == t.first ? 0 : int(weight);
        // With one source, both taps name the same pixel, so picture_rows() doesn't count a frame
        // row that adds nothing.
        if (t.weight == 0)
            t.second = t.first;
    }
    return taps;
}

FrameScaler::FrameScaler(int frame_w, int frame_h, int picture_w, int picture_h)
    : frame_w_(std::max(0, frame_w)), frame_h_(std::max(0, frame_h)),
      picture_w_(std::max(0, picture_w)), across_(scale_taps(frame_w, picture_w)),
      down_(scale_taps(frame_h, picture_h)),
      rows_across_(std::size_t(picture_w_) * std::size_t(frame_h_)), left_(std::size_t(picture_w_)),
      right_(std::size_t(picture_w_)) {
    // Each weight four times over, the layout mix_rows_weighted() reads.
    across_weights_.reserve(4 * std::size_t(picture_w_));
    for (const ScaleTap& t : across_)
        across_weights_.insert(across_weights_.end(), 4, std::uint16_t(t.weight));
}

// `frame` points at row 0 of the whole frame, with rows packed frame_w_ pixels apart, even when
// only some rows are taken. The range is half open and is clipped to the frame.
void FrameScaler::take_rows(const std::uint32_t* frame, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, frame_height());
    // 0 means the width is no whole multiple and the pixels have to be mixed.
    int k = frame_w_ > 0 && picture_w_ % frame_w_ == 0 ? picture_w_ / frame_w_ : 0;
    for (int r = first; r < end; ++r) {
        const std::uint32_t* in = frame + std::ptrdiff_t(r) * frame_w_;
        std::uint32_t* out = rows_across_.data() + std::ptrdiff_t(r) * picture_w_;
        if (k > 0) { // each frame pixel k times
            repeat_pixels(in, frame_w_, k, out);
            continue;
        }
        // The two frame pixels of each picture pixel side by side, then mixed in blocks.
        for (int x = 0; x < picture_w_; ++x) {
            const ScaleTap& t = across_[std::size_t(x)];
            left_[std::size_t(x)] = in[t.first];
            right_[std::size_t(x)] = in[t.second];
        }
        mix_rows_weighted(left_.data(), right_.data(), across_weights_.data(), out, picture_w_);
    }
}

// Returns a half-open range, or {0, 0} if no picture row uses the given frame rows. With 2 frame
// rows shown on 3, a change to frame row 1 gives {1, 3}: the mixed middle row must be redrawn as
// well.
std::pair<int, int> FrameScaler::picture_rows(int rows_first, int rows_end) const {
    int first = -1, end = -1;
    for (int y = 0; y < picture_height(); ++y) {
        const ScaleTap& t = down_[std::size_t(y)];
        if (t.first < rows_end && t.second >= rows_first) {
            if (first < 0)
                first = y;
            end = y + 1;
        }
    }
    return first < 0 ? std::pair{0, 0} : std::pair{first, end};
}

// Reads only the stored rows, never the frame. `stride` counts pixels, not bytes, and rows are
// placed relative to the y0 passed in, so clipping at the top leaves the others where they belong.
void FrameScaler::write(int y0, int y1, int x0, int x1, std::uint32_t* out,
                        std::ptrdiff_t stride) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture_w_);
    if (x1 <= x0)
        return;
    for (int y = std::max(y0, 0); y < std::min(y1, picture_height()); ++y) {
        const ScaleTap& t = down_[std::size_t(y)];
        const std::uint32_t* a = rows_across_.data() + std::ptrdiff_t(t.first) * picture_w_ + x0;
        const std::uint32_t* b = rows_across_.data() + std::ptrdiff_t(t.second) * picture_w_ + x0;
        std::uint32_t* o = out + (y - y0) * stride;
        // A row with a single source is copied; at a whole vertical factor that is every row.
        if (t.weight == 0) {
            std::memcpy(o, a, std::size_t(x1 - x0) * sizeof *o);
            continue;
        }
        mix_rows(a, b, o, x1 - x0, t.weight);
    }
}

std::optional<CursorBits> sdl_cursor_bits(const Cursor& c) {
    if (!usable(c))
        return std::nullopt;
    // Rows are padded to whole bytes, so the width grows to a multiple of 8: a cursor 10 wide has
    // a stride of 2 and becomes 16 wide.
    std::size_t stride = std::size_t(c.width + 7) / 8, bytes = stride * std::size_t(c.height);
    CursorBits bits{int(stride * 8), c.height, std::vector<std::uint8_t>(bytes),
                    std::vector<std::uint8_t>(bytes)};
    for (std::size_t row = 0; row < std::size_t(c.height); ++row)
        for (std::size_t i = 0; i < stride; ++i) {
            std::size_t at = row * stride + i;
            // How many bits of this byte belong to the cursor, counted from the high end. At width
            // 10 the second byte has 2, so keep is 0xC0; the padding gets data 0 and mask 0, which
            // SDL shows as transparent.
            int own_bits = std::min(8, c.width - int(i) * 8);
            auto keep = std::uint8_t(0xFF << (8 - own_bits));
            // Windows: AND 1 / XOR 0 transparent, 0/0 black, 0/1 white, 1/1 inverted.
            bits.data[at] = std::uint8_t(~(c.and_mask[at] ^ c.xor_mask[at])) & keep;
            bits.mask[at] = std::uint8_t(~c.and_mask[at]) & keep;
        }
    return bits;
}

} // namespace host

/*
 * Writes a frame as a PNG and samples as a 16-bit mono WAV. Both writers check their input and
 * build the data in memory before opening the file, so refused input leaves an existing file
 * untouched. Errors come back as text, and an empty string means success.
 */
#include "host/output_files.h"

#include "host/tone.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace host {

namespace {

// Closes the file on early returns, where the result of fclose is dropped; the success path goes
// through finish(), which checks it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno, so call it straight after the failed open.
std::string open_error(const std::string& path) {
    return "cannot write '" + path + "': " + std::strerror(errno);
}

// Closes `file` and reports a failed write or close (a full disk shows up here).
std::string finish(File file, const std::string& path) {
    bool failed = std::ferror(file.get()) != 0;
    // release() gives up ownership first, so the deleter does not close the file a second time.
    if (std::fclose(file.release()) != 0)
        failed = true;
    return failed ? "cannot write '" + path + "': " + std::strerror(errno) : "";
}

// Appends the low `bytes` bytes of `value`, lowest first: 0x0102 in 2 bytes becomes 02 01.
void put_le(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace

// Clips both edges rather than the size: in a frame 640 wide, a client at x -10 of width 100 gives
// x 0, width 90. One wholly outside, at x 700, has both edges at 640 and so width 0, which
// write_png refuses.
Rect shot_rect(const Frame& frame) {
    Rect r = frame.client;
    if (r.width <= 0 || r.height <= 0)
        return {0, 0, frame.width, frame.height};
    int x0 = std::clamp(r.x, 0, frame.width), y0 = std::clamp(r.y, 0, frame.height);
    int x1 = std::clamp(r.x + r.width, 0, frame.width),
        y1 = std::clamp(r.y + r.height, 0, frame.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string write_png(const std::string& path, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height))
        return "the screen is not a valid frame (" + std::to_string(frame.width) + " x " +
               std::to_string(frame.height) + ", " + std::to_string(frame.pixels.size()) +
               " pixels)";
    Rect r = shot_rect(frame);
    if (r.width == 0 || r.height == 0)
        return "the client area lies outside the frame";

    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(r.width) * std::size_t(r.height) * 3);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            // Rows step by the full frame width even when only the client area is copied. The
            // casts keep the low 8 bits: 0x00123456 gives 12, 34, 56.
            std::uint32_t p =
                frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
            rgb.push_back(static_cast<unsigned char>(p >> 16));
            rgb.push_back(static_cast<unsigned char>(p >> 8));
            rgb.push_back(static_cast<unsigned char>(p));
        }

    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return open_error(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(r.width);
    image.height = png_uint_32(r.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding, as `rgb` is.
    if (!png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return "cannot write '" + path + "': " + why;
    }
    return finish(std::move(file), path);
}

std::string write_wav(const std::string& path, std::span<const std::int16_t> samples) {
    if (samples.size() > std::size_t(kMaxWavSamples))
        return "cannot write " + path + ": the recording is too long for a WAV file";
    const std::uint32_t data_bytes = std::uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + data_bytes);
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 1000 samples
    // make 2000 data bytes, a size of 2036 and a file of 2044.
    put_le(out, 36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put_le(out, 16, 4); // size of the format chunk
    put_le(out, 1, 2);  // PCM
    put_le(out, 1, 2);  // mono
    put_le(out, kSampleRate, 4);
    put_le(out, kSampleRate * 2, 4); // bytes per second
    put_le(out, 2, 2);               // bytes per sample frame
    put_le(out, 16, 2);              // bits per sample
    tag("data");
    put_le(out, data_bytes, 4);
    for (std::int16_t s : samples)
        put_le(out, std::uint16_t(s), 2);

    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return open_error(path);
    // The count is not checked here because a short write sets the stream's error flag, which
    // finish() reads.
    std::fwrite(out.data(), 1, out.size(), file.get());
    return finish(std::move(file), path);
}

} // namespace host

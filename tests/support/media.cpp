/*
 * Turns PNG and WAV files into plain vectors of pixels and samples. Both readers return nothing on
 * failure and put the path and a reason in `error`. libpng's simplified interface decodes the
 * pictures, while the WAV reader walks the RIFF chunks itself with the little-endian helpers.
 */
#include "media.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

std::optional<Screenshot> read_png(const std::string& path, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return std::nullopt;
    }
    // Set between the two read calls, so that libpng converts the file's own layout to three 8-bit
    // channels and the buffer size matches.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    // Bytes 0x12, 0x34, 0x56 become the pixel 0x123456.
    for (size_t i = 0; i < shot.pixels.size(); i++)
        shot.pixels[i] =
            uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return shot;
}

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened first because a value such as 0x80 shifted by 24 does not fit in an
    // int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

std::optional<Recording> read_wav(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return std::nullopt;
    }
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        error = path + ": not a WAV file";
        return std::nullopt;
    }
    Recording rec;
    bool format_ok = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len = le32(&b[at + 4]);
        const unsigned char* body = &b[at + 8];
        if (at + 8 + len > b.size()) {
            error = path + ": truncated chunk";
            return std::nullopt;
        }
        if (!std::memcmp(&b[at], "fmt ", 4) && len >= 16) {
            format_ok = le16(body) == 1 && le16(body + 2) == 1 && le16(body + 14) == 16;
            rec.rate = static_cast<int>(le32(body + 4));
        } else if (!std::memcmp(&b[at], "data", 4)) {
            // The format chunk must come before the data, since the samples are decoded as soon as
            // they are found.
            if (!format_ok) {
                error = path + ": not 16-bit mono PCM";
                return std::nullopt;
            }
            // An odd last byte is dropped: a length of 5 gives two samples.
            for (uint32_t i = 0; i + 1 < len; i += 2)
                rec.samples.push_back(static_cast<int16_t>(le16(body + i)));
            return rec;
        }
        // RIFF pads chunks to an even length, so a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    error = path + ": no data chunk";
    return std::nullopt;
}

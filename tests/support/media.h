// Reading what the script host writes: PNG screenshots and WAV recordings of the speaker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top to bottom

    uint32_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// The picture in a PNG file, or nothing (with the reason in `error`) when it cannot be read.
std::optional<Screenshot> read_png(const std::string& path, std::string& error);

struct Recording {
    int rate = 0;                 // samples per second
    std::vector<int16_t> samples; // mono
};

// The samples of a 16-bit mono PCM WAV file, or nothing (with the reason in `error`).
std::optional<Recording> read_wav(const std::string& path, std::string& error);

/*
 * Turns samples into little-endian WAV bytes. make_wav works out the sizes from the count and
 * sends the header first, so nothing is patched later; then it fills one block at a time from the
 * source and passes it to the sink. wav_bytes takes the same path with a sink that appends to a
 * vector.
 */
#include "host/script/wav.h"

#include <algorithm>
#include <memory>

namespace host {

namespace {

// Shifts the value rather than copying its memory, so the byte order does not depend on the
// processor: 0x1234 in 2 bytes gives 34 12.
void put_le(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> header_of(std::int64_t count) {
    // Up to kMaxWavSamples this and the 36 added below fit 32 bits; a larger count would wrap.
    const auto data_bytes = static_cast<std::uint32_t>(count * 2);
    std::vector<unsigned char> header;
    auto tag = [&](const char* t) { header.insert(header.end(), t, t + 4); };
    tag("RIFF");
    put_le(header, 36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put_le(header, 16, 4); // size of the format chunk
    put_le(header, 1, 2);  // PCM
    put_le(header, 1, 2);  // mono
    put_le(header, kSampleRate, 4);
    put_le(header, kSampleRate * 2, 4); // bytes per second
    put_le(header, 2, 2);               // bytes per sample frame
    put_le(header, 16, 2);              // bits per sample
    tag("data");
    put_le(header, data_bytes, 4);
    return header;
}

} // namespace

void make_wav(std::int64_t count, const SampleSource& source, const ByteSink& sink) {
    constexpr std::int64_t kBlock = 65536;
    std::vector<std::int16_t> samples(std::size_t(std::min(count, kBlock)));
    std::vector<unsigned char> bytes = header_of(count);
    bytes.reserve(std::max(bytes.size(), samples.size() * 2));
    if (!sink(bytes))
        return;
    for (std::int64_t first = 0; first < count; first += kBlock) {
        // The last block is cut to what remains: 70000 samples come as 65536, then 4464.
        std::span<std::int16_t> block(samples.data(), std::size_t(std::min(kBlock, count - first)));
        source(block, first);
        bytes.clear();
        for (std::int16_t s : block)
            put_le(bytes, std::uint16_t(s), 2);
        if (!sink(bytes))
            return;
    }
}

std::vector<unsigned char> wav_bytes(std::int64_t count, const SampleSource& source) {
    std::vector<unsigned char> wav;
    wav.reserve(44 + std::size_t(count) * 2);
    make_wav(count, source, [&](std::span<const unsigned char> bytes) {
        wav.insert(wav.end(), bytes.begin(), bytes.end());
        return true;
    });
    return wav;
}

SampleSource speaker_samples(std::span<const ToneChange> changes) {
    // Shared, so that the source stays one wave however often it is copied.
    struct Speaker {
        SquareWave wave;
        std::span<const ToneChange> changes;
    };
    auto speaker = std::make_shared<Speaker>(Speaker{{}, changes});
    return [speaker](std::span<std::int16_t> out, std::int64_t first) {
        // Changes dropped here are gone for later calls, hence blocks in order. The span only
        // views the caller's changes, which must outlive the source.
        speaker->changes =
            speaker->changes.subspan(speaker->wave.render(out, first, 0, speaker->changes));
    };
}

} // namespace host

// The speaker's output as a WAV: 16-bit mono PCM at 44100 Hz. The script host writes it to a
// file as it is made; the web host hands the same bytes to the page as a download.
#pragma once

#include "host/tone.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace host {

// The most samples a WAV file holds: its sizes are 32-bit, counting the 36 bytes of header
// after the first size field (about 13 h 31 min at 44100 Hz).
inline constexpr std::int64_t kMaxWavSamples = (0xFFFF'FFFFll - 36) / 2;

// Makes the samples of a recording a block at a time: fills `out` with samples `first` on.
using SampleSource = std::function<void(std::span<std::int16_t> out, std::int64_t first)>;

// Takes the bytes of a WAV a piece at a time; false stops the making.
using ByteSink = std::function<bool(std::span<const unsigned char> bytes)>;

// Makes a WAV of `count` samples (0 to kMaxWavSamples) from `source`: its header, then its
// samples a block of 65536 (1.5 s) at a time, so that memory does not grow with the recording.
void make_wav(std::int64_t count, const SampleSource& source, const ByteSink& sink);

// The same WAV, whole, in memory.
std::vector<unsigned char> wav_bytes(std::int64_t count, const SampleSource& source);

// The speaker from time 0 as the square wave of `changes`, for blocks asked for in order.
SampleSource speaker_samples(std::span<const ToneChange> changes);

} // namespace host

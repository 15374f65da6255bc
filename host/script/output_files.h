// The files the script host writes: PNG screenshots and WAV recordings. A file is written to a
// temporary file beside it and renamed into place only when it is complete, so a write that
// fails leaves no partial file behind and an older file of that name as it was. A name that
// stands for a device or a pipe (such as /dev/stdout) is written directly; a directory is
// refused.
#pragma once

#include "host/host.h"
#include "host/script/shot.h"
#include "host/script/wav.h"

#include <cstdint>
#include <functional>
#include <string>

namespace host {

// Writes the shot rect of `frame` to `path` as an 8-bit RGB PNG. Returns "" or what went wrong.
std::string write_png(const std::string& path, const Frame& frame);

// Writes the shot rect of `frame` as a PNG under the first of name(1), name(2), ... that no file
// has (all in one directory), claimed only once the picture is complete and never replacing a
// file, even with other processes writing there at the same time. Returns "" with the name
// in `taken`, or what went wrong.
std::string write_new_png(const std::function<std::string(int)>& name, const Frame& frame,
                          std::string& taken);

// Writes `count` samples from `source` to `path` as a 16-bit mono PCM WAV at 44100 Hz, as they
// are made, a block at a time. Returns "" or what went wrong (more than kMaxWavSamples samples
// included: nothing is written then).
std::string write_wav(const std::string& path, std::int64_t count, const SampleSource& source);

} // namespace host

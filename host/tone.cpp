/*
 * Turns time-stamped tone changes into 16-bit square-wave samples. Changes enter through
 * ToneTimeline::set; LiveSpeaker::fill estimates from its callback times where sample 0 lies on
 * the host clock, has SquareWave render the due changes, and drops as many as were taken. Pitch
 * and phase carry over between buffers, so buffers must be rendered in sample order.
 */
#include "host/tone.h"

#include <algorithm>
#include <cmath>

namespace host {

Micros sample_time(std::int64_t index, Micros origin) {
    return origin + index * 1'000'000 / kSampleRate;
}

double audible_hz(double hz) {
    return hz > 0 && hz < kSampleRate / 2.0 ? hz : 0; // NaN compares false: silent
}

void ToneTimeline::set(double hz, Micros at) {
    hz = audible_hz(hz);
    // Keeps times strictly rising: with changes at 100 and 200, one at 150 removes that at 200.
    while (!changes_.empty() && changes_.back().at >= at)
        changes_.pop_back();
    if (!changes_.empty() && changes_.back().hz == hz)
        return;
    changes_.push_back({at, hz});
}

void ToneTimeline::drop_first(std::size_t count) {
    changes_.erase(changes_.begin(), changes_.begin() + std::ptrdiff_t(count));
}

std::size_t SquareWave::render(std::span<std::int16_t> out, std::int64_t first, Micros origin,
                               std::span<const ToneChange> changes) {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        Micros t = sample_time(first + std::int64_t(i), origin);
        while (taken < changes.size() && changes[taken].at <= t) {
            if (hz_ == 0)
                phase_ = 0;
            hz_ = changes[taken].hz;
            ++taken;
        }
        if (hz_ == 0) {
            out[i] = 0;
            continue;
        }
        out[i] = phase_ < 0.5 ? kAmplitude : std::int16_t(-kAmplitude);
        phase_ += hz_ / kSampleRate;
        // Keeps the phase in [0, 1); the first half is the high level.
        phase_ -= std::floor(phase_);
    }
    return taken;
}

std::int64_t samples_before(Micros until) {
    // Sample s lies before `until` when s * 10^6 / 44100 < until. Whole seconds and the rest
    // apart, so that no product overflows however late `until` is.
    if (until <= 0)
        return 0;
    // Rounds the rest up: until = 23 gives 2,014,299 / 1,000,000 = 2, samples 0 and 1.
    return until / 1'000'000 * kSampleRate +
           (until % 1'000'000 * kSampleRate + 999'999) / 1'000'000;
}

void LiveSpeaker::fill(std::span<std::int16_t> out, Micros now) {
    std::int64_t end = next_ + std::int64_t(out.size());
    asked_[calls_ % kWindow] = now - sample_time(end, 0);
    ++calls_;
    // Slots not yet written hold 0 and must stay out of the minimum.
    Micros earliest = *std::min_element(asked_.begin(),
                                        asked_.begin() + std::ptrdiff_t(std::min(calls_, kWindow)));
    Micros origin = earliest - margin_;
    last_buffer_time_ = sample_time(next_, origin);
    std::size_t taken = wave_.render(out, next_, origin, timeline_.changes());
    timeline_.drop_first(taken);
    next_ = end;
}

} // namespace host

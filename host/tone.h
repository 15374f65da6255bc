// The PC speaker as sound: a timeline of time-stamped tone changes and the square wave it
// makes, sample by sample. The script host records it from time 0 and the SDL host plays it
// just behind the host clock; the web host gives the page each change, and the page's speaker
// keeps to the same rules.
#pragma once

#include "host/host.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

inline constexpr int kSampleRate = 44100;
// Peak of the square wave: about -15 dB of full scale, loud enough and no more.
inline constexpr std::int16_t kAmplitude = 6000;

// The host time at which sample `index` sounds, sample 0 sounding at `origin`.
Micros sample_time(std::int64_t index, Micros origin);

// The frequency the speaker sounds when asked for `hz`: 0 (silent) for 0, negative, not a number
// or above the sample rate's reach; `hz` otherwise.
double audible_hz(double hz);

struct ToneChange {
    Micros at;
    double hz; // 0: silent
    bool operator==(const ToneChange&) const = default;
};

// Tone changes in time order.
class ToneTimeline {
public:
    // From `at` on, audible_hz(hz).
    // Changes already placed at or after `at` are dropped: the latest call decides the future.
    void set(double hz, Micros at);
    // Forgets the changes up to `count`, once a wave has taken them in.
    void drop_first(std::size_t count);
    std::span<const ToneChange> changes() const { return changes_; }

private:
    std::vector<ToneChange> changes_;
};

// A square wave following a timeline. Its phase runs on across changes of frequency and
// starts at 0 when a tone begins after silence.
class SquareWave {
public:
    // Writes the samples from `first` on (sample s sounding at sample_time(s, origin)); a change
    // takes effect from the first sample at or after its time. Returns how many changes at the
    // front of `changes` were taken in.
    std::size_t render(std::span<std::int16_t> out, std::int64_t first, Micros origin,
                       std::span<const ToneChange> changes);

private:
    double hz_ = 0, phase_ = 0;
};

// How many samples, one per 1/44100 s from time 0, lie before `until`.
std::int64_t samples_before(Micros until);

// The SDL host's speaker: plays the timeline as little behind the host clock as the device's
// callbacks allow. The samples of each buffer stand for times that have passed, by `margin` at
// least, when the callback comes, so every change is known before its samples are made and lands
// on its time stamp. The device's clock is read from the callbacks: of the last kWindow, the one
// that came earliest for its samples came on time, and the others were late; a late callback
// makes the same samples as one on time, so the wave runs on as if it had not been late. When
// the device itself falls behind (it ran dry), the samples follow it once a whole window of
// callbacks has come that late. `fill` runs on the audio thread (the caller keeps `tone` and
// `fill` apart, e.g. with the audio device lock).
class LiveSpeaker {
public:
    static constexpr std::size_t kWindow = 32;
    explicit LiveSpeaker(Micros margin) : margin_(margin) {}
    void tone(double hz, Micros at) { timeline_.set(hz, at); }
    // Fills `out` with the next samples; `now` is the host clock at the call.
    void fill(std::span<std::int16_t> out, Micros now);
    // The host time that the first sample of the last buffer filled stood for.
    Micros last_buffer_time() const { return last_buffer_time_; }

private:
    Micros margin_;
    ToneTimeline timeline_;
    SquareWave wave_;
    std::int64_t next_ = 0; // index of the next sample made
    // Per recent callback: its time less the time its last sample would stand for were sample 0
    // at time 0. The least of them, less the margin, is the host time of sample 0.
    std::array<Micros, kWindow> asked_{};
    std::size_t calls_ = 0;
    Micros last_buffer_time_ = 0;
};

} // namespace host

#include "host/tone.h"

#include <gtest/gtest.h>

namespace host {
namespace {

std::vector<ToneChange> changes(const ToneTimeline& t) {
    return {t.changes().begin(), t.changes().end()};
}

TEST(ToneTimeline, TheLatestCallDecidesTheFuture) {
    ToneTimeline t;
    t.set(500, 100);
    t.set(800, 200);
    t.set(0, 150); // drops the 800 Hz planned at 200
    EXPECT_EQ(changes(t), (std::vector<ToneChange>{{100, 500}, {150, 0}}));
    t.set(0, 160); // already silent
    t.set(900, 150);
    EXPECT_EQ(changes(t), (std::vector<ToneChange>{{100, 500}, {150, 900}}));
}

// A tone restarted at the frequency already sounding, or silence made again, is no change: a
// program that restates its tone on every pass adds nothing.
TEST(ToneTimeline, KeepsOnlyRealChanges) {
    ToneTimeline t;
    for (Micros at = 0; at < 100'000; at += 5000) {
        t.set(440, at);
        t.set(440, at + 1000);
        t.set(0, at + 2000);
        t.set(-1, at + 3000);
    }
    EXPECT_EQ(t.changes().size(), 40u);
    EXPECT_EQ(t.changes()[2], (ToneChange{5000, 440}));
}

TEST(ToneTimeline, FrequenciesThatCannotSoundAreSilence) {
    for (double hz : {-5.0, 0.0, 22050.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        ToneTimeline t;
        t.set(440, 0);
        t.set(hz, 10);
        ASSERT_EQ(t.changes().size(), 2u) << hz;
        EXPECT_EQ(t.changes()[1].hz, 0) << hz;
    }
}

TEST(SquareWave, ChangesLandOnTheSampleOfTheirTime) {
    ToneTimeline t;
    t.set(441, 1000); // 1 ms: first sample at or after it is 45 (45 / 44100 s = 1.0204 ms)
    t.set(0, 3000);   // 3 ms: sample 133 (3.0159 ms) is the first silent one
    std::vector<std::int16_t> s(std::size_t(samples_before(4000)));
    ASSERT_EQ(s.size(), 177u);
    // Made in blocks of odd sizes, as a recording is written: the same samples as in one go.
    SquareWave wave;
    std::span<const ToneChange> pending = t.changes();
    for (std::size_t first = 0; first < s.size(); first += 50) {
        std::span<std::int16_t> block(s.data() + first,
                                      std::min<std::size_t>(50, s.size() - first));
        pending = pending.subspan(wave.render(block, std::int64_t(first), 0, pending));
    }
    EXPECT_TRUE(pending.empty());
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool sounding = i >= 45 && i < 133;
        EXPECT_EQ(s[i] != 0, sounding) << i;
    }
    // 441 Hz is 100 samples a period: high for the first 50.
    EXPECT_EQ(s[45], kAmplitude);
    EXPECT_EQ(s[94], kAmplitude);
    EXPECT_EQ(s[95], -kAmplitude);
}

// Runs the audio callback as a device does: asks for 128 samples at a time, the device clock
// exact, each callback `late(k)` after its time.
struct Device {
    static constexpr std::size_t kBuffer = 128;
    LiveSpeaker speaker{200};
    std::vector<std::int16_t> out;
    std::vector<Micros> asked_at; // per buffer: when its callback came
    Micros start = 1'000'000;     // host time of the first callback
    template <class Late> void run(std::size_t buffers, Late late) {
        for (std::size_t i = 0; i < buffers; ++i) {
            std::vector<std::int16_t> buf(kBuffer);
            Micros now = start + late(asked_at.size()) + sample_time(std::int64_t(out.size()), 0);
            speaker.fill(buf, now);
            asked_at.push_back(now);
            out.insert(out.end(), buf.begin(), buf.end());
        }
    }
    void run(std::size_t buffers) {
        run(buffers, [](std::size_t) { return Micros(0); });
    }
};

std::vector<std::size_t> sounding_runs(const std::vector<std::int16_t>& s) {
    std::vector<std::size_t> edges;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((s[i] != 0) != (i > 0 && s[i - 1] != 0))
            edges.push_back(i);
    return edges;
}

// The first sample at or after `at` when sample 0 sounds at `origin`.
std::size_t sample_at(Micros at, Micros origin) {
    std::size_t s = 0;
    while (sample_time(std::int64_t(s), origin) < at)
        ++s;
    return s;
}

TEST(LiveSpeaker, PlaysEachChangeOnItsTimeJustBehindTheClock) {
    Device d;
    d.speaker.tone(1000, 1'060'000); // a 5 ms tone at 1.06 s
    d.speaker.tone(0, 1'065'000);
    d.run(40);
    // On time, a buffer's last sample stands for 200 us before its callback: sample 0 for
    // 1 s - 128 samples - 200 us.
    Micros origin = 1'000'000 - sample_time(128, 0) - 200;
    auto edges = sounding_runs(d.out);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_NEAR(double(edges[0]), double(sample_at(1'060'000, origin)), 1);
    EXPECT_NEAR(double(edges[1] - edges[0]), 5'000 * kSampleRate / 1e6, 1);
    // The samples for 1.06 s were made 0.2 to 3.1 ms after it.
    Micros made = d.asked_at[edges[0] / Device::kBuffer] - 1'060'000;
    EXPECT_GE(made, 200);
    EXPECT_LE(made, 200 + sample_time(128, 0) + 23);
}

// Late callbacks, up to 2.5 ms, make the samples that callbacks on time make: no change moves
// by more than the microsecond a clock reading rounds to (a sample at most), and the wave
// neither skips nor repeats.
TEST(LiveSpeaker, ALateCallbackMakesTheSameSamples) {
    Device on_time, late;
    int changes = 0;
    for (Micros at = 1'010'000; at < 1'500'000; at += 7'777, ++changes)
        for (Device* d : {&on_time, &late})
            d->speaker.tone(at / 7'777 % 3 == 0 ? 0.0 : double(200 + at % 1500), at);
    on_time.run(200);
    std::uint32_t seed = 3;
    late.run(200, [&](std::size_t k) {
        seed = seed * 1664525u + 1013904223u;
        return k % 8 == 0 ? Micros(0) : Micros(seed >> 8) % 2'500;
    });
    ASSERT_EQ(late.out.size(), on_time.out.size());
    int differ = 0;
    for (std::size_t i = 0; i < late.out.size(); ++i)
        differ += late.out[i] != on_time.out[i];
    EXPECT_LE(differ, changes) << "of " << late.out.size();
}

// The device itself falls 50 ms behind (it ran dry): once a window of callbacks has come that
// late, changes land on their time again, counted from the device's new clock.
TEST(LiveSpeaker, FollowsTheDeviceWhenItFallsBehind) {
    Device d;
    d.run(10);
    d.run(LiveSpeaker::kWindow + 1, [](std::size_t) { return Micros(50'000); });
    Micros origin = 1'050'000 - sample_time(128, 0) - 200;
    Micros at = sample_time(std::int64_t(d.out.size()), origin) + 10'000;
    d.speaker.tone(700, at);
    d.run(10, [](std::size_t) { return Micros(50'000); });
    auto edges = sounding_runs(d.out);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_NEAR(double(edges[0]), double(sample_at(at, origin)), 1);
}

} // namespace
} // namespace host

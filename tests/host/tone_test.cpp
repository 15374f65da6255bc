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

// Runs the audio callback as a device would: every 512 samples, on time.
struct Device {
    LiveSpeaker speaker{50'000};
    std::vector<std::int16_t> out;
    Micros start = 1'000'000; // host time of the first callback
    void run(std::size_t buffers, Micros late = 0) {
        for (std::size_t i = 0; i < buffers; ++i) {
            std::vector<std::int16_t> buf(512);
            Micros now = start + late + std::int64_t(out.size()) * 1'000'000 / kSampleRate;
            speaker.fill(buf, now);
            out.insert(out.end(), buf.begin(), buf.end());
        }
    }
};

std::vector<std::size_t> sounding_runs(const std::vector<std::int16_t>& s) {
    std::vector<std::size_t> edges;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((s[i] != 0) != (i > 0 && s[i - 1] != 0))
            edges.push_back(i);
    return edges;
}

TEST(LiveSpeaker, PlaysEachChangeAFixedLatencyAfterItsTime) {
    Device d;
    d.run(1); // the first callback at 1 s: sample 0 stands for 0.95 s
    // A 5 ms tone at 1.06 s, i.e. 110 ms = 4851 samples after sample 0, whatever the buffers.
    d.speaker.tone(1000, 1'060'000);
    d.speaker.tone(0, 1'065'000);
    d.run(20);
    EXPECT_EQ(sounding_runs(d.out), (std::vector<std::size_t>{4851, 4851 + 221}));
}

TEST(LiveSpeaker, RealignsAfterTheAudioClockFallsBehind) {
    Device d;
    d.run(1);
    // The audio thread stalls for 200 ms: the samples are moved on by as much, so that sample 0
    // now stands for 1.15 s and 1.2 s falls on sample 50 ms * 44100 / s = 2205.
    d.run(1, 200'000);
    d.speaker.tone(1000, 1'200'000);
    d.run(10, 200'000);
    ASSERT_FALSE(sounding_runs(d.out).empty());
    EXPECT_EQ(sounding_runs(d.out)[0], 2205u);
}

} // namespace
} // namespace host

// The script host on very long runs: its clock stays in range however many waits a script
// has, and a recording too long for a WAV file is refused with the line's number, before its
// samples are made.
#include "host/host.h"
#include "host/script/output_files.h"
#include "host/script/script.h"
#include "host/tone.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace host {
namespace {

TEST(ScriptHostLimits, WaitsAddUpTo10To12MillisecondsAtMost) {
    struct Case {
        std::string script;
        int error_line; // 0: the script reads
    } cases[] = {
        {"wait 1000000000000", 0},
        {"wait 1000000000000\nwait 0\nkey a", 0},
        {"wait 999999999999\nwait 1", 0},
        {"wait 999999999999\nwait 1\nwait 1", 3},
        {"wait 1000000000000\nwait 1000000000000", 2},
    };
    for (const Case& c : cases) {
        ParsedScript p = parse_script(c.script);
        if (c.error_line == 0) {
            EXPECT_FALSE(p.error) << c.script;
        } else {
            ASSERT_TRUE(p.error) << c.script;
            EXPECT_EQ(p.error->line, c.error_line) << c.script;
            EXPECT_EQ(p.error->message,
                      "wait: the waits of the script add up to more than 10^12 milliseconds");
        }
    }
}

TEST(ScriptHostLimits, TheLongestScriptPlaysToItsEnd) {
    auto h = make_script_host("wait 999999999999\nwait 1\n", "longest");
    while (h->wait(kForever))
        if (h->poll()->type == Event::Type::Close)
            break;
    EXPECT_EQ(h->now(), 1'000'000'000'000'000);
}

TEST(ScriptHostLimits, SamplesBeforeAnyTime) {
    struct Case {
        Micros until;
        std::int64_t samples;
    } cases[] = {
        {-5, 0},
        {0, 0},
        {1, 1},  // sample 0 sounds at 0
        {22, 1}, // sample 1 at 22.68 us
        {23, 2},
        {1'000'000, 44100},
        {1'000'000'000'000'000, 44'100'000'000'000},    // the end of the longest script
        {kForever, 9'223'372'036'854 * 44100 + 34'214}, // 0.775807 s past the last whole second
    };
    for (const Case& c : cases)
        EXPECT_EQ(samples_before(c.until), c.samples) << c.until;
    // A WAV file holds a little over 13 h 31 min 35 s of samples.
    EXPECT_LE(samples_before(48'695'773'000), kMaxWavSamples);
    EXPECT_GT(samples_before(48'695'774'000), kMaxWavSamples);
}

TEST(ScriptHostLimits, RecordingTooLongForAWavFileStopsTheRun) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                       ("too_long_" + std::to_string(getpid()) + ".wav");
    const std::string script = "wait 48695774\nsound " + file.string() + "\n";
    EXPECT_EXIT(
        {
            auto h = make_script_host(script, "long");
            while (h->wait(kForever))
                h->poll();
        },
        testing::ExitedWithCode(2),
        "long:2: sound: the speaker output since time 0 is too long for a WAV file");
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace host

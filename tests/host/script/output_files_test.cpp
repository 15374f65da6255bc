#include "host/script/output_files.h"

#include "host/tone.h"

#include "media.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace host {
namespace {

namespace fs = std::filesystem;

// A fresh directory for the files of one test.
class OutputFiles : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("host_test_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
};

// The picture in a PNG file; an empty one when it cannot be read.
Screenshot read_png(const std::string& path) {
    std::string error;
    return ::read_png(path, error).value_or(Screenshot{});
}

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// A 4 x 3 frame whose pixels are all different: 0xRR (x) GG (y) BB (constant).
Frame small_frame(Rect client) {
    Frame f;
    f.width = 4;
    f.height = 3;
    f.client = client;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            f.pixels.push_back(std::uint32_t(0x10 + x) << 16 | std::uint32_t(0x20 + y) << 8 | 0x5A);
    return f;
}

// 200 x 200 pixels of noise: a PNG of some 120 KB.
Frame noise_frame() {
    Frame f;
    f.width = f.height = 200;
    std::mt19937 random(7);
    for (int i = 0; i < 200 * 200; ++i)
        f.pixels.push_back(random() & 0xFFFFFF);
    return f;
}

// One second of a rising ramp, made block by block.
void ramp(std::span<std::int16_t> out, std::int64_t first) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t((first + std::int64_t(i)) % 30000);
}

// Writes a file of the kind named ("png" or "wav"): "" or what went wrong.
std::string write_kind(const std::string& kind, const std::string& path) {
    return kind == "png" ? write_png(path, noise_frame()) : write_wav(path, 44100, ramp);
}

// The names in `dir` with the contents of each file.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_directory()) {
            out[entry.path().filename().string() + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
}

// A write that fails leaves the folder as it was: no partial file, nothing temporary, and an
// older file of the name untouched.
TEST_F(OutputFiles, AFailedWriteLeavesNothingBehindAndKeepsTheOldFile) {
    fs::create_directory(dir / "sub");
    std::ofstream(dir / "keep.png") << "an older shot";
    std::ofstream(dir / "keep.wav") << "an older recording";
    const auto before = listing(dir);
    for (std::string kind : {"png", "wav"}) {
        struct Case {
            std::string path, message;
        } cases[] = {
            {file("sub"), "cannot write '" + file("sub") + "': Is a directory"},
            {file("none/a." + kind),
             "cannot write '" + file("none/a." + kind) + "': No such file or directory"},
            {"/dev/full", "cannot write '/dev/full': No space left on device"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(write_kind(kind, c.path), c.message) << kind;
        // Past the file size limit (ulimit -f) the write fails half-way through.
        const std::string keep = file("keep." + kind);
        EXPECT_EXIT(
            {
                rlimit limit;
                limit.rlim_cur = limit.rlim_max = 8192;
                setrlimit(RLIMIT_FSIZE, &limit);
                std::fputs(write_kind(kind, keep).c_str(), stderr);
                // Without exit's handlers: the leak checker of the sanitizer build would add
                // its report on what earlier tests of this process left to the message.
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "^cannot write '" + keep + "': File too large$")
            << kind;
        EXPECT_EQ(listing(dir), before) << kind;
    }
}

// A complete file replaces the old one and keeps its permissions; a new file gets those the
// umask leaves; a symbolic link stays and the file it names is replaced.
TEST_F(OutputFiles, ACompleteFileReplacesTheOldOne) {
    const mode_t mask = ::umask(022);
    for (std::string kind : {"png", "wav"}) {
        const std::string path = file("out." + kind), fresh = file("new." + kind);
        std::ofstream(path) << "old";
        ::chmod(path.c_str(), 0600);
        ASSERT_EQ(write_kind(kind, path), "");
        ASSERT_EQ(write_kind(kind, fresh), "");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << kind;
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << kind;
        EXPECT_GT(fs::file_size(path), 8192u) << kind;

        fs::create_directory(dir / "real");
        std::ofstream(dir / "real" / ("target." + kind)) << "old";
        fs::create_symlink(dir / "real" / ("target." + kind), dir / ("link." + kind));
        ASSERT_EQ(write_kind(kind, file("link." + kind)), "");
        EXPECT_TRUE(fs::is_symlink(dir / ("link." + kind))) << kind;
        EXPECT_GT(fs::file_size(dir / "real" / ("target." + kind)), 8192u) << kind;

        // Nothing temporary is left.
        EXPECT_EQ(listing(dir).size(), 4u) << kind;
        EXPECT_EQ(listing(dir / "real").size(), 1u) << kind;
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ::umask(mask);
}

// A recording is made and written a block at a time, in order.
TEST_F(OutputFiles, SoundIsWrittenAsItIsMade) {
    std::vector<std::pair<std::int64_t, std::size_t>> blocks;
    const std::int64_t count = 3 * 65536 + 100;
    ASSERT_EQ(write_wav(file("long.wav"), count,
                        [&](std::span<std::int16_t> out, std::int64_t first) {
                            blocks.push_back({first, out.size()});
                            ramp(out, first);
                        }),
              "");
    using Block = std::pair<std::int64_t, std::size_t>;
    EXPECT_EQ(blocks,
              (std::vector<Block>{{0, 65536}, {65536, 65536}, {131072, 65536}, {196608, 100}}));
    std::vector<unsigned char> b = read_bytes(file("long.wav"));
    ASSERT_EQ(b.size(), 44 + std::size_t(count) * 2);
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{65535}, std::int64_t{65536}, count - 1})
        EXPECT_EQ(le(b, 44 + std::size_t(i) * 2, 2), std::uint32_t(i % 30000)) << i;
    EXPECT_EQ(write_wav(file("none.wav"), kMaxWavSamples + 1, ramp),
              "cannot write '" + file("none.wav") + "': the recording is too long for a WAV file");
    EXPECT_FALSE(fs::exists(file("none.wav")));
}

// The page's download of a `sound` is the file the script host writes, byte for byte.
TEST_F(OutputFiles, SoundInMemoryIsTheFile) {
    const std::int64_t count = 65536 + 7;
    ASSERT_EQ(write_wav(file("file.wav"), count, ramp), "");
    EXPECT_EQ(wav_bytes(count, ramp), read_bytes(file("file.wav")));
    EXPECT_EQ(wav_bytes(0, ramp).size(), 44u);
}

TEST_F(OutputFiles, ShotWritesTheClientAreaPixelForPixel) {
    Frame f = small_frame({1, 1, 2, 2});
    ASSERT_EQ(write_png(file("client.png"), f), "");
    Screenshot img = read_png(file("client.png"));
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{0x11215A, 0x12215A, 0x11225A, 0x12225A}));

    // An empty client rect means the whole frame; one reaching past the frame is clipped.
    ASSERT_EQ(write_png(file("whole.png"), small_frame({})), "");
    Screenshot whole = read_png(file("whole.png"));
    EXPECT_EQ(whole.width, 4);
    EXPECT_EQ(whole.pixels, small_frame({}).pixels);
    ASSERT_EQ(write_png(file("clipped.png"), small_frame({2, -1, 10, 10})), "");
    Screenshot clipped = read_png(file("clipped.png"));
    EXPECT_EQ(clipped.width, 2);
    EXPECT_EQ(clipped.height, 3);
}

TEST_F(OutputFiles, ShotRefusesAFrameThatIsNotOne) {
    Frame f = small_frame({});
    f.pixels.pop_back();
    EXPECT_EQ(write_png(file("bad.png"), f), "the screen is not a valid frame (4 x 3, 11 pixels)");
    EXPECT_EQ(write_png(file("out.png"), small_frame({5, 0, 2, 2})),
              "the client area lies outside the frame");
}

// The script host takes the shot once the program has handled the command before it, and
// without a wait of its own: the frame shows the state the key led to.
TEST_F(OutputFiles, ScriptShotShowsTheScreenAfterTheCommandBefore) {
    std::string text = "key r\nshot " + file("r.png") + "\nkey g\nshot " + file("g.png") + "\n";
    auto h = make_script_host(text, "shots");
    std::uint32_t colour = 0;
    h->set_screen([&](Frame& f) {
        f.width = 2;
        f.height = 1;
        f.pixels.assign(2, colour);
    });
    int waits = 0;
    while (h->wait(kForever)) {
        ++waits;
        bool closed = false;
        while (auto e = h->poll()) {
            if (e->type == Event::Type::Text)
                colour = e->codepoint == 'r' ? 0xFF0000 : 0x00FF00;
            if (e->type == Event::Type::Close)
                closed = true;
            h->damage();
        }
        if (closed)
            break;
    }
    EXPECT_EQ(waits, 3); // r, g, Close
    EXPECT_EQ(read_png(file("r.png")).pixels, (std::vector<std::uint32_t>{0xFF0000, 0xFF0000}));
    EXPECT_EQ(read_png(file("g.png")).pixels, (std::vector<std::uint32_t>{0x00FF00, 0x00FF00}));
}

// 1000 Hz for 10 ms from time 0, then silence until 20 ms.
TEST_F(OutputFiles, ScriptSoundWritesTheToneTimelineAsWav) {
    auto h = make_script_host("wait 20\nsound " + file("beep.wav") + "\n", "sound");
    h->tone(1000, 0);
    h->tone(0, 10'000);
    while (h->wait(kForever))
        if (h->poll()->type == Event::Type::Close)
            break;

    std::vector<unsigned char> b = read_bytes(file("beep.wav"));
    const std::size_t samples = 882; // 20 ms at 44100 Hz
    ASSERT_EQ(b.size(), 44 + samples * 2);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le(b, 4, 4), 36 + samples * 2);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);    // format chunk size
    EXPECT_EQ(le(b, 20, 2), 1u);     // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);     // mono
    EXPECT_EQ(le(b, 24, 4), 44100u); // sample rate
    EXPECT_EQ(le(b, 28, 4), 88200u); // bytes per second
    EXPECT_EQ(le(b, 32, 2), 2u);     // block align
    EXPECT_EQ(le(b, 34, 2), 16u);    // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le(b, 40, 4), samples * 2);

    std::vector<std::int16_t> s;
    for (std::size_t i = 0; i < samples; ++i)
        s.push_back(std::int16_t(le(b, 44 + 2 * i, 2)));
    // The tone: full-height square wave, high first, a change of sign every 22 or 23 samples
    // (half of 44.1), 20 half periods in the 441 samples of 10 ms.
    int changes = 0, run = 1;
    for (std::size_t i = 0; i < 441; ++i) {
        ASSERT_TRUE(s[i] == kAmplitude || s[i] == -kAmplitude) << i;
        if (i > 0 && s[i] != s[i - 1]) {
            EXPECT_TRUE(run == 22 || run == 23)
                << "half period of " << run << " samples before " << i;
            ++changes;
            run = 1;
        } else if (i > 0) {
            ++run;
        }
    }
    EXPECT_EQ(s[0], kAmplitude);
    EXPECT_EQ(changes, 19);
    for (std::size_t i = 441; i < samples; ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST_F(OutputFiles, SoundRecordsSilenceBeforeAnyTone) {
    auto h = make_script_host("wait 1\nsound " + file("quiet.wav") + "\n", "sound");
    h->wait(kForever);
    std::vector<unsigned char> b = read_bytes(file("quiet.wav"));
    ASSERT_EQ(b.size(), 44u + 45 * 2); // 1 ms: samples 0..44
    for (std::size_t i = 44; i < b.size(); ++i)
        EXPECT_EQ(b[i], 0);
}

} // namespace
} // namespace host

// The committed screenshots still show what their scripts produce, pixel for pixel.
#include "media.h"
#include "playback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* binary;
};

// In test names and messages, the program's name (GoogleTest would show the pointers' bytes).
void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

// PROGRAMS must expand to comma-separated {name, binary} pairs; each pair becomes one instance of
// the test.
const Program programs[] = {PROGRAMS};

class Screenshot : public testing::TestWithParam<Program> {};

TEST_P(Screenshot, MatchesWhatItsScriptProduces) {
    const Program& p = GetParam();
    fs::path script = fs::path(SCREENSHOTS_DIR) / (std::string(p.name) + ".script");
    fs::path committed = fs::path(SCREENSHOTS_DIR) / (std::string(p.name) + ".png");
    // run_script empties this directory before the run, so it has to be separate for each program
    // and must not be the folder of committed pictures.
    fs::path dir = fs::path(WORK_DIR) / p.name;
    ASSERT_EQ(run_script(p.binary, script, dir), 0) << "see " << dir / "err.txt";

    std::string error;
    // The script has to save its shot under the committed picture's file name.
    auto made = read_png((dir / committed.filename()).string(), error);
    ASSERT_TRUE(made) << error;
    auto kept = read_png(committed.string(), error);
    ASSERT_TRUE(kept) << error;
    // The sizes must match before the loop, which uses indices from one picture to read the other.
    ASSERT_EQ(made->width, kept->width);
    ASSERT_EQ(made->height, kept->height);
    // Counting the differences gives one message per picture instead of one per pixel.
    size_t differing = 0;
    for (size_t i = 0; i < made->pixels.size(); i++)
        differing += made->pixels[i] != kept->pixels[i];
    EXPECT_EQ(differing, 0u) << committed << " is out of date: run scripts/screenshots";
}

INSTANTIATE_TEST_SUITE_P(Readme, Screenshot, testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "host/sdl/window_shot.h"

#include "media.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace host {
namespace {

namespace fs = std::filesystem;

Frame filled(std::uint32_t rgb) {
    Frame f;
    f.width = f.height = 16;
    f.pixels.assign(16 * 16, rgb);
    return f;
}

// A screenshot's name starts with the program's name as a script's `shot` word can hold it, so
// that a recording of a program started under any name replays.
TEST(WindowShot, TheNameStartsWithWhatAShotLineCanHold) {
    const std::map<std::string, std::string> cases = {
        {"curvex", "curvex"},
        {"my curvex", "my_curvex"},
        {"a\tb\nc", "a_b_c"},
        {"#x", "_x"},
        {"x#y", "x#y"},
        {"\x7F", "_"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& [program, stem] : cases)
        EXPECT_EQ(shot_stem(program), stem) << program;
}

// Two copies of a program in one folder save screenshots at the same moments (Ctrl+F5 in
// both): every name one says it saved holds that one's picture, and no picture is lost.
TEST(WindowShot, TwoWritersAtOnceNeverTakeOneName) {
    constexpr int kShots = 40;
    const std::uint32_t colours[2] = {0xFF0000, 0x0000FF};
    fs::path dir = fs::temp_directory_path() / ("window_shot_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);

    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    int names[2][2];
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(::pipe(names[w]), 0);
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(start[1]);
            char go;
            (void)!::read(start[0], &go, 1);        // both begin when the pipe closes
            std::freopen("/dev/null", "w", stderr); // each shot names itself there
            std::FILE* out = ::fdopen(names[w][1], "w");
            const Frame frame = filled(colours[w]);
            for (int i = 0; i < kShots; ++i)
                std::fprintf(out, "%s\n", save_window_shot(frame).c_str());
            std::fclose(out);
            std::_Exit(0);
        }
        ::close(names[w][1]);
    }
    ::close(start[0]);
    ::close(start[1]);

    std::map<std::string, int> said; // each name said saved, and by which writer
    for (int w = 0; w < 2; ++w) {
        std::FILE* in = ::fdopen(names[w][0], "r");
        char line[4096];
        int count = 0;
        while (std::fgets(line, sizeof line, in)) {
            std::string name(line);
            name.pop_back();
            EXPECT_FALSE(name.empty()) << "writer " << w << " saved nothing";
            EXPECT_TRUE(said.emplace(name, w).second) << name << " was said saved twice";
            ++count;
        }
        std::fclose(in);
        EXPECT_EQ(count, kShots);
        int status = 0;
        ::waitpid(writers[w], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files.size(), 2u * kShots); // no temporary file is left either
    for (const auto& [name, w] : said) {
        EXPECT_TRUE(files.count(name)) << name;
        std::string error;
        auto shot = read_png(name, error);
        ASSERT_TRUE(shot) << name << ": " << error;
        EXPECT_EQ(shot->at(0, 0), colours[w]) << name << " holds the other writer's picture";
    }
    fs::current_path(before);
    fs::remove_all(dir);
}

} // namespace
} // namespace host

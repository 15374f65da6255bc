// The three programs on the script host at the limits of their process: little memory
// (ulimit -v), a file size limit (ulimit -f), a full disk, a script that cannot be read. Each
// ends with one line on standard error and a status of its own, and leaves no partial file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* path;
    const char* script; // some work of the program, then a shot
};

const Program kPrograms[] = {
    {"curvex", CURVEX, "type sin(x)*cos(x)\nkey Enter\nshot a.png\nkey Enter\n"},
    {"skyrook", SKYROOK, "hold Ctrl\nwait 500\nshot a.png\nsound a.wav\nkey Esc\n"},
    {"shapeloom", SHAPELOOM,
     "key F3\nmove 200 150\npress left\nmove 260 190\nrelease left\nshot a.png\n"},
};

struct Outcome {
    int status = -1; // -1: did not exit normally
    std::string err;
};

enum class Limit { None, AddressSpace, FileSize };

// Runs `program` with RETRO_PLAYBACK=`script` in `dir`, its standard error to err.txt there,
// under the given limit. A run that hangs is ended by an alarm after a minute.
Outcome run(const char* program, const std::string& script, const fs::path& dir,
            Limit limit = Limit::None, rlim_t bytes = 0) {
    std::fflush(nullptr); // nothing buffered is written twice
    pid_t pid = fork();
    if (pid == 0) {
        rlimit l;
        l.rlim_cur = l.rlim_max = bytes;
        if (chdir(dir.c_str()) == 0 && freopen("/dev/null", "w", stdout) &&
            freopen("err.txt", "w", stderr) && setenv("RETRO_PLAYBACK", script.c_str(), 1) == 0 &&
            (limit == Limit::None ||
             setrlimit(limit == Limit::AddressSpace ? RLIMIT_AS : RLIMIT_FSIZE, &l) == 0)) {
            alarm(60);
            execl(program, program, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    Outcome r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    std::ifstream in(dir / "err.txt");
    r.err = {std::istreambuf_iterator<char>(in), {}};
    fs::remove(dir / "err.txt");
    return r;
}

// A fresh folder for one run, with `script` in script.txt.
fs::path folder(const std::string& name, const std::string& script) {
    fs::path dir =
        fs::path(testing::TempDir()) / ("process_limits_" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    return dir;
}

// The files in `dir` and their contents.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().string()] =
            entry.is_directory() ? "/" : std::string{std::istreambuf_iterator<char>(in), {}};
    }
    return out;
}

class ProcessLimits : public testing::Test {
protected:
    // The sanitizer's shadow memory needs terabytes of address space: no run fits a limit.
    static bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(fs::path(testing::TempDir()) /
                           ("process_limits_" + std::to_string(getpid())));
    }
};

// A script is read a line at a time, each no longer than the limit: a 20 MB `type` line is
// refused with its number in 64 MB of address space, and a script that never ends a line
// (/dev/zero) is refused, not read until memory runs out.
TEST_F(ProcessLimits, AHugeLineIsRefusedWithItsNumber) {
    const std::string script = "key a\ntype " + std::string(20'000'000, 'a') + "\n";
    const std::string why = ": the line is longer than 65536 bytes (a script is text, one command "
                            "to a line)\n";
    for (const Program& p : kPrograms) {
        fs::path dir = folder(std::string("huge_") + p.name, script);
        Outcome r = run(p.path, "script.txt", dir,
                        address_space_limits_work() ? Limit::AddressSpace : Limit::None, 64 << 20);
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err, "script.txt:2" + why) << p.name;
        r = run(p.path, "/dev/zero", dir,
                address_space_limits_work() ? Limit::AddressSpace : Limit::None, 64 << 20);
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err, "/dev/zero:1" + why) << p.name;
    }
}

// From the least memory a program loads in up to what its run needs, the allocation that
// fails moves through its start, the script, its work and the shot: every run either ends with
// the one line and status 5, leaving no file (or with shapeloom's own message for its
// polygons), or does all it was asked.
TEST_F(ProcessLimits, AtEveryMemoryLimitTheRunEndsWellOrWithOneLine) {
    if (!address_space_limits_work())
        GTEST_SKIP() << "not under AddressSanitizer";
    constexpr rlim_t kStep = 64 << 10;
    for (const Program& p : kPrograms) {
        int out_of_memory = 0;
        rlim_t loads = 0, limit = 16 << 20;
        for (; limit <= rlim_t{128} << 20; limit += kStep) {
            fs::path dir = folder(std::string("sweep_") + p.name, p.script);
            Outcome r = run(p.path, "script.txt", dir, Limit::AddressSpace, limit);
            const std::string at =
                std::string(p.name) + " at " + std::to_string(limit >> 10) + " KB: " + r.err;
            if (r.status == 127) {
                // The dynamic loader had too little before the program started; where it stops
                // varies with the addresses it is given.
                EXPECT_TRUE(r.err.find("error while loading shared libraries") !=
                                std::string::npos ||
                            r.err == "out of memory\n")
                    << at;
                continue;
            }
            loads = loads ? loads : limit;
            if (r.status == 5) {
                EXPECT_EQ(r.err, std::string(p.name) + ": out of memory\n") << at;
                EXPECT_EQ(listing(dir).size(), 1u) << at; // the script alone
                ++out_of_memory;
                continue;
            }
            if (r.status == 1 && r.err == "oh! I'm sorry there is not enough memory") {
                ++out_of_memory; // shapeloom's own word for its polygons
                continue;
            }
            ASSERT_EQ(r.status, 0) << at;
            EXPECT_TRUE(fs::exists(dir / "a.png")) << at;
            break;
        }
        EXPECT_LE(limit, rlim_t{128} << 20) << p.name << " did not run in 128 MB";
        EXPECT_GT(out_of_memory, 0) << p.name << " never ran out of memory";
        std::printf("%s: loads from %lu KB, out of memory %d times, runs from %lu KB\n", p.name,
                    static_cast<unsigned long>(loads >> 10), out_of_memory,
                    static_cast<unsigned long>(limit >> 10));
    }
}

// A shot or recording that cannot be written stops the run with status 2 and its line, and
// leaves the folder as it was: an older file of the name untouched, nothing partial.
TEST_F(ProcessLimits, AFailedWriteLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        const char* program;
        std::string script;
        Limit limit;
        std::string err;
    } cases[] = {
        {"file_size", SKYROOK, "hold Ctrl\nwait 2000\nsound keep.wav\nkey Esc\n", Limit::FileSize,
         "script.txt:3: cannot write 'keep.wav': File too large\n"},
        {"full", CURVEX, "type x\nkey Enter\nshot /dev/full\n", Limit::None,
         "script.txt:3: cannot write '/dev/full': No space left on device\n"},
        {"directory", SHAPELOOM, "key F3\nshot keep\n", Limit::None,
         "script.txt:2: cannot write 'keep': Is a directory\n"},
    };
    for (const Case& c : cases) {
        fs::path dir = folder(c.name, c.script);
        std::ofstream(dir / "keep.wav") << "an older recording";
        fs::create_directory(dir / "keep");
        const auto before = listing(dir);
        Outcome r = run(c.program, "script.txt", dir, c.limit, 16384);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(listing(dir), before) << c.name;
    }
}

// A script that is a directory, or whose read fails (the process's own memory reads from
// address 0 with an I/O error), cannot be read.
TEST_F(ProcessLimits, AScriptThatCannotBeReadStopsTheProgram) {
    for (const Program& p : kPrograms) {
        fs::path dir = folder(std::string("unreadable_") + p.name, "");
        fs::create_directory(dir / "scripts");
        Outcome r = run(p.path, "scripts", dir);
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err,
                  std::string(p.name) + ": cannot read the script 'scripts': Is a directory\n");
        r = run(p.path, "/proc/self/mem", dir);
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_EQ(r.err, std::string(p.name) +
                             ": cannot read the script '/proc/self/mem': Input/output error\n");
    }
}

} // namespace

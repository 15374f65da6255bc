/*
 * Runs a program under test as a child process that plays a script, and hands back its exit status
 * and the files it wrote. Both ways of running empty the target folder first, then fork, with the
 * folder as working directory, the output streams in files and the script named in RETRO_PLAYBACK.
 * ScriptRun ties one such run to the current test: its constructor waits for the program to end,
 * its readers then look in the folder, and its destructor removes the folder unless the test
 * failed.
 */
#include "playback.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

void make_empty(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

// Returns the exit code, kHung past the limit, or -1 when the fork fails or a signal ends the
// child. A relative `program` is looked up from `dir`, as the child changes folder first.
int run_in(const fs::path& program, const fs::path& script, const fs::path& dir,
           std::chrono::seconds limit) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0 && freopen("out.txt", "w", stdout) &&
            freopen("err.txt", "w", stderr) && setenv("RETRO_PLAYBACK", script.c_str(), 1) == 0)
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when a setup step or execl fails; _exit keeps the child from flushing stdio
        // buffers copied from the parent.
        _exit(127);
    }
    if (pid < 0)
        return -1;
    // A program that hangs fails its test in time instead of stalling the whole run.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            return kHung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int run_script(const fs::path& program, const fs::path& script, const fs::path& dir,
               std::chrono::seconds limit) {
    make_empty(dir);
    // Made absolute because the child no longer runs in the caller's folder.
    return run_in(program, fs::absolute(script), dir, limit);
}

int run_script_text(const fs::path& program, const std::string& script, const fs::path& dir,
                    std::chrono::seconds limit) {
    make_empty(dir);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the fork.
    std::ofstream(dir / "script.txt") << script;
    return run_in(program, "script.txt", dir, limit);
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ScriptRun::ScriptRun(const fs::path& program) {
    // The test's name as a folder name, and a number for each run of the process.
    static std::atomic<int> runs = 0;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = program.stem().string() + "_" + test->test_suite_name() + "." +
                       test->name() + "_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
    // Parameterized tests have slashes in their names, which would nest folders: "S/T.Run/0"
    // becomes "S_T.Run_0".
    for (char& c : name)
        if (c == '/')
            c = '_';
    dir_ = fs::path(testing::TempDir()) / name;
}

ScriptRun::ScriptRun(const fs::path& program, const std::string& script) : ScriptRun(program) {
    status_ = run_script_text(program, script, dir_);
}

ScriptRun::ScriptRun(const fs::path& program, const ScriptFile& script) : ScriptRun(program) {
    status_ = run_script(program, script.path, dir_);
}

ScriptRun::~ScriptRun() {
    if (testing::Test::HasFailure()) {
        std::printf("what the program wrote is kept in %s\n", dir_.c_str());
        return;
    }
    // With an error code, remove_all reports a failed removal without throwing from the
    // destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string ScriptRun::output() const {
    return file_text(dir_ / "out.txt") + file_text(dir_ / "err.txt");
}

namespace {

// What `read` makes of `file`; empty, and a failure of the test, when it cannot.
template <class T>
T read_or_fail(std::optional<T> (*read)(const std::string&, std::string&), const fs::path& file) {
    std::string error;
    std::optional<T> got = read(file.string(), error);
    if (!got) {
        ADD_FAILURE() << error;
        return {};
    }
    return std::move(*got);
}

} // namespace

Screenshot ScriptRun::shot(const std::string& file) const {
    return read_or_fail(read_png, dir_ / file);
}

Recording ScriptRun::sound(const std::string& file) const {
    return read_or_fail(read_wav, dir_ / file);
}

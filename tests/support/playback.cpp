/*
 * Runs a program in a child process with a playback script and reports how it ended. Both entry
 * points empty the run directory, then share one path that forks, redirects output, executes the
 * program and polls until it exits or the limit passes.
 */
#include "playback.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Leftover shots from an earlier run could otherwise pass for new ones.
void make_empty(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

int run_in(const fs::path& program, const fs::path& script, const fs::path& dir,
           std::chrono::seconds limit) {
    pid_t pid = fork();
    if (pid == 0) {
        // The directory changes first, so the relative output names, and a relative `program`,
        // resolve inside `dir`.
        if (chdir(dir.c_str()) == 0 && freopen("out.txt", "w", stdout) &&
            freopen("err.txt", "w", stderr) && setenv("RETRO_PLAYBACK", script.c_str(), 1) == 0)
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the parent, which sees
        // status 127.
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
            // Collects the killed child so that no zombie remains.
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
    // Made absolute because the child changes directory before the program starts.
    return run_in(program, fs::absolute(script), dir, limit);
}

int run_script_text(const fs::path& program, const std::string& script, const fs::path& dir,
                    std::chrono::seconds limit) {
    make_empty(dir);
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the fork.
    std::ofstream(dir / "script.txt") << script;
    return run_in(program, "script.txt", dir, limit);
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

#include "playback.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

void make_empty(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

int run_in(const fs::path& program, const fs::path& script, const fs::path& dir) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0 && freopen("out.txt", "w", stdout) &&
            freopen("err.txt", "w", stderr) && setenv("RETRO_PLAYBACK", script.c_str(), 1) == 0)
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int run_script(const fs::path& program, const fs::path& script, const fs::path& dir) {
    make_empty(dir);
    return run_in(program, fs::absolute(script), dir);
}

int run_script_text(const fs::path& program, const std::string& script, const fs::path& dir) {
    make_empty(dir);
    std::ofstream(dir / "script.txt") << script;
    return run_in(program, "script.txt", dir);
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

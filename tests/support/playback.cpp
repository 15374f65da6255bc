#include "playback.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

int run_script(const fs::path& program, const fs::path& script, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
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

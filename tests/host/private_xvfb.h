// An X server of a test's own, on the first free display (not running where Xvfb is not
// installed).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace host::test {

class PrivateXvfb {
public:
    explicit PrivateXvfb(const char* screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3); // where it writes its display number
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                              screen, "-nolisten",  "tcp", nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        close(fds[0]);
    }
    ~PrivateXvfb() {
        stop();
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    bool running() const { return pid_ > 0 && !number_.empty(); }
    std::string display() const { return ":" + number_; }

    // Ends the server at once, as a crash or a logout would.
    void stop() {
        if (pid_ > 0)
            kill(pid_, SIGKILL);
    }

private:
    pid_t pid_ = 0;
    std::string number_;
};

} // namespace host::test

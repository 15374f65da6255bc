// An X server of a test's own, on the first free display (not running where Xvfb is not
// installed).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace host::test {

class PrivateXvfb {
public:
    explicit PrivateXvfb(const char* screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // -noreset: by default the server resets when its last client leaves and refuses
        // connections meanwhile, so a test's second connection could fail.
        const char* argv[] = {"Xvfb", "-displayfd", "3",   "-screen",  "0",
                              screen, "-nolisten",  "tcp", "-noreset", nullptr};
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The server ends with the test however the test ends (a crash, a time limit).
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(127);
            dup2(fds[1], 3); // where it writes its display number
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execvp("Xvfb", const_cast<char**>(argv));
            _exit(127);
        }
        if (pid_ < 0)
            pid_ = 0;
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

// Whole-process measurement: a ten-minute game of skyrook with scripted keys, replayed on the
// script host. Reports the wall time of each run and the peak resident memory.
//   skyrook_replay [runs]     (default 3)
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Ten minutes of play: every 20 s the gun runs right and left, shots are fired with Ctrl held
// and with Ctrl+arrows, and the fall speed is changed.
// The last line takes a screenshot into `proof`, which shows that the game ran to the end.
std::string ten_minute_script(const std::string& proof) {
    std::string s = "# ten minutes of skyrook\n";
    for (int cycle = 0; cycle < 30; cycle++) {
        s += "hold Right\nwait 1500\nrelease Right\n";
        s += "hold Ctrl\nwait 3000\nrelease Ctrl\n";
        s += "key Up\nwait 2000\n";
        s += "hold Left\nwait 1500\nrelease Left\n";
        for (int i = 0; i < 10; i++)
            s += "key Ctrl+Right\nwait 150\nkey Ctrl+Left\nwait 150\n";
        s += "key Down\nwait 5000\n";
        s += "hold Ctrl\nwait 4000\nrelease Ctrl\n";
    }
    return s + "shot " + proof + "\n";
}

struct Run {
    double seconds;
    long max_rss_kib;
    int status;
};

Run run_once(const std::string& program, const std::string& script) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("RETRO_PLAYBACK", script.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [runs >= 1]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string stem = "skyrook_ten_minutes_" + std::to_string(getpid());
    const fs::path script = fs::temp_directory_path() / (stem + ".txt");
    const fs::path proof = fs::temp_directory_path() / (stem + ".png");
    std::ofstream(script) << ten_minute_script(proof.string());
    std::vector<double> times;
    long rss = 0;
    for (int i = 0; i < runs; i++) {
        Run r = run_once(SKYROOK_BIN, script.string());
        bool ran_to_the_end = fs::remove(proof);
        if (r.status != 0 || !ran_to_the_end) {
            std::fprintf(stderr, "skyrook ended with status %d%s\n", r.status,
                         ran_to_the_end ? "" : " before the end of the script");
            fs::remove(script);
            return 1;
        }
        std::printf("run %d: %.3f s wall, peak RSS %ld KiB\n", i + 1, r.seconds, r.max_rss_kib);
        times.push_back(r.seconds);
        rss = std::max(rss, r.max_rss_kib);
    }
    fs::remove(script);
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf("ten-minute game: median %.3f s wall (%.0fx real time, target < 2 s), "
                "peak RSS %ld KiB\n",
                median, 600.0 / median, rss);
    return 0;
}

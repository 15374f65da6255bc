// The SDL host's speaker on a device with an exact clock, its callback timed by a real thread:
// how long after its time stamp a tone change leaves the device buffer, how far the changes
// stray from their time stamps, and how often the device runs dry.
//   speaker_latency [seconds [buffer_samples]]     (default 10 s each run, the host's buffer)
// The device keeps two buffers queued, as SDL's drivers do: the callback for a buffer is due
// when the one before it starts to sound, and the buffer must be made before it is to sound
// (else the device runs dry: an underrun). The program sets a tone or silence at its clock's
// now every 10 to 40 ms, under the same lock as the callback. Two runs: callbacks as the
// scheduler wakes them, and every tenth made 2 ms late on purpose. Then the same through SDL's
// disk driver.
#include "host/sdl/sdl_audio.h"
#include "host/tone.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using host::Micros;
using Clock = std::chrono::steady_clock;

std::size_t kBuffer = host::SdlAudio::kBufferSamples;

struct Run {
    std::vector<std::int16_t> samples;
    std::vector<Micros> stamps; // of the changes, alternately sound and silence
    Micros first_play = 0;      // host time sample 0 sounds
    int buffers = 0, underruns = 0;
    std::vector<Micros> lateness; // per callback: how long after it was due it came
};

Micros now(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

void sleep_until(Clock::time_point start, Micros t) {
    auto at = start + std::chrono::microseconds(t);
    timespec ts{};
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    ts.tv_sec = ns / 1'000'000'000;
    ts.tv_nsec = ns % 1'000'000'000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

Run play(double seconds, bool late_on_purpose) {
    Run run;
    host::LiveSpeaker speaker(host::SdlAudio::kMargin);
    std::mutex lock;
    auto start = Clock::now();
    run.first_play = 20'000;
    Micros end = run.first_play + Micros(seconds * 1e6);
    std::thread device([&] {
        // As SDL's audio thread asks for itself.
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
        for (std::int64_t k = 0;; ++k) {
            Micros plays = run.first_play + host::sample_time(k * std::int64_t(kBuffer), 0);
            Micros due = run.first_play + host::sample_time((k - 1) * std::int64_t(kBuffer), 0);
            if (plays > end)
                break;
            sleep_until(start, due);
            if (late_on_purpose && k % 10 == 5)
                sleep_until(start, due + 2'000);
            std::vector<std::int16_t> buffer(kBuffer);
            {
                std::lock_guard<std::mutex> hold(lock);
                Micros t = now(start);
                run.lateness.push_back(t - due);
                speaker.fill(buffer, t);
            }
            if (now(start) > plays)
                ++run.underruns;
            ++run.buffers;
            run.samples.insert(run.samples.end(), buffer.begin(), buffer.end());
        }
    });
    std::srand(7);
    Micros t = run.first_play + 50'000;
    bool sounding = false;
    while (t < end - 100'000) {
        sleep_until(start, t);
        std::lock_guard<std::mutex> hold(lock);
        Micros stamp = now(start);
        sounding = !sounding;
        speaker.tone(sounding ? 440 + 220 * (std::rand() % 4) : 0, stamp);
        run.stamps.push_back(stamp);
        t += 10'000 + std::rand() % 30'000;
    }
    device.join();
    return run;
}

void report(const char* name, const Run& run) {
    std::vector<std::size_t> edges;
    for (std::size_t i = 1; i < run.samples.size(); ++i)
        if ((run.samples[i] != 0) != (run.samples[i - 1] != 0))
            edges.push_back(i);
    if (edges.size() != run.stamps.size()) {
        std::printf("%s: %zu changes made, %zu heard\n", name, run.stamps.size(), edges.size());
        return;
    }
    std::vector<double> latency;
    for (std::size_t i = 0; i < edges.size(); ++i)
        latency.push_back(
            double(run.first_play + host::sample_time(std::int64_t(edges[i]), 0) - run.stamps[i]) /
            1000.0);
    std::vector<double> sorted = latency;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    double spread = std::max(sorted.back() - median, median - sorted.front());
    // A click: a half period of the square wave cut short or drawn out inside a tone.
    int clicks = 0;
    for (std::size_t e = 0; e + 1 < edges.size(); e += 2) {
        std::size_t run_start = edges[e];
        for (std::size_t i = edges[e] + 1; i < edges[e + 1]; ++i)
            if (run.samples[i] != run.samples[i - 1]) {
                if (run_start != edges[e]) {
                    std::size_t length = i - run_start;
                    // 440..1100 Hz: half periods of 20 to 50 samples, the same through a tone
                    clicks += length < 19 || length > 51;
                }
                run_start = i;
            }
    }
    std::vector<Micros> late = run.lateness;
    std::sort(late.begin(), late.end());
    std::printf("%s: %zu changes; time stamp to leaving the device buffer: median %.2f ms, "
                "%.2f to %.2f ms; every change within %.2f ms of the median; %d buffers, "
                "callbacks after due: median %.2f ms, 99th percentile %.2f ms, latest %.2f ms; "
                "%d underruns, %d clicks\n",
                name, edges.size(), median, sorted.front(), sorted.back(), spread, run.buffers,
                double(late[late.size() / 2]) / 1000.0,
                double(late[late.size() * 99 / 100]) / 1000.0, double(late.back()) / 1000.0,
                run.underruns, clicks);
}

// The host's own speaker path through SDL's disk driver, which writes each buffer to a file as
// its callback returns, then sleeps for the buffer's length in whole milliseconds: how long after
// its time stamp each change is written out of the device buffer. The writes are timed where SDL
// calls fwrite (the file itself fills in stdio's blocks). The driver's clock is those sleeps, not
// a sound card's, so the placement of changes is not judged here.
struct Written {
    Micros at;
    long long bytes; // written to the disk driver's file so far
};
std::mutex g_written_lock;
std::vector<Written>* g_written = nullptr;
FILE* g_disk_file = nullptr; // the one stream that is not ours: SDL's
Clock::time_point g_start;

} // namespace

// Stands in front of the C library's fwrite for SDL's calls.
extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* f) {
    using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, FILE*);
    static auto real = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
    std::size_t n = real(data, size, count, f);
    std::lock_guard<std::mutex> hold(g_written_lock);
    if (g_written && f != stdout && f != stderr && (!g_disk_file || f == g_disk_file)) {
        g_disk_file = f;
        long long before = g_written->empty() ? 0 : g_written->back().bytes;
        g_written->push_back({now(g_start), before + (long long)(n * size)});
    }
    return n;
}

namespace {

void through_disk_driver(double seconds) {
    char path[] = "/tmp/speaker_latency_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        std::printf("through SDL's disk driver: no temporary file\n");
        return;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    std::vector<Written> growth;
    std::vector<Micros> stamps;
    g_start = Clock::now();
    {
        std::lock_guard<std::mutex> hold(g_written_lock);
        g_written = &growth;
    }
    {
        host::SdlSubsystems sdl;
        host::SdlAudio audio;
        audio.prepare(sdl, g_start);
        audio.tone(0, now(g_start), now(g_start));
        audio.before_wait(0); // opens the device, as the host's next wait would
        std::srand(11);
        Micros t = now(g_start) + 50'000, end = t + Micros(seconds * 1e6);
        bool sounding = false;
        while (t < end) {
            sleep_until(g_start, t);
            Micros stamp = now(g_start);
            sounding = !sounding;
            audio.tone(sounding ? 440 + 220 * (std::rand() % 4) : 0, stamp, stamp);
            stamps.push_back(stamp);
            t += 10'000 + std::rand() % 30'000;
        }
        sleep_until(g_start, t + 50'000);
        audio.close();
    }
    {
        std::lock_guard<std::mutex> hold(g_written_lock);
        g_written = nullptr;
    }
    std::vector<std::int16_t> samples;
    {
        struct stat st {};
        fstat(fd, &st);
        samples.resize(std::size_t(st.st_size) / 2);
        if (pread(fd, samples.data(), samples.size() * 2, 0) < 0)
            samples.clear();
    }
    close(fd);
    unlink(path);
    std::vector<std::size_t> edges;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i] != 0) != (samples[i - 1] != 0))
            edges.push_back(i);
    if (edges.size() != stamps.size() || growth.size() < 2) {
        std::printf("through SDL's disk driver: %zu changes made, %zu heard\n", stamps.size(),
                    edges.size());
        return;
    }
    std::vector<double> latency;
    std::size_t g = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        long long need = (long long)(edges[i] + 1) * 2;
        while (g < growth.size() && growth[g].bytes < need)
            ++g;
        if (g == growth.size())
            break;
        latency.push_back(double(growth[g].at - stamps[i]) / 1000.0);
    }
    std::sort(latency.begin(), latency.end());
    double rate = double(growth.back().bytes - growth.front().bytes) / 2 /
                  (double(growth.back().at - growth.front().at) / 1e6);
    std::printf("through SDL's disk driver: %zu changes; time stamp to written out of the device "
                "buffer: median %.2f ms, %.2f to %.2f ms (its clock ran at %.0f samples/s)\n",
                latency.size(), latency[latency.size() / 2], latency.front(), latency.back(), rate);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    // A buffer of no samples would never reach the end of the run.
    int buffer = argc > 2 ? std::atoi(argv[2]) : int(kBuffer);
    if (!(seconds > 0) || buffer <= 0) {
        std::fprintf(stderr, "usage: %s [seconds > 0 [buffer_samples > 0]]\n", argv[0]);
        return 2;
    }
    kBuffer = std::size_t(buffer);
    std::printf("device buffer %zu samples (%.2f ms), two queued\n", kBuffer,
                double(kBuffer) * 1000.0 / host::kSampleRate);
    report("callbacks as woken", play(seconds, false));
    report("every tenth callback 2 ms late", play(seconds, true));
    through_disk_driver(seconds);
    return 0;
}

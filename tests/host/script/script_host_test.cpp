#include "host/host.h"

#include "tests/host/describe.h"
#include "heap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace host {
namespace {

using test::drain;

constexpr Micros ms(Micros n) {
    return n * 1000;
}

std::unique_ptr<Host> script(const char* text) {
    return make_script_host(text, "test.script");
}

// Each wait performs one input command; the next one waits until the program waits again.
TEST(ScriptHost, PerformsOneInputCommandPerWait) {
    auto h = script("key a\ntype bc\nkey Ctrl+Left\n");
    std::vector<std::string> per_wait;
    while (h->wait(kForever)) {
        std::string events = drain(*h);
        per_wait.push_back(events);
        if (events == "Close")
            break;
    }
    EXPECT_EQ(per_wait, (std::vector<std::string>{"D:A T:a U:A", "D:B T:b U:B", "D:C T:c U:C",
                                                  "D:Ctrl D:Left U:Left U:Ctrl", "Close"}));
    EXPECT_EQ(h->now(), 0); // none of it took time
}

TEST(ScriptHost, AWaitWithEventsPendingPerformsNothing) {
    auto h = script("key a\nkey b\n");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_TRUE(h->wait(kForever)); // the program has not taken the events yet
    EXPECT_EQ(drain(*h), "D:A T:a U:A");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "D:B T:b U:B");
}

TEST(ScriptHost, PollNeverLetsTimeOrTheScriptMoveOn) {
    auto h = script("key a\n");
    EXPECT_FALSE(h->poll());
    EXPECT_FALSE(h->poll());
    EXPECT_EQ(h->now(), 0);
    ASSERT_TRUE(h->wait(0)); // a command due now is performed even by a wait that cannot block
    EXPECT_EQ(drain(*h), "D:A T:a U:A");
}

// `wait` moves the script time on; the program's waits move the clock up to their deadlines.
TEST(ScriptHost, MovesTheVirtualClockByWaitsAndDeadlines) {
    auto h = script("wait 100\nkey a\nwait 50\nwait 50\nkey b\n");
    EXPECT_FALSE(h->wait(ms(30)));
    EXPECT_EQ(h->now(), ms(30));
    EXPECT_FALSE(h->wait(ms(10))); // a deadline already past moves nothing
    EXPECT_EQ(h->now(), ms(30));
    ASSERT_TRUE(h->wait(ms(500)));
    EXPECT_EQ(h->now(), ms(100));
    auto e = h->poll();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->time, ms(100));
    drain(*h);
    EXPECT_FALSE(h->wait(ms(199)));
    EXPECT_EQ(h->now(), ms(199));
    ASSERT_TRUE(h->wait(ms(200)));
    EXPECT_EQ(h->now(), ms(200));
    EXPECT_EQ(drain(*h), "D:B T:b U:B");
}

// A program in a long delay still gets the keys at their own times.
TEST(ScriptHost, DeliversInputDuringALongWaitAtItsTime) {
    auto h = script("key a\nwait 100\nkey b\nwait 100\nkey c\n");
    ASSERT_TRUE(h->wait(ms(1000)));
    EXPECT_EQ(h->now(), 0);
    drain(*h);
    std::vector<Micros> times;
    while (h->wait(ms(1000))) {
        auto e = h->poll();
        ASSERT_TRUE(e);
        times.push_back(e->time);
        drain(*h);
    }
    EXPECT_EQ(times,
              (std::vector<Micros>{ms(100), ms(200), ms(200)})); // b, c, then the final Close
    EXPECT_EQ(h->now(), ms(1000));
}

TEST(ScriptHost, HoldsKeysUntilReleasedAcrossWaits) {
    auto h = script("hold Ctrl\nwait 600\nkey Left\nrelease Ctrl\n");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "D:Ctrl");
    EXPECT_FALSE(h->wait(ms(300)));
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(h->now(), ms(600));
    EXPECT_EQ(drain(*h), "D:Left U:Left");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "U:Ctrl");
}

TEST(ScriptHost, PlacesThePointerInTheClientAreaOfTheLatestFrame) {
    auto h = script("move 10 20\npress left\nmove 30 -5\nrelease left\npress right\n");
    Rect client{4, 25, 100, 50};
    int renders = 0;
    h->set_screen([&](Frame& f) {
        ++renders;
        f.width = 110;
        f.height = 80;
        f.client = client;
        f.pixels.assign(110 * 80, 0);
    });
    std::vector<std::string> seen;
    while (h->wait(kForever)) {
        std::string events = drain(*h);
        if (events == "Close")
            break;
        seen.push_back(events);
        if (seen.size() == 2) {
            client = {0, 0, 110, 80}; // the client area moves; the pointer stays where it was
            h->damage();
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"M:14,45", "P:left@14,45", "M:30,-5", "R:left@30,-5",
                                              "P:right@30,-5"}));
    EXPECT_EQ(renders, 2);
}

// Any whole number a script can hold is a position: past the ends of the int range the frame
// position saturates.
TEST(ScriptHost, PointerPositionsAtTheEndsOfTheIntRange) {
    auto h = script("move 2147483647 -2147483648\nmove -2147483648 2147483647\n");
    h->set_screen([](Frame& f) {
        f.width = 110;
        f.height = 80;
        f.client = {4, 25, 100, 50};
        f.pixels.assign(110 * 80, 0);
    });
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "M:2147483647,-2147483623");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "M:-2147483644,2147483647");
}

TEST(ScriptHost, SendsCloseAtTheEndOnceTheLastWaitHasPassed) {
    auto h = script("key a\nwait 500\n");
    ASSERT_TRUE(h->wait(kForever));
    drain(*h);
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(h->now(), ms(500));
    EXPECT_EQ(drain(*h), "Close");
    // A program that goes on may run for up to 60 s more.
    EXPECT_FALSE(h->wait(ms(500) + ms(60000)));
    EXPECT_EQ(h->now(), ms(60500));
    EXPECT_FALSE(h->poll());
}

TEST(ScriptHost, ACloseCommandClosesAndTheEndClosesAgain) {
    auto h = script("close\n");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "Close");
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "Close");
}

TEST(ScriptHostDeathTest, StopsAProgramThatOutlivesTheScriptBy60Seconds) {
    EXPECT_EXIT(
        {
            auto h = script("wait 10\n");
            h->wait(kForever);
            h->poll();
            h->wait(kForever);
        },
        testing::ExitedWithCode(3),
        "test.script: the program still runs 60 s after the end of the script; stopped");
    EXPECT_EXIT(
        {
            auto h = script("");
            h->wait(kForever);
            h->poll();
            while (!h->wait(h->now() + ms(1000))) {
            }
        },
        testing::ExitedWithCode(3), "still runs 60 s after");
}

TEST(ScriptHostDeathTest, RefusesAScriptWithABadLineWhenItIsLoaded) {
    EXPECT_EXIT(
        script("key a\n# fine\nwait soon\nkey b\n"), testing::ExitedWithCode(2),
        "^test.script:3: wait: 'soon' is not a number of milliseconds \\(0 to 10\\^12\\)\n$");
}

TEST(ScriptHostDeathTest, StopsWhenAShotCannotBeTaken) {
    EXPECT_EXIT(
        {
            auto h = script("\nshot a.png\nkey a\n");
            h->wait(kForever);
        },
        testing::ExitedWithCode(2),
        "^test.script:2: no screen to take a shot of: the program has not shown one\n$");
    EXPECT_EXIT(
        {
            auto h = script("shot /nonexistent/dir/a.png\n");
            h->set_screen([](Frame& f) {
                f.width = f.height = 1;
                f.pixels = {0};
            });
            h->wait(kForever);
        },
        testing::ExitedWithCode(2),
        "test.script:1: cannot write '/nonexistent/dir/a.png': No such file or directory");
}

// A recording whose last line was cut short (a full disk) plays up to its last whole line, and
// the host says once that its end was cut.
TEST(ScriptHost, PlaysACutRecordingUpToItsLastWholeLine) {
    testing::internal::CaptureStderr();
    auto h = script("# curvex, recorded 2027-01-02 11:37:04; play it with RETRO_PLAYBACK=s\n"
                    "hold a\nwait 5\nrelease a\nmove 306 37\nw");
    std::string events;
    while (events.find("Close") == std::string::npos && h->wait(kForever))
        while (auto e = h->poll())
            events += test::describe(*e) + " ";
    EXPECT_EQ(events, "D:A T:a U:A M:306,37 Close ");
    h.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test.script:6: the recording's last line was cut short (the recording was "
              "interrupted); it is played up to line 5\n");
}

TEST(ScriptHost, SaysWhenTheProgramEndsBeforeTheScript) {
    testing::internal::CaptureStderr();
    {
        auto h = script("key a\nwait 10\nkey b\n");
        h->wait(kForever);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test.script: the program ended before line 3 of the script\n");
}

// A shot or recording the program never reached fails the run: a file is missing.
TEST(ScriptHostDeathTest, AShotOrRecordingNeverReachedHasAStatusOfItsOwn) {
    for (const char* text : {"key a\nshot a.png\n", "key a\nwait 5\nsound a.wav\nkey b\n"})
        EXPECT_EXIT(
            {
                auto h = script(text);
                h->wait(kForever);
                h.reset(); // the program ends
                std::exit(0);
            },
            testing::ExitedWithCode(4),
            "^test.script: the program ended before line [23] of the script; 'a\\.(wav|png)' of "
            "line "
            "[23] was not written\n$")
            << text;
}

// RETRO_PLAYBACK naming something that is not a readable file.
TEST(ScriptHostDeathTest, AScriptThatCannotBeReadStopsTheProgram) {
    const std::string dir = testing::TempDir();
    struct Case {
        std::string path, why;
    } cases[] = {
        {dir, "Is a directory"},
        {dir + "/no_such_script", "No such file or directory"},
        {"/proc/self/mem", "Input/output error"}, // a read that fails
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                setenv("RETRO_PLAYBACK", c.path.c_str(), 1); // in the child the test forks
                install(nullptr);
                open("prog", {});
            },
            testing::ExitedWithCode(2), "cannot read the script '" + c.path + "': " + c.why)
            << c.path;
}

// The speaker's changes are kept only for a `sound` still to come: a long run of tones takes no
// memory without one, nor after the last one.
TEST(ScriptHost, KeepsTonesOnlyForARecordingToCome) {
    const std::string wav = testing::TempDir() + "tones_" + std::to_string(getpid()) + ".wav";
    for (std::string text :
         {std::string("wait 100000000\n"), "wait 10\nsound " + wav + "\nwait 100000000\n"}) {
        auto h = make_script_host(text, "tones");
        h->wait(ms(20)); // past the recording, if there is one
        const std::size_t before = heap_in_use();
        for (Micros t = ms(20); t < ms(20) + 1'000'000 * 100; t += 100)
            h->tone(t % 200 ? 440 : 0, t); // a million changes
        EXPECT_LT(heap_in_use(), before + 4096) << text;
    }
    std::filesystem::remove(wav);
}

TEST(ScriptHost, OpenReturnsTheInstalledHost) {
    install(script("key a\n"));
    Host* h = open("prog", {});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, current());
    EXPECT_EQ(open("again", {}), h);
    ASSERT_TRUE(h->wait(kForever));
    EXPECT_EQ(drain(*h), "D:A T:a U:A");
    install(nullptr);
    EXPECT_EQ(current(), nullptr);
}

} // namespace
} // namespace host

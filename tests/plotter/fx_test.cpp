// The fx command: its output, messages and exit statuses, run as a separate process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The status is the exit code of fx, or -1 when it did not exit normally, as after a signal.
struct Result {
    std::string out, err;
    int status;
};

// Reads all of fd.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // For a pipe, 0 comes only once every write end is closed, so the caller must close its own
    // copies first. An error (-1) ends the loop as well.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(fd);
    return text;
}

// Runs fx with args and input on its standard input.
Result fx(std::vector<std::string> args, const std::string& input = "") {
    // A file rather than a pipe holds the input, so all of it can be written before fx runs
    // without blocking. mkstemp puts the chosen name into this array, so it must be modifiable.
    char in[] = "/tmp/fx_test_in_XXXXXX";
    int infd = mkstemp(in);
    EXPECT_GE(infd, 0);
    EXPECT_EQ(write(infd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The child shares this file offset, which the write left at the end: without the rewind fx
    // would find no input.
    lseek(infd, 0, SEEK_SET);
    unlink(in);

    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> argv{const_cast<char*>(FX)};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(FX, argv.data());
        // Reached only when execv fails; 127 differs from the statuses 0, 1 and 2 the tests
        // expect. _exit skips the exit handlers and unflushed output inherited from the test
        // process.
        _exit(127);
    }
    close(infd);
    close(out[1]);
    close(err[1]);
    Result run;
    run.err = drain(err[0]); // fx writes little enough on stderr not to fill the pipe
    run.out = drain(out[0]);
    int status = 0;
    // Waiting before draining could hang: fx would block on a full pipe and never exit.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Case {
    std::vector<std::string> args;
    const char* out;
    int status;
};

TEST(Fx, ValuesTreesAndRejection) {
    const Case cases[] = {
        {{"--tree", "sin(x)*cos(x)"},
         "Main[MUL](Lin[SIN](Phrase(Lin[XXX])), Lin[COS](Phrase(Lin[XXX])))\n",
         0},
        {{"--tree", "fact(5)"}, "rejected\n", 1},
        {{"1/x", "0", "0.0001", "-2"}, "error\n10000\n-0.5\n", 0},
        {{"sin(x)*cos(x)", "1"}, "0.454648674\n", 0},
        {{"!34", "0"}, "2.95232823e+38\n", 0},
        {{"sinh(x)", "100"}, "inf\n", 0},
        {{"2x", "1"}, "rejected\n", 1},
        {{"-x", "1"}, "rejected\n", 1}, // no 0 is put in front of a leading minus
        {{"0-x", "1"}, "-1\n", 0},
        {{"2*\xCF\x80", "0"}, "6.28318548\n", 0}, // the letter pi in UTF-8
        {{"--tree", "\xCF\x80"}, "Main(Lin[PII])\n", 0},
    };
    for (const Case& c : cases) {
        Result run = fx(c.args);
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.status, c.status) << c.args[0];
        // A rejection or a failed value is reported on standard output, so standard error stays
        // empty even with status 1.
        EXPECT_EQ(run.err, "") << c.args[0];
    }
}

TEST(Fx, UsageErrors) {
    const std::vector<std::string> bad[] = {
        {},
        {"x"},
        {"x", "abc"},
        {"x", "1", "2z"},
        {"x", ""},
        {"--tree"},
        {"--tree", "x", "y"},
        {"--bogus", "1"},
        {"--lines", "x"},
    };
    for (const auto& args : bad) {
        Result run = fx(args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(run.out, "") << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.err, "") << (args.empty() ? "" : args[0]);
    }
}

TEST(Fx, FormulaLengthLimit) {
    // 4095 parentheses and the x make 4096 characters, the longest text accepted; one more gives
    // status 2 in both modes.
    std::string longest = std::string(4095, '(') + "x";
    Result run = fx({longest, "3"});
    EXPECT_EQ(run.out, "3\n");
    EXPECT_EQ(run.status, 0);

    run = fx({"--tree", longest + ")"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("4096"), std::string::npos);
    run = fx({longest + ")", "3"});
    EXPECT_EQ(run.status, 2);
}

TEST(Fx, Lines) {
    Result run = fx({"--lines"}, "x^2\t3\nsin(x)\nfact(5)\t1\n1/x\t0\nx\tabc\n\xCF\x80\t0\r\n");
    EXPECT_EQ(run.out, "9\nrejected\nerror\n3.14159274\n");
    EXPECT_EQ(run.err, "bad line 2\nbad line 5\n");
    EXPECT_EQ(run.status, 0);

    // The overlong first line does not stop the reading: the second still gives 1, but the final
    // status becomes 2.
    run = fx({"--lines"}, std::string(4097, '(') + "\t1\nx\t1\n");
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(run.status, 2);
}

TEST(Fx, Help) {
    Result run = fx({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("fx --tree FORMULA"), std::string::npos);
    EXPECT_NE(run.out.find("--lines"), std::string::npos);
}

} // namespace

// The fx command: its output, messages and exit statuses, run as a separate process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
    std::string out, err;
    int status;
};

// Reads all of fd.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(fd);
    return text;
}

// How the child is set up besides its input.
struct Child {
    const char* in = nullptr;  // a file to read as standard input instead of the input text
    const char* out = nullptr; // a file to write standard output to instead of the pipe
    int limit = -1;            // a resource limited (RLIMIT_AS, RLIMIT_STACK) ...
    rlim_t bytes = 0;          // ... to this many bytes
};

// Runs fx with args and input on its standard input.
Result fx(std::vector<std::string> args, const std::string& input = "", Child setup = {}) {
    char in[] = "/tmp/fx_test_in_XXXXXX";
    int infd = mkstemp(in);
    EXPECT_GE(infd, 0);
    EXPECT_EQ(write(infd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(infd, 0, SEEK_SET);
    unlink(in);

    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(setup.in ? open(setup.in, O_RDONLY) : infd, 0);
        dup2(setup.out ? open(setup.out, O_WRONLY) : out[1], 1);
        dup2(err[1], 2);
        if (setup.limit >= 0) {
            rlimit limit{setup.bytes, setup.bytes};
            setrlimit(setup.limit, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(FX)};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(FX, argv.data());
        _exit(127);
    }
    close(infd);
    close(out[1]);
    close(err[1]);
    Result run;
    run.err = drain(err[0]); // fx writes little enough on stderr not to fill the pipe
    run.out = drain(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Case {
    std::vector<std::string> args;
    const char* out;
    int status;
    const char* err = ""; // the whole of standard error
};

TEST(Fx, ValuesTreesAndRejection) {
    const Case cases[] = {
        {{"--tree", "sin(x)*cos(x)"},
         "Main[MUL](Lin[SIN](Phrase(Lin[XXX])), Lin[COS](Phrase(Lin[XXX])))\n",
         0},
        {{"--tree", "fact(5)"},
         "rejected\n",
         1,
         "fx: rejected: column 1: expected a number, x, pi, a function or '(', found 'fact', "
         "which is not a function\n"},
        {{"1/x", "0", "0.0001", "-2"}, "error\n10000\n-0.5\n", 0},
        {{"sin(x)*cos(x)", "1"}, "0.454648674\n", 0},
        {{"!34", "0"}, "2.95232823e+38\n", 0},
        {{"sinh(x)", "100"}, "inf\n", 0},
        {{"sinh(x)-sinh(x)", "100", "0"}, "nan\n0\n", 0}, // inf - inf, whatever its sign bit
        {{"2x", "1"},
         "rejected\n",
         1,
         "fx: rejected: column 2: expected an operator after the number 2, found 'x' (a "
         "product is written with *)\n"},
        // no 0 is put in front of a leading minus; after "--" it is a formula, not an option
        {{"--", "-x", "1"},
         "rejected\n",
         1,
         "fx: rejected: column 1: expected a number, x, pi, a function or '(', found the sign - "
         "(a sign stands only right after '(': write 0-... or (-...))\n"},
        {{"--", "0-x", "1"}, "-1\n", 0},
        {{"\xCF\x80+sqrt(x)", "1"},
         "rejected\n",
         1,
         "fx: rejected: column 3: 'sqrt' is not a function: the square root is sqr\n"},
        {{"2*\xCF\x80", "0"}, "6.28318548\n", 0}, // the letter pi in UTF-8
        {{"--tree", "\xCF\x80"}, "Main(Lin[PII])\n", 0},
        // X: any finite decimal number within the float range
        {{"x", "+.5", "-2.", "1.5e-3", "3E+2", "1e-50", "3.4028234e38"},
         "0.5\n-2\n0.00150000001\n300\n0\n3.40282347e+38\n",
         0},
    };
    for (const Case& c : cases) {
        Result run = fx(c.args);
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
}

// One line naming the fault and pointing at the help, status 2, nothing on standard output.
TEST(Fx, UsageErrors) {
    const std::vector<std::string> bad[] = {
        {},
        {"x"},
        {"x", "abc"},
        {"x", "1", "2z"},
        {"x", ""},
        {"x", " 1"},
        {"x", "nan"},
        {"x", "inf"},
        {"x", "-Infinity"},
        {"x", "0x10"},
        {"x", "1e39"},
        {"x", "1e"},
        {"x", "."},
        {"--tree"},
        {"--tree", "x", "y"},
        {"--bogus", "1"},
        {"--lines", "x"},
        {"--"},
        {"--", "x"},
        {"--version", "extra"}, // the common options stand alone, as in every program
        {"--help", "a", "b", "c"},
        {"-h", "x"},
    };
    for (const auto& args : bad) {
        Result run = fx(args);
        std::string what = args.empty() ? "" : args.back();
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("fx: ", 0), 0u) << what;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
        EXPECT_NE(run.err.find("try 'fx --help'"), std::string::npos) << what;
    }
}

// What fx is given reaches the terminal escaped and cut short, as the programs show it.
TEST(Fx, QuotesWhatItRefusesEscaped) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"x", "\x1b]0;pwned\a\x1b[2J"},
         "fx: X is not a finite decimal number: '\\x1B]0;pwned\\x07\\x1B[2J'; try 'fx --help'\n"},
        {{"x", "1\xff"}, "fx: X is not a finite decimal number: '1\\xFF'; try 'fx --help'\n"},
        {{"--\x1b[2J"}, "fx: unknown option '--\\x1B[2J'; try 'fx --help'\n"},
        {{"x", std::string(131000, '7') + "z"},
         "fx: X is not a finite decimal number: '" + std::string(200, '7') +
             "...'; try 'fx --help'\n"},
    };
    for (const Case& c : cases) {
        Result run = fx(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(Fx, FormulaLengthLimit) {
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

// One output line for every input line, whatever the line holds.
TEST(Fx, Lines) {
    const char input[] = "x^2\t3\nsin(x)\nfact(5)\t1\n1/x\t0\nx\tabc\n\xCF\x80\t0\r\n"
                         "x\0+1\t2\nx\t2\0junk\nx\tnan\nx\tinf\n\n0-x\t-1"; // no final line end
    Result run = fx({"--lines"}, std::string(input, sizeof input - 1));
    EXPECT_EQ(run.out, "9\nbad\nrejected\nerror\nbad\n3.14159274\nbad\nbad\nbad\nbad\nbad\n1\n");
    EXPECT_EQ(run.err, "fx: line 2: no tab between the formula and X\n"
                       "fx: line 3: rejected: column 1: expected a number, x, pi, a function "
                       "or '(', found 'fact', which is not a function\n"
                       "fx: line 5: X is not a finite decimal number\n"
                       "fx: line 7: a NUL byte in the line\n"
                       "fx: line 8: a NUL byte in the line\n"
                       "fx: line 9: X is not a finite decimal number\n"
                       "fx: line 10: X is not a finite decimal number\n"
                       "fx: line 11: no tab between the formula and X\n");
    EXPECT_EQ(run.status, 0);

    run = fx({"--lines"}, std::string(4097, '(') + "\t1\nx\t1\n");
    EXPECT_EQ(run.out, "bad\n1\n");
    EXPECT_EQ(run.status, 2);
}

TEST(Fx, HelpAndVersion) {
    for (const char* help : {"--help", "-h"}) {
        Result run = fx({help});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("fx --tree FORMULA"), std::string::npos);
        EXPECT_NE(run.out.find("--lines"), std::string::npos);
    }
    Result run = fx({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("fx ", 0), 0u);
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

// Output that cannot be written and input that cannot be read: one line, status 2.
TEST(Fx, InputAndOutputFailures) {
    std::string many;
    for (int i = 0; i < 100000; i++)
        many += "x\t" + std::to_string(i) + "\n";
    const std::pair<std::vector<std::string>, std::string> writes[] = {
        {{"x", "1"}, ""}, {{"--tree", "x"}, ""}, {{"--help"}, ""}, {{"--lines"}, many}};
    for (const auto& [args, input] : writes) {
        Result run = fx(args, input, {.out = "/dev/full"});
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.err, "fx: cannot write the output: No space left on device\n") << args[0];
    }

    Result run = fx({"--lines"}, "", {.in = "/tmp"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "fx: cannot read line 1 of the input: Is a directory\n");
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

// A line too long for the memory fx may have. (The sanitizers reserve far more address space
// than the limit allows, so this needs a plain build.)
TEST(Fx, OutOfMemory) {
#ifdef SANITIZED
    GTEST_SKIP() << "address space limits and the sanitizers do not mix";
#endif
    std::string input = "x\t1\n" + std::string(100 << 20, '(') + "\t1\n";
    Result run = fx({"--lines"}, input, {.limit = RLIMIT_AS, .bytes = 150000 << 10});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(run.err, "fx: out of memory\n");
}

// Texts nested as deep as 4096 bytes allow, on stacks far smaller than usual: each is either
// worked out or rejected for its depth, and said so, never a crash; a formula of ordinary depth
// is worked out.
TEST(Fx, SmallStack) {
    const std::string deep[] = {std::string(4095, '(') + "x", std::string(4095, '!') + "1",
                                [] {
                                    std::string s;
                                    for (int i = 0; i < 2047; i++)
                                        s += "x-";
                                    return s + "x";
                                }(),
                                [] {
                                    std::string s;
                                    for (int i = 0; i < 2047; i++)
                                        s += "x^";
                                    return s + "x";
                                }(),
                                [] {
                                    std::string s;
                                    for (int i = 0; i < 1023; i++)
                                        s += "sin(";
                                    return s + "x";
                                }()};
    for (rlim_t kb : {256, 128}) {
        Child small{.limit = RLIMIT_STACK, .bytes = kb << 10};
        for (const std::string& text : deep) {
            for (const auto& args :
                 {std::vector<std::string>{text, "1"}, std::vector<std::string>{"--tree", text}}) {
                Result run = fx(args, "", small);
                EXPECT_TRUE(run.status == 0 ||
                            (run.status == 1 && run.out == "rejected\n" &&
                             run.err == "fx: rejected: nested deeper than fx can hold\n"))
                    << kb << " KB, " << text.substr(0, 8) << ": status " << run.status;
            }
        }
        Result run = fx({std::string(60, '(') + "x+1", "2"}, "", small);
        EXPECT_EQ(run.out, "3\n") << kb << " KB";
    }
}

} // namespace

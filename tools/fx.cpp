// fx: the plotter's formula engine on the command line, for people and tests.
#include "entry/command_line.h"
#include "plotter/fragment.h"
#include "plotter/rejection.h"
#include "plotter/treetext.h"

#include "host/quoting.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

static const size_t maxformula = 4096;

// Without memory nothing can be finished: say so and end. What was printed stays printed.
static void nomemory() {
    fflush(stdout);
    fputs("fx: out of memory\n", stderr); // unbuffered: needs no memory
    _exit(2);
}

// The status to end with once the output is out: 2 if any of it could not be written.
static int finish(int status) {
    int failed = fflush(stdout) != 0 || ferror(stdout);
    int error = errno;
    if (!failed)
        return status;
    fprintf(stderr, "fx: cannot write the output: %s\n", strerror(error ? error : EIO));
    return 2;
}

// The engine's text: as given, with the UTF-8 letter pi (U+03C0) as the code page 437 byte.
static std::string enginetext(const std::string& formula) {
    std::string text;
    for (size_t i = 0; i < formula.size(); i++) {
        if (formula[i] == '\xCF' && i + 1 < formula.size() && formula[i + 1] == '\x80') {
            text += '\xE3';
            i++;
        } else {
            text += formula[i];
        }
    }
    return text;
}

static bool isdigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether s, up to its end, is a decimal number: a sign, digits with at most one point (a
// digit on at least one side of it), and an exponent.
static bool decimal(const char* s) {
    if (*s == '+' || *s == '-')
        s++;
    int digits = 0;
    for (; isdigit(*s); s++)
        digits++;
    if (*s == '.')
        for (s++; isdigit(*s); s++)
            digits++;
    if (digits == 0)
        return false;
    if (*s == 'e' || *s == 'E') {
        s++;
        if (*s == '+' || *s == '-')
            s++;
        if (!isdigit(*s))
            return false;
        while (isdigit(*s))
            s++;
    }
    return *s == 0;
}

// X as a float: a decimal number whose float is finite (one too small for a float is 0 or
// the nearest subnormal float); false for anything else.
static bool readx(const char* s, float& x) {
    if (!decimal(s))
        return false;
    x = strtof(s, nullptr);
    return std::isfinite(x);
}

static bool toolong(const std::string& formula) {
    if (formula.size() <= maxformula)
        return false;
    fprintf(stderr, "fx: the formula is %zu bytes long, more than %zu\n", formula.size(),
            maxformula);
    return true;
}

// Prints "rejected" for the engine text the parser rejected, and says why on standard error in
// one line, after `where`.
static void reject(const std::string& text, const std::string& where = "") {
    puts("rejected");
    std::string why = rejection(text.c_str());
    fprintf(stderr, "fx: %srejected: %s\n", where.c_str(),
            why.empty() ? "nested deeper than fx can hold" : why.c_str());
}

// The result of one evaluation as fx prints it; a NaN is "nan" whatever its sign.
static void printvalue(MainFragment& root, float x) {
    setxxx(x);
    calculus_err = 0;
    float y = root.returnvalue();
    if (calculus_err)
        puts("error");
    else if (std::isnan(y))
        puts("nan");
    else
        printf("%.9g\n", static_cast<double>(y));
}

static int values(const std::string& formula, char** xs, int count) {
    if (toolong(formula))
        return 2;
    std::vector<float> x(count);
    for (int i = 0; i < count; i++)
        if (!readx(xs[i], x[i])) {
            fprintf(stderr, "fx: X is not a finite decimal number: %s; try 'fx --help'\n",
                    host::quoted(xs[i]).c_str());
            return 2;
        }
    std::string text = enginetext(formula), cut = text; // the parser cuts its text
    calculus_err = 0;
    MainFragment root(cut.data());
    if (calculus_err) {
        reject(text);
        return finish(1);
    }
    for (float v : x)
        printvalue(root, v);
    return finish(0);
}

static int tree(const std::string& formula) {
    if (toolong(formula))
        return 2;
    std::string text = enginetext(formula), cut = text; // the parser cuts its text
    calculus_err = 0;
    MainFragment root(cut.data());
    if (calculus_err) {
        reject(text);
        return finish(1);
    }
    puts(treetext(&root).c_str());
    return finish(0);
}

// One line of --lines, without its line end; its output line.
static int evaluateline(const char* line, size_t length, long n) {
    const char* tab = static_cast<const char*>(memchr(line, '\t', length));
    float x;
    const char* why = memchr(line, 0, length) ? "a NUL byte in the line"
                      : !tab                  ? "no tab between the formula and X"
                      : !readx(tab + 1, x)    ? "X is not a finite decimal number"
                                              : nullptr;
    if (why) {
        puts("bad");
        fprintf(stderr, "fx: line %ld: %s\n", n, why);
        return 0;
    }
    std::string formula(line, tab);
    if (formula.size() > maxformula) {
        puts("bad");
        fprintf(stderr, "fx: line %ld: the formula is longer than %zu bytes\n", n, maxformula);
        return 2;
    }
    std::string text = enginetext(formula), cut = text;
    calculus_err = 0;
    MainFragment root(cut.data());
    if (calculus_err)
        reject(text, "line " + std::to_string(n) + ": ");
    else
        printvalue(root, x);
    return 0;
}

static int lines() {
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    int status = 0;
    long n = 1;
    for (errno = 0; (length = getline(&line, &capacity, stdin)) >= 0; n++, errno = 0) {
        if (length > 0 && line[length - 1] == '\n')
            line[--length] = 0;
        if (length > 0 && line[length - 1] == '\r')
            line[--length] = 0;
        if (evaluateline(line, length, n) != 0)
            status = 2;
    }
    int error = errno;
    free(line);
    if (error == ENOMEM)
        nomemory();
    if (ferror(stdin)) {
        fprintf(stderr, "fx: cannot read line %ld of the input: %s\n", n,
                strerror(error ? error : EIO));
        status = 2;
    }
    return finish(status);
}

static int badusage(const std::string& why) {
    return entry::refuse_command_line("fx", why);
}

int main(int argc, char** argv) {
    std::set_new_handler(nomemory);
    switch (entry::read_common_options(argc, argv, "fx")) {
    case entry::Request::Refused:
        return 2;
    case entry::Request::Help:
        fputs(retro_program_usage, stdout);
        return finish(0);
    case entry::Request::Version:
        fputs(retro_program_version, stdout);
        return finish(0);
    case entry::Request::Run:
        break;
    }
    if (argc < 2)
        return badusage("no formula");
    std::string first = argv[1];
    if (first == "--tree")
        return argc == 3 ? tree(argv[2]) : badusage("--tree takes one formula");
    if (first == "--lines")
        return argc == 2 ? lines() : badusage("--lines takes no arguments");
    int formula = first == "--" ? 2 : 1; // after "--", a formula that begins like an option
    if (formula == 1 && first.rfind("--", 0) == 0)
        return badusage("unknown option " + host::quoted(first));
    if (argc <= formula)
        return badusage("no formula");
    if (argc <= formula + 1)
        return badusage("no X to evaluate the formula at");
    return values(argv[formula], argv + formula + 1, argc - formula - 1);
}

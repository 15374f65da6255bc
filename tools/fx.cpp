// fx: the plotter's formula engine on the command line, for people and tests.
#include "plotter/fragment.h"
#include "plotter/treetext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

static const size_t maxformula = 4096;

static const char usage[] =
    "usage: fx FORMULA X...     the value of FORMULA at each X, one line each\n"
    "       fx --tree FORMULA   the fragment tree of FORMULA on one line\n"
    "       fx --lines          reads lines FORMULA<TAB>X, writes one result per line\n"
    "       fx --help           this text\n"
    "\n"
    "A value is printed as \"%.9g\" of the float, or \"error\" when the formula has no value\n"
    "at that X. A formula the parser refuses prints \"rejected\" (exit status 1; with\n"
    "--lines it is that line's result). X is a decimal float.\n"
    "\n"
    "The formula goes to the parser exactly as given: a leading minus gets no 0 in front\n"
    "of it (write 0-x). The Unicode letter pi is read as pi. Trees are written as\n"
    "Main[OP](L, R), Main(A), Phrase(A), Lin[DIG v], Lin[XXX], Lin[PII], Lin[NAME](A).\n"
    "\n"
    "--lines writes \"bad line N\" on standard error for a line without a tab or with an\n"
    "X that is not a number, and goes on; it exits 0 at the end of the input, or 2 if a\n"
    "formula was refused for its length.\n"
    "\n"
    "Exit status: 0 done, 1 formula rejected, 2 bad usage, an X that is not a number, or\n"
    "a formula longer than 4096 bytes.\n";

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

// X as a float; false unless the whole of s is a number.
static bool readx(const char* s, float& x) {
    if (*s == 0 || *s == ' ' || *s == '\t')
        return false;
    char* end;
    x = strtof(s, &end);
    return *end == 0;
}

static bool toolong(const std::string& formula) {
    if (formula.size() <= maxformula)
        return false;
    fprintf(stderr, "fx: the formula is %zu bytes long, more than %zu\n", formula.size(),
            maxformula);
    return true;
}

// The result of one evaluation as fx prints it.
static void printvalue(MainFragment& root, float x) {
    setxxx(x);
    calculus_err = 0;
    float y = root.returnvalue();
    if (calculus_err)
        puts("error");
    else
        printf("%.9g\n", static_cast<double>(y));
}

static int values(const std::string& formula, char** xs, int count) {
    if (toolong(formula))
        return 2;
    std::vector<float> x(count);
    for (int i = 0; i < count; i++)
        if (!readx(xs[i], x[i])) {
            fprintf(stderr, "fx: X is not a number: \"%s\"\n", xs[i]);
            return 2;
        }
    std::string text = enginetext(formula);
    calculus_err = 0;
    MainFragment root(text.data());
    if (calculus_err) {
        puts("rejected");
        return 1;
    }
    for (float v : x)
        printvalue(root, v);
    return 0;
}

static int tree(const std::string& formula) {
    if (toolong(formula))
        return 2;
    std::string text = enginetext(formula);
    calculus_err = 0;
    MainFragment root(text.data());
    if (calculus_err) {
        puts("rejected");
        return 1;
    }
    puts(treetext(&root).c_str());
    return 0;
}

static int lines() {
    std::string line;
    int status = 0;
    for (long n = 1; std::getline(std::cin, line); n++) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t tab = line.find('\t');
        float x;
        if (tab == std::string::npos || !readx(line.c_str() + tab + 1, x)) {
            fprintf(stderr, "bad line %ld\n", n);
            continue;
        }
        std::string formula = line.substr(0, tab);
        if (formula.size() > maxformula) {
            fprintf(stderr, "fx: line %ld: the formula is longer than %zu bytes\n", n, maxformula);
            status = 2;
            continue;
        }
        std::string text = enginetext(formula);
        calculus_err = 0;
        MainFragment root(text.data());
        if (calculus_err)
            puts("rejected");
        else
            printvalue(root, x);
    }
    return status;
}

static int badusage(const char* why) {
    fprintf(stderr, "fx: %s\n%s", why, usage);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return badusage("no formula");
    std::string first = argv[1];
    if (first == "--help") {
        fputs(usage, stdout);
        return 0;
    }
    if (first == "--tree")
        return argc == 3 ? tree(argv[2]) : badusage("--tree takes one formula");
    if (first == "--lines")
        return argc == 2 ? lines() : badusage("--lines takes no arguments");
    if (first.rfind("--", 0) == 0)
        return badusage(("unknown option " + first).c_str());
    if (argc < 3)
        return badusage("no X to evaluate the formula at");
    return values(first, argv + 2, argc - 2);
}

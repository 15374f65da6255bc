// Why a text is rejected: the message for each kind of fault, and the same verdict as the
// parser's on every text.
#include "plotter/fragment.h"
#include "plotter/rejection.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Case {
    const char* text;
    const char* message;
};

// The verdict of the parser itself, against which rejection() is checked. MainFragment takes a
// modifiable buffer, hence the copy, and reports through the global calculus_err, which is cleared
// first so that a failure left by an earlier text is not counted against this one.
bool accepted(const std::string& text) {
    std::string copy = text;
    calculus_err = 0;
    MainFragment root(copy.data());
    return calculus_err == 0;
}

} // namespace

TEST(Rejection, SaysWhereTheReadingStoppedAndWhatItExpected) {
    // Columns count from 1 and point at what could not be read: in "2x" the number is column 1 and
    // the x column 2. They count bytes of the text: in "\xE3+\xC3\xA9" the plus is column 2 and
    // the byte C3 column 3, which the message shows as an escape.
    const Case cases[] = {
        {"2x", "column 2: expected an operator after the number 2, found 'x' (a product is "
               "written with *)"},
        {"x*2(x+1)", "column 4: expected an operator after the number 2, found '(' (a product "
                     "is written with *)"},
        {"1e5", "column 2: expected an operator after the number 1, found 'e' (a number has no "
                "exponent)"},
        {"2 +x", "column 2: expected an operator after the number 2, found a space (a formula "
                 "has no spaces)"},
        {"x + 1", "column 4: expected a number, x, pi, a function or '(', found a space (a "
                  "formula has no spaces)"},
        {"sqrt(x)", "column 1: 'sqrt' is not a function: the square root is sqr"},
        {"2*SQRT(x)", "column 3: 'SQRT' is not a function: the square root is sqr"},
        {"x*-1", "column 3: expected a number, x, pi, a function or '(' after '*', found the "
                 "sign - (a sign stands only right after '(': write *(-...))"},
        {"2^+x", "column 3: expected a number, x, pi, a function or '(' after '^', found the "
                 "sign + (a sign stands only right after '(': write ^(+...))"},
        {"-x", "column 1: expected a number, x, pi, a function or '(', found the sign - (a sign "
               "stands only right after '(': write 0-... or (-...))"},
        {"", "column 1: expected a number, x, pi, a function or '(', found the end"},
        {"x+", "column 3: expected a number, x, pi, a function or '(', found the end"},
        {"sin", "column 4: expected a number, x, pi, a function or '(', found the end"},
        {"x**2", "column 3: expected a number, x, pi, a function or '(', found '*'"},
        {"()", "column 2: expected a number, x, pi, a function or '(', found ')'"},
        {"(x+1)(x-1)", "column 5: expected an operator after the number 1, found ')'"},
        {"foo(x)", "column 1: expected a number, x, pi, a function or '(', found 'foo', which is "
                   "not a function"},
        {"2*y", "column 3: expected a number, x, pi, a function or '(', found 'y', which is not "
                "a function"},
        {"\xE3+\xC3\xA9", "column 3: expected a number, x, pi, a function or '(', found '\\xC3'"},
        {"x+#", "column 3: expected a number, x, pi, a function or '(', found '#'"},
    };
    for (const Case& c : cases) {
        // Without this check a message could be right in wording for a text the parser in fact
        // accepts.
        EXPECT_FALSE(accepted(c.text)) << c.text;
        EXPECT_EQ(rejection(c.text), c.message) << c.text;
    }
    // An empty message means the text is accepted. Several of these look faulty but are not: "(x"
    // is never closed, and "x +1" passes where "x + 1" above fails at column 4, the space after
    // the plus.
    for (const char* text : {"x", "sin(x)*cos(x)", "x(x+1)", "sin(x)cos(x)", "(-x)", "!5", "x +1",
                             "2^3^2", "(x", "pi", "\xE3"})
        EXPECT_EQ(rejection(text), "") << text;
}

// Nesting takes no stack: a text far deeper than the parser's stack allows is read to its end.
TEST(Rejection, DeepNesting) {
    // The 2 stands at column 100001, after the parentheses, so the x is at 100002. accepted() is
    // not called here, since the parser could not take this depth.
    EXPECT_EQ(rejection((std::string(100000, '(') + "2x").c_str()),
              "column 100002: expected an operator after the number 2, found 'x' (a product is "
              "written with *)");
    EXPECT_EQ(rejection((std::string(100000, '!') + "x").c_str()), "");
}

// Random texts of the formula alphabet: the reason is empty exactly when the parser accepts.
TEST(Rejection, AgreesWithTheParser) {
    const char alphabet[] = "x2.5()+-*/^! pisnqrtcoghlabe";
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(20270102);
    int rejected = 0;
    for (int i = 0; i < 50000; i++) {
        std::string text;
        // The length, 0 to 11, is drawn once, before the loop, so empty texts occur too. The
        // sizeof counts the terminating null, and the 1 taken off keeps it from being drawn.
        for (int n = random() % 12; n > 0; n--)
            text += alphabet[random() % (sizeof alphabet - 1)];
        bool ok = accepted(text);
        rejected += !ok;
        EXPECT_EQ(rejection(text.c_str()).empty(), ok) << "'" << text << "'";
    }
    // Of the 50000 texts, more than 1000 must be rejected and, by the second bound, more than 1000
    // accepted; otherwise a rejection() that always gave the same verdict could pass almost
    // unnoticed.
    EXPECT_GT(rejected, 1000); // both verdicts are exercised
    EXPECT_LT(rejected, 49000);
}

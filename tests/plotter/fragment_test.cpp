// Building fragment trees: classification, split points, the trees of texts, rejection.
#include "plotter/fragment.h"
#include "plotter/treetext.h"

#include <gtest/gtest.h>

#include <iterator>
#include <pthread.h>
#include <random>
#include <string>

namespace {

// The tree of text as fx --tree writes it, or "rejected".
std::string tree(std::string text) {
    // Cleared first, so that the flag read below speaks for this text and not for one rejected
    // earlier.
    calculus_err = 0;
    // The buffer handed over is this function's own copy, so nothing the build does to it can
    // reach the caller's table.
    MainFragment root(text.data());
    return calculus_err ? "rejected" : treetext(&root);
}

// tree is compared with the whole result of tree(), so "rejected" is as good an expectation as a
// written tree.
struct TreeCase {
    const char* text;
    const char* tree;
};

// Equal operators group to the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512. In 0-x^2+1 the last of
// the + and - signs becomes the root. A Main without an operator in brackets holds a single child.
const TreeCase worked[] = {
    {"sin(x)*cos(x)", "Main[MUL](Lin[SIN](Phrase(Lin[XXX])), Lin[COS](Phrase(Lin[XXX])))"},
    {"0-x^2+1", "Main[ADD](Main[SUB](Lin[DIG 0], Main[POW](Lin[XXX], Lin[DIG 2])), Lin[DIG 1])"},
    {"2*x", "Main[MUL](Lin[DIG 2], Lin[XXX])"},
    {"x^3", "Main[POW](Lin[XXX], Lin[DIG 3])"},
    {"(x+1)/(x-1)", "Main[DIV](Phrase(Main[ADD](Lin[XXX], Lin[DIG 1])), "
                    "Phrase(Main[SUB](Lin[XXX], Lin[DIG 1])))"},
    {"x-1-2", "Main[SUB](Main[SUB](Lin[XXX], Lin[DIG 1]), Lin[DIG 2])"},
    {"2^3^2", "Main[POW](Main[POW](Lin[DIG 2], Lin[DIG 3]), Lin[DIG 2])"},
    {"(-x)", "Main(Phrase(Main[SUB](Lin[DIG 0], Lin[XXX])))"},
    {"!5", "Main(Lin[FACT](Lin[DIG 5]))"},
    {"pi", "Main(Lin[PII])"},
    {"sinx^2", "Main[POW](Lin[SIN](Lin[XXX]), Lin[DIG 2])"},
    {"fact(5)", "rejected"},
};

TEST(Fragment, WorkedExamples) {
    for (const TreeCase& c : worked)
        EXPECT_EQ(tree(c.text), c.tree) << c.text;
}

// Accepted texts, including what is read loosely: text after x or pi, a missing final ')',
// several points in a number, surplus ')' after x.
const TreeCase accepted[] = {
    {"SIN(X)", "Main(Lin[SIN](Phrase(Lin[XXX])))"},
    {"ATAN(x)", "Main(Lin[ATAN](Phrase(Lin[XXX])))"},
    {"atan(x)", "Main(Lin[ATAN](Phrase(Lin[XXX])))"},
    {"sinh(x)", "Main(Lin[SINH](Phrase(Lin[XXX])))"},
    {"CoTh(x)", "Main(Lin[COTH](Phrase(Lin[XXX])))"},
    {"sqr(x)", "Main(Lin[SQR](Phrase(Lin[XXX])))"},
    {"atan2", "Main(Lin[ATAN](Lin[DIG 2]))"},
    {"logx", "Main(Lin[LOG](Lin[XXX]))"},
    {"sinsinx", "Main(Lin[SIN](Lin[SIN](Lin[XXX])))"},
    {"!!3", "Main(Lin[FACT](Lin[FACT](Lin[DIG 3])))"},
    {"!(x)", "Main(Lin[FACT](Phrase(Lin[XXX])))"},
    {"P", "Main(Lin[PII])"},
    {"pie", "Main(Lin[PII])"},
    {"\xE3", "Main(Lin[PII])"},
    {"2*\xE3", "Main[MUL](Lin[DIG 2], Lin[PII])"},
    {"x2", "Main(Lin[XXX])"},
    {"(x)2", "Main(Phrase(Lin[XXX]))"},
    {"x +1", "Main[ADD](Lin[XXX], Lin[DIG 1])"},
    {"x)+(y", "Main(Lin[XXX])"},
    {"(x+1", "Main(Phrase(Main[ADD](Lin[XXX], Lin[DIG 1])))"},
    {"sin(x", "Main(Lin[SIN](Phrase(Lin[XXX])))"},
    {"(x))", "Main(Phrase(Lin[XXX]))"},
    {"1.2.3", "Main(Lin[DIG 1.2])"},
    {"...", "Main(Lin[DIG 0])"},
    {".5", "Main(Lin[DIG 0.5])"},
    {"(+x)", "Main(Phrase(Main[ADD](Lin[DIG 0], Lin[XXX])))"},
    {"x*(0-1)", "Main[MUL](Lin[XXX], Phrase(Main[SUB](Lin[DIG 0], Lin[DIG 1])))"},
    {"x*(-1)", "Main[MUL](Lin[XXX], Phrase(Main[SUB](Lin[DIG 0], Lin[DIG 1])))"},
    {"(x+1)*(x-1)", "Main[MUL](Phrase(Main[ADD](Lin[XXX], Lin[DIG 1])), "
                    "Phrase(Main[SUB](Lin[XXX], Lin[DIG 1])))"},
    {"2*x^2+3", "Main[ADD](Main[MUL](Lin[DIG 2], Main[POW](Lin[XXX], Lin[DIG 2])), Lin[DIG 3])"},
    {"x/2*3", "Main[MUL](Main[DIV](Lin[XXX], Lin[DIG 2]), Lin[DIG 3])"},
    {"((x))", "Main(Phrase(Phrase(Lin[XXX])))"},
};

// Operators split a text only outside parentheses. In "x)+(y" the plus stands at depth -1, after
// an unmatched ')', so there is no split: x is read and the rest is dropped.
TEST(Fragment, AcceptedTexts) {
    for (const TreeCase& c : accepted)
        EXPECT_EQ(tree(c.text), c.tree) << c.text;
}

// Several of these differ little from accepted texts. "x +1" passes because the blank follows x,
// but in "x + 1" the right operand starts with one. "(x))" passes, yet "3)" fails because a number
// may not be followed by ')'. A leading minus is taken only inside parentheses.
TEST(Fragment, RejectedTexts) {
    const char* rejected[] = {
        "",           "fact(5)", "2x",  "1e5", "3)",      "+x",     "2*",
        "x*-1",       "2^-1",    "()",  "(-)", "sqrt(x)", "x + 1",  "x+1)",
        "(x+1)(x-1)", "2(x+1)",  "sin", "!",   " x",      "e",      ")",
        "-x",         "x+",      "*x",  "y",   "sin()",   "(1)(2)", "\xCF\x80",
    };
    // The quotes keep the empty text and " x" visible in a failure message.
    for (const char* text : rejected)
        EXPECT_EQ(tree(text), "rejected") << '"' << text << '"';
}

// A position of 0 has two meanings: no operator was found, as in "x", or the operator is the first
// character, as in "-x+1". Only the kind tells them apart.
struct KindCase {
    const char* text;
    WhatKind kind;
    int leftmost; // pos from whatkind
    int split;    // pos from endkind
};

// In "x+1-2" both signs are of kind MAIN: whatkind reports the first, at 1, and endkind the last,
// at 3. In "x*2/3+x" the + at 5 decides the kind although * and / come before it.
TEST(Fragment, KindAndSplitPoint) {
    const KindCase cases[] = {
        {"x+1-2", MAIN, 1, 3},     {"x*2/3+x", MAIN, 5, 5},  {"x*2/3", ASTRISK, 1, 3},
        {"2^3^2", POWER, 1, 3},    {"x^2*3", ASTRISK, 3, 3}, {"(x+1)", PHRASE, 0, 0},
        {"x", LINEAR, 0, 0},       {"", LINEAR, 0, 0},       {"(x+1)*(x-1)", ASTRISK, 5, 5},
        {")+(", LINEAR, 0, 0},     {")+(+x", MAIN, 3, 3},    {"x)+(y", LINEAR, 0, 0},
        {"-x+1", MAIN, 0, 0},      {"*x*2", ASTRISK, 0, 0},  {"x+-1", MAIN, 1, 2},
        {"(x)(y)^2", POWER, 6, 6}, {"sin(x)-1", MAIN, 6, 6}, {"((x)+1)+2", MAIN, 7, 7},
    };
    for (const KindCase& c : cases) {
        // No case expects -1, so a function that leaves pos unset fails. It is set again before
        // endkind, which could otherwise pass on the position left by whatkind.
        int pos = -1;
        EXPECT_EQ(whatkind(c.text, pos), c.kind) << c.text;
        EXPECT_EQ(pos, c.leftmost) << c.text;
        pos = -1;
        EXPECT_EQ(endkind(c.text, pos), c.kind) << c.text;
        EXPECT_EQ(pos, c.split) << c.text;
    }
}

// The split point found by classifying, again and again, what follows the operator found.
WhatKind repeatedkind(const char* s, int& pos) {
    WhatKind kind = whatkind(s, pos);
    // Position 0 ends the search at once. For an empty text the next step would read beyond the
    // terminator, and "-x+1" must stay at 0 rather than move on to the plus at 2.
    if (pos == 0)
        return kind;
    for (;;) {
        int next;
        if (whatkind(s + pos + 1, next) != kind)
            return kind;
        // next counts from the character after the operator, hence the 1. In "x+1-2" pos is 1 and
        // the rest "1-2" gives 1, so pos becomes 3; the rest "2" is of another kind and ends the
        // loop.
        pos = pos + 1 + next;
    }
}

// The fixed seed yields the same texts on every run. Lengths run from 0 to 13, and the small
// alphabet makes adjacent operators and unbalanced parentheses frequent.
TEST(Fragment, EndkindIsTheRepeatedClassification) {
    const char alphabet[] = "x1+-*/^()";
    std::mt19937 random(2024);
    for (int n = 0; n < 200000; n++) {
        std::string text(random() % 14, ' ');
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - 1)];
        int expected = -1, pos = -1;
        WhatKind kind = repeatedkind(text.c_str(), expected);
        ASSERT_EQ(endkind(text.c_str(), pos), kind) << text;
        ASSERT_EQ(pos, expected) << text;
    }
}

TEST(Fragment, TreeKeepsNothingOfTheText) {
    char text[] = "sin(x)*(x+1)/(0-2)";
    calculus_err = 0;
    MainFragment root(text);
    ASSERT_EQ(calculus_err, 0);
    // The loop also overwrites the terminating NUL, so a fragment still pointing into text would
    // find neither its characters nor its end.
    for (char& c : text)
        c = '?';
    // With x = 1 the formula is sin(1) * 2 / -2, that is -sin(1).
    setxxx(1);
    EXPECT_FLOAT_EQ(root.returnvalue(), -0.84147098f);
}

// Texts of 4096 bytes shaped to nest as deep or to be as long as possible: built without
// harm and right.
struct DeepCase {
    std::string text;
    const char* tree_start; // the tree begins so
    // Compared for exact equality, so each pair must be exact in float, as 2048 ones adding up to
    // 2048 are.
    float x, value;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// The second text has one ')' too many, which is accepted after x. The 2047 minus signs of the
// fifth are an odd number, so 2 comes out as -2.
TEST(Fragment, DeepAndLongTexts) {
    const DeepCase cases[] = {
        {repeat("(", 4095) + "x", "Main(Phrase(Phrase(", 2, 2},
        {repeat("(", 2047) + "x" + repeat(")", 2048), "Main(Phrase(Phrase(", 2, 2},
        {repeat("x+", 2047) + "x", "Main[ADD](Main[ADD](", 1, 2048},
        {repeat("x^", 2047) + "x", "Main[POW](Main[POW](", 1, 1},
        {repeat("(-", 2047) + "x", "Main(Phrase(Main[SUB](Lin[DIG 0], Phrase(", 2, -2},
        {repeat("sin(", 1023) + "x", "Main(Lin[SIN](Phrase(Lin[SIN](", 0, 0},
        {repeat("sin", 1365) + "x", "Main(Lin[SIN](Lin[SIN](", 0, 0},
        {repeat("!", 4095) + "1", "Main(Lin[FACT](Lin[FACT](", 0, 1},
    };
    for (const DeepCase& c : cases) {
        // Guards the table itself: a case edited beyond 4096 bytes stops the test here.
        ASSERT_LE(c.text.size(), 4096u);
        std::string text = c.text;
        calculus_err = 0;
        MainFragment root(text.data());
        ASSERT_EQ(calculus_err, 0) << c.tree_start;
        // rfind from position 0 can match only at the very start, so this compares the beginning
        // without spelling out thousands of levels.
        EXPECT_EQ(treetext(&root).rfind(c.tree_start, 0), 0u) << c.tree_start;
        setxxx(c.x);
        EXPECT_EQ(root.returnvalue(), c.value) << c.tree_start;
        EXPECT_EQ(calculus_err, 0) << c.tree_start;
    }
}

// Building recurses once per level: a text nested deeper than the stack left can hold is
// rejected, whatever the size of the stack, and one of ordinary depth is built.
TEST(Fragment, NestingDeeperThanTheStackHoldsIsRejected) {
    EXPECT_EQ(tree(repeat("(", 1000000) + "x"), "rejected");
    EXPECT_EQ(tree(repeat("!", 1000000) + "1"), "rejected");

    // Filled in by the thread and checked by the test after the join.
    struct Outcome {
        std::string deep, sum, ordinary;
    } outcome;
    // Without captures the lambda converts to the plain function pointer pthread_create takes, so
    // the results travel through the void pointer.
    auto build = [](void* out) -> void* {
        auto* o = static_cast<Outcome*>(out);
        o->deep = tree(repeat("(", 4095) + "x");
        // A sum nests without any parentheses: grouping to the left adds one level for each
        // operator.
        o->sum = tree(repeat("x-", 2047) + "x");
        o->ordinary = tree(repeat("(", 20) + "x");
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 128 KB leaves 32 bytes for each of 4096 levels, but over 6000 for each of 20.
    pthread_attr_setstacksize(&attr, 128 << 10);
    pthread_t thread;
    // Must stop the test on failure, since there would be no thread to join.
    ASSERT_EQ(pthread_create(&thread, &attr, build, &outcome), 0);
    // outcome is a local the thread writes to, so it may be neither read nor left behind before
    // the join.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(outcome.deep, "rejected");
    EXPECT_EQ(outcome.sum, "rejected");
    EXPECT_EQ(outcome.ordinary, "Main(" + repeat("Phrase(", 20) + "Lin[XXX]" + repeat(")", 21));
}

} // namespace

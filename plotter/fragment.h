// Formula fragments: a formula in x, such as "sin(x)*cos(x)", is split into a tree of
// fragments, one per operation on two operands, per parenthesised group and per primary
// (a number, x, pi, or a function applied to its argument). The tree is built once and then
// evaluated for as many x as the plot needs.
//
// Errors travel in calculus_err: building and evaluating set it to 1 and never back to 0, so
// the caller clears it before building a tree and before each evaluation and tests it after.
//
//     calculus_err = 0;
//     MainFragment root(copy_of_text);   // cuts the copy; keeps no pointer into it
//     if (!calculus_err) {
//         setxxx(x);
//         calculus_err = 0;
//         float y = root.returnvalue();   // y has a meaning only if calculus_err is still 0
//     }
//
// For many x at once, evaluate (evaluate.h) gives the same values and failures.
#pragma once

// 0 = no error. Raised by a rejected text and by a sample outside a function's domain.
extern int calculus_err;

// The current x, read by the fragments for x. Written only by setxxx, read only by xxx.
extern float d_xxx;

void setxxx(float x);
float xxx();

// val! for val > 0, rounded to a float after each multiplication; 1 for val <= 0.
float fact(int val);

// Kinds of text, loosest binding first (the order matters: a kind is only ever replaced by a
// lower one while classifying).
enum WhatKind {
    MAIN,    // a '+' or '-' at top level
    ASTRISK, // no '+' or '-', but a '*' or '/' at top level
    POWER,   // no '+', '-', '*' or '/', but a '^' at top level
    LINEAR,  // no operator at top level, and not beginning with '('
    PHRASE   // no operator at top level, beginning with '('
};

// An operator is at top level when as many '(' as ')' stand before it in s (counts, not a
// nesting depth: in ")+(" the '+' is not at top level).
// whatkind: the kind of s; pos = the leftmost top-level operator of that class, 0 for LINEAR
// and PHRASE.
WhatKind whatkind(const char* s, int& pos);
// endkind: the same kind; pos = the rightmost top-level operator of that class, the point where
// s is split, or 0 when the leftmost one stands first (that text has an empty left operand).
WhatKind endkind(const char* s, int& pos);

class Base {
public:
    // The fragment's value at the current x; 0 at once if calculus_err is already raised, and
    // 0 if the evaluation raised it.
    virtual float returnvalue() = 0;
    // Releases the whole subtree.
    virtual ~Base() {}
};

// The fragment for an operand text, on the heap; null (with calculus_err raised) when no
// memory is left or the text nests deeper than the stack left can hold. s is cut in place.
Base* MakeNewValue(char* s);

// An operation on two operands, or, as the root, possibly a single operand (Value2 empty).
class MainFragment final : public Base {
public:
    enum mainfunc { ADD, SUB, MUL, DIV, POW };
    mainfunc efunc; // no meaning while Value2 is empty
    Base* Value1;
    Base* Value2;

    // Builds the tree of s, which it cuts in place; calculus_err = 1 if s is rejected.
    MainFragment(char* s);
    ~MainFragment();
    MainFragment(const MainFragment&) = delete;
    MainFragment& operator=(const MainFragment&) = delete;
    float returnvalue() override;
};

// A parenthesised group.
class PHraseFragment final : public Base {
public:
    Base* Value1;

    PHraseFragment(char* s);
    ~PHraseFragment();
    PHraseFragment(const PHraseFragment&) = delete;
    PHraseFragment& operator=(const PHraseFragment&) = delete;
    float returnvalue() override;
};

// A primary: a number, x, pi, or a function applied to its argument.
class LinearFragment final : public Base {
public:
    // clang-format off
    enum func {
        DIG, XXX, PII, LOG, SIN, COS, TAN, COT, EXP, ABS, ACOS,
        ATAN, ASIN, ACOT, INT, SQR, SINH, COSH, TANH, COTH, FACT
    };
    // clang-format on
    float value;  // the number, for DIG
    Base* Value1; // the argument of a function; empty for DIG, XXX and PII
    func efunc;

    LinearFragment(char* s);
    ~LinearFragment();
    LinearFragment(const LinearFragment&) = delete;
    LinearFragment& operator=(const LinearFragment&) = delete;
    float returnvalue() override;
};

// A character of a number: a digit or the point.
bool isdigitchar(char c);

// The function whose name s begins with, in either case (the four-letter names first), and
// where its argument begins; false for none.
bool funcname(char* s, LinearFragment::func& efunc, char*& arg);

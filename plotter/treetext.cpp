/*
 * Walks a fragment tree depth first, left operand before right, and appends each node's text to
 * one string shared by the whole recursion.
 */
#include "treetext.h"

#include <cstdio>

// Indexed by mainfunc and, in the next table, by func, so the names must keep the order of those
// enums: MUL is 2 and picks the third name.
static const char* const mainnames[] = {"ADD", "SUB", "MUL", "DIV", "POW"};
static const char* const funcnames[] = {"DIG", "XXX", "PII",  "LOG",  "SIN",  "COS",  "TAN",
                                        "COT", "EXP", "ABS",  "ACOS", "ATAN", "ASIN", "ACOT",
                                        "INT", "SQR", "SINH", "COSH", "TANH", "COTH", "FACT"};

// A null pointer fails all three casts and ends as "none", so operands are passed on unchecked.
// The root of x+1 gives Main[ADD](Lin[XXX], Lin[DIG 1]).
static void write(const Base* fragment, std::string& out) {
    if (auto m = dynamic_cast<const MainFragment*>(fragment)) {
        out += "Main";
        // Tested before efunc is read, which has no meaning without a second operand.
        if (m->Value2) {
            out += '[';
            out += mainnames[m->efunc];
            out += "](";
            write(m->Value1, out);
            out += ", ";
            write(m->Value2, out);
        } else {
            out += '(';
            write(m->Value1, out);
        }
        out += ')';
    } else if (auto p = dynamic_cast<const PHraseFragment*>(fragment)) {
        out += "Phrase(";
        write(p->Value1, out);
        out += ')';
    } else if (auto l = dynamic_cast<const LinearFragment*>(fragment)) {
        out += "Lin[";
        out += funcnames[l->efunc];
        if (l->efunc == LinearFragment::DIG) {
            char number[32];
            // Six significant digits are kept: 0.1234567 is written as 0.123457.
            snprintf(number, sizeof number, " %g", l->value);
            out += number;
        }
        out += ']';
        if (l->Value1) {
            out += '(';
            write(l->Value1, out);
            out += ')';
        }
    } else {
        out += "none";
    }
}

std::string treetext(const Base* fragment) {
    std::string out;
    write(fragment, out);
    return out;
}

// A fragment tree written on one line, for the evaluator fx and for tests:
//   Main[OP](L, R)   an operation, OP one of ADD SUB MUL DIV POW
//   Main(A)          a root with a single operand
//   Phrase(A)        a parenthesised group
//   Lin[DIG v]       a number, v printed as "%g"
//   Lin[XXX], Lin[PII], Lin[NAME](A) for a function (SIN, ATAN, FACT ...)
// Only an accepted tree is written faithfully; one left incomplete for want of memory is
// written all the same, a missing operand as "none".
#pragma once

#include "fragment.h"

#include <string>

std::string treetext(const Base* fragment);

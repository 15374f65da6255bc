// While a root fragment builds its tree, an index of its text as given: for every position the
// excess of '(' over ')' before it (its level), and the operators grouped by level and class in
// the order of their positions. An operator is at top level in a piece exactly when its level
// is the level of the piece's start, so a fragment finds the top-level operators of its piece
// with a few binary searches instead of a scan of the piece, and building a deep tree costs
// little more than finding where each piece ends.
#pragma once

#include "fragment.h"

// Indexes the text s of a root; false, with nothing indexed, when there is no memory for it
// (the fragments then scan their pieces, with the same results).
bool indextext(const char* s);
void dropindex();

// The kind of the piece s and the position in s of its leftmost (rightmost: of its rightmost)
// top-level operator of that class, as whatkind (endkind) gives them; false when s is no
// piece of the indexed text.
bool indexedkind(const char* s, WhatKind& kind, int& pos, bool rightmost);

#include "textindex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

// The text indexed, or null.
const char* text = nullptr;
int length;
int lowest;   // the lowest level in the text
int* level;   // length + 1 levels: level[i] is the level before position i
int* first;   // per key (level, class): where its operators begin in ops, and one more
int* ops;     // positions of the operators, by key, then by position
int* storage; // the one allocation holding level, first and ops
const size_t maxindexed = 1 << 24; // longer texts are scanned

int opclass(char c) {
    switch (c) {
    case '+':
    case '-':
        return MAIN;
    case '*':
    case '/':
        return ASTRISK;
    case '^':
        return POWER;
    default:
        return -1;
    }
}

int key(int lev, int c) {
    return (lev - lowest) * 3 + c;
}

} // namespace

bool indextext(const char* s) {
    size_t size = strlen(s);
    if (size > maxindexed)
        return false;
    int n = static_cast<int>(size);
    // levels, operator keys (three per level) with their end, operators
    storage = new (std::nothrow) int[(n + 1) + (3 * (n + 1) + 1) + n];
    if (!storage)
        return false;
    text = s;
    length = n;
    level = storage;
    first = level + n + 1;

    int highest = 0;
    lowest = 0;
    level[0] = 0;
    for (int i = 0; i < n; i++) {
        level[i + 1] = level[i] + (s[i] == '(') - (s[i] == ')');
        lowest = std::min(lowest, level[i + 1]);
        highest = std::max(highest, level[i + 1]);
    }
    int keys = (highest - lowest + 1) * 3;
    ops = first + keys + 1;

    // counting sort of the operators by key, keeping the order of positions in each key
    std::fill(first, first + keys + 1, 0);
    for (int i = 0; i < n; i++)
        if (int c = opclass(s[i]); c >= 0)
            first[key(level[i], c) + 1]++;
    for (int k = 1; k <= keys; k++)
        first[k] += first[k - 1];
    for (int i = 0; i < n; i++)
        if (int c = opclass(s[i]); c >= 0)
            ops[first[key(level[i], c)]++] = i;
    for (int k = keys; k > 0; k--) // each entry now holds where its key ends
        first[k] = first[k - 1];
    first[0] = 0;
    return true;
}

void dropindex() {
    delete[] storage;
    storage = nullptr;
    text = nullptr;
}

bool indexedkind(const char* s, WhatKind& kind, int& pos, bool rightmost) {
    std::less<const char*> before;
    if (!text || before(s, text) || !before(s, text + length))
        return false;
    int a = static_cast<int>(s - text);
    int b = a + static_cast<int>(strlen(s)); // the piece is [a, b)

    // The piece's own level. Its first character counts for what follows it, unless it is a
    // '(' that its group turned into the 0 before a sign.
    int lev = level[a];
    if (s[0] != '(' && level[a + 1] == lev + 1)
        lev++;

    for (int c = MAIN; c <= POWER; c++) {
        const int* lo = ops + first[key(lev, c)];
        const int* hi = ops + first[key(lev, c) + 1];
        const int* left = std::lower_bound(lo, hi, a);
        if (left == hi || *left >= b)
            continue;
        kind = static_cast<WhatKind>(c);
        if (!rightmost || *left == a)
            pos = *left - a; // an operator standing first is the split point itself
        else
            pos = std::lower_bound(left, hi, b)[-1] - a;
        return true;
    }
    kind = s[0] == '(' ? PHRASE : LINEAR;
    pos = 0;
    return true;
}

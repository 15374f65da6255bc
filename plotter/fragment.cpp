// Building the fragment tree: every constructor classifies its piece of the text, cuts it at the
// operator that binds loosest and has the pieces built as its children. The pieces are cut in
// place by writing end marks into the text.
#include "fragment.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/stack.h>
#endif

int calculus_err = 0;

// Fragments under construction, one inside the other, and the stack they may take. Building,
// evaluating and releasing a tree each recurse once per level, so a text nested too deep for
// the stack that is left is rejected rather than let the construction run out of it: building
// takes at most half of what is left below the frame where it starts (evaluation and release
// take less per level than building does).
static int depth = 0;
static const char* stackbase; // the frame where the building started
static size_t stackbudget;    // bytes of stack the building may take below it

// The lowest address of the calling thread's stack; 0 if it cannot be told.
static const char* stacklimit() {
#ifdef __EMSCRIPTEN__
    return reinterpret_cast<const char*>(emscripten_stack_get_end()); // the stack of the module
#else
    static thread_local const char* limit = nullptr;
    static thread_local bool known = false;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* low;
            size_t size;
            if (pthread_attr_getstack(&attr, &low, &size) == 0)
                limit = static_cast<const char*>(low);
            pthread_attr_destroy(&attr);
        }
    }
    return limit;
#endif
}

// Whether a fragment may be built at the frame here; the first one sets the budget.
static bool stackallows(const char* here) {
    if (depth == 0) {
        const char* limit = stacklimit();
        stackbase = here;
        // without a known limit, 1 MB: some 3500 levels, and less than any usual stack has
        stackbudget = limit && limit < here ? static_cast<size_t>(here - limit) / 2 : 1 << 20;
    }
    return stackbase >= here && static_cast<size_t>(stackbase - here) <= stackbudget;
}

// A child fragment built from s on the heap. Without memory for it, or nested too deep for the
// stack, the text is rejected and the child stays empty.
template <class Fragment> static Base* child(char* s) {
    if (!stackallows(static_cast<const char*>(__builtin_frame_address(0)))) {
        calculus_err = 1;
        return nullptr;
    }
    depth++;
    Base* fragment = new (std::nothrow) Fragment(s);
    depth--;
    if (!fragment)
        calculus_err = 1;
    return fragment;
}

WhatKind whatkind(const char* s, int& pos) {
    int open = 0, close = 0;
    int kind = PHRASE + 1; // none yet

    for (int i = 0;; i++) {
        switch (s[i]) {
        case '(':
            open++;
            break;
        case ')':
            close++;
            break;
        case '+':
        case '-':
            if (open == close) { // nothing binds looser: this is the answer
                pos = i;
                return MAIN;
            }
            break;
        case '*':
        case '/':
            if (open == close && kind > ASTRISK) {
                kind = ASTRISK;
                pos = i;
            }
            break;
        case '^':
            if (open == close && kind > POWER) {
                kind = POWER;
                pos = i;
            }
            break;
        case 0:
            if (kind > PHRASE) {
                pos = 0;
                return s[0] == '(' ? PHRASE : LINEAR;
            }
            return static_cast<WhatKind>(kind);
        }
    }
}

// One scan, keeping the first and the last top-level operator of the loosest class met so far.
// The same as classifying again and again what follows the operator found, as long as that
// remainder is of the same class: the counts of '(' and ')' agree at a top-level operator, so
// what is at top level in the remainder is at top level in s.
WhatKind endkind(const char* s, int& pos) {
    int open = 0, close = 0;
    int kind = PHRASE + 1;
    int first = 0, last = 0;

    for (int i = 0;; i++) {
        int k;
        switch (s[i]) {
        case '(':
            open++;
            continue;
        case ')':
            close++;
            continue;
        case '+':
        case '-':
            k = MAIN;
            break;
        case '*':
        case '/':
            k = ASTRISK;
            break;
        case '^':
            k = POWER;
            break;
        case 0:
            if (kind > PHRASE) {
                pos = 0;
                return s[0] == '(' ? PHRASE : LINEAR;
            }
            // the loosest operator standing first leaves an empty left operand: split there
            pos = first == 0 ? 0 : last;
            return static_cast<WhatKind>(kind);
        default:
            continue;
        }
        if (open != close || k > kind)
            continue;
        if (k < kind) {
            kind = k;
            first = i;
        }
        last = i;
    }
}

Base* MakeNewValue(char* s) {
    int pos;
    switch (whatkind(s, pos)) {
    case LINEAR:
        return child<LinearFragment>(s);
    case PHRASE:
        return child<PHraseFragment>(s);
    default:
        return child<MainFragment>(s);
    }
}

static MainFragment::mainfunc operation(char c) {
    switch (c) {
    case '+':
        return MainFragment::ADD;
    case '-':
        return MainFragment::SUB;
    case '*':
        return MainFragment::MUL;
    case '/':
        return MainFragment::DIV;
    default:
        return MainFragment::POW;
    }
}

MainFragment::MainFragment(char* s) : efunc(ADD), Value1(nullptr), Value2(nullptr) {
    int pos;
    WhatKind kind = endkind(s, pos);
    if (kind == LINEAR) { // only a root gets here: a formula without operators
        Value1 = child<LinearFragment>(s);
    } else if (kind == PHRASE) {
        Value1 = child<PHraseFragment>(s);
    } else {
        efunc = operation(s[pos]);
        s[pos] = 0;
        Value1 = MakeNewValue(s);
        Value2 = MakeNewValue(s + pos + 1);
    }
}

MainFragment::~MainFragment() {
    delete Value1;
    delete Value2;
}

// s begins with '('. A missing final ')' is accepted; a sign right after the '(' gets a 0 as
// its left operand, written over the '('.
PHraseFragment::PHraseFragment(char* s) : Value1(nullptr) {
    size_t n = strlen(s);
    if (n > 0 && s[n - 1] == ')')
        s[n - 1] = 0;
    if (s[1] == '-' || s[1] == '+') {
        s[0] = '0';
        Value1 = MakeNewValue(s);
    } else {
        Value1 = MakeNewValue(s + 1);
    }
}

PHraseFragment::~PHraseFragment() {
    delete Value1;
}

static char upper(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Whether s begins with the n letters of name, in either case.
static bool named(const char* s, const char* name, int n) {
    for (int i = 0; i < n; i++)
        if (upper(s[i]) != name[i])
            return false; // also at the end of s: no name holds a 0
    return true;
}

struct FuncName {
    const char* name;
    LinearFragment::func efunc;
};

// All four-letter names are tried before the three-letter ones: "sinh" is not "sin" of "h".
static const FuncName names4[] = {
    {"ATAN", LinearFragment::ATAN}, {"ASIN", LinearFragment::ASIN}, {"ACOS", LinearFragment::ACOS},
    {"SINH", LinearFragment::SINH}, {"COSH", LinearFragment::COSH}, {"TANH", LinearFragment::TANH},
    {"ACOT", LinearFragment::ACOT}, {"COTH", LinearFragment::COTH},
};
static const FuncName names3[] = {
    {"LOG", LinearFragment::LOG}, {"SIN", LinearFragment::SIN}, {"COS", LinearFragment::COS},
    {"TAN", LinearFragment::TAN}, {"EXP", LinearFragment::EXP}, {"ABS", LinearFragment::ABS},
    {"INT", LinearFragment::INT}, {"COT", LinearFragment::COT}, {"SQR", LinearFragment::SQR},
};

bool funcname(char* s, LinearFragment::func& efunc, char*& arg) {
    for (const FuncName& f : names4)
        if (named(s, f.name, 4)) {
            efunc = f.efunc;
            arg = s + 4;
            return true;
        }
    for (const FuncName& f : names3)
        if (named(s, f.name, 3)) {
            efunc = f.efunc;
            arg = s + 3;
            return true;
        }
    return false;
}

bool isdigitchar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

LinearFragment::LinearFragment(char* s) : value(0), Value1(nullptr), efunc(DIG) {
    int digitlen = 0;
    while (isdigitchar(s[digitlen]))
        digitlen++;
    if (digitlen > 0) {
        value = static_cast<float>(atof(s));
        if (s[digitlen] != 0)
            calculus_err = 1; // "2x", "1e5", "3)"
        return;
    }

    char* arg;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == 'x' || c == 'X') {
        efunc = XXX; // what follows in this operand is ignored
        return;
    }
    if (c == 'p' || c == 'P' || c == 0xE3) { // 0xE3: the letter pi of code page 437
        efunc = PII;
        return;
    }
    if (c == '!') {
        efunc = FACT;
        arg = s + 1;
    } else if (!funcname(s, efunc, arg)) {
        calculus_err = 1; // no number, x, pi or name: also an empty operand
        return;
    }
    if (arg[0] == '(')
        Value1 = child<PHraseFragment>(arg);
    else
        Value1 = child<LinearFragment>(arg);
}

LinearFragment::~LinearFragment() {
    delete Value1;
}

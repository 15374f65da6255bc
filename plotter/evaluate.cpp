// The program: the fragments in postfix order, each an operation on a stack of blocks of
// samples. An operand pushes a block, an operation on two operands takes two and pushes one,
// a function works on the top block in place. Each operation applies its fragment's rule
// (rules.h), as the walk does, to every sample of the block.
//
// The walk stops at the first failure and gives 0; here every operation runs for every sample
// and a failing one marks the sample. No operation has any effect but its value and the mark,
// and every sample that fails nowhere sees exactly the values the walk sees, so a sample is
// marked exactly where the walk raises calculus_err and has the walk's value where it is not.
// (The values of a marked sample may be anything, NaN included, and are never used.)
#include "evaluate.h"

#include "blockmath.h"
#include "bounds.h"
#include "rules.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// What an operation does: the operations of MainFragment, the functions of LinearFragment
// (by their own numbers, after these), and the forms the program takes for common shapes.
enum Code {
    NUMBER = LinearFragment::FACT + 1, // pushes value
    VARIABLE,                          // pushes x
    NOTHING,                           // an operand missing from the tree: fails every sample
    ADD,
    SUB,
    MUL,
    DIV,
    POW,
    // a power with the exponent 2, 3 or 4 written as a number: the POW rule with that b
    SQUARE,
    CUBE,
    FOURTH,
    WHOLEPOWER, // the POW rule with b = value, another whole number written as a number
    // an operation with one operand a number: on the top block and value, in the order named
    ADDNUMBER,
    SUBNUMBER,
    NUMBERSUB,
    MULNUMBER,
    DIVNUMBER,
    NUMBERDIV
};

using Op = Program::Op;

// Samples worked out together: enough to make each operation's loop long, few enough that the
// stack of blocks stays in the cache.
const int block = 256;

// The program as it is compiled.
struct Compiler {
    std::vector<Op>& ops;
    int height; // the most blocks on the stack at once
    int depth;  // blocks on the stack
};

void push(Compiler& p, int code, float value = 0) {
    p.ops.push_back({code, value});
}

// Counts what a code does to the stack.
void grow(Compiler& p, int change) {
    p.depth += change;
    p.height = std::max(p.height, p.depth);
}

// Whether f is an operand that pushes a number, and which.
bool isnumber(Base* f, float& value) {
    if (!f || typeid(*f) != typeid(LinearFragment))
        return false;
    auto* l = static_cast<LinearFragment*>(f);
    if (l->Value1 || l->efunc == LinearFragment::XXX)
        return false;
    value = l->efunc == LinearFragment::DIG ? l->value : l->efunc == LinearFragment::PII ? pii : 0;
    return true;
}

// The code of an operation on two operands with a number on the right (right) or on the left,
// 0 where there is none. Adding and multiplying give the same float either way round.
int withnumber(MainFragment::mainfunc efunc, bool right) {
    switch (efunc) {
    case MainFragment::ADD:
        return ADDNUMBER;
    case MainFragment::SUB:
        return right ? SUBNUMBER : NUMBERSUB;
    case MainFragment::MUL:
        return MULNUMBER;
    case MainFragment::DIV:
        return right ? DIVNUMBER : NUMBERDIV;
    default:
        return 0;
    }
}

// The code of a power whose exponent f is a whole number written as a number, 0 for others.
int wholeexponent(Base* f) {
    if (!f || typeid(*f) != typeid(LinearFragment))
        return 0;
    auto* l = static_cast<LinearFragment*>(f);
    if (l->efunc != LinearFragment::DIG || l->Value1)
        return 0;
    if (l->value == 2 || l->value == 3 || l->value == 4)
        return SQUARE + static_cast<int>(l->value) - 2;
    if (l->value >= 1 && l->value <= maxwholeexponent && std::floor(l->value) == l->value)
        return WHOLEPOWER;
    return 0;
}

void compile(Compiler& p, Base* f) {
    if (!f) {
        push(p, NOTHING);
        grow(p, 1);
        return;
    }
    const std::type_info& type = typeid(*f);
    if (type == typeid(PHraseFragment)) {
        compile(p, static_cast<PHraseFragment*>(f)->Value1);
        return;
    }
    if (type == typeid(LinearFragment)) {
        auto* l = static_cast<LinearFragment*>(f);
        if (l->Value1) {
            compile(p, l->Value1);
            push(p, l->efunc);
            return;
        }
        if (l->efunc == LinearFragment::XXX)
            push(p, VARIABLE);
        else if (l->efunc == LinearFragment::DIG)
            push(p, NUMBER, l->value);
        else if (l->efunc == LinearFragment::PII)
            push(p, NUMBER, pii);
        else
            push(p, NUMBER, 0); // a name without argument: only in a rejected tree
        grow(p, 1);
        return;
    }
    auto* m = static_cast<MainFragment*>(f);
    float number;
    if (m->Value2 && isnumber(m->Value1, number) && withnumber(m->efunc, false)) {
        compile(p, m->Value2);
        push(p, withnumber(m->efunc, false), number);
        return;
    }
    compile(p, m->Value1);
    if (!m->Value2)
        return;
    if (int power = m->efunc == MainFragment::POW ? wholeexponent(m->Value2) : 0) {
        push(p, power, static_cast<LinearFragment*>(m->Value2)->value);
        return;
    }
    if (isnumber(m->Value2, number) && withnumber(m->efunc, true)) {
        push(p, withnumber(m->efunc, true), number);
        return;
    }
    compile(p, m->Value2);
    push(p, ADD + static_cast<int>(m->efunc));
    grow(p, -1);
}

// a to the power 2, 3 or 4. Up to |a| = 1e8 the rule cannot fail (4 * log10(1e8 + 5e-05) is
// below 33) and the power is a product: a * a is exact in double, a cube or fourth power is the
// exact one rounded once, and their floats are the floats of pow (checked for every float
// a up to 1e8). Beyond that, and for NaN, the whole rule.
template <int exponent> void smallpower(float* a, unsigned char* failed, int n) {
    for (int i = 0; i < n; i++) {
        if (std::fabs(a[i]) <= 1e8f) {
            double d = a[i];
            double square = d * d;
            a[i] = static_cast<float>(exponent == 2   ? square
                                      : exponent == 3 ? square * d
                                                      : square * square);
        } else {
            a[i] = powerrule(a[i], exponent, failed[i]);
        }
    }
}

// One function over a block: the common ones by blockmath.h, or by a loop of their own, so that
// each is a plain call per sample; the others by the rule.
template <int efunc> void functionloop(float* a, unsigned char* failed, int n) {
    for (int i = 0; i < n; i++)
        a[i] = functionrule(efunc, a[i], failed[i]);
}

void functionblock(int efunc, float* a, unsigned char* failed, int n) {
    switch (efunc) {
    case LinearFragment::SIN:
        return sinblock(a, failed, n);
    case LinearFragment::COS:
        return cosblock(a, failed, n);
    case LinearFragment::LOG:
        return logblock(a, failed, n);
    case LinearFragment::EXP:
        return expblock(a, failed, n);
    case LinearFragment::SQR:
        return functionloop<LinearFragment::SQR>(a, failed, n);
    case LinearFragment::ABS:
        return functionloop<LinearFragment::ABS>(a, failed, n);
    default:
        for (int i = 0; i < n; i++)
            a[i] = functionrule(efunc, a[i], failed[i]);
    }
}

// The program over n <= block samples, with stack room for its height.
void run(const std::vector<Op>& ops, const float* x, int n, float* stack, unsigned char* failed) {
    int depth = 0; // blocks on the stack
    for (const Op& op : ops) {
        // the top block and the one under it, for the operations that have them
        float* top = stack + std::max(depth - 1, 0) * block;
        float* a = stack + std::max(depth - 2, 0) * block;
        float* b = top;
        float* next = stack + depth * block; // where an operand is pushed
        switch (op.code) {
        case NUMBER:
            std::fill(next, next + n, op.value);
            depth++;
            break;
        case VARIABLE:
            std::copy(x, x + n, next);
            depth++;
            break;
        case NOTHING:
            std::fill(next, next + n, 0.0f);
            std::fill(failed, failed + n, 1);
            depth++;
            break;
        case ADD:
            for (int i = 0; i < n; i++)
                a[i] = a[i] + b[i];
            depth--;
            break;
        case SUB:
            for (int i = 0; i < n; i++)
                a[i] = a[i] - b[i];
            depth--;
            break;
        case MUL:
            for (int i = 0; i < n; i++)
                a[i] = a[i] * b[i];
            depth--;
            break;
        case DIV:
            for (int i = 0; i < n; i++)
                a[i] = divisionrule(a[i], b[i], failed[i]);
            depth--;
            break;
        case POW:
            for (int i = 0; i < n; i++)
                a[i] = powerrule(a[i], b[i], failed[i]);
            depth--;
            break;
        case SQUARE:
            smallpower<2>(top, failed, n);
            break;
        case CUBE:
            smallpower<3>(top, failed, n);
            break;
        case FOURTH:
            smallpower<4>(top, failed, n);
            break;
        case WHOLEPOWER:
            wholepowerblock(top, static_cast<int>(op.value), failed, n);
            break;
        case ADDNUMBER:
            for (int i = 0; i < n; i++)
                top[i] = top[i] + op.value;
            break;
        case SUBNUMBER:
            for (int i = 0; i < n; i++)
                top[i] = top[i] - op.value;
            break;
        case NUMBERSUB:
            for (int i = 0; i < n; i++)
                top[i] = op.value - top[i];
            break;
        case MULNUMBER:
            for (int i = 0; i < n; i++)
                top[i] = top[i] * op.value;
            break;
        case DIVNUMBER:
            for (int i = 0; i < n; i++)
                top[i] = divisionrule(top[i], op.value, failed[i]);
            break;
        case NUMBERDIV:
            for (int i = 0; i < n; i++)
                top[i] = divisionrule(op.value, top[i], failed[i]);
            break;
        default:
            functionblock(op.code, top, failed, n);
        }
    }
}

} // namespace

Program::Program(MainFragment& root) {
    Compiler compiler{ops, 0, 0};
    compile(compiler, &root);
    height = compiler.height;
    stack.resize(static_cast<size_t>(height) * block);
}

void Program::evaluate(const float* x, int n, float* value, unsigned char* failed) {
    for (int first = 0; first < n; first += block) {
        int count = std::min(block, n - first);
        std::fill(failed + first, failed + first + count, 0);
        run(ops, x + first, count, stack.data(), failed + first);
        std::copy(stack.data(), stack.data() + count, value + first);
    }
}

void evaluate(MainFragment& root, const float* x, int n, float* value, unsigned char* failed) {
    Program(root).evaluate(x, n, value, failed);
}

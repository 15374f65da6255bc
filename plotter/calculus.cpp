// Evaluating the fragment tree at the current x: each fragment's value, as a float, from its
// children's values, by the rules of rules.h. A sample outside a function's domain raises
// calculus_err and gives 0; once the flag is raised, every fragment gives 0 at once and one
// whose operand failed gives 0 too, so the first failure ends the walk. Results too large for
// a float are carried as infinities.
#include "bounds.h"
#include "fragment.h"
#include "rules.h"

float d_xxx = 0;

void setxxx(float x) {
    d_xxx = x;
}

float xxx() {
    return d_xxx;
}

float fact(int val) {
    if (val <= 0)
        return 1;
    return val * fact(val - 1);
}

// The value a rule gave, or 0 with calculus_err raised where the sample has none.
static float checked(float value, unsigned char failed) {
    if (failed) {
        calculus_err = 1;
        return 0;
    }
    return value;
}

float MainFragment::returnvalue() {
    if (calculus_err)
        return 0;
    if (!Value2)
        return Value1->returnvalue();
    float a = Value1->returnvalue();
    float b = Value2->returnvalue();
    if (calculus_err)
        return 0;
    unsigned char failed = 0;
    float y = 0;
    switch (efunc) {
    case ADD:
        return a + b;
    case SUB:
        return a - b;
    case MUL:
        return a * b;
    case DIV:
        y = divisionrule(a, b, failed);
        break;
    case POW:
        y = powerrule(a, b, failed);
        break;
    }
    return checked(y, failed);
}

float PHraseFragment::returnvalue() {
    if (calculus_err)
        return 0;
    return Value1->returnvalue();
}

float LinearFragment::returnvalue() {
    if (calculus_err)
        return 0;
    if (!Value1) {
        switch (efunc) {
        case DIG:
            return value;
        case XXX:
            return xxx();
        case PII:
            return pii;
        default:
            return 0; // a name without argument: only in a rejected tree
        }
    }
    double v = Value1->returnvalue();
    if (calculus_err)
        return 0;
    unsigned char failed = 0;
    float y = functionrule(efunc, v, failed);
    return checked(y, failed);
}

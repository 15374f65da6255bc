// Random formulas of every shape the grammar allows, for the tests that run the walk of the
// tree and the evaluator of many samples side by side, and floats compared to the bit.
#pragma once

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace formulas {

// The same float to the bit (0 and -0 differ), or both NaN.
inline bool samefloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// A random formula of every shape the grammar allows, up to depth levels of nesting.
inline std::string randomformula(std::mt19937& random, int depth) {
    static const char* const names[] = {"log",  "sin",  "cos",  "tan",  "cot", "exp", "abs",
                                        "acos", "atan", "asin", "acot", "int", "sqr", "sinh",
                                        "cosh", "tanh", "coth", "!",    "SIN", "Atan"};
    static const char* const primaries[] = {"x",   "x", "X",   "pi",      "0",         "1",  "2",
                                            "3",   "4", "0.5", "1.5",     "33",        "35", "10",
                                            "1e8", "7", "8",   "0.00005", "100000000", ".5"};
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    int choice = depth <= 0 ? 0 : static_cast<int>(random() % 10);
    if (choice < 2)
        return pick(primaries);
    if (choice < 5) {
        std::string name = pick(names), argument = randomformula(random, depth - 1);
        return name + (random() % 4 ? "(" + argument + ")" : argument);
    }
    if (choice < 6) {
        std::string opening(1 + random() % 2, '(');
        return opening + randomformula(random, depth - 1) + ")";
    }
    std::string left = randomformula(random, depth - 1), right = randomformula(random, depth - 1);
    char op = "+-*/^^*"[random() % 7];
    if (random() % 2)
        left = "(" + left + ")";
    if (random() % 2)
        right = (random() % 4 ? "(" : "(-") + right + ")";
    return left + op + right;
}

} // namespace formulas

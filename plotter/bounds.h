// The bounds and constants of evaluation, the same for the walk of the tree and for the
// evaluator of many samples at once.
#pragma once

inline constexpr double smallness = 5e-05; // divisors, logarithms, poles closer to 0 than this fail
inline constexpr float explimit = 33;      // no power above about 10^33
inline constexpr float factlimit = 35;
inline constexpr float pii = 3.1415927410125732f;
inline constexpr double pitan = 3.141592654; // pi for the poles of the tangent and for acot
inline constexpr float half = 0.5;
inline constexpr float halfpi = 1.5707963705062866f;

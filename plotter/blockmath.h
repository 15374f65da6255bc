// Rules of rules.h worked out for a block of samples at once, faster than the rule applied
// sample by sample and with the same result: for every sample, the float the rule gives and
// the failure it marks. Each works a[0..n) in place and marks failed[i] where the rule does.
//
// The value is first computed in double by a short formula that stays within a few units in
// the last place of the exact value. Where that double rounds to a float so clearly that every
// double within a thousand units of it rounds to the same one, the library's value (within
// one unit of the exact one) rounds there too, and that float is the rule's. Where it does
// not, and outside the range the formula serves, the sample is handed to the rule itself.
// Where the compiler has no vector units for the functions' formulas, the functions are the
// rule's, sample by sample.
#pragma once

void sinblock(float* a, unsigned char* failed, int n);
void cosblock(float* a, unsigned char* failed, int n);
void logblock(float* a, unsigned char* failed, int n);
void expblock(float* a, unsigned char* failed, int n);

// a ^ exponent for a whole exponent from 1 to maxwholeexponent, the power rule with that b.
void wholepowerblock(float* a, int exponent, unsigned char* failed, int n);
inline constexpr int maxwholeexponent = 64;

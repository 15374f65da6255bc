// Why the parser rejects a formula, in one line for the person who typed it: where the reading
// stopped and what it expected there. Worked out beside the fragments (fragment.h) by the same
// splits and the same reading of primaries, so it never changes what is accepted; a test
// holds the two to the same verdict on random texts.
#pragma once

#include <string>

// Empty when the text reads as a formula (the parser may still reject one nested deeper than
// its stack allows); otherwise a line such as "column 2: expected an operator after the number
// 2, found 'x' (a product is written with *)". Columns count characters from 1, a UTF-8
// sequence as one.
std::string rejection(const char* text);

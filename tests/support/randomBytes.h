// Bytes that look random and are the same on every run, for tests that compare two ways of
// computing the same thing.
#ifndef YM_TESTS_SUPPORT_RANDOM_BYTES_H
#define YM_TESTS_SUPPORT_RANDOM_BYTES_H

#include <vector>

#include "ymTypes.h"

// Overwrites every byte with the output of a linear congruential generator started at seed.
void fillRandomBytes(std::vector<ymu8>& bytes, ymu32 seed);

#endif

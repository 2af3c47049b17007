// The constants of the LHA sliding-window methods -lh5-, -lh6- and -lh7-. They code a stream
// the same way (LZSS matches of 3 to 256 bytes in canonical Huffman blocks, see
// Lh5Depacker.h) and differ only in the window a match may reach back into: 8, 32 or 64 KiB.
// With the window grow the distance classes (one per bit of the largest distance, plus one
// for distance 1) and the width of the field that counts the distance code's lengths.
#ifndef YM_LH5_LHMETHODS_H
#define YM_LH5_LHMETHODS_H

#include "ymTypes.h"

namespace ym::lh5 {

// What every method shares.
enum : yms32 {
    literalCount = 510,   // 256 bytes and 254 match lengths
    codeLengthCount = 19, // code-length code
    maxCodeLength = 16,
    minMatch = 3,
    maxMatch = 256,
    maxBlockSymbols = 65535, // the block's symbol count has 16 bits
};

// A method by the bits of its window: 13 for -lh5-, 15 for -lh6-, 16 for -lh7-.
template <yms32 windowBits>
struct Method {
    static constexpr yms32 windowSize = yms32(1) << windowBits;
    static constexpr yms32 distanceCount = windowBits + 1;
    static constexpr yms32 distanceCountBits = windowBits <= 13 ? 4 : 5;
};

using Lh5Method = Method<13>;
using Lh6Method = Method<15>;
using Lh7Method = Method<16>;

} // namespace ym::lh5

#endif

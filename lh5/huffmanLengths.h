// Code lengths and canonical codes of the packer's Huffman codes.
#ifndef YM_LH5_HUFFMANLENGTHS_H
#define YM_LH5_HUFFMANLENGTHS_H

#include "ymTypes.h"

namespace ym::lh5 {

// Sets lengths[0 .. count - 1] to the lengths of a Huffman code for the frequencies, none above
// maxLength (frequencies are halved until the tree is shallow enough). Symbols of frequency 0
// get length 0. Returns the number of symbols in use; with fewer than 2 every length is 0 and
// the caller sends a single-symbol code instead.
yms32 buildCodeLengths(const ymu32* freq, yms32 count, yms32 maxLength, ymu8* lengths);

// The canonical codes of the LH5 method for the lengths: by increasing length, and within one
// length by increasing symbol. codes[s] holds the lengths[s] low bits of symbol s.
void canonicalCodes(const ymu8* lengths, yms32 count, ymu16* codes);
} // namespace ym::lh5

#endif

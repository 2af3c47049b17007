// Decompressor of the LH5 method: LZSS matches in an 8 KiB sliding window, coded with canonical
// Huffman codes that are sent anew for every block of symbols. -lh6- and -lh7- code the same
// way with a window of 32 or 64 KiB (lh5/lhMethods.h): LhDepacker takes the window's bits, and
// Lh5Depacker is the engine's.
//
// Stream layout, read most significant bit first. Each block starts with a header:
//   16 bits   the number of symbols in the block
//   the code-length code (19 symbols: 0..2 are runs of zero lengths, 3..18 lengths 1..16)
//   the literal-and-length code (510 symbols: bytes 0..255, match lengths 3..256), its lengths
//             coded with the code-length code
//   the distance code (14 classes, 16 for -lh6-, 17 for -lh7-: class 0 is distance 1, class j
//             adds j - 1 extra bits; its count field has 4 bits, 5 for -lh6- and -lh7-)
// and then that many symbols. A code whose count field is 0 has a single symbol that costs no
// bits. The decoder resolves codes of up to 12 bits (literal and length) or 8 bits (the two
// small codes) with one table lookup and walks a tree for the rest of a longer code.
//
// A block whose code lengths cannot form a complete prefix code, or that breaks the limits of a
// valid stream (too many lengths, a length above 16, a zero run past its alphabet, a single
// symbol outside its alphabet), sets `error`; decoding stops before a symbol is taken from it.
// Packed data that end early read as zero bits.
//
// Symbols are decoded with a 64-bit bit buffer, refilled eight bytes at a time, into a window
// that holds the window's size of bytes before the chunk being decoded, so that matches are
// copied eight bytes at a time wherever they do not overlap their own output. The object holds
// all its tables and twice its window (38 KB for -lh5-, 161 KB for -lh7-): allocate it on the
// heap.
#ifndef YM_LH5_LH5DEPACKER_H
#define YM_LH5_LH5DEPACKER_H

#include "lh5/lhMethods.h"
#include "ymTypes.h"

namespace ym {

template <yms32 windowBits>
class LhDepacker {
public:
    // Clears every table, tree and the window, so a stream can never reach an entry that was
    // not built from its own code lengths.
    LhDepacker();

    // Unpacks exactly outputSize bytes of LH5 data from input into output. True when all of
    // them were produced and no block was unusable; false otherwise (the output is then
    // incomplete). Bytes of input past what the output needs are ignored.
    bool depack(const ymu8* input, yms32 inputSize, ymu8* output, yms32 outputSize);

    // The same in pieces, for output that is written as it comes: start, then nextChunk for
    // each further count bytes (1 to windowSize, any mix of counts), which returns them, valid
    // until the next call, or null when a block is unusable (the depacker is then done with
    // this stream).
    void start(const ymu8* input, yms32 inputSize);
    const ymu8* nextChunk(yms32 count);

    // Alphabets and sizes of the method.
    enum : yms32 {
        windowSize = lh5::Method<windowBits>::windowSize,
        literalCount = lh5::literalCount,
        codeLengthCount = lh5::codeLengthCount,
        distanceCount = lh5::Method<windowBits>::distanceCount,
        distanceCountBits = lh5::Method<windowBits>::distanceCountBits,
        maxCodeLength = lh5::maxCodeLength,
        literalTableBits = 12,
        auxTableBits = 8,
        treeSize = 2 * literalCount - 1,
        minMatch = lh5::minMatch,
        maxMatch = lh5::maxMatch,
    };

private:
    // The specialIndex of a code whose lengths carry no field of zero lengths (readAuxLengths).
    enum : yms32 { noSpecialIndex = -1 };

    // Bit input: bitBuffer holds the next bitCount bits of the stream, the first in bit 63;
    // past the packed data the stream goes on with zero bits.
    void refill();
    ymu32 peek16() const { return ymu32(bitBuffer >> 48); }
    void fillBits(yms32 n);
    ymu32 takeBits(yms32 n);
    // With entries, also fills them as literalEntries are (see there).
    yms32 buildTable(yms32 symbolCount, const ymu8* lengths, yms32 tableBits, ymu16* table,
                     ymu16* entries);
    void readAuxLengths(yms32 count, yms32 countBits, yms32 specialIndex);
    void readLiteralLengths();
    bool readBlockHeader();
    // Decodes the chunk from p up to end (at most windowSize bytes, in the second half of the
    // window); stops early when a block is unusable. Returns where it stopped.
    ymu8* decodeChunk(ymu8* p, ymu8* end);

    const ymu8* input;      // next packed byte not yet in bitBuffer
    const ymu8* inputEnd;
    ymu64 bitBuffer;
    yms32 bitCount;         // 16 to 64 between two reads
    ymu16 left[treeSize];
    ymu16 right[treeSize];
    ymu8 literalLengths[literalCount];
    ymu8 auxLengths[codeLengthCount];
    yms32 blockSymbolsLeft; // signed: a block that announces 0 symbols serves to the end
    ymu16 literalTable[1 << literalTableBits];
    // literalTable with, for each symbol, its code length in bits 11 to 15, so that one read
    // gives both; tree nodes stand as they are. Built with the table whenever a block's
    // literal code has been read (lengths that are all 0 keep the table of the block before,
    // its symbols now of length 0).
    ymu16 literalEntries[1 << literalTableBits];
    ymu16 auxTable[1 << auxTableBits];
    yms32 error;
    ymu32 pendingLength;    // bytes of a match that the end of a chunk cut
    ymu32 pendingDistance;
    // Last, so that every other member stands at the same place in each method's depacker (the
    // code that does not depend on the window is then the same code for all three).
    // The last windowSize bytes unpacked, each at its output position modulo windowSize (zeros
    // for a new depacker): what a match that reaches back before the output reads. Then the
    // chunk being decoded, and spare bytes for the last eight-byte copy of a match.
    ymu8 window[2 * windowSize + 8];
};

using Lh5Depacker = LhDepacker<13>;
using Lh6Depacker = LhDepacker<15>;
using Lh7Depacker = LhDepacker<16>;

extern template class LhDepacker<13>;
extern template class LhDepacker<15>;
extern template class LhDepacker<16>;

} // namespace ym

#endif

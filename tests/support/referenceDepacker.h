// The LH5 depacker in its straightforward form: a 16-bit bit buffer refilled a byte at a time,
// symbols decoded one by one into an 8 KiB window that is copied out chunk by chunk, matches
// copied byte by byte. Kept as the reference that the depacker is compared with byte for byte.
// The decoding loop follows the depacker as it was first written; the code tables are built
// apart from the depacker's, by handing out the canonical codes one symbol at a time, so that
// a fault in either builder shows as a difference.
#ifndef YM_TESTS_SUPPORT_REFERENCE_DEPACKER_H
#define YM_TESTS_SUPPORT_REFERENCE_DEPACKER_H

#include "ymTypes.h"

class ReferenceDepacker {
public:
    // Clears every table, tree and the window, so a stream can never reach an entry that was
    // not built from its own code lengths.
    ReferenceDepacker();

    // Unpacks exactly outputSize bytes of LH5 data from input into output. True when all of
    // them were produced and no block was unusable; false otherwise (the output is then
    // incomplete). Bytes of input past what the output needs are ignored.
    bool depack(const ymu8* input, yms32 inputSize, ymu8* output, yms32 outputSize);

    // Alphabets and sizes of the method.
    enum : yms32 {
        windowSize = 8192,
        inBlockSize = 4064,
        literalCount = 510,   // 256 bytes and 254 match lengths
        codeLengthCount = 19, // code-length code
        distanceCount = 14,   // distance classes
        maxCodeLength = 16,
        literalTableBits = 12,
        auxTableBits = 8,
        treeSize = 2 * literalCount - 1,
        minMatch = 3,
        maxMatch = 256,
    };

private:
    yms32 readInput(ymu8* dst, yms32 max);
    void writeOutput(const ymu8* src, yms32 n);
    void fillBits(yms32 n);
    ymu32 takeBits(yms32 n);
    void initBitInput();
    yms32 buildTable(yms32 symbolCount, const ymu8* lengths, yms32 tableBits, ymu16* table);
    void readAuxLengths(yms32 count, yms32 countBits, yms32 specialIndex);
    void readLiteralLengths();
    void startDecoding();
    void decodeChunk(yms32 count, ymu8* window);
    ymu32 nextSymbol();
    ymu32 nextDistance();

    const ymu8* input;
    yms32 inputLeft;
    ymu8* output;
    yms32 outputLeft;
    yms32 inBlockCount;
    ymu8 inBlock[inBlockSize];
    ymu8 window[windowSize];
    ymu16 left[treeSize];
    ymu16 right[treeSize];
    ymu16 bitBuffer;        // the next 16 bits of the stream, first bit in bit 15
    ymu32 currentByte;      // packed byte whose low bitsInByte bits are still to come
    yms32 bitsInByte;
    yms32 copyLeft;         // bytes of the pending match
    ymu8 literalLengths[literalCount];
    ymu8 auxLengths[codeLengthCount];
    yms32 blockSymbolsLeft; // signed: a block that announces 0 symbols serves to the end
    ymu16 literalTable[1 << literalTableBits];
    ymu16 auxTable[1 << auxTableBits];
    yms32 error;
    yms32 inBlockPos;
    yms32 copyFrom;         // window index of the pending match's next byte
};

#endif

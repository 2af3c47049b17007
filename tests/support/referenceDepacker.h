// The LH5 depacker in its plainest form, kept as the reference that the depacker is compared
// with byte for byte: the stream read one bit at a time by its bit position, every symbol found
// by walking the canonical code from its code lengths one bit after the other (no lookup table,
// no tree), the output written into an 8 KiB window at output positions modulo 8192, a match
// copied one byte after the other. Slow, and built apart from the depacker, so that a fault in
// either shows as a difference.
//
// The code in force. Each block sends its three codes anew; the literal-and-length code has a
// place of its own, the code-length code and the distance code share one (the second replaces
// the first). A code whose count field is 0 is one symbol that costs no bits. Lengths that are
// all 0 leave the code before in force, its symbols now costing no bits: the next bits still
// choose the symbol but stay in the stream. A new depacker starts with the single symbol 0 in
// both places.
//
// Where one small code is read with the other's (its own lengths were all 0), the depacker's
// result can depend on how it laid out the other code's tree. The reference follows it where
// that layout is fixed: a code length found within the first 8 bits of a distance code, a
// distance class read with the code-length code (a symbol of 14 to 18 as the depacker reads
// it while no distance code has had codes longer than 8 bits). Anything else it treats as an
// unusable block.
#ifndef YM_TESTS_SUPPORT_REFERENCE_DEPACKER_H
#define YM_TESTS_SUPPORT_REFERENCE_DEPACKER_H

#include "ymTypes.h"

class ReferenceDepacker {
public:
    ReferenceDepacker();

    // Unpacks exactly outputSize bytes of LH5 data from input into output. True when all of
    // them were produced and no block was unusable; false otherwise (the output then holds the
    // chunks of 8192 bytes completed before the unusable block). Bytes of input past what the
    // output needs are ignored; missing ones read as zero bits. The window and the codes in
    // force carry over to the next call.
    bool depack(const ymu8* input, yms32 inputSize, ymu8* output, yms32 outputSize);

    enum : yms32 {
        windowSize = 8192,
        literalCount = 510,   // bytes 0 to 255, match lengths 3 to 256
        codeLengthCount = 19, // zero runs 0 to 2, lengths 1 to 16
        distanceCount = 14,   // distance classes
        maxCodeLength = 16,
    };

private:
    // A canonical code: its symbols in the order of their codes (by length, then by symbol)
    // and how many there are of each length; or a single symbol that costs no bits.
    struct Code {
        yms32 alphabet;       // symbols of the alphabet it was sent for
        yms32 single;         // the one symbol, or -1
        bool costsBits;       // false once lengths that were all 0 have left it in force
        yms32 ofLength[maxCodeLength + 1];
        ymu16 inCodeOrder[literalCount];
    };

    bool bit(ymu64 ahead) const;
    ymu32 takeBits(yms32 n);
    bool setCode(Code& code, yms32 alphabet, const ymu8* lengths);
    static void setSingle(Code& code, yms32 alphabet, yms32 symbol);
    bool decode(const Code& code, yms32 alphabet, yms32& symbol);
    bool readSmallCode(yms32 alphabet, yms32 countBits, bool zeroRunAfterThird);
    bool readLiteralCode();
    bool readBlockHeader();
    bool nextDistance(yms32& distance);
    bool decodeChunk(yms32 count);

    const ymu8* input;
    yms32 inputSize;
    ymu64 bitPos;             // bits of the stream taken
    bool longDistanceCodeSeen; // a distance code with codes longer than 8 bits, ever
    Code literalCode;
    Code smallCode;           // the code-length code, then the distance code
    yms32 blockSymbolsLeft;   // signed: a block that announces 0 symbols serves to the end
    yms32 copyLeft;           // bytes of the match still to copy
    yms32 copyFrom;           // window position of its next byte
    ymu8 window[windowSize];
};

#endif

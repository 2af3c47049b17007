// The reference LH5 depacker: bits one at a time, codes walked from their lengths.
#include "support/referenceDepacker.h"

#include <string.h>

ReferenceDepacker::ReferenceDepacker()
    : input(nullptr), inputSize(0), bitPos(0), longDistanceCodeSeen(false), blockSymbolsLeft(0),
      copyLeft(0), copyFrom(0)
{
    setSingle(literalCode, literalCount, 0);
    setSingle(smallCode, codeLengthCount, 0);
    memset(window, 0, sizeof(window));
}

// ---- Bits -----------------------------------------------------------------------------------

// The bit that many bits after the next one, without taking it. Bytes are read from their most
// significant bit down; past the packed bytes every bit is 0.
bool ReferenceDepacker::bit(ymu64 ahead) const
{
    const ymu64 at = bitPos + ahead;
    const ymu64 byte = at / 8;
    if (inputSize <= 0 || byte >= ymu64(inputSize))
        return false;
    return (input[byte] >> (7 - at % 8)) & 1;
}

// The next n bits as a number, the first of them the most significant.
ymu32 ReferenceDepacker::takeBits(yms32 n)
{
    ymu32 value = 0;
    for (yms32 k = 0; k < n; k++) {
        value = value << 1 | ymu32(bit(0));
        bitPos++;
    }
    return value;
}

// ---- Codes ----------------------------------------------------------------------------------

// Makes code the canonical code of these lengths (0: the symbol does not occur). The lengths
// must fill the code space exactly: a symbol of length len takes 2^(16 - len) of its 2^16
// codes of 16 bits. Lengths that are all 0 leave the code as it was, now costing no bits.
bool ReferenceDepacker::setCode(Code& code, yms32 alphabet, const ymu8* lengths)
{
    ymu32 taken = 0;
    for (yms32 s = 0; s < alphabet; s++) {
        if (lengths[s] != 0)
            taken += 1u << (maxCodeLength - lengths[s]);
    }
    if (taken == 0) {
        code.costsBits = false;
        return true;
    }
    if (taken != 1u << maxCodeLength)
        return false;
    code.alphabet = alphabet;
    code.single = -1;
    code.costsBits = true;
    for (yms32 s = 0; s < alphabet && alphabet == distanceCount; s++)
        longDistanceCodeSeen |= lengths[s] > 8;
    yms32 k = 0;
    for (yms32 len = 1; len <= maxCodeLength; len++) {
        code.ofLength[len] = 0;
        for (yms32 s = 0; s < alphabet; s++) {
            if (lengths[s] == len) {
                code.inCodeOrder[k++] = ymu16(s);
                code.ofLength[len]++;
            }
        }
    }
    return true;
}

void ReferenceDepacker::setSingle(Code& code, yms32 alphabet, yms32 symbol)
{
    code.alphabet = alphabet;
    code.single = symbol;
    code.costsBits = false;
}

// Finds the next symbol of code, read as a symbol of alphabet. The codes of one length are
// consecutive numbers, in increasing symbol order; the first code of a length is the one after
// the last code of the length before, with a 0 bit appended. So the bits read so far, as a
// number, are a code of their length exactly when they lie below the first code of that length
// plus the number of its symbols. The bits are looked at first and taken once the symbol is
// known, as many as it costs (none for a code kept from a block before). False when the symbol
// cannot be told (see the header).
bool ReferenceDepacker::decode(const Code& code, yms32 alphabet, yms32& symbol)
{
    yms32 used = 0;
    if (code.single >= 0) {
        symbol = code.single;
    } else {
        ymu32 value = 0;
        ymu32 first = 0;
        yms32 before = 0; // symbols of the shorter lengths
        for (yms32 len = 1;; len++) {
            value = value << 1 | ymu32(bit(ymu64(len - 1)));
            const ymu32 n = ymu32(code.ofLength[len]);
            if (value - first < n) {
                symbol = code.inCodeOrder[before + yms32(value - first)];
                used = len;
                break;
            }
            before += yms32(n);
            first = (first + n) << 1;
        }
    }
    if (code.alphabet != alphabet) {
        if (symbol >= alphabet) {
            // A code-length symbol of 14 to 18 where a distance class is due: the depacker
            // goes one bit further, down a tree node of the distance code's numbering, which
            // leads to class 0 on both sides until a distance code has needed such nodes. Past
            // a code of 16 bits there is no bit left to go.
            if (longDistanceCodeSeen || used == maxCodeLength)
                return false;
            symbol = 0;
        }
        if (alphabet > code.alphabet && used > 8)
            return false; // a distance code longer than 8 bits where a code length is due
    }
    if (code.costsBits)
        takeBits(used);
    return true;
}

// ---- Block header ---------------------------------------------------------------------------

// The code-length code or the distance code: a count field, then that many lengths, each 3
// bits for 0 to 6, or 111 followed by one 1 bit for each step above 7 and a closing 0 bit. In
// the code-length code a 2-bit field after the third length gives that many further zeros.
bool ReferenceDepacker::readSmallCode(yms32 alphabet, yms32 countBits, bool zeroRunAfterThird)
{
    const yms32 n = yms32(takeBits(countBits));
    if (n == 0) {
        const yms32 symbol = yms32(takeBits(countBits));
        if (symbol >= alphabet)
            return false;
        setSingle(smallCode, alphabet, symbol);
        return true;
    }
    if (n > alphabet)
        return false;
    ymu8 lengths[codeLengthCount] = {};
    yms32 i = 0;
    while (i < n) {
        yms32 len = yms32(takeBits(3));
        if (len == 7) {
            while (takeBits(1) == 1) {
                if (++len > maxCodeLength)
                    return false;
            }
        }
        lengths[i++] = ymu8(len);
        if (zeroRunAfterThird && i == 3)
            i += yms32(takeBits(2)); // at most 6: inside the alphabet
    }
    return setCode(smallCode, alphabet, lengths);
}

// The literal-and-length code: a count field, then that many lengths coded with the code-length
// code, whose symbols 0, 1 and 2 stand for one zero, 3 to 18 zeros (4 more bits) and 20 to 531
// zeros (9 more bits), and 3 to 18 for the lengths 1 to 16.
bool ReferenceDepacker::readLiteralCode()
{
    const yms32 n = yms32(takeBits(9));
    if (n == 0) {
        const yms32 symbol = yms32(takeBits(9));
        if (symbol >= literalCount)
            return false;
        setSingle(literalCode, literalCount, symbol);
        return true;
    }
    if (n > literalCount)
        return false;
    ymu8 lengths[literalCount] = {};
    yms32 i = 0;
    while (i < n) {
        yms32 c = 0;
        if (!decode(smallCode, codeLengthCount, c))
            return false;
        if (c >= 3) {
            lengths[i++] = ymu8(c - 2);
            continue;
        }
        const yms32 zeros = c == 0 ? 1 : c == 1 ? 3 + yms32(takeBits(4)) : 20 + yms32(takeBits(9));
        if (i + zeros > literalCount)
            return false;
        i += zeros;
    }
    return setCode(literalCode, literalCount, lengths);
}

bool ReferenceDepacker::readBlockHeader()
{
    blockSymbolsLeft = yms32(takeBits(16));
    return readSmallCode(codeLengthCount, 5, true) && readLiteralCode() &&
           readSmallCode(distanceCount, 4, false);
}

// ---- Output ---------------------------------------------------------------------------------

// How far back a match starts, less 1: class 0 is 0, class j is 2^(j - 1) plus the next j - 1
// bits.
bool ReferenceDepacker::nextDistance(yms32& distance)
{
    yms32 j = 0;
    if (!decode(smallCode, distanceCount, j))
        return false;
    distance = j == 0 ? 0 : (1 << (j - 1)) + yms32(takeBits(j - 1));
    return true;
}

// Fills window[0 .. count - 1]. The window holds output position p at p modulo 8192, and every
// chunk but the last is 8192 bytes long, so what the chunk has not yet overwritten is the end
// of the chunk before: the bytes a match reaches back to. A match cut by the end of the chunk
// goes on in the next.
bool ReferenceDepacker::decodeChunk(yms32 count)
{
    yms32 r = 0;
    for (;;) {
        while (copyLeft > 0 && r < count) {
            window[r++] = window[copyFrom];
            copyFrom = (copyFrom + 1) % windowSize;
            copyLeft--;
        }
        if (r == count)
            return true;
        if (blockSymbolsLeft == 0 && !readBlockHeader())
            return false;
        blockSymbolsLeft--;
        yms32 c = 0;
        decode(literalCode, literalCount, c);
        if (c < 256) {
            window[r++] = ymu8(c);
            continue;
        }
        yms32 distance = 0;
        if (!nextDistance(distance))
            return false;
        copyLeft = c - 253;
        copyFrom = (r - distance - 1 + windowSize) % windowSize;
    }
}

bool ReferenceDepacker::depack(const ymu8* in, yms32 inSize, ymu8* out, yms32 outputSize)
{
    if (outputSize < 0)
        return false;
    input = in;
    inputSize = inSize;
    bitPos = 0;
    blockSymbolsLeft = 0;
    copyLeft = 0;
    for (yms32 done = 0; done < outputSize;) {
        const yms32 n = outputSize - done < windowSize ? outputSize - done : windowSize;
        if (!decodeChunk(n))
            return false;
        memcpy(out + done, window, size_t(n));
        done += n;
    }
    return true;
}

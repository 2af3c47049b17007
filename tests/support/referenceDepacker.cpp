// The reference LH5 depacker: bit input, code tables, block decoding.
#include "support/referenceDepacker.h"

#include <string.h>

ReferenceDepacker::ReferenceDepacker()
    : input(nullptr), inputLeft(0), output(nullptr), outputLeft(0), inBlockCount(0),
      bitBuffer(0), currentByte(0), bitsInByte(0), copyLeft(0), blockSymbolsLeft(0), error(0),
      inBlockPos(0), copyFrom(0)
{
    memset(inBlock, 0, sizeof(inBlock));
    memset(window, 0, sizeof(window));
    memset(left, 0, sizeof(left));
    memset(right, 0, sizeof(right));
    memset(literalLengths, 0, sizeof(literalLengths));
    memset(auxLengths, 0, sizeof(auxLengths));
    memset(literalTable, 0, sizeof(literalTable));
    memset(auxTable, 0, sizeof(auxTable));
}

// ---- Buffered input and output --------------------------------------------------------------

yms32 ReferenceDepacker::readInput(ymu8* dst, yms32 max)
{
    yms32 n = inputLeft < max ? inputLeft : max;
    if (n <= 0)
        return 0;
    memcpy(dst, input, size_t(n));
    input += n;
    inputLeft -= n;
    return n;
}

void ReferenceDepacker::writeOutput(const ymu8* src, yms32 n)
{
    if (outputLeft < n)
        n = outputLeft;
    if (n <= 0)
        return;
    memcpy(output, src, size_t(n));
    output += n;
    outputLeft -= n;
}

// ---- Bit input ------------------------------------------------------------------------------

// Shifts n bits (0 to 16) out of the top of bitBuffer and the next n bits of the stream in at
// the bottom. All arithmetic on bitBuffer is 16-bit: what leaves bit 15 is lost, which also
// drops the already consumed high bits of currentByte.
void ReferenceDepacker::fillBits(yms32 n)
{
    ymu32 buffer = ymu32(bitBuffer) << n;
    while (n > bitsInByte) {
        n -= bitsInByte;
        buffer |= currentByte << n;
        if (inBlockCount == 0) {
            inBlockPos = 0;
            inBlockCount = readInput(inBlock, inBlockSize);
        }
        if (inBlockCount > 0) {
            inBlockCount--;
            currentByte = inBlock[inBlockPos++];
        } else {
            currentByte = 0; // past the packed data the stream goes on with zero bits
        }
        bitsInByte = 8;
    }
    bitsInByte -= n;
    buffer |= currentByte >> bitsInByte;
    bitBuffer = ymu16(buffer);
}

ymu32 ReferenceDepacker::takeBits(yms32 n)
{
    if (n == 0)
        return 0;
    ymu32 bits = ymu32(bitBuffer) >> (16 - n);
    fillBits(n);
    return bits;
}

void ReferenceDepacker::initBitInput()
{
    bitBuffer = 0;
    currentByte = 0;
    bitsInByte = 0;
    fillBits(16);
}

// ---- Code tables ----------------------------------------------------------------------------

// Builds the lookup table and the tree of a canonical code from its lengths. The codes are
// handed out in the canonical order: all codes of length 1 first, then of length 2 and so on,
// and within one length in increasing symbol order, each the previous code plus one; the first
// code of a length is the code after the last one of the length before, doubled. A code of up
// to tableBits bits fills every table entry whose first bits it is; a longer code starts at the
// entry of its first tableBits bits and goes down a tree, one node per further bit (0 to left,
// 1 to right), the nodes numbered from symbolCount up as they are first needed. Returns 1,
// touching nothing, when the lengths do not fill the code space exactly (and are not all 0).
yms32 ReferenceDepacker::buildTable(yms32 symbolCount, const ymu8* lengths, yms32 tableBits,
                              ymu16* table)
{
    // The code space taken, in units of a 16-bit code: a complete code takes all 2^16 of it.
    ymu32 taken = 0;
    ymu32 ofLength[maxCodeLength + 1] = {};
    for (yms32 s = 0; s < symbolCount; s++) {
        if (lengths[s] != 0) {
            taken += 1u << (maxCodeLength - lengths[s]);
            ofLength[lengths[s]]++;
        }
    }
    if (taken == 0)
        return 0;   // no symbol: the table stays as it was
    if (taken != 1u << maxCodeLength)
        return 1;

    ymu32 nextCode[maxCodeLength + 1] = {};
    ymu32 code = 0;
    for (yms32 len = 1; len <= maxCodeLength; len++) {
        code = (code + ofLength[len - 1]) << 1;
        nextCode[len] = code;
    }

    // The entries that the short codes do not fill lead to trees; none is built yet.
    const ymu32 entries = 1u << tableBits;
    ymu32 filled = 0;
    for (yms32 len = 1; len <= tableBits; len++)
        filled += ofLength[len] << (tableBits - len);
    for (ymu32 e = filled; e < entries; e++)
        table[e] = 0;

    ymu32 nextNode = ymu32(symbolCount);
    for (yms32 ch = 0; ch < symbolCount; ch++) {
        const yms32 len = lengths[ch];
        if (len == 0)
            continue;
        const ymu32 c = nextCode[len]++;
        if (len <= tableBits) {
            const ymu32 first = c << (tableBits - len);
            for (ymu32 e = first; e < first + (1u << (tableBits - len)); e++)
                table[e] = ymu16(ch);
            continue;
        }
        ymu16* slot = &table[c >> (len - tableBits)];
        for (yms32 bit = len - tableBits - 1; bit >= 0; bit--) {
            if (*slot == 0) {
                if (nextNode >= ymu32(treeSize))
                    return 1;   // more nodes than a complete code can need
                left[nextNode] = 0;
                right[nextNode] = 0;
                *slot = ymu16(nextNode++);
            }
            slot = ((c >> bit) & 1) ? &right[*slot] : &left[*slot];
        }
        *slot = ymu16(ch);
    }
    return 0;
}

// Reads the lengths of one of the two small codes and builds auxTable. Lengths 0 to 6 take 3
// bits; 7 and more are 111, one further 1 bit per step above 7 and a closing 0. With
// specialIndex 3 a 2-bit field after the third length inserts 0 to 3 zero lengths.
void ReferenceDepacker::readAuxLengths(yms32 count, yms32 countBits, yms32 specialIndex)
{
    yms32 n = yms32(takeBits(countBits));
    if (n == 0) {
        ymu32 c = takeBits(countBits);
        if (c >= ymu32(count)) {
            error = 1; // the single symbol must lie inside the alphabet
            return;
        }
        memset(auxLengths, 0, size_t(count));
        for (ymu16& e : auxTable)
            e = ymu16(c);
        return;
    }
    if (n > count) {
        error = 1;
        return;
    }
    yms32 i = 0;
    while (i < n) {
        yms32 c = bitBuffer >> 13;
        if (c == 7) {
            ymu32 mask = 1u << 12;
            while (bitBuffer & mask) {
                mask >>= 1;
                c++;
            }
        }
        if (c > maxCodeLength) {
            error = 1;
            return;
        }
        fillBits(c < 7 ? 3 : c - 3);
        auxLengths[i++] = ymu8(c);
        if (i == specialIndex) {
            yms32 z = yms32(takeBits(2));
            if (i + z > count) {
                error = 1;
                return;
            }
            memset(auxLengths + i, 0, size_t(z));
            i += z;
        }
    }
    memset(auxLengths + i, 0, size_t(count - i));
    if (buildTable(count, auxLengths, auxTableBits, auxTable))
        error = 1;
}

// Reads the lengths of the literal-and-length code, each coded with the code-length code,
// and builds literalTable.
void ReferenceDepacker::readLiteralLengths()
{
    yms32 n = yms32(takeBits(9));
    if (n == 0) {
        ymu32 c = takeBits(9);
        if (c >= ymu32(literalCount)) {
            error = 1;
            return;
        }
        memset(literalLengths, 0, sizeof(literalLengths));
        for (ymu16& e : literalTable)
            e = ymu16(c);
        return;
    }
    if (n > literalCount) {
        error = 1;
        return;
    }
    yms32 i = 0;
    while (i < n) {
        yms32 c = auxTable[bitBuffer >> 8];
        for (ymu32 mask = 1u << 7; c >= codeLengthCount; mask >>= 1) {
            if (mask == 0) {
                error = 1; // a walk deeper than any code of 16 bits
                return;
            }
            c = (bitBuffer & mask) ? right[c] : left[c];
        }
        fillBits(auxLengths[c]);
        if (c <= 2) {
            yms32 run = c == 0 ? 1 : c == 1 ? yms32(takeBits(4)) + 3 : yms32(takeBits(9)) + 20;
            if (i + run > literalCount) {
                error = 1;
                return;
            }
            memset(literalLengths + i, 0, size_t(run));
            i += run;
        } else {
            literalLengths[i++] = ymu8(c - 2);
        }
    }
    memset(literalLengths + i, 0, size_t(literalCount - i));
    if (buildTable(literalCount, literalLengths, literalTableBits, literalTable))
        error = 1;
}

// ---- Block decoding -------------------------------------------------------------------------

void ReferenceDepacker::startDecoding()
{
    inBlockCount = 0;
    initBitInput();
    blockSymbolsLeft = 0;
    copyLeft = 0;
}

ymu32 ReferenceDepacker::nextSymbol()
{
    if (blockSymbolsLeft == 0) {
        blockSymbolsLeft = yms32(takeBits(16));
        readAuxLengths(codeLengthCount, 5, 3);
        if (!error)
            readLiteralLengths();
        if (!error)
            readAuxLengths(distanceCount, 4, -1);
        if (error)
            return 0;
    }
    blockSymbolsLeft--;
    ymu32 j = literalTable[bitBuffer >> 4];
    for (ymu32 mask = 1u << 3; j >= ymu32(literalCount); mask >>= 1) {
        if (mask == 0) {
            error = 1;
            return 0;
        }
        j = (bitBuffer & mask) ? right[j] : left[j];
    }
    fillBits(literalLengths[j]);
    return j;
}

ymu32 ReferenceDepacker::nextDistance()
{
    ymu32 j = auxTable[bitBuffer >> 8];
    for (ymu32 mask = 1u << 7; j >= ymu32(distanceCount); mask >>= 1) {
        // Only a block whose distance lengths were all 0 can get here with a table of the
        // code-length code; stop rather than walk nodes of another alphabet.
        if (mask == 0) {
            error = 1;
            return 0;
        }
        j = (bitBuffer & mask) ? right[j] : left[j];
    }
    fillBits(auxLengths[j]);
    if (j == 0)
        return 0;
    return (1u << (j - 1)) + takeBits(yms32(j) - 1);
}

// Fills window[0 .. count - 1] with literals and matches. Window positions are output
// positions modulo 8192, so the bytes of the previous chunk not yet overwritten are the
// history a match reaches back into; a match cut by the end of the chunk goes on in the next.
void ReferenceDepacker::decodeChunk(yms32 count, ymu8* win)
{
    yms32 r = 0;
    while (copyLeft > 0) {
        win[r++] = win[copyFrom];
        copyFrom = (copyFrom + 1) & (windowSize - 1);
        copyLeft--;
        if (r == count)
            return;
    }
    for (;;) {
        ymu32 c = nextSymbol();
        if (error)
            return;
        if (c <= 255) {
            win[r++] = ymu8(c);
            if (r == count)
                return;
            continue;
        }
        copyLeft = yms32(c) - 253;
        ymu32 distance = nextDistance();
        if (error)
            return;
        copyFrom = (r - yms32(distance) - 1) & (windowSize - 1);
        while (copyLeft > 0) {
            win[r++] = win[copyFrom];
            copyFrom = (copyFrom + 1) & (windowSize - 1);
            copyLeft--;
            if (r == count)
                return;
        }
    }
}

bool ReferenceDepacker::depack(const ymu8* in, yms32 inputSize, ymu8* out, yms32 outputSize)
{
    input = in;
    inputLeft = inputSize;
    output = out;
    outputLeft = outputSize;
    error = 0;
    if (outputSize < 0)
        return false;
    startDecoding();
    ymu32 remaining = ymu32(outputSize);
    while (remaining != 0) {
        yms32 n = remaining > ymu32(windowSize) ? yms32(windowSize) : yms32(remaining);
        decodeChunk(n, window);
        if (error)
            break;
        writeOutput(window, n);
        remaining -= ymu32(n);
    }
    return error == 0;
}

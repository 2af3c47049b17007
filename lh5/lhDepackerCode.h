// The members of the LHA depacker for every window (lh5/Lh5Depacker.h), for the files that
// instantiate a method: lh5/Lh5Depacker.cpp the engine's -lh5-, lh5/widerDepackers.cpp the
// -lh6- and -lh7- of the song layer.
#ifndef YM_LH5_LH_DEPACKER_CODE_H
#define YM_LH5_LH_DEPACKER_CODE_H

#include "lh5/Lh5Depacker.h"

#include <string.h>

namespace ym {

template <yms32 windowBits>
LhDepacker<windowBits>::LhDepacker()
    : input(nullptr), inputEnd(nullptr), bitBuffer(0), bitCount(0), blockSymbolsLeft(0), error(0),
      pendingLength(0), pendingDistance(0)
{
    memset(window, 0, sizeof(window));
    memset(left, 0, sizeof(left));
    memset(right, 0, sizeof(right));
    memset(literalLengths, 0, sizeof(literalLengths));
    memset(auxLengths, 0, sizeof(auxLengths));
    memset(literalTable, 0, sizeof(literalTable));
    memset(literalEntries, 0, sizeof(literalEntries));
    memset(auxTable, 0, sizeof(auxTable));
}

// ---- Bit input ------------------------------------------------------------------------------

namespace {

// Eight packed bytes as one big-endian number: the first byte on top.
inline ymu64 loadBe64(const ymu8* p)
{
    return ymu64(p[0]) << 56 | ymu64(p[1]) << 48 | ymu64(p[2]) << 40 | ymu64(p[3]) << 32 |
           ymu64(p[4]) << 24 | ymu64(p[5]) << 16 | ymu64(p[6]) << 8 | ymu64(p[7]);
}

} // namespace

// Brings bitBuffer to at least 57 bits. With eight bytes at hand they are loaded at once and
// the whole ones that fit are counted as taken; the low bits of the buffer then already hold
// the first bits of the next byte, which the next load ORs in again unchanged. Near the end the
// bytes come one at a time, then zeros.
template <yms32 windowBits>
inline void LhDepacker<windowBits>::refill()
{
    if (inputEnd - input >= 8) {
        bitBuffer |= loadBe64(input) >> bitCount;
        input += (63 - bitCount) >> 3;
        bitCount |= 56;
        return;
    }
    while (bitCount <= 56) {
        ymu64 byte = input < inputEnd ? *input++ : 0;
        bitBuffer |= byte << (56 - bitCount);
        bitCount += 8;
    }
}

// Drops the next n bits (0 to 16); at least 16 stay ready.
template <yms32 windowBits>
void LhDepacker<windowBits>::fillBits(yms32 n)
{
    bitBuffer <<= n;
    bitCount -= n;
    if (bitCount < 16)
        refill();
}

template <yms32 windowBits>
ymu32 LhDepacker<windowBits>::takeBits(yms32 n)
{
    if (n == 0)
        return 0;
    ymu32 bits = peek16() >> (16 - n);
    fillBits(n);
    return bits;
}

// ---- Code tables ----------------------------------------------------------------------------

// Builds the lookup table and the tree of a canonical code from its lengths: codes of up to
// tableBits bits fill every entry they begin; longer ones hang a tree of nodes (numbered from
// symbolCount up) below the entry of their first tableBits bits. Returns 1, touching nothing,
// when the lengths do not fill the code space exactly (and are not all 0).
template <yms32 windowBits>
yms32 LhDepacker<windowBits>::buildTable(yms32 symbolCount, const ymu8* lengths, yms32 tableBits,
                              ymu16* table, ymu16* entries)
{
    ymu32 count[maxCodeLength + 1] = {};
    ymu32 start[maxCodeLength + 2] = {};
    ymu32 weight[maxCodeLength + 1] = {};
    const yms32 jut = 16 - tableBits;

    for (yms32 s = 0; s < symbolCount; s++)
        count[lengths[s]]++;
    count[0] = 0;
    // Code starts left-aligned in 16 bits. The sum is kept in 32 bits: an over-full code whose
    // sum happens to be a multiple of 65,536 stays over-full.
    start[1] = 0;
    for (yms32 len = 1; len <= maxCodeLength; len++)
        start[len + 1] = start[len] + (count[len] << (16 - len));
    if (start[maxCodeLength + 1] != 65536 && start[maxCodeLength + 1] != 0)
        return 1;
    if (start[maxCodeLength + 1] == 0) {
        // No symbol occurs: the table stays as it was, its symbols now of length 0.
        if (entries)
            memcpy(entries, table, (1u << tableBits) * sizeof(ymu16));
        return 0;
    }

    for (yms32 len = 1; len <= tableBits; len++) {
        start[len] >>= jut;
        weight[len] = 1u << (tableBits - len);
    }
    for (yms32 len = tableBits + 1; len <= maxCodeLength; len++)
        weight[len] = 1u << (16 - len);

    // Entries of the codes longer than the table: 0 marks that no tree node hangs there yet.
    ymu32 i = (start[tableBits + 1] & 0xFFFF) >> jut;
    if (i != 0) {
        for (ymu32 e = i; e < (1u << tableBits); e++)
            table[e] = 0;
    }

    ymu32 nextNode = ymu32(symbolCount);
    const ymu32 mask = 1u << (15 - tableBits);
    for (yms32 ch = 0; ch < symbolCount; ch++) {
        yms32 len = lengths[ch];
        if (len == 0)
            continue;
        ymu32 k = start[len];
        ymu32 nextCode = k + weight[len];
        if (len <= tableBits) {
            for (ymu32 e = k; e < nextCode; e++)
                table[e] = ymu16(ch);
            if (entries) {
                for (ymu32 e = k; e < nextCode; e++)
                    entries[e] = ymu16(ymu32(ch) | ymu32(len) << 11);
            }
        } else {
            ymu16* slot = &table[k >> jut];
            for (yms32 step = len - tableBits; step > 0; step--) {
                if (*slot == 0) {
                    // A complete code needs at most symbolCount - 1 nodes; the check keeps
                    // the trees inside their arrays whatever happens.
                    if (nextNode >= ymu32(treeSize))
                        return 1;
                    left[nextNode] = 0;
                    right[nextNode] = 0;
                    *slot = ymu16(nextNode++);
                }
                slot = (k & mask) ? &right[*slot] : &left[*slot];
                k <<= 1;
            }
            *slot = ymu16(ch);
        }
        start[len] = nextCode;
    }
    // The entries of the longer codes hold their tree roots, as the table does.
    if (entries && i != 0)
        memcpy(entries + i, table + i, ((1u << tableBits) - i) * sizeof(ymu16));
    return 0;
}

// Reads the lengths of one of the two small codes and builds auxTable. Lengths 0 to 6 take 3
// bits; 7 and more are 111, one further 1 bit per step above 7 and a closing 0. With
// specialIndex 3 a 2-bit field after the third length inserts 0 to 3 zero lengths.
template <yms32 windowBits>
void LhDepacker<windowBits>::readAuxLengths(yms32 count, yms32 countBits, yms32 specialIndex)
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
        const ymu32 bits = peek16();
        yms32 c = yms32(bits >> 13);
        if (c == 7) {
            ymu32 mask = 1u << 12;
            while (bits & mask) {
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
    if (buildTable(count, auxLengths, auxTableBits, auxTable, nullptr))
        error = 1;
}

// Reads the lengths of the literal-and-length code, each coded with the code-length code,
// and builds literalTable.
template <yms32 windowBits>
void LhDepacker<windowBits>::readLiteralLengths()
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
        for (ymu16& e : literalEntries)
            e = ymu16(c);   // of length 0
        return;
    }
    if (n > literalCount) {
        error = 1;
        return;
    }
    yms32 i = 0;
    while (i < n) {
        const ymu32 bits = peek16();
        yms32 c = auxTable[bits >> 8];
        for (ymu32 mask = 1u << 7; c >= codeLengthCount; mask >>= 1) {
            if (mask == 0) {
                error = 1; // a walk deeper than any code of 16 bits
                return;
            }
            c = (bits & mask) ? right[c] : left[c];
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
    if (buildTable(literalCount, literalLengths, literalTableBits, literalTable, literalEntries))
        error = 1;
}

// ---- Block decoding -------------------------------------------------------------------------

template <yms32 windowBits>
bool LhDepacker<windowBits>::readBlockHeader()
{
    blockSymbolsLeft = yms32(takeBits(16));
    readAuxLengths(codeLengthCount, 5, 3);
    if (!error)
        readLiteralLengths();
    if (!error)
        readAuxLengths(distanceCount, distanceCountBits, noSpecialIndex);
    return !error;
}

// A match byte by byte, each after the one before it is written, so that a match shorter than
// its distance repeats what it has just produced.
namespace {

inline void copyBytes(ymu8* at, ymu32 length, ymu32 distance)
{
    const ymu8* from = at - distance;
    for (ymu32 k = 0; k < length; k++)
        at[k] = from[k];
}

} // namespace

template <yms32 windowBits>
ymu8* LhDepacker<windowBits>::decodeChunk(ymu8* p, ymu8* const end)
{
    // A match that the previous chunk cut goes on first.
    if (pendingLength > 0) {
        ymu32 length = pendingLength;
        const ymu32 room = ymu32(end - p);
        if (length > room)
            length = room;
        copyBytes(p, length, pendingDistance);
        p += length;
        pendingLength -= length;
    }
    while (p != end) {
        // One refill covers a symbol, a distance and its extra bits: 16 + 16 + 15 bits at most.
        refill();
        if (blockSymbolsLeft == 0) {
            if (!readBlockHeader())
                return p;
            refill();
        }
        blockSymbolsLeft--;

        ymu32 bits = peek16();
        const ymu32 entry = literalEntries[bits >> 4];
        ymu32 j = entry & 0x7FF;
        ymu32 length = entry >> 11;
        if (j >= ymu32(literalCount)) {
            for (ymu32 mask = 1u << 3; j >= ymu32(literalCount); mask >>= 1) {
                if (mask == 0) {
                    error = 1; // a walk deeper than any code of 16 bits
                    return p;
                }
                j = (bits & mask) ? right[j] : left[j];
            }
            length = literalLengths[j];
        }
        bitBuffer <<= length;
        bitCount -= yms32(length);
        if (j <= 255) {
            *p++ = ymu8(j);
            continue;
        }

        bits = peek16();
        ymu32 d = auxTable[bits >> 8];
        for (ymu32 mask = 1u << 7; d >= ymu32(distanceCount); mask >>= 1) {
            // Only a block whose distance lengths were all 0 can get here with a table of the
            // code-length code; stop rather than walk nodes of another alphabet.
            if (mask == 0) {
                error = 1;
                return p;
            }
            d = (bits & mask) ? right[d] : left[d];
        }
        bitBuffer <<= auxLengths[d];
        bitCount -= auxLengths[d];
        // Class 0 is distance 1; class d adds 2^(d - 1) and d - 1 further bits (0 to 12 for
        // -lh5-, to 15 for -lh7-).
        ymu32 distance = 1;
        if (d != 0) {
            const ymu32 extra = d - 1;
            distance += (1u << extra) + ymu32(bitBuffer >> 1 >> (63 - extra));
            bitBuffer <<= extra;
            bitCount -= yms32(extra);
        }

        // Match lengths 3 to 256; what passes the end of the chunk goes on in the next one.
        length = j - 253;
        const ymu32 room = ymu32(end - p);
        if (length > room) {
            pendingLength = length - room;
            pendingDistance = distance;
            length = room;
        }
        // The windowSize bytes before the chunk are in the window too, so every match finds
        // its bytes there, however far back.
        const ymu8* from = p - distance;
        if (distance >= 8) {
            // Eight bytes at a time: at a distance of 8 or more each block reads only bytes
            // already final. The few bytes written past the match are rewritten by what
            // follows, or fall in the spare bytes after the chunk.
            for (ymu32 k = 0; k < length; k += 8)
                memcpy(p + k, from + k, 8);
        } else if (distance == 1) {
            memset(p, *from, length);
        } else {
            copyBytes(p, length, distance);
        }
        p += length;
    }
    return p;
}

template <yms32 windowBits>
void LhDepacker<windowBits>::start(const ymu8* in, yms32 inputSize)
{
    error = 0;
    input = in;
    inputEnd = in + (inputSize > 0 ? inputSize : 0);
    bitBuffer = 0;
    bitCount = 0;
    refill();
    blockSymbolsLeft = 0;
    pendingLength = 0;
    pendingDistance = 0;
}

template <yms32 windowBits>
bool LhDepacker<windowBits>::depack(const ymu8* in, yms32 inputSize, ymu8* out, yms32 outputSize)
{
    error = 0;
    if (outputSize < 0)
        return false;
    start(in, inputSize);

    // The output is produced in chunks of windowSize bytes, each decoded into the window right
    // after the windowSize bytes before it and copied out once complete: a chunk in which a
    // block turns out unusable is not written, so the output holds whole chunks only. The
    // bytes of a chunk then move down to be the history of the next; a depacker used again
    // starts from the last windowSize bytes it produced, each at its output position modulo
    // windowSize.
    ymu8* const chunk = window + windowSize;
    const ymu32 size = ymu32(outputSize);
    ymu32 produced = 0;
    while (produced < size) {
        const ymu32 n = size - produced < ymu32(windowSize) ? size - produced : ymu32(windowSize);
        const ymu32 reached = ymu32(decodeChunk(chunk, chunk + n) - chunk);
        if (error) {
            memcpy(window, chunk, reached);
            return false;
        }
        memcpy(out + produced, chunk, n);
        memcpy(window, chunk, n);
        produced += n;
    }
    return true;
}

// One chunk of depack's loop; its bytes are read from the window, where they stay as history.
template <yms32 windowBits>
const ymu8* LhDepacker<windowBits>::nextChunk(yms32 count)
{
    if (error || count < 1 || count > windowSize)
        return nullptr;
    ymu8* const chunk = window + windowSize;
    const ymu32 n = ymu32(count);
    const ymu32 reached = ymu32(decodeChunk(chunk, chunk + n) - chunk);
    if (error) {
        memcpy(window, chunk, reached);
        return nullptr;
    }
    // The windowSize bytes before the next chunk are the last ones produced, whatever the
    // count: the window moves on by n (a chunk shorter than the window keeps part of the
    // history before it).
    memmove(window, window + n, size_t(windowSize));
    return window + windowSize - n;
}

} // namespace ym

#endif

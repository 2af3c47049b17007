/*
 * Turns a run of tokens into one block of bits whose exact size is known before anything is
 * written. BlockStats counts the tokens, the BlockPlan constructor builds the three codes from
 * those counts and adds up the size, and write sends the tokens through a BitWriter. The tokens
 * given to write must be the ones that were counted, since a symbol that was not counted has no
 * code. The size sums and the writing walk the same fields, so a change to one needs the same
 * change in the other. write does not flush: a block may end inside a byte and the next one
 * continues there.
 */
#include "lh5/lh5BlockCoder.h"

#include "lh5/huffmanLengths.h"

namespace ym::lh5 {

void BitWriter::put(ymu32 value, yms32 bits)
{
    if (bits == 0)
        return;
    // Fewer than 8 unsent bits remain between calls, so even 32 new ones fit in pending. Bits
    // already sent stay above pendingBits until the cast to a byte drops them. Putting 5 in 3 bits
    // and then 1 in 5 bits gives 101 00001, the byte 0xA1.
    pending = (pending << bits) | (ymu64(value) & ((ymu64(1) << bits) - 1));
    pendingBits += bits;
    while (pendingBits >= 8) {
        pendingBits -= 8;
        bytes.push_back(ymu8(pending >> pendingBits));
    }
}

void BitWriter::flush()
{
    // Between 1 and 7 bits are pending here, so the padding completes exactly one byte; a second
    // flush adds nothing.
    if (pendingBits > 0)
        put(0, 8 - pendingBits);
}

void BlockStats::add(Token t)
{
    literal[t.symbol]++;
    symbols++;
    if (t.symbol >= 256) {
        // t.distance is one less than the real distance: a distance of 6 is held as 5, which has
        // class 3 and 2 extra bits.
        yms32 c = distanceClass(t.distance);
        distance[c]++;
        extraBits += ymu64(c > 0 ? c - 1 : 0);
    }
}

void Code::build(const ymu32* freq, yms32 symbolCount)
{
    count = symbolCount;
    yms32 used = buildCodeLengths(freq, symbolCount, maxCodeLength, lengths);
    // With no symbol in use, as for the distances of a block of literals alone, symbol stays 0 and
    // the code is sent as the single symbol 0.
    single = used < 2;
    symbol = 0;
    if (single) {
        for (yms32 s = 0; s < symbolCount; s++) {
            if (freq[s] != 0)
                symbol = ymu16(s);
        }
    }
}

namespace {

yms32 sentLengths(const Code& code)
{
    // Zero lengths at the end are left out, so the last length sent is never 0. A single code
    // gives 0.
    yms32 n = code.count;
    while (n > 0 && code.lengths[n - 1] == 0)
        n--;
    return n;
}

// Bits of a small code's lengths: 3 for 0..6, len - 3 for 7 and more.
yms32 lengthFieldBits(yms32 len) { return len < 7 ? 3 : len - 3; }

// The size of what writeAuxCode sends. Once specialIndex lengths are out, a 2-bit field tells how
// many zero lengths, 3 at most, are skipped; an index of -1 never matches, so the distance code
// has no such field.
ymu64 auxCodeBits(const Code& code, yms32 countBits, yms32 specialIndex)
{
    if (code.single)
        return ymu64(2 * countBits);
    yms32 n = sentLengths(code);
    ymu64 bits = ymu64(countBits);
    for (yms32 i = 0; i < n;) {
        bits += ymu64(lengthFieldBits(code.lengths[i]));
        i++;
        if (i == specialIndex) {
            bits += 2;
            for (yms32 z = 0; z < 3 && i < n && code.lengths[i] == 0; z++)
                i++;
        }
    }
    return bits;
}

} // namespace

BlockPlan::BlockPlan(const BlockStats& stats) : symbolCount(stats.symbols), totalBits(16)
{
    literalCode.build(stats.literal, literalCount);
    distanceCode.build(stats.distance, distanceCount);

    ymu32 lengthFreq[codeLengthCount] = {};
    if (!literalCode.single) {
        // Literal lengths as code-length symbols: 3..18 for lengths 1..16, and runs of zeros
        // as 0 (one), 1 (3 to 18, 4 extra bits) or 2 (20 to 531, 9 extra bits).
        yms32 n = sentLengths(literalCode);
        lengthItems.reserve(size_t(n));
        for (yms32 i = 0; i < n;) {
            if (literalCode.lengths[i] != 0) {
                lengthItems.push_back({ymu8(literalCode.lengths[i] + 2), 0});
                i++;
                continue;
            }
            // The run cannot reach the end of the lengths, because sentLengths stopped at one that
            // is not 0.
            yms32 k = 0;
            while (i + k < n && literalCode.lengths[i + k] == 0)
                k++;
            i += k;
            if (k <= 2) {
                for (yms32 z = 0; z < k; z++)
                    lengthItems.push_back({0, 0});
            } else if (k <= 18) {
                lengthItems.push_back({1, ymu16(k - 3)});
            } else if (k == 19) {
                // A run of 19 falls between the two run symbols, so it goes as one zero and a run
                // of 18 (15 + 3).
                lengthItems.push_back({0, 0});
                lengthItems.push_back({1, 15});
            } else {
                lengthItems.push_back({2, ymu16(k - 20)});
            }
        }
        for (const LengthItem& item : lengthItems)
            lengthFreq[item.symbol]++;
    }
    // When the literal code is single there are no items, and this becomes the single symbol 0,
    // sent in 10 bits.
    lengthCode.build(lengthFreq, codeLengthCount);

    totalBits += auxCodeBits(lengthCode, 5, 3);
    if (literalCode.single) {
        totalBits += 18;
    } else {
        totalBits += 9;
        for (const LengthItem& item : lengthItems)
            totalBits += ymu64(lengthCode.bitsOf(item.symbol) + (item.symbol == 1 ? 4 : 0) +
                               (item.symbol == 2 ? 9 : 0));
    }
    totalBits += auxCodeBits(distanceCode, distanceCountBits, -1);
    for (yms32 s = 0; s < literalCount; s++)
        totalBits += ymu64(stats.literal[s]) * ymu64(literalCode.bitsOf(s));
    for (yms32 s = 0; s < distanceCount; s++)
        totalBits += ymu64(stats.distance[s]) * ymu64(distanceCode.bitsOf(s));
    totalBits += stats.extraBits;
}

void BlockPlan::writeAuxCode(BitWriter& out, const Code& code, yms32 countBits,
                             yms32 specialIndex)
{
    if (code.single) {
        out.put(0, countBits);
        out.put(code.symbol, countBits);
        return;
    }
    yms32 n = sentLengths(code);
    out.put(ymu32(n), countBits);
    for (yms32 i = 0; i < n;) {
        // Lengths from 7 are sent in unary: 7 goes as 1110, 16 as twelve ones and a zero.
        yms32 len = code.lengths[i];
        if (len < 7)
            out.put(ymu32(len), 3);
        else
            out.put(((1u << (len - 4)) - 1) << 1, len - 3); // len - 4 ones, then a zero
        i++;
        if (i == specialIndex) {
            yms32 z = 0;
            while (z < 3 && i < n && code.lengths[i] == 0) {
                z++;
                i++;
            }
            out.put(ymu32(z), 2);
        }
    }
}

void BlockPlan::write(BitWriter& out, const Token* tokens, size_t count) const
{
    ymu16 literalCodes[literalCount], distanceCodes[distanceCount], lengthCodes[codeLengthCount];
    canonicalCodes(literalCode.lengths, literalCount, literalCodes);
    canonicalCodes(distanceCode.lengths, distanceCount, distanceCodes);
    canonicalCodes(lengthCode.lengths, codeLengthCount, lengthCodes);
    out.put(symbolCount, 16);
    writeAuxCode(out, lengthCode, 5, 3);
    if (literalCode.single) {
        out.put(0, 9);
        out.put(literalCode.symbol, 9);
    } else {
        out.put(ymu32(sentLengths(literalCode)), 9);
        for (const LengthItem& item : lengthItems) {
            // A single length code sends no bits per item, as when 256 literals all have length 8.
            if (!lengthCode.single)
                out.put(lengthCodes[item.symbol], lengthCode.lengths[item.symbol]);
            if (item.symbol == 1)
                out.put(item.extra, 4);
            else if (item.symbol == 2)
                out.put(item.extra, 9);
        }
    }
    writeAuxCode(out, distanceCode, distanceCountBits, -1);
    for (size_t i = 0; i < count; i++) {
        Token t = tokens[i];
        if (!literalCode.single)
            out.put(literalCodes[t.symbol], literalCode.lengths[t.symbol]);
        if (t.symbol < 256)
            continue;
        yms32 c = distanceClass(t.distance);
        if (!distanceCode.single)
            out.put(distanceCodes[c], distanceCode.lengths[c]);
        // The class already tells the top bit, so the bits below it are sent: 5 has class 3 and
        // sends 5 - 4 = 1 in 2 bits. Classes 0 and 1 stand for one value each and need none.
        if (c > 1)
            out.put(t.distance - (1u << (c - 1)), c - 1);
    }
}

} // namespace ym::lh5

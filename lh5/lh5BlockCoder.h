// The packer's side of an LH5 block: symbol statistics, the three codes made from them, the
// exact size of the block in bits and its bit-exact writing.
#ifndef YM_LH5_LH5BLOCKCODER_H
#define YM_LH5_LH5BLOCKCODER_H

#include <stddef.h>

#include <vector>

#include "lh5/lhMethods.h"
#include "ymTypes.h"

namespace ym::lh5 {

// The packer writes -lh5-.
enum : yms32 {
    windowSize = Lh5Method::windowSize,
    distanceCount = Lh5Method::distanceCount,
    distanceCountBits = Lh5Method::distanceCountBits,
};

// One decoded unit: a literal byte (symbol 0..255, distance unused) or a match of
// symbol - 253 bytes whose distance is distance + 1.
struct Token {
    ymu16 symbol;
    ymu16 distance;
};

inline Token literalToken(ymu8 byte) { return Token{byte, 0}; }
inline Token matchToken(yms32 length, yms32 distance)
{
    return Token{ymu16(length + 253), ymu16(distance - 1)};
}
inline yms32 tokenLength(Token t) { return t.symbol < 256 ? 1 : t.symbol - 253; }

// Distance class of distance - 1: 0 for 0, else its bit length; the class is followed by
// class - 1 extra bits.
inline yms32 distanceClass(ymu32 d)
{
    yms32 c = 0;
    while (d != 0) {
        c++;
        d >>= 1;
    }
    return c;
}

// Most significant bit first, as the depacker reads.
class BitWriter {
public:
    void put(ymu32 value, yms32 bits);
    void flush(); // pads the last byte with zero bits
    std::vector<ymu8> bytes;

private:
    ymu64 pending = 0;
    yms32 pendingBits = 0;
};

struct BlockStats {
    ymu32 literal[literalCount] = {};
    ymu32 distance[distanceCount] = {};
    ymu64 extraBits = 0;
    ymu32 symbols = 0;
    void add(Token t);
};

// A code as the block sends it: a single symbol that costs no bits (count field 0), or lengths
// (the canonical codes follow from them when the block is written).
struct Code {
    yms32 count = 0;
    bool single = true;
    ymu16 symbol = 0;
    ymu8 lengths[literalCount] = {};
    void build(const ymu32* freq, yms32 symbolCount);
    yms32 bitsOf(yms32 s) const { return single ? 0 : lengths[s]; }
};

// The three codes of a block and the run-length coded literal lengths.
class BlockPlan {
public:
    explicit BlockPlan(const BlockStats& stats);
    ymu64 bits() const { return totalBits; }
    void write(BitWriter& out, const Token* tokens, size_t count) const;
    const Code& literals() const { return literalCode; }
    const Code& distances() const { return distanceCode; }

private:
    struct LengthItem {
        ymu8 symbol; // code-length symbol 0..18
        ymu16 extra; // run length field of symbols 1 and 2
    };
    static void writeAuxCode(BitWriter& out, const Code& code, yms32 countBits,
                             yms32 specialIndex);

    ymu32 symbolCount;
    Code literalCode;
    Code distanceCode;
    Code lengthCode;
    std::vector<LengthItem> lengthItems;
    ymu64 totalBits;
};

} // namespace ym::lh5

#endif

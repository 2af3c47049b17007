#include "lh5/crc16.h"

#include <string.h>

namespace {

// tables[0] is the byte-at-a-time table; tables[k][i] is the CRC of byte i followed by k zero
// bytes, so eight bytes are folded in with eight lookups and no dependency between them.
struct Crc16Tables {
    ymu16 entry[8][256];
    constexpr Crc16Tables() : entry()
    {
        for (ymu32 i = 0; i < 256; i++) {
            ymu32 r = i;
            for (int bit = 0; bit < 8; bit++)
                r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
            entry[0][i] = ymu16(r);
        }
        for (int k = 1; k < 8; k++)
            for (ymu32 i = 0; i < 256; i++)
                entry[k][i] = ymu16((entry[k - 1][i] >> 8) ^ entry[0][entry[k - 1][i] & 0xFF]);
    }
};

// Built at compile time, so the CRC is usable from any static initialiser.
constexpr Crc16Tables crcTables;

} // namespace

ymu16 crc16(const ymu8* data, ymu32 size, ymu16 crc)
{
    const auto& t = crcTables.entry;
    ymu32 i = 0;
    for (; i + 8 <= size; i += 8) {
        // One load for the eight bytes (first byte lowest) leaves the load ports to the tables.
        ymu64 w;
        memcpy(&w, data + i, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = __builtin_bswap64(w);
#endif
        ymu32 x = crc ^ ymu32(w & 0xFFFF);
        crc = ymu16(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF] ^
                    t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^ t[1][(w >> 48) & 0xFF] ^
                    t[0][w >> 56]);
    }
    for (; i < size; i++)
        crc = ymu16(t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

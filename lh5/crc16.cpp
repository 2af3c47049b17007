#include "lh5/crc16.h"

namespace {

struct Crc16Table {
    ymu16 entry[256];
    constexpr Crc16Table() : entry()
    {
        for (ymu32 i = 0; i < 256; i++) {
            ymu32 r = i;
            for (int bit = 0; bit < 8; bit++)
                r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
            entry[i] = ymu16(r);
        }
    }
};

// Built at compile time, so the CRC is usable from any static initialiser.
constexpr Crc16Table crcTable;

} // namespace

ymu16 crc16(const ymu8* data, ymu32 size, ymu16 crc)
{
    for (ymu32 i = 0; i < size; i++)
        crc = ymu16(crcTable.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

#include "lh5/crc16.h"

#include <string.h>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define YM_CRC16_CLMUL 1
#endif

namespace ym {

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

ymu16 crc16Tables(const ymu8* data, ymu32 size, ymu16 crc)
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

#if YM_CRC16_CLMUL

// Folding with carry-less multiplication, for processors that have it.
//
// The CRC of a message M (first bit the highest power) is M(x) * x^16 mod P(x), with
// P = x^16 + x^15 + x^2 + 1. A 16-byte block B followed by D more bits of message may be
// replaced by any polynomial congruent to B * x^D modulo P, laid over the next block: with
// B = h * x^64 + l (two 64-bit halves), h * (x^(D+64) mod P) + l * (x^D mod P) is one, 80 bits
// at most. So the message is folded 16 bytes at a time, four blocks side by side, down to a
// last block whose CRC, continued over the bytes that follow it, the tables then give.
//
// The bits arrive reflected: a block loaded little-endian holds its highest power in bit 0. A
// carry-less product of two reflected factors comes out one place short of a reflected product,
// which is made good by multiplying with x^(n - 1) mod P in place of x^n mod P.

// x^n mod P, P written with its x^16 term: 0x18005.
constexpr ymu32 xPowerModP(ymu32 n)
{
    ymu32 r = 1;
    for (ymu32 i = 0; i < n; i++) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x18005;
    }
    return r;
}

// A remainder (degree 15 at most) as a reflected 64-bit factor: the x^0 term in bit 63.
constexpr ymu64 reflected64(ymu32 r)
{
    ymu64 v = 0;
    for (int j = 0; j < 16; j++)
        if (r & (1u << j))
            v |= ymu64(1) << (63 - j);
    return v;
}

// The factors that carry a block over distance bits: the low lane multiplies the block's high
// powers (h), the high lane its low powers (l).
struct FoldFactors {
    ymu64 low;
    ymu64 high;
};

constexpr FoldFactors foldOver(ymu32 distance)
{
    return {reflected64(xPowerModP(distance + 63)), reflected64(xPowerModP(distance - 1))};
}

constexpr FoldFactors fold128 = foldOver(128);
constexpr FoldFactors fold512 = foldOver(512);

__attribute__((target("sse2,pclmul"))) inline __m128i foldInto(__m128i block, __m128i factors,
                                                             __m128i next)
{
    const __m128i h = _mm_clmulepi64_si128(block, factors, 0x00);
    const __m128i l = _mm_clmulepi64_si128(block, factors, 0x11);
    return _mm_xor_si128(_mm_xor_si128(h, l), next);
}

__attribute__((target("sse2"))) inline __m128i load(const ymu8* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// For size of 64 bytes or more.
__attribute__((target("sse2,pclmul"))) ymu16 crc16Folded(const ymu8* data, ymu32 size,
                                                          ymu16 crc)
{
    // A starting value of the CRC counts as if it were added to the first two bytes.
    __m128i a0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(crc));
    __m128i a1 = load(data + 16), a2 = load(data + 32), a3 = load(data + 48);
    const __m128i by512 = _mm_set_epi64x(yms64(fold512.high), yms64(fold512.low));
    const __m128i by128 = _mm_set_epi64x(yms64(fold128.high), yms64(fold128.low));
    ymu32 i = 64;
    for (; i + 64 <= size; i += 64) {
        a0 = foldInto(a0, by512, load(data + i));
        a1 = foldInto(a1, by512, load(data + i + 16));
        a2 = foldInto(a2, by512, load(data + i + 32));
        a3 = foldInto(a3, by512, load(data + i + 48));
    }
    a1 = foldInto(a0, by128, a1);
    a2 = foldInto(a1, by128, a2);
    a3 = foldInto(a2, by128, a3);
    for (; i + 16 <= size; i += 16)
        a3 = foldInto(a3, by128, load(data + i));
    alignas(16) ymu8 last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), a3);
    return crc16Tables(data + i, size - i, crc16Tables(last, 16, 0));
}

bool hasCarrylessMultiply()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    }();
    return has;
}

#endif

} // namespace

ymu16 crc16(const ymu8* data, ymu32 size, ymu16 crc)
{
#if YM_CRC16_CLMUL
    // Below a few hundred bytes the tables are as quick.
    if (size >= 256 && hasCarrylessMultiply())
        return crc16Folded(data, size, crc);
#endif
    return crc16Tables(data, size, crc);
}

} // namespace ym

#include "chip/DcAdjuster.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ym {

void DcAdjuster::reset()
{
    memset(ring, 0, sizeof(ring));
    pos = 0;
    sum = 0;
}

void DcAdjuster::removeLevel(const yms32* mixed, ymsample* y, yms32 count)
{
    remove<false>(mixed, y, count);
}

void DcAdjuster::removeLevelClipped(const yms32* mixed, ymsample* y, yms32 count)
{
    remove<true>(mixed, y, count);
}

template <bool clip>
void DcAdjuster::remove(const yms32* mixed, ymsample* y, yms32 count)
{
    // The chunk lies inside one turn of the ring, so the values it replaces are all from
    // before it, and the running sum after sample i is the sum before the chunk plus the
    // prefix sum of (new - old) up to i. sum / 512 truncates toward zero.
    yms32* slots = ring + pos;
    yms32 total = sum;
    yms32 i = 0;
#if defined(__SSE2__)
    // Four samples at a time: the prefix sum in two shifted adds, the carry of the last lane
    // into the next four.
    __m128i carry = _mm_set1_epi32(total);
    for (; i + 4 <= count; i += 4) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + i));
        __m128i d = _mm_sub_epi32(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + i), m);
        d = _mm_add_epi32(d, _mm_slli_si128(d, 4));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 8));
        const __m128i sums = _mm_add_epi32(d, carry);
        carry = _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i bias = _mm_srli_epi32(_mm_srai_epi32(sums, 31), 23);   // 511 if negative
        const __m128i level = _mm_srai_epi32(_mm_add_epi32(sums, bias), 9);
        // A mono y fits 16 bits, so the saturating pack keeps it as it is; a stereo side's is
        // clipped by it, as the scalar loop below clips it.
        const __m128i v = _mm_sub_epi32(m, level);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y + i), _mm_packs_epi32(v, v));
    }
    total = _mm_cvtsi128_si32(carry);
#endif
    for (; i < count; i++) {
        const yms32 m = mixed[i];
        total += m - slots[i];
        slots[i] = m;
        const yms32 v = m - total / ringSize;
        y[i] = ymsample(clip ? (v < -32768 ? -32768 : v > 32767 ? 32767 : v) : v);
    }
    sum = total;
    pos = (pos + count) & (ringSize - 1);
}

} // namespace ym

#include "formats/frameOrder.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define YM_FRAME_ORDER_SSE2 1
#endif

namespace ym {

namespace {

// Frame by frame: the writes run straight through the new buffer while the reads walk the
// planes side by side, which keeps both in the cache far better than plane by plane.
template <size_t width>
void gatherFrames(ymu8* ordered, const ymu8* planes, size_t first, size_t frames)
{
    ordered += first * width;
    for (size_t i = first; i < frames; i++, ordered += width)
        for (size_t j = 0; j < width; j++)
            ordered[j] = planes[j * frames + i];
}

void gatherFrames(ymu8* ordered, const ymu8* planes, size_t frames, size_t width)
{
    for (size_t i = 0; i < frames; i++)
        for (size_t j = 0; j < width; j++)
            ordered[i * width + j] = planes[j * frames + i];
}

#if YM_FRAME_ORDER_SSE2

// Sixteen frames of 16 bytes at a time: one 16-byte load from each plane, a 16 x 16 byte
// transpose in four rounds of unpacking (bytes, then pairs, fours and eights), and sixteen
// 16-byte stores of whole frames. Returns the number of frames done, a multiple of 16.
size_t transposeFrames16(ymu8* ordered, const ymu8* planes, size_t frames)
{
    size_t i = 0;
    for (; i + 16 <= frames; i += 16) {
        __m128i a[16], b[16];
        for (int j = 0; j < 16; j++)
            a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes + j * frames + i));
        // b[2k] and b[2k + 1]: planes 2k and 2k + 1 paired, frames 0-7 and 8-15.
        for (int k = 0; k < 8; k++) {
            b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
            b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
        }
        // a[4q + m]: planes 4q to 4q + 3 of frames 4m to 4m + 3.
        for (int q = 0; q < 4; q++) {
            const __m128i* p = b + 4 * q;
            a[4 * q + 0] = _mm_unpacklo_epi16(p[0], p[2]);
            a[4 * q + 1] = _mm_unpackhi_epi16(p[0], p[2]);
            a[4 * q + 2] = _mm_unpacklo_epi16(p[1], p[3]);
            a[4 * q + 3] = _mm_unpackhi_epi16(p[1], p[3]);
        }
        // b[8h + 2m + r]: planes 8h to 8h + 7 of frames 4m + 2r and 4m + 2r + 1.
        for (int h = 0; h < 2; h++) {
            for (int m = 0; m < 4; m++) {
                b[8 * h + 2 * m] = _mm_unpacklo_epi32(a[8 * h + m], a[8 * h + 4 + m]);
                b[8 * h + 2 * m + 1] = _mm_unpackhi_epi32(a[8 * h + m], a[8 * h + 4 + m]);
            }
        }
        // Frames 2n and 2n + 1: their planes 0-7 from b[n], 8-15 from b[8 + n].
        __m128i* out = reinterpret_cast<__m128i*>(ordered + i * 16);
        for (int n = 0; n < 8; n++) {
            _mm_storeu_si128(out + 2 * n, _mm_unpacklo_epi64(b[n], b[8 + n]));
            _mm_storeu_si128(out + 2 * n + 1, _mm_unpackhi_epi64(b[n], b[8 + n]));
        }
    }
    return i;
}

#endif

} // namespace

void planesToFrames(ymu8* ordered, const ymu8* planes, size_t frames, size_t width)
{
    if (width == 16) {
        size_t done = 0;
#if YM_FRAME_ORDER_SSE2
        done = transposeFrames16(ordered, planes, frames);
#endif
        gatherFrames<16>(ordered, planes, done, frames);
    } else if (width == 14) {
        gatherFrames<14>(ordered, planes, 0, frames);
    } else {
        gatherFrames(ordered, planes, frames, width);
    }
}

} // namespace ym

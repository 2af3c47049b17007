// The bodies of the chip's vector passes (chip/renderPasses.h), written once for a width of W
// 32-bit lanes and built by each form's translation unit with its own instructions. Everything
// here has internal linkage, so no form's code can stand in for another's at link time.
//
// The mix and the DC removal run fused, 2W samples at a time in 16-bit lanes, in the order of
// the per-sample loop: the tone phases (32 bits) are W lanes apart and their square waves
// packed into 16-bit masks; the channels' terms and their sum stay in 16 bits (a mono mix is
// at most 32,766, a stereo side at most 49,149); the running sum of the DC ring is a prefix
// sum in 32-bit lanes of pairs of samples plus the last lane of the vector before. A chunk
// ends with one vector of which only the first lanes count. The low-pass filter follows over
// the chunk's samples, reading each sample's neighbours from memory. Requests shorter than a
// vector go one sample at a time.
#ifndef YM_CHIP_RENDER_KERNELS_H
#define YM_CHIP_RENDER_KERNELS_H

#include <string.h>

#include <type_traits>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chip/renderPasses.h"

namespace ym {
namespace {

// Four lanes where the target's base instructions have vectors: SSE2 on x86-64, the
// WebAssembly build's SIMD, NEON.
#if defined(__SSE2__) || defined(__wasm_simd128__) || defined(__ARM_NEON)
#define YM_RENDER_FOUR_LANES 1
#endif

// W 32-bit lanes (S, U) and 2W 16-bit lanes (P signed, Q unsigned) of one vector. The tone
// phases of 2W samples are two vectors a and b, b four samples after a; toneIota gives the
// sample of each lane of a, so that the masks of a and b pack into the samples' order.
template <int W>
struct Lanes;
#if defined(YM_RENDER_FOUR_LANES)
template <>
struct Lanes<4> {
    typedef yms32 S __attribute__((vector_size(16)));
    typedef ymu32 U __attribute__((vector_size(16)));
    typedef ymsample P __attribute__((vector_size(16)));
    typedef ymu16 Q __attribute__((vector_size(16)));
    static constexpr S iota = {0, 1, 2, 3};
    static constexpr S toneIota = iota;
    // The last lane in every lane; the prefix sum of the lanes; two vectors as 16-bit lanes,
    // a's first (saturating: pack), in toneIota's order and saturating too, so that masks of 0
    // or -1 stay and any value keeps its sign (packMasks); lane k of d's pairs of lanes summed
    // (2k and 2k + 1); the high halves of the 16-bit products; the samples (clipped to 16
    // bits) of even and odd lanes; the samples of two sides in pairs.
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    static __m128i m(S v) { return __m128i(v); }
    static __m128i m(P v) { return __m128i(v); }
    static S last(S v) { return S(_mm_shuffle_epi32(m(v), 0xFF)); }
    static S prefixSum(S v)
    {
        v += S(_mm_slli_si128(m(v), 4));
        return v + S(_mm_slli_si128(m(v), 8));
    }
    static P pack(S a, S b) { return P(_mm_packs_epi32(m(a), m(b))); }
    static P packMasks(S a, S b) { return pack(a, b); }
    static S pairSums(P d) { return S(_mm_madd_epi16(m(d), _mm_set1_epi16(1))); }
    static P mulHigh(P a, P b) { return P(_mm_mulhi_epi16(m(a), m(b))); }
    static P interleave(S even, S odd)
    {
        const __m128i p = _mm_packs_epi32(m(even), m(odd));
        return P(_mm_unpacklo_epi16(p, _mm_shuffle_epi32(p, 0xEE)));
    }
    static void storePairs(ymsample* to, P left, P right)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(m(left), m(right)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi16(m(left), m(right)));
    }
#else
    static S last(S v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3); }
    static S prefixSum(S v)
    {
        v += __builtin_shufflevector(S{}, v, 0, 4, 5, 6);
        return v + __builtin_shufflevector(S{}, v, 0, 0, 4, 5);
    }
#if defined(__wasm_simd128__)
    static P pack(S a, S b) { return P(wasm_i16x8_narrow_i32x4(v128_t(a), v128_t(b))); }
    static P packMasks(S a, S b) { return pack(a, b); }
    static S pairSums(P d) { return S(wasm_i32x4_dot_i16x8(v128_t(d), wasm_i16x8_splat(1))); }
    static P mulHigh(P a, P b)
    {
        const v128_t lo = wasm_i32x4_extmul_low_i16x8(v128_t(a), v128_t(b));
        const v128_t hi = wasm_i32x4_extmul_high_i16x8(v128_t(a), v128_t(b));
        return P(wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15));
    }
    static P interleave(S even, S odd)
    {
        const P p = P(wasm_i16x8_narrow_i32x4(v128_t(even), v128_t(odd)));
        return __builtin_shufflevector(p, p, 0, 4, 1, 5, 2, 6, 3, 7);
    }
#else
    typedef yms32 S8 __attribute__((vector_size(32)));
    static S saturate(S v)
    {
        const S lo = S{} - 32768, hi = S{} + 32767;
        return v < lo ? lo : v > hi ? hi : v;
    }
    static P pack(S a, S b)
    {
        return __builtin_convertvector(
            __builtin_shufflevector(saturate(a), saturate(b), 0, 1, 2, 3, 4, 5, 6, 7), P);
    }
    static P packMasks(S a, S b) { return pack(a, b); }
    static S pairSums(P d) { return ((S(d) << 16) >> 16) + (S(d) >> 16); }
    static P mulHigh(P a, P b)
    {
        return __builtin_convertvector(
            (__builtin_convertvector(a, S8) * __builtin_convertvector(b, S8)) >> 16, P);
    }
    static P interleave(S even, S odd)
    {
        return __builtin_convertvector(
            __builtin_shufflevector(saturate(even), saturate(odd), 0, 4, 1, 5, 2, 6, 3, 7), P);
    }
#endif
    static void storePairs(ymsample* to, P left, P right)
    {
        const P lo = __builtin_shufflevector(left, right, 0, 8, 1, 9, 2, 10, 3, 11);
        const P hi = __builtin_shufflevector(left, right, 4, 12, 5, 13, 6, 14, 7, 15);
        memcpy(to, &lo, sizeof lo);
        memcpy(to + 8, &hi, sizeof hi);
    }
#endif
};
#endif
#if defined(__AVX2__)
template <>
struct Lanes<8> {
    typedef yms32 S __attribute__((vector_size(32)));
    typedef ymu32 U __attribute__((vector_size(32)));
    typedef ymsample P __attribute__((vector_size(32)));
    typedef ymu16 Q __attribute__((vector_size(32)));
    static constexpr S iota = {0, 1, 2, 3, 4, 5, 6, 7};
    // The packs work within each half of 128 bits.
    static constexpr S toneIota = {0, 1, 2, 3, 8, 9, 10, 11};
    static __m256i m(S v) { return __m256i(v); }
    static __m256i m(P v) { return __m256i(v); }
    static S last(S v) { return S(_mm256_permutevar8x32_epi32(m(v), _mm256_set1_epi32(7))); }
    // Within each half, then the low half's last lane into the upper half.
    static S prefixSum(S v)
    {
        __m256i x = m(v);
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
        const __m256i low = _mm256_shuffle_epi32(x, 0xFF);
        return S(_mm256_add_epi32(x, _mm256_permute2x128_si256(low, low, 0x08)));
    }
    static P packMasks(S a, S b) { return P(_mm256_packs_epi32(m(a), m(b))); }
    static S pairSums(P d) { return S(_mm256_madd_epi16(m(d), _mm256_set1_epi16(1))); }
    static P mulHigh(P a, P b) { return P(_mm256_mulhi_epi16(m(a), m(b))); }
    static P interleave(S even, S odd)
    {
        const __m256i p = _mm256_packs_epi32(m(even), m(odd));
        return P(_mm256_unpacklo_epi16(p, _mm256_shuffle_epi32(p, 0xEE)));
    }
    static void storePairs(ymsample* to, P left, P right)
    {
        const __m256i lo = _mm256_unpacklo_epi16(m(left), m(right));
        const __m256i hi = _mm256_unpackhi_epi16(m(left), m(right));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
};
#endif

// The values of a chunk's arrays (chip/renderPasses.h): a chunk and the room past its end.
constexpr int chunkRoom = 256 + 32;

// What a channel reads as its noise when it hears none: all ones, which leave its level.
struct AllOnes {
    constexpr AllOnes() : of()
    {
        for (int i = 0; i < chunkRoom; i++)
            of[i] = 0xFFFF;
    }
    alignas(32) ymu16 of[chunkRoom];
};
constexpr AllOnes allOnes;

template <class V, class T>
inline V loadLanes(const T* p)
{
    V v;
    memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class T>
inline void storeLanes(T* p, V v)
{
    memcpy(p, &v, sizeof v);
}

// 0xFFFFFFFF while bit 31 of a phase is set, else 0: the high half of a square wave.
inline ymu32 highHalf(ymu32 phase)
{
    return ymu32(yms32(phase) >> 31);
}

inline yms32 clip16(yms32 v)
{
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

// The filter of one value against its history, which moves on; unfiltered, y itself.
template <bool filtered>
inline yms32 filterOne(yms32 y, yms32& prevPrev, yms32& prev)
{
    if (!filtered)
        return y;
    const yms32 r = (prev >> 1) + (y >> 2) + (prevPrev >> 2);
    prevPrev = prev;
    prev = y;
    return r;
}

// The vector state of one side: the carry of the prefix sum (the ring's sum in every lane) and
// the last 2W samples after the DC removal (the filter's history in their top two).
template <int W>
struct SideLanes {
    typedef Lanes<W> L;
    typedef typename L::S S;
    typedef typename L::U U;
    typedef typename L::P P;
    typedef typename L::Q Q;
    S carry;

    explicit SideLanes(const OutputSide& side) : carry(S{} + side.sum) {}
    void end(OutputSide& side) const { side.sum = carry[0]; }
    // Every value the ring holds is 0 or more (the mix is a sum of levels; a side adds at most
    // its outer channels' difference in 256ths of 256) and below 2^16, so its sum is too and
    // stays below 2^25: the division by 512 that truncates toward zero is a shift, and each
    // sample's level fits 16 bits. The carry moves on by the vector's total, which does not
    // wait for the carry: one addition a vector on the chain from one vector to the next.
    //
    // 2W mono values m (at most 32,766, so that each less the value it replaces fits 16 bits)
    // at slots, less their levels. Partial, only the lanes of keep: the others rewrite the
    // values they find, which adds nothing to the sum.
    template <bool partial = false>
    P removeLevel(ymu16* slots, Q m, Q keep = Q{})
    {
        const Q old = loadLanes<Q>(slots);
        if (partial)
            m = (m & keep) | (old & ~keep);
        const P d = P(m - old);
        storeLanes(slots, m);
        const S pairs = L::prefixSum(L::pairSums(d));
        const S sumsOdd = pairs + carry;
        carry += L::last(pairs);
        const U levels = (U(sumsOdd - (S(d) >> 16)) >> 9) | ((U(sumsOdd) >> 9) << 16);
        return P(m - Q(levels));
    }
    // The same for any values, less their levels clipped to 16 bits.
    template <bool partial = false>
    P removeLevelClipped(ymu16* slots, Q v, Q keep = Q{})
    {
        const U old = U(loadLanes<Q>(slots));
        if (partial)
            v = (v & keep) | (Q(old) & ~keep);
        storeLanes(slots, v);
        const U even = U(v) & 0xFFFFu, odd = U(v) >> 16;
        const S dOdd = S(odd - (old >> 16));
        const S pairs = L::prefixSum(S(even - (old & 0xFFFFu)) + dOdd);
        const S sumsOdd = pairs + carry;
        carry += L::last(pairs);
        return L::interleave(S(even) - ((sumsOdd - dOdd) >> 9), S(odd) - (sumsOdd >> 9));
    }
};

// The lanes below n, as masks.
template <int W>
typename Lanes<W>::Q lanesBelow(yms32 n)
{
    typename Lanes<W>::Q below;
    for (int k = 0; k < 2 * W; k++)
        below[k] = k < n ? 0xFFFF : 0;
    return below;
}

// The last n (below 2W) of count samples from a vector of them.
template <class V>
inline void storePart(ymsample* to, V v, yms32 n)
{
    memcpy(to, &v, size_t(n) * sizeof(ymsample));
}

// The samples of a side before the filter, with room before them for its history and after
// them for a whole vector.
template <int W>
struct Unfiltered {
    alignas(32) ymsample of[2 * W + chunkRoom];
    ymsample* start(const OutputSide& side)
    {
        of[2 * W - 2] = ymsample(side.prevPrev);
        of[2 * W - 1] = ymsample(side.prev);
        return of + 2 * W;
    }
    // 2W filtered samples from sample j, their neighbours read from memory; and the history
    // after the first n samples.
    typename Lanes<W>::P filtered(yms32 j) const
    {
        typedef typename Lanes<W>::P P;
        const ymsample* y = of + 2 * W + j;
        return (loadLanes<P>(y - 1) >> 1) + (loadLanes<P>(y) >> 2) + (loadLanes<P>(y - 2) >> 2);
    }
    void end(OutputSide& side, yms32 n) const
    {
        side.prevPrev = of[2 * W + n - 2];
        side.prev = of[2 * W + n - 1];
    }
};

// Whether a channel's term is the same in every sample of the chunk: a fixed level, a tone
// disabled or parked, no noise heard.
inline bool constantTerm(const MixInput& in, int c)
{
    return !in.levels[c] && (in.toneMask[c] != 0 || in.toneStep[c] == 0) &&
           (!in.noise || in.noiseMask[c] == 0xFFFF);
}

// One sample's terms, for the samples after the last whole vector and the constant ones.
inline void termsOne(const MixInput& in, yms32 i, ymu32 out[3])
{
    const ymu32 n = in.noise ? ymu32(in.noise[i]) : 0xFFFFu;
    for (int c = 0; c < 3; c++)
        out[c] = (highHalf(in.tonePos[c] + ymu32(i) * in.toneStep[c]) | in.toneMask[c]) &
                 (n | in.noiseMask[c]) & ymu32(in.levels[c] ? in.levels[c][i] : in.level[c]);
}

// The mix of 2W samples from sample i, of the channels whose terms change (bit c of V; the
// others add constants), and the first channel's term less the third one's; the phases move
// on by 2W samples. Branch-free: each channel ANDs its square with two arrays, its noise (all
// ones when it hears none) and its levels (its fixed level filled in for the chunk); a
// disabled tone stands in its high half.
template <int W, int V>
struct MixLanes {
    typedef Lanes<W> L;
    typedef typename L::U U;
    typedef typename L::S S;
    typedef typename L::P P;
    typedef typename L::Q Q;
    static constexpr bool varies(int c) { return (V >> c) & 1; }
    U pos[3], toB[3], toNext[3];
    Q constantSum;
    Q constantDiff;
    const ymu16* __restrict noise[3];
    const ymu16* __restrict levels[3];

    // fill: room for the fixed levels of a chunk, apart so that the lanes stay in registers.
    MixLanes(const MixInput& in, yms32 count, ymu16 (*fill)[chunkRoom])
    {
        ymu32 t[3];
        termsOne(in, 0, t);
        ymu32 sum = 0;
        yms32 diff = 0;
        for (int c = 0; c < 3; c++) {
            if (!varies(c)) {
                sum += t[c];
                diff += c == 0 ? yms32(t[c]) : c == 2 ? -yms32(t[c]) : 0;
                pos[c] = toB[c] = toNext[c] = U{};   // unused
                noise[c] = levels[c] = nullptr;
                continue;
            }
            const bool toneOff = in.toneMask[c] != 0;
            pos[c] = toneOff ? U{} + 0x80000000u
                             : U(L::toneIota) * in.toneStep[c] + in.tonePos[c];
            toB[c] = U{} + (toneOff ? 0 : 4 * in.toneStep[c]);
            toNext[c] = U{} + (toneOff ? 0 : ymu32(2 * W) * in.toneStep[c]);
            noise[c] = in.noise && in.noiseMask[c] == 0 ? in.noise : allOnes.of;
            if (in.levels[c]) {
                levels[c] = in.levels[c];
            } else {
                const Q l = Q{} + ymu16(in.level[c]);
                for (yms32 k = 0; k < count; k += 2 * W)
                    storeLanes(fill[c] + k, l);
                levels[c] = fill[c];
            }
        }
        constantSum = Q{} + ymu16(sum);
        constantDiff = Q{} + ymu16(diff);
    }
    // The difference in 16 bits, wrapping: twice any a chunk's samples have fits a signed 16
    // bits, while the lanes of a last vector past the chunk read what its arrays hold there.
    template <bool withDiff>
    Q mix(yms32 i, Q& diff)
    {
        Q sum = constantSum;
        if (withDiff)
            diff = constantDiff;
        for (int c = 0; c < 3; c++) {
            if (!varies(c))
                continue;
            const U a = pos[c];
            const U b = a + toB[c];
            pos[c] = W == 4 ? b + toB[c] : a + toNext[c];
            // The saturating pack keeps each phase's sign.
            const Q t = Q(L::packMasks(S(a), S(b)) >> 15) & loadLanes<Q>(noise[c] + i) &
                        loadLanes<Q>(levels[c] + i);
            sum += t;
            if (withDiff && c == 0)
                diff += t;
            if (withDiff && c == 2)
                diff -= t;
        }
        return sum;
    }
};

// The channels whose terms change, as bits. Built with YM_RENDER_ONE_MIX_FORM (the WebAssembly
// module, where each form is code to download), every channel counts as changing: one form of
// each mix, the general one, which gives the same samples.
inline int variableChannels(const MixInput& in)
{
#if defined(YM_RENDER_ONE_MIX_FORM)
    (void)in;
    return 7;
#else
    int v = 0;
    for (int c = 0; c < 3; c++)
        if (!constantTerm(in, c))
            v |= 1 << c;
    return v;
#endif
}

// call(form) with the form of the mix for the channels whose terms change, form being
// std::integral_constant<int, V> (bits as variableChannels gives them).
template <class Call>
inline yms32 byChangingChannels(const MixInput& in, Call call)
{
    switch (variableChannels(in)) {
#if !defined(YM_RENDER_ONE_MIX_FORM)
    case 0: return call(std::integral_constant<int, 0>{});
    case 1: return call(std::integral_constant<int, 1>{});
    case 2: return call(std::integral_constant<int, 2>{});
    case 3: return call(std::integral_constant<int, 3>{});
    case 4: return call(std::integral_constant<int, 4>{});
    case 5: return call(std::integral_constant<int, 5>{});
    case 6: return call(std::integral_constant<int, 6>{});
#endif
    default: return call(std::integral_constant<int, 7>{});
    }
}

// Whether the first count slots of a ring all hold value.
template <int W>
bool ringHolds(const ymu16* ring, yms32 count, yms32 value)
{
    typedef typename Lanes<W>::Q Q;
    const Q v = Q{} + ymu16(value);
    Q differ = Q{};
    yms32 j = 0;
    for (; j + 2 * W <= count; j += 2 * W)
        differ |= loadLanes<Q>(ring + j) ^ v;
    ymu32 any = 0;
    for (; j < count; j++)
        any |= ymu32(ring[j] ^ ymu16(value));
    for (int k = 0; k < 2 * W; k++)
        any |= differ[k];
    return any == 0;
}

// A steady side: every value of the chunk is the one each ring slot it replaces holds, so no
// difference moves the sum and every sample is the same before the filter, y. The first two
// samples after the filter, and the one every later sample is; the history moves on.
template <bool filtered>
void steadySide(yms32 value, OutputSide& side, yms32 first[2], yms32& rest)
{
    const yms32 y = clip16(value - side.sum / 512);
    first[0] = filterOne<filtered>(y, side.prevPrev, side.prev);
    first[1] = filterOne<filtered>(y, side.prevPrev, side.prev);
    rest = filterOne<filtered>(y, side.prevPrev, side.prev);
}

// n samples of a vector's pattern (n at least 2W).
template <int W>
void fillSamples(ymsample* to, typename Lanes<W>::P v, yms32 n)
{
    yms32 k = 0;
    for (; k + 2 * W <= n; k += 2 * W)
        storeLanes(to + k, v);
    if (k < n)
        storePart(to + k, v, n - k);
}

template <int W, bool filtered, int V>
yms32 mixMonoLanes(const MixInput& in, OutputSide& side, ymsample* out, yms32 count)
{
    if constexpr (V == 0) {
        ymu32 t[3];
        termsOne(in, 0, t);
        const yms32 m = yms32(t[0] + t[1] + t[2]);
        if (ringHolds<W>(side.ring, count, m)) {
            yms32 first[2], rest;
            steadySide<filtered>(m, side, first, rest);
            fillSamples<W>(out, typename Lanes<W>::P{} + ymsample(rest), count);
            out[0] = ymsample(first[0]);
            out[1] = ymsample(first[1]);
            return count;
        }
    }
    alignas(32) ymu16 fill[3][chunkRoom];
    MixLanes<W, V> ch(in, count, fill);
    SideLanes<W> lanes(side);
    Unfiltered<W> before;
    ymu16* __restrict ring = side.ring;
    ymsample* __restrict to = filtered ? before.start(side) : out;
    yms32 i = 0;
    typename Lanes<W>::Q unused;
    for (; i + 2 * W <= count; i += 2 * W)
        storeLanes(to + i, lanes.removeLevel(ring + i, ch.template mix<false>(i, unused)));
    if (i < count) {
        // The rest in one vector of which only the first lanes count.
        const auto y = lanes.template removeLevel<true>(ring + i, ch.template mix<false>(i, unused),
                                                         lanesBelow<W>(count - i));
        if (filtered)
            storeLanes(to + i, y);
        else
            storePart(out + i, y, count - i);
    }
    lanes.end(side);
    if (filtered) {
        yms32 j = 0;
        for (; j + 2 * W <= count; j += 2 * W)
            storeLanes(out + j, before.filtered(j));
        if (j < count)
            storePart(out + j, before.filtered(j), count - j);
        before.end(side, count);
    }
    return count;
}

template <int W, bool filtered>
void mixMonoFiltered(const MixInput& in, OutputSide& side, ymsample* out, yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        if (count >= 2 * W) {
            i = byChangingChannels(in, [&](auto form) {
                return mixMonoLanes<W, filtered, decltype(form)::value>(in, side, out, count);
            });
        }
    }
    OutputSide s = side;
    for (; i < count; i++) {
        ymu32 t[3];
        termsOne(in, i, t);
        const yms32 m = yms32(t[0] + t[1] + t[2]);
        s.sum += m - s.ring[i];
        s.ring[i] = ymu16(m);
        out[i] = ymsample(filterOne<filtered>(m - s.sum / 512, s.prevPrev, s.prev));
    }
    side = s;
}

// Each side is the mix plus its share of the outer channels' difference D, w * D / 256 toward
// minus infinity for the left and -w * D / 256 for the right: the high halves of (-2D or 2D)
// times -128w, which fit 16 bits for every weight up to 256.
template <int W, bool filtered, int V>
yms32 mixStereoLanes(const MixInput& in, yms32 weight, OutputSide& left, OutputSide& right,
                     ymsample* out, yms32 count)
{
    typedef Lanes<W> L;
    typedef typename L::P P;
    typedef typename L::Q Q;
    if constexpr (V == 0) {
        ymu32 t[3];
        termsOne(in, 0, t);
        const yms32 m = yms32(t[0] + t[1] + t[2]);
        const yms32 diff = yms32(t[0]) - yms32(t[2]);
        const yms32 vl = m + ((weight * diff) >> 8), vr = m + ((-weight * diff) >> 8);
        if (ringHolds<W>(left.ring, count, vl) && ringHolds<W>(right.ring, count, vr)) {
            yms32 firstLeft[2], restLeft, firstRight[2], restRight;
            steadySide<filtered>(vl, left, firstLeft, restLeft);
            steadySide<filtered>(vr, right, firstRight, restRight);
            P pairs;
            for (int k = 0; k < 2 * W; k += 2) {
                pairs[k] = ymsample(restLeft);
                pairs[k + 1] = ymsample(restRight);
            }
            fillSamples<W>(out, pairs, 2 * count);
            for (int k = 0; k < 2; k++) {
                out[2 * k] = ymsample(firstLeft[k]);
                out[2 * k + 1] = ymsample(firstRight[k]);
            }
            return count;
        }
    }
    alignas(32) ymu16 fill[3][chunkRoom];
    MixLanes<W, V> ch(in, count, fill);
    SideLanes<W> l(left), r(right);
    const P w = P{} + ymsample(-128 * weight);
    ymu16* __restrict leftRing = left.ring;
    ymu16* __restrict rightRing = right.ring;
    Unfiltered<W> beforeLeft, beforeRight;
    ymsample* __restrict toLeft = beforeLeft.start(left);
    ymsample* __restrict toRight = beforeRight.start(right);
    // The pairs of 2W samples at j, or the first n of them.
    auto storeSides = [out](yms32 j, P yl, P yr, yms32 n) {
        if (n == 2 * W) {
            L::storePairs(out + 2 * j, yl, yr);
        } else {
            ymsample pairs[4 * W];
            L::storePairs(pairs, yl, yr);
            memcpy(out + 2 * j, pairs, size_t(2 * n) * sizeof(ymsample));
        }
    };
    auto step = [&](yms32 at, auto partialLanes, Q keep) {
        constexpr bool partial = decltype(partialLanes)::value;
        Q diff;
        const Q m = ch.template mix<true>(at, diff);
        const Q twice = diff + diff;
        const Q vl = m + Q(L::mulHigh(P(Q{} - twice), w)), vr = m + Q(L::mulHigh(P(twice), w));
        const P yl = l.template removeLevelClipped<partial>(leftRing + at, vl, keep);
        const P yr = r.template removeLevelClipped<partial>(rightRing + at, vr, keep);
        if (filtered) {
            storeLanes(toLeft + at, yl);
            storeLanes(toRight + at, yr);
        } else {
            storeSides(at, yl, yr, partial ? count - at : 2 * W);
        }
    };
    yms32 i = 0;
    for (; i + 2 * W <= count; i += 2 * W)
        step(i, std::false_type{}, Q{});
    if (i < count)
        step(i, std::true_type{}, lanesBelow<W>(count - i));
    l.end(left);
    r.end(right);
    if (filtered) {
        for (yms32 j = 0; j < count; j += 2 * W) {
            storeSides(j, beforeLeft.filtered(j), beforeRight.filtered(j),
                       count - j < 2 * W ? count - j : 2 * W);
        }
        beforeLeft.end(left, count);
        beforeRight.end(right, count);
    }
    return count;
}

template <int W, bool filtered>
void mixStereoFiltered(const MixInput& in, yms32 weight, OutputSide& left, OutputSide& right,
                       ymsample* out, yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        if (count >= 2 * W) {
            i = byChangingChannels(in, [&](auto form) {
                return mixStereoLanes<W, filtered, decltype(form)::value>(in, weight, left, right,
                                                                          out, count);
            });
        }
    }
    OutputSide l = left, r = right;
    for (; i < count; i++) {
        ymu32 t[3];
        termsOne(in, i, t);
        const yms32 m = yms32(t[0] + t[1] + t[2]);
        const yms32 diff = yms32(t[0]) - yms32(t[2]);
        const yms32 vl = m + ((weight * diff) >> 8);
        const yms32 vr = m + ((-weight * diff) >> 8);
        l.sum += vl - l.ring[i];
        l.ring[i] = ymu16(vl);
        r.sum += vr - r.ring[i];
        r.ring[i] = ymu16(vr);
        const yms32 yl = clip16(vl - l.sum / 512);
        const yms32 yr = clip16(vr - r.sum / 512);
        out[2 * i] = ymsample(filterOne<filtered>(yl, l.prevPrev, l.prev));
        out[2 * i + 1] = ymsample(filterOne<filtered>(yr, r.prevPrev, r.prev));
    }
    left = l;
    right = r;
}

template <int W>
void mixMono(const MixInput& in, OutputSide& side, bool filtered, ymsample* out, yms32 count)
{
    if (filtered)
        mixMonoFiltered<W, true>(in, side, out, count);
    else
        mixMonoFiltered<W, false>(in, side, out, count);
}

template <int W>
void mixStereo(const MixInput& in, yms32 weight, OutputSide& left, OutputSide& right,
               bool filtered, ymsample* out, yms32 count)
{
    if (filtered)
        mixStereoFiltered<W, true>(in, weight, left, right, out, count);
    else
        mixStereoFiltered<W, false>(in, weight, left, right, out, count);
}

template <int W>
void sidLevels(ymu16* levels, ymu32 phase, ymu32 step, yms32 high, yms32 low, yms32 count)
{
    const ymu32 flip = ymu32(high ^ low);
    yms32 i = 0;
    if constexpr (W > 1) {
        // 2W at a time, the phases as the tone's are (b four samples after a): the saturating
        // pack keeps their signs, which the 16-bit shift spreads into masks of 0 or -1.
        typedef typename Lanes<W>::S S;
        typedef typename Lanes<W>::U U;
        typedef typename Lanes<W>::P P;
        U a = U(Lanes<W>::toneIota) * step + phase;
        U b = a + 4 * step;
        const U s = U{} + ymu32(2 * W) * step;
        const P flipLanes = P{} + ymsample(flip), lowLanes = P{} + ymsample(low);
        for (; i + 2 * W <= count; i += 2 * W) {
            const P high = Lanes<W>::packMasks(S(a), S(b)) >> 15;
            storeLanes(levels + i, (high & flipLanes) ^ lowLanes);
            a += s;
            b += s;
        }
        phase = a[0];
    }
    for (; i < count; i++) {
        levels[i] = ymu16((highHalf(phase) & flip) ^ ymu32(low));
        phase += step;
    }
}

// Bit k of the toggles: the output before the chunk, toggled where the bit is set.
inline ymu16 toggledOne(const ymu32* toggles, ymu32 before, ymu32 k)
{
    return ymu16(before ^ ((0u - ((toggles[k >> 5] >> (k & 31)) & 1u)) & 0xFFFF));
}

// Sixteen samples a group, in two vectors of eight 16-bit lanes (then one vector), read the 16
// bits from the group's first clock k0 on. Sample n of a group, n * step being q * 65,536 + r,
// sees clock k0 + q, or k0 + q + 1 where the first sample's phase below 16 bits reaches
// 65,536 - r: each lane's bit is 2^q or 2^(q + 1), chosen by one compare. The lanes' q and r
// come once per call.
template <int W>
void noiseFromTogglesByCarries(ymu16* noise, const ymu32* toggles, ymu32 before, ymu32 phase,
                               ymu32 step, yms32 count, yms32& i)
{
    static_assert(W == 4, "two vectors of 16-bit lanes hold a group of 16");
    typedef typename Lanes<W>::S S;
    typedef typename Lanes<W>::U U;
    typedef typename Lanes<W>::P P;
    // 16-bit values in 32-bit lanes, two vectors of them as one vector of 16-bit lanes.
    auto narrow = [](U a, U b) { return Lanes<W>::pack(S(a << 16) >> 16, S(b << 16) >> 16); };
    typedef typename Lanes<W>::Q Q;
    P reach[2], power[2], apart[2];
    for (int v = 0; v < 2; v++) {
        U r[2], q[2];
        for (int h = 0; h < 2; h++) {
            const U n = U(Lanes<W>::iota) * step + ymu32(8 * v + 4 * h) * step;
            // 65,535 - r with the sign flipped, to compare as if unsigned.
            r[h] = (n & 0xFFFF) ^ 0x7FFF;
            q[h] = n >> 16;
        }
        reach[v] = narrow(r[0], r[1]);
        // 2^q as the product of 2^(2^b) over the bits b of q, in 16-bit lanes (no lane shifts
        // by a count of its own on four-lane targets).
        const Q e = Q(narrow(q[0], q[1]));
        const Q p = ((e & 1) + 1) * (((e >> 1) & 1) * 3 + 1) * (((e >> 2) & 1) * 15 + 1) *
                    (((e >> 3) & 1) * 255 + 1);
        power[v] = P(p);
        apart[v] = P(p * 3);   // 2^q XOR 2^(q + 1)
    }
    const ymu8* bytes = reinterpret_cast<const ymu8*>(toggles);
    auto group = [&](int vectors) {
        const ymu32 t0 = phase + ymu32(i) * step, k0 = t0 >> 16;
        ymu32 window;
        memcpy(&window, bytes + (k0 >> 3), 4);
        // The bits where the output is 0: toggled from 0xFFFF, or left at 0.
        const ymsample zeroBits = ymsample(ymu16(~(window >> (k0 & 7)) ^ before));
        const ymsample lowBits = ymsample(ymu16((t0 & 0xFFFF) ^ 0x8000));
        const P zeros = P{} + zeroBits, low = P{} + lowBits;
        for (int v = 0; v < vectors; v++) {
            const P bit = power[v] ^ (P(low > reach[v]) & apart[v]);
            storeLanes(noise + i + 8 * v, P((bit & zeros) == 0));
        }
    };
    for (; i + 16 <= count; i += 16)
        group(2);
    if (i + 8 <= count) {
        group(1);
        i += 8;
    }
}

#if defined(__AVX2__)
// The 256 bits in one register: each lane takes its word by a permute and its bit to the top
// by a shift of its own; the pack of two vectors keeps the tops, spread by a shift of the
// 16-bit lanes.
inline void noiseFromTogglesByPermutes(ymu16* noise, const ymu32* toggles, ymu32 before,
                                       ymu32 phase, ymu32 step, yms32 count, yms32& i)
{
    typedef Lanes<8>::U U;
    // The bits where the output is 0xFFFF: left at it, or toggled from 0.
    const __m256i words = _mm256_xor_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(toggles)),
        _mm256_set1_epi32(before == 0 ? 0 : -1));
    // The phases of a and b (four samples after a), in the packs' order, and their
    // complements' clock bits 0..4 on top: 31 less each bit's place.
    U a = U(Lanes<8>::toneIota) * step + phase;
    U b = a + 4 * step;
    U upA = ~a << 11, upB = ~b << 11;
    const U advance = U{} + 16 * step;
    const U fall = advance << 11;
    for (; i + 16 <= count; i += 16) {
        const __m256i wordA = _mm256_permutevar8x32_epi32(words, __m256i(a >> 21));
        const __m256i wordB = _mm256_permutevar8x32_epi32(words, __m256i(b >> 21));
        const __m256i tops = _mm256_packs_epi32(_mm256_sllv_epi32(wordA, __m256i(upA >> 27)),
                                                _mm256_sllv_epi32(wordB, __m256i(upB >> 27)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise + i), _mm256_srai_epi16(tops, 15));
        a += advance;
        b += advance;
        upA -= fall;
        upB -= fall;
    }
}
#endif

// Sample i has seen clock (phase + i * step) >> 16 (below 256).
template <int W>
void noiseFromToggles(ymu16* noise, const ymu32* toggles, ymu32 before, ymu32 phase, ymu32 step,
                      yms32 count)
{
    yms32 i = 0;
#if defined(__AVX2__)
    if constexpr (W == 8)
        noiseFromTogglesByPermutes(noise, toggles, before, phase, step, count, i);
#endif
    if constexpr (W == 4) {
        noiseFromTogglesByCarries<W>(noise, toggles, before, phase, step, count, i);
    }
    for (; i < count; i++)
        noise[i] = toggledOne(toggles, before, (phase + ymu32(i) * step) >> 16);
}

template <int W>
constexpr RenderPasses passesOfWidth()
{
    return RenderPasses{mixMono<W>, mixStereo<W>, sidLevels<W>,
                        noiseFromToggles<W>};
}

} // namespace
} // namespace ym

#endif

// The bodies of the chip's vector passes (chip/renderPasses.h), written once for a width of W
// 32-bit lanes and built by each form's translation unit with its own instructions. Everything
// here has internal linkage, so no form's code can stand in for another's at link time.
//
// The mix, the DC removal and the low-pass filter run fused, W samples at a time, in the order
// of the per-sample loop: the tone phases are W lanes apart; the running sum of the DC ring is a
// prefix sum across the lanes plus the last lane of the vector before; the filter takes its
// neighbours from the vector before. Each pass ends one sample at a time on what is left.
#ifndef YM_CHIP_RENDER_KERNELS_H
#define YM_CHIP_RENDER_KERNELS_H

#include <string.h>

#if defined(__AVX2__)
#include <immintrin.h>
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

template <int W>
struct Lanes;
#if defined(YM_RENDER_FOUR_LANES)
template <>
struct Lanes<4> {
    typedef yms32 S __attribute__((vector_size(16)));
    typedef ymu32 U __attribute__((vector_size(16)));
    typedef ymsample P __attribute__((vector_size(16)));   // the samples of two vectors
    typedef ymu16 H __attribute__((vector_size(8)));       // one vector's lanes in 16 bits
    static constexpr S iota = {0, 1, 2, 3};
    // The last lane in every lane; lane j from lane j - k of v, zero below k (up); two
    // vectors of values that fit 16 bits as samples (saturating); lane j of samples from lane
    // j - k, or from the samples before for j < k (after); the samples of two sides in pairs.
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    static S last(S v) { return S(_mm_shuffle_epi32(__m128i(v), 0xFF)); }
    static S up1(S v) { return S(_mm_slli_si128(__m128i(v), 4)); }
    static S up2(S v) { return S(_mm_slli_si128(__m128i(v), 8)); }
    static P pack(S a, S b) { return P(_mm_packs_epi32(__m128i(a), __m128i(b))); }
    static P after1(P before, P v)
    {
        return P(_mm_or_si128(_mm_slli_si128(__m128i(v), 2), _mm_srli_si128(__m128i(before), 14)));
    }
    static P after2(P before, P v)
    {
        return P(_mm_or_si128(_mm_slli_si128(__m128i(v), 4), _mm_srli_si128(__m128i(before), 12)));
    }
    static void storePairs(ymsample* to, P left, P right)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_unpacklo_epi16(__m128i(left), __m128i(right)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8),
                         _mm_unpackhi_epi16(__m128i(left), __m128i(right)));
    }
#else
    static S last(S v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3); }
    static S up1(S v) { return __builtin_shufflevector(S{}, v, 0, 4, 5, 6); }
    static S up2(S v) { return __builtin_shufflevector(S{}, v, 0, 0, 4, 5); }
    static P pack(S a, S b)
    {
        const S lo = S{} - 32768, hi = S{} + 32767;
        a = a < lo ? lo : a > hi ? hi : a;
        b = b < lo ? lo : b > hi ? hi : b;
        typedef yms32 S8 __attribute__((vector_size(32)));
        return __builtin_convertvector(S8(__builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7)),
                                       P);
    }
    static P after1(P before, P v)
    {
        return __builtin_shufflevector(before, v, 7, 8, 9, 10, 11, 12, 13, 14);
    }
    static P after2(P before, P v)
    {
        return __builtin_shufflevector(before, v, 6, 7, 8, 9, 10, 11, 12, 13);
    }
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
    typedef ymu16 H __attribute__((vector_size(16)));
    static constexpr S iota = {0, 1, 2, 3, 4, 5, 6, 7};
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
    static P pack(S a, S b)
    {
        return P(_mm256_permute4x64_epi64(_mm256_packs_epi32(m(a), m(b)), 0xD8));
    }
    static P after1(P before, P v)
    {
        const __m256i joint = _mm256_permute2x128_si256(m(before), m(v), 0x21);
        return P(_mm256_alignr_epi8(m(v), joint, 14));
    }
    static P after2(P before, P v)
    {
        const __m256i joint = _mm256_permute2x128_si256(m(before), m(v), 0x21);
        return P(_mm256_alignr_epi8(m(v), joint, 12));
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

// What a channel at a fixed level and the noise, when no channel hears it, read: zeros for
// every sample of a chunk.
alignas(32) const ymu16 noLevels[256] = {};
alignas(32) const ymu16 noNoise[256] = {};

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

// W 16-bit values as 32-bit lanes, and 32-bit lanes that fit 16 bits as 16-bit values.
template <int W>
inline typename Lanes<W>::U loadWide(const ymu16* p)
{
    return __builtin_convertvector(loadLanes<typename Lanes<W>::H>(p), typename Lanes<W>::U);
}

template <int W>
inline void storeNarrow(ymu16* p, typename Lanes<W>::U v)
{
    storeLanes(p, __builtin_convertvector(v, typename Lanes<W>::H));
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
    typedef typename Lanes<W>::S S;
    typedef typename Lanes<W>::P P;
    S carry;
    P before;

    explicit SideLanes(const OutputSide& side)
    {
        carry = S{} + side.sum;
        before = P{};
        before[2 * W - 2] = ymsample(side.prevPrev);
        before[2 * W - 1] = ymsample(side.prev);
    }
    void end(OutputSide& side) const
    {
        side.sum = carry[0];
        side.prevPrev = before[2 * W - 2];
        side.prev = before[2 * W - 1];
    }
    // The ring's part for W mixed values m at slots: the values less their levels.
    S removeLevel(yms32* slots, S m)
    {
        typedef Lanes<W> L;
        S d = m - loadLanes<S>(slots);
        storeLanes(slots, m);
        if constexpr (W == 8) {
            d = L::prefixSum(d);
        } else {
            d += L::up1(d);
            d += L::up2(d);
        }
        // The carry moves on by the vector's total, which does not wait for the carry: one
        // addition a vector on the chain from one vector to the next.
        const S sums = d + carry;
        carry += L::last(d);
        // Every value the ring holds is 0 or more (the mix is a sum of levels; a side adds at
        // most its outer channels' difference in 256ths of 256), so its sum is too, and the
        // division by 512 that truncates toward zero is a shift.
        return m - (sums >> 9);
    }
    // 2W values after the DC removal as samples (clipped to 16 bits), filtered; the history
    // moves on only when filtered.
    template <bool filtered>
    P filter(S a, S b)
    {
        typedef Lanes<W> L;
        const P y = L::pack(a, b);
        if (!filtered)
            return y;
        const P y1 = L::after1(before, y);
        const P y2 = L::after2(before, y);
        before = y;
        return (y1 >> 1) + (y >> 2) + (y2 >> 2);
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

// The mix of W samples from sample i, of the N channels whose terms change (the others add
// constants), and the first channel's term less the third one's; the phases move on by W
// samples. Branch-free: a channel at a fixed level reads zeros and ORs its level in; without
// noise every noise mask opens; a disabled tone (a mask of 0xFFFF, as wide as any level)
// stands in its high half.
template <int W, int N>
struct MixLanes {
    typedef typename Lanes<W>::U U;
    typedef typename Lanes<W>::S S;
    U pos[N], step[N], noiseMask[N], level[N], first[N], third[N];
    U constantSum;
    S constantDiff;
    const ymu16* __restrict noise;
    const ymu16* __restrict levels[N];

    MixLanes(const MixInput& in, const int* variable) : noise(in.noise ? in.noise : noNoise)
    {
        ymu32 t[3];
        termsOne(in, 0, t);
        ymu32 sum = t[0] + t[1] + t[2];
        yms32 diff = yms32(t[0]) - yms32(t[2]);
        for (int k = 0; k < N; k++) {
            const int c = variable[k];
            sum -= t[c];
            diff -= c == 0 ? yms32(t[c]) : c == 2 ? -yms32(t[c]) : 0;
            const bool toneOff = in.toneMask[c] != 0;
            pos[k] = toneOff ? U{} + 0x80000000u
                             : U(Lanes<W>::iota) * in.toneStep[c] + in.tonePos[c];
            step[k] = U{} + (toneOff ? 0 : ymu32(W) * in.toneStep[c]);
            noiseMask[k] = U{} + (in.noise ? in.noiseMask[c] : 0xFFFFu);
            level[k] = U{} + (in.levels[c] ? 0 : ymu32(in.level[c]));
            levels[k] = in.levels[c] ? in.levels[c] : noLevels;
            first[k] = U{} + (c == 0 ? ~0u : 0u);
            third[k] = U{} + (c == 2 ? ~0u : 0u);
        }
        constantSum = U{} + sum;
        constantDiff = S{} + diff;
    }
    template <bool withDiff>
    U mix(yms32 i, S& diff)
    {
        const U n = loadWide<W>(noise + i);
        U sum = constantSum;
        if (withDiff)
            diff = constantDiff;
        for (int k = 0; k < N; k++) {
            const U l = loadWide<W>(levels[k] + i) | level[k];
            const U t = U(S(pos[k]) >> 31) & (n | noiseMask[k]) & l;
            sum += t;
            if (withDiff)
                diff += S(t & first[k]) - S(t & third[k]);
            pos[k] += step[k];
        }
        return sum;
    }
};

// The channels whose terms change, and how many. Built with YM_RENDER_ONE_MIX_FORM (the
// WebAssembly module, where each form is code to download), every channel counts as changing:
// one form of each mix, the general one, which gives the same samples.
inline int variableChannels(const MixInput& in, int variable[3])
{
#if defined(YM_RENDER_ONE_MIX_FORM)
    (void)in;
    for (int c = 0; c < 3; c++)
        variable[c] = c;
    return 3;
#else
    int n = 0;
    for (int c = 0; c < 3; c++)
        if (!constantTerm(in, c))
            variable[n++] = c;
    return n;
#endif
}

template <int W, bool filtered, int N>
yms32 mixMonoLanes(const MixInput& in, const int* variable, OutputSide& side, ymsample* out,
                   yms32 count)
{
    typedef typename Lanes<W>::S S;
    MixLanes<W, N> ch(in, variable);
    SideLanes<W> lanes(side);
    yms32* __restrict ring = side.ring;
    ymsample* __restrict to = out;
    yms32 i = 0;
    for (; i + 2 * W <= count; i += 2 * W) {
        S unused;
        const S a = lanes.removeLevel(ring + i, S(ch.template mix<false>(i, unused)));
        const S b = lanes.removeLevel(ring + i + W, S(ch.template mix<false>(i + W, unused)));
        storeLanes(to + i, lanes.template filter<filtered>(a, b));
    }
    lanes.end(side);
    return i;
}

template <int W, bool filtered>
void mixMonoFiltered(const MixInput& in, OutputSide& side, ymsample* out, yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        if (count >= 2 * W) {
            int variable[3];
            switch (variableChannels(in, variable)) {
#if !defined(YM_RENDER_ONE_MIX_FORM)
            case 0: i = mixMonoLanes<W, filtered, 0>(in, variable, side, out, count); break;
            case 1: i = mixMonoLanes<W, filtered, 1>(in, variable, side, out, count); break;
            case 2: i = mixMonoLanes<W, filtered, 2>(in, variable, side, out, count); break;
#endif
            default: i = mixMonoLanes<W, filtered, 3>(in, variable, side, out, count); break;
            }
        }
    }
    OutputSide s = side;
    for (; i < count; i++) {
        ymu32 t[3];
        termsOne(in, i, t);
        const yms32 m = yms32(t[0] + t[1] + t[2]);
        s.sum += m - s.ring[i];
        s.ring[i] = m;
        out[i] = ymsample(filterOne<filtered>(m - s.sum / 512, s.prevPrev, s.prev));
    }
    side = s;
}

template <int W, bool filtered, int N>
yms32 mixStereoLanes(const MixInput& in, const int* variable, yms32 weight, OutputSide& left,
                     OutputSide& right, ymsample* out, yms32 count)
{
    typedef typename Lanes<W>::S S;
    MixLanes<W, N> ch(in, variable);
    SideLanes<W> l(left), r(right);
    const S w = S{} + weight;
    yms32* __restrict leftRing = left.ring;
    yms32* __restrict rightRing = right.ring;
    ymsample* __restrict to = out;
    yms32 i = 0;
    S yl[2], yr[2];
    for (; i + 2 * W <= count; i += 2 * W) {
        for (int h = 0; h < 2; h++) {
            S diff;
            const yms32 at = i + h * W;
            const S m = S(ch.template mix<true>(at, diff));
            const S share = w * diff;
            yl[h] = l.removeLevel(leftRing + at, m + (share >> 8));
            yr[h] = r.removeLevel(rightRing + at, m + ((S{} - share) >> 8));
        }
        // The samples clip each side to 16 bits.
        Lanes<W>::storePairs(to + 2 * i, l.template filter<filtered>(yl[0], yl[1]),
                             r.template filter<filtered>(yr[0], yr[1]));
    }
    l.end(left);
    r.end(right);
    return i;
}

template <int W, bool filtered>
void mixStereoFiltered(const MixInput& in, yms32 weight, OutputSide& left, OutputSide& right,
                       ymsample* out, yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        if (count >= 2 * W) {
            int v[3];
            switch (variableChannels(in, v)) {
#if !defined(YM_RENDER_ONE_MIX_FORM)
            case 0: i = mixStereoLanes<W, filtered, 0>(in, v, weight, left, right, out, count); break;
            case 1: i = mixStereoLanes<W, filtered, 1>(in, v, weight, left, right, out, count); break;
            case 2: i = mixStereoLanes<W, filtered, 2>(in, v, weight, left, right, out, count); break;
#endif
            default: i = mixStereoLanes<W, filtered, 3>(in, v, weight, left, right, out, count); break;
            }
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
        l.ring[i] = vl;
        r.sum += vr - r.ring[i];
        r.ring[i] = vr;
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
        typedef typename Lanes<W>::S S;
        typedef typename Lanes<W>::U U;
        U p = U(Lanes<W>::iota) * step + phase;
        const U s = U{} + ymu32(W) * step;
        for (; i + W <= count; i += W) {
            storeNarrow<W>(levels + i, (U(S(p) >> 31) & flip) ^ ymu32(low));
            p += s;
        }
        phase = p[0];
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

// Lane j of 2W samples has seen at most j clocks more than lane 0 (a step below 65,536), so
// the 8 bits from lane 0's clock on hold every lane's. Each lane tests its own bit d against
// 2^d, made from the float whose exponent field is d + 127: no lane shifts by a count of its
// own, which four-lane targets lack.
template <int W>
void noiseFromTogglesByExponents(ymu16* noise, const ymu32* toggles, ymu32 before, ymu32 phase,
                                 ymu32 step, yms32 count, yms32& i)
{
    typedef typename Lanes<W>::S S;
    typedef typename Lanes<W>::U U;
    typedef typename Lanes<W>::P P;
    typedef float F __attribute__((vector_size(sizeof(U))));
    const ymu8* bytes = reinterpret_cast<const ymu8*>(toggles);
    // Each lane's clock << 23, from its phase << 7 (below 2^31).
    const U clockBits = U{} + 0xFF800000u;
    U low = (U(Lanes<W>::iota) * step + phase) << 7;
    U high = low + ((ymu32(W) * step) << 7);
    const U advance = U{} + ((ymu32(2 * W) * step) << 7);
    const P flip = P{} + ymsample(before);
    for (; i + 2 * W <= count; i += 2 * W) {
        const ymu32 k0 = (phase + ymu32(i) * step) >> 16;
        ymu32 window;
        memcpy(&window, bytes + (k0 >> 3), 4);
        const U bits = U{} + (window >> (k0 & 7));
        const U bias = U{} + ((k0 << 23) - (127u << 23));
        const U lowMask = U(__builtin_convertvector(F((low & clockBits) - bias), S));
        const U highMask = U(__builtin_convertvector(F((high & clockBits) - bias), S));
        const P picked = Lanes<W>::pack(S((bits & lowMask) == lowMask),
                                        S((bits & highMask) == highMask));
        storeLanes(noise + i, picked ^ flip);
        low += advance;
        high += advance;
    }
}

#if defined(__AVX2__)
// The 256 bits in one register: each lane takes its word by a permute and its bit to the top
// by a shift of its own.
inline void noiseFromTogglesByPermutes(ymu16* noise, const ymu32* toggles, ymu32 before,
                                       ymu32 phase, ymu32 step, yms32 count, yms32& i)
{
    typedef Lanes<8>::U U;
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(toggles));
    // The phases, and the complements' clock bits 0..4 on top: 31 less each bit's place.
    U t = U(Lanes<8>::iota) * step + phase;
    U up = ~t << 11;
    const U advance = U{} + 8 * step;
    const __m256i flip = _mm256_set1_epi16(short(before));
    auto pick = [&]() {
        const __m256i word = _mm256_permutevar8x32_epi32(words, __m256i(t >> 21));
        const __m256i bit = _mm256_sllv_epi32(word, __m256i(up >> 27));
        t += advance;
        up -= advance << 11;
        return _mm256_srai_epi32(bit, 31);
    };
    for (; i + 16 <= count; i += 16) {
        const __m256i a = pick();
        const __m256i b = pick();
        const __m256i picked = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise + i), _mm256_xor_si256(picked, flip));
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
    if constexpr (W == 4)
        noiseFromTogglesByExponents<W>(noise, toggles, before, phase, step, count, i);
    for (; i < count; i++)
        noise[i] = toggledOne(toggles, before, (phase + ymu32(i) * step) >> 16);
}

template <int W>
constexpr RenderPasses passesOfWidth(bool pickNoise)
{
    return RenderPasses{mixMono<W>, mixStereo<W>, sidLevels<W>,
                        pickNoise ? noiseFromToggles<W> : nullptr};
}

} // namespace
} // namespace ym

#endif

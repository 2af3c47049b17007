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

#if defined(__SSE2__)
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
    typedef ymsample S16 __attribute__((vector_size(8)));
    static constexpr S iota = {0, 1, 2, 3};
    // Lane j from lane j - k of v, zero below k (up), or from the vector before for j < k
    // (after).
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    // Whole-register byte shifts, which SSE2 has.
    static S up1(S v) { return S(_mm_slli_si128(__m128i(v), 4)); }
    static S up2(S v) { return S(_mm_slli_si128(__m128i(v), 8)); }
    static S after1(S before, S v)
    {
        return S(_mm_or_si128(_mm_slli_si128(__m128i(v), 4), _mm_srli_si128(__m128i(before), 12)));
    }
    static S after2(S before, S v)
    {
        return S(_mm_or_si128(_mm_slli_si128(__m128i(v), 8), _mm_srli_si128(__m128i(before), 8)));
    }
#else
    static S up1(S v) { return __builtin_shufflevector(S{}, v, 0, 4, 5, 6); }
    static S up2(S v) { return __builtin_shufflevector(S{}, v, 0, 0, 4, 5); }
    static S after1(S before, S v) { return __builtin_shufflevector(before, v, 3, 4, 5, 6); }
    static S after2(S before, S v) { return __builtin_shufflevector(before, v, 2, 3, 4, 5); }
#endif
};
#endif
#if defined(__AVX2__)
template <>
struct Lanes<8> {
    typedef yms32 S __attribute__((vector_size(32)));
    typedef ymu32 U __attribute__((vector_size(32)));
    typedef ymsample S16 __attribute__((vector_size(16)));
    static constexpr S iota = {0, 1, 2, 3, 4, 5, 6, 7};
    static S up1(S v) { return __builtin_shufflevector(S{}, v, 0, 8, 9, 10, 11, 12, 13, 14); }
    static S up2(S v) { return __builtin_shufflevector(S{}, v, 0, 0, 8, 9, 10, 11, 12, 13); }
    static S up4(S v) { return __builtin_shufflevector(S{}, v, 0, 0, 0, 0, 8, 9, 10, 11); }
    static S after1(S before, S v)
    {
        return __builtin_shufflevector(before, v, 7, 8, 9, 10, 11, 12, 13, 14);
    }
    static S after2(S before, S v)
    {
        return __builtin_shufflevector(before, v, 6, 7, 8, 9, 10, 11, 12, 13);
    }
};
#endif

// What a channel at a fixed level and the noise, when no channel hears it, read: zeros for
// every sample of a chunk.
alignas(32) const yms32 noLevels[256] = {};
alignas(32) const ymu32 noNoise[256] = {};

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

// W values that fit 16 bits, stored as samples.
template <int W>
inline void storeSamples(ymsample* to, typename Lanes<W>::S v)
{
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    if constexpr (W == 4) {
        const __m128i x = __m128i(v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packs_epi32(x, x));
        return;
    }
#endif
    storeLanes(to, __builtin_convertvector(v, typename Lanes<W>::S16));
}

// 0xFFFFFFFF while bit 31 of a phase is set, else 0: the high half of a square wave.
inline ymu32 highHalf(ymu32 phase)
{
    return ymu32(yms32(phase) >> 31);
}

// The level of a ring's sum: sum / 512 truncated toward zero, by shifts.
template <class S>
inline S dcLevel(S sum)
{
    return (sum + ((sum >> 31) & 511)) >> 9;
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
// the last vector of DC-removed values (the filter's history in its top two lanes).
template <int W>
struct SideLanes {
    typedef typename Lanes<W>::S S;
    S carry;
    S before;

    explicit SideLanes(const OutputSide& side)
    {
        carry = S{} + side.sum;
        before = S{};
        before[W - 2] = side.prevPrev;
        before[W - 1] = side.prev;
    }
    void end(OutputSide& side) const
    {
        side.sum = carry[0];
        side.prevPrev = before[W - 2];
        side.prev = before[W - 1];
    }
    // The ring's part for W mixed values m at slots: the values less their levels.
    S removeLevel(yms32* slots, S m)
    {
        typedef Lanes<W> L;
        S d = m - loadLanes<S>(slots);
        storeLanes(slots, m);
        d += L::up1(d);
        d += L::up2(d);
        if constexpr (W == 8)
            d += L::up4(d);
        const S sums = d + carry;
        carry = S{} + sums[W - 1];
        return m - dcLevel(sums);
    }
    template <bool filtered>
    S filter(S y)
    {
        typedef Lanes<W> L;
        if (!filtered)
            return y;
        const S y1 = L::after1(before, y);
        const S y2 = L::after2(before, y);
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
    const ymu32 n = in.noise ? in.noise[i] : 0xFFFFu;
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
    const ymu32* __restrict noise;
    const yms32* __restrict levels[N];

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
        const U n = loadLanes<U>(noise + i);
        U sum = constantSum;
        if (withDiff)
            diff = constantDiff;
        for (int k = 0; k < N; k++) {
            const U l = loadLanes<U>(levels[k] + i) | level[k];
            const U t = U(S(pos[k]) >> 31) & (n | noiseMask[k]) & l;
            sum += t;
            if (withDiff)
                diff += S(t & first[k]) - S(t & third[k]);
            pos[k] += step[k];
        }
        return sum;
    }
};

// The channels whose terms change, and how many.
inline int variableChannels(const MixInput& in, int variable[3])
{
    int n = 0;
    for (int c = 0; c < 3; c++)
        if (!constantTerm(in, c))
            variable[n++] = c;
    return n;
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
    for (; i + W <= count; i += W) {
        S unused;
        const S y = lanes.removeLevel(ring + i, S(ch.template mix<false>(i, unused)));
        storeSamples<W>(to + i, lanes.template filter<filtered>(y));
    }
    lanes.end(side);
    return i;
}

template <int W, bool filtered>
void mixMonoFiltered(const MixInput& in, OutputSide& side, ymsample* out, yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        if (count >= W) {
            int variable[3];
            switch (variableChannels(in, variable)) {
            case 0: i = mixMonoLanes<W, filtered, 0>(in, variable, side, out, count); break;
            case 1: i = mixMonoLanes<W, filtered, 1>(in, variable, side, out, count); break;
            case 2: i = mixMonoLanes<W, filtered, 2>(in, variable, side, out, count); break;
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
    typedef typename Lanes<W>::U U;
    MixLanes<W, N> ch(in, variable);
    SideLanes<W> l(left), r(right);
    const S w = S{} + weight, lo = S{} - 32768, hi = S{} + 32767;
    yms32* __restrict leftRing = left.ring;
    yms32* __restrict rightRing = right.ring;
    ymsample* __restrict to = out;
    yms32 i = 0;
    for (; i + W <= count; i += W) {
        S diff;
        const S m = S(ch.template mix<true>(i, diff));
        S yl = l.removeLevel(leftRing + i, m + ((w * diff) >> 8));
        S yr = r.removeLevel(rightRing + i, m + ((-w * diff) >> 8));
        yl = yl < lo ? lo : yl > hi ? hi : yl;
        yr = yr < lo ? lo : yr > hi ? hi : yr;
        const U pair = (U(l.template filter<filtered>(yl)) & 0xFFFF) |
                       (U(r.template filter<filtered>(yr)) << 16);
        storeLanes(to + 2 * i, pair);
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
        if (count >= W) {
            int v[3];
            switch (variableChannels(in, v)) {
            case 0: i = mixStereoLanes<W, filtered, 0>(in, v, weight, left, right, out, count); break;
            case 1: i = mixStereoLanes<W, filtered, 1>(in, v, weight, left, right, out, count); break;
            case 2: i = mixStereoLanes<W, filtered, 2>(in, v, weight, left, right, out, count); break;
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
void sidLevels(yms32* levels, ymu32 phase, ymu32 step, yms32 high, yms32 low, yms32 count)
{
    const ymu32 flip = ymu32(high ^ low);
    yms32 i = 0;
    if constexpr (W > 1) {
        typedef typename Lanes<W>::S S;
        typedef typename Lanes<W>::U U;
        U p = U(Lanes<W>::iota) * step + phase;
        const U s = U{} + ymu32(W) * step;
        for (; i + W <= count; i += W) {
            storeLanes(levels + i, (U(S(p) >> 31) & flip) ^ ymu32(low));
            p += s;
        }
        phase = p[0];
    }
    for (; i < count; i++) {
        levels[i] = yms32((highHalf(phase) & flip) ^ ymu32(low));
        phase += step;
    }
}

inline ymu32 toggledOne(const ymu8* toggles, ymu32 before, ymu32 k)
{
    return before ^ ((0u - ((toggles[k >> 3] >> (k & 7)) & 1u)) & 0xFFFF);
}

// Lane j of W samples has seen at most j clocks more than lane 0 (a step below 65,536), so a
// 32-bit window of the bits from lane 0's clock on holds every lane's, picked by a shift of
// each lane of its own: worth it where lanes shift by their own counts (AVX2).
template <int W>
void noiseFromToggles(ymu32* noise, const ymu8* toggles, ymu32 before, ymu32 phase, ymu32 step,
                      yms32 count)
{
    yms32 i = 0;
    if constexpr (W > 1) {
        typedef typename Lanes<W>::U U;
        U t = U(Lanes<W>::iota) * step + phase;
        const U s = U{} + ymu32(W) * step;
        for (; i + W <= count; i += W) {
            const U k = t >> 16;
            const ymu32 k0 = k[0];
            ymu64 window;
            memcpy(&window, toggles + (k0 >> 3), 8);
            const U bits = (U{} + ymu32(window >> (k0 & 7))) >> (k - k0);
            storeLanes(noise + i, ((U{} - (bits & 1u)) & 0xFFFFu) ^ before);
            t += s;
        }
    }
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

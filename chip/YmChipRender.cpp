// Sample synthesis: the render loop, the effect voices, the sync-buzzer and the filters.
//
// The output is that of the plain per-sample loop (noise clock, envelope level, effect voices,
// mix, advance, sync-buzzer, SID phases, DC removal, low-pass, in that order, sample after
// sample), computed in chunks of up to 256 samples in passes that each keep their state in
// locals:
//   1. the effect voices: each channel's level for every sample of the chunk from its SID
//      square or drum; a channel without either plays its fixed volume or the envelope;
//   2. a short scalar pass over the noise register and the envelope (and sync-buzzer), the only
//      state that depends on itself from sample to sample;
//   3. the mix of the three channels, with the tone phases as induction variables, branch-free;
//   4. the DC ring, its running sum taken as a prefix sum over the chunk;
//   5. the low-pass filter and the store, several samples at a time.
// The passes can be split like this because nothing a sample does in one of them feeds back
// into another within a render: the effect voices touch neither noise nor envelope, and the
// mixed values only flow forward. Per sample there are only 32-bit additions, shifts, masks
// and table reads: the drum level (byte * 255 / 6) comes from a table, the DC level
// (sum / 512) from shifts that truncate toward zero alike. Nothing is allocated and no lock is
// taken.
#include "chip/YmChip.h"

#include "chip/outputRate.h"
#include "chip/ymTables.h"

namespace ym {

// The filter's shifts of negative values must round toward minus infinity.
static_assert((-3 >> 1) == -2, "the low-pass filter needs arithmetic right shifts");

namespace {

// Samples per pass. A chunk never crosses the end of the DC ring either, so the ring values it
// replaces are all from before the chunk.
const yms32 chunkSamples = 256;
static_assert(DcAdjuster::ringSize % chunkSamples == 0, "chunks tile the DC ring");

// Drum levels: a sample byte 0..255 onto 0..10,837 (byte * 255 / 6), the same headroom as
// three channels at level 15.
struct DrumLevels {
    constexpr DrumLevels() : of()
    {
        for (int b = 0; b < 256; b++)
            of[b] = b * 255 / 6;
    }
    yms32 of[256];
};
constexpr DrumLevels drumLevels;

inline yms32 minOf(yms32 a, yms32 b)
{
    return a < b ? a : b;
}

// 0xFFFFFFFF while bit 31 of a phase is set, else 0: the high half of a square wave.
inline ymu32 highHalf(ymu32 phase)
{
    return ymu32(yms32(phase) >> 31);
}

// One channel of the mix over a chunk: its level array (null: its fixed level throughout),
// mixer masks and tone phase.
struct MixChannel {
    const yms32* levels;
    ymu32 level;
    ymu32 toneMask;
    ymu32 noiseMask;
    ymu32 step;
    ymu32 pos;
};

// Each term is 0 or the channel's level: the level passes when the tone is high or disabled
// and the noise is high or disabled. Tone phases are those before the sample's advance. One
// version for each choice of channels that play a fixed level, so that those read no array;
// withDiff versions also give the first channel's term less the third one's.
template <bool fixed0, bool fixed1, bool fixed2, bool withDiff>
void mixChannels(const MixChannel* ch, const ymu32* noise, yms32* mixed, yms32* diff, yms32 count)
{
    const yms32* l0 = ch[0].levels;
    const yms32* l1 = ch[1].levels;
    const yms32* l2 = ch[2].levels;
    const ymu32 v0 = ch[0].level, v1 = ch[1].level, v2 = ch[2].level;
    const ymu32 tm0 = ch[0].toneMask, tm1 = ch[1].toneMask, tm2 = ch[2].toneMask;
    const ymu32 nm0 = ch[0].noiseMask, nm1 = ch[1].noiseMask, nm2 = ch[2].noiseMask;
    const ymu32 s0 = ch[0].step, s1 = ch[1].step, s2 = ch[2].step;
    ymu32 t0 = ch[0].pos, t1 = ch[1].pos, t2 = ch[2].pos;
    for (yms32 i = 0; i < count; i++) {
        const ymu32 n = noise[i];
        const ymu32 a = (highHalf(t0) | tm0) & (n | nm0) & (fixed0 ? v0 : ymu32(l0[i]));
        const ymu32 b = (highHalf(t1) | tm1) & (n | nm1) & (fixed1 ? v1 : ymu32(l1[i]));
        const ymu32 c = (highHalf(t2) | tm2) & (n | nm2) & (fixed2 ? v2 : ymu32(l2[i]));
        mixed[i] = yms32(a + b + c);
        if (withDiff)
            diff[i] = yms32(a) - yms32(c);
        t0 += s0;
        t1 += s1;
        t2 += s2;
    }
}

using Mixer = void (*)(const MixChannel*, const ymu32*, yms32*, yms32*, yms32);

// Indexed by the fixed channels (bit 0 for the first, 1 for the second, 2 for the third), plus
// 8 for the versions with the difference.
template <bool withDiff>
constexpr Mixer mixer(int fixed)
{
    switch (fixed) {
    case 0: return mixChannels<false, false, false, withDiff>;
    case 1: return mixChannels<true, false, false, withDiff>;
    case 2: return mixChannels<false, true, false, withDiff>;
    case 3: return mixChannels<true, true, false, withDiff>;
    case 4: return mixChannels<false, false, true, withDiff>;
    case 5: return mixChannels<true, false, true, withDiff>;
    case 6: return mixChannels<false, true, true, withDiff>;
    default: return mixChannels<true, true, true, withDiff>;
    }
}
const Mixer mixers[16] = {
    mixer<false>(0), mixer<false>(1), mixer<false>(2), mixer<false>(3),
    mixer<false>(4), mixer<false>(5), mixer<false>(6), mixer<false>(7),
    mixer<true>(0),  mixer<true>(1),  mixer<true>(2),  mixer<true>(3),
    mixer<true>(4),  mixer<true>(5),  mixer<true>(6),  mixer<true>(7),
};

// The low-pass filter of both sides of a stereo chunk into pairs, in one pass; the callers keep
// the history.
void lowpassPairs(bool on, const ymsample* left, const ymsample* right, ymsample* out,
                  yms32 count)
{
    if (on) {
        for (yms32 i = 0; i < count; i++) {
            out[2 * i] = ymsample((left[i - 1] >> 1) + (left[i] >> 2) + (left[i - 2] >> 2));
            out[2 * i + 1] = ymsample((right[i - 1] >> 1) + (right[i] >> 2) + (right[i - 2] >> 2));
        }
    } else {
        for (yms32 i = 0; i < count; i++) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    }
}

// Weights 1/4, 1/2, 1/4 around the previous value, so the filtered output lags by one sample;
// while off, the history stands still. The filtered value lies in -32,768..32,765 and each of
// its terms in 16 bits: no clipping is needed. y[-2] and y[-1] hold the history.
__attribute__((noinline)) void lowpass(bool on, const ymsample* y, ymsample* out, yms32 count, yms32& prevPrev,
             yms32& prev)
{
    if (on) {
        for (yms32 i = 0; i < count; i++)
            out[i] = ymsample((y[i - 1] >> 1) + (y[i] >> 2) + (y[i - 2] >> 2));
        prevPrev = y[count - 2];
        prev = y[count - 1];
    } else {
        for (yms32 i = 0; i < count; i++)
            out[i] = y[i];
    }
}

} // namespace

bool YmChip::processEffectVoice(yms32 voice, yms32* levels, yms32 count)
{
    EffectVoice& v = voices[voice];
    if (v.sidActive) {
        // Each sample is a full volume register write of sidVolume (4 bits, so the channel
        // leaves the envelope) or 0, chosen by the SID phase before that sample's advance. A
        // drum on the same voice waits, without advancing, until the SID stops.
        const ymu32 high = ymu32(volumeTable[v.sidVolume & 0x0F]);
        const ymu32 low = ymu32(volumeTable[0]);
        const ymu32 step = v.sidStep;
        ymu32 phase = v.sidPos;
        for (yms32 i = 0; i < count; i++) {
            levels[i] = yms32((highHalf(phase) & (high ^ low)) ^ low);
            phase += step;
        }
        ymu32 last = v.sidPos + ymu32(count - 1) * step;
        writeVolumeRegister(voice, (last & 0x80000000u) ? ymu32(v.sidVolume) : 0);
        return true;
    }
    if (v.drumActive) {
        // The drum drives the level directly and opens tone and noise from its first sample
        // on; once it ends, its last level and the forced masks stay.
        const ymu8* data = v.drumData;
        const ymu32 step = v.drumStep;
        const ymu32 size = v.drumSize;
        ymu32 pos = v.drumPos;
        yms32 level = fixedVolume[voice];
        yms32 i = 0;
        // Active drums keep pos >> 15 below size, so every read stays inside the sample (a
        // position past 2^17 bytes wraps to the start, still inside).
        const ymu64 end = pos + ymu64(step) * ymu32(count);
        if (end < (ymu64(size) << 15) && (end >> 32) == 0) {
            // The drum cannot end inside this chunk: no test per sample.
#pragma GCC unroll 4
            for (; i < count; i++) {
                level = drumLevels.of[data[pos >> 15]];
                levels[i] = level;
                pos += step;
            }
        }
        while (i < count) {
            level = drumLevels.of[data[pos >> 15]];
            levels[i++] = level;
            pos += step;
            if ((pos >> 15) >= size) {
                v.drumActive = 0;
                break;
            }
        }
        for (; i < count; i++)
            levels[i] = level;
        v.drumPos = pos;
        fixedVolume[voice] = level;
        volumeSource[voice] = &fixedVolume[voice];
        toneMask[voice] = 0xFFFF;
        noiseMask[voice] = 0xFFFF;
        return true;
    }
    return false;
}

void YmChip::renderNoise(ymu32* noise, yms32 count, bool wanted)
{
    // A clock is due once the accumulator reaches 65,536; at most one happens per sample, and
    // what the accumulator held above 16 bits is lost. A new shift register bit of 0 toggles
    // the output.
    if (noiseStep >= 0x10000) {
        clockNoiseEverySample(noise, count);
        return;
    }
    if (noiseStep != 0 || noiseAcc >= 0x10000) {
        clockNoiseOnCarries(noise, count, wanted);
        return;
    }
    // Standing still.
    if (wanted) {
        for (yms32 i = 0; i < count; i++)
            noise[i] = noiseLevel;
    }
}

// Faster than the output rate: nearly every sample clocks. Branch-free, one sample at a time.
void YmChip::clockNoiseEverySample(ymu32* noise, yms32 count)
{
    const ymu32 step = noiseStep;
    ymu32 acc = noiseAcc;
    ymu32 level = noiseLevel;
    ymu32 shift = noiseShift;
    for (yms32 i = 0; i < count; i++) {
        ymu32 due = 0u - ymu32(acc >= 0x10000);
        ymu32 bit = (shift ^ (shift >> 2)) & 1;
        shift = ((((shift >> 1) | (bit << 16)) ^ shift) & due) ^ shift;
        level ^= (bit - 1) & due & 0xFFFF;
        noise[i] = level;
        acc = (acc & 0xFFFF) + step;
    }
    noiseAcc = acc;
    noiseLevel = level;
    noiseShift = shift;
}

// With a step below 65,536 the low 16 bits of the accumulator advance by the step each sample
// and a clock falls on every carry out of them, so sample i has seen
// first + (low + i * step) / 65,536 clocks since the chunk began (first: one was due already).
// The levels after each clock come first, then each sample picks its own.
void YmChip::clockNoiseOnCarries(ymu32* noise, yms32 count, bool wanted)
{
    const ymu32 step = noiseStep;
    const ymu32 acc = noiseAcc;
    ymu32 level = noiseLevel;
    ymu32 shift = noiseShift;
    const ymu32 low = acc & 0xFFFF;
    const ymu32 first = acc >= 0x10000 ? 1 : 0;
    const ymu32 last = low + ymu32(count - 1) * step;   // below 2^25
    const ymu32 clocks = first + (last >> 16);
    ymu32 levels[chunkSamples + 1];
    levels[0] = level;
    ymu32 k = 1;
    // Fifteen clocks at a time: new bit j is bit j XOR bit j + 2 of the register, and the first
    // 15 of them depend only on the 17 bits already there. The output after each clock is the
    // output before them, toggled by the parity of the zeros so far.
    for (; k + 14 <= clocks; k += 15) {
        const ymu32 fresh = (shift ^ (shift >> 2)) & 0x7FFF;
        shift = (shift >> 15) | (fresh << 2);
        ymu32 parity = ~fresh & 0x7FFF;
        parity ^= parity << 1;
        parity ^= parity << 2;
        parity ^= parity << 4;
        parity ^= parity << 8;
        if (wanted) {
            for (ymu32 j = 0; j < 15; j++)
                levels[k + j] = level ^ ((0u - ((parity >> j) & 1)) & 0xFFFF);
        }
        level ^= (0u - ((parity >> 14) & 1)) & 0xFFFF;
    }
    for (; k <= clocks; k++) {
        ymu32 bit = (shift ^ (shift >> 2)) & 1;
        shift = (shift >> 1) | (bit << 16);
        level ^= (bit - 1) & 0xFFFF;
        levels[k] = level;
    }
    if (wanted) {
        ymu32 t = low + (first << 16);
#pragma GCC unroll 4
        for (yms32 i = 0; i < count; i++) {
            noise[i] = levels[t >> 16];
            t += step;
        }
    }
    noiseAcc = (last & 0xFFFF) + step;
    noiseLevel = level;
    noiseShift = shift;
}

void YmChip::renderEnvelope(yms32* envelope, yms32 count, bool wanted)
{
    // Each sample plays the step before its advance; the first carry out of envPos ends the
    // first half of the shape for good.
    const ymu8* shape = envData + envShape * 64;
    const ymu32 step = envStep;
    ymu32 pos = envPos;
    ymu32 half = ymu32(envPhase);
    if (syncBuzzerStep != 0 || (syncBuzzerPos & 0x80000000u)) {
        // The sync-buzzer's phase runs downwards; each wrap restarts the envelope at the end
        // of its sample.
        ymu32 buzzer = syncBuzzerPos;
        const ymu32 buzzerStep = syncBuzzerStep;
        half *= 32;
        for (yms32 i = 0; i < count; i++) {
            envelope[i] = volumeTable[shape[half + (pos >> 27)]];
            pos += step;
            half |= ymu32(pos < step) << 5;
            buzzer += buzzerStep;
            if (buzzer & 0x80000000u) {
                pos = 0;
                half = 0;
                buzzer &= 0x7FFFFFFFu;
            }
        }
        syncBuzzerPos = buzzer;
        envPos = pos;
        envPhase = yms32(half >> 5);
        envVolume = envelope[count - 1];
        return;
    }
    if (!wanted) {
        // No channel listens: only the position, the half and the last level matter. The
        // 64-bit sums tell whether any of the advances carried.
        ymu64 lastPos = pos + ymu64(step) * ymu32(count - 1);
        ymu32 lastHalf = half | ymu32((lastPos >> 32) != 0);
        envVolume = volumeTable[shape[lastHalf * 32 + (ymu32(lastPos) >> 27)]];
        ymu64 endPos = lastPos + step;
        envPos = ymu32(endPos);
        envPhase = yms32(half | ymu32((endPos >> 32) != 0));
        return;
    }
    yms32 i = 0;
    if (!half) {
        while (i < count) {
            envelope[i++] = volumeTable[shape[pos >> 27]];
            pos += step;
            if (pos < step) {
                half = 1;
                break;
            }
        }
    }
    if (half) {
        // The second half repeats: its step is simply the top 5 bits of the position.
        const ymu8* repeat = shape + 32;
#pragma GCC unroll 4
        for (; i < count; i++) {
            envelope[i] = volumeTable[repeat[pos >> 27]];
            pos += step;
        }
    }
    envPos = pos;
    envPhase = yms32(half);
    envVolume = envelope[count - 1];
}

// Inlined into both renders: as a call of its own the mono render lost 2 to 3 % in the
// benchmark.
__attribute__((always_inline)) inline void YmChip::mixChunk(yms32* mixed, yms32* diff,
                                                            yms32 count)
{
    yms32 levels[3][chunkSamples];
    ymu32 noise[chunkSamples];
    yms32 envelope[chunkSamples];

    // Pass 1: the effect voices, which fix each channel's level source for the whole chunk (a
    // SID or drum takes the channel over from its first sample; nothing inside a render
    // starts one). A muted channel's effects run on; only its term is left out of the sum.
    MixChannel channels[3];
    bool envelopeWanted = false;
    for (int c = 0; c < 3; c++) {
        const bool heard = (channelMask >> c) & 1;
        bool effect = voices[c].sidActive || voices[c].drumActive;
        if (!effect && volumeSource[c] == &envVolume) {
            channels[c].levels = heard ? envelope : nullptr;
            envelopeWanted = envelopeWanted || heard;
        } else if (processEffectVoice(c, levels[c], count) && heard) {
            channels[c].levels = levels[c];
        } else {
            channels[c].levels = nullptr;   // its fixed volume throughout
        }
    }
    // SID phases run whether or not their square is active, so a SID stopped and restarted
    // every frame at the same frequency continues without a break.
    for (int v = 0; v < 3; v++)
        voices[v].sidPos += ymu32(count) * voices[v].sidStep;

    // Pass 2.
    renderGenerators(noise, envelope, count, envelopeWanted);

    // Pass 3: the mix, in the version that reads no array for the channels at a fixed level (a
    // muted channel plays the fixed level 0). The sum does not depend on the channels' order,
    // so the stereo mix takes them from left to right, the difference of the outer two.
    for (int c = 0; c < 3; c++) {
        const bool heard = (channelMask >> c) & 1;
        channels[c].level = heard ? ymu32(fixedVolume[c]) : 0;
        channels[c].toneMask = toneMask[c];
        channels[c].noiseMask = noiseMask[c];
        channels[c].step = toneStep[c];
        channels[c].pos = tonePos[c];
    }
    MixChannel ordered[3];
    const MixChannel* mix = channels;
    if (diff) {
        for (int i = 0; i < 3; i++)
            ordered[i] = channels[panOrder[i]];
        mix = ordered;
    }
    const int fixedLevels = (mix[0].levels ? 0 : 1) | (mix[1].levels ? 0 : 2) |
                            (mix[2].levels ? 0 : 4) | (diff ? 8 : 0);
    mixers[fixedLevels](mix, noise, mixed, diff, count);
    for (int c = 0; c < 3; c++)
        tonePos[c] += ymu32(count) * toneStep[c];
}

void YmChip::renderChunk(ymsample* out, yms32 count)
{
    yms32 mixed[chunkSamples];
    ymsample unfiltered[chunkSamples + 2];
    mixChunk(mixed, nullptr, count);

    // Pass 4: DC removal; the current sample is part of the average that corrects it. The
    // mixed value lies in 0..32,766 and y in -32,766..32,766, so y is kept in 16 bits.
    unfiltered[0] = ymsample(lowpassPrevPrev);
    unfiltered[1] = ymsample(lowpassPrev);
    dcAdjuster.removeLevel(mixed, unfiltered + 2, count);

    // Pass 5. The switch is read once per chunk, which gives the same output as reading it per
    // sample because the chip requires that it does not change while render runs.
    lowpass(lowpassOn, unfiltered + 2, out, count, lowpassPrevPrev, lowpassPrev);
}

// Each side is the mono mix plus or minus its share of the outer channels' difference: with
// the weights of setPanning, (256 * mixed +- weight * diff) / 256 taken toward minus infinity,
// which at weight 0 is the mono mix itself. A side lies in 0..49,149 (the left channel at
// double weight beside the middle one), so its DC-removed value is clipped to 16 bits.
void YmChip::renderStereoChunk(ymsample* out, yms32 count)
{
    yms32 mixed[chunkSamples];
    yms32 diff[chunkSamples];
    yms32 left[chunkSamples];
    yms32 right[chunkSamples];
    ymsample unfilteredLeft[chunkSamples + 2];
    ymsample unfilteredRight[chunkSamples + 2];
    mixChunk(mixed, diff, count);

    const yms32 weight = panWeight;
    for (yms32 i = 0; i < count; i++) {
        left[i] = mixed[i] + ((weight * diff[i]) >> 8);
        right[i] = mixed[i] + ((-weight * diff[i]) >> 8);
    }
    unfilteredLeft[0] = ymsample(lowpassPrevPrev);
    unfilteredLeft[1] = ymsample(lowpassPrev);
    unfilteredRight[0] = ymsample(rightPrevPrev);
    unfilteredRight[1] = ymsample(rightPrev);
    dcAdjuster.removeLevelClipped(left, unfilteredLeft + 2, count);
    rightDcAdjuster.removeLevelClipped(right, unfilteredRight + 2, count);
    lowpassPairs(lowpassOn, unfilteredLeft + 2, unfilteredRight + 2, out, count);
    if (lowpassOn) {
        lowpassPrevPrev = unfilteredLeft[count];
        lowpassPrev = unfilteredLeft[count + 1];
        rightPrevPrev = unfilteredRight[count];
        rightPrev = unfilteredRight[count + 1];
    }
}

// The noise output and envelope levels of a chunk. Noise that every channel masks off still
// clocks but needs no samples: it reads as all ones, which every mask turns into nothing.
void YmChip::renderGenerators(ymu32* noise, yms32* envelope, yms32 count, bool envelopeWanted)
{
    const bool noiseWanted = (noiseMask[0] & noiseMask[1] & noiseMask[2]) != 0xFFFF;
    renderNoise(noise, count, noiseWanted);
    if (!noiseWanted) {
        for (yms32 i = 0; i < count; i++)
            noise[i] = 0xFFFF;
    }
    renderEnvelope(envelope, count, envelopeWanted);
}

void YmChip::render(ymsample* out, yms32 count)
{
    if (count > 0)
        rightInStep = false;
    while (count > 0) {
        yms32 n = minOf(minOf(count, chunkSamples), dcAdjuster.room());
        renderChunk(out, n);
        out += n;
        count -= n;
    }
}

void YmChip::renderStereo(ymsample* out, yms32 count)
{
    if (count <= 0)
        return;
    if (!rightInStep) {
        // Both sides turn their DC rings together, so chunks fit either.
        rightDcAdjuster = dcAdjuster;
        rightPrevPrev = lowpassPrevPrev;
        rightPrev = lowpassPrev;
        rightInStep = true;
    }
    while (count > 0) {
        yms32 n = minOf(minOf(count, chunkSamples), dcAdjuster.room());
        renderStereoChunk(out, n);
        out += 2 * n;
        count -= n;
    }
}

void YmChip::startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz)
{
    if (data == nullptr || size == 0)
        return;
    EffectVoice& v = voices[voice];
    v.drumData = data;
    v.drumSize = size;
    v.drumPos = 0;
    // 17.15 fixed point bytes per output sample; the product needs more than 32 bits.
    v.drumStep = ymu32(yms64(frequencyHz) * 32768 / outputRate);
    v.drumActive = 1;
}

// The timer phases run downwards by timerFreqHz * trunc(-2^31 / outputRate) per sample
// (-48,695 per Hz at 44,100 Hz), modulo 2^32, so bit 31 flips every outputRate / timerFreqHz
// samples to within one sample.
ymu32 YmChip::timerStep(yms32 timerFreqHz) const
{
    yms64 perHz = -2147483648LL / outputRate;
    return ymu32(ymu64(yms64(timerFreqHz)) * ymu64(perHz));
}

void YmChip::startSid(yms32 voice, yms32 timerFreqHz, yms32 volume)
{
    EffectVoice& v = voices[voice];
    v.sidStep = timerStep(timerFreqHz);
    v.sidVolume = volume & 0x0F;
    v.sidActive = 1;
}

void YmChip::stopSid(yms32 voice)
{
    voices[voice].sidActive = 0;
}

// Sine-shaped SID effects are accepted and play as nothing: the channel keeps its own volume.
void YmChip::startSidSine(yms32, yms32, yms32) {}

void YmChip::startSyncBuzzer(yms32 timerFreqHz, yms32 shape)
{
    syncBuzzerPos = 0;
    envShape = shape & 0x0F;
    syncBuzzerStep = timerStep(timerFreqHz);
}

void YmChip::stopSyncBuzzer()
{
    syncBuzzerStep = 0;
    syncBuzzerPos = 0;
}

} // namespace ym

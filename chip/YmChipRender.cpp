// Sample synthesis: the render loop, the effect voices, the sync-buzzer and the filters.
//
// The output is that of the plain per-sample loop (noise clock, envelope level, effect voices,
// mix, advance, sync-buzzer, SID phases, DC removal, low-pass, in that order, sample after
// sample), computed in chunks of up to 256 samples in passes that each keep their state in
// locals:
//   1. the effect voices: each channel's level for every sample of the chunk from its SID
//      square or drum (a drum a byte at a time, in runs of equal samples); a channel without
//      either plays its fixed volume or the envelope;
//   2. the noise register and the envelope (and sync-buzzer), the only state that depends on
//      itself from sample to sample: the register's new bits 64 clocks a word and each sample
//      picking its output from them, the envelope filled a step of its shape at a time;
//   3. the mix of the three channels, the DC removal and the low-pass filter, fused into one
//      vector pass (chip/renderPasses.h) in the form the processor runs best.
// The passes can be split like this because nothing a sample does in one of them feeds back
// into another within a render: the effect voices touch neither noise nor envelope, and the
// mixed values only flow forward. Per sample there are only integer additions, shifts, masks
// and table reads: the drum level (byte * 255 / 6) comes from a table, the DC level
// (sum / 512) from shifts that truncate toward zero alike; a division falls only where a
// chunk's runs start (and at each sync-buzzer restart). Nothing is allocated and no lock is
// taken.
#include "chip/YmChip.h"

#include <string.h>

#include "chip/outputRate.h"
#include "chip/ymTables.h"

namespace ym {

// The filter's shifts of negative values must round toward minus infinity.
static_assert((-3 >> 1) == -2, "the low-pass filter needs arithmetic right shifts");

namespace {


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

// n values (at least 1), and up to 7 more after them: eight at a time, in one store where the
// target has vectors.
void fillRun(ymu16* to, yms32 value, yms32 n)
{
    typedef ymu16 Eight __attribute__((vector_size(16)));
    const Eight v = Eight{} + ymu16(value);
    for (yms32 k = 0; k < n; k += 8)
        memcpy(to + k, &v, sizeof v);
}

// A phase that advances by step each sample plays one step of 2^shift for a run of samples:
// the runs of a step below 2^shift / 4 are 4 samples or more, worth filling whole.
template <int shift>
bool runsPay(ymu32 step)
{
    return step != 0 && step <= (ymu32(1) << shift) / 4;
}

// Room for the starts of a chunk's runs (of 4 samples at least, so up to a quarter of the
// chunk and 2 more), and 3 more (YmChip::processEffectVoice checks the chunk's size).
constexpr yms32 chunkRuns = 72;

// The runs of samples of a phase that advances by step each sample, one run for each step of
// 2^shift it plays, from the phase's position pos (64 bits: its carries count steps too). A
// run is the quotient of 2^shift by the step or one more, except the first, which may be
// shorter.
template <int shift>
struct Runs {
    Runs(ymu32 step, ymu64 pos)
        : step(step), quotient((ymu32(1) << shift) / step), firstStep(pos >> shift),
          into(ymu32(pos) & mask)
    {
    }
    // The runs up to and including the one that plays the step of position end.
    ymu32 upTo(ymu64 end) const { return ymu32((end >> shift) - firstStep) + 1; }
    // The sample each of the first runs + 1 runs starts at, into starts (with room for 3 more):
    // run r > 0 starts at the first sample whose position reaches its step; run 0 at 0. Run 1
    // starts after the samples that take the position across its first step (a division);
    // run 1 + j, j steps of 2^shift later, lasts j quotients more and, by the excess of run 1's
    // start over its step's boundary against j remainders, 0 to 3 samples. Four runs on, the
    // same holds with the quotient and remainder of four steps, by one compare: whether the
    // excess lies below the remainder (then one more sample; the excess moves on by the step
    // less the remainder, or back by the remainder). Four runs at a time (lanes where the
    // target has vectors), none waiting for the run before; every value below 2^31.
    void startsOf(ymu32* starts, ymu32 runs) const
    {
        typedef ymu32 Four __attribute__((vector_size(16)));
        typedef yms32 SignedFour __attribute__((vector_size(16)));
        const ymu32 remainder = (ymu32(1) << shift) - quotient * step;
        const ymu32 toFirst = (ymu32(1) << shift) - into;
        const ymu32 first = (toFirst + step - 1) / step;
        const SignedFour steps = SignedFour{} + yms32(step);
        // j remainders less the excess, above -step and below 3 steps: the samples it adds.
        const yms32 rem = yms32(remainder);
        const SignedFour behind =
            SignedFour{0, rem, 2 * rem, 3 * rem} - yms32(first * step - toFirst);
        const SignedFour one = behind > 0, two = behind > steps, three = behind > 2 * steps;
        const ymu32 q = quotient;
        Four at = Four{0, q, 2 * q, 3 * q} + first - Four(one + two + three);
        Four over = Four((one & steps) + (two & steps) + (three & steps) - behind);
        const ymu32 fourRemainders = 4 * remainder;
        const ymu32 carries = ymu32(fourRemainders >= step) + ymu32(fourRemainders >= 2 * step) +
                              ymu32(fourRemainders >= 3 * step);
        const ymu32 quotient4 = 4 * quotient + carries;
        const yms32 remainder4 = yms32(fourRemainders - carries * step);
        starts[0] = 0;
        for (ymu32 r = 1; r <= runs; r += 4) {
            memcpy(starts + r, &at, sizeof at);
            const Four longer = Four(SignedFour(over) < remainder4);   // all ones or 0
            at += quotient4 - longer;
            over += (longer & step) - ymu32(remainder4);
        }
    }
    // Fills the first runs runs of the count samples from to, from their starts (startsOf),
    // the values of run r (of the phase's step firstStep + r) from valueOf(r): each run in
    // stores stores of 8 values, which may pass its end (stores 0: as many as its length
    // takes, up to count, and up to 7 values more). No run waits for the one before. Returns
    // the samples they cover, up to past count.
    template <int stores, class ValueOf>
    static ymu32 fillFrom(const ymu32* starts, ymu16* to, ymu32 runs, ymu32 count,
                          ValueOf valueOf)
    {
        typedef ymu16 Eight __attribute__((vector_size(16)));
        for (ymu32 r = 0; r < runs; r++) {
            const ymu16 value = ymu16(valueOf(r));
            const ymu32 i = starts[r];
            if (stores == 0) {
                const ymu32 end = starts[r + 1] < count ? starts[r + 1] : count;
                fillRun(to + i, value, yms32(end - i));
            } else {
                const Eight v = Eight{} + value;
                for (int k = 0; k < stores; k++)
                    memcpy(to + i + 8 * k, &v, sizeof v);
            }
        }
        return starts[runs];
    }
    // fillFrom the runs' starts with as many stores to a run as the longest run (quotient + 1)
    // takes, up to 4 (up to 31 values past its end), or as each run takes.
    template <class ValueOf>
    ymu32 fill(ymu16* to, ymu32 runs, ymu32 count, ValueOf valueOf) const
    {
        ymu32 starts[chunkRuns];
        startsOf(starts, runs);
        switch (quotient / 8) {
        case 0: return fillFrom<1>(starts, to, runs, count, valueOf);
        case 1: return fillFrom<2>(starts, to, runs, count, valueOf);
        case 2: return fillFrom<3>(starts, to, runs, count, valueOf);
        case 3: return fillFrom<4>(starts, to, runs, count, valueOf);
        default: return fillFrom<0>(starts, to, runs, count, valueOf);
        }
    }
    static constexpr ymu32 mask = (ymu32(1) << shift) - 1;
    ymu32 step, quotient;
    ymu64 firstStep;
    ymu32 into;
};

} // namespace

bool YmChip::processEffectVoice(yms32 voice, ymu16* levels, yms32 count)
{
    static_assert(chunkSamples / 4 + 2 + 3 < chunkRuns, "room for the starts of the runs");
    EffectVoice& v = voices[voice];
    if (v.sidActive) {
        // Each sample is a full volume register write of sidVolume (4 bits, so the channel
        // leaves the envelope) or 0, chosen by the SID phase before that sample's advance. A
        // drum on the same voice waits, without advancing, until the SID stops.
        const ymu32 step = v.sidStep;
        passes->sidLevels(levels, v.sidPos, step, volumeTable[v.sidVolume & 0x0F], volumeTable[0],
                          count);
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
        if (runsPay<15>(step) && (end >> 32) == 0) {
            // A byte at a time, each byte a run, up to the last sample's byte or, where the
            // position reaches the end of the sample, the sample's last byte; the level of
            // that run stays.
            const Runs<15> runs(step, pos);
            const ymu32 first = pos >> 15;
            const bool ends = (end >> 15) >= size;
            const ymu32 bytes = ends ? size - first : runs.upTo(end - step);
            const ymu8* from = data + first;
            const ymu32 played = runs.fill(levels, bytes, count,
                                           [from](ymu32 r) { return drumLevels.of[from[r]]; });
            level = drumLevels.of[from[bytes - 1]];
            if (ends) {
                v.drumActive = 0;
                pos += played * step;
                i = yms32(played);
            } else {
                pos = ymu32(end);
                i = count;
            }
        } else {
            if (end < (ymu64(size) << 15) && (end >> 32) == 0) {
                // The drum cannot end inside this chunk: no test per sample.
#pragma GCC unroll 4
                for (; i < count; i++) {
                    level = drumLevels.of[data[pos >> 15]];
                    levels[i] = ymu16(level);
                    pos += step;
                }
            }
            while (i < count) {
                level = drumLevels.of[data[pos >> 15]];
                levels[i++] = ymu16(level);
                pos += step;
                if ((pos >> 15) >= size) {
                    v.drumActive = 0;
                    break;
                }
            }
        }
        for (; i < count; i++)
            levels[i] = ymu16(level);
        v.drumPos = pos;
        fixedVolume[voice] = level;
        volumeSource[voice] = &fixedVolume[voice];
        toneMask[voice] = 0xFFFF;
        noiseMask[voice] = 0xFFFF;
        return true;
    }
    return false;
}

// The largest noise step, of the fastest clock at the shortest period, leaves the accumulator
// far from wrapping past 2^32.
static_assert((ymu64(0xFFFFFFFFu) << 12) / (ymu64(outputRate) * 3) + 0xFFFF <= 0xFFFFFFFFu,
              "the noise accumulator never wraps");

void YmChip::renderNoise(ymu16* noise, yms32 count, bool wanted)
{
    // A clock is due once the accumulator reaches 65,536; at most one happens per sample, and
    // what the accumulator held above 16 bits is lost. A new shift register bit of 0 toggles
    // the output.
    if (noiseStep != 0 || noiseAcc >= 0x10000) {
        clockNoiseOnCarries(noise, count, wanted);
        return;
    }
    // Standing still.
    if (wanted) {
        for (yms32 i = 0; i < count; i++)
            noise[i] = ymu16(noiseLevel);
    }
}

namespace {

// n clocks (at most 15) of the noise register at once: new bit j is bit j XOR bit j + 2 of the
// register, and the first 15 of them depend only on the 17 bits already there. Returns the
// new bits.
inline ymu32 clockNoiseBits(ymu32& shift, ymu32 n)
{
    const ymu32 fresh = (shift ^ (shift >> 2)) & ((1u << n) - 1);
    shift = (shift >> n) | (fresh << (17 - n));
    return fresh;
}

// The new bits of the noise register over 64 clocks a word: bit j of fresh[w] is the bit that
// clock 64w + j + 1 shifts in. In the sequence of bits the register runs through, each is the
// XOR of the ones 17 and 15 before it, so from the 17 before a word each round of the word
// gets 15 more of its bits right.
inline void clockNoiseWords(ymu32 shift, ymu64* fresh, ymu32 words)
{
    ymu64 before = shift;
    for (ymu32 w = 0; w < words; w++) {
        ymu64 s = 0;
        for (int round = 0; round < 5; round++) {
            const ymu64 a = before | (s << 17);
            s = a ^ (a >> 2);
        }
        s ^= (s << 15) & (ymu64(3) << 62);   // bits 62 and 63 from 47 and 48, above a's top
        fresh[w] = s;
        before = s >> 47;
    }
}

// Bit j set where the zeros among bits 0..j of v are odd.
inline ymu64 oddZeros(ymu64 v)
{
    ymu64 z = ~v;
    z ^= z << 1;
    z ^= z << 2;
    z ^= z << 4;
    z ^= z << 8;
    z ^= z << 16;
    z ^= z << 32;
    return z;
}

} // namespace

// With a step below 65,536 the low 16 bits of the accumulator advance by the step each sample
// and a clock falls on every carry out of them, so sample i has seen
// first + (low + i * step) / 65,536 clocks since the chunk began (first: one was due already),
// at most 256; with a larger step every sample after the first clocks, as if the step were
// 65,536 from a low of 0. The register's new bits come 64 clocks at a time, then the output
// after each clock as toggles of the output before the chunk, then each sample picks its own.
void YmChip::clockNoiseOnCarries(ymu16* noise, yms32 count, bool wanted)
{
    const ymu32 step = noiseStep;
    const ymu32 before = noiseLevel;
    const ymu32 low = noiseAcc & 0xFFFF;
    const ymu32 first = noiseAcc >= 0x10000 ? 1 : 0;
    const bool everySample = step >= 0x10000;
    const ymu32 pickStep = everySample ? 0x10000 : step;
    const ymu32 phase = everySample ? 0 : low;
    const ymu32 clocks = first + ((phase + ymu32(count - 1) * pickStep) >> 16);
    ymu32 shift = noiseShift;
    ymu32 odd;   // the output after the last clock is before's toggled
    if (wanted) {
        // The bits the register runs through, its own 17 from bit 47 of the first word on.
        const ymu32 words = ((clocks - first) >> 6) + 1;
        ymu64 sequence[chunkSamples / 64 + 2] = {ymu64(shift) << 47};
        clockNoiseWords(shift, sequence + 1, words);
        const ymu32 at = clocks + 47, i = at >> 6, s = at & 63;
        shift = ymu32(((sequence[i] >> s) | ((sequence[i + 1] << 1) << (63 - s))) & 0x1FFFF);
        // Bit j of toggles for clock j + first, so that the clocks the samples have seen take
        // 256 bits.
        ymu32 toggles[chunkSamples / 32 + 1] = {};
        const ymu32 lift = 1 - first;
        ymu64 carry = 0, previous = 0;
        for (ymu32 w = 0; w < words; w++) {
            const ymu64 after = oddZeros(sequence[w + 1]) ^ carry;
            carry = 0 - (after >> 63);
            const ymu64 bits = (after << lift) | ((previous >> 63) & lift);
            previous = after;
            toggles[2 * w] = ymu32(bits);
            toggles[2 * w + 1] = ymu32(bits >> 32);
        }
        const ymu32 k = clocks - first;
        odd = (toggles[k >> 5] >> (k & 31)) & 1;
        passes->noiseFromToggles(noise, toggles, before, phase, pickStep, count);
    } else {
        // Only the register, 15 clocks at a time: the zeros' count is odd where the clocks'
        // and the ones' differ, the ones' summed modulo 2 by their XOR.
        ymu32 ones = 0;
        for (ymu32 k = 15; k <= clocks; k += 15)
            ones ^= clockNoiseBits(shift, 15);
        if (clocks % 15 != 0)
            ones ^= clockNoiseBits(shift, clocks % 15);
        odd = (ymu32(__builtin_parity(ones)) ^ clocks) & 1;
    }
    noiseShift = shift;
    noiseAcc = ((low + ymu32(count - 1) * step) & 0xFFFF) + step;
    noiseLevel = before ^ ((0u - odd) & 0xFFFF);
}

namespace {

// count samples (at least 1) of an envelope shape from pos and half (0 or 1), which move on.
// Each sample plays the step before its advance; the first carry out of pos ends the first
// half of the shape for good.
void envelopeSpan(const ymu8* shape, ymu32 step, ymu32& pos, ymu32& half, ymu16* envelope,
                  yms32 count)
{
    yms32 i = 0;
    if (step == 0) {
        fillRun(envelope, volumeTable[shape[half * 32 + (pos >> 27)]], count);
        return;
    }
    if (runsPay<27>(step)) {
        // A step of the shape at a time: the steps of the position and its carries count on
        // from half * 32, the second half repeating from 64 on.
        const ymu64 from = (ymu64(half) << 32) | pos;
        const ymu64 end = from + ymu64(step) * ymu32(count);
        const Runs<27> runs(step, from);
        const ymu32 firstStep = ymu32(from >> 27);
        runs.fill(envelope, runs.upTo(end - step), count, [shape, firstStep](ymu32 r) {
            const ymu32 k = firstStep + r;
            return volumeTable[shape[k < 64 ? k : 32 + (k & 31)]];
        });
        pos = ymu32(end);
        half = ymu32(end >> 32) != 0 ? 1 : 0;
        return;
    }
    if (!half) {
        while (i < count) {
            envelope[i++] = ymu16(volumeTable[shape[pos >> 27]]);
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
            envelope[i] = ymu16(volumeTable[repeat[pos >> 27]]);
            pos += step;
        }
    }
}

} // namespace

void YmChip::renderEnvelope(ymu16* envelope, yms32 count, bool wanted)
{
    const ymu8* shape = envData + envShape * 64;
    const ymu32 step = envStep;
    ymu32 pos = envPos;
    ymu32 half = ymu32(envPhase);
    const ymu32 buzzerStep = syncBuzzerStep;
    ymu32 buzzer = syncBuzzerPos;
    if (yms32(buzzerStep) < 0 && !(buzzer & 0x80000000u)) {
        // The sync-buzzer's phase runs down by fall each sample from below 2^31; the sample
        // that takes it below 0 restarts the envelope at its end, and the phase goes on with
        // bit 31 cleared. Between two of them the envelope plays on as without the buzzer.
        const ymu32 fall = 0u - buzzerStep;   // 1 to 2^31
        yms32 i = 0;
        while (i < count) {
            const ymu32 upToFire = buzzer / fall + 1;
            const yms32 left = count - i;
            if (upToFire > ymu32(left)) {
                envelopeSpan(shape, step, pos, half, envelope + i, left);
                buzzer -= ymu32(left) * fall;
                break;
            }
            envelopeSpan(shape, step, pos, half, envelope + i, yms32(upToFire));
            i += yms32(upToFire);
            buzzer = buzzer - upToFire * fall + 0x80000000u;
            pos = 0;
            half = 0;
        }
        syncBuzzerPos = buzzer;
        envPos = pos;
        envPhase = yms32(half);
        envVolume = envelope[count - 1];
        return;
    }
    if (buzzerStep != 0 || (buzzer & 0x80000000u)) {
        // Any other sync-buzzer, one sample at a time.
        half *= 32;
        for (yms32 i = 0; i < count; i++) {
            envelope[i] = ymu16(volumeTable[shape[half + (pos >> 27)]]);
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
    envelopeSpan(shape, step, pos, half, envelope, count);
    envPos = pos;
    envPhase = yms32(half);
    envVolume = envelope[count - 1];
}

struct YmChip::ChunkArrays {
    ymu16 levels[3][chunkSpace];   // of the channels with an effect
    ymu16 noise[chunkSpace];
    ymu16 envelope[chunkSpace];
};

void YmChip::prepareMix(MixInput& input, ChunkArrays& arrays, yms32 count, bool inStereo)
{
    ymu16 (*levels)[chunkSpace] = arrays.levels;
    ymu16* noise = arrays.noise;
    ymu16* envelope = arrays.envelope;
    // Pass 1: the effect voices, which fix each channel's level source for the whole chunk (a
    // SID or drum takes the channel over from its first sample; nothing inside a render
    // starts one). A muted channel's effects run on; only its term is left out of the sum.
    const ymu16* source[3];
    bool envelopeWanted = false;
    for (int c = 0; c < 3; c++) {
        const bool heard = (channelMask >> c) & 1;
        bool effect = voices[c].sidActive || voices[c].drumActive;
        if (!effect && volumeSource[c] == &envVolume && heard) {
            source[c] = envelope;
            envelopeWanted = true;
        } else if (processEffectVoice(c, levels[c], count) && heard) {
            source[c] = levels[c];
        } else {
            source[c] = nullptr;   // its fixed volume throughout, or 0 for a muted channel
        }
    }
    // SID phases run whether or not their square is active, so a SID stopped and restarted
    // every frame at the same frequency continues without a break.
    for (int v = 0; v < 3; v++)
        voices[v].sidPos += ymu32(count) * voices[v].sidStep;

    // Pass 2.
    const bool noiseWanted = renderGenerators(noise, envelope, count, envelopeWanted);

    // The sum does not depend on the channels' order, so the stereo mix takes them from left
    // to right, the difference of the outer two.
    input.noise = noiseWanted ? noise : nullptr;
    for (int k = 0; k < 3; k++) {
        const int c = inStereo ? panOrder[k] : k;
        input.levels[k] = source[c];
        input.level[k] = ((channelMask >> c) & 1) ? fixedVolume[c] : 0;
        input.toneMask[k] = toneMask[c];
        input.noiseMask[k] = noiseMask[c];
        input.toneStep[k] = toneStep[c];
        input.tonePos[k] = tonePos[c];
    }
    for (int c = 0; c < 3; c++)
        tonePos[c] += ymu32(count) * toneStep[c];
}

namespace {

OutputSide sideOf(DcAdjuster& dc, yms32 prevPrev, yms32 prev)
{
    return OutputSide{dc.nextSlots(), dc.runningSum(), prevPrev, prev};
}

} // namespace

// Passes 3 to 5 fused: the mix, the DC removal (the current sample is part of the average that
// corrects it) and the low-pass filter. The switch is read once per chunk, which gives the same
// output as reading it per sample because the chip requires that it does not change while
// render runs.
void YmChip::renderChunk(ymsample* out, yms32 count)
{
    ChunkArrays arrays;
    MixInput input;
    prepareMix(input, arrays, count, false);
    OutputSide side = sideOf(dcAdjuster, lowpassPrevPrev, lowpassPrev);
    passes->mono(input, side, lowpassOn, out, count);
    dcAdjuster.advance(count, side.sum);
    lowpassPrevPrev = side.prevPrev;
    lowpassPrev = side.prev;
}

// Each side is the mono mix plus or minus its share of the outer channels' difference: with
// the weights of setPanning, (256 * mixed +- weight * diff) / 256 taken toward minus infinity,
// which at weight 0 is the mono mix itself. A side lies in 0..49,149 (the left channel at
// double weight beside the middle one), so its DC-removed value is clipped to 16 bits.
void YmChip::renderStereoChunk(ymsample* out, yms32 count)
{
    ChunkArrays arrays;
    MixInput input;
    prepareMix(input, arrays, count, true);
    OutputSide left = sideOf(dcAdjuster, lowpassPrevPrev, lowpassPrev);
    OutputSide right = sideOf(rightDcAdjuster, rightPrevPrev, rightPrev);
    passes->stereo(input, panWeight, left, right, lowpassOn, out, count);
    dcAdjuster.advance(count, left.sum);
    rightDcAdjuster.advance(count, right.sum);
    lowpassPrevPrev = left.prevPrev;
    lowpassPrev = left.prev;
    rightPrevPrev = right.prevPrev;
    rightPrev = right.prev;
}

// The noise output and envelope levels of a chunk. Noise that every channel masks off still
// clocks but needs no samples: it reads as all ones, which every mask turns into nothing; so
// does noise standing still at all ones (as a period below 3 leaves it), whatever the masks.
bool YmChip::renderGenerators(ymu16* noise, ymu16* envelope, yms32 count, bool envelopeWanted)
{
    const bool allOnes = noiseStep == 0 && noiseAcc < 0x10000 && noiseLevel == 0xFFFF;
    const bool noiseWanted = (noiseMask[0] & noiseMask[1] & noiseMask[2]) != 0xFFFF && !allOnes;
    renderNoise(noise, count, noiseWanted);
    renderEnvelope(envelope, count, envelopeWanted);
    return noiseWanted;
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

// The reference chip: construction, registers and the one-sample-at-a-time render loop.
#include "support/referenceChip.h"

#include <string.h>

#include <array>
#include <limits>

#include "chip/ymTables.h"

using namespace ym;

namespace {

// The reference's own copy of the scaled levels: each measured level divided by 3 as 2v / 6.
const std::array<yms32, 16> referenceVolume = [] {
    std::array<yms32, 16> t{};
    for (int i = 0; i < 16; i++)
        t[i] = (2 * ym::measuredVolumeLevels[i]) / 6;
    return t;
}();

// The bits each register keeps of the byte written to it: all 8 for the low tone periods, the
// mixer and the envelope period; 4 for the high tone periods and the shape; 5 for the noise
// period and the three volumes (level and envelope bit).
const ymu8 keptBits[14] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F,
                           0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};

// The sixteen envelope shapes, four segments of 16 steps each: F falls 15 to 0, R rises 0 to
// 15, H holds 15 and L holds 0. The first two segments play once after each restart, the last
// two over and over.
const char* const envelopeShapes[16] = {
    "FLLL", "FLLL", "FLLL", "FLLL",   // 0-3: fall, then silence
    "RLLL", "RLLL", "RLLL", "RLLL",   // 4-7: rise, then silence
    "FFFF", "FLLL", "FRFR", "FHHH",   // 8: saw down, 9: fall once, 10: triangle, 11: fall, hold
    "RRRR", "RHHH", "RFRF", "RLLL",   // 12: saw up, 13: rise, hold, 14: triangle, 15: rise once
};

// Step i (0 to 15) of a segment of the given kind.
ymu8 segmentStep(char kind, int i)
{
    switch (kind) {
    case 'F':
        return ymu8(15 - i);
    case 'R':
        return ymu8(i);
    case 'H':
        return 15;
    default:
        return 0;
    }
}

// A tone that stands still sits at the high half of its square: bit 31 alone.
const ymu32 stillTone = ymu32(1) << 31;

// The step for a generator whose unit (a tone cycle of 2^32, a noise clock of 2^16, an
// envelope step of 2^27) lasts 16 * period clocks: clock * 2^(32 - 4 - bits) over
// rate * period, in 64-bit arithmetic, of which the low 32 bits are kept.
ymu32 stepOf(ymu32 clock, int shift, yms32 rate, ymu32 period)
{
    const ymu64 wanted = ymu64(clock) << shift;
    const ymu64 per = ymu64(ymu32(rate)) * ymu64(period);
    return ymu32(wanted / per);
}

} // namespace

ReferenceChip::ReferenceChip(ymu32 masterClock, ymu32 prescale, yms32 rate)
    : dcAdjuster(), outputRate(0), internalClock(0), registers(), toneStep(), tonePos(),
      fixedVolume(), envVolume(0), toneMask(), noiseMask(), volumeSource(), noiseStep(0),
      noiseAcc(0), noiseShift(0), noiseLevel(0), envStep(0), envPos(0), envPhase(0), envShape(0),
      envData(), voices(), syncBuzzerStep(0), syncBuzzerPos(0), lowpassPrevPrev(0),
      lowpassPrev(0), lowpassOn(0)
{
    dcAdjuster.reset();
    lowpassOn = 1;
    channelMask = 7;
    for (int c = 0; c < 3; c++)
        panOrder[c] = c;
    panWeight = 0;

    ymu8* value = envData;
    for (const char* shape : envelopeShapes)
        for (int segment = 0; segment < 4; segment++)
            for (int i = 0; i < 16; i++)
                *value++ = segmentStep(shape[segment], i);

    for (int c = 0; c < 3; c++)
        volumeSource[c] = &fixedVolume[c];

    internalClock = masterClock / prescale;
    outputRate = rate;
    reset();
}

// A reset chip is silent and at the start of everything: no effect runs, the DC ring and the
// filter history are empty, each register holds 0 but the mixer, which holds 255 (every tone
// and noise off), with what those values derive, and the noise register and the envelope are
// back at their first state. The filter switch, the clock and the stereo placement stay.
void ReferenceChip::reset()
{
    for (Voice& v : voices)
        v = Voice();
    syncBuzzerStep = 0;
    syncBuzzerPos = 0;
    dcAdjuster.reset();
    lowpassPrev = 0;
    lowpassPrevPrev = 0;
    rightInStep = false;
    for (yms32 reg = 0; reg < 14; reg++)
        setRegister(reg, reg == 7 ? 0xFF : 0);
    noiseShift = 1;
    noiseLevel = 0xFFFF;
    envShape = 0;
    envPhase = 0;
    envPos = 0;
}

// The register keeps its bits of the written byte; the generator that the register belongs to
// then takes what it derives from the stored registers.
void ReferenceChip::setRegister(yms32 reg, yms32 value)
{
    if (reg < 0 || reg >= 14)
        return;
    const ymu8 byte = ymu8(ymu32(value) & 0xFF) & keptBits[reg];
    registers[reg] = byte;
    if (reg <= 5) {
        updateToneStep(reg / 2);
    } else if (reg == 6) {
        noiseStep = computeNoiseStep(byte);
        if (!noiseStep) {
            noiseAcc = 0;
            noiseLevel = 0xFFFF;
        }
    } else if (reg == 7) {
        for (int c = 0; c < 3; c++) {
            toneMask[c] = ((byte >> c) & 1) ? 0xFFFF : 0;
            noiseMask[c] = ((byte >> (3 + c)) & 1) ? 0xFFFF : 0;
        }
    } else if (reg <= 10) {
        writeVolumeRegister(reg - 8, byte);
    } else if (reg <= 12) {
        envStep = computeEnvStep(registers[12], registers[11]);
    } else {
        envShape = byte;
        envPhase = 0;
        envPos = 0;
    }
}

// Tone c's period lives in registers 2c (low 8 bits) and 2c + 1 (high 4 bits).
void ReferenceChip::updateToneStep(yms32 channel)
{
    const ymu32 step = computeToneStep(registers[2 * channel + 1], registers[2 * channel]);
    toneStep[channel] = step;
    if (step == 0)
        tonePos[channel] = stillTone;
}

// The fixed level is always the low 4 bits'; bit 4 hands the channel to the envelope.
void ReferenceChip::writeVolumeRegister(yms32 channel, ymu32 value)
{
    registers[8 + channel] = ymu8(value & 0x1F);
    fixedVolume[channel] = referenceVolume[value % 16];
    volumeSource[channel] = (value / 16) % 2 ? &envVolume : &fixedVolume[channel];
}

yms32 ReferenceChip::getRegister(yms32 reg) const
{
    return reg >= 0 && reg < 14 ? yms32(registers[reg]) : -1;
}

void ReferenceChip::setInternalClock(ymu32 hz)
{
    internalClock = hz;
}

ymu32 ReferenceChip::computeToneStep(yms32 high, yms32 low) const
{
    const ymu32 period = (ymu32(high) % 16) * 256 + ymu32(low) % 256;
    return period > 5 ? stepOf(internalClock, 28, outputRate, period) : 0;
}

ymu32 ReferenceChip::computeNoiseStep(yms32 value) const
{
    const ymu32 period = ymu32(value) % 32;
    return period >= 3 ? stepOf(internalClock, 12, outputRate, period) : 0;
}

ymu32 ReferenceChip::computeEnvStep(yms32 high, yms32 low) const
{
    const ymu32 period = (ymu32(high) % 256) * 256 + ymu32(low) % 256;
    return period >= 3 ? stepOf(internalClock, 23, outputRate, period) : 0;
}

// Bit 0 XOR bit 2 enters at bit 16; a new bit of 0 toggles the output.
ymu32 ReferenceChip::noiseClock()
{
    const ymu32 entering = (noiseShift & 1) ^ ((noiseShift >> 2) & 1);
    noiseShift = (noiseShift >> 1) | (entering << 16);
    return entering == 0 ? 0xFFFF : 0;
}

void ReferenceChip::processEffectVoice(yms32 voice)
{
    Voice& v = voices[voice];
    if (v.sidActive) {
        // A full volume register write; bit 4 is never set, so the channel leaves the envelope.
        // A drum on the same voice waits, without advancing, until the SID stops.
        writeVolumeRegister(voice, (v.sidPos & 0x80000000u) ? static_cast<ymu32>(v.sidVolume) : 0);
        return;
    }
    if (v.drumActive) {
        yms32 sample = v.drumData[v.drumPos >> 15];
        // 0..255 onto 0..10,837, the same headroom as three channels at level 15.
        fixedVolume[voice] = sample * 255 / 6;
        volumeSource[voice] = &fixedVolume[voice];
        toneMask[voice] = 0xFFFF;
        noiseMask[voice] = 0xFFFF;
        v.drumPos += v.drumStep;
        // Active drums keep drumPos >> 15 below drumSize, so the read above stays inside the
        // sample (a position past 2^17 bytes wraps to the start, still inside).
        if ((v.drumPos >> 15) >= v.drumSize)
            v.drumActive = 0;
    }
}

void ReferenceChip::nextTerms(yms32 terms[3])
{
    // Noise clock: at most one per sample; what the accumulator held above 16 bits is lost.
    if (noiseAcc >= 0x10000) {
        noiseLevel ^= noiseClock();
        noiseAcc &= 0xFFFF;
    }

    envVolume = referenceVolume[envData[envShape * 64 + envPhase * 32 + (envPos >> 27)]];

    processEffectVoice(0);
    processEffectVoice(1);
    processEffectVoice(2);

    // Each term is 0 or the channel's level: the level passes when the tone is high or
    // disabled and the noise is high or disabled. Tone positions are those before this
    // sample's advance.
    for (int c = 0; c < 3; c++) {
        ymu32 toneBit = 0u - (tonePos[c] >> 31);
        terms[c] = static_cast<yms32>((toneBit | toneMask[c]) & (noiseLevel | noiseMask[c]) &
                                      static_cast<ymu32>(*volumeSource[c]));
        if (!((channelMask >> c) & 1))
            terms[c] = 0;
    }

    for (int c = 0; c < 3; c++)
        tonePos[c] += toneStep[c];
    noiseAcc += noiseStep;
    envPos += envStep;
    // The first carry out of envPos ends the first half of the shape for good.
    envPhase |= static_cast<yms32>(envPos < envStep);

    // The sync-buzzer's phase runs downwards; each wrap restarts the envelope.
    syncBuzzerPos += syncBuzzerStep;
    if (syncBuzzerPos & 0x80000000u) {
        envPos = 0;
        envPhase = 0;
        syncBuzzerPos &= 0x7FFFFFFFu;
    }

    // SID phases run whether or not their square is active, so a SID stopped and restarted
    // every frame at the same frequency continues without a break.
    for (int v = 0; v < 3; v++)
        voices[v].sidPos += voices[v].sidStep;
}

namespace {

// Weights 1/4, 1/2, 1/4 around the previous value: the filtered output lags by one sample.
// While off, the history stands still.
yms32 lowpass(yms32 on, yms32 y, yms32& prevPrev, yms32& prev)
{
    if (!on)
        return y;
    yms32 result = (prev >> 1) + (y >> 2) + (prevPrev >> 2);
    prevPrev = prev;
    prev = y;
    return result;
}

} // namespace

void ReferenceChip::render(ymsample* out, yms32 count)
{
    if (count > 0)
        rightInStep = false;
    for (yms32 n = 0; n < count; n++) {
        yms32 terms[3];
        nextTerms(terms);
        yms32 mixed = terms[0] + terms[1] + terms[2];
        // The current sample is part of the average that corrects it.
        dcAdjuster.addSample(mixed);
        yms32 y = mixed - dcAdjuster.level();
        // mixed lies in 0..32,766, y in -32,766..32,766 and the filtered value in
        // -32,767..32,765: no clipping is needed.
        *out++ = static_cast<ymsample>(lowpass(lowpassOn, y, lowpassPrevPrev, lowpassPrev));
    }
}

// Left, middle and right are the channels order names, each taken modulo 3; a weight beyond
// 0..256 counts as the nearest end.
void ReferenceChip::setPanning(const yms32 order[3], yms32 weight)
{
    panOrder[0] = order[0] % 3;
    panOrder[1] = order[1] % 3;
    panOrder[2] = order[2] % 3;
    panWeight = weight;
    if (panWeight > 256)
        panWeight = 256;
    if (panWeight < 0)
        panWeight = 0;
}

void ReferenceChip::renderStereo(ymsample* out, yms32 count)
{
    if (count <= 0)
        return;
    if (!rightInStep) {
        rightDc = dcAdjuster;
        rightPrevPrev = lowpassPrevPrev;
        rightPrev = lowpassPrev;
        rightInStep = true;
    }
    auto clip = [](yms32 v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; };
    for (yms32 n = 0; n < count; n++) {
        yms32 terms[3];
        nextTerms(terms);
        const yms32 mixed = terms[0] + terms[1] + terms[2];
        const yms32 diff = terms[panOrder[0]] - terms[panOrder[2]];
        const yms32 left = mixed + ((panWeight * diff) >> 8);
        const yms32 right = mixed + ((-panWeight * diff) >> 8);
        dcAdjuster.addSample(left);
        rightDc.addSample(right);
        const yms32 yl = clip(left - dcAdjuster.level());
        const yms32 yr = clip(right - rightDc.level());
        *out++ = static_cast<ymsample>(lowpass(lowpassOn, yl, lowpassPrevPrev, lowpassPrev));
        *out++ = static_cast<ymsample>(lowpass(lowpassOn, yr, rightPrevPrev, rightPrev));
    }
}

void ReferenceChip::startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz)
{
    if (data == nullptr || size == 0)
        return;
    Voice& v = voices[voice];
    v.drumData = data;
    v.drumSize = size;
    v.drumPos = 0;
    // 17.15 fixed point bytes per output sample; the product needs more than 32 bits.
    v.drumStep = static_cast<ymu32>(static_cast<yms64>(frequencyHz) * 32768 / outputRate);
    v.drumActive = 1;
}

// The timer effects run a phase down by a timer step per sample, modulo 2^32: the frequency
// times -2^31 / outputRate, the quotient truncated toward zero. Bit 31 of the phase then flips
// about every outputRate / frequency samples. Only the low 32 bits of the product count, so it
// is formed in 32-bit unsigned arithmetic.
ymu32 ReferenceChip::timerStep(yms32 timerFreqHz) const
{
    const yms32 perHz = std::numeric_limits<yms32>::min() / outputRate;
    return ymu32(timerFreqHz) * ymu32(perHz);
}

void ReferenceChip::startSid(yms32 voice, yms32 timerFreqHz, yms32 volume)
{
    // The phase runs on from where it stands, so a SID restarted every frame never breaks.
    Voice& v = voices[voice];
    v.sidActive = 1;
    v.sidStep = timerStep(timerFreqHz);
    v.sidVolume = volume & 0x0F;
}

void ReferenceChip::stopSid(yms32 voice)
{
    // Step, phase and volume stay as they are.
    voices[voice].sidActive = 0;
}

// Sine-shaped SID effects are accepted and play as nothing: the channel keeps its own volume.
void ReferenceChip::startSidSine(yms32, yms32, yms32) {}

void ReferenceChip::startSyncBuzzer(yms32 timerFreqHz, yms32 shape)
{
    // From phase 0 the first step down sets bit 31: the first sample restarts the envelope,
    // whose position is left alone until then.
    envShape = shape & 0x0F;
    syncBuzzerStep = timerStep(timerFreqHz);
    syncBuzzerPos = 0;
}

void ReferenceChip::stopSyncBuzzer()
{
    syncBuzzerStep = 0;
    syncBuzzerPos = 0;
}

void ReferenceChip::DcRing::reset()
{
    memset(ring, 0, sizeof(ring));
    pos = 0;
    sum = 0;
}

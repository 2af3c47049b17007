// The reference chip: construction, registers and the one-sample-at-a-time render loop.
#include "support/referenceChip.h"

#include <string.h>

#include <array>

#include "chip/ymTables.h"

using namespace ym;

namespace {

const ymu32 toneParked = 0x80000000u;   // tone position of a stopped tone: its high level

// The reference's own copy of the scaled levels: each measured level divided by 3 as 2v / 6.
const std::array<yms32, 16> referenceVolume = [] {
    std::array<yms32, 16> t{};
    for (int i = 0; i < 16; i++)
        t[i] = (2 * ym::measuredVolumeLevels[i]) / 6;
    return t;
}();

// (clock << shift) / (rate * period) in 64 bits; the step is the low 32 bits of the quotient.
ymu32 periodStep(ymu32 clock, ymu32 shift, yms32 rate, ymu32 period)
{
    ymu64 dividend = static_cast<ymu64>(clock) << shift;
    ymu64 divisor = static_cast<ymu64>(static_cast<ymu32>(rate)) * period;
    return static_cast<ymu32>(dividend / divisor);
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

    for (int shape = 0; shape < 16; shape++) {
        for (int segment = 0; segment < 4; segment++) {
            yms32 start = ym::envShapeTable[shape][segment][0];
            yms32 end = ym::envShapeTable[shape][segment][1];
            for (int step = 0; step < 16; step++)
                envData[shape * 64 + segment * 16 + step] =
                    static_cast<ymu8>(start * 15 + step * (end - start));
        }
    }

    for (int c = 0; c < 3; c++)
        volumeSource[c] = &fixedVolume[c];

    internalClock = masterClock / prescale;
    outputRate = rate;
    reset();
}

void ReferenceChip::reset()
{
    for (yms32 r = 0; r <= 13; r++)
        setRegister(r, 0);
    setRegister(7, 255);
    noiseLevel = 0xFFFF;
    noiseShift = 1;
    for (int v = 0; v < 3; v++)
        voices[v].sidActive = 0;
    envShape = 0;
    envPhase = 0;
    envPos = 0;
    dcAdjuster.reset();
    for (int v = 0; v < 3; v++)
        voices[v] = EffectVoice();
    syncBuzzerStep = 0;
    syncBuzzerPos = 0;
    lowpassPrevPrev = 0;
    lowpassPrev = 0;
}

void ReferenceChip::updateToneStep(yms32 channel)
{
    toneStep[channel] = computeToneStep(registers[channel * 2 + 1], registers[channel * 2]);
    if (toneStep[channel] == 0)
        tonePos[channel] = toneParked;
}

void ReferenceChip::writeVolumeRegister(yms32 channel, ymu32 value)
{
    registers[8 + channel] = static_cast<ymu8>(value & 0x1F);
    fixedVolume[channel] = referenceVolume[value & 0x0F];
    volumeSource[channel] = (value & 0x10) ? &envVolume : &fixedVolume[channel];
}

void ReferenceChip::setRegister(yms32 reg, yms32 value)
{
    if (reg < 0 || reg > 13)
        return;
    ymu32 v = static_cast<ymu32>(value) & 0xFF;
    switch (reg) {
    case 0:
    case 2:
    case 4:
        registers[reg] = static_cast<ymu8>(v);
        updateToneStep(reg / 2);
        break;
    case 1:
    case 3:
    case 5:
        registers[reg] = static_cast<ymu8>(v & 0x0F);
        updateToneStep(reg / 2);
        break;
    case 6:
        registers[6] = static_cast<ymu8>(v & 0x1F);
        noiseStep = computeNoiseStep(static_cast<yms32>(v));
        if (noiseStep == 0) {
            noiseAcc = 0;
            noiseLevel = 0xFFFF;
        }
        break;
    case 7:
        registers[7] = static_cast<ymu8>(v);
        for (int c = 0; c < 3; c++) {
            toneMask[c] = (v & (1u << c)) ? 0xFFFF : 0;
            noiseMask[c] = (v & (8u << c)) ? 0xFFFF : 0;
        }
        break;
    case 8:
    case 9:
    case 10:
        writeVolumeRegister(reg - 8, v);
        break;
    case 11:
        registers[11] = static_cast<ymu8>(v);
        envStep = computeEnvStep(registers[12], static_cast<yms32>(v));
        break;
    case 12:
        registers[12] = static_cast<ymu8>(v);
        envStep = computeEnvStep(static_cast<yms32>(v), registers[11]);
        break;
    case 13:
        registers[13] = static_cast<ymu8>(v & 0x0F);
        envPos = 0;
        envPhase = 0;
        envShape = static_cast<yms32>(v & 0x0F);
        break;
    }
}

yms32 ReferenceChip::getRegister(yms32 reg) const
{
    if (reg < 0 || reg > 13)
        return -1;
    return registers[reg];
}

void ReferenceChip::setInternalClock(ymu32 hz)
{
    internalClock = hz;
}

// One tone cycle is 2^32 of tonePos and lasts 16 * period clocks.
ymu32 ReferenceChip::computeToneStep(yms32 high, yms32 low) const
{
    ymu32 period = (static_cast<ymu32>(high) & 0x0F) * 256 + (static_cast<ymu32>(low) & 0xFF);
    if (period <= 5)
        return 0;
    return periodStep(internalClock, 28, outputRate, period);
}

// One noise clock is 65,536 of noiseAcc and lasts 16 * period clocks.
ymu32 ReferenceChip::computeNoiseStep(yms32 period) const
{
    ymu32 p = static_cast<ymu32>(period) & 0x1F;
    if (p < 3)
        return 0;
    return periodStep(internalClock, 12, outputRate, p);
}

// One envelope step is 2^27 of envPos and lasts 16 * period clocks.
ymu32 ReferenceChip::computeEnvStep(yms32 high, yms32 low) const
{
    ymu32 period = (static_cast<ymu32>(high) & 0xFF) * 256 + (static_cast<ymu32>(low) & 0xFF);
    if (period < 3)
        return 0;
    return periodStep(internalClock, 23, outputRate, period);
}

// 17-bit shift register with feedback from bits 0 and 2; a new bit of 0 toggles the output.
ymu32 ReferenceChip::noiseClock()
{
    ymu32 bit = (noiseShift ^ (noiseShift >> 2)) & 1;
    noiseShift = (noiseShift >> 1) | (bit << 16);
    return bit ? 0 : 0xFFFF;
}

// The filter's shifts of negative values must round toward minus infinity.
static_assert((-3 >> 1) == -2, "the low-pass filter needs arithmetic right shifts");

void ReferenceChip::processEffectVoice(yms32 voice)
{
    EffectVoice& v = voices[voice];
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

void ReferenceChip::render(ymsample* out, yms32 count)
{
    for (yms32 n = 0; n < count; n++) {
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
        yms32 mixed = 0;
        for (int c = 0; c < 3; c++) {
            ymu32 toneBit = 0u - (tonePos[c] >> 31);
            mixed += static_cast<yms32>((toneBit | toneMask[c]) & (noiseLevel | noiseMask[c]) &
                                        static_cast<ymu32>(*volumeSource[c]));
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

        // The current sample is part of the average that corrects it.
        dcAdjuster.addSample(mixed);
        yms32 y = mixed - dcAdjuster.level();

        // Weights 1/4, 1/2, 1/4 around the previous value: the filtered output lags by one
        // sample. While off, the history stands still.
        yms32 result = y;
        if (lowpassOn) {
            result = (lowpassPrev >> 1) + (y >> 2) + (lowpassPrevPrev >> 2);
            lowpassPrevPrev = lowpassPrev;
            lowpassPrev = y;
        }

        // mixed lies in 0..32,766, y in -32,766..32,766 and the filtered value in
        // -32,767..32,765: no clipping is needed.
        *out++ = static_cast<ymsample>(result);
    }
}

void ReferenceChip::startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz)
{
    if (data == nullptr || size == 0)
        return;
    EffectVoice& v = voices[voice];
    v.drumData = data;
    v.drumSize = size;
    v.drumPos = 0;
    // 17.15 fixed point bytes per output sample; the product needs more than 32 bits.
    v.drumStep = static_cast<ymu32>(static_cast<yms64>(frequencyHz) * 32768 / outputRate);
    v.drumActive = 1;
}

// The timer phases run downwards by timerFreqHz * trunc(-2^31 / outputRate) per sample
// (-48,695 per Hz at 44,100 Hz), modulo 2^32, so bit 31 flips every outputRate / timerFreqHz
// samples to within one sample.
ymu32 ReferenceChip::timerStep(yms32 timerFreqHz) const
{
    yms64 perHz = -2147483648LL / outputRate;
    return static_cast<ymu32>(static_cast<ymu64>(static_cast<yms64>(timerFreqHz)) *
                              static_cast<ymu64>(perHz));
}

void ReferenceChip::startSid(yms32 voice, yms32 timerFreqHz, yms32 volume)
{
    EffectVoice& v = voices[voice];
    v.sidStep = timerStep(timerFreqHz);
    v.sidVolume = volume & 0x0F;
    v.sidActive = 1;
}

void ReferenceChip::stopSid(yms32 voice)
{
    voices[voice].sidActive = 0;
}

// Sine-shaped SID effects are accepted and play as nothing: the channel keeps its own volume.
void ReferenceChip::startSidSine(yms32, yms32, yms32) {}

void ReferenceChip::startSyncBuzzer(yms32 timerFreqHz, yms32 shape)
{
    syncBuzzerPos = 0;
    envShape = shape & 0x0F;
    syncBuzzerStep = timerStep(timerFreqHz);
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

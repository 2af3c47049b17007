// The chip's construction, reset, register file, period conversions and noise register.
//
// Where the model departs from the hardware:
// - Every generator runs at the output rate: a period becomes a 32-bit phase step per output
//   sample, so at most one noise clock and one envelope step happen per sample and anything
//   faster aliases. Tone periods of 5 or less (above about 20 kHz at 2 MHz) park the tone at
//   its high level instead, which makes the channel a constant level (the "digidrum" trick).
// - The envelope's two halves come from a table of 16 steps per segment, one table row per
//   shape, rather than from the hold, alternate and attack logic.
#include "chip/YmChip.h"

#include "chip/outputRate.h"
#include "chip/ymTables.h"

namespace ym {

namespace {

const ymu32 toneParked = 0x80000000u;   // tone position of a stopped tone: its high level

// (clock << shift) / (rate * period) in 64 bits; the step is the low 32 bits of the quotient.
ymu32 periodStep(ymu32 clock, ymu32 shift, yms32 rate, ymu32 period)
{
    ymu64 dividend = ymu64(clock) << shift;
    ymu64 divisor = ymu64(ymu32(rate)) * period;
    return ymu32(dividend / divisor);
}

} // namespace

YmChip::YmChip(ymu32 masterClock, ymu32 prescale)
    : dcAdjuster(), internalClock(0), registers(), toneStep(), tonePos(),
      fixedVolume(), envVolume(0), toneMask(), noiseMask(), volumeSource(), noiseStep(0),
      noiseAcc(0), noiseShift(0), noiseLevel(0), envStep(0), envPos(0), envPhase(0), envShape(0),
      envData(), voices(), syncBuzzerStep(0), syncBuzzerPos(0), lowpassPrevPrev(0),
      lowpassPrev(0), lowpassOn(true), channelMask(7), panOrder{0, 1, 2}, panWeight(0),
      rightDcAdjuster(), rightPrevPrev(0), rightPrev(0), rightInStep(false),
      passes(renderPasses(bestRenderForm()))
{
    dcAdjuster.reset();

    for (int shape = 0; shape < 16; shape++) {
        for (int segment = 0; segment < 4; segment++) {
            yms32 start = envShapeTable[shape][segment][0];
            yms32 end = envShapeTable[shape][segment][1];
            for (int step = 0; step < 16; step++)
                envData[shape * 64 + segment * 16 + step] =
                    ymu8(start * 15 + step * (end - start));
        }
    }

    for (int c = 0; c < 3; c++)
        volumeSource[c] = &fixedVolume[c];

    internalClock = masterClock / prescale;
    reset();
}

void YmChip::reset()
{
    for (yms32 r = 0; r <= 13; r++)
        setRegister(r, 0);
    setRegister(7, 255);
    noiseLevel = 0xFFFF;
    noiseShift = 1;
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
    rightInStep = false;
}

bool YmChip::useRenderForm(RenderForm form)
{
    const RenderPasses* p = renderPasses(form);
    if (p == nullptr)
        return false;
    passes = p;
    return true;
}

void YmChip::setPanning(const yms32 order[3], yms32 weight)
{
    for (int i = 0; i < 3; i++)
        panOrder[i] = order[i] % 3;
    panWeight = weight < 0 ? 0 : weight > 256 ? 256 : weight;
}

void YmChip::updateToneStep(yms32 channel)
{
    toneStep[channel] = computeToneStep(registers[channel * 2 + 1], registers[channel * 2]);
    if (toneStep[channel] == 0)
        tonePos[channel] = toneParked;
}

void YmChip::writeVolumeRegister(yms32 channel, ymu32 value)
{
    registers[8 + channel] = ymu8(value & 0x1F);
    fixedVolume[channel] = volumeTable[value & 0x0F];
    volumeSource[channel] = (value & 0x10) ? &envVolume : &fixedVolume[channel];
}

void YmChip::setRegister(yms32 reg, yms32 value)
{
    if (reg < 0 || reg > 13)
        return;
    ymu32 v = ymu32(value) & 0xFF;
    switch (reg) {
    case 0:
    case 2:
    case 4:
        registers[reg] = ymu8(v);
        updateToneStep(reg / 2);
        break;
    case 1:
    case 3:
    case 5:
        registers[reg] = ymu8(v & 0x0F);
        updateToneStep(reg / 2);
        break;
    case 6:
        registers[6] = ymu8(v & 0x1F);
        noiseStep = computeNoiseStep(yms32(v));
        if (noiseStep == 0) {
            noiseAcc = 0;
            noiseLevel = 0xFFFF;
        }
        break;
    case 7:
        registers[7] = ymu8(v);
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
        registers[11] = ymu8(v);
        envStep = computeEnvStep(registers[12], yms32(v));
        break;
    case 12:
        registers[12] = ymu8(v);
        envStep = computeEnvStep(yms32(v), registers[11]);
        break;
    case 13:
        registers[13] = ymu8(v & 0x0F);
        envPos = 0;
        envPhase = 0;
        envShape = yms32(v & 0x0F);
        break;
    }
}

ChipSnapshot YmChip::snapshot() const
{
    ChipSnapshot s;
    s.internalClock = internalClock;
    for (int r = 0; r < 14; r++)
        s.registers[r] = registers[r];
    for (int c = 0; c < 3; c++) {
        s.toneStep[c] = toneStep[c];
        s.tonePos[c] = tonePos[c];
        s.fixedVolume[c] = fixedVolume[c];
        s.toneMask[c] = toneMask[c];
        s.noiseMask[c] = noiseMask[c];
        s.volumeSource[c] = volumeSource[c] == &envVolume
                                ? ChipSnapshot::envelopeSource
                                : yms32(volumeSource[c] - fixedVolume);
        s.voices[c] = voices[c];
    }
    s.envVolume = envVolume;
    s.noiseStep = noiseStep;
    s.noiseAcc = noiseAcc;
    s.noiseShift = noiseShift;
    s.noiseLevel = noiseLevel;
    s.envStep = envStep;
    s.envPos = envPos;
    s.envPhase = envPhase;
    s.envShape = envShape;
    s.syncBuzzerStep = syncBuzzerStep;
    s.syncBuzzerPos = syncBuzzerPos;
    s.lowpassPrevPrev = lowpassPrevPrev;
    s.lowpassPrev = lowpassPrev;
    s.lowpassOn = lowpassOn;
    s.dcPos = dcAdjuster.position();
    s.dcSum = dcAdjuster.runningSum();
    for (int k = 0; k < DcAdjuster::ringSize; k++)
        s.dcRing[k] = dcAdjuster.value(k);
    return s;
}

yms32 YmChip::getRegister(yms32 reg) const
{
    if (reg < 0 || reg > 13)
        return -1;
    return registers[reg];
}

void YmChip::setInternalClock(ymu32 hz)
{
    internalClock = hz;
}

// One tone cycle is 2^32 of tonePos and lasts 16 * period clocks.
ymu32 YmChip::computeToneStep(yms32 high, yms32 low) const
{
    ymu32 period = (ymu32(high) & 0x0F) * 256 + (ymu32(low) & 0xFF);
    if (period <= 5)
        return 0;
    return periodStep(internalClock, 28, outputRate, period);
}

// One noise clock is 65,536 of noiseAcc and lasts 16 * period clocks.
ymu32 YmChip::computeNoiseStep(yms32 period) const
{
    ymu32 p = ymu32(period) & 0x1F;
    if (p < 3)
        return 0;
    return periodStep(internalClock, 12, outputRate, p);
}

// One envelope step is 2^27 of envPos and lasts 16 * period clocks.
ymu32 YmChip::computeEnvStep(yms32 high, yms32 low) const
{
    ymu32 period = (ymu32(high) & 0xFF) * 256 + (ymu32(low) & 0xFF);
    if (period < 3)
        return 0;
    return periodStep(internalClock, 23, outputRate, period);
}

// 17-bit shift register with feedback from bits 0 and 2; a new bit of 0 toggles the output.
ymu32 YmChip::noiseClock()
{
    ymu32 bit = (noiseShift ^ (noiseShift >> 2)) & 1;
    noiseShift = (noiseShift >> 1) | (bit << 16);
    return bit ? 0 : 0xFFFF;
}

} // namespace ym

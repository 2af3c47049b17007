// Sample synthesis: the per-sample loop, the effect voices, the sync-buzzer and the filters.
//
// The loop reads only ready-made steps, masks and levels; per sample it uses 32-bit additions,
// shifts, masks and table lookups, and divides only by 6 (drum level) and 512 (DC level).
#include "chip/YmChip.h"

#include "chip/ymTables.h"

// The filter's shifts of negative values must round toward minus infinity.
static_assert((-3 >> 1) == -2, "the low-pass filter needs arithmetic right shifts");

void YmChip::processEffectVoice(yms32 voice)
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

void YmChip::render(ymsample* out, yms32 count)
{
    for (yms32 n = 0; n < count; n++) {
        // Noise clock: at most one per sample; what the accumulator held above 16 bits is lost.
        if (noiseAcc >= 0x10000) {
            noiseLevel ^= noiseClock();
            noiseAcc &= 0xFFFF;
        }

        envVolume = volumeTable[envData[envShape * 64 + envPhase * 32 + (envPos >> 27)]];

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

void YmChip::startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz)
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
ymu32 YmChip::timerStep(yms32 timerFreqHz) const
{
    yms64 perHz = -2147483648LL / outputRate;
    return static_cast<ymu32>(static_cast<ymu64>(static_cast<yms64>(timerFreqHz)) *
                              static_cast<ymu64>(perHz));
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

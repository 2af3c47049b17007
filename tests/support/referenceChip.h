// The chip's render loop in its straightforward form, one sample at a time, kept as the
// reference that the chip's fast render is compared with sample for sample.
//
// The render loop is the chip as it was first written and checked against the golden renders:
// the same fields and the same per-sample order (noise clock, envelope level, effect voices,
// mix, advance, sync-buzzer, SID phases, DC removal, low-pass). Everything else is written
// apart from the chip's code: the register file (what each register keeps, what each write
// derives, reset and the period conversions), the envelope shapes and their expansion, the
// effect voices' record and the timer effects (SID squares and sync-buzzer), so that the
// differential test can find a fault in either. It shares only the measured levels with the
// chip, so a change to the chip's own code cannot move the reference.
#ifndef YM_TESTS_SUPPORT_REFERENCE_CHIP_H
#define YM_TESTS_SUPPORT_REFERENCE_CHIP_H

#include "ymTypes.h"

class ReferenceChip {
public:
    ReferenceChip(ymu32 masterClock, ymu32 prescale, yms32 outputRate);

    void reset();
    void setRegister(yms32 reg, yms32 value);
    yms32 getRegister(yms32 reg) const;
    void setInternalClock(ymu32 hz);
    void render(ymsample* out, yms32 count);
    // Pairs (left, right): each side the mix plus or minus weight / 256 of the outer channels'
    // difference, through its own DC ring and filter history (the left side's are render's; a
    // stereo render after a mono one starts the right side from them), clipped to 16 bits after
    // its DC removal.
    void renderStereo(ymsample* out, yms32 count);
    // Bit c: channel c is heard. Muted channels leave the mix; their generators run on.
    void setChannelMask(ymu32 mask) { channelMask = mask & 7; }
    // order: the channels from left to right; weight 0..256.
    void setPanning(const yms32 order[3], yms32 weight);

    void startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz);
    void startSid(yms32 voice, yms32 timerFreqHz, yms32 volume);
    void stopSid(yms32 voice);
    void startSidSine(yms32 voice, yms32 timerFreqHz, yms32 volume);
    void startSyncBuzzer(yms32 timerFreqHz, yms32 envShape);
    void stopSyncBuzzer();

    ymu32 computeToneStep(yms32 high, yms32 low) const;
    ymu32 computeNoiseStep(yms32 period) const;
    ymu32 computeEnvStep(yms32 high, yms32 low) const;
    ymu32 noiseClock();

    // The effect state of one channel: a sample-drum and a SID square.
    struct Voice {
        yms32 drumActive;
        ymu32 drumSize;
        const ymu8* drumData;
        ymu32 drumPos;    // 17.15 fixed point
        ymu32 drumStep;
        yms32 sidActive;
        ymu32 sidPos;     // bit 31: the high level
        ymu32 sidStep;
        yms32 sidVolume;
    };

    // The DC adjuster's ring of the last 512 mixed values and their running sum.
    struct DcRing {
        yms32 ring[512];
        yms32 pos;
        yms32 sum;
        void reset();
        // The new value takes the place of the one 512 values back, in the ring and the sum.
        void addSample(yms32 value)
        {
            const yms32 oldest = ring[pos];
            ring[pos] = value;
            pos = pos == 511 ? 0 : pos + 1;
            sum = sum - oldest + value;
        }
        yms32 level() const { return sum / 512; }
    };

    DcRing dcAdjuster;
    yms32 outputRate;
    ymu32 internalClock;
    ymu8 registers[14];
    ymu32 toneStep[3];
    ymu32 tonePos[3];
    yms32 fixedVolume[3];
    yms32 envVolume;
    ymu32 toneMask[3];
    ymu32 noiseMask[3];
    yms32* volumeSource[3];
    ymu32 noiseStep;
    ymu32 noiseAcc;
    ymu32 noiseShift;
    ymu32 noiseLevel;
    ymu32 envStep;
    ymu32 envPos;
    yms32 envPhase;
    yms32 envShape;
    ymu8 envData[16 * 64];
    Voice voices[3];
    ymu32 syncBuzzerStep;
    ymu32 syncBuzzerPos;
    yms32 lowpassPrevPrev;
    yms32 lowpassPrev;
    yms32 lowpassOn;
    ymu32 channelMask;
    yms32 panOrder[3];
    yms32 panWeight;
    DcRing rightDc;
    yms32 rightPrevPrev;
    yms32 rightPrev;
    bool rightInStep;

    ReferenceChip(const ReferenceChip&) = delete;
    ReferenceChip& operator=(const ReferenceChip&) = delete;

private:
    // One sample of everything before the DC removal: each channel's term (0 when muted).
    void nextTerms(yms32 terms[3]);
    void processEffectVoice(yms32 voice);
    void updateToneStep(yms32 channel);
    void writeVolumeRegister(yms32 channel, ymu32 value);
    ymu32 timerStep(yms32 timerFreqHz) const;
};

#endif

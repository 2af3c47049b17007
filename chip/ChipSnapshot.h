// A copy of the chip's state at one moment, for tests and tools that look inside the model.
//
// The fields follow the chip's model: steps and positions of the generators, the derived
// levels and masks, the effect voices, the filter history and the DC adjuster's ring of the
// last 512 mixed values. A channel's volume source is named by number rather than by the
// chip's internal pointer.
#ifndef YM_CHIP_CHIP_SNAPSHOT_H
#define YM_CHIP_CHIP_SNAPSHOT_H

#include "ymTypes.h"
#include "chip/DcAdjuster.h"
#include "chip/EffectVoice.h"

namespace ym {

struct ChipSnapshot {
    // volumeSource values: 0, 1, 2 for that channel's fixed volume, or envelopeSource.
    static constexpr yms32 envelopeSource = 3;

    ymu32 internalClock;
    ymu8 registers[14];
    ymu32 toneStep[3];
    ymu32 tonePos[3];
    yms32 fixedVolume[3];
    yms32 envVolume;
    ymu32 toneMask[3];
    ymu32 noiseMask[3];
    yms32 volumeSource[3];
    ymu32 noiseStep;
    ymu32 noiseAcc;
    ymu32 noiseShift;
    ymu32 noiseLevel;
    ymu32 envStep;
    ymu32 envPos;
    yms32 envPhase;
    yms32 envShape;
    EffectVoice voices[3];
    ymu32 syncBuzzerStep;
    ymu32 syncBuzzerPos;
    yms32 lowpassPrevPrev;
    yms32 lowpassPrev;
    bool lowpassOn;
    yms32 dcPos;                          // next ring slot to be written
    yms32 dcSum;                          // the sum of dcRing
    yms32 dcRing[DcAdjuster::ringSize];   // mixed values, oldest at dcPos
};

} // namespace ym

#endif

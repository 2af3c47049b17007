// The effect state of one chip channel: a sample-drum and a SID square.
//
// A sample-drum plays unsigned 8-bit levels through the channel's volume, overriding its tone
// and noise; a SID square switches the channel's volume register between a given volume and 0
// at a timer frequency. Both are started by the register-frame player once per frame.
#ifndef YM_CHIP_EFFECT_VOICE_H
#define YM_CHIP_EFFECT_VOICE_H

#include "ymTypes.h"

namespace ym {

struct EffectVoice {
    yms32 drumActive;      // nonzero while a drum plays
    ymu32 drumSize;        // bytes of the sample
    const ymu8* drumData;  // not owned: the song's drum table or the built-in drums
    ymu32 drumPos;         // read position, 17.15 fixed point
    ymu32 drumStep;        // advance per output sample, 17.15 fixed point
    yms32 sidActive;       // nonzero while the SID square drives the volume
    ymu32 sidPos;          // SID phase; bit 31 selects the high level
    ymu32 sidStep;         // advance per output sample
    yms32 sidVolume;       // 4-bit volume of the high level
};

} // namespace ym

#endif

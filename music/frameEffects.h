// The effects a register frame starts, decoded from the bits the chip masks off.
//
// "YM5!" frames name one SID voice (register 1 bits 5-4: channel + 1, timer in byte 6 and
// byte 14) and one drum (register 3 bits 5-4, timer in byte 8 and byte 15). "YM6!" frames
// hold two slots of the same shape (code in byte 1 or 3, timer in byte 6 or 8, count in byte
// 14 or 15) whose code bits 7-6 choose the effect. A "YM2!" frame starts a drum on channel C
// when bit 7 of byte 10 is set, at 2,457,600 / byte 12 Hz. In every case byte 8 + channel
// holds the effect's value (volume, drum number or envelope shape).
#ifndef YM_MUSIC_FRAME_EFFECTS_H
#define YM_MUSIC_FRAME_EFFECTS_H

#include "ymTypes.h"

namespace ym {

enum class EffectType : ymu8 { sid, drum, sidSine, syncBuzzer };

struct FrameEffect {
    EffectType type;
    yms32 channel;      // 0, 1, 2 for A, B, C
    yms32 frequencyHz;  // the timer frequency, never 0
    yms32 value;        // SID and sine volume 0..15, drum number 0..127, envelope shape 0..15
};

// Writes the effects the frame at row starts into out (at most two) and returns their count.
// Slots whose timer is stopped start nothing and are left out; a drum number is given as
// stored, whether or not the song has that drum. songKind is a SongKind code; kinds other than
// "YM2!", "YM5!" and "YM6!" start none.
yms32 frameEffects(const ymu8* row, yms32 songKind, FrameEffect* out);

} // namespace ym

#endif

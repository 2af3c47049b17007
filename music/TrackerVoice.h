// One sample voice of a tracker song.
#ifndef YM_MUSIC_TRACKER_VOICE_H
#define YM_MUSIC_TRACKER_VOICE_H

#include "ymTypes.h"

namespace ym {

struct TrackerVoice {
    const ymu8* sampleData;  // the sample being played; belongs to the song's drum table
    ymu32 sampleSize;        // bytes
    ymu32 samplePos;         // 16.16 fixed point
    ymu32 repeatLength;      // bytes at the end that repeat when loop is set
    yms32 volume;            // 0..63, the row of the volume table
    yms32 frequency;         // 0..65535 Hz, before the frequency shift
    yms32 loop;              // nonzero when the tail repeats
    yms32 running;           // nonzero while the voice sounds
};

} // namespace ym

#endif

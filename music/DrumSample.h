// One sample of a song's drum table: a sample-drum of a register-frame song, or an
// instrument of a tracker song.
#ifndef YM_MUSIC_DRUM_SAMPLE_H
#define YM_MUSIC_DRUM_SAMPLE_H

#include "ymTypes.h"

namespace ym {

struct DrumSample {
    ymu32 size;          // number of sample bytes
    ymu8* data;          // owned (malloc); null when size is 0
    ymu32 repeatLength;  // tracker songs: bytes at the end that repeat when looping; <= size
};

} // namespace ym

#endif

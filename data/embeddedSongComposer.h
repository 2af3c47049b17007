// The built-in song, composed in code.
//
// An original tune in A minor at 125 beats per minute, 40 bars of 96 frames at 50 frames per
// second (76.8 s), looping from the fifth bar (loopBar 4, counted from 0): an intro of
// arpeggios and drums, then a square lead, a SID-square lead, a sync-buzzer bass and finally
// both effects together, over a square bass, frame-rate arpeggios and drums made of tone
// sweeps, noise and the envelope. The last bar is the intro's last bar, so the end runs into
// the loop frame exactly as the intro does.
//
// Everything is integer arithmetic on fixed tables, so the bytes are the same everywhere;
// data/embeddedSong.lzh holds them and a test checks that it still matches.
#ifndef YM_DATA_EMBEDDED_SONG_COMPOSER_H
#define YM_DATA_EMBEDDED_SONG_COMPOSER_H

#include <string>
#include <vector>

#include "ymTypes.h"

namespace ym {

struct EmbeddedSongLayout {
    static constexpr yms32 framesPerBar = 96;
    static constexpr yms32 barCount = 40;
    static constexpr yms32 frameCount = framesPerBar * barCount;
    static constexpr yms32 loopBar = 4;
    static constexpr yms32 loopStartFrame = framesPerBar * loopBar;
    static constexpr yms32 frameBytes = 16;
};

extern const char* const embeddedSongTitle;
extern const char* const embeddedSongAuthor;
extern const char* const embeddedSongComment;
extern const char* const embeddedSongMemberName;

// The frames in play order, 16 register bytes each ("YM6!" layout, effects included).
std::vector<ymu8> composeEmbeddedSongFrames();

// The "YM6!" song file, frames interleaved.
std::vector<ymu8> writeEmbeddedSong();

// The level-0 -lh5- archive of that file: the bytes of data/embeddedSong.lzh.
std::vector<ymu8> packEmbeddedSong();

} // namespace ym

#endif

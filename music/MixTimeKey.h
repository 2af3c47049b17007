// One pass of a digi-mix block in playing order: the seek table of a digi-mix song.
#ifndef YM_MUSIC_MIX_TIME_KEY_H
#define YM_MUSIC_MIX_TIME_KEY_H

#include "ymTypes.h"

namespace ym {

struct MixTimeKey {
    ymu32 timeMs;      // song time at which the pass begins
    ymu16 repeatLeft;  // passes of the block left from this one on, this one included
    ymu16 blockIndex;  // the block that plays
};

} // namespace ym

#endif

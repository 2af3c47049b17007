// Silence for the players and the music.
#ifndef YM_MUSIC_SILENCE_H
#define YM_MUSIC_SILENCE_H

#include <string.h>

#include "ymTypes.h"

namespace ym {

// Writes count zero samples (nothing when count <= 0).
inline void fillSilence(ymsample* buffer, yms32 count)
{
    if (count > 0)
        memset(buffer, 0, size_t(count) * sizeof(ymsample));
}

} // namespace ym

#endif

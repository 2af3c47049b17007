/*
 * Derives a song's length from its summed mix passes, or else from frames over rate.
 */
#include "music/songTime.h"

#include "music/mixPlayer.h"

namespace ym {

ymu64 songDurationMs(const Song& song)
{
    if (isMixKind(song.songKind))
        return mixDurationMs(song);
    const yms32 rate = countedFrameRate(song);
    if (song.frameCount <= 0 || rate <= 0)
        return 0;
    // Widened before multiplying, since 5,000,000 frames times 1000 would wrap in 32 bits.
    return ymu64(song.frameCount) * 1000u / ymu64(rate);
}

} // namespace ym

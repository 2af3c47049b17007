#include "music/SongPlayer.h"

#include "music/songTime.h"

namespace ym {

ymu32 FrameClockedPlayer::durationMs() const
{
    if (song->frameCount <= 0 || frameRate <= 0)
        return 0;
    return ymu32(song->frameCount) * 1000u / ymu32(frameRate);
}

ymu32 FrameClockedPlayer::positionMs() const
{
    if (song->frameCount <= 0 || frameRate <= 0)
        return 0;
    return ymu32(framePos) * 1000u / ymu32(frameRate);
}

ymu32 FrameClockedPlayer::seek(ymu32 timeMs)
{
    if (timeMs >= durationMs())
        timeMs = 0;
    framePos = seekedFrame(frameRate, timeMs);
    return timeMs;
}

} // namespace ym

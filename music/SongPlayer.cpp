/*
 * Gives players a default stereo output and frame-counted songs their time arithmetic: position
 * and duration turn frames into milliseconds, seek turns milliseconds into a frame.
 */
#include "music/SongPlayer.h"

#include "music/songTime.h"

namespace ym {

void monoToPairs(ymsample* buffer, yms32 count)
{
    // From the end backwards, so that no sample is overwritten before it is read.
    for (yms32 i = count - 1; i >= 0; i--) {
        buffer[2 * i + 1] = buffer[i];
        buffer[2 * i] = buffer[i];
    }
}

void SongPlayer::renderStereo(ymsample* pairs, yms32 count)
{
    // pairs must hold 2 * count samples; render fills only the first half.
    render(pairs, count);
    monoToPairs(pairs, count);
}

ymu32 FrameClockedPlayer::durationMs() const
{
    if (song->frameCount <= 0 || frameRate <= 0)
        return 0;
    // 500 frames at 50 a second give 10000 ms; the product wraps from 4294968 frames on.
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

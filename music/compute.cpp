// Sample computation and song time.
//
// Times are unsigned 32-bit milliseconds computed in 32-bit arithmetic from frame counts and
// the frame rate; they wrap as the song format's own players do. Tracker songs play frames of
// a fixed 20 ms whatever their header's rate says, so their times use 50 frames per second.
#include "music/YmMusic.h"

#include "music/silence.h"
#include "music/songTime.h"

using namespace ym;

yms32 YmMusic::compute(ymsample* buffer, yms32 count)
{
    if (count < 0)
        count = 0;
    if (!ready || paused || finished) {
        ym::fillSilence(buffer, count);
        return finished ? 0 : 1;
    }
    if (isMixKind(song.songKind))
        mixPlayer.render(song, loopMode, finished, buffer, count);
    else if (isTrackerKind(song.songKind))
        trackerPlayer.render(song, loopMode, finished, buffer, count);
    else
        framePlayer.render(chip, song, loopMode, finished, buffer, count);
    return 1;
}

ymu32 YmMusic::getDurationMs() const
{
    if (isMixKind(song.songKind))
        return song.mixDurationMs;
    const yms32 rate = countedFrameRate(song);
    if (song.frameCount <= 0 || rate <= 0)
        return 0;
    return ymu32(song.frameCount) * 1000u / ymu32(rate);
}

ymu32 YmMusic::getPosMs() const
{
    if (!isSeekable())
        return 0;
    const yms32 rate = countedFrameRate(song);
    if (song.frameCount <= 0 || rate <= 0)
        return 0;
    const yms32 frame =
        isTrackerKind(song.songKind) ? trackerPlayer.position() : framePlayer.position();
    return ymu32(frame) * 1000u / ymu32(rate);
}

ymu32 YmMusic::seek(ymu32 timeMs)
{
    if (!isSeekable())
        return 0;
    if (isRegisterFrameKind(song.songKind) || isTrackerKind(song.songKind)) {
        if (timeMs >= getDurationMs())
            timeMs = 0;
        const yms32 frame = seekedFrame(countedFrameRate(song), timeMs);
        if (isTrackerKind(song.songKind))
            trackerPlayer.setPosition(frame);
        else
            framePlayer.setPosition(frame);
        return timeMs;
    }
    if (isMixKind(song.songKind))
        mixPlayer.seek(song, timeMs);
    return 0;
}

void YmMusic::restart()
{
    seek(0);
    finished = 0;
}

namespace ym {

ymu64 songDurationMs(const Song& song)
{
    if (isMixKind(song.songKind))
        return mixDurationMs(song);
    const yms32 rate = countedFrameRate(song);
    if (song.frameCount <= 0 || rate <= 0)
        return 0;
    return ymu64(song.frameCount) * 1000u / ymu64(rate);
}

} // namespace ym

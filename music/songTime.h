// The rules of song time, one place for each: the players and the music follow them, and the
// song layer (songs/) reads them for every front.
//
// Register frames last outputRate / frameRate samples at the header's rate; tracker frames a
// fixed 882 samples (50 a second) whatever their header says, and song times count them so. A
// loop goes back to the stored loop frame of a register-frame song when it lies inside the
// frames, else to frame 0; a tracker song loops to its start.
#ifndef YM_MUSIC_SONG_TIME_H
#define YM_MUSIC_SONG_TIME_H

#include "ymTypes.h"
#include "chip/outputRate.h"
#include "music/Song.h"
#include "music/framePlayer.h"
#include "music/trackerPlayer.h"

namespace ym {

// The frame rate song times count in: the header's, or 50 for tracker songs.
inline yms32 countedFrameRate(const SongDescription& song)
{
    return isTrackerKind(song.songKind) ? trackerFrameRate : song.frameRate;
}

// The samples one frame plays (0 for a rate that gives none, and for digi-mix songs).
inline yms32 playedFramePeriod(const SongDescription& song)
{
    if (isMixKind(song.songKind))
        return 0;
    return isTrackerKind(song.songKind) ? trackerFrameSamples : framePeriod(song.frameRate);
}

// The frame a loop plays from.
inline yms32 playedLoopFrame(const SongDescription& song)
{
    if (!isRegisterFrameKind(song.songKind))
        return 0;
    const yms32 stored = song.loopStartFrame;
    return stored >= 0 && stored < song.frameCount ? stored : 0;
}

// The frame a seek to timeMs moves to at the counted frame rate, in the 32-bit arithmetic of
// the interface.
inline yms32 seekedFrame(yms32 countedRate, ymu32 timeMs)
{
    return yms32(ymu32(countedRate) * timeMs / 1000u);
}

// The song's duration in milliseconds, in 64 bits: what the interface's 32-bit duration
// reports before it wraps.
ymu64 songDurationMs(const Song& song);

// Output samples in ms milliseconds and back, rounded down; samplesOfMs gives the largest
// number for times beyond any that could be rendered.
inline ymu64 outputSamplesOfMs(ymu64 ms)
{
    const ymu64 seconds = ms / 1000;
    if (seconds > ~ymu64(0) / ymu64(outputRate) / 2)
        return ~ymu64(0);
    return seconds * ymu64(outputRate) + ms % 1000 * ymu64(outputRate) / 1000;
}
inline ymu64 msOfOutputSamples(ymu64 samples)
{
    return samples / ymu64(outputRate) * 1000 + samples % ymu64(outputRate) * 1000 / ymu64(outputRate);
}

} // namespace ym

#endif

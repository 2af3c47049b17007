// The music's voice mask and stereo placement, and its stereo computation.
//
// Register songs: the chip leaves muted channels out of its mix and places the three channels
// itself (YmChip::setChannelMask, setPanning). Tracker and digi-mix songs: their players (the
// tracker player by voice, a digi-mix song in the middle). The mono layout gives the mono
// output on both sides.
#include "music/YmMusic.h"

using namespace ym;

namespace {

// The layouts of ymMusic.h, 1 (ABC) to 6 (CBA): the channels from left to right.
constexpr yms32 layoutCount = 7;
constexpr yms32 layoutOrder[layoutCount][3] = {
    {0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},
};

} // namespace

yms32 YmMusic::voiceCount() const
{
    if (!ready)
        return 0;
    if (isMixKind(song.songKind))
        return 1;
    if (isTrackerKind(song.songKind))
        return usedTrackerVoices(song.trackerVoiceCount);
    return 3;
}

void YmMusic::setVoiceMask(ymu32 mask)
{
    voiceMask = mask & 0xFF;
    chip.setChannelMask(voiceMask);
    players.setVoiceMask(voiceMask);
}

void YmMusic::setStereo(yms32 layout, yms32 separation)
{
    if (layout < 0 || layout >= layoutCount)
        return;
    stereoLayout = layout;
    stereoSeparation = separation < 0 ? 0 : separation > 100 ? 100 : separation;
    // 100 % is the weight 256: a voice at a side sounds at twice its level there.
    const yms32 weight = stereoSeparation * 256 / 100;
    chip.setPanning(layoutOrder[layout], weight);
    players.tracker.setPanWeight(weight);
}

yms32 YmMusic::computeStereo(ymsample* pairs, yms32 count)
{
    if (count < 0)
        count = 0;
    if (!ready || paused || players.current().finished() || stereoLayout == 0) {
        const yms32 result = compute(pairs, count);
        monoToPairs(pairs, count);
        return result;
    }
    players.current().renderStereo(pairs, count);
    return 1;
}

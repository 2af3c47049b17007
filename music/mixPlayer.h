// The digi-mix player: plays the blocks of a "MIX1" song in order, each as many passes in a
// row as its repeat count says, resampling every block from its own replay rate to the output
// with linear interpolation in 20.12 fixed point. No chip is involved.
//
// Positions, lengths and steps are 20.12: bits 31..12 a sample index, bits 11..0 a fraction
// in 4096ths of a sample. The parser (formats/mixFormat.cpp) only hands over blocks that this
// arithmetic can play: 1 to 65,535 blocks, each of 1 to 1,048,575 samples inside the sample
// data, at a replay rate that gives a step of at least 1.
#ifndef YM_MUSIC_MIX_PLAYER_H
#define YM_MUSIC_MIX_PLAYER_H

#include "ymTypes.h"
#include "chip/outputRate.h"
#include "music/Song.h"
#include "music/SongPlayer.h"

namespace ym {

// Clamps every repeat count of the song's blocks to 32, then lays out the time keys: one per
// pass in playing order (a block of repeat count 0 plays once and has one key). Each pass lasts
// sampleLength * 1000 / replayFreq ms, truncated once per pass; mixDurationMs is the sum. False
// when the key table cannot be allocated.
bool buildMixTimeKeys(Song& song);

// The 20.12 step of a block replayed at replayFreq Hz: replayFreq * 4096 / outputRate.
inline constexpr ymu32 mixStepAt(ymu32 replayFreq) { return replayFreq * 4096u / ymu32(outputRate); }
// The lowest replay rate whose step is not 0 (below it a pass would never end).
inline constexpr ymu32 minMixReplayFreq = (ymu32(outputRate) + 4095u) / 4096u;
static_assert(mixStepAt(minMixReplayFreq) >= 1 && mixStepAt(minMixReplayFreq - 1) == 0,
              "minMixReplayFreq is the lowest rate with a step");

// mixDurationMs of a song whose keys are built, in 64 bits: the sum of every pass before it
// wraps.
ymu64 mixDurationMs(const Song& song);

class MixPlayer final : public SongPlayer {
public:
    // Before the first block of song: the next render starts it from its first sample.
    void start(const Song& song) override;
    // Before the first block again; the fraction of the position stays.
    void rewind() override { mixBlockIndex = -1; }
    // Its one voice muted, the samples are computed and dropped: silence, playing on.
    void render(ymsample* buffer, yms32 count) override;
    // Puts playback at the pass that sounds at timeMs; times past the end change nothing. The
    // interface reports 0 for a digi-mix seek.
    ymu32 seek(ymu32 timeMs) override;
    // A digi-mix song reports no position: 0.
    ymu32 positionMs() const override { return 0; }
    ymu32 durationMs() const override { return song->mixDurationMs; }

    // Makes block index current (it must be one of the song's), at position pos (20.12) of it,
    // with repeatsLeft passes of it left, the current one included. Seek ends with it.
    void place(yms32 index, ymu32 pos, yms32 repeatsLeft);

    // Where playback stands: the current block (-1 before the first), the position in it and
    // its step and length (20.12), the passes of it left, the current one included.
    yms32 blockIndex() const { return mixBlockIndex; }
    ymu32 position() const { return mixPos; }
    ymu32 step() const { return mixStep; }
    ymu32 sampleLength() const { return mixSampleLength; }
    yms32 repeatsLeft() const { return mixRepeatLeft; }
    const ymu8* samples() const { return mixSamplePtr; }

private:
    void renderSamples(ymsample* buffer, yms32 count);
    void loadBlock(yms32 index);
    // Ends the current pass and makes the next one current.
    void nextBlock();

    yms32 mixRepeatLeft = 0;
    yms32 mixBlockIndex = -1;
    const ymu8* mixSamplePtr = nullptr;
    ymu32 mixSampleLength = 0;  // 20.12
    ymu32 mixStep = 0;          // 20.12
    ymu32 mixPos = 0;           // 20.12
};

} // namespace ym

#endif

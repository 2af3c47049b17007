// The register-frame player and its fixed tables.
//
// A register-frame song is rendered by the chip in chunks between frame steps: every
// outputRate / frameRate samples (the frame period, 882 at 50 frames per second) stepFrame
// writes the next frame into the chip. samplesIntoFrame carries the phase from one request to
// the next, so the average frame lasts exactly one period whatever the request sizes; a frame's
// registers take effect from the start of the chunk that completes the previous period. Frames
// therefore step at request boundaries: the output depends on the request sizes.
#ifndef YM_MUSIC_FRAME_PLAYER_H
#define YM_MUSIC_FRAME_PLAYER_H

#include "ymTypes.h"
#include "chip/YmChip.h"
#include "chip/outputRate.h"
#include "music/Song.h"
#include "music/SongPlayer.h"
#include "music/frameEffects.h"

namespace ym {

// The frame period: the samples a register frame lasts at frameRate frames per second, 0 for
// a rate that gives none (0 or less, or above outputRate).
inline constexpr yms32 framePeriod(yms32 frameRate) { return frameRate > 0 ? outputRate / frameRate : 0; }

// The clock of the effect timers of "YM5!" and "YM6!" frames, in Hz.
inline constexpr yms32 effectTimerHz = 2457600;

// Predivisors of the effect timers by the 3-bit index in bits 7-5 of a timer byte. An effect
// runs at effectTimerHz / (predivisor x count) Hz; index 0 (or a count of 0) stops the timer.
inline constexpr yms32 timerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

class FramePlayer final : public FrameClockedPlayer {
public:
    // Renders through chip, which the music owns and resets.
    explicit FramePlayer(YmChip& chip) : chip(chip) {}

    // From frame 0, its time counted at the header's frame rate. The time into the current
    // frame stays: it carries over a stop, a seek and a load.
    void start(const Song& song) override;
    // Renders count samples through the chip, stepping frames on the way. At the end of the
    // frames the song loops to its loop frame, or ends.
    void render(ymsample* buffer, yms32 count) override;
    // The same in pairs, placed by the chip (YmChip::renderStereo).
    void renderStereo(ymsample* pairs, yms32 count) override;

    // Writes the frame at the position into the chip, starts its effects and moves on: the
    // step render makes at each frame boundary.
    void stepFrame();
    // Puts playback at frame (any value: the next step plays frame 0 for a negative one).
    void setPosition(yms32 frame) { framePos = frame; }
    // Samples of the current frame period already rendered.
    yms32 samplesIntoFrame() const { return intoFrame; }

private:
    void startEffect(const FrameEffect& effect);
    void renderFrames(ymsample* buffer, yms32 count, bool stereo);

    YmChip& chip;
    yms32 intoFrame = 0;
};

} // namespace ym

#endif

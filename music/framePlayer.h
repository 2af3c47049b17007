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

class FramePlayer {
public:
    // Back to frame 0; the time into the current frame stays (it carries over a stop, a seek
    // and a load).
    void rewind() { framePos = 0; }
    // Renders count samples of song through chip, stepping frames on the way. loopMode and
    // finished are the music's: at the end of the frames the song loops to its loop frame or
    // sets finished.
    void render(YmChip& chip, const Song& song, yms32 loopMode, yms32& finished,
                ymsample* buffer, yms32 count);
    // Writes the frame at framePos into the chip, starts its effects and moves on.
    void stepFrame(YmChip& chip, const Song& song, yms32 loopMode, yms32& finished);
    // The frames played since the last rewind; a seek sets it.
    yms32 position() const { return framePos; }
    void setPosition(yms32 frame) { framePos = frame; }
    // Samples of the current frame period already rendered.
    yms32 samplesIntoFrame() const { return intoFrame; }

private:
    void startEffect(YmChip& chip, const Song& song, const FrameEffect& effect);

    yms32 framePos = 0;
    yms32 intoFrame = 0;
};

} // namespace ym

#endif

// Fixed tables of the register-frame player.
#ifndef YM_MUSIC_FRAME_PLAYER_H
#define YM_MUSIC_FRAME_PLAYER_H

#include "ymTypes.h"

namespace ym {

// The clock of the effect timers of "YM5!" and "YM6!" frames, in Hz.
inline constexpr yms32 effectTimerHz = 2457600;

// Predivisors of the effect timers by the 3-bit index in bits 7-5 of a timer byte. An effect
// runs at effectTimerHz / (predivisor x count) Hz; index 0 (or a count of 0) stops the timer.
inline constexpr yms32 timerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

} // namespace ym

#endif

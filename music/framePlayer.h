// Fixed tables of the register-frame player.
#ifndef YM_MUSIC_FRAME_PLAYER_H
#define YM_MUSIC_FRAME_PLAYER_H

#include "ymTypes.h"

// Predivisors of the effect timers by the 3-bit index in bits 7-5 of a timer byte. An effect
// runs at 2,457,600 / (predivisor x count) Hz; index 0 (or a count of 0) stops the timer.
extern const yms32 timerPredivisors[8];

#endif

// The engine's one output rate: every song is rendered at 44,100 signed 16-bit mono samples per
// second. The chip's steps, the digi-mix resampling, the tracker's frame length and replay steps
// and the register-frame period are all derived from it.
#ifndef YM_CHIP_OUTPUT_RATE_H
#define YM_CHIP_OUTPUT_RATE_H

#include "ymTypes.h"

namespace ym {

constexpr yms32 outputRate = 44100;

} // namespace ym

#endif

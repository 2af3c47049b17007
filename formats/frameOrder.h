// Re-ordering of register frames stored plane by plane.
//
// With F frames of B bytes, plane order keeps byte j of frame i at j * F + i (every frame's
// byte 0, then every frame's byte 1, ...); frame order keeps it at i * B + j.
#ifndef YM_FORMATS_FRAME_ORDER_H
#define YM_FORMATS_FRAME_ORDER_H

#include <stddef.h>

#include "ymTypes.h"

namespace ym {

// Writes the frames bytes * width bytes of planes in frame order to ordered. The two buffers
// must not overlap.
void planesToFrames(ymu8* ordered, const ymu8* planes, size_t frames, size_t width);

} // namespace ym

#endif

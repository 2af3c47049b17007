// Fixed-width basic types of the engine's records and readers.
//
// Song files, frames, samples and the chip's registers are read byte by byte into these types;
// nothing in the engine depends on the width of int or long.
#ifndef YM_TYPES_H
#define YM_TYPES_H

#include <stdint.h>

typedef uint8_t ymu8;
typedef int8_t yms8;
typedef uint16_t ymu16;
typedef int16_t yms16;
typedef uint32_t ymu32;
typedef int32_t yms32;
typedef uint64_t ymu64;
typedef int64_t yms64;

// One output sample: signed 16-bit mono PCM.
typedef int16_t ymsample;

#ifdef __cplusplus
static_assert(sizeof(ymu8) == 1 && sizeof(ymu16) == 2 && sizeof(ymu32) == 4,
              "the song readers rely on exact 8, 16 and 32-bit types");
#endif

#endif

// The chip's fixed tables, shared by every chip of the process.
#ifndef YM_CHIP_TABLES_H
#define YM_CHIP_TABLES_H

#include "ymTypes.h"

// Output level of each 4-bit volume. Stored as the chip's 16 measured levels on a 0..32767
// scale (62 … 32767); the first chip built divides them by 3 in place so that three channels
// at full volume still fit one signed 16-bit sample.
extern yms32 volumeTable[16];

// The 16 envelope shapes: four segments of 16 steps each, a segment given as (start, end)
// with 0 or 1 for level 0 or 15. Segments 0 and 1 play once, 2 and 3 repeat.
extern const ymu8 envShapeTable[16][4][2];

#endif

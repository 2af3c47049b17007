#include "chip/ymTables.h"

// Output level of each 4-bit volume on a 0..32767 scale, from the chip's logarithmic DAC
// (about 3 dB per step at the top, flattening towards 0). Held undivided here; the first chip
// constructed divides every entry by 3 in place, which it recognises by the last entry still
// reading 32767, so that three channels at level 15 sum to 32,766 and fit one signed sample.
yms32 volumeTable[16] = {62,   161,  265,  377,  580,  774,  1155,  1575,
                         2260, 3088, 4570, 6233, 9330, 13187, 21220, 32767};

// Segment (start, end): 1,0 falls 15..0; 0,1 rises 0..15; 1,1 holds 15; 0,0 holds 0.
// Shapes 0 to 7 are the single slopes that end at 0 (register bit 3, "continue", clear);
// 8 to 15 spell out continue, attack, alternate and hold.
const ymu8 envShapeTable[16][4][2] = {
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},   // 0: fall, then 0
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},   // 1
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},   // 2
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},   // 3
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},   // 4: rise, then 0
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},   // 5
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},   // 6
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},   // 7
    {{1, 0}, {1, 0}, {1, 0}, {1, 0}},   // 8: falling saw
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}},   // 9: fall, then 0
    {{1, 0}, {0, 1}, {1, 0}, {0, 1}},   // 10: triangle, falling first
    {{1, 0}, {1, 1}, {1, 1}, {1, 1}},   // 11: fall, then hold 15
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}},   // 12: rising saw
    {{0, 1}, {1, 1}, {1, 1}, {1, 1}},   // 13: rise, then hold 15
    {{0, 1}, {1, 0}, {0, 1}, {1, 0}},   // 14: triangle, rising first
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},   // 15: rise, then 0
};

#include "chip/ymTables.h"

namespace ym {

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

} // namespace ym

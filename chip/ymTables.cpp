#include "chip/ymTables.h"

yms32 volumeTable[16] = {62, 161, 265, 377, 580, 774, 1155, 1575,
                         2260, 3088, 4570, 6233, 9330, 13187, 21220, 32767};
const ymu8 envShapeTable[16][4][2] = {};

// The built-in drums as the WebAssembly module has them: made when it starts, in place of the
// table of data/builtinDrums.cpp, which it would otherwise download. The same levels.
#include "data/builtinDrums.h"

#include "data/drumSynthesis.h"

namespace ym {

namespace {

uint8_t levels[builtinDrumBytes];
uint32_t levelsMade = 0;

// Drum d, made into the next levels; the table is filled in order.
BuiltinDrum made(int d)
{
    uint8_t* at = levels + levelsMade;
    synthesiseDrum(d, at);
    levelsMade += builtinDrumSize(d);
    return BuiltinDrum{at, builtinDrumSize(d)};
}

} // namespace

const BuiltinDrum builtinDrums[builtinDrumCount] = {
    made(0),  made(1),  made(2),  made(3),  made(4),  made(5),  made(6),  made(7),
    made(8),  made(9),  made(10), made(11), made(12), made(13), made(14), made(15),
    made(16), made(17), made(18), made(19), made(20), made(21), made(22), made(23),
    made(24), made(25), made(26), made(27), made(28), made(29), made(30), made(31),
    made(32), made(33), made(34), made(35), made(36), made(37), made(38), made(39),
};

} // namespace ym

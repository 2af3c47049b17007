// Removes the DC level of the mixed chip output.
//
// The three channels of the chip only ever add positive levels, so the raw mix sits on a DC
// offset that moves with the volumes. The adjuster keeps the last 512 mixed values in a ring
// and a running sum of them; the level to subtract is that sum / 512. Each sample costs one
// subtraction and one division by the constant 512, however long the ring. The values are
// those of a mix, 0 to 65,535 (the chip's lie in 0..49,149), held in 16 bits so that a pass
// reads and writes them as many lanes at a time as its samples.
#ifndef YM_CHIP_DC_ADJUSTER_H
#define YM_CHIP_DC_ADJUSTER_H

#include "ymTypes.h"

namespace ym {

class DcAdjuster {
public:
    static constexpr int ringSize = 512;

    void reset();
    // Adds one mixed value (0..65,535); the oldest value of the ring leaves the sum.
    void addSample(yms32 value)
    {
        sum += value - ring[pos];
        ring[pos] = ymu16(value);
        pos = (pos + 1) & (ringSize - 1);
    }
    // The average of the last 512 values, truncated toward zero.
    yms32 level() const { return sum / ringSize; }

    // For a pass that adds values itself (chip/renderPasses.h): the slots from the one written
    // next (the pass may rewrite up to 31 more past its last, unchanged, past the ring's end
    // too), and the end of such a pass of count values (at most room()) with its new sum.
    ymu16* nextSlots() { return ring + pos; }
    void advance(yms32 count, yms32 newSum)
    {
        sum = newSum;
        pos = (pos + count) & (ringSize - 1);
    }
    // Values that fit before the ring turns.
    yms32 room() const { return ringSize - pos; }

    // The ring slot written next, the running sum, and the value in slot i (0..511).
    yms32 position() const { return pos; }
    yms32 runningSum() const { return sum; }
    yms32 value(yms32 i) const { return yms32(ring[i]); }

private:
    ymu16 ring[ringSize + 32];   // and the room a pass may rewrite past the end
    yms32 pos;
    yms32 sum;   // always the sum of ring
};

} // namespace ym

#endif

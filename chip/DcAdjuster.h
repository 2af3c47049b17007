// Removes the DC level of the mixed chip output.
//
// The three channels of the chip only ever add positive levels, so the raw mix sits on a DC
// offset that moves with the volumes. The adjuster keeps the last 512 mixed values in a ring
// and a running sum of them; the level to subtract is that sum / 512. Each sample costs one
// subtraction and one division by the constant 512, however long the ring.
#ifndef YM_CHIP_DC_ADJUSTER_H
#define YM_CHIP_DC_ADJUSTER_H

#include "ymTypes.h"

namespace ym {

class DcAdjuster {
public:
    static const int ringSize = 512;

    void reset();
    // Adds one mixed value; the oldest value of the ring leaves the sum.
    void addSample(yms32 value)
    {
        sum += value - ring[pos];
        ring[pos] = value;
        pos = (pos + 1) & (ringSize - 1);
    }
    // The average of the last 512 values, truncated toward zero.
    yms32 level() const { return sum / ringSize; }

    yms32 ring[ringSize];
    yms32 pos;
    yms32 sum;   // always the sum of ring
};

} // namespace ym

#endif

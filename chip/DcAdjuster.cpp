/*
 * Clears ring and sum together, since addSample() updates the sum only by differences.
 */
#include "chip/DcAdjuster.h"

#include <string.h>

namespace ym {

void DcAdjuster::reset()
{
    memset(ring, 0, sizeof(ring));
    pos = 0;
    sum = 0;
}

} // namespace ym

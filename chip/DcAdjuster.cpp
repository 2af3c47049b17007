#include "chip/DcAdjuster.h"

#include <string.h>

void DcAdjuster::reset()
{
    memset(ring, 0, sizeof(ring));
    pos = 0;
    sum = 0;
}

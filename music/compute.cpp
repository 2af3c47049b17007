// Placeholder: sample computation and song time are being written.
#include "music/YmMusic.h"

#include <string.h>

yms32 YmMusic::compute(ymsample* buffer, yms32 count)
{
    fillSilence(buffer, count);
    return finished ? 0 : 1;
}
void YmMusic::fillSilence(ymsample* buffer, yms32 count)
{
    if (count > 0)
        memset(buffer, 0, size_t(count) * 2);
}
ymu32 YmMusic::getDurationMs() const { return 0; }
ymu32 YmMusic::getPosMs() const { return 0; }
ymu32 YmMusic::seek(ymu32) { return 0; }
void YmMusic::restart() { finished = 0; }

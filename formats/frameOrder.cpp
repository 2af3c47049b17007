#include "formats/frameOrder.h"

namespace ym {

// Frame by frame: the writes run straight through the new buffer while the reads walk the
// planes side by side, which keeps both in the cache far better than plane by plane.
void planesToFrames(ymu8* ordered, const ymu8* planes, size_t frames, size_t width)
{
    for (size_t i = 0; i < frames; i++, ordered += width)
        for (size_t j = 0; j < width; j++)
            ordered[j] = planes[j * frames + i];
}

} // namespace ym

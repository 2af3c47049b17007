// Facts of the interface that the module's JavaScript reads from the engine instead of
// writing them again.
#include "ymMusic.h"

extern "C" {

// The rate of the samples ymMusicCompute gives.
YMMUSIC_API int ymWebSampleRate(void)
{
    return YMMUSIC_SAMPLE_RATE;
}
}

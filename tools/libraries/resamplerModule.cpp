// The module that links libsoxr (libraries/resampler.h).
#include "resampler.h"

YMTOOL_CALLS_MODULE(ResamplerCalls, YMTOOL_SOXR_CALLS)

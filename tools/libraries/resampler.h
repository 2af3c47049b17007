// libsoxr, loaded when a command first changes the sample rate (libraries/loadedLibrary.h).
#ifndef YM_TOOLS_RESAMPLER_H
#define YM_TOOLS_RESAMPLER_H

#include <soxr.h>

#include "loadedLibrary.h"

#define YMTOOL_SOXR_CALLS(call) \
    call(soxr_create) call(soxr_delete) call(soxr_process) call(soxr_clear) \
    call(soxr_io_spec) call(soxr_quality_spec)
YMTOOL_CALLS_TABLE(ResamplerCalls, YMTOOL_SOXR_CALLS, resamplerLibrary, "resampler")

#endif

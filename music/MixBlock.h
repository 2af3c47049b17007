// One block of a digi-mix song: a stretch of the sample data, replayed at its own rate and
// repeated a number of times. Same fields, widths and order as the record in the file.
#ifndef YM_MUSIC_MIX_BLOCK_H
#define YM_MUSIC_MIX_BLOCK_H

#include "ymTypes.h"

namespace ym {

struct MixBlock {
    ymu32 sampleStart;   // index of the first sample in mixSampleData
    ymu32 sampleLength;  // number of samples
    ymu16 repeatCount;   // passes in a row; at most 32 once the time keys are built
    ymu16 replayFreq;    // replay rate in Hz
};

} // namespace ym

#endif

// The header of a 16-bit WAV file (mono or stereo) written ahead of its samples, for outputs that cannot
// go back to fill it in (a pipe, standard output): its sizes come from the number of samples
// that will follow. Past the 4 GiB a RIFF header can describe, it is an RF64 header, whose ds64
// chunk holds the 64-bit sizes. The song's texts go in a LIST/INFO chunk before the samples.
#ifndef YM_TOOLS_WAV_STREAM_HEADER_H
#define YM_TOOLS_WAV_STREAM_HEADER_H

#include <cstdint>
#include <vector>

#include "outputTags.h"

// frames: samples, or pairs of samples in stereo (channels 2).
std::vector<uint8_t> wavStreamHeader(uint32_t rate, uint32_t channels, uint64_t frames,
                                     const OutputTags& tags);

// Whether a WAV file of this many 16-bit samples (both channels' together), with these texts,
// passes the 4 GiB of RIFF.
bool wavNeedsRf64(uint64_t samples, const OutputTags& tags);

#endif

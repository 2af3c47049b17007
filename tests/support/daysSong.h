// A song of days, for ymtool's suites and its benchmarks: a small file that declares far
// more sound than any render would want.
#ifndef YM_TESTS_SUPPORT_DAYS_SONG_H
#define YM_TESTS_SUPPORT_DAYS_SONG_H

#include <vector>

#include "formats/sampleSongWriter.h"

// A digi-mix song of a megabyte or two that declares days of sound: blocks blocks of the same
// 1,039,500 samples, each played 32 times (the most a block takes) at 11 Hz (the lowest rate):
// 35 days a block, 6,280 years for 65,535 blocks (the most a song takes).
inline std::vector<ymu8> mixSongOfDays(int blocks)
{
    ym::MixSongLayout song;
    song.title = "Days";
    const ymu32 samples = 1039500;
    song.samples.resize(samples);
    for (ymu32 i = 0; i < samples; ++i)
        song.samples[i] = ymu8(i * 37 % 251);
    song.blocks.assign(size_t(blocks), {0, samples, 32, 11});
    return ym::writeMixSong(song);
}

#endif

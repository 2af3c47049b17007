// A small writer of the "MIX1", "YMT1" and "YMT2" layouts, for tests, fuzz seeds and tools.
// It writes exactly what it is given: counts come from the vectors, and nothing is checked, so
// a caller can build a song that the parsers refuse and patch a declared field with putBe16 or
// putBe32 afterwards.
#ifndef YM_FORMATS_SAMPLE_SONG_WRITER_H
#define YM_FORMATS_SAMPLE_SONG_WRITER_H

#include <stddef.h>

#include <string>
#include <vector>

#include "ymTypes.h"
#include "music/MixBlock.h"

namespace ym {

struct MixSongLayout {
    ymu32 attributeWord = 1;  // bit 0 set: the samples are signed
    std::vector<MixBlock> blocks;
    std::string title = "title";
    std::string author = "author";
    std::string comment = "comment";
    std::vector<ymu8> samples;  // S is their count
};

struct TrackerSampleLayout {
    std::vector<ymu8> data;    // unsigned, 128 is the zero level
    ymu16 repeatLength = 0;    // "YMT2" only
};

struct TrackerSongLayout {
    bool ymt2 = false;
    ymu16 voiceCount = 1;
    ymu16 frameRate = 50;
    ymu32 loopStartFrame = 0;
    // Bit 0 set: the frames are stored byte by byte (the writer interleaves them).
    ymu32 attributeWord = 0;
    ymu32 freqShift = 0;  // "YMT2" only: goes to bits 28..31 of the attribute word
    std::string title = "title";
    std::string author = "author";
    std::string comment = "comment";
    std::vector<TrackerSampleLayout> samples;
    // Frames in frame order, 4 bytes per voice: sample number, volume and loop bit, frequency
    // high and low byte. The frame count is their size / (4 * voiceCount).
    std::vector<ymu8> frames;
};

std::vector<ymu8> writeMixSong(const MixSongLayout& song);
std::vector<ymu8> writeTrackerSong(const TrackerSongLayout& song);

// Overwrite a big-endian field at offset, which must lie inside bytes.
void putBe16(std::vector<ymu8>& bytes, size_t offset, ymu16 value);
void putBe32(std::vector<ymu8>& bytes, size_t offset, ymu32 value);

} // namespace ym

#endif

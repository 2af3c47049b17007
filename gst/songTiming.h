// Where a song's samples fall in time: its end, its loop point and the frames a seek of the
// engine lands on. The interface reports the duration and whether a song seeks; the frame rate
// and the loop frame come from the song's header, read by formats/.
#ifndef YM_GST_SONG_TIMING_H
#define YM_GST_SONG_TIMING_H

#include <cstdint>
#include <vector>

#include "api/ymMusic.h"

// Samples per second of the stream, mono: the engine's output rate.
constexpr uint32_t streamRate = YMMUSIC_SAMPLE_RATE;

struct SongTiming {
    uint32_t durationMs = 0;
    // The sample after the last one played without loop: durationMs in samples.
    uint64_t endSample = 0;
    bool seekable = false;
    // Digi-mix songs seek to a millisecond; the others to a frame of framePeriod samples.
    bool seeksByFrame = false;
    uint32_t frameRate = 0;
    uint32_t framePeriod = 0;
    // Where the position goes on at the end of a loop.
    uint64_t loopSample = 0;
};

// Where an engine seek lands: the time to pass to ymMusicSeek and the sample at which the
// music seeked there starts.
struct SeekPoint {
    uint32_t ms = 0;
    uint64_t sample = 0;
};

// The timing of a song the engine has loaded into music from file.
SongTiming readSongTiming(const std::vector<uint8_t>& file, YmMusic* music);

// The latest point an engine seek can land on at or before sample (below endSample).
SeekPoint seekPointBefore(const SongTiming& timing, uint64_t sample);

// Samples in ms milliseconds, rounded down.
uint64_t samplesOfMs(uint64_t ms);

#endif

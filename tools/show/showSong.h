// What ymtool show draws of one song, gathered before any drawing: the registers of every
// frame and the loudness of the output, both through the C interface, and what the song layer
// tells (frame rate, loop frame, chip clock, the effects each frame starts, the digi-mix
// blocks, the tracker voices).
#ifndef YM_TOOLS_SHOW_SONG_H
#define YM_TOOLS_SHOW_SONG_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "inputList.h"
#include "songs/songFacts.h"

enum class ShowKind { registers, mix, tracker };

using ShowEffect = ym::SongEffect;
using ShowVoice = ym::TrackerVoiceState;

struct ShowSong {
    std::string title, author, format;
    ShowKind kind = ShowKind::registers;
    uint32_t durationMs = 0;
    // Register-frame and tracker songs: frames per second, frames, the frame the song loops to.
    // For a digi-mix song frameRate is the rate of the loudness windows and frames their count.
    uint32_t frameRate = 50;
    uint32_t frameCount = 0;
    uint32_t loopFrame = 0;
    uint32_t chipClock = 2000000;  // Hz, register-frame songs

    // One entry per rendered frame (or window), from the song's start to the end of the view.
    std::vector<std::array<uint8_t, 14>> registers;  // register-frame songs
    std::vector<float> peak, rms;                    // of the output, 0..1 of full scale
    std::vector<float> low, high;                    // digi-mix: the waveform's extremes, -1..1

    std::vector<ShowEffect> effects;  // in frame order
    std::vector<uint32_t> blockStartsMs;  // digi-mix: where each block's first pass begins
    int voiceCount = 0;                   // tracker
    std::vector<ShowVoice> voices;        // tracker: voiceCount per frame
};

// Reads, loads and renders the song of input (a file, or a member of an archive, read as play,
// render and info read them) up to untilMs (or its end, whichever comes first). False with the
// reader's or the loader's message when it does not load.
bool readShowSong(const ListedFile& input, uint32_t untilMs, ShowSong& song, std::string& error);

#endif

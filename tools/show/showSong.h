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
    uint64_t durationMs = 0;  // a view ends at 49.7 days at the latest (32-bit milliseconds)
    // Register-frame and tracker songs: frames per second, frames, the frame the song loops to.
    // For a digi-mix song, and a register-frame or tracker song of more than two hours, frameRate
    // is the rate of the windows (below one a second for a song of days) and frames their count.
    double frameRate = 50;
    uint32_t frameCount = 0;
    uint32_t loopFrame = 0;
    uint32_t chipClock = 2000000;  // Hz, register-frame songs
    // What the header tells of a register-frame or tracker song: its own frame rate, frames and
    // loop frame, which frameRate, frameCount and loopFrame are unless it is drawn by windows.
    uint32_t songFrameRate = 50, songFrames = 0, songLoopFrame = 0;

    // One entry per rendered frame (or window), from the song's start to the end of the view;
    // a digi-mix song's windows before the view are left silent.
    std::vector<std::array<uint8_t, 14>> registers;  // register-frame songs
    std::vector<float> peak, rms;                    // of the output, 0..1 of full scale
    std::vector<float> low, high;                    // digi-mix: the waveform's extremes, -1..1

    std::vector<ShowEffect> effects;  // in frame order
    std::vector<uint32_t> blockStartsMs;  // digi-mix: where each block's first pass begins
    int voiceCount = 0;                   // tracker
    std::vector<ShowVoice> voices;        // tracker: voiceCount per frame
};

// What a picture shows of its song: the view from fromMs to toMs (or the song's end, whichever
// comes first), over columns pixels.
struct ShowSpan {
    uint32_t fromMs = 0;
    uint32_t toMs = UINT32_MAX;
    int columns = 1600;
};

// Reads, loads and renders the song of input (a file, or a member of an archive, read as play,
// render and info read them) up to the end of the view. Register-frame and tracker songs of up
// to two hours are rendered frame by frame from their start; a longer one, and a digi-mix song,
// only where the view lies, by windows, in a time bounded by the view's columns, not by the
// song's length (see showSong.cpp). False with the reader's or the loader's message when it does
// not load.
bool readShowSong(const ListedFile& input, const ShowSpan& span, ShowSong& song, std::string& error);

#endif

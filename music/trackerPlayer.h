// The tracker player: mixes up to 8 sample voices of a "YMT1" or "YMT2" song straight into
// the output buffer, without the chip.
//
// A frame lasts a fixed 882 output samples (20 ms, whatever the header's frame rate says) and
// gives each voice a sample, a volume, a loop flag and a replay rate. Sample bytes are unsigned
// with 128 as the zero level; positions are 16.16 (bits 31..16 the byte index, 15..0 the
// fraction). Volume costs no multiplication per sample: the player's volume table holds
// every sample byte scaled by every volume, and its scale also divides the output among the
// voices so that their sum stays within 16 bits.
//
// What a song cannot make the player do: a frame that starts a sample the song does not have,
// or one of size 0, switches the voice off; so does a step of 2^31 or more (32,768 bytes or more
// per output sample) and, for a looping voice, a step longer than its repeating tail, after
// which a rewound position would still lie past the end of the sample.
#ifndef YM_MUSIC_TRACKER_PLAYER_H
#define YM_MUSIC_TRACKER_PLAYER_H

#include "ymTypes.h"
#include "chip/outputRate.h"
#include "music/Song.h"
#include "music/SongPlayer.h"
#include "music/TrackerVoice.h"

namespace ym {

// Tracker frames play at 50 a second, 882 output samples each; song times count them so.
inline constexpr yms32 trackerFrameRate = 50;
inline constexpr yms32 trackerFrameSamples = outputRate / trackerFrameRate;
inline constexpr yms32 maxTrackerVoices = 8;

// The voices a song's voice count names, at most maxTrackerVoices (0 for a negative count).
yms32 usedTrackerVoices(yms32 voiceCount);

// Every sample byte b scaled by every volume r, at [r][b].
using TrackerVolumeTable = yms16[64][256];

// Fills table for volume percent and a song of voiceCount voices: row r, column b holds
// (r * scale * (b - 128)) / 64 with scale = volume * 256 / (voices * 100): with volume 100, 256
// for one voice, 64 for four.
void buildTrackerVolumeTable(TrackerVolumeTable& table, yms32 voiceCount, yms32 volume);

// Applies frame (one of the song's frames) to voices: a voice with frequency 0 goes off; a
// sample number of 255 keeps the voice's sample, position and running state.
void applyTrackerFrame(const Song& song, yms32 frame, TrackerVoice* voices);

class TrackerPlayer final : public FrameClockedPlayer {
public:
    // Every voice off, a new frame at the next render, from frame 0, its time counted at 50
    // frames a second; builds the volume table of the song (volume 100).
    void start(const Song& song) override;
    // Writes count samples: silence, with the running voices added on top, reading a new frame
    // every 882 samples. The frame that ends a song without loop is read but never heard.
    void render(ymsample* buffer, yms32 count) override;
    // The same in pairs: voice v on the left when v mod 4 is 0 or 3, on the right otherwise,
    // with the weights of setPanWeight. Each side is the mono output plus or minus its share
    // of the difference between the two sides' voices, clipped to 16 bits.
    void renderStereo(ymsample* pairs, yms32 count) override;
    // Adds count samples of one voice to the buffer, 16-bit additions that wrap.
    void mixVoice(TrackerVoice& voice, ymsample* buffer, yms32 count) const;
    // The voices as the last frame left them, and the volume table the mix reads.
    const TrackerVoice& voice(yms32 v) const { return trackerVoices[v]; }
    const TrackerVolumeTable& volumeTable() const { return trackerVolumeTable; }

private:
    // Reads frame framePos into the voices and moves on; at the end of the frames back to 0.
    void readFrame();
    // render, or with sides given the voices of each side apart (in sides[0] and sides[1], at
    // most a frame's samples at a time) which placePairs then places.
    void renderVoices(ymsample* buffer, yms32 count, ymsample* const* sides);
    void placePairs(const ymsample* left, const ymsample* right, ymsample* pairs,
                    yms32 count) const;

    // Aligned to a cache line: the mix reads one row per voice, and where the rows fall against
    // the lines changed its speed by a quarter in the benchmark.
    alignas(64) TrackerVolumeTable trackerVolumeTable = {};
    TrackerVoice trackerVoices[maxTrackerVoices] = {};
    yms32 trackerSamplesLeft = 0;
};

} // namespace ym

#endif

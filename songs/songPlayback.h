// Playing a song in time, for every front: one object that follows a music as it plays.
//
// The music is computed in requests of playbackRequest samples from its own start, as the
// sound server asks for them; the request size is part of what the engine renders, so every
// front that plays through this object gives the same samples for the same song. The object
// counts the position itself, in samples, for every kind of song (the interface reports none
// for digi-mix songs). A seek makes a new music, moves it to the frame (the millisecond for a
// digi-mix song) at or before the target and drops the samples up to the target, so that a
// seek lands exactly on the sample asked for and renders what a new music handled the same way
// renders.
//
// Threads: every call but facts() takes the object's lock, so a seek, a setting or a position
// query from one thread is safe while another renders; position() reads an atomic. facts() is
// read without the lock: it must not overlap a load or an unload.
#ifndef YM_SONGS_SONG_PLAYBACK_H
#define YM_SONGS_SONG_PLAYBACK_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"

namespace ym {

// Samples per second of every output, mono.
inline constexpr uint32_t playbackRate = YMMUSIC_SAMPLE_RATE;
// The request size of every computation: the sound server's.
inline constexpr uint32_t playbackRequest = 11025;
// "No end": a render that goes on for ever (loop passes without limit).
inline constexpr uint64_t noEnd = UINT64_MAX;

class SongPlayback {
public:
    SongPlayback() = default;
    ~SongPlayback();
    SongPlayback(const SongPlayback&) = delete;
    SongPlayback& operator=(const SongPlayback&) = delete;

    // Loads a song of readFileSongs (fileName and fileSize as for describeSong) and readies it
    // to play from its start, without loop passes; false with the engine's load message.
    bool load(const FileSong& song, const std::string& fileName, uint64_t fileSize, std::string& error);
    // The same for the bytes of a raw song.
    bool load(std::vector<uint8_t> bytes, const std::string& fileName, std::string& error);
    void unload();
    bool loaded() const;

    // The description of the loaded song (an empty one before a load).
    const SongFacts& facts() const { return songFacts; }

    // Loop passes after the first play: 0 (the default) ends at the song's end, loops > 0 after
    // loopedLengthSamples(facts(), loops) samples, noEnd never. Counted from the song's start;
    // after a seek, from the sample sought, as from a first pass.
    void setLoops(uint64_t loops);
    // Ends the render after length samples of song time (repeats included) when that comes
    // before the end the loop passes give; noEnd for none.
    void setLength(uint64_t length);
    // Fades the last samples of a render that ends (linearly down to silence at the end).
    void setFade(uint64_t samples);
    // The chip's low-pass filter (on unless told).
    void setFilter(bool on);
    // The voices that sound (ymMusicSetVoiceMask; all unless told).
    void setVoiceMask(uint32_t mask);
    // The stereo layout and separation (ymMusicSetStereo; mono unless told). Any layout but
    // YMMUSIC_STEREO_MONO makes the render give pairs of samples, left then right.
    void setStereo(int32_t layout, int32_t separation);
    // 2 while a stereo layout is set, else 1: the values render writes per sample.
    uint32_t channels() const;
    // The loaded song's voices (ymMusicGetVoiceCount), 0 before a load.
    int voiceCount() const;

    // The sample that render gives next, counted from the song's start; after a loop pass,
    // from the loop point again.
    uint64_t position() const { return next.load(); }
    uint64_t positionMs() const { return msOfSamples(position()); }
    // Samples of song time rendered since the start or the last seek's target, repeats included.
    uint64_t played() const;
    // Where the render ends, in samples of song time (noEnd when it never does).
    uint64_t endOfRender() const;

    // Moves to sample (below facts().durationSamples): false, and nothing changes, for a song
    // that does not seek, a sample at or past the end, or a music that cannot be made.
    bool seekTo(uint64_t sample);
    bool seekToMs(uint64_t ms) { return seekTo(samplesOfMs(ms)); }

    // Writes up to count samples at out (signed 16-bit, native order; count pairs, left then
    // right, in stereo) and returns how many: fewer than count only where the render ends; 0
    // once it has.
    uint32_t render(int16_t* out, uint32_t count);
    bool ended() const;

    // The value 0..255 last written to chip register reg of the music playing (-1 for no such
    // register), as of the last request computed.
    int chipRegister(int reg) const;

private:
    bool computeBlock();
    uint64_t endSample() const;

    mutable std::mutex lock;
    YmMusic* music = nullptr;
    std::vector<uint8_t> bytes;
    SongFacts songFacts;
    uint32_t engineDurationMs = 0;
    uint64_t loops = 0, length = noEnd, fade = 0;
    bool filter = true;
    uint32_t voiceMask = YMMUSIC_ALL_VOICES;
    int32_t stereoLayout = YMMUSIC_STEREO_MONO, stereoSeparation = 50;
    bool finished = false;
    std::atomic<uint64_t> next{0};
    uint64_t playedSamples = 0;
    std::vector<int16_t> block = std::vector<int16_t>(2 * playbackRequest);
    uint32_t blockUsed = 0, blockFilled = 0;
};

} // namespace ym

#endif

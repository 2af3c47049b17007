// One song as the decoder streams it: the collected file, the facts that time it, and the
// music that renders the samples from the position the stream is at.
//
// The music is computed in requests of streamRequest samples from its own start, as the sound
// server and `ymtool render` ask for them; the request size is part of what the engine renders.
// A seek makes a new music, moves it to the frame (the millisecond for a digi-mix song) at or
// before the target, and drops the samples up to the target, so that every seek renders what a
// new music handled the same way renders: a music that has played keeps chip, effect and voice
// state that a seek does not reset.
#ifndef YM_GST_SONG_STREAM_H
#define YM_GST_SONG_STREAM_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "songTiming.h"

class SongStream {
public:
    enum : uint32_t { streamRequest = 11025 };

    SongStream() = default;
    ~SongStream();
    SongStream(const SongStream&) = delete;
    SongStream& operator=(const SongStream&) = delete;

    // Loads the song from bytes and readies it to play from its start; false with the engine's
    // load message otherwise.
    bool load(std::vector<uint8_t> bytes, std::string& error);
    void unload();

    const SongTiming& timing() const { return facts; }
    // The texts of the loaded song, as the engine reports them (8-bit, "" where unset).
    YmMusicInfo info() const;

    // Playback settings; a new music made by a seek takes them over.
    void setLoop(bool on);
    void setFilter(bool on);

    // The sample that render gives next, counted from the song's start (after a loop, from the
    // loop point again: see wrapToLoop).
    uint64_t position() const { return next; }
    // Without loop: the sample after the song's last.
    uint64_t endSample() const { return facts.endSample; }

    // Starts a new music at sample (below endSample; the song must be seekable). False when
    // the new music cannot be made or loaded.
    bool seekTo(uint64_t sample);

    // Writes up to count samples at out (signed 16-bit, native order) and returns how many; 0
    // once the song has ended. Never passes endSample: with loop on, the caller calls
    // wrapToLoop there and goes on.
    uint32_t render(int16_t* out, uint32_t count);
    // With loop on, at endSample: the position goes back to the loop point (the music itself
    // plays on); returns the new position.
    uint64_t wrapToLoop();

private:
    bool computeBlock();

    mutable std::mutex lock; // the music pointer against property changes from other threads
    YmMusic* music = nullptr;
    std::vector<uint8_t> file;
    SongTiming facts;
    bool loop = false;
    bool filter = true;
    bool finished = false;
    std::atomic<uint64_t> next{0}; // read by position queries from any thread
    std::vector<int16_t> block = std::vector<int16_t>(streamRequest);
    uint32_t blockUsed = 0, blockFilled = 0;
};

#endif

// The music object: the handle of every interface function.
//
// A YmMusic keeps the lifecycle and the interface's semantics: the states (ready, paused,
// finished), loop mode, the last load message and the lock; it holds its chip, the song it
// adopted and the three players by value and delegates the rest to them. It owns everything of
// its song (through the Song record) and releases it on the next load attempt or on
// destruction; its chip only refers to drum samples.
//
// A load parses the file into a Song first (formats/, touching no music) and adopts it only
// when the whole parse has succeeded. Every attempt first stops and releases the song's data;
// the song's description stays, so that after a failed load the counts, the duration,
// isSeekable and seek answer from the song before.
//
// What carries over: a load resets the chip (tones parked, noise and envelope cleared), but the
// time into the current frame carries over a load (and the digi-mix fraction over a stop), and a
// seek or restart keeps all of the chip's state. A song loaded into a music that has already played therefore
// differs from the same song in a new music from its first frame boundary on.
//
// Lifecycle and the interface's time calls in music/YmMusic.cpp, loading in formats/loader.cpp;
// the players (music/SongPlayer.h) in music/framePlayer, mixPlayer and trackerPlayer, each with
// the time rules of its song kind.
#ifndef YM_MUSIC_YMMUSIC_H
#define YM_MUSIC_YMMUSIC_H

#include <mutex>

#include "ymTypes.h"
#include "chip/YmChip.h"
#include "music/Song.h"
#include "music/SongPlayers.h"

namespace ym {
struct SongFile;
}

class YmMusic {
public:
    YmMusic();
    ~YmMusic();

    // Lifecycle.
    // Takes a parsed song: resets the chip, sets its clock, starts the song's player and plays.
    // The last step of a load; suites and fuzzers hand a song they built over the same way.
    void adopt(ym::Song&& parsed);
    void play() { paused = 0; }
    void pause() { paused = 1; }
    void stop();
    void setLoopMode(yms32 flag);
    void setLowpass(bool on) { chip.setLowpass(on); }
    const char* getLastError() const { return lastError; }
    ymu32 getAttributes() const { return song.attributes; }
    ymu32 isSeekable() const { return song.isSeekable(); }

    // Sample computation and song time, by the song's player.
    yms32 compute(ymsample* buffer, yms32 count);
    // count pairs of samples (left, right), the song stepped as compute steps it for count.
    yms32 computeStereo(ymsample* pairs, yms32 count);
    ymu32 getDurationMs() const;
    ymu32 getPosMs() const;
    ymu32 seek(ymu32 timeMs);
    void restart();

    // Voices and stereo (music/voicesAndStereo.cpp): settings of the music, kept over loads.
    // 3 for a register song, the tracker song's voices, 1 for a digi-mix song, 0 when empty.
    yms32 voiceCount() const;
    // Bit v for voice v (0..7), set = heard.
    void setVoiceMask(ymu32 mask);
    ymu32 getVoiceMask() const { return voiceMask; }
    // layout 0 (mono) to 6 as ymMusic.h numbers them (another changes nothing); separation in
    // percent, taken into 0..100.
    void setStereo(yms32 layout, yms32 separation);
    yms32 getStereoLayout() const { return stereoLayout; }
    yms32 getStereoSeparation() const { return stereoSeparation; }

    // Loading (formats/loader.cpp). loadFile takes a file already read (ymMusicLoad reads it
    // before it takes the lock); load reads and loads in one call.
    yms32 loadFile(ym::SongFile&& file);
    yms32 load(const char* path);
    yms32 loadMemory(const void* data, yms32 size);

    // States.
    bool isReady() const { return ready != 0; }
    bool isPaused() const { return paused != 0; }
    yms32 getLoopMode() const { return loopMode; }
    // True once a song without loop has played to its end (until a restart or the next load).
    bool isFinished() const { return players.current().finished(); }

    // Read access to the parts, for the interface's answers, tools and suites.
    const ym::Song& getSong() const { return song; }
    const ym::YmChip& getChip() const { return chip; }
    const ym::FramePlayer& getFramePlayer() const { return players.frames; }
    const ym::MixPlayer& getMixPlayer() const { return players.mix; }
    const ym::TrackerPlayer& getTrackerPlayer() const { return players.tracker; }

    // Orders the caller's changes to a playing music (play, pause, stop, seek, restart, loop
    // mode, filter, load) against a computation on the sound thread. Taken by the interface
    // functions once per call, never on the per-sample path; a load reads its file before it
    // takes it.
    std::mutex& getLock() { return lock; }

    YmMusic(const YmMusic&) = delete;
    YmMusic& operator=(const YmMusic&) = delete;

private:
    // Stops, releases the song's data (its description stays) and leaves the music empty: the
    // start of every load attempt.
    void unload();
    void setLastError(const char* text) { lastError = text; }
    // The steps of a load around the parse (formats/loader.cpp).
    void beginLoad(ym::Song& parsed);
    yms32 finishLoad(ym::Song& parsed, ymu8* buffer, yms32 size);

    // Parts, held by value.
    ym::YmChip chip;
    ym::Song song;
    ym::SongPlayers players;

    // States.
    yms32 ready;
    yms32 paused;
    yms32 loopMode;
    const char* lastError;   // static text, never owned

    // Voices and stereo: all voices, mono, 50 %.
    ymu32 voiceMask;
    yms32 stereoLayout;
    yms32 stereoSeparation;

    std::mutex lock;
};

#endif

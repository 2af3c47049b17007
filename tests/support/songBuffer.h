// Song bytes into a parsed song, the way the loader hands them to a parser, and a rig of the
// players for the suites that drive one player directly.
#ifndef YM_TESTS_SUPPORT_SONG_BUFFER_H
#define YM_TESTS_SUPPORT_SONG_BUFFER_H

#include <memory>
#include <vector>

#include "ymTypes.h"
#include "formats/parseSong.h"
#include "music/YmMusic.h"

// A malloc copy of bytes in song.fileBuffer (owned by the song from then on).
void giveSongBytes(ym::Song& song, const std::vector<ymu8>& bytes);

// A song and the three players, held as a music holds them, for the suites that drive one
// player directly (a music plays only through its interface).
struct SongRig {
    SongRig();
    SongRig(const SongRig&) = delete;
    SongRig& operator=(const SongRig&) = delete;

    // Takes parsed as a music adopts it.
    void start(ym::Song&& parsed);
    void setLoopMode(yms32 loop) { players.setLoop(loop != 0); }
    bool isFinished() const { return players.current().finished(); }

    ym::YmChip chip;
    ym::Song song;
    ym::SongPlayers players;
    ym::FramePlayer& framePlayer = players.frames;
    ym::MixPlayer& mixPlayer = players.mix;
    ym::TrackerPlayer& trackerPlayer = players.tracker;
    const char* error = nullptr;  // the parser's message when it refused the song
};

// A rig, and the driver text one format parser (ym::parseMix or ym::parseTracker) returned on
// the bytes. When the parser accepts them the rig has started the song; when it refuses them
// (driver null) the rig holds no song and the parser's message.
struct ParsedSong {
    std::unique_ptr<SongRig> rig;
    const char* driver;
};

using FormatParser = const char* (*)(ym::Song&, const char*&);

ParsedSong parseWith(const std::vector<ymu8>& bytes, FormatParser parser);

// The players' verbs on the rig's players.
inline void stepFrame(SongRig& r)
{
    r.framePlayer.stepFrame();
}
inline void renderMix(SongRig& r, ymsample* buffer, yms32 count)
{
    r.mixPlayer.render(buffer, count);
}
inline void seekMix(SongRig& r, ymu32 timeMs)
{
    r.mixPlayer.seek(timeMs);
}
inline void renderTracker(SongRig& r, ymsample* buffer, yms32 count)
{
    r.trackerPlayer.render(buffer, count);
}
inline void mixTrackerVoice(SongRig& r, ym::TrackerVoice& voice, ymsample* buffer, yms32 count)
{
    r.trackerPlayer.mixVoice(voice, buffer, count);
}

#endif

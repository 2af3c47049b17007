// Song bytes into a parsed song, the way the loader hands them to a parser, and the players'
// verbs on a music's own song, for the suites that drive one player directly.
#ifndef YM_TESTS_SUPPORT_SONG_BUFFER_H
#define YM_TESTS_SUPPORT_SONG_BUFFER_H

#include <memory>
#include <vector>

#include "ymTypes.h"
#include "formats/parseSong.h"
#include "music/YmMusic.h"

// A malloc copy of bytes in song.fileBuffer (owned by the song from then on).
void giveSongBytes(ym::Song& song, const std::vector<ymu8>& bytes);

// A fresh music, and the driver text one format parser (ym::parseMix or ym::parseTracker)
// returned on the bytes. When the parser accepts them the music has adopted the song; when it
// refuses them (driver null) the music is untouched but for its last error.
struct ParsedSong {
    std::unique_ptr<YmMusic> music;
    const char* driver;
};

using FormatParser = const char* (*)(ym::Song&, const char*&);

ParsedSong parseWith(const std::vector<ymu8>& bytes, FormatParser parser);

// The players' verbs on the music's own players.
inline void stepFrame(YmMusic& m)
{
    m.framePlayer.stepFrame();
}
inline void renderMix(YmMusic& m, ymsample* buffer, yms32 count)
{
    m.mixPlayer.render(buffer, count);
}
inline void seekMix(YmMusic& m, ymu32 timeMs)
{
    m.mixPlayer.seek(timeMs);
}
inline void renderTracker(YmMusic& m, ymsample* buffer, yms32 count)
{
    m.trackerPlayer.render(buffer, count);
}
inline void mixTrackerVoice(YmMusic& m, ym::TrackerVoice& voice, ymsample* buffer, yms32 count)
{
    m.trackerPlayer.mixVoice(voice, buffer, count);
}

#endif

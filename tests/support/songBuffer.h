// Hands song bytes to a music the way the loader does before it parses: a malloc copy in
// fileBuffer, owned by the music from then on.
#ifndef YM_TESTS_SUPPORT_SONG_BUFFER_H
#define YM_TESTS_SUPPORT_SONG_BUFFER_H

#include <memory>
#include <vector>

#include "ymTypes.h"
#include "music/YmMusic.h"

void giveSongBytes(YmMusic& music, const std::vector<ymu8>& bytes);

// A fresh music that has run one format parser (parseMix or parseTracker) on the bytes, and the
// driver text the parser returned (null when it refused the file).
struct ParsedSong {
    std::unique_ptr<YmMusic> music;
    const char* driver;
};

inline ParsedSong parseWith(const std::vector<ymu8>& bytes, const char* (YmMusic::*parser)())
{
    ParsedSong p{std::make_unique<YmMusic>(), nullptr};
    giveSongBytes(*p.music, bytes);
    p.driver = ((*p.music).*parser)();
    return p;
}

#endif

/*
 * Copies raw bytes into a song's malloc buffer, runs one format parser on them and, when it
 * returns a driver, moves the song into a rig and starts the players there.
 */
#include "support/songBuffer.h"

#include <stdlib.h>
#include <string.h>

#include <utility>

using namespace ym;

void giveSongBytes(ym::Song& song, const std::vector<ymu8>& bytes)
{
    free(song.fileBuffer);
    // malloc(0) may return null, so empty input still gets one byte while bufferSize stays 0.
    song.fileBuffer = static_cast<ymu8*>(malloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty())
        memcpy(song.fileBuffer, bytes.data(), bytes.size());
    song.bufferSize = yms32(bytes.size());
}

SongRig::SongRig() : chip(ym::defaultChipClock, 1), players(chip)
{
    players.frames.start(song);
}

void SongRig::start(ym::Song&& parsed)
{
    // The move comes first: the players start on the rig's own song, which outlives parsed.
    song = std::move(parsed);
    players.start(song);
}

ParsedSong parseWith(const std::vector<ymu8>& bytes, FormatParser parser)
{
    ParsedSong p{std::make_unique<SongRig>(), nullptr};
    ym::Song song;
    giveSongBytes(song, bytes);
    const char* error = nullptr;
    p.driver = parser(song, error);
    if (p.driver)
        p.rig->start(std::move(song));
    else
        p.rig->error = error;
    return p;
}

// Loading: the bytes of a song file or block into a parsed Song, without a music.
#ifndef YM_FORMATS_LOADER_H
#define YM_FORMATS_LOADER_H

#include <stddef.h>
#include <stdio.h>

#include "ymTypes.h"
#include "music/Song.h"

namespace ym {

// The length in bytes of an open file, found by seeking to its end; the file's position is the
// same afterwards. -1 when the file cannot tell its position (ftell or fseek fails).
yms64 fileLength(FILE* file);

// The whole bytes of a song file, read before a music is touched.
struct SongFile {
    ymu8* bytes = nullptr;  // malloc, owned until given to a Song
    yms32 size = 0;
    const char* error = nullptr;  // the load message when the file could not be read

    SongFile() = default;
    SongFile(SongFile&& other) noexcept;
    SongFile& operator=(SongFile&&) = delete;
    SongFile(const SongFile&) = delete;
    ~SongFile();
};

// Reads the file at path (null: "File not Found"). Only a regular file is opened: anything
// else (a directory, a FIFO, a device) is refused with "File not Found" before it could block
// or read forever. The check and the open are two steps, so a file replaced by a FIFO between
// them can still make this call wait; no music is locked while it does.
SongFile readSongFile(const char* path);

// Unwraps and parses size bytes at buffer (malloc; the song takes it over, whatever the
// outcome) into song. Null on success, else the load message.
const char* readSong(ymu8* buffer, yms32 size, Song& song);

// As a music's load from memory, into song alone: copies size bytes at data, unwraps and
// parses them. For tools that want a song's facts (frames, rate, loop frame, clock, drums,
// attributes) without a music. Null on success, else the load message.
const char* parseSongBytes(const void* data, size_t size, Song& song);

} // namespace ym

#endif

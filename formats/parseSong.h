// The song parsers: the bytes of a plain (unwrapped) song file in, a parsed Song or a load
// message out. They touch no music.
#ifndef YM_FORMATS_PARSE_SONG_H
#define YM_FORMATS_PARSE_SONG_H

#include <stddef.h>

#include "ymTypes.h"
#include "music/Song.h"

namespace ym {

// Recognises the tag of the bytes in song.fileBuffer (song.bufferSize of them, owned by the
// song) and parses them into song. Null on success, else the load message; on failure the song
// holds whatever the parse had reached and its owner only destroys it.
const char* parseSong(Song& song);

// The format parsers behind parseSong, for "MIX1" and for "YMT1" and "YMT2" (tag and check
// string already tested). Each returns the driver text, or null with error set.
const char* parseMix(Song& song, const char*& error);
const char* parseTracker(Song& song, const char*& error);

// Turns tracker frames stored column by column (byte 0 of every frame, then byte 1 of every
// frame, and so on) into whole frames in place. False when the work buffer cannot be had.
bool deInterleaveTrackerFrames(ymu8* frames, size_t bytesPerFrame, size_t frameCount);

// Puts interleaved register frames in frame order in a buffer of their own, which becomes the
// song's buffer, and clears the interleaved bit. Null on success, else the load message.
const char* deInterleave(Song& song);

} // namespace ym

#endif

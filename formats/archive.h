// Unwrapping of an archived song (formats/archive.cpp).
#ifndef YM_FORMATS_ARCHIVE_H
#define YM_FORMATS_ARCHIVE_H

#include "music/Song.h"

namespace ym {

// When song.fileBuffer holds a level-0 "-lh5-" archive, replaces it with the unpacked first
// member (song.bufferSize its size). Null on success and for bytes that are no such archive
// (the parser decides about them), else the load message; the song keeps its buffer then.
const char* unwrapArchive(Song& song);

} // namespace ym

#endif

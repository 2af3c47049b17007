// How far the first bytes of a file show a song, for a front that sees only a file's start (a
// type finder deciding how sure it is).
#ifndef YM_SONGS_SONG_HEAD_H
#define YM_SONGS_SONG_HEAD_H

#include <cstddef>
#include <cstdint>

namespace ym {

// The bytes matchSongHead reads: the tag and the check string after it.
inline constexpr size_t songHeadSize = 12;

enum class SongHead {
    none,          // no song tag
    tagOnly,       // a tag of a format without check string ("YM2!", "YM3!", "YM3b", "YM4!")
    checkMissing,  // a tag whose check string should follow but does not (the engine refuses it)
    checked,       // a tag and its check string
};

// The first size bytes at bytes as a song's start; fewer than songHeadSize bytes cannot show a
// check string (checkMissing for a tag that needs one).
SongHead matchSongHead(const uint8_t* bytes, size_t size);

} // namespace ym

#endif

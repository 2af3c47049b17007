// What a song file holds, for every front: bytes in, a list of songs out.
//
// A raw song (one of the engine's nine tags at its start) is one song. An LHA archive (see
// lhaArchive.h) gives one song per member that holds one, named by the member's path; folders
// and members that hold no song (a text beside the songs) are left out, and an archive with no
// song at all is an error. A member that is itself an archive is a song as it stands: the
// engine unwraps it (one level, its first member) when it loads it.
//
// The whole input is read and each member unpacked once: a front reads the list and then loads
// any song of it with ymMusicLoadMemory (songPlayback.h does).
#ifndef YM_SONGS_SONG_FILE_H
#define YM_SONGS_SONG_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ym {

// The largest input, and the largest member an archive may declare, that a front reads unless
// told otherwise: every front refuses a larger input before holding it.
inline constexpr uint64_t defaultInputLimit = uint64_t(256) << 20;

// "256 MiB", or "1000 bytes": a limit in messages.
std::string byteSizeText(uint64_t bytes);

// "larger than the limit of 256 MiB": the message for an input above limit.
std::string inputTooLargeMessage(uint64_t limit);

// Whether error is one of this layer's messages about limit (they end "the limit of 256 MiB"),
// so that a front can add the name of its own option to it.
bool isLimitMessage(const std::string& error, uint64_t limit);

// The engine's own load messages that a front may have to give itself (the engine's one list):
// "File not Found" (a file that cannot be opened), "MALLOC Error" (memory short) and "File is
// too large !".
extern const char* const fileNotFoundMessage;
extern const char* const outOfMemoryMessage;
extern const char* const fileTooLargeMessage;

// One song of a file.
struct FileSong {
    std::string member;          // the member's path in the archive; empty for a raw song
    std::vector<uint8_t> bytes;  // the song, for ymMusicLoadMemory
    // Not empty when the member cannot be unpacked (bytes are then empty).
    std::string error;
    bool archived = false;
    std::string method;          // "-lh5-"
    int level = 0;               // of the member's header
    // As the header declares them; for a raw song both are its size.
    uint64_t packedSize = 0, unpackedSize = 0;
};

// Everything a file holds.
struct FileSongs {
    std::vector<FileSong> songs;
    // Not empty when the file as a whole cannot be read: "empty file", the limit, a broken
    // archive header (songs then holds the members before it), "the archive holds no song".
    std::string error;
    uint64_t fileSize = 0;
    bool archive = false;
};

// Whether bytes start as something the engine loads: one of the nine tags, or an archive.
bool holdsSong(const uint8_t* bytes, size_t size);

// The songs of size bytes at data. An input above limit is refused; so is a member that
// declares more than limit bytes (an entry with its error).
FileSongs readFileSongs(const uint8_t* data, size_t size, uint64_t limit = defaultInputLimit);
FileSongs readFileSongs(std::vector<uint8_t>&& bytes, uint64_t limit = defaultInputLimit);

} // namespace ym

#endif

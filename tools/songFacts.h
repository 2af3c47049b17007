// What ymtool reports about one song: what the interface tells of a loaded music, and what
// only the file's own headers hold (frames, frame rate, loop frame, archive sizes).
#ifndef YM_TOOLS_SONG_FACTS_H
#define YM_TOOLS_SONG_FACTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/ymMusic.h"

struct SongFacts {
    std::string title, author, comment, format, driver;
    uint32_t durationMs = 0;
    bool seekable = false;
    // Register-frame and tracker songs only.
    std::optional<uint32_t> frames, frameRate, loopFrame;
    bool archived = false;
    uint64_t fileSize = 0;
    // For an archive the sizes its header declares; for a plain song both are the file's size.
    uint64_t packedSize = 0, unpackedSize = 0;
};

// Reads a whole file; false with a message when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The texts and time of a loaded music; a text no load has set reads "".
void readMusicFacts(YmMusic* music, SongFacts& facts);

// The header facts of the bytes of a song file that the engine has loaded. False with a
// message only when an archive's member cannot be unpacked.
bool readFileFacts(const std::vector<uint8_t>& file, SongFacts& facts, std::string& error);

#endif

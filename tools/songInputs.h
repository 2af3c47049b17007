// The songs of one input of ymtool: a plain song file is one song, an LHA archive (any header
// level, -lh0-, -lh5-, -lh6- or -lh7-) one song per member that holds a song. play, render and
// info hand each song's bytes to ymMusicLoadMemory, so that what the engine would refuse as an
// archive (another level or method, a later member) plays as its song.
#ifndef YM_TOOLS_SONG_INPUTS_H
#define YM_TOOLS_SONG_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "lhaArchive.h"

struct SongInput {
    // For messages and listings: the input as given, and for a member of an archive of several
    // members the member's path after a colon ("songs.lzh:intro.ym").
    std::string name;
    std::string input;   // the path as given ("-" for standard input)
    std::string member;  // the member's path in the archive; empty for a plain file
    std::vector<uint8_t> bytes; // the song, for ymMusicLoadMemory
    // Not empty when this input or member cannot be read or unpacked (bytes are then empty).
    std::string error;
    // The archive around it.
    bool archived = false;
    std::string method;  // "-lh5-"
    int level = 0;       // header level
    uint64_t fileSize = 0;
    uint64_t packedSize = 0, unpackedSize = 0; // as the header declares; the file's size for a plain song
};

// Reads all of an input ("-": standard input) in pieces, up to cap bytes, so that a pipe that
// never ends or /dev/zero cannot fill the memory. False with a message: the system's reason,
// "larger than the limit of N (--max-size)" or "out of memory".
bool readInputBytes(const std::string& path, uint64_t cap, std::vector<uint8_t>& bytes,
                    std::string& error);

// The songs of path ("-": standard input). A file that cannot be read or is empty ("empty
// file"), an archive whose header is broken or that holds no song, and a member that cannot be
// unpacked give an entry with its error. Folders and members that hold no song (no song tag and
// no archive at their start, such as a text file) are left out. Members larger than maxSize are
// refused, and so are inputs larger than that.
std::vector<SongInput> readSongInputs(const std::string& path,
                                      uint64_t maxSize = defaultMaxMemberSize);

#endif

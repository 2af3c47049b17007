// The songs of one input of ymtool: a plain song file is one song, an LHA archive (any header
// level, -lh0-, -lh5-, -lh6- or -lh7-) one song per member that holds a song. play, render and
// info hand each song's bytes to ymMusicLoadMemory, so that what the engine would refuse as an
// archive (another level or method, a later member) plays as its song.
#ifndef YM_TOOLS_SONG_BYTES_H
#define YM_TOOLS_SONG_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "inputList.h"
#include "lhaArchive.h"
#include "songFacts.h"

struct SongBytes {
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

// True when path names a FIFO or a socket, which ymtool does not open by name (an open waits
// for a writer); "-" is standard input and not one.
bool isNamedPipe(const std::string& path);

// Reads all of an input ("-": standard input) in pieces, up to cap bytes, so that a pipe that
// never ends or /dev/zero cannot fill the memory. False with a message: the system's reason,
// "larger than the limit of N (--max-size)", "out of memory", or for a named pipe or socket
// (see isNamedPipe) "not a regular file ...".
// openFailed, when given, tells whether the input could not even be opened.
bool readInputBytes(const std::string& path, uint64_t cap, std::vector<uint8_t>& bytes,
                    std::string& error, bool* openFailed = nullptr);

// The songs of path ("-": standard input). A file that cannot be read or is empty ("empty
// file"; one that cannot be opened, or a folder, "File not Found" as the engine says), an
// archive whose header is broken or that holds no song, and a member that cannot be
// unpacked give an entry with its error. Folders and members that hold no song (no song tag and
// no archive at their start, such as a text file) are left out. Members larger than maxSize are
// refused, and so are inputs larger than that.
std::vector<SongBytes> readSongBytes(const std::string& path,
                                      uint64_t maxSize = defaultMaxMemberSize);

// The inputs with each archive of several songs replaced by one input per song member.
std::vector<ListedFile> expandArchiveMembers(const std::vector<ListedFile>& inputs);

// The song of input: the file, or its member (the first song when it names none). False with
// a message when the file or member cannot be read or unpacked.
bool readSong(const ListedFile& input, SongBytes& song, std::string& error);

// Loads song into music with ymMusicLoadMemory and reads its facts, the archive's among them.
// False with the loader's message.
bool loadSongBytes(YmMusic* music, const SongBytes& song, SongFacts& facts, std::string& error);

// Both.
bool loadSong(YmMusic* music, const ListedFile& input, SongFacts& facts, std::string& error);

#endif

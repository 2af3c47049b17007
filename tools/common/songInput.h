// The songs of ymtool's inputs, read through the song layer: a plain song file is one song, an
// archive one song per song member (songs/songFile.h). An archive is read and unpacked once
// per command, each member once, whichever commands' steps (listing, loading) ask for it.
#ifndef YM_TOOLS_SONG_INPUT_H
#define YM_TOOLS_SONG_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "inputList.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"

// True when path names a FIFO or a socket, which ymtool does not open by name (an open waits
// for a writer); "-" is standard input and not one.
bool isNamedPipe(const std::string& path);

// The layer's message, with the name of ymtool's option where it is about the limit.
std::string withSizeOption(const std::string& error, uint64_t limit);

// Reads all of an input ("-": standard input) in pieces, up to limit bytes, so that a pipe
// that never ends or /dev/zero cannot fill the memory. False with a message: the system's
// reason, "larger than the limit of N (--max-size)", "out of memory", or for a named pipe or
// socket (see isNamedPipe) "not a regular file ...". openFailed, when given, tells whether the
// input could not even be opened.
bool readInputBytes(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                    std::string& error, bool* openFailed = nullptr);

// The largest input, and the largest member an archive may declare, that this command's reads
// take (--max-size); the layer's default until set. Set before the first input is read.
void setInputLimit(uint64_t limit);

// The inputs with each archive of several songs replaced by one input per song.
std::vector<ListedFile> expandArchiveMembers(const std::vector<ListedFile>& inputs);

// One song of an input, as the layer gives it.
struct InputSong {
    ym::FileSong song;
    uint64_t fileSize = 0;
};

// The song of input: the file, or its member (the first song when it names none). False with
// a message when the file or member cannot be read or unpacked: "empty file", "File not
// Found" (as the engine says) for one that cannot be opened or is a folder, the archive's.
bool readSong(const ListedFile& input, InputSong& song, std::string& error);

// The description of input's song; false with the reader's or the engine's message.
bool describeInput(const ListedFile& input, ym::SongFacts& facts, std::string& error);

// Loads input's song into playback; false with the reader's or the engine's message.
bool loadInput(ym::SongPlayback& playback, const ListedFile& input, std::string& error);

#endif

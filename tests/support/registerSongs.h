// Small register-frame songs for the suites, made with the song writer, and the music objects
// they load into.
#ifndef YM_TESTS_SUPPORT_REGISTER_SONGS_H
#define YM_TESTS_SUPPORT_REGISTER_SONGS_H

#include <stddef.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "formats/songWriter.h"
#include "music/YmMusic.h"
#include "support/songBuffer.h"
#include "ymTypes.h"

// A new music at 44,100 samples per second (on the heap: the object is large).
std::unique_ptr<YmMusic> newMusic();

// A song of the format with frameCount frames of zero bytes.
ym::RegisterSong blankSong(ym::RegisterFormat format, size_t frameCount);

// Sets bytes of frame `frame`: {byte number, value} pairs.
void setFrameBytes(ym::RegisterSong& song, size_t frame,
                   std::initializer_list<std::pair<int, ymu8>> bytes);

// A music with the song loaded from memory; the test fails when the load does.
std::unique_ptr<YmMusic> loadedMusic(const ym::RegisterSong& song);

// The song parsed from its file as a load parses it; the test fails when the parse does.
ym::Song parsedSong(const ym::RegisterSong& song);

// A music that has adopted song, for fields that no song file gives (an unseekable song, a frame
// rate without a period).
std::unique_ptr<YmMusic> adoptedMusic(ym::Song&& song);

// A rig of the players started on the song parsed from its file.
std::unique_ptr<SongRig> riggedSong(const ym::RegisterSong& song);

// Overwrites a big-endian field of a song file.
void patchBe32(std::vector<ymu8>& file, size_t offset, ymu32 value);
void patchBe16(std::vector<ymu8>& file, size_t offset, ymu16 value);

// Offsets of the "YM5!" and "YM6!" header fields.
enum Ym5HeaderOffset : size_t {
    ym5FrameCount = 12,
    ym5Attributes = 16,
    ym5DrumCount = 20,
    ym5Clock = 22,
    ym5FrameRate = 26,
    ym5LoopStart = 28,
    ym5AdditionalLength = 32,
    ym5AdditionalData = 34,
};

#endif

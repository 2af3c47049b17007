/*
 * Builds register songs in memory and brings them into players by several routes. loadedMusic
 * writes the song as a file and has a music load it; parsedSong parses the same written bytes into
 * a Song, which riggedSong starts on a rig. adoptedMusic skips the file and hands a Song straight
 * to a music.
 */
#include "support/registerSongs.h"

#include <gtest/gtest.h>

#include "formats/loader.h"

using namespace ym;

std::unique_ptr<YmMusic> newMusic()
{
    return std::make_unique<YmMusic>();
}

RegisterSong blankSong(RegisterFormat format, size_t frameCount)
{
    RegisterSong song;
    song.format = format;
    song.frames.assign(frameCount * frameBytes(format), 0);
    return song;
}

void setFrameBytes(RegisterSong& song, size_t frame,
                   std::initializer_list<std::pair<int, ymu8>> bytes)
{
    size_t width = frameBytes(song.format);
    // Frames lie end to end: at a width of 16, byte 7 of frame 2 is index 39. at() checks only the
    // whole vector, so a byte number of width or more reaches into a later frame.
    for (const auto& b : bytes)
        song.frames.at(frame * width + size_t(b.first)) = b.second;
}

std::unique_ptr<YmMusic> loadedMusic(const RegisterSong& song)
{
    std::unique_ptr<YmMusic> music = newMusic();
    std::vector<ymu8> file = writeRegisterSong(song);
    EXPECT_EQ(music->loadMemory(file.data(), yms32(file.size())), 1) << music->getLastError();
    return music;
}

ym::Song parsedSong(const RegisterSong& song)
{
    std::vector<ymu8> file = writeRegisterSong(song);
    ym::Song parsed;
    const char* error = parseSongBytes(file.data(), file.size(), parsed);
    EXPECT_EQ(error, nullptr) << error;
    return parsed;
}

std::unique_ptr<YmMusic> adoptedMusic(ym::Song&& song)
{
    std::unique_ptr<YmMusic> music = newMusic();
    music->adopt(std::move(song));
    return music;
}

std::unique_ptr<SongRig> riggedSong(const RegisterSong& song)
{
    auto rig = std::make_unique<SongRig>();
    rig->start(parsedSong(song));
    return rig;
}

void patchBe32(std::vector<ymu8>& file, size_t offset, ymu32 value)
{
    // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
    for (int k = 0; k < 4; k++)
        file.at(offset + size_t(k)) = ymu8(value >> (24 - 8 * k));
}

void patchBe16(std::vector<ymu8>& file, size_t offset, ymu16 value)
{
    file.at(offset) = ymu8(value >> 8);
    file.at(offset + 1) = ymu8(value);
}

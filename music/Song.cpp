/*
 * Manages the malloc memory of a parsed song. Both moves end by resetting the source's data, so
 * each buffer keeps one owner.
 */
#include "music/Song.h"

#include <stdlib.h>

#include <utility>

namespace ym {

Song::~Song()
{
    releaseData();
}

Song::Song(Song&& other) noexcept : SongDescription(other), SongData(std::move(other))
{
    // The move copied the raw pointers; left in other, they would be freed twice.
    static_cast<SongData&>(other) = SongData();
}

Song& Song::operator=(Song&& other) noexcept
{
    if (this != &other) {
        releaseData();
        static_cast<SongDescription&>(*this) = other;
        static_cast<SongData&>(*this) = std::move(other);
        static_cast<SongData&>(other) = SongData();
    }
    return *this;
}

void Song::releaseData()
{
    free(fileBuffer);
    free(title);
    free(author);
    free(comment);
    free(formatName);
    free(driverName);
    for (yms32 i = 0; drums && i < drumCount; i++)
        free(drums[i].data);
    free(drums);
    free(mixBlocks);
    free(mixSampleData);
    free(mixTimeKeys);
    // Nulls the pointers and drumCount, so a second release frees nothing, and frees spareFrames
    // too.
    static_cast<SongData&>(*this) = SongData();
}

void Song::passFramesBufferTo(Song& next)
{
    if (!fileBuffer || framesCapacity == 0)
        return;
    // own frees the spare next already held.
    next.spareFrames.own(fileBuffer, framesCapacity);
    fileBuffer = nullptr;
    frameData = nullptr;
    framesCapacity = 0;
}

} // namespace ym

// Loading a song from a file or from a memory block into the music.
//
// Both ways stop and unload the previous song first, whatever the outcome, copy the whole song
// into fileBuffer, unwrap a level-0 "-lh5-" archive, parse the plain song, reset the chip and
// leave the music playing. A failure leaves the music empty (not ready, no song buffer) with a
// static message in lastError.
#include "music/YmMusic.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "formats/loadMessages.h"
#include "formats/loader.h"

// The readers and records rely on exact 8, 16 and 32-bit types; with the fixed-width types of
// ymTypes.h that is settled when compiling, so the run-time check has nothing left to find.
static_assert(sizeof(ymu8) == 1 && sizeof(ymu16) == 2 && sizeof(ymu32) == 4 &&
                  sizeof(yms8) == 1 && sizeof(yms16) == 2 && sizeof(yms32) == 4,
              "Basic types size are not correct (check ymTypes)");

yms64 fileLength(FILE* file)
{
    long start = ftell(file);
    if (start < 0 || fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(file);
    if (fseek(file, start, SEEK_SET) != 0)
        return -1;
    return length;
}

yms32 YmMusic::checkTypeSizes()
{
    setLastError("");
    return 1;
}

namespace {

// Steps shared by both loaders once fileBuffer holds size bytes: unwrap, parse, reset, play.
yms32 finishLoad(YmMusic& m, yms32 size)
{
    m.fileBuffer = m.unwrapArchive(size);
    if (!m.fileBuffer)
        return 0;  // lastError is set by the unwrapping
    if (!m.parseSong()) {
        free(m.fileBuffer);
        m.fileBuffer = nullptr;
        m.frameData = nullptr;
        return 0;  // lastError is the parser's message
    }
    m.chip.reset();
    m.ready = 1;
    m.paused = 0;
    return 1;
}

// For the length of one load: the frames buffer of the song being replaced is set aside before
// the unload would free it, for deInterleave to fill again, and freed at the end of the load if
// it was not taken.
class SpareFrames {
public:
    explicit SpareFrames(YmMusic& music) : m(music)
    {
        if (m.fileBuffer && m.orderedFramesSize > 0) {
            m.spareFrames = m.fileBuffer;
            m.spareFramesSize = m.orderedFramesSize;
            m.fileBuffer = nullptr;
            m.frameData = nullptr;
            m.orderedFramesSize = 0;
        }
    }
    ~SpareFrames()
    {
        free(m.spareFrames);
        m.spareFrames = nullptr;
        m.spareFramesSize = 0;
    }
    SpareFrames(const SpareFrames&) = delete;
    SpareFrames& operator=(const SpareFrames&) = delete;

private:
    YmMusic& m;
};

// malloc(0) may give null, which is no failure: an empty song still gets a buffer of its own.
ymu8* allocateSong(yms32 size)
{
    return static_cast<ymu8*>(malloc(size > 0 ? size_t(size) : 1));
}

} // namespace

yms32 YmMusic::load(const char* path)
{
    stop();
    SpareFrames spare(*this);
    unload();
    if (!checkTypeSizes())
        return 0;
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) {
        setLastError(msgFileNotFound);
        return 0;
    }
    // A directory opens on some systems but reads nothing: it is no song file.
    if (fgetc(file) == EOF && ferror(file)) {
        fclose(file);
        setLastError(msgFileNotFound);
        return 0;
    }
    yms64 length = fseek(file, 0, SEEK_SET) == 0 ? fileLength(file) : -1;
    if (length < 0 || length > INT32_MAX) {
        fclose(file);
        setLastError(length < 0 ? msgFileCorrupted : msgFileTooLarge);
        return 0;
    }
    bufferSize = yms32(length);
    fileBuffer = allocateSong(bufferSize);
    if (!fileBuffer) {
        fclose(file);
        setLastError(msgMallocError);
        return 0;
    }
    if (fread(fileBuffer, 1, size_t(bufferSize), file) != size_t(bufferSize)) {
        free(fileBuffer);
        fileBuffer = nullptr;
        fclose(file);
        setLastError(msgFileCorrupted);
        return 0;
    }
    fclose(file);
    return finishLoad(*this, bufferSize);
}

yms32 YmMusic::loadMemory(const void* data, yms32 size)
{
    stop();
    SpareFrames spare(*this);
    unload();
    if (!checkTypeSizes())
        return 0;
    if (!data || size < 0) {
        setLastError(msgInvalidBlock);
        return 0;
    }
    bufferSize = size;
    fileBuffer = allocateSong(size);
    if (!fileBuffer) {
        setLastError(msgMallocError);
        return 0;
    }
    if (size > 0)
        memcpy(fileBuffer, data, size_t(size));
    return finishLoad(*this, size);
}

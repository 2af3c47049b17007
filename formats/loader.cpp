// Loading a song from a file or from a memory block.
//
// The bytes are read and parsed into a Song first; the music is stopped and releases its song
// first on every attempt, whatever the outcome, and adopts the new one only when the whole parse
// has succeeded (the chip reset, the song playing). A failure leaves the music empty (not
// ready, no song data) with a static message in lastError.
#include "formats/loader.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <filesystem>
#include <new>
#include <system_error>
#else
#include <sys/stat.h>
#endif
#include <utility>

#include "formats/archive.h"
#include "formats/loadMessages.h"
#include "formats/parseSong.h"
#include "music/YmMusic.h"

using namespace ym;

// The readers and records rely on exact 8, 16 and 32-bit types; with the fixed-width types of
// ymTypes.h that is settled when compiling, so no load can fail on it.
static_assert(sizeof(ymu8) == 1 && sizeof(ymu16) == 2 && sizeof(ymu32) == 4 &&
                  sizeof(yms8) == 1 && sizeof(yms16) == 2 && sizeof(yms32) == 4,
              "Basic types size are not correct (check ymTypes)");

namespace ym {

namespace {

// malloc(0) may give null, which is no failure: an empty song still gets a buffer of its own.
ymu8* allocateSong(yms32 size)
{
    return static_cast<ymu8*>(malloc(size > 0 ? size_t(size) : 1));
}

// A buffer of the song's own holding the size bytes at data, or null when it cannot be had.
ymu8* copySong(const void* data, yms32 size)
{
    ymu8* buffer = allocateSong(size);
    if (buffer && size > 0)
        memcpy(buffer, data, size_t(size));
    return buffer;
}

// Null when path names a regular file, else the load message: "File not Found", or "MALLOC
// Error" when the path's own copy cannot be allocated. Nothing is thrown. Where there is
// stat() it asks that (which copies nothing, and keeps the library's error categories and their
// formatted messages out of the WebAssembly module).
const char* checkRegularFile(const char* path)
{
#if defined(_WIN32)
    try {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::status(path, error)))
            return nullptr;
        return msgFileNotFound;
    } catch (const std::bad_alloc&) {
        return msgMallocError;
    }
#else
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? nullptr : msgFileNotFound;
#endif
}

SongFile failed(const char* message)
{
    SongFile f;
    f.error = message;
    return f;
}

} // namespace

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

SongFile::SongFile(SongFile&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), size(other.size), error(other.error)
{
}

SongFile::~SongFile()
{
    free(bytes);
}

SongFile readSongFile(const char* path)
{
    if (!path)
        return failed(msgFileNotFound);
    if (const char* refusal = checkRegularFile(path))
        return failed(refusal);
    FILE* file = fopen(path, "rb");
    if (!file)
        return failed(msgFileNotFound);
    // A directory put in the file's place since the check opens on some systems but reads
    // nothing: it is no song file.
    if (fgetc(file) == EOF && ferror(file)) {
        fclose(file);
        return failed(msgFileNotFound);
    }
    const yms64 length = fseek(file, 0, SEEK_SET) == 0 ? fileLength(file) : -1;
    if (length < 0 || length > INT32_MAX) {
        fclose(file);
        return failed(length < 0 ? msgFileCorrupted : msgFileTooLarge);
    }
    SongFile f;
    f.size = yms32(length);
    f.bytes = allocateSong(f.size);
    if (!f.bytes) {
        fclose(file);
        return failed(msgMallocError);
    }
    if (fread(f.bytes, 1, size_t(f.size), file) != size_t(f.size)) {
        fclose(file);
        return failed(msgFileCorrupted);
    }
    fclose(file);
    return f;
}

const char* readSong(ymu8* buffer, yms32 size, Song& song)
{
    song.fileBuffer = buffer;
    song.bufferSize = size;
    const char* error = unwrapArchive(song);
    if (!error)
        error = parseSong(song);
    // The spare frames buffer serves this parse only.
    song.spareFrames.reset();
    return error;
}

const char* parseSongBytes(const void* data, size_t size, Song& song)
{
    if (!data || size > size_t(INT32_MAX))
        return !data ? msgInvalidBlock : msgFileTooLarge;
    ymu8* buffer = copySong(data, yms32(size));
    if (!buffer)
        return msgMallocError;
    return readSong(buffer, yms32(size), song);
}

} // namespace ym

// How every load attempt starts, whatever its outcome: the music stops and releases its song,
// whose frames buffer goes to parsed as its spare, and the last message is cleared.
void YmMusic::beginLoad(ym::Song& parsed)
{
    stop();
    song.passFramesBufferTo(parsed);
    unload();
    setLastError("");
}

// The steps shared by both loads once the bytes are in memory: parse, then adopt.
yms32 YmMusic::finishLoad(ym::Song& parsed, ymu8* buffer, yms32 size)
{
    const char* error = ym::readSong(buffer, size, parsed);
    if (error) {
        setLastError(error);
        return 0;  // the parsed song and whatever it holds go here
    }
    adopt(std::move(parsed));
    return 1;
}

yms32 YmMusic::loadFile(ym::SongFile&& file)
{
    ym::Song parsed;
    beginLoad(parsed);
    if (file.error) {
        setLastError(file.error);
        return 0;
    }
    ymu8* bytes = std::exchange(file.bytes, nullptr);
    return finishLoad(parsed, bytes, file.size);
}

yms32 YmMusic::load(const char* path)
{
    return loadFile(ym::readSongFile(path));
}

yms32 YmMusic::loadMemory(const void* data, yms32 size)
{
    ym::Song parsed;
    beginLoad(parsed);
    if (!data || size < 0) {
        setLastError(msgInvalidBlock);
        return 0;
    }
    ymu8* buffer = ym::copySong(data, size);
    if (!buffer) {
        setLastError(msgMallocError);
        return 0;
    }
    return finishLoad(parsed, buffer, size);
}

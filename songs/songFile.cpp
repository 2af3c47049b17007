/*
 * Turns the bytes of a file into a list of songs, each with its bytes or the reason it has none.
 * readFileSongs tests the size limit first, then for an empty input, then for an archive, and
 * takes what remains as one raw song without looking at its tag. An archive goes to
 * readArchiveSongs, which unpacks its members one after another and keeps those holdsSong accepts.
 * Failures are texts in the result, for one member or for the whole file.
 */
#include "songs/songFile.h"

#include <new>

#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "formats/songTags.h"
#include "songs/lhaArchive.h"
#include "songs/songText.h"

namespace ym {

const char* const fileNotFoundMessage = msgFileNotFound;
const char* const outOfMemoryMessage = msgMallocError;
const char* const fileTooLargeMessage = msgFileTooLarge;

namespace {

const char limitWords[] = "the limit of ";

void readArchiveSongs(const std::vector<uint8_t>& archive, uint64_t limit, FileSongs& file)
{
    std::vector<ArchiveMember> members;
    std::string listError;
    const bool listed = listArchive(archive, members, listError);
    // Runs even when the listing failed, so that members listed before the break are still
    // unpacked.
    for (const ArchiveMember& m : members) {
        if (m.method == "-lhd-")
            continue;  // a folder or a link
        FileSong s;
        s.member = m.path;
        s.archived = true;
        s.method = m.method;
        s.level = m.level;
        s.packedSize = m.packedSize;
        s.unpackedSize = m.unpackedSize;
        // A member that fails to unpack stays in the list with its message, so an archive of such
        // members alone does not count as holding no song.
        if (!unpackMember(archive, m, limit, s.bytes, s.error))
            s.bytes.clear();
        else if (!holdsSong(s.bytes.data(), s.bytes.size()))
            continue;  // a text beside the songs
        file.songs.push_back(std::move(s));
    }
    if (!listed)
        file.error = listError;
    else if (file.songs.empty())
        file.error = "the archive holds no song";
}

} // namespace

std::string byteSizeText(uint64_t bytes)
{
    // Only whole MiB are shortened: 268435456 gives "256 MiB", 1048577 stays "1048577 bytes". The
    // first test keeps 0 from reading "0 MiB".
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0)
        return decimalText(bytes >> 20) + " MiB";
    return decimalText(bytes) + " bytes";
}

std::string inputTooLargeMessage(uint64_t limit)
{
    return "larger than " + std::string(limitWords) + byteSizeText(limit);
}

bool isLimitMessage(const std::string& error, uint64_t limit)
{
    const std::string end = limitWords + byteSizeText(limit);
    // The size test comes first: for an error shorter than the ending the subtraction would wrap.
    return error.size() >= end.size() && error.compare(error.size() - end.size(), end.size(), end) == 0;
}

bool holdsSong(const uint8_t* bytes, size_t size)
{
    if (isLhaArchive(bytes, size))
        return true;
    if (size < 4)
        return false;
    const ymu32 tag = peekBe32(bytes);
    for (ymu32 t : {tagYm2, tagYm3, tagYm3b, tagYm4, tagYm5, tagYm6, tagMix1, tagYmt1, tagYmt2})
        if (tag == t)
            return true;
    return false;
}

// A build without exceptions (the WebAssembly one) has no handler: a failed allocation ends
// the program there, as everywhere in it.
FileSongs readFileSongs(std::vector<uint8_t>&& bytes, uint64_t limit)
{
    FileSongs file;
    file.fileSize = bytes.size();
#if defined(__cpp_exceptions)
    try {
#endif
        if (bytes.size() > limit) {
            file.error = inputTooLargeMessage(limit);
        } else if (bytes.empty()) {
            file.error = "empty file";
        } else if (isLhaArchive(bytes)) {
            file.archive = true;
            readArchiveSongs(bytes, limit, file);
        } else {
            FileSong s;
            // The sizes are taken before the move, which empties bytes.
            s.packedSize = s.unpackedSize = bytes.size();
            s.bytes = std::move(bytes);
            file.songs.push_back(std::move(s));
        }
#if defined(__cpp_exceptions)
    } catch (const std::bad_alloc&) {
        // Memory can run out halfway through an archive; the songs unpacked so far are dropped, so
        // this error comes without a partial list.
        file.songs.clear();
        file.error = "out of memory";
    }
#endif
    return file;
}

FileSongs readFileSongs(const uint8_t* data, size_t size, uint64_t limit)
{
    // Tested before the copy below, so that an input above the limit costs no allocation of its
    // size.
    if (size > limit) {
        FileSongs file;
        file.fileSize = size;
        file.error = inputTooLargeMessage(limit);
        return file;
    }
#if defined(__cpp_exceptions)
    try {
#endif
        return readFileSongs(std::vector<uint8_t>(data, data + size), limit);
#if defined(__cpp_exceptions)
    } catch (const std::bad_alloc&) {
        FileSongs file;
        file.fileSize = size;
        file.error = "out of memory";
        return file;
    }
#endif
}

} // namespace ym

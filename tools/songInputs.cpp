/*
 * Turns one path into a list of songs: the input is read whole under a size limit, then taken as a
 * single song or split into the members of an archive. Failures become entries with an error text
 * rather than ending the work, so one bad member does not hide the others and the list returned is
 * never empty.
 */
#include "songInputs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <new>

#include "formats/fieldReaders.h"
#include "formats/songTags.h"

namespace {

// Whether bytes start as something the engine loads: one of the nine tags, or an archive.
bool holdsSong(const std::vector<uint8_t>& bytes)
{
    if (isLhaArchive(bytes))
        return true;
    // The tag takes four bytes, so anything shorter cannot be compared.
    if (bytes.size() < 4)
        return false;
    const ymu32 tag = peekBe32(bytes.data());
    for (ymu32 t : {ym::tagYm2, ym::tagYm3, ym::tagYm3b, ym::tagYm4, ym::tagYm5, ym::tagYm6,
                    ym::tagMix1, ym::tagYmt1, ym::tagYmt2}) {
        if (tag == t)
            return true;
    }
    return false;
}

SongInput failed(const std::string& path, const std::string& error)
{
    // Also the starting point for a good plain song, which passes an empty error and adds its
    // bytes afterwards.
    SongInput s;
    s.name = s.input = path;
    s.error = error;
    return s;
}

void readArchiveSongs(const std::string& path, const std::vector<uint8_t>& archive,
                      uint64_t maxSize, std::vector<SongInput>& songs)
{
    std::vector<ArchiveMember> members;
    std::string listError;
    // The result is kept for the end: members that were listed are still unpacked, and the listing
    // error follows them as the last entry.
    const bool listed = listArchive(archive, members, listError);
    // Counted ahead because it decides both naming and filtering. With intro.ym and readme.txt in
    // songs.lzh, the first is named "songs.lzh:intro.ym" and the text is skipped; a lone member
    // goes by the archive's path and is kept whatever it starts with.
    size_t files = 0;
    for (const ArchiveMember& m : members)
        files += m.isFolder() ? 0 : 1;
    for (const ArchiveMember& m : members) {
        if (m.isFolder())
            continue;
        SongInput s;
        s.input = path;
        s.member = m.path;
        s.name = files > 1 ? path + ":" + m.path : path;
        s.archived = true;
        s.method = m.method;
        s.level = m.header.level;
        s.fileSize = archive.size();
        s.packedSize = m.header.packedSize;
        s.unpackedSize = m.header.unpackedSize;
        // A member that fails to unpack keeps its entry, with the error but without partial bytes.
        if (!unpackMember(archive, m, maxSize, s.bytes, s.error)) {
            s.bytes.clear();
        } else if (files > 1 && !holdsSong(s.bytes)) {
            continue; // a text beside the songs
        } else if (s.bytes.empty()) {
            s.error = "empty file";
        }
        songs.push_back(std::move(s));
    }
    if (!listed)
        songs.push_back(failed(path, listError));
    else if (songs.empty())
        songs.push_back(failed(path, "the archive holds no song"));
}

} // namespace

bool readInputBytes(const std::string& path, uint64_t cap, std::vector<uint8_t>& bytes,
                    std::string& error)
{
    const bool standardInput = path == "-";
    int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    bool ok = true;
    try {
        std::vector<uint8_t> chunk(1 << 16);
        for (;;) {
            ssize_t n = ::read(fd, chunk.data(), chunk.size());
            // A signal interrupted the read before any data came, so it is tried again; 0 further
            // down means the end of the input.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0) {
                    error = std::strerror(errno);
                    ok = false;
                }
                break;
            }
            // Compared with the room left, so no sum can overflow, and bytes never grows past cap.
            // With a cap of 100000 and 65536 bytes held, 34464 more are accepted and 34465 are
            // refused.
            if (uint64_t(n) > cap - bytes.size()) {
                error = "larger than the limit of " + byteSizeText(cap) + " (--max-size)";
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
        }
    } catch (const std::bad_alloc&) {
        // Caught here rather than by the caller, so that the descriptor is still closed below.
        error = "out of memory";
        ok = false;
    }
    if (!standardInput)
        ::close(fd);
    // Swapping with an empty vector releases the memory, which clear() would keep reserved.
    if (!ok)
        std::vector<uint8_t>().swap(bytes);
    return ok;
}

std::vector<SongInput> readSongInputs(const std::string& path, uint64_t maxSize)
{
    std::vector<SongInput> songs;
    try {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readInputBytes(path, maxSize, bytes, error)) {
            songs.push_back(failed(path, error));
            return songs;
        }
        if (bytes.empty()) {
            songs.push_back(failed(path, "empty file"));
            return songs;
        }
        if (isLhaArchive(bytes)) {
            readArchiveSongs(path, bytes, maxSize, songs);
            return songs;
        }
        SongInput s = failed(path, "");
        // The size must be taken before the bytes are moved out on the next line.
        s.fileSize = s.packedSize = s.unpackedSize = bytes.size();
        s.bytes = std::move(bytes);
        songs.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
        // Frees the songs gathered so far, so the input is reported by this one entry alone.
        songs.clear();
        songs.push_back(failed(path, "out of memory"));
    }
    return songs;
}

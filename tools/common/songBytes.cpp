/*
 * Turns one input path into a list of songs held in memory and loads a chosen one into the engine.
 * Bytes come in through readInputBytes under a size cap, and readSongBytes then makes one entry
 * for a plain file or hands an archive to readArchiveSongs for one entry per song member. Failures
 * travel as entries with an error text, so callers get a list with something in it either way.
 * expandArchiveMembers uses that list to name members as separate inputs; readSong later reads the
 * input again and finds the member by its path. What standard input held is shared between calls
 * under a lock, because it can be consumed only once.
 */
#include "songBytes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <new>

#include "archiveOutput.h"
#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "formats/songTags.h"

namespace {

// Whether bytes start as something the engine loads: one of the nine tags, or an archive.
bool holdsSong(const std::vector<uint8_t>& bytes)
{
    if (isLhaArchive(bytes))
        return true;
    // peekBe32 reads four bytes, so anything shorter must be turned away first.
    if (bytes.size() < 4)
        return false;
    const ymu32 tag = ym::peekBe32(bytes.data());
    for (ymu32 t : {ym::tagYm2, ym::tagYm3, ym::tagYm3b, ym::tagYm4, ym::tagYm5, ym::tagYm6,
                    ym::tagMix1, ym::tagYmt1, ym::tagYmt2}) {
        if (tag == t)
            return true;
    }
    return false;
}

// Also the starting point of a good plain song: with an empty error it only fills in name and
// input and leaves member empty.
SongBytes failed(const std::string& path, const std::string& error)
{
    SongBytes s;
    s.name = s.input = path;
    s.error = error;
    return s;
}

void readArchiveSongs(const std::string& path, const std::vector<uint8_t>& archive,
                      uint64_t maxSize, std::vector<SongBytes>& songs)
{
    std::vector<ArchiveMember> members;
    std::string listError;
    // A listing that fails does not end the work: whatever members it delivered are still
    // unpacked, and the error follows as a last entry.
    const bool listed = listArchive(archive, members, listError);
    size_t files = 0;
    // Counts each member that is not a folder or link, texts included. An archive with a.ym and
    // readme.txt counts 2, so the song is named "x.lzh:a.ym" although it is the only one kept.
    for (const ArchiveMember& m : members)
        files += m.method == "-lhd-" ? 0 : 1;
    for (const ArchiveMember& m : members) {
        if (m.method == "-lhd-")
            continue; // a folder or a link
        SongBytes s;
        s.input = path;
        s.member = m.path;
        s.name = files > 1 ? path + ":" + m.path : path;
        s.archived = true;
        s.method = m.method;
        s.level = m.header.level;
        s.fileSize = archive.size();
        s.packedSize = m.header.packedSize;
        s.unpackedSize = m.header.unpackedSize;
        // A member that fails to unpack keeps its entry, so its error is reported. The tag test
        // applies only beside other files; a lone member passes untested and the engine judges it,
        // which is why "empty file" is reached only for a lone member.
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

// A path that stat cannot reach gives false, which leaves it to the open that follows to report
// the reason.
bool isNamedPipe(const std::string& path)
{
    struct stat st;
    return path != "-" && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool readInputBytes(const std::string& path, uint64_t cap, std::vector<uint8_t>& bytes,
                    std::string& error, bool* openFailed)
{
    const bool standardInput = path == "-";
    // Opening a pipe by its name waits for a writer, perhaps for ever; as the engine does,
    // only standard input is read as a stream.
    if (isNamedPipe(path)) {
        // Not counted as a failed open, so readSongBytes passes this message on instead of
        // replacing it with the engine's "not found" text.
        if (openFailed)
            *openFailed = false;
        error = "not a regular file (a named pipe or socket): give it on standard input as -";
        return false;
    }
    int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (openFailed)
        *openFailed = fd < 0;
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
            // A signal that interrupts the read before any data arrived is no error; the read is
            // simply repeated.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0) {
                    error = std::strerror(errno);
                    ok = false;
                }
                break;
            }
            // bytes never grows past cap, so the subtraction cannot wrap. With a cap of 100000, a
            // first piece of 65536 leaves room for 34464: a next piece of that size is taken, one
            // byte more is refused.
            if (uint64_t(n) > cap - bytes.size()) {
                error = "larger than the limit of " + byteSizeText(cap) + " (--max-size)";
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        ok = false;
    }
    // Reached after a failed allocation too, since the catch above falls through to here;
    // descriptor 0 is not ours to close.
    if (!standardInput)
        ::close(fd);
    // Swapping with a new vector gives the memory back, where clear() would keep the capacity.
    if (!ok)
        std::vector<uint8_t>().swap(bytes);
    return ok;
}

// Returns at least one entry whether the read works or not; readSong indexes the first without
// checking.
std::vector<SongBytes> readSongBytes(const std::string& path, uint64_t maxSize)
{
    std::vector<SongBytes> songs;
    try {
        std::vector<uint8_t> bytes;
        std::string error;
        bool openFailed = false;
        // Standard input can be read once: what it held is kept for the reads after the first
        // (the listing of an archive's members, then each member's load).
        // Render's jobs load on threads of their own.
        static std::mutex standardInputLock;
        static std::vector<uint8_t> standardInput;
        static std::string standardInputError;
        static bool standardInputRead = false;
        // Locked for standard input alone, so ordinary files load in parallel. The guard lasts
        // until the function returns, so a second thread waits for the first read to finish and
        // then finds the kept bytes.
        std::unique_lock<std::mutex> guard(standardInputLock, std::defer_lock);
        if (path == "-")
            guard.lock();
        bool ok = true;
        if (path == "-" && standardInputRead) {
            // A failure is kept as well: the stream is not read again, and the stored message
            // alone decides ok.
            bytes = standardInput;
            error = standardInputError;
            ok = error.empty();
        } else {
            ok = readInputBytes(path, maxSize, bytes, error, &openFailed);
            if (path == "-") {
                standardInputRead = true;
                standardInput = bytes;
                standardInputError = error;
            }
        }
        if (!ok) {
            // The engine's word for a file it cannot open; a folder reads as EISDIR.
            songs.push_back(failed(path, openFailed || error == std::strerror(EISDIR) ? ym::msgFileNotFound : error));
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
        SongBytes s = failed(path, "");
        // The size has to be taken before the next line moves the bytes away.
        s.fileSize = s.packedSize = s.unpackedSize = bytes.size();
        s.bytes = std::move(bytes);
        songs.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
        // Drops the entries gathered so far, so the result is one error rather than a partial
        // list.
        songs.clear();
        songs.push_back(failed(path, "out of memory"));
    }
    return songs;
}

std::vector<ListedFile> expandArchiveMembers(const std::vector<ListedFile>& inputs)
{
    std::vector<ListedFile> expanded;
    for (const ListedFile& input : inputs) {
        // Only archives are read here, and only their first bytes for the rest.
        uint8_t start[lhaSignatureSize] = {};
        bool archive = false;
        if (input.path == "-") {
            archive = true; // read once, kept: readSongBytes says what it holds
        } else if (isNamedPipe(input.path)) {
            archive = false; // refused with its message when it is read
        } else if (FILE* f = std::fopen(input.path.c_str(), "rb")) {
            archive = std::fread(start, 1, sizeof start, f) == sizeof start &&
                      isLhaArchive(std::vector<uint8_t>(start, start + sizeof start));
            std::fclose(f);
        }
        std::vector<SongBytes> songs;
        if (archive)
            songs = readSongBytes(input.path);
        // Plain files, failed reads and archives with a single song stay as they were listed. For
        // the last, readSong finds no matching member and falls back to the first entry.
        if (songs.size() < 2 || songs.front().member.empty()) {
            expanded.push_back(input);
            continue;
        }
        // "sub/pack.lzh" holds "sub/pack/intro.ym"; the members of standard input lie at the top.
        std::string folder = input.path == "-" ? "" : input.relative;
        // Only a dot in the last path component is cut: "sub/pack.lzh" becomes "sub/pack", while
        // "v1.2/pack" and ".lzh" stay whole.
        size_t dot = folder.rfind('.');
        if (dot != std::string::npos && dot > 0 && folder.find('/', dot) == std::string::npos)
            folder.erase(dot);
        for (size_t i = 0; i < songs.size(); i++) {
            ListedFile member = input;
            member.member = songs[i].member;
            // Rendered below the output folder: a path that would leave it is not followed.
            std::vector<std::string> parts;
            std::string unsafe;
            member.relative = folder.empty() ? "" : folder + "/";
            if (memberPathParts(songs[i].member, parts, unsafe)) {
                for (size_t p = 0; p < parts.size(); p++)
                    member.relative += (p ? "/" : "") + parts[p];
            } else {
                // The number is the place among the entries kept, from 1: the third becomes
                // "sub/pack/member3".
                member.relative += "member" + std::to_string(i + 1);
            }
            expanded.push_back(member);
        }
    }
    return expanded;
}

bool readSong(const ListedFile& input, SongBytes& song, std::string& error)
{
    // Reads the whole input and unpacks its members again on each call, then keeps one of them.
    std::vector<SongBytes> songs = readSongBytes(input.path);
    size_t pick = 0;
    for (size_t i = 0; i < songs.size(); i++) {
        if (songs[i].member == input.member) {
            pick = i;
            break;
        }
    }
    song = std::move(songs[pick]);
    error = song.error;
    return error.empty();
}

bool loadSongBytes(YmMusic* music, const SongBytes& song, SongFacts& facts, std::string& error)
{
    // The size is tested first because the engine takes a signed 32-bit length; the cast is not
    // reached for anything larger.
    if (song.bytes.size() > size_t(INT32_MAX) ||
        !ymMusicLoadMemory(music, song.bytes.data(), int32_t(song.bytes.size()))) {
        error = song.bytes.size() > size_t(INT32_MAX) ? ym::msgFileTooLarge : ymMusicGetLastError(music);
        return false;
    }
    facts = SongFacts();
    readMusicFacts(music, facts);
    std::string ignored; // the engine has loaded the song: only its header facts are wanted
    readFileFacts(song.bytes, facts, ignored);
    // The bytes are already unpacked, so readFileFacts took them for a plain song and set all
    // sizes to their length. For a 9000-byte archive holding a 30000-byte song it stored 30000
    // throughout; the archive's values must therefore be written after it.
    if (song.archived) {
        facts.archived = true;
        facts.archiveMethod = song.method;
        facts.archiveLevel = song.level;
        facts.packedSize = song.packedSize;
        facts.unpackedSize = song.unpackedSize;
        facts.member = song.name == song.input ? "" : song.member;
    }
    facts.fileSize = song.fileSize;
    return true;
}

// The second step runs only if the first succeeded, so error comes from the step that failed.
bool loadSong(YmMusic* music, const ListedFile& input, SongFacts& facts, std::string& error)
{
    SongBytes song;
    return readSong(input, song, error) && loadSongBytes(music, song, facts, error);
}

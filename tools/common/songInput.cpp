#include "songInput.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "archiveOutput.h"
#include "songs/lhaArchive.h"
#include "songs/songFiles.h"

namespace {

// What the command reads at most (setInputLimit).
std::atomic<uint64_t> inputLimit{ym::defaultInputLimit};

// What a file holds, read from disk or standard input.
ym::FileSongs readFromDisk(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    bool openFailed = false;
    ym::FileSongs songs;
    const uint64_t limit = inputLimit.load();
    if (!readInputBytes(path, limit, bytes, error, &openFailed)) {
        // A folder reads as EISDIR.
        songs.error = openFailed || error == std::strerror(EISDIR) ? ym::fileNotFoundMessage : error;
        return songs;
    }
    songs = ym::readFileSongs(std::move(bytes), limit);
    songs.error = withSizeOption(songs.error, limit);
    for (ym::FileSong& s : songs.songs)
        s.error = withSizeOption(s.error, limit);
    return songs;
}

// Render's jobs load on threads of their own.
ym::SongFiles readFiles(readFromDisk);

} // namespace

void setInputLimit(uint64_t limit)
{
    inputLimit.store(limit);
}

bool isNamedPipe(const std::string& path)
{
    struct stat st;
    return path != "-" && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

std::string withSizeOption(const std::string& error, uint64_t limit)
{
    return ym::isLimitMessage(error, limit) ? error + " (--max-size)" : error;
}

bool readInputBytes(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                    std::string& error, bool* openFailed)
{
    const bool standardInput = path == "-";
    // Opening a pipe by its name waits for a writer, perhaps for ever; as the engine does,
    // only standard input is read as a stream.
    if (isNamedPipe(path)) {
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
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0) {
                    error = std::strerror(errno);
                    ok = false;
                }
                break;
            }
            if (uint64_t(n) > limit - bytes.size()) {
                error = withSizeOption(ym::inputTooLargeMessage(limit), limit);
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        ok = false;
    }
    if (!standardInput)
        ::close(fd);
    if (!ok)
        std::vector<uint8_t>().swap(bytes);
    return ok;
}

std::vector<ListedFile> expandArchiveMembers(const std::vector<ListedFile>& inputs)
{
    std::vector<ListedFile> expanded;
    for (const ListedFile& input : inputs) {
        // Only archives are read here, and only their first bytes for the rest.
        uint8_t start[ym::lhaSignatureSize] = {};
        bool archive = false;
        if (input.path == "-") {
            archive = true; // read once, kept: the layer says what it holds
        } else if (isNamedPipe(input.path)) {
            archive = false; // refused with its message when it is read
        } else if (FILE* f = std::fopen(input.path.c_str(), "rb")) {
            archive = ym::isLhaArchive(start, std::fread(start, 1, sizeof start, f));
            std::fclose(f);
        }
        ym::SongFiles::Shared file = archive ? readFiles.songsOf(input.path) : nullptr;
        if (!file || file->songs.size() < 2) {
            expanded.push_back(input);
            continue;
        }
        // "sub/pack.lzh" holds "sub/pack/intro.ym"; the members of standard input lie at the top.
        std::string folder = input.path == "-" ? "" : input.relative;
        size_t dot = folder.rfind('.');
        if (dot != std::string::npos && dot > 0 && folder.find('/', dot) == std::string::npos)
            folder.erase(dot);
        for (size_t i = 0; i < file->songs.size(); i++) {
            ListedFile member = input;
            member.member = file->songs[i].member;
            // Rendered below the output folder: a path that would leave it is not followed.
            std::vector<std::string> parts;
            std::string unsafe;
            member.relative = folder.empty() ? "" : folder + "/";
            if (memberPathParts(member.member, parts, unsafe)) {
                for (size_t p = 0; p < parts.size(); p++)
                    member.relative += (p ? "/" : "") + parts[p];
            } else {
                member.relative += "member" + std::to_string(i + 1);
            }
            expanded.push_back(member);
        }
        // A header broken after the songs: the archive as a whole reports it.
        if (!file->error.empty())
            expanded.push_back(input);
    }
    return expanded;
}

bool readSong(const ListedFile& input, InputSong& song, std::string& error)
{
    song = InputSong();
    return readFiles.songOf(input.path, input.member, song.song, song.fileSize, error);
}

bool describeInput(const ListedFile& input, ym::SongFacts& facts, std::string& error)
{
    InputSong song;
    return readSong(input, song, error) && ym::describeSong(song.song, input.path, song.fileSize, facts, error);
}

bool loadInput(ym::SongPlayback& playback, const ListedFile& input, std::string& error)
{
    InputSong song;
    return readSong(input, song, error) && playback.load(song.song, input.path, song.fileSize, error);
}

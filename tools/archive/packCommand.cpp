// ymtool pack: a level-0 -lh5- archive of one member, the archive the engine loads.
#include "archiveCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "messages.h"
#include "outputFile.h"
#include "songInput.h"
#include "songs/lhaArchive.h"
#include "songs/songFacts.h"

namespace {

int fail(const std::string& name, const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n", name == "-" ? "standard input" : name.c_str(), error.c_str());
    verboseTally(0, 1);
    return exitFailure;
}

std::string baseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The member's name: the input's own, or for standard input the output's with ".ym" for its
// archive extension ("song.lzh" holds "song.ym").
std::string memberName(const PackOptions& o)
{
    if (!o.name.empty())
        return o.name;
    if (o.input != "-")
        return baseName(o.input);
    std::string name = o.output == "-" ? "song.lzh" : baseName(o.output);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".ym";
}

// MS-DOS date and time, in 2-second steps from 1980 to 2107; times outside are held at the ends.
uint32_t dosTimeStamp(std::time_t t, bool utc)
{
    std::tm tm{};
    if (!(utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)) || tm.tm_year < 80)
        return ym::fixedMemberTimeStamp;
    if (tm.tm_year > 207)
        return uint32_t(127 << 9 | 12 << 5 | 31) << 16 | uint32_t(23 << 11 | 59 << 5 | 29);
    const uint32_t date = uint32_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    const uint32_t time = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

// The member's time: SOURCE_DATE_EPOCH when set (taken as UTC, so that the archive does not
// depend on the time zone), else the input's modification time in local time, as archivers
// store it; for a pipe, now.
bool memberTime(const std::string& input, uint32_t& stamp, std::string& error)
{
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        errno = 0;
        long long seconds = std::strtoll(epoch, &end, 10);
        if (!*epoch || *end || errno != 0 || seconds < 0) {
            error = "SOURCE_DATE_EPOCH is not a number of seconds: " + std::string(epoch);
            return false;
        }
        stamp = dosTimeStamp(std::time_t(seconds), true);
        return true;
    }
    struct stat st;
    int got = input == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(input.c_str(), &st);
    std::time_t t = got == 0 && S_ISREG(st.st_mode) ? st.st_mtime : std::time(nullptr);
    stamp = dosTimeStamp(t, false);
    return true;
}

} // namespace

int runPack(const PackOptions& o)
{
    try {
        std::vector<uint8_t> data;
        std::string error;
        if (!readInputBytes(o.input, o.maxSize, data, error))
            return fail(o.input, error);
        // What the engine would not load is refused with its loader's message.
        if (!o.any) {
            ym::FileSong song;
            song.bytes = std::move(data);
            song.packedSize = song.unpackedSize = song.bytes.size();
            ym::SongFacts facts;
            const bool loads = ym::describeSong(song, o.input, song.bytes.size(), facts, error);
            data = std::move(song.bytes);
            if (!loads)
                return fail(o.input, error + " (not a song: --any packs it all the same)");
        }
        uint32_t stamp = 0;
        if (!memberTime(o.input, stamp, error))
            return fail(o.input, error);
        std::vector<uint8_t> archive =
            ym::packSongArchive(data.data(), data.size(), memberName(o), stamp);
        if (archive.empty())
            return fail(o.input, "cannot be described by a level-0 header (a name of more than "
                                 "233 bytes, or 4 GiB and more)");
        if (o.output == "-" && isTerminal(STDOUT_FILENO))
            return fail("standard output", terminalRefusal("archive data"));
        OutputFile out;
        if (!out.open(o.output, o.force, error) || !out.write(archive.data(), archive.size(), error) ||
            !out.commit(error))
            return fail(o.output == "-" ? "standard output" : o.output, error);
        verboseLine((o.input == "-" ? "standard input" : o.input) + " -> " +
                    (o.output == "-" ? "standard output" : o.output));
        verboseTally(1, 0);
        return exitOk;
    } catch (const std::bad_alloc&) {
        return fail(o.input, "out of memory");
    }
}

// ymtool pack and unpack: level-0 -lh5- archives of one member, as songs are distributed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "commands.h"
#include "lh5/Lh5Packer.h"
#include "lhaArchive.h"
#include "songFacts.h"

namespace {

// Writes bytes to a new file (or over one, with force); false with a message.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool force,
                    std::string& error)
{
    // O_EXCL makes the check for an existing file and its creation one step, so a file that
    // appears in between is refused too. With force, the old content is gone from here on, even if
    // a write fails later.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (force ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0) {
        error = errno == EEXIST ? "exists (use --force to overwrite)" : std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part: if 60 of 100 bytes go out, the next round asks for the other
        // 40.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Read before close and unlink, which may change errno.
            error = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // after this.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

int fail(const std::string& name, const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return exitFailure;
}

} // namespace

int runPack(const PackOptions& o)
{
    std::vector<uint8_t> data, archive;
    std::string error;
    if (!readWholeFile(o.input, data, error))
        return fail(o.input, error);
    // The member is named after the input alone, as archivers do.
    std::string name = std::filesystem::path(o.input).filename().string();
    archive = ym::Lh5Packer::packArchive(data.data(), data.size(), name);
    // An empty result is the packer's refusal, not an archive of an empty file.
    if (archive.empty())
        return fail(o.input, "cannot be described by a level-0 header (a name of more than 233 "
                             "bytes, or 4 GiB and more)");
    if (!writeWholeFile(o.output, archive, o.force, error))
        return fail(o.output, error);
    return exitOk;
}

int runUnpack(const PackOptions& o)
{
    std::vector<uint8_t> archive, data;
    std::string error;
    if (!readWholeFile(o.input, archive, error))
        return fail(o.input, error);
    std::optional<LhaHeader> header = readLhaHeader(archive);
    if (!header)
        return fail(o.input, "not an -lh5- archive");
    // The member is unpacked in memory before the output is opened, so a damaged archive leaves an
    // existing file untouched, even with force.
    if (!unpackLhaMember(archive, *header, true, data, error))
        return fail(o.input, error);
    if (!writeWholeFile(o.output, data, o.force, error))
        return fail(o.output, error);
    return exitOk;
}

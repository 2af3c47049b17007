/*
 * Gives an output its final name only once it is complete. For a regular file, open creates a
 * temporary beside the target, write fills it, and commit closes it and renames it into place;
 * discard, which the destructor also calls, removes whatever was not committed. Standard output
 * and existing pipes or devices are written directly, with no temporary. While a temporary may
 * exist its path is on the pending list of signals.h, held by ticket.
 */
#include "outputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signals.h"

namespace {

const char* existsMessage = "exists (use --force to overwrite)";

// Tells apart the temporaries of one process, even from several threads; the process id tells
// apart those of different processes.
std::atomic<unsigned> temporaryCount{0};

// ".NAME.PID-N.part" beside path; the name is cut so that the whole stays a valid file name.
std::string temporaryNameFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // File names are commonly limited to 255 bytes, so 200 leaves 55 for the dots, the process id,
    // the count and ".part".
    if (name.size() > 200)
        name.resize(200);
    return folder + "." + name + "." + std::to_string(getpid()) + "-" +
           std::to_string(temporaryCount.fetch_add(1)) + ".part";
}

// Renames from to to unless to exists; false with errno set.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    // The check and the rename are one step in the kernel, so a file that appears after open's own
    // check is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a hard link fails if to exists.
    if (link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links: the best left is to look first.
    if (access(to.c_str(), F_OK) == 0) {
        // commit reads errno to choose its message, so this case must look like the other
        // refusals.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path, bool overwrite, std::string& error)
{
    finalPath = path;
    force = overwrite;
    writeError.clear();
    if (path == "-") {
        fd = STDOUT_FILENO;
        standardOutput = true;
        return true;
    }
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A pipe or a device takes the bytes as they come.
            fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            // temporaryPath stays empty on this path, which tells commit that there is nothing to
            // rename.
            if (fd < 0) {
                error = std::strerror(errno);
                return false;
            }
            return true;
        }
        if (!force) {
            error = existsMessage;
            return false;
        }
    }
    // Listed before it exists, so that a signal at any moment from here on removes it.
    temporaryPath = temporaryNameFor(path);
    ticket = addPendingOutput(temporaryPath);
    // O_EXCL refuses a leftover file or link of the same name instead of writing into it.
    fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        removePendingOutput(ticket);
        ticket = -1;
        temporaryPath.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped: 1000
        // bytes of which 600 were taken leave 400 for the next round.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            // The first failure is kept, so commit fails with it even if the caller ignored this
            // result or a later write succeeds.
            if (writeError.empty())
                writeError = error;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

int64_t OutputFile::seek(int64_t offset, int whence)
{
    return int64_t(lseek(fd, off_t(offset), whence));
}

int64_t OutputFile::read(void* data, size_t size)
{
    return int64_t(::read(fd, data, size));
}

int64_t OutputFile::size() const
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool OutputFile::seekable() const
{
    return lseek(fd, 0, SEEK_CUR) >= 0;
}

// On success the file stands under its final name and the destructor has nothing left to remove.
// Once the output was open, a failure discards the temporary, leaving an existing target as it
// was.
bool OutputFile::commit(std::string& error)
{
    if (fd < 0) {
        error = "not open";
        return false;
    }
    if (!writeError.empty()) {
        error = writeError;
        discard();
        return false;
    }
    int descriptor = fd;
    // Given up before the close, so that a discard after a failed close does not close the same
    // number again.
    fd = -1;
    if (standardOutput)
        return true; // closed, and checked, when the process exits
    if (::close(descriptor) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    if (temporaryPath.empty())
        return true;
    // Without force the target is checked again here, since it may have appeared while the output
    // was being written.
    bool renamed = force ? std::rename(temporaryPath.c_str(), finalPath.c_str()) == 0
                         : renameWithoutReplacing(temporaryPath, finalPath);
    if (!renamed) {
        // The message is taken before discard, whose own system calls may change errno.
        error = errno == EEXIST ? existsMessage : std::strerror(errno);
        discard();
        return false;
    }
    // Only after the rename: until then a signal must still find the temporary listed.
    removePendingOutput(ticket);
    ticket = -1;
    temporaryPath.clear();
    return true;
}

// May be called repeatedly and after commit: the cleared fd and path make the close and the unlink
// happen once. Standard output is left open for the rest of the process.
void OutputFile::discard()
{
    if (fd >= 0 && !standardOutput)
        ::close(fd);
    fd = -1;
    if (!temporaryPath.empty())
        ::unlink(temporaryPath.c_str());
    temporaryPath.clear();
    removePendingOutput(ticket);
    ticket = -1;
}

bool isTerminal(int fd)
{
    return isatty(fd) != 0;
}

std::string terminalRefusal(const char* what)
{
    return std::string("will not write ") + what +
           " to a terminal: redirect standard output to a file or a pipe, or give an output file";
}

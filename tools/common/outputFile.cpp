#include "outputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signals.h"

namespace {

const char* existsMessage = "exists (use --force to overwrite)";

std::atomic<unsigned> temporaryCount{0};

// ".NAME.PID-N.part" beside path; the name is cut so that the whole stays a valid file name.
// Unique within the process, so that extracting members of one name never collides.
std::string temporaryNameFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 200)
        name.resize(200);
    return folder + "." + name + "." + std::to_string(getpid()) + "-" +
           std::to_string(temporaryCount.fetch_add(1)) + ".part";
}

// Renames from to to, both in folder, unless to exists; false with errno set.
bool renameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a hard link fails if to exists.
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links: the best left is to look first.
    if (faccessat(folder, to.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

// The path a signal handler can unlink the file name of folder by.
std::string pathForSignals(int folder, const std::string& name)
{
    if (folder == AT_FDCWD)
        return name;
    char at[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), at, sizeof at - 1);
    return n > 0 ? std::string(at, size_t(n)) + "/" + name : std::string();
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path, bool overwrite, std::string& error)
{
    folder = AT_FDCWD;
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
    return openTemporary(error);
}

bool OutputFile::openIn(int folderFd, const std::string& name, bool overwrite, std::string& error)
{
    folder = folderFd;
    finalPath = name;
    force = overwrite;
    writeError.clear();
    struct stat st{};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = std::strerror(EISDIR);
            return false;
        }
        if (!force) {
            error = existsMessage;
            return false;
        }
    }
    return openTemporary(error);
}

bool OutputFile::openTemporary(std::string& error)
{
    // Listed before it exists, so that a signal at any moment from here on removes it.
    temporaryPath = temporaryNameFor(finalPath);
    std::string listed = pathForSignals(folder, temporaryPath);
    if (!listed.empty())
        ticket = addPendingOutput(listed);
    fd = ::openat(folder, temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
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
    bool renamed = force ? renameat(folder, temporaryPath.c_str(), folder, finalPath.c_str()) == 0
                         : renameWithoutReplacing(folder, temporaryPath, finalPath);
    if (!renamed) {
        error = errno == EEXIST ? existsMessage : std::strerror(errno);
        discard();
        return false;
    }
    removePendingOutput(ticket);
    ticket = -1;
    temporaryPath.clear();
    return true;
}

void OutputFile::discard()
{
    if (fd >= 0 && !standardOutput)
        ::close(fd);
    fd = -1;
    if (!temporaryPath.empty())
        ::unlinkat(folder, temporaryPath.c_str(), 0);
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

bool makeFolderOf(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (path != "-" && !folder.empty() && !fs::is_directory(folder, ec) && !fs::create_directories(folder, ec) &&
        ec) {
        error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

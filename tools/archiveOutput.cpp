/*
 * Keeps an output under a temporary name until commit renames it, and opens folders one level at a
 * time below a descriptor. open turns a path into a folder descriptor and a file name for openIn,
 * which creates the temporary file that write fills. commit and the destructor both end in
 * discard, which releases whatever state is still set, so it may run repeatedly. openMemberFolder
 * expects parts that memberPathParts has accepted.
 */
#include "archiveOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signals.h"

namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can be opened as a folder.
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool ArchiveOutput::open(const std::string& path, bool overwrite, std::string& error)
{
    if (path == "-") {
        if (::isatty(STDOUT_FILENO)) {
            error = "standard output is a terminal: redirect it or name an output file";
            return false;
        }
        fd = STDOUT_FILENO;
        standardOutput = true;
        return true;
    }
    size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.empty()) {
        error = "names a folder, not a file";
        return false;
    }
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = openIn(dir, file, overwrite, error);
    if (!ok) {
        ::close(dir);
        return false;
    }
    // Set only after openIn succeeds: before that open closes the descriptor itself, afterwards
    // discard does.
    ownsFolder = true;
    return true;
}

bool ArchiveOutput::openIn(int folderFd, const std::string& file, bool overwrite, std::string& error)
{
    struct stat st;
    // Looks at a symbolic link itself, not its target, because the rename in commit replaces the
    // link.
    if (::fstatat(folderFd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!overwrite) {
            error = "exists (use --force to overwrite)";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            error = "is a folder";
            return false;
        }
    }
    folder = folderFd;
    force = overwrite;
    name = file;
    temporaryName = "." + file + "." + std::to_string(::getpid()) + ".part";
    // Listed by its path before it exists, so that a signal from here on removes it.
    char folderPath[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folderFd)).c_str(), folderPath, sizeof folderPath - 1);
    if (n > 0)
        ticket = addPendingOutput(std::string(folderPath, size_t(n)) + "/" + temporaryName);
    fd = ::openat(folderFd, temporaryName.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        // Forgotten without an unlink: with O_EXCL a file already there under this name is not
        // ours to remove.
        temporaryName.clear();
        folder = -1;
        removePendingOutput(ticket);
        ticket = -1;
        return false;
    }
    return true;
}

bool ArchiveOutput::write(const void* data, size_t size, std::string& error)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // One call may take fewer bytes than asked, so the rest is offered again; a size of 0 succeeds
    // at once.
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ArchiveOutput::commit(std::string& error)
{
    if (standardOutput) {
        standardOutput = false;
        fd = -1;
        return true;
    }
    int closing = fd;
    // Cleared before the close, so that discard cannot close the same number a second time.
    // Standard output above is let go without closing it.
    fd = -1;
    if (::close(closing) != 0) {
        // The text is taken before discard, whose own system calls may change errno.
        error = std::strerror(errno);
        discard();
        return false;
    }
    // Without force a file that appeared meanwhile is kept: rename only where nothing is.
    int renamed = force ? ::renameat(folder, temporaryName.c_str(), folder, name.c_str())
                        : ::renameat2(folder, temporaryName.c_str(), folder, name.c_str(),
                                      RENAME_NOREPLACE);
    if (renamed != 0) {
        error = errno == EEXIST ? "exists (use --force to overwrite)" : std::strerror(errno);
        discard();
        return false;
    }
    // The temporary name no longer exists after the rename; emptying it makes discard skip the
    // unlink and just release the ticket and folder.
    temporaryName.clear();
    discard();
    return true;
}

void ArchiveOutput::discard()
{
    if (fd >= 0 && !standardOutput)
        ::close(fd);
    fd = -1;
    standardOutput = false;
    // The unlink needs the folder descriptor, so it comes before the close below.
    if (!temporaryName.empty())
        ::unlinkat(folder, temporaryName.c_str(), 0);
    temporaryName.clear();
    removePendingOutput(ticket);
    ticket = -1;
    if (ownsFolder && folder >= 0)
        ::close(folder);
    folder = -1;
    ownsFolder = false;
}

bool memberPathParts(const std::string& path, std::vector<std::string>& parts, std::string& error)
{
    parts.clear();
    if (path.find('\0') != std::string::npos) {
        error = "its name holds a zero byte";
        return false;
    }
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        error = "is an absolute path";
        return false;
    }
    std::string part;
    // Runs one step past the end so that the last part is handled like the others: "a//b/./c.ym"
    // gives a, b and c.ym.
    for (size_t i = 0; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        if (part == "..") {
            error = "its path goes up a folder (..)";
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    if (parts.empty()) {
        error = "has no name";
        return false;
    }
    return true;
}

int openMemberFolder(int rootFd, const std::vector<std::string>& parts, size_t count,
                     std::string& error)
{
    // Works on a duplicate, so that each level can close its parent while rootFd stays open. A
    // count of 0 returns the duplicate, which the caller closes.
    int at = ::dup(rootFd);
    for (size_t i = 0; i < count && at >= 0; i++) {
        const char* part = parts[i].c_str();
        // EEXIST passes whatever has the name; the openat below decides whether it is a real
        // folder.
        if (::mkdirat(at, part, 0777) != 0 && errno != EEXIST) {
            error = parts[i] + ": " + std::strerror(errno);
            ::close(at);
            return -1;
        }
        int next = ::openat(at, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            error = parts[i] + (errno == ELOOP || errno == ENOTDIR
                                    ? std::string(": is a symbolic link or no folder")
                                    : ": " + std::string(std::strerror(errno)));
            ::close(at);
            return -1;
        }
        ::close(at);
        at = next;
    }
    if (at < 0)
        error = std::strerror(errno);
    return at;
}

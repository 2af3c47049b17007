/*
 * Writes an output under a temporary name and moves it into place at commit. An open goes through
 * openPath, or through openFolderBelow and openIn for a place below a folder; unless the output is
 * written in place, both end in openTemporary, which sweeps the folder, registers the name for the
 * signal handler and creates the file. Writes follow, then commit or discard. A temporaryPath that
 * is not empty means there is a file to rename or unlink, and folder has to stay open until that
 * is done.
 */
#include "outputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "signals.h"

namespace {

const char* existsMessage = "exists (use --force to overwrite)";

std::atomic<unsigned> temporaryCount{0};

const char* const temporaryEnd = ".part";

// This host's name as temporary names carry it: no '/', at most 64 bytes, never empty.
const std::string& hostName()
{
    // Worked out once, and used both to build temporary names and to recognise them, so the two
    // agree for the whole run.
    static const std::string name = [] {
        char buffer[256] = {};
        // One byte less than the buffer is offered, so the last zero stays and a cut name is still
        // terminated.
        std::string host = gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "";
        host.resize(std::min<size_t>(host.size(), 64));
        std::replace(host.begin(), host.end(), '/', '_');
        return host.empty() ? std::string("localhost") : host;
    }();
    return name;
}

// ".NAME.HOST.PID-N.part" beside path; the name is cut so that the whole stays a valid file
// name. Unique within the process, so that extracting members of one name never collides.
std::string temporaryNameFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string end = "." + hostName() + "." + std::to_string(getpid()) + "-" +
                      std::to_string(temporaryCount.fetch_add(1)) + temporaryEnd;
    // 255 is the usual limit of a file name in bytes, and 1 goes to the leading dot. With an end
    // of 30 bytes, the name keeps at most 224; the end is left whole because writerOfTemporary
    // reads it back.
    name.resize(std::min(name.size(), 255 - 1 - end.size()));
    return folder + "." + name + end;
}

bool allDigits(const std::string& s)
{
    // Ten digits at most, so that std::stoll in writerOfTemporary cannot overflow and throw.
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that writes the temporary file of this name, when it is one of this host's; 0
// for any other name.
pid_t writerOfTemporary(const std::string& name)
{
    const std::string end = temporaryEnd;
    const std::string host = "." + hostName() + ".";
    if (name.size() < 1 + end.size() || name[0] != '.' || name.compare(name.size() - end.size(), end.size(), end) != 0)
        return 0;
    const std::string rest = name.substr(0, name.size() - end.size()); // ".NAME.HOST.PID-N"
    // Parsed from the right, since NAME and HOST may hold dots and dashes themselves. On host
    // "box", ".a.box.812-3.part" leaves ".a.box.812-3": the last dash ends the pid, the dot before
    // it starts it, and ".box." must lie just ahead of 812, which is returned.
    size_t dash = rest.rfind('-');
    size_t dot = dash == std::string::npos ? std::string::npos : rest.rfind('.', dash);
    if (dot == std::string::npos || !allDigits(rest.substr(dash + 1)) || !allDigits(rest.substr(dot + 1, dash - dot - 1)))
        return 0;
    // A name of at least one byte before the host.
    if (dot + 1 < host.size() + 2 || rest.compare(dot + 1 - host.size(), host.size(), host) != 0)
        return 0;
    long long pid = std::stoll(rest.substr(dot + 1, dash - dot - 1));
    // 0 stands for "not ours" and is also a value kill would take as the caller's own process
    // group, so a pid of 0 in a name is not passed on as a process.
    return pid > 0 && pid <= INT32_MAX ? pid_t(pid) : 0;
}

// Removes, once per folder and process, the temporary files that runs of this host left
// there when they were killed: those whose process no longer runs.
void removeStaleTemporaries(int folderFd)
{
    static std::mutex lock;
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat st{};
    if (fstat(folderFd, &st) != 0)
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Device and inode identify the folder, so two paths to it count as one. It is entered
        // before the sweep starts, and other threads go on without waiting for the sweep to end.
        if (!swept.insert({st.st_dev, st.st_ino}).second)
            return;
    }
    // Opening "." gives a listing with a read position of its own, and closedir then closes this
    // descriptor and not the caller's.
    int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : fdopendir(listing);
    if (!entries) {
        // fdopendir takes the descriptor over only when it succeeds; after a failure it is still
        // ours to close.
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        pid_t writer = writerOfTemporary(entry->d_name);
        struct stat file{};
        // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH means it is
        // gone: EPERM, for instance, comes from a live process of another user, whose file must
        // stay.
        if (writer != 0 && ::kill(writer, 0) != 0 && errno == ESRCH &&
            fstatat(folderFd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode))
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(entries);
}

// Renames from to to, both in folder, unless to exists; false with errno set.
bool renameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    // The kernel checks and renames in one step, so a file that appears at the last moment is not
    // overwritten.
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL comes from a file system without this flag and ENOSYS from a kernel without the call.
    // Any other error, EEXIST among them, is the real answer.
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
        // Set by hand because faccessat succeeded; commit picks its message by this errno.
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
    // The link in /proc names the folder behind the descriptor. readlink adds no final zero, so
    // the length comes from n. On failure the result is empty, and the callers then register
    // nothing.
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), at, sizeof at - 1);
    return n > 0 ? std::string(at, size_t(n)) + "/" + name : std::string();
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const OutputPlace& place, bool overwrite, std::string& error)
{
    force = overwrite;
    writeError.clear();
    if (place.folder.empty())
        return openPath(place.path, error);
    std::vector<std::string> parts;
    // Splits below at its slashes and drops empty parts: "a//b/" gives "a" and "b".
    for (size_t at = 0; at <= place.below.size();) {
        size_t slash = std::min(place.below.find('/', at), place.below.size());
        if (slash > at)
            parts.push_back(place.below.substr(at, slash - at));
        at = slash + 1;
    }
    if (parts.empty()) {
        error = std::strerror(EISDIR);
        return false;
    }
    int root = ::openat(AT_FDCWD, place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The last part is the file, so only the folders before it are opened. With a single part the
    // result is a duplicate of root, which is why root can be closed in either case.
    int at = openFolderBelow(root, parts, parts.size() - 1, error);
    ::close(root);
    if (at < 0)
        return false;
    // From here closeOwnFolder closes the descriptor: below when openIn fails, otherwise at commit
    // or discard.
    ownsFolder = true;
    if (openIn(at, parts.back(), overwrite, error))
        return true;
    closeOwnFolder();
    return false;
}

bool OutputFile::openPath(const std::string& path, std::string& error)
{
    folder = AT_FDCWD;
    finalPath = path;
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
            // temporaryPath stays empty, which tells commit and discard that there is nothing to
            // rename or remove.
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
    // The link itself is looked at, so even one that leads nowhere counts as existing. With force
    // the rename replaces the link, not its target.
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
    if (folder == AT_FDCWD) {
        size_t slash = finalPath.rfind('/');
        // The folder part of the path: "a.ym" gives ".", "/a.ym" gives "/", "out/a.ym" gives
        // "out".
        std::string in = slash == std::string::npos ? "." : slash == 0 ? "/" : finalPath.substr(0, slash);
        int at = ::openat(AT_FDCWD, in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder that cannot be opened for listing only misses its sweep; if it is missing
        // altogether, creating the file below fails and gives the reason.
        if (at >= 0) {
            removeStaleTemporaries(at);
            ::close(at);
        }
    } else {
        removeStaleTemporaries(folder);
    }
    // In the same folder as the final name, because a rename works only within one file system.
    temporaryPath = temporaryNameFor(finalPath);
    std::string listed = pathForSignals(folder, temporaryPath);
    // With no path or no free slot the ticket is -1, which removePendingOutput ignores; the output
    // is still written, but a signal would not remove it.
    if (!listed.empty())
        ticket = addPendingOutput(listed);
    fd = ::openat(folder, temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Taken before the calls below can change errno.
        error = std::strerror(errno);
        removePendingOutput(ticket);
        ticket = -1;
        // Cleared so that a later discard does not unlink a name this object did not create.
        temporaryPath.clear();
        return false;
    }
    return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // May take fewer bytes than asked, so the loop goes on with the rest.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as EIO instead of looping for
            // ever.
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

bool OutputFile::truncate(int64_t size, std::string& error)
{
    if (::ftruncate(fd, off_t(size)) == 0)
        return true;
    error = std::strerror(errno);
    return false;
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
    // Moving by 0 from the current position changes nothing, yet fails on a pipe.
    return lseek(fd, 0, SEEK_CUR) >= 0;
}

bool OutputFile::commit(std::string& error)
{
    if (fd < 0) {
        error = "not open";
        return false;
    }
    // A failed write blocks the rename even when the caller ignored what write returned.
    if (!writeError.empty()) {
        error = writeError;
        discard();
        return false;
    }
    int descriptor = fd;
    // Forgotten before the close, so that discard on a failure below does not close the same
    // number again, which another thread may have been given by then.
    fd = -1;
    if (standardOutput)
        return true; // closed, and checked, when the process exits
    // Some file systems report a failed write only at the close, so the rename waits for its
    // result.
    if (::close(descriptor) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    if (temporaryPath.empty()) {
        closeOwnFolder();
        return true;
    }
    bool renamed = force ? renameat(folder, temporaryPath.c_str(), folder, finalPath.c_str()) == 0
                         : renameWithoutReplacing(folder, temporaryPath, finalPath);
    if (!renamed) {
        error = errno == EEXIST ? existsMessage : std::strerror(errno);
        discard();
        return false;
    }
    // Only after the rename: a signal before it still finds the temporary file listed, and one
    // just after it unlinks a name that is gone.
    removePendingOutput(ticket);
    ticket = -1;
    temporaryPath.clear();
    closeOwnFolder();
    return true;
}

void OutputFile::discard()
{
    if (fd >= 0 && !standardOutput)
        ::close(fd);
    fd = -1;
    // Needs folder still open, so closeOwnFolder comes last.
    if (!temporaryPath.empty())
        ::unlinkat(folder, temporaryPath.c_str(), 0);
    temporaryPath.clear();
    removePendingOutput(ticket);
    ticket = -1;
    closeOwnFolder();
}

void OutputFile::closeOwnFolder()
{
    // A descriptor handed to openIn by a caller is only forgotten here, not closed.
    if (ownsFolder && folder >= 0)
        ::close(folder);
    ownsFolder = false;
    folder = -1;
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

bool makeFolders(const std::string& path, std::string& error)
{
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) == 0)
        return true; // what is not a folder fails when it is opened, with its reason
    // Parents are made first: "a/b/c" asks for "a/b", then "a", then the empty path, which ends
    // the recursion. The root is its own parent, hence the comparison. This order also lets
    // removeEmptyMadeFolders, going backwards, reach inner folders before outer ones.
    std::string parent = std::filesystem::u8path(path).parent_path().u8string();
    if (parent != path && !makeFolders(parent, error))
        return false;
    if (::mkdir(path.c_str(), 0777) == 0)
        noteMadeFolder(path);
    else if (errno != EEXIST) {
        // EEXIST is no error, since another thread or process may have made the folder since the
        // stat. It is then not noted, so this run will not remove it.
        error = "cannot create the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool makeFolderOf(const OutputPlace& place, std::string& error)
{
    // Only the named folder is made here; open makes those below it through openFolderBelow.
    if (!place.folder.empty())
        return makeFolders(place.folder, error);
    if (place.path == "-")
        return true;
    return makeFolders(std::filesystem::u8path(place.path).parent_path().u8string(), error);
}

int openFolderBelow(int rootFd, const std::vector<std::string>& parts, size_t count, std::string& error,
                    bool lastIsOutput)
{
    // A duplicate, so that each step can close the folder it leaves while rootFd stays the
    // caller's.
    int at = ::dup(rootFd);
    for (size_t i = 0; i < count && at >= 0; i++) {
        const char* part = parts[i].c_str();
        // Made first and opened after, without asking whether it exists: EEXIST leads on to the
        // open, which decides whether what is there will do.
        if (::mkdirat(at, part, 0777) == 0) {
            // Noted by full path, because this descriptor is closed before any cleanup runs.
            std::string made = pathForSignals(at, parts[i]);
            if (!made.empty() && !(lastIsOutput && i + 1 == count))
                noteMadeFolder(made);
        } else if (errno != EEXIST) {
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
    // Reached with a negative descriptor only when dup failed; the loop returns by itself on its
    // own errors.
    if (at < 0)
        error = std::strerror(errno);
    return at;
}

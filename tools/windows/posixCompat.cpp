/*
 * Carries out POSIX file, process and terminal calls with Win32 ones. A call relative to a folder
 * turns the folder's descriptor back into a path, joins the name to it in UTF-16 and hands the
 * result to a wide system call. Win32 error codes are translated into errno values, so that
 * callers can test errno as on other systems. Since the path is built anew at each call, a
 * folder's descriptor must stay open as long as names are resolved against it.
 */
#include "posixCompat.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>


#include <windows.h>

#include "windowsText.h"

namespace {

// Several codes share one errno value and a code without a case becomes EIO, so a caller that must
// tell a further failure apart needs a case here first.
int errnoOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

// Returns -1 so that a call can set errno and fail in one statement. The code must be fetched
// before another system call can replace it.
int failWith(DWORD code)
{
    errno = errnoOf(code);
    return -1;
}

// The path of the folder or file open as fd, as the system names it ("\\?\C:\...").
bool pathOfDescriptor(int fd, std::wstring& path)
{
    // The descriptor keeps ownership of this handle; it must not be closed here.
    HANDLE handle = HANDLE(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // When the path fits, the result is its length without the terminator; otherwise it is the
        // size needed with the terminator. A result below the buffer size therefore means success,
        // and any other makes the loop try again with a larger buffer, more than once if the path
        // grows meanwhile.
        DWORD n = GetFinalPathNameByHandleW(handle, &buffer[0], DWORD(buffer.size()), FILE_NAME_NORMALIZED);
        if (n == 0) {
            failWith(GetLastError());
            return false;
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            path = buffer;
            return true;
        }
        buffer.resize(n + 1);
    }
}

// name below folder (AT_FDCWD: name as it stands), in the system's wide form.
bool pathAt(int folder, const char* name, std::wstring& path)
{
    std::wstring wide;
    if (!utf8ToWide(name, wide)) {
        errno = EILSEQ;
        return false;
    }
    if (folder == AT_FDCWD) {
        path = wide;
        return true;
    }
    if (!pathOfDescriptor(folder, path))
        return false;
    // Windows takes a path that begins with "\\?\" literally, so a '/' would not separate folders
    // there. "a/b" below "\\?\C:\songs" becomes "\\?\C:\songs\a\b".
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    path += L'\\';
    path += wide;
    return true;
}

// The path without the prefix of long paths, for the calls that take a path as written.
std::wstring plainPath(const std::wstring& path)
{
    // Tested first because the shorter prefix matches this form too: "\\?\UNC\server\share" must
    // become "\\server\share", not "UNC\server\share".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// The type checks run on the open handle, not on the path, so they hold for the very folder the
// descriptor stands for. The reparse point is tested ahead of the folder attribute, since a
// junction carries both and must give ELOOP.
int openFolder(const std::wstring& path, int flags)
{
    // CreateFileW opens a folder only with backup semantics.
    DWORD special = FILE_FLAG_BACKUP_SEMANTICS | ((flags & O_NOFOLLOW) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // No FILE_SHARE_DELETE: while it is held, the folder cannot be renamed or replaced.
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, special, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failWith(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    int refusal = 0;
    if (!GetFileInformationByHandle(handle, &info))
        refusal = errnoOf(GetLastError());
    else if ((flags & O_NOFOLLOW) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        refusal = ELOOP;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        refusal = ENOTDIR;
    // On success the descriptor owns the handle, and closing the descriptor closes both; on
    // failure the handle still has to be closed here.
    int fd = refusal ? -1 : _open_osfhandle(intptr_t(handle), _O_RDONLY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = refusal ? refusal : EMFILE;
    }
    return fd;
}

int openFile(const std::wstring& path, int flags)
{
    DWORD access = (flags & (O_WRONLY | O_RDWR)) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    // The pairs of flags must be tested before O_CREAT alone, or an exclusive create would open an
    // existing file.
    if ((flags & O_CREAT) && (flags & O_EXCL))
        disposition = CREATE_NEW;
    else if ((flags & O_CREAT) && (flags & O_TRUNC))
        disposition = CREATE_ALWAYS;
    else if (flags & O_CREAT)
        disposition = OPEN_ALWAYS;
    else if (flags & O_TRUNC)
        disposition = TRUNCATE_EXISTING;
    DWORD special = FILE_ATTRIBUTE_NORMAL | ((flags & O_NOFOLLOW) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // FILE_SHARE_DELETE lets the file be renamed or deleted while it is open, as on POSIX systems.
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, disposition, special, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failWith(GetLastError());
    int fd = _open_osfhandle(intptr_t(handle), (flags & (O_WRONLY | O_RDWR)) ? _O_RDWR : _O_RDONLY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

} // namespace

extern "C" {

int openat(int folder, const char* name, int flags, ...)
{
    std::wstring path;
    if (!pathAt(folder, name, path))
        return -1;
    return (flags & O_DIRECTORY) ? openFolder(path, flags) : openFile(path, flags);
}

int mkdirat(int folder, const char* name, unsigned)
{
    std::wstring path;
    if (!pathAt(folder, name, path))
        return -1;
    return CreateDirectoryW(path.c_str(), nullptr) ? 0 : failWith(GetLastError());
}

int fstatat(int folder, const char* name, struct stat* st, int)
{
    std::wstring path;
    if (!pathAt(folder, name, path))
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return failWith(GetLastError());
    // Only the file type and the size are filled in; times, permissions, device and file number
    // read 0.
    std::memset(st, 0, sizeof *st);
    st->st_mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? _S_IFDIR : _S_IFREG;
    // The size comes in two halves: high 1 and low 0 give 4294967296 bytes.
    st->st_size = decltype(st->st_size)((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return 0;
}

int unlinkat(int folder, const char* name, int)
{
    std::wstring path;
    if (!pathAt(folder, name, path))
        return -1;
    return DeleteFileW(path.c_str()) ? 0 : failWith(GetLastError());
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    std::wstring fromPath, toPath;
    if (!pathAt(fromFolder, from, fromPath) || !pathAt(toFolder, to, toPath))
        return -1;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail with EEXIST.
    DWORD how = (flags & RENAME_NOREPLACE) ? 0 : MOVEFILE_REPLACE_EXISTING;
    return MoveFileExW(fromPath.c_str(), toPath.c_str(), how) ? 0 : failWith(GetLastError());
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    return renameat2(fromFolder, from, toFolder, to, 0);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int)
{
    std::wstring fromPath, toPath;
    if (!pathAt(fromFolder, from, fromPath) || !pathAt(toFolder, to, toPath))
        return -1;
    // CreateHardLinkW takes the new name first, the reverse of linkat.
    return CreateHardLinkW(toPath.c_str(), fromPath.c_str(), nullptr) ? 0 : failWith(GetLastError());
}

// Tests existence alone; the mode asked for is ignored.
int faccessat(int folder, const char* name, int, int)
{
    std::wstring path;
    if (!pathAt(folder, name, path))
        return -1;
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : failWith(GetLastError());
}

DIR* fdopendir(int fd)
{
    std::wstring path;
    // The path has to be read before the descriptor is closed. The close follows even when no path
    // was found.
    bool known = pathOfDescriptor(fd, path);
    ::close(fd);
    std::string folder;
    if (!known || !wideToUtf8(plainPath(path), folder))
        return nullptr;
    return opendir(folder.c_str());
}

ssize_t readlink(const char* path, char* buffer, size_t size)
{
    const char prefix[] = "/proc/self/fd/";
    std::wstring wide;
    std::string text;
    if (std::strncmp(path, prefix, sizeof prefix - 1) != 0) {
        errno = EINVAL;
        return -1;
    }
    if (!pathOfDescriptor(std::atoi(path + sizeof prefix - 1), wide) || !wideToUtf8(plainPath(wide), text))
        return -1;
    // As with POSIX readlink, a long path is cut to size and no terminator is added, so the caller
    // must use the returned length.
    size_t n = std::min(text.size(), size);
    std::memcpy(buffer, text.data(), n);
    return ssize_t(n);
}

int gethostname(char* name, size_t size)
{
    DWORD n = DWORD(size);
    if (!GetComputerNameA(name, &n))
        return failWith(GetLastError());
    return 0;
}

// Only asks whether the process runs; the signal number is ignored and nothing is sent.
int kill(pid_t pid, int)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) {
        if (GetLastError() == ERROR_ACCESS_DENIED)
            return 0; // it runs, as another user's
        errno = ESRCH;
        return -1;
    }
    DWORD code = 0;
    // A finished process can still be opened while another handle to it exists, so the exit code
    // decides.
    bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    if (running)
        return 0;
    errno = ESRCH;
    return -1;
}

int fileIdentity(const char* path, unsigned long long* volume, unsigned long long* number)
{
    std::wstring wide;
    if (!pathAt(AT_FDCWD, path, wide))
        return -1;
    // Without FILE_FLAG_OPEN_REPARSE_POINT a link is followed, so the link and its target give the
    // same pair. Backup semantics let path name a folder too.
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failWith(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(handle, &info);
    // Saved ahead of CloseHandle, which may replace it.
    DWORD code = GetLastError();
    CloseHandle(handle);
    if (!known)
        return failWith(code);
    *volume = info.dwVolumeSerialNumber;
    *number = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
}

int pause(void)
{
    for (;;)
        Sleep(INFINITE);
}

int tcgetattr(int fd, struct termios* settings)
{
    DWORD mode = 0;
    // Fails when fd is not a console, such as a redirected input.
    if (!GetConsoleMode(HANDLE(_get_osfhandle(fd)), &mode))
        return failWith(GetLastError());
    settings->consoleMode = mode;
    return 0;
}

int tcsetattr(int fd, int, const struct termios* settings)
{
    return SetConsoleMode(HANDLE(_get_osfhandle(fd)), settings->consoleMode) ? 0 : failWith(GetLastError());
}

} // extern "C"

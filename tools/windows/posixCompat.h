// What ymtool asks of the system beyond the C and C++ libraries, in its Windows form: the
// calls relative to an open folder (openat and its kin), the console's mode as a terminal's
// settings, the few process calls. The build for Windows includes this header ahead of every
// source of ymtool, so that the commands keep one text for both systems.
//
// A folder descriptor is a C runtime descriptor on a handle of the folder, opened with
// backup semantics. The handle does not let the folder be renamed or removed while it is held,
// and O_NOFOLLOW opens the entry itself (FILE_FLAG_OPEN_REPARSE_POINT): a folder that is a
// reparse point (a junction, a symbolic link) is refused with ELOOP, as a link is on other
// systems. A name relative to a folder descriptor is the folder's own path (as the system
// gives it for the handle) and the name. File names are UTF-8 throughout; the wide forms of the
// system's calls take them.
#ifndef YM_TOOLS_WINDOWS_POSIX_COMPAT_H
#define YM_TOOLS_WINDOWS_POSIX_COMPAT_H
#ifdef _WIN32

// gmtime_r and localtime_r, which the runtime's headers give on request.
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L

#include <dirent.h>
#include <fcntl.h>
#include <io.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

// Flags the runtime does not have, in bits it leaves free.
#define O_DIRECTORY 0x01000000
#define O_NOFOLLOW 0x02000000
#define O_CLOEXEC O_NOINHERIT
#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define RENAME_NOREPLACE 1
#ifndef S_ISSOCK
#define S_ISSOCK(m) 0
#endif

int openat(int folder, const char* name, int flags, ...);
int mkdirat(int folder, const char* name, unsigned mode);
int fstatat(int folder, const char* name, struct stat* st, int flags);
int unlinkat(int folder, const char* name, int flags);
int renameat(int fromFolder, const char* from, int toFolder, const char* to);
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int faccessat(int folder, const char* name, int mode, int flags);
// Lists the folder open as fd; the descriptor is closed at once (the listing holds its own).
DIR* fdopendir(int fd);
// "/proc/self/fd/N" gives the path of descriptor N, as on the systems that have that folder.
ssize_t readlink(const char* path, char* buffer, size_t size);
int gethostname(char* name, size_t size);
// With signal 0: whether process pid runs (-1 with ESRCH when it does not).
int kill(pid_t pid, int signal);
int pause(void);
// The volume and file number of what path names: the identity st_dev and st_ino give on
// other systems (the runtime's stat leaves both 0). -1 with errno when it cannot be had.
int fileIdentity(const char* path, unsigned long long* volume, unsigned long long* number);

// The console's input mode stands for a terminal's settings.
struct termios {
    unsigned long consoleMode;
};
#define TCSANOW 0
int tcgetattr(int fd, struct termios* settings);
int tcsetattr(int fd, int when, const struct termios* settings);

#ifdef __cplusplus
}

// mkdir as other systems have it, with a mode (which Windows does not keep).
inline int mkdir(const char* path, unsigned)
{
    return mkdirat(AT_FDCWD, path, 0);
}
#endif

#endif
#endif

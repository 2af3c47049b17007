#include "archiveOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    int at = ::dup(rootFd);
    for (size_t i = 0; i < count && at >= 0; i++) {
        const char* part = parts[i].c_str();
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

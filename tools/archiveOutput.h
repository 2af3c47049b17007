// Where ymtool pack and unpack write: standard output, or a file written under a temporary
// name in its own folder (".NAME.PID.part") and renamed to its name only once complete, so
// that a failure (a CRC that differs at the end, a full disk) leaves nothing behind and a file
// that exists is replaced only with force. Members extracted into a folder are placed through
// folder descriptors, never through a path that could leave the folder.
#ifndef YM_TOOLS_ARCHIVE_OUTPUT_H
#define YM_TOOLS_ARCHIVE_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ArchiveOutput {
public:
    ArchiveOutput() = default;
    ~ArchiveOutput() { discard(); }
    ArchiveOutput(const ArchiveOutput&) = delete;
    ArchiveOutput& operator=(const ArchiveOutput&) = delete;

    // "-" is standard output (refused when it is a terminal). False with a message.
    bool open(const std::string& path, bool force, std::string& error);
    // A file named name in the folder open as folderFd (the descriptor stays the caller's).
    bool openIn(int folderFd, const std::string& name, bool force, std::string& error);

    bool write(const void* data, size_t size, std::string& error);
    // Closes, and renames the temporary file to its name; false with a message, the
    // temporary file removed.
    bool commit(std::string& error);
    // Closes and removes the temporary file, if any.
    void discard();

private:
    int fd = -1;
    int folder = -1;      // where the temporary file is, for the rename
    bool ownsFolder = false;
    bool standardOutput = false;
    bool force = false;
    std::string name, temporaryName;
    int ticket = -1; // in the pending outputs of signals.h
};

// The parts of an archive member's path ('/' and '\' separate them; empty and "." parts are
// dropped). False with a message for a path that would leave the folder it is extracted into:
// an absolute path, a ".." part, a zero byte, or nothing left.
bool memberPathParts(const std::string& path, std::vector<std::string>& parts, std::string& error);

// Opens the folder parts[0 .. count - 1] below the folder open as rootFd, creating what is
// missing; a part that is a symbolic link or no folder is refused. -1 with a message.
int openMemberFolder(int rootFd, const std::vector<std::string>& parts, size_t count,
                     std::string& error);

#endif

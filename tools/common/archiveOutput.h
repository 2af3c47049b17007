// Where ymtool unpack puts the members of an archive extracted into a folder: through folder
// descriptors, never through a path that could leave the folder. Each member is an OutputFile
// opened in its folder (outputFile.h): written under a temporary name, renamed once its CRC-16
// matches.
#ifndef YM_TOOLS_ARCHIVE_OUTPUT_H
#define YM_TOOLS_ARCHIVE_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parts of an archive member's path ('/' and '\' separate them; empty and "." parts are
// dropped). False with a message for a path that would leave the folder it is extracted into:
// an absolute path, a ".." part, a zero byte, or nothing left.
bool memberPathParts(const std::string& path, std::vector<std::string>& parts, std::string& error);

// Opens the folder parts[0 .. count - 1] below the folder open as rootFd, creating what is
// missing; a part that is a symbolic link or no folder is refused. -1 with a message.
int openMemberFolder(int rootFd, const std::vector<std::string>& parts, size_t count,
                     std::string& error);

#endif

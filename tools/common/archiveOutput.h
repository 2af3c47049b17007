// Where ymtool unpack puts the members of an archive extracted into a folder: through folder
// descriptors (openFolderBelow, outputFile.h), never through a path that could leave the
// folder. Each member is an OutputFile opened in its folder: written under a temporary name,
// renamed once its CRC-16 matches.
#ifndef YM_TOOLS_ARCHIVE_OUTPUT_H
#define YM_TOOLS_ARCHIVE_OUTPUT_H

#include <string>
#include <vector>

// The parts of an archive member's path ('/' and '\' separate them; empty and "." parts are
// dropped). False with a message for a path that would leave the folder it is extracted into:
// an absolute path, a ".." part, a zero byte, or nothing left.
bool memberPathParts(const std::string& path, std::vector<std::string>& parts, std::string& error);

#endif

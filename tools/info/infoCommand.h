// ymtool info: its options, their help, and the run.
#ifndef YM_TOOLS_INFO_COMMAND_H
#define YM_TOOLS_INFO_COMMAND_H

#include <optional>
#include <string>
#include <vector>

#include "songs/songFile.h"

namespace CLI {
class App;
}

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;       // one JSON document, an array of every file
    bool jsonLines = false;  // one JSON object per line, per file
    std::optional<int> loop; // show the length of a render with this --loop
    bool duplicates = false; // list the songs met under more than one name instead
    uint64_t maxSize = ym::defaultInputLimit; // the largest input, and song unpacked
};

void addInfo(CLI::App& app, InfoOptions& options);
int runInfo(const InfoOptions& options);

#endif

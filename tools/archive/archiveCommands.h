// ymtool pack and unpack: their options (one set for both), their help, and the runs.
#ifndef YM_TOOLS_ARCHIVE_COMMANDS_H
#define YM_TOOLS_ARCHIVE_COMMANDS_H

#include <cstdint>
#include <string>

#include "songs/songFile.h"

namespace CLI {
class App;
}

struct PackOptions {
    std::string input;        // "-": standard input
    std::string output;       // "-": standard output; for unpack a folder (DIR/) for every member
    bool force = false;
    uint64_t maxSize = ym::defaultInputLimit; // the largest input, and member unpacked
    std::string name;         // pack: the member's name; empty: the input's
    bool any = false;         // pack: a file that is no song too
};

void addPack(CLI::App& app, PackOptions& options);
void addUnpack(CLI::App& app, PackOptions& options);
int runPack(const PackOptions& options);
int runUnpack(const PackOptions& options);

#endif

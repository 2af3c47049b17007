// ymtool show: a picture of each song, as PNG or SVG.
#ifndef YM_TOOLS_SHOW_COMMAND_H
#define YM_TOOLS_SHOW_COMMAND_H

#include <string>
#include <vector>

#include "songs/songFile.h"

namespace CLI {
class App;
}

struct ShowOptions {
    std::vector<std::string> files;
    std::string output;
    std::string format;  // "png" or "svg"; empty: by the output's extension, png inside a directory
    int width = 1600;
    int height = 900;
    std::string from;    // TIME; empty: the song's start
    std::string to;      // TIME; empty: the song's end
    int thumbnail = 0;   // pixels: a square thumbnail of the first minute, lanes alone; 0: none
    bool force = false;
    unsigned jobs = 0;   // pictures drawn at once; 0: one per core
    uint64_t maxSize = ym::defaultInputLimit; // the largest input, and song unpacked
};

void addShow(CLI::App& app, ShowOptions& options);
int runShow(const ShowOptions& options);

#endif

// ymtool play: its options, their help, and the run.
#ifndef YM_TOOLS_PLAY_COMMAND_H
#define YM_TOOLS_PLAY_COMMAND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "songs/songFile.h"
#include "voiceOptions.h"

namespace CLI {
class App;
}

struct PlayOptions {
    std::vector<std::string> files;
    int loop = 0;            // repeats after the first play; -1 forever
    std::string seek = "0";  // TIME to start every file at
    std::string length;      // TIME each song plays at most; empty: the song with its loops
    std::string fade = "0";  // TIME of the fade out at each song's end
    bool repeat = false;     // the list again from its start at its end
    bool shuffle = false;
    std::optional<uint64_t> seed; // of the shuffled order; none: a new order each run
    bool noFilter = false;
    bool muted = false;
    bool requireAudio = false;
    unsigned rate = 0;       // of the device, resampled; 0: the engine's 44,100
    double gainDb = 0;
    uint64_t maxSize = ym::defaultInputLimit; // the largest input, and song unpacked
    VoiceOptions voices;
};

void addPlay(CLI::App& app, PlayOptions& options);
int runPlay(const PlayOptions& options);

#endif

// ymtool render: its options, their help, and the run.
#ifndef YM_TOOLS_RENDER_COMMAND_H
#define YM_TOOLS_RENDER_COMMAND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "songs/songFile.h"
#include "voiceOptions.h"

namespace CLI {
class App;
}

struct RenderOptions {
    std::vector<std::string> files;
    std::string output;
    std::string format;      // "wav", "flac", "ogg", "opus", "mp3" or "raw"; empty: by the
                             // extension of the output
    std::string length;      // TIME; empty: the song's duration times (loop + 1)
    int loop = 0;
    std::string fade = "0";  // TIME of the fade-out that ends the output
    bool noFilter = false;
    bool force = false;
    unsigned jobs = 0;       // files rendered at once; 0: one per core
    unsigned rate = 0;       // samples per second; 0: the engine's 44,100 (48,000 for Opus)
    double gainDb = 0;
    std::optional<double> quality; // lossy formats, 0 to 10; none: defaultQuality
    uint64_t maxSize = ym::defaultInputLimit; // the largest input, and song unpacked
    VoiceOptions voices;
    bool stems = false;            // one output per voice, that voice alone
    std::string name;              // --name TEMPLATE of the outputs in a folder; empty: mirrored
};

void addRender(CLI::App& app, RenderOptions& options);
int runRender(const RenderOptions& options);

#endif

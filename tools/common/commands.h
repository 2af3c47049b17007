// The five commands of ymtool and their options. The defaults written here are the ones the
// help prints. Each run function returns the process's exit code: 0 when every file went
// well, 1 when any failed (after the others have run), 2 for a usage error found after the
// command line was read.
#ifndef YM_TOOLS_COMMANDS_H
#define YM_TOOLS_COMMANDS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/ymMusic.h"

enum ExitCode { exitOk = 0, exitFailure = 1, exitUsage = 2 };

// The engine's output rate, samples per second, mono.
const int outputRate = YMMUSIC_SAMPLE_RATE;

struct PlayOptions {
    std::vector<std::string> files;
    int loop = 0;            // repeats after the first play; -1 forever
    std::string seek = "0";  // TIME to start every file at
    bool shuffle = false;
    std::optional<uint64_t> seed; // of the shuffled order; none: a new order each run
    bool noFilter = false;
    bool muted = false;
    bool requireAudio = false;
    unsigned rate = 0;       // of the device, resampled; 0: the engine's 44,100
    double gainDb = 0;
};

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
};

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;       // one JSON document, an array of every file
    bool jsonLines = false;  // one JSON object per line, per file
    std::optional<int> loop; // show the length of a render with this --loop
};

struct PackOptions {
    std::string input;        // "-": standard input
    std::string output;       // "-": standard output; for unpack a folder (DIR/) for every member
    bool force = false;
    uint64_t maxSize = uint64_t(256) << 20; // the largest input, and member unpacked
    std::string name;         // pack: the member's name; empty: the input's
};

// Runs one job of a worker thread, where an exception would end the program: an exception
// (out of memory) becomes the job's error and false, as main does for the command itself. A job
// that fails without saying why has the error "failed".
bool runCaught(const std::function<bool(std::string& error)>& job, std::string& error);

// Runs work(index) for every index below count, on as many threads at once as jobs says (0: one
// per core), the calling thread one of them, each thread taking the next index until none is
// left; returns when every one is done.
void runOnWorkers(unsigned jobs, size_t count, const std::function<void(size_t index)>& work);

// Flushes standard output. The reason of the first failure is kept: the command's exit
// reports it (main.cpp checks standard output once every command is done).
void flushStandardOutput();

int runPlay(const PlayOptions& options);
int runRender(const RenderOptions& options);
int runInfo(const InfoOptions& options);
int runPack(const PackOptions& options);
int runUnpack(const PackOptions& options);

#endif

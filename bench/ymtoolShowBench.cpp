// ymtool show on the built-in song (76.8 s, 3,840 frames, an archive), as a user runs it: one
// process per picture, 1600 x 900, as PNG and as SVG. Reported: the wall time of one picture and
// the multiple of real time (seconds of song drawn per second). The pictures go to $TMPDIR
// (/tmp when unset).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/toolPaths.h"

namespace {

// The tool of the same build tree (bench/ beside tools/) and a folder for the pictures.
struct Setting {
    std::string ymtool, out;
    Setting() : ymtool(ymtoolOfThisBuild()), out(scratchRoot() + "/ymtoolShowBench-" + std::to_string(getpid())) {}
    ~Setting() { std::system(("rm -f '" + out + "'.png '" + out + "'.svg").c_str()); }
};

void drawBuiltInSong(benchmark::State& state, const char* extension)
{
    static Setting s;
    if (access(s.ymtool.c_str(), X_OK) != 0) {
        state.SkipWithError("tools/ymtool is not built");
        return;
    }
    std::string command = "'" + s.ymtool + "' show '" YM_SOURCE_DIR "/data/embeddedSong.lzh' --force -o '" + s.out +
                          extension + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ymtool show failed");
            return;
        }
    state.counters["realTimeMultiple"] = benchmark::Counter(76.8, benchmark::Counter::kIsIterationInvariantRate);
}

void drawBuiltInSongPng(benchmark::State& state)
{
    drawBuiltInSong(state, ".png");
}

void drawBuiltInSongSvg(benchmark::State& state)
{
    drawBuiltInSong(state, ".svg");
}

} // namespace

BENCHMARK(drawBuiltInSongPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawBuiltInSongSvg)->Unit(benchmark::kMillisecond)->UseRealTime();

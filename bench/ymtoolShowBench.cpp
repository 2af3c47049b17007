// ymtool show on the built-in song (76.8 s, 3,840 frames, an archive), as a user runs it: one
// process per picture, 1600 x 900, as PNG and as SVG. Reported: the wall time of one picture and
// the multiple of real time (seconds of song drawn per second). And a digi-mix song of 35 days
// (a megabyte) and a register-frame song of 93 hours (16 million frames, 256 MB), drawn whole as
// PNG: a picture's time is bounded by its pixels, not by the song.
// The songs written and the pictures go to $TMPDIR (/tmp when unset).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/toolPaths.h"
#include "formats/songWriter.h"
#include "tests/support/daysSong.h"

namespace {

// The tool of the same build tree (bench/ beside tools/) and a folder for the pictures.
struct Setting {
    std::string ymtool, out;
    Setting() : ymtool(ymtoolOfThisBuild()), out(scratchRoot() + "/ymtoolShowBench-" + std::to_string(getpid())) {}
    ~Setting() { std::system(("rm -f '" + out + "'.png '" + out + "'.svg '" + out + "'.ym").c_str()); }
};

Setting& setting()
{
    static Setting s;
    return s;
}

// Runs ymtool show on song into the picture of extension, once per iteration.
void drawSong(benchmark::State& state, const std::string& song, const char* extension)
{
    const Setting& s = setting();
    if (access(s.ymtool.c_str(), X_OK) != 0) {
        state.SkipWithError("tools/ymtool is not built");
        return;
    }
    std::string command = "'" + s.ymtool + "' show '" + song + "' --force -o '" + s.out + extension + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ymtool show failed");
            return;
        }
}

void drawBuiltInSong(benchmark::State& state, const char* extension)
{
    drawSong(state, YM_SOURCE_DIR "/data/embeddedSong.lzh", extension);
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

void drawSongOf35Days(benchmark::State& state)
{
    const std::string song = setting().out + ".ym";
    const std::vector<ymu8> bytes = mixSongOfDays(1);
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    drawSong(state, song, ".png");
}

void drawRegisterSongOf93Hours(benchmark::State& state)
{
    const std::string song = setting().out + ".ym";
    ym::RegisterSong s;
    s.interleaved = false;
    const uint32_t frames = 16000000;
    s.frames.assign(size_t(frames) * 16, 0);
    for (uint32_t f = 0; f < frames; f++) {
        ymu8* r = &s.frames[size_t(f) * 16];
        r[0] = ymu8(f / 50);  // a new tone every second
        r[1] = 1;
        r[7] = 0x3e;
        r[8] = 15;
    }
    const std::vector<ymu8> bytes = ym::writeRegisterSong(s);
    s.frames = {};
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    drawSong(state, song, ".png");
}

} // namespace

BENCHMARK(drawBuiltInSongPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawBuiltInSongSvg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawSongOf35Days)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawRegisterSongOf93Hours)->Unit(benchmark::kMillisecond)->UseRealTime();

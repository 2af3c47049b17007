// ymtool render on a directory of songs, as a user runs it: one process per run, one WAV file
// per song, with one worker thread and with one per core. Reported: files per second and the
// multiple of real time (seconds of music written per second of wall time).
//
// Two directories: 48 songs of 30 s given as a list of files, and a folder of 1,000 songs of
// 10 s given as the folder (a collection), where the start of each song and its output file
// weigh more.
//
// The songs and the WAV files are written under $TMPDIR (/tmp when unset). The songs are made
// here: register-frame songs with tones, noise and envelopes, and tracker songs of four voices
// (a quarter of them), so both the chip and the sample mixer are measured.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/toolPaths.h"
#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"

using namespace ym;

namespace {

std::vector<ymu8> registerSong(int seed, int songSeconds)
{
    RegisterSong song;
    song.format = RegisterFormat::ym6;
    for (int i = 0; i < songSeconds * 50; ++i) {
        ymu8 f[16] = {};
        f[0] = ymu8(60 + (i * (seed + 3)) % 180);
        f[1] = ymu8(i / 64 % 2);
        f[2] = ymu8(90 + (i * 5 + seed) % 150);
        f[4] = ymu8(200 - i % 120);
        f[6] = ymu8(i % 31);              // noise period
        f[7] = ymu8(i % 8 == 0 ? 0x30 : 0x38); // noise on A every eighth frame
        f[8] = ymu8(15 - i % 12);
        f[9] = ymu8(10 + i % 6);
        f[10] = 0x10;                     // C follows the envelope
        f[11] = ymu8(i * 7);
        f[12] = 1;
        f[13] = i % 16 == 0 ? ymu8(8 + seed % 8) : 0xff; // 0xff leaves the envelope running
        song.frames.insert(song.frames.end(), f, f + 16);
    }
    return writeRegisterSong(song);
}

std::vector<ymu8> trackerSong(int seed, int songSeconds)
{
    TrackerSongLayout song;
    song.ymt2 = true;
    song.voiceCount = 4;
    TrackerSampleLayout s;
    for (int i = 0; i < 2048; ++i)
        s.data.push_back(ymu8(128 + ((i * (seed + 1)) % 96) - 48));
    s.repeatLength = 1024;
    song.samples = {s};
    for (int f = 0; f < songSeconds * 50; ++f)
        for (int v = 0; v < 4; ++v) {
            ymu16 freq = ymu16(3000 + ((f + 13 * v) % 40) * 150);
            song.frames.insert(song.frames.end(), {ymu8(f % 16 == 0 ? 0 : 255), ymu8(0x40 | (40 + v * 5)),
                                                   ymu8(freq >> 8), ymu8(freq)});
        }
    return writeTrackerSong(song);
}

struct SongDirectory {
    std::string dir;
    std::string ymtool;
    int songs, seconds;
    SongDirectory(int songs, int seconds) : songs(songs), seconds(seconds)
    {
        std::string pattern = scratchRoot() + "/ymtoolBench.XXXXXX";
        dir = mkdtemp(&pattern[0]) ? pattern : "";
        std::system(("mkdir -p '" + dir + "/songs'").c_str());
        for (int i = 0; i < songs; ++i) {
            std::vector<ymu8> bytes = i % 4 != 3 ? registerSong(i, seconds) : trackerSong(i, seconds);
            std::ofstream(dir + "/songs/song" + std::to_string(i) + ".ym", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        ymtool = ymtoolOfThisBuild();
    }
    ~SongDirectory()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
};

void renderSongs(benchmark::State& state, const SongDirectory& songs, const std::string& inputs)
{
    if (access(songs.ymtool.c_str(), X_OK) != 0) {
        state.SkipWithError("tools/ymtool is not built");
        return;
    }
    unsigned jobs = state.range(0) ? unsigned(state.range(0)) : std::thread::hardware_concurrency();
    std::string command = "'" + songs.ymtool + "' render " + inputs + " --force -j " + std::to_string(jobs) +
                          " -o '" + songs.dir + "/out/'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ymtool render failed");
            return;
        }
    }
    state.counters["jobs"] = jobs;
    state.counters["files/s"] = benchmark::Counter(songs.songs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["realTimeMultiple"] =
        benchmark::Counter(double(songs.songs) * songs.seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void renderDirectory(benchmark::State& state)
{
    static SongDirectory songs(48, 30);
    renderSongs(state, songs, "'" + songs.dir + "'/songs/*.ym");
}

void renderFolderOf1000Songs(benchmark::State& state)
{
    static SongDirectory songs(1000, 10);
    renderSongs(state, songs, "'" + songs.dir + "/songs'");
}

} // namespace

// 0 jobs: one per core.
BENCHMARK(renderDirectory)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(renderFolderOf1000Songs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two whole paths the program takes, through the C interface as a caller sees them:
//
// - ArchivedSong/Load: ymMusicLoadMemory of a 6 KB level-0 "-lh5-" archive that holds a
//   245 KB "YM6!" song with interleaved frames, as the program loads its linked-in song: copy,
//   unpack, parse, de-interleave (and the unload of the song before). Song after song into
//   one music, as a player does: the frames go into the buffer of the song before.
// - ArchivedSong/FirstLoad: the same load into a new music each time (made and destroyed
//   outside the timing), as at the start of the program: the allocator may have handed the
//   pages back to the system in between, and the time then includes faulting them in again.
// - FiveMinuteSong/LoadAndRender: a five-minute register-frame song without effects (three
//   tones, noise and the envelope moving every frame) loaded and rendered to its end in
//   requests of 11,025 samples, the sound server's buffer.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/tuneFrames.h"
#include "formats/songWriter.h"
#include "lh5/Lh5Packer.h"
#include "ymMusic.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

// 15,360 frames with texts that make the file 245,853 bytes, and its archive of about 6 KB:
// the sizes of the song the program was first built around.
const Bytes& archivedSong()
{
    static const Bytes archive = [] {
        RegisterSong song;
        song.format = RegisterFormat::ym6;
        song.interleaved = true;
        song.frames = tuneFrames(15360, 12, 245853);
        // A small change in every twelfth frame or so, which brings the archive to about 6 KB.
        std::mt19937 rng(6018);
        for (size_t f = 0; f < 15360; f++)
            if (rng() % 12 == 0)
                song.frames[f * 16 + rng() % 11] ^= ymu8(1 + rng() % 3);
        song.title = "Load path benchmark";
        song.author = "ymmusic bench";
        song.comment = "interleaved frames, 6 KB";
        Bytes file = writeRegisterSong(song);
        return ym::Lh5Packer::packArchive(file.data(), file.size(), "bench.ym");
    }();
    return archive;
}

void loadArchivedSong(benchmark::State& state)
{
    const Bytes& archive = archivedSong();
    YmMusic* music = ymMusicCreate();
    for (auto _ : state) {
        if (!ymMusicLoadMemory(music, archive.data(), int32_t(archive.size()))) {
            state.SkipWithError(ymMusicGetLastError(music));
            break;
        }
    }
    state.counters["archiveBytes"] = double(archive.size());
    state.counters["songBytes"] = double(ymu32(archive[11]) | ymu32(archive[12]) << 8 |
                                         ymu32(archive[13]) << 16 | ymu32(archive[14]) << 24);
    ymMusicDestroy(music);
}

void firstLoadArchivedSong(benchmark::State& state)
{
    const Bytes& archive = archivedSong();
    for (auto _ : state) {
        state.PauseTiming();
        YmMusic* music = ymMusicCreate();
        state.ResumeTiming();
        if (!ymMusicLoadMemory(music, archive.data(), int32_t(archive.size()))) {
            state.SkipWithError(ymMusicGetLastError(music));
            ymMusicDestroy(music);
            break;
        }
        state.PauseTiming();
        ymMusicDestroy(music);
        state.ResumeTiming();
    }
}

void loadAndRenderFiveMinutes(benchmark::State& state)
{
    const Bytes file = fiveMinuteTuneSong();
    const int32_t request = 11025;
    const int64_t total = int64_t(300) * 44100;
    std::vector<int16_t> buffer(request);
    YmMusic* music = ymMusicCreate();
    for (auto _ : state) {
        if (!ymMusicLoadMemory(music, file.data(), int32_t(file.size()))) {
            state.SkipWithError(ymMusicGetLastError(music));
            break;
        }
        for (int64_t done = 0; done < total; done += request)
            ymMusicCompute(music, buffer.data(), request);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] =
        benchmark::Counter(300.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    ymMusicDestroy(music);
}

} // namespace

BENCHMARK(loadArchivedSong)->Name("ArchivedSong/Load")->Unit(benchmark::kMicrosecond);
BENCHMARK(firstLoadArchivedSong)->Name("ArchivedSong/FirstLoad")->Unit(benchmark::kMicrosecond);
BENCHMARK(loadAndRenderFiveMinutes)->Name("FiveMinuteSong/LoadAndRender")->Unit(benchmark::kMillisecond);

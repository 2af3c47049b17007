// A five-minute "YM6!" song made by the song writer, with a SID square and the sync-buzzer on in
// every frame, loaded and rendered in requests of 11,025 samples as the sound server makes them.
//
// Counters: realTimeMultiple is the multiple of real time (seconds of music rendered per
// second, shown as a rate); timePerMusicSecond the time one second of music takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "formats/songWriter.h"
#include "music/YmMusic.h"

using namespace ym;

namespace {

constexpr int songSeconds = 300;
constexpr int frameRate = 50;
constexpr yms32 request = 11025;

std::vector<ymu8> fiveMinuteSong()
{
    RegisterSong song;
    song.format = RegisterFormat::ym6;
    song.title = "Benchmark";
    song.drums = {std::vector<ymu8>(2000, 128)};
    const size_t frames = size_t(songSeconds) * frameRate;
    song.frames.assign(frames * 16, 0);
    for (size_t f = 0; f < frames; f++) {
        ymu8* row = &song.frames[f * 16];
        ymu16 period = ymu16(200 + (f * 7) % 900);
        row[0] = ymu8(period), row[1] = ymu8(period >> 8);
        row[2] = ymu8(period / 2), row[3] = ymu8(period >> 9);
        row[4] = ymu8(period / 3), row[5] = 0;
        row[6] = ymu8(f % 31);
        row[7] = 0x30;  // tone on all three channels, noise on A
        row[8] = 0x0F, row[9] = 0x0C, row[10] = 0x0A;
        row[11] = 0x40, row[12] = 0x00;
        row[13] = f % 50 == 0 ? 0x0E : 255;
        // Slot 1: SID square on A, predivisor 4, count 30 + f % 60.
        row[1] |= 0x10, row[6] |= 0x20, row[14] = ymu8(30 + f % 60);
        // Slot 2: sync-buzzer (shape from byte 10), predivisor 10, count 40 + f % 100.
        row[3] |= 0xF0, row[8] |= 0x40, row[15] = ymu8(40 + f % 100);
    }
    return writeRegisterSong(song);
}

void loadAndRender(benchmark::State& state)
{
    const std::vector<ymu8> file = fiveMinuteSong();
    std::vector<ymsample> buffer(request);
    const yms64 total = yms64(songSeconds) * 44100;
    for (auto _ : state) {
        auto music = std::make_unique<YmMusic>();
        if (!music->loadMemory(file.data(), yms32(file.size()))) {
            state.SkipWithError(music->getLastError());
            return;
        }
        for (yms64 done = 0; done < total; done += request)
            music->compute(buffer.data(), request);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double musicSeconds = double(songSeconds) * double(state.iterations());
    state.counters["realTimeMultiple"] =
        benchmark::Counter(musicSeconds, benchmark::Counter::kIsRate);
    state.counters["timePerMusicSecond"] =
        benchmark::Counter(musicSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void loadOnly(benchmark::State& state)
{
    const std::vector<ymu8> file = fiveMinuteSong();
    for (auto _ : state) {
        auto music = std::make_unique<YmMusic>();
        benchmark::DoNotOptimize(music->loadMemory(file.data(), yms32(file.size())));
    }
    state.SetBytesProcessed(yms64(file.size()) * state.iterations());
}

} // namespace

BENCHMARK(loadAndRender)->Name("FiveMinuteYm6/LoadAndRender")->Unit(benchmark::kMillisecond);
BENCHMARK(loadOnly)->Name("FiveMinuteYm6/Load")->Unit(benchmark::kMicrosecond);

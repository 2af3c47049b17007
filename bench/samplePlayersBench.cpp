// Digi-mix and tracker rendering speed on one core, in the sound server's requests of 11,025
// samples: a digi-mix song of blocks at 8,000 to 44,100 Hz (interpolating), and tracker songs
// of 1, 4 and 8 looping voices. "realtime" is the multiple of 44,100 samples/s.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <utility>
#include <vector>

#include "formats/sampleSongWriter.h"
#include "formats/parseSong.h"
#include "music/YmMusic.h"

using namespace ym;

namespace {

const int requestSamples = 11025;

// Builds a ready-to-play YmMusic from song bytes in memory, or returns null when the parser
// rejects them. mix picks the parser and has to match the writer that made the bytes.
std::unique_ptr<YmMusic> loaded(const std::vector<ymu8>& bytes, bool mix)
{
    auto m = std::make_unique<YmMusic>();
    ym::Song song;
    // The song gets its own heap copy, because both callers pass a temporary vector that is gone
    // once this call returns.
    song.fileBuffer = static_cast<ymu8*>(malloc(bytes.size()));
    memcpy(song.fileBuffer, bytes.data(), bytes.size());
    song.bufferSize = yms32(bytes.size());
    const char* error = nullptr;
    if (!(mix ? ym::parseMix(song, error) : ym::parseTracker(song, error)))
        return nullptr;
    m->adopt(std::move(song));
    // The timed loop asks for far more samples than these short songs hold, so the song has to
    // repeat.
    m->setLoopMode(1);
    return m;
}

void report(benchmark::State& state)
{
    const double samples = double(state.iterations()) * requestSamples;
    state.SetItemsProcessed(int64_t(samples));
    // kIsRate divides by the measured time: 400 requests are 4,410,000 samples or 100 s of music,
    // which rendered in 0.5 s give 200.
    state.counters["realtime"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

void BM_MixRender(benchmark::State& state)
{
    MixSongLayout layout;
    layout.samples.resize(40000);
    for (size_t i = 0; i < layout.samples.size(); i++)
        layout.samples[i] = ymu8((i * 13) ^ (i >> 4));
    layout.blocks = {{0, 10000, 3, 8000}, {10000, 10000, 2, 22050}, {20000, 20000, 1, 44100},
                     {5000, 30000, 2, 31000}};
    // Writing and parsing stay outside the timed loop, so only compute is measured.
    std::unique_ptr<YmMusic> m = loaded(writeMixSong(layout), true);
    if (!m) {
        state.SkipWithError("the song did not parse");
        return;
    }
    std::vector<ymsample> buffer(requestSamples);
    for (auto _ : state) {
        m->compute(buffer.data(), requestSamples);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_TrackerRender(benchmark::State& state)
{
    const int voices = int(state.range(0));
    TrackerSongLayout layout;
    layout.ymt2 = true;
    layout.voiceCount = ymu16(voices);
    for (int s = 0; s < 4; s++) {
        TrackerSampleLayout sample;
        sample.data.resize(3000 + 1000 * s);
        // A sawtooth between 96 and 159, centred near 128; its step of s + 3 gives each sample
        // another pitch.
        for (size_t i = 0; i < sample.data.size(); i++)
            sample.data[i] = ymu8(128 + ((i * (s + 3)) & 63) - 32);
        sample.repeatLength = 1000;
        layout.samples.push_back(sample);
    }
    // 50 frames; each voice starts a sample every 10 frames and retunes in between.
    for (int f = 0; f < 50; f++) {
        for (int v = 0; v < voices; v++) {
            // The highest value, voice 7 in frame 49, is 19,400, which fits 16 bits.
            const ymu16 freq = ymu16(4000 + 1500 * v + 100 * f);
            // The sample number rotates with voice and frame: voice 1 in frame 30 takes (1 + 3) %
            // 4 = 0. Between starts it is 255, and the frequency goes high byte first.
            const ymu8 bytes[4] = {ymu8(f % 10 == 0 ? (v + f / 10) % 4 : 255), ymu8(0x40 | 50),
                                   ymu8(freq >> 8), ymu8(freq)};
            layout.frames.insert(layout.frames.end(), bytes, bytes + 4);
        }
    }
    std::unique_ptr<YmMusic> m = loaded(writeTrackerSong(layout), false);
    if (!m) {
        state.SkipWithError("the song did not parse");
        return;
    }
    std::vector<ymsample> buffer(requestSamples);
    for (auto _ : state) {
        m->compute(buffer.data(), requestSamples);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

} // namespace

BENCHMARK(BM_MixRender);
// The argument is the voice count.
BENCHMARK(BM_TrackerRender)->Arg(1)->Arg(4)->Arg(8);

// Chip rendering speed on one core, as a register-frame song drives it: three tones, noise and
// an envelope running, the registers rewritten every 882 samples (one 50 Hz frame), with and
// without a SID square and a sample-drum active. "realtime" is the multiple of 44,100 samples/s.
#include <benchmark/benchmark.h>

#include <vector>

#include "chip/YmChip.h"

using namespace ym;

namespace {

const int samplesPerFrame = 882;

// Registers of frame n: slowly moving tone periods, noise on A and C, envelope on B.
void writeFrame(YmChip& chip, int n)
{
    const int regs[14] = {
        (200 + n) & 0xFF, 1, (90 + 3 * n) & 0xFF, 0, (300 - n) & 0xFF, 2, 5 + (n & 7),
        0x10,   // all tones on, noise on A and C
        15, 0x10, 11, 0x40, 0, 14,
    };
    for (int r = 0; r < 13; r++)
        chip.setRegister(r, regs[r]);
    if (n % 50 == 0)
        chip.setRegister(13, regs[13]);   // restart the triangle envelope once a second
}

void renderSong(benchmark::State& state, bool effects)
{
    YmChip chip(2000000, 1);
    std::vector<ymsample> buffer(samplesPerFrame);
    std::vector<ymu8> drum(4000);
    for (size_t i = 0; i < drum.size(); i++)
        drum[i] = static_cast<ymu8>((i * 37) ^ (i >> 3));
    int frame = 0;
    for (auto _ : state) {
        writeFrame(chip, frame);
        if (effects) {
            chip.stopSid(0);
            chip.startSid(0, 600 + (frame & 15), 13);
            // The drum lasts 4,000 * 44,100 / 8,000 samples, 25 frames: it has ended when it
            // starts again.
            if (frame % 26 == 0)
                chip.startDrum(2, drum.data(), static_cast<ymu32>(drum.size()), 8000);
        }
        chip.render(buffer.data(), samplesPerFrame);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        frame++;
    }
    double samples = static_cast<double>(state.iterations()) * samplesPerFrame;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

void BM_ChipRenderTonesNoiseEnvelope(benchmark::State& state)
{
    renderSong(state, false);
}

void BM_ChipRenderWithSidAndDrum(benchmark::State& state)
{
    renderSong(state, true);
}

} // namespace

BENCHMARK(BM_ChipRenderTonesNoiseEnvelope);
BENCHMARK(BM_ChipRenderWithSidAndDrum);

// Chip rendering speed on one core, as a register-frame song drives it, one frame of 882
// samples at a time: an idle chip (nothing written after its reset); three tones, noise and an
// envelope running, the registers rewritten every frame; the same with a SID square and a
// sample-drum active. Each in every form of the render passes (baseline, AVX2) that this build
// and processor have, and in stereo in the best form. "realtime" is the multiple of 44,100
// samples/s.
//
// The program also builds against an older tree without render forms (bench/compareWithBase.sh
// does so to time both side by side); it then times its one form as the baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "chip/YmChip.h"

#if __has_include("chip/renderPasses.h")
#define YM_BENCH_FORMS 1
#endif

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

enum Song { idle, tones, sidAndDrum };
enum Form { baseline, avx2, stereo };

void BM_ChipRender(benchmark::State& state)
{
    const Song song = Song(state.range(0));
    const Form form = Form(state.range(1));
    const bool effects = song == sidAndDrum;
    YmChip chip(2000000, 1);
#if defined(YM_BENCH_FORMS)
    if (form != stereo &&
        !chip.useRenderForm(form == avx2 ? RenderForm::avx2 : RenderForm::baseline)) {
        state.SkipWithError("this processor lacks the form");
        return;
    }
#else
    if (form != baseline) {
        state.SkipWithError("this tree has one form");
        return;
    }
#endif
    std::vector<ymsample> buffer(2 * samplesPerFrame);
    std::vector<ymu8> drum(4000);
    for (size_t i = 0; i < drum.size(); i++)
        drum[i] = static_cast<ymu8>((i * 37) ^ (i >> 3));
#if defined(YM_BENCH_FORMS)
    const yms32 abc[3] = {0, 1, 2};
    chip.setPanning(abc, 128);   // ABC at 50 %
#endif
    int frame = 0;
    for (auto _ : state) {
        if (song != idle)
            writeFrame(chip, frame);
        if (effects) {
            chip.stopSid(0);
            chip.startSid(0, 600 + (frame & 15), 13);
            // The drum lasts 4,000 * 44,100 / 8,000 samples, 25 frames: it has ended when it
            // starts again.
            if (frame % 26 == 0)
                chip.startDrum(2, drum.data(), static_cast<ymu32>(drum.size()), 8000);
        }
#if defined(YM_BENCH_FORMS)
        if (form == stereo)
            chip.renderStereo(buffer.data(), samplesPerFrame);
        else
#endif
            chip.render(buffer.data(), samplesPerFrame);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        frame++;
    }
    double samples = static_cast<double>(state.iterations()) * samplesPerFrame;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["realtime"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ChipRender)
    ->ArgNames({"song", "form"})
    ->ArgsProduct({{idle, tones, sidAndDrum}, {baseline, avx2, stereo}});

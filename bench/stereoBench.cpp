// Stereo beside mono, through the C interface in the sound server's requests of 11,025 samples:
// each song rendered mono with every voice on (what 1.0 renders), mono with one voice muted,
// and in stereo (ABC at 50 %, or the tracker's placement), for
// - the five-minute register-frame tune (three tones, noise and the envelope every frame);
// - the built-in song (drums, SID voices and the sync-buzzer);
// - a tracker song of 8 looping voices.
// "realtime" is the multiple of 44,100 samples (pairs in stereo) a second; stereo's goal is at
// most 1.6 times mono's time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/tuneFrames.h"
#include "data/embeddedSong.h"
#include "formats/sampleSongWriter.h"
#include "ymMusic.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

const int32_t requestSamples = 11025;

Bytes trackerSong()
{
    TrackerSongLayout song;
    song.voiceCount = 8;
    for (int v = 0; v < 8; v++) {
        Bytes sample(2000 + 300 * v);
        for (size_t i = 0; i < sample.size(); i++)
            sample[i] = ymu8((i * (v + 5)) ^ (i >> 3));
        song.samples.push_back({sample, ymu16(sample.size() / 2)});
    }
    for (int f = 0; f < 250; f++)
        for (int v = 0; v < 8; v++) {
            const int freq = 8000 + 900 * v + 30 * (f % 40);
            song.frames.insert(song.frames.end(), {ymu8(f % 50 == 0 ? v : 255), ymu8(0x40 | 50),
                                                   ymu8(freq >> 8), ymu8(freq & 0xFF)});
        }
    return writeTrackerSong(song);
}

const Bytes& song(int64_t kind)
{
    static const Bytes tune = fiveMinuteTuneSong();
    static const Bytes builtin(embeddedSong, embeddedSong + embeddedSongSize);
    static const Bytes tracker = trackerSong();
    return kind == 0 ? tune : kind == 1 ? builtin : tracker;
}

enum Mode { mono, monoMuted, stereo };

// Arguments: the song (0 tune, 1 built-in, 2 tracker) and the mode.
void BM_Render(benchmark::State& state)
{
    const Bytes& bytes = song(state.range(0));
    const Mode mode = Mode(state.range(1));
    YmMusic* music = ymMusicCreate();
    if (!ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size()))) {
        state.SkipWithError(ymMusicGetLastError(music));
        ymMusicDestroy(music);
        return;
    }
    ymMusicSetLoopMode(music, 1);
    if (mode == monoMuted)
        ymMusicSetVoiceMask(music, YMMUSIC_ALL_VOICES & ~2u);
    if (mode == stereo)
        ymMusicSetStereo(music, YMMUSIC_STEREO_ABC, 50);
    std::vector<int16_t> buffer(2 * requestSamples);
    for (auto _ : state) {
        if (mode == stereo)
            ymMusicComputeStereo(music, buffer.data(), requestSamples);
        else
            ymMusicCompute(music, buffer.data(), requestSamples);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double samples = double(state.iterations()) * requestSamples;
    state.counters["realtime"] = benchmark::Counter(samples / 44100.0, benchmark::Counter::kIsRate);
    ymMusicDestroy(music);
}

} // namespace

BENCHMARK(BM_Render)
    ->ArgNames({"song", "mode"})
    ->ArgsProduct({{0, 1, 2}, {mono, monoMuted, stereo}})
    ->Unit(benchmark::kMicrosecond);

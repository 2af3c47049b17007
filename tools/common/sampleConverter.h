// Turns the engine's 16-bit samples at 44,100 per second into another rate (libsoxr at its
// very high quality) and level (a gain in decibels), back to 16 bits rounded to the nearest
// value. What passes full scale is clipped and counted. Without a new rate or a gain it is not
// used at all: the engine's samples go out untouched.
#ifndef YM_TOOLS_SAMPLE_CONVERTER_H
#define YM_TOOLS_SAMPLE_CONVERTER_H

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#if YMTOOL_SOUND_LIBRARIES
#include <soxr.h>
#else
using soxr_t = void*; // the build for Windows has no resampler
#endif

class SampleConverter {
public:
    SampleConverter() = default;
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // False with the library's message when the resampler cannot be made (in the build for
    // Windows, for any change of rate). channels 2: the samples come and go as pairs, left
    // then right, and every count is of pairs.
    bool init(int inputRate, int outputRate, double gainDb, std::string& error, int channels = 1);
    // Whether it changes anything: a rate other than the input's, or a gain other than 0 dB.
    bool active() const { return resampler != nullptr || gained; }
    // A new gain for what is converted from now on; safe while another thread converts.
    void setGain(double gainDb);

    // Appends the converted samples of count input samples to out. The resampler holds some
    // back; finish gives them.
    void convert(const int16_t* in, size_t count, std::vector<int16_t>& out);
    void finish(std::vector<int16_t>& out);
    // Forgets the samples held back, as after a seek.
    void clear();

    // 1, or 2 for pairs.
    size_t channelCount() const { return channels; }
    // Samples that passed full scale and were clipped, so far.
    uint64_t clipped() const { return clips; }

    // The number of output samples for count input samples, rounded to the nearest.
    static uint64_t outputCount(uint64_t count, int inputRate, int outputRate);

private:
    void putScaled(const float* in, size_t count, float scale, std::vector<int16_t>& out);

    soxr_t resampler = nullptr;
    std::atomic<bool> gained{false};
    std::atomic<float> factor{1};
    std::vector<float> scratch;
    size_t channels = 1;
    uint64_t clips = 0;
};

// Converted samples for a device that asks for a number of them at a time: it pulls as many
// input samples from source as the conversion needs. Its buffers reach their size in the first
// pulls and keep it. When jumps gives another count (the source loaded or sought), what is held
// from before is dropped.
class ConvertingPull {
public:
    using Source = std::function<void(int16_t* samples, int count)>;
    using Jumps = std::function<unsigned()>;
    ConvertingPull(SampleConverter& converter, Source source, Jumps jumps)
        : converter(converter), source(std::move(source)), jumps(std::move(jumps)) {}
    void pull(int16_t* samples, int count);

private:
    SampleConverter& converter;
    Source source;
    Jumps jumps;
    unsigned seen = 0;
    std::vector<int16_t> input, ready;
    size_t taken = 0; // samples of ready already given out
};

#endif

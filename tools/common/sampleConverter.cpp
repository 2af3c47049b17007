/*
 * Changes the rate and level of 16-bit samples, and feeds a device that asks for a fixed number at
 * a time. Call init first; convert then runs samples through soxr, or just to float when the rates
 * are equal, and putScaled applies the gain, rounds, clips and appends. finish drains what soxr
 * holds at the end. ConvertingPull calls convert in blocks and keeps the surplus for its next
 * pull.
 */
#include "sampleConverter.h"

#include <algorithm>
#include <cmath>

#include "commands.h"
#if YMTOOL_SOUND_LIBRARIES
#include "libraries/resampler.h"
#else
namespace {
// Without libsoxr no resampler is ever made; what would use one is never reached.
struct NoResampler {
    static void soxr_delete(soxr_t) {}
    static void soxr_clear(soxr_t) {}
    static void soxr_process(soxr_t, const int16_t*, size_t, size_t*, float*, size_t, size_t*) {}
};
NoResampler resamplerLibrary() { return {}; }
} // namespace
#endif

SampleConverter::~SampleConverter()
{
    if (resampler)
        resamplerLibrary().soxr_delete(resampler);
}

bool SampleConverter::init(int inputRate, int outputRate, double gainDb, std::string& error,
                           int channelCount)
{
    channels = size_t(channelCount);
    // Set before the early return, so that a gain works without a resampler.
    setGain(gainDb);
    if (inputRate == outputRate)
        return true;
#if !YMTOOL_SOUND_LIBRARIES
    error = missingLibrary("--rate", "libsoxr");
    return false;
#else
    soxr_error_t problem = nullptr;
    // Float output leaves the rounding and clipping to putScaled, after the gain, where clips are
    // counted.
    soxr_io_spec_t io = resamplerLibrary().soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = resamplerLibrary().soxr_quality_spec(SOXR_VHQ, 0);
    resampler = resamplerLibrary().soxr_create(inputRate, outputRate, unsigned(channels), &problem, &io, &quality, nullptr);
    if (!resampler) {
        error = std::string("cannot resample: ") + (problem ? problem : "unknown error");
        return false;
    }
    return true;
#endif
}

void SampleConverter::setGain(double gainDb)
{
    gained = gainDb != 0;
    // 6 dB gives a factor of about 1.995. convert and finish load it once per call, so a change
    // takes hold at the next call and not inside a block.
    factor.store(float(std::pow(10.0, gainDb / 20.0)), std::memory_order_relaxed);
}

uint64_t SampleConverter::outputCount(uint64_t count, int inputRate, int outputRate)
{
    // Adding half the divisor rounds to the nearest: 100 samples from 44100 to 48000 are 108.84,
    // which gives 109 where plain division gives 108.
    return (count * uint64_t(outputRate) + uint64_t(inputRate) / 2) / uint64_t(inputRate);
}

void SampleConverter::putScaled(const float* in, size_t count, float scale, std::vector<int16_t>& out)
{
    for (size_t i = 0; i < count; ++i) {
        float v = std::nearbyint(in[i] * scale);
        // Tested as a float, because converting a value out of range to int16_t is undefined. At 6
        // dB, 20000 becomes about 39905 and is clipped to 32767.
        if (v > 32767.0f || v < -32768.0f) {
            ++clips;
            v = v > 0 ? 32767.0f : -32768.0f;
        }
        out.push_back(int16_t(v));
    }
}

void SampleConverter::convert(const int16_t* in, size_t count, std::vector<int16_t>& out)
{
    if (!resampler) {
        scratch.resize(count * channels);
        for (size_t i = 0; i < count * channels; ++i)
            scratch[i] = float(in[i]);
        putScaled(scratch.data(), count * channels, factor.load(std::memory_order_relaxed), out);
        return;
    }
    // libsoxr reads 16-bit samples as fractions of full scale, and counts in frames (a sample
    // of every channel).
    const float scale = 32768.0f * factor.load(std::memory_order_relaxed);
    scratch.resize((count * 5 + 256) * channels);
    // soxr may take only part of the input in one call, so the loop goes on from what it used.
    while (count > 0) {
        size_t used = 0, made = 0;
        resamplerLibrary().soxr_process(resampler, in, count, &used, scratch.data(), scratch.size() / channels, &made);
        putScaled(scratch.data(), made * channels, scale, out);
        in += used * channels;
        count -= used;
    }
}

void SampleConverter::finish(std::vector<int16_t>& out)
{
    if (!resampler)
        return;
    const float scale = 32768.0f * factor.load(std::memory_order_relaxed);
    scratch.resize(4096 * channels);
    for (;;) {
        size_t made = 0;
        // A null input tells soxr that the input has ended; it is then called until it gives
        // nothing more.
        resamplerLibrary().soxr_process(resampler, nullptr, 0, nullptr, scratch.data(), 4096, &made);
        if (made == 0)
            break;
        putScaled(scratch.data(), made * channels, scale, out);
    }
}

void SampleConverter::clear()
{
    if (resampler)
        resamplerLibrary().soxr_clear(resampler);
}

void ConvertingPull::pull(int16_t* samples, int count)
{
    const int inputBlock = 1024;
    const size_t channels = converter.channelCount();
    input.resize(inputBlock * channels);
    // Checked before anything is given out, so that no sample from before a jump is heard after
    // it.
    if (unsigned now = jumps(); now != seen) {
        seen = now;
        converter.clear();
        ready.clear();
        taken = 0;
    }
    const size_t wanted = size_t(count) * channels;
    // The resampler may give little or nothing for its first blocks, so this repeats until there
    // is enough. In mono at an unchanged rate, a pull of 1500 takes two blocks, 2048 samples, and
    // leaves 548 for the next.
    while (ready.size() - taken < wanted) {
        if (taken > 0) {
            ready.erase(ready.begin(), ready.begin() + long(taken));
            taken = 0;
        }
        source(input.data(), inputBlock);
        converter.convert(input.data(), inputBlock, ready);
    }
    std::copy(ready.begin() + long(taken), ready.begin() + long(taken + wanted), samples);
    taken += wanted;
}

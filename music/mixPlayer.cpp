// The digi-mix player: plays the blocks of a "MIX1" song in order, each as many passes in a
// row as its repeat count says, resampling every block from its own replay rate to the output
// with linear interpolation in 20.12 fixed point. No chip is involved.
//
// Positions, lengths and steps are 20.12: bits 31..12 a sample index, bits 11..0 a fraction
// in 4096ths of a sample. The loader (formats/mixFormat.cpp) only hands over blocks that this
// arithmetic can play: 1 to 65,535 blocks, each of 1 to 1,048,575 samples inside the sample
// data, at a replay rate that gives a step of at least 1.
#include "music/YmMusic.h"

#include "chip/outputRate.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Passes of one block are capped at this count, in the block table itself.
const ymu16 maxRepeatCount = 32;


} // namespace

// Clamps every repeat count to 32, then lays out one key per pass in playing order. Each pass
// lasts sampleLength * 1000 / replayFreq ms, truncated once per pass; the duration is the sum.
// Song times are unsigned 32-bit and wrap like every other time of the engine.
void YmMusic::buildMixTimeKeys()
{
    free(mixTimeKeys);
    mixTimeKeys = nullptr;
    mixTimeKeyCount = 0;
    mixDurationMs = 0;
    for (yms32 j = 0; j < mixBlockCount; j++) {
        if (mixBlocks[j].repeatCount >= maxRepeatCount)
            mixBlocks[j].repeatCount = maxRepeatCount;
        mixTimeKeyCount += mixBlocks[j].repeatCount;
    }
    if (mixTimeKeyCount == 0)
        return;
    mixTimeKeys = static_cast<MixTimeKey*>(malloc(size_t(mixTimeKeyCount) * sizeof(MixTimeKey)));
    if (!mixTimeKeys) {
        // Without its table the song still plays; it only cannot seek and reports no duration.
        mixTimeKeyCount = 0;
        return;
    }
    ymu32 t = 0;
    yms32 key = 0;
    for (yms32 j = 0; j < mixBlockCount; j++) {
        const MixBlock& block = mixBlocks[j];
        // A replay rate of 0 never reaches here (the loader refuses it); the guard keeps this
        // function safe on its own.
        const ymu32 passMs = block.replayFreq ? block.sampleLength * 1000u / block.replayFreq : 0;
        for (ymu16 k = 0; k < block.repeatCount; k++) {
            mixTimeKeys[key].timeMs = t;
            mixTimeKeys[key].repeatLeft = ymu16(block.repeatCount - k);
            mixTimeKeys[key].blockIndex = ymu16(j);
            key++;
            t += passMs;
        }
    }
    mixDurationMs = t;
}

namespace {

// Makes a block current; the position keeps only its fraction (the caller sets it otherwise).
void loadMixBlock(YmMusic& m, yms32 index)
{
    const MixBlock& block = m.mixBlocks[index];
    m.mixSamplePtr = m.mixSampleData + block.sampleStart;
    m.mixSampleLength = block.sampleLength << 12;
    m.mixStep = ymu32(block.replayFreq) * 4096u / ymu32(ym::outputRate);
}

} // namespace

// Ends the current pass. A repeat count of 0 leaves 0 passes, so such a block plays once.
void YmMusic::nextMixBlock()
{
    mixRepeatLeft -= 1;
    if (mixRepeatLeft <= 0) {
        mixBlockIndex += 1;
        if (mixBlockIndex >= mixBlockCount || mixBlockIndex < 0) {
            mixBlockIndex = 0;
            if (!loopMode)
                finished = 1;
        }
        mixRepeatLeft = mixBlocks[mixBlockIndex].repeatCount;
    }
    loadMixBlock(*this, mixBlockIndex);
    // The pass ended on a whole sample, so the fraction is the overshoot into the next one.
    mixPos &= 0xFFF;
}

// Writes count samples. Interpolation stays inside the current pass: the last sample of a
// pass is output as it stands, whatever the fraction. Once a song without loop has ended, the
// rest of the request is silence.
void YmMusic::renderMix(ymsample* buffer, yms32 count)
{
    if (finished || mixBlockCount <= 0 || !mixBlocks || !mixSampleData) {
        fillSilence(buffer, count);
        return;
    }
    if (mixBlockIndex == -1) {
        mixRepeatLeft = -1;
        nextMixBlock();
    }
    for (yms32 n = 0; n < count; n++) {
        const ymu32 i = mixPos >> 12;
        const yms32 frac = yms32(mixPos & 0xFFF);
        const yms32 cur = yms32(yms8(mixSamplePtr[i])) * 256;
        const yms32 next =
            (i + 1 < (mixSampleLength >> 12)) ? yms32(yms8(mixSamplePtr[i + 1])) * 256 : cur;
        // The shift rounds toward minus infinity; the result lies in -32,768..32,512.
        buffer[n] = ymsample(cur + (((next - cur) * frac) >> 12));
        // mixPos is below mixSampleLength here; comparing the room left keeps a block of
        // nearly 2^20 samples from wrapping past its end. A wrap keeps the low 12 bits, which
        // is all that nextMixBlock keeps.
        const bool passEnds = mixStep >= mixSampleLength - mixPos;
        mixPos += mixStep;
        if (passEnds) {
            nextMixBlock();
            if (finished) {
                fillSilence(buffer + n + 1, count - n - 1);
                return;
            }
        }
    }
}

// Puts playback at the pass that sounds at timeMs, on the whole sample in proportion to the
// time elapsed in that pass. Times at or past the end, and songs without keys, change nothing.
void YmMusic::seekMix(ymu32 timeMs)
{
    if (timeMs > mixDurationMs || !mixTimeKeys)
        return;
    for (yms32 i = 0; i < mixTimeKeyCount; i++) {
        const MixTimeKey& key = mixTimeKeys[i];
        const ymu32 end = (i + 1 < mixTimeKeyCount) ? mixTimeKeys[i + 1].timeMs : mixDurationMs;
        if (timeMs < key.timeMs || timeMs >= end)
            continue;
        // end > key.timeMs here, so the pass duration divides safely and the index found is
        // below sampleLength.
        const MixBlock& block = mixBlocks[key.blockIndex];
        mixBlockIndex = key.blockIndex;
        loadMixBlock(*this, mixBlockIndex);
        const ymu64 sample =
            ymu64(timeMs - key.timeMs) * block.sampleLength / ymu64(end - key.timeMs);
        mixPos = ymu32(sample) << 12;
        mixRepeatLeft = key.repeatLeft;
        return;
    }
}

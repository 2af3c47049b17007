// The digi-mix player (music/mixPlayer.h) and the time keys of a digi-mix song.
#include "music/mixPlayer.h"

#include <stdlib.h>

#include "chip/outputRate.h"
#include "music/silence.h"

namespace ym {

namespace {

// Passes of one block are capped at this count, in the block table itself.
const ymu16 maxRepeatCount = 32;

// The passes a block plays: its repeat count, and one for a count of 0.
ymu16 passesOf(const MixBlock& block)
{
    return block.repeatCount ? block.repeatCount : 1;
}

// A pass of a block, in milliseconds truncated once per pass.
ymu32 passMsOf(const MixBlock& block)
{
    // A replay rate of 0 never reaches here (the parser refuses it); the guard keeps this
    // function safe on its own.
    return block.replayFreq ? block.sampleLength * 1000u / block.replayFreq : 0;
}

} // namespace

ymu64 mixDurationMs(const Song& song)
{
    ymu64 t = 0;
    for (yms32 j = 0; j < song.mixBlockCount; j++)
        t += ymu64(passMsOf(song.mixBlocks[j])) * passesOf(song.mixBlocks[j]);
    return t;
}

bool buildMixTimeKeys(Song& song)
{
    free(song.mixTimeKeys);
    song.mixTimeKeys = nullptr;
    song.mixTimeKeyCount = 0;
    song.mixDurationMs = 0;
    yms32 keyCount = 0;
    for (yms32 j = 0; j < song.mixBlockCount; j++) {
        MixBlock& block = song.mixBlocks[j];
        if (block.repeatCount >= maxRepeatCount)
            block.repeatCount = maxRepeatCount;
        keyCount += passesOf(block);
    }
    if (keyCount == 0)
        return true;
    MixTimeKey* keys = static_cast<MixTimeKey*>(malloc(size_t(keyCount) * sizeof(MixTimeKey)));
    if (!keys)
        return false;
    ymu32 t = 0;
    yms32 key = 0;
    for (yms32 j = 0; j < song.mixBlockCount; j++) {
        const MixBlock& block = song.mixBlocks[j];
        const ymu32 passMs = passMsOf(block);
        const ymu16 passes = passesOf(block);
        for (ymu16 k = 0; k < passes; k++) {
            keys[key].timeMs = t;
            keys[key].repeatLeft = ymu16(passes - k);
            keys[key].blockIndex = ymu16(j);
            key++;
            t += passMs;
        }
    }
    song.mixTimeKeys = keys;
    song.mixTimeKeyCount = keyCount;
    song.mixDurationMs = t;
    return true;
}

// Makes a block current; the position keeps only its fraction (the caller sets it otherwise).
void MixPlayer::loadBlock(yms32 index)
{
    const MixBlock& block = song->mixBlocks[index];
    mixSamplePtr = song->mixSampleData + block.sampleStart;
    mixSampleLength = block.sampleLength << 12;
    mixStep = mixStepAt(block.replayFreq);
}

// A repeat count of 0 leaves 0 passes, so such a block plays once.
void MixPlayer::nextBlock()
{
    mixRepeatLeft -= 1;
    if (mixRepeatLeft <= 0) {
        mixBlockIndex += 1;
        if (mixBlockIndex >= song->mixBlockCount || mixBlockIndex < 0) {
            mixBlockIndex = 0;
            if (!loop)
                ended = true;
        }
        mixRepeatLeft = song->mixBlocks[mixBlockIndex].repeatCount;
    }
    loadBlock(mixBlockIndex);
    // The pass ended on a whole sample, so the fraction is the overshoot into the next one.
    mixPos &= 0xFFF;
}

// Interpolation stays inside the current pass: the last sample of a pass is output as it
// stands, whatever the fraction.
void MixPlayer::start(const Song& next)
{
    song = &next;
    mixBlockIndex = -1;
    mixPos = 0;
    ended = false;
}

void MixPlayer::render(ymsample* buffer, yms32 count)
{
    renderSamples(buffer, count);
    if (!(voiceMask & 1))
        fillSilence(buffer, count);
}

void MixPlayer::renderSamples(ymsample* buffer, yms32 count)
{
    if (ended || song->mixBlockCount <= 0 || !song->mixBlocks || !song->mixSampleData) {
        fillSilence(buffer, count);
        return;
    }
    if (mixBlockIndex == -1) {
        mixRepeatLeft = -1;
        nextBlock();
    }
    // The pass's values in locals for the loop, so that they stay in registers whatever the
    // compiler makes of the stores into buffer; nextBlock reads and sets the members.
    const ymu8* samples = mixSamplePtr;
    ymu32 pos = mixPos;
    ymu32 step = mixStep;
    ymu32 length = mixSampleLength;
    yms32 n = 0;
    while (n < count) {
        // The samples whose next sample byte lies inside the block and whose advance stays
        // below its end need no test each: a division or two per stretch.
        const ymu32 inner = (length >> 12) > 0 ? ((length >> 12) - 1) << 12 : 0;
        yms32 quiet = 0;
        if (step != 0 && pos < inner) {
            const ymu32 belowEnd = (length - pos - 1) / step;
            const ymu32 belowInner = (inner - pos - 1) / step + 1;
            const ymu32 q = belowEnd < belowInner ? belowEnd : belowInner;
            quiet = q < ymu32(count - n) ? yms32(q) : count - n;
        }
        for (const yms32 stop = n + quiet; n < stop; n++) {
            const ymu32 i = pos >> 12;
            const yms32 cur = yms32(yms8(samples[i])) * 256;
            const yms32 next = yms32(yms8(samples[i + 1])) * 256;
            buffer[n] = ymsample(cur + (((next - cur) * yms32(pos & 0xFFF)) >> 12));
            pos += step;
        }
        if (n >= count)
            break;
        const ymu32 i = pos >> 12;
        const yms32 frac = yms32(pos & 0xFFF);
        const yms32 cur = yms32(yms8(samples[i])) * 256;
        const yms32 next = (i + 1 < (length >> 12)) ? yms32(yms8(samples[i + 1])) * 256 : cur;
        // The shift rounds toward minus infinity; the result lies in -32,768..32,512.
        buffer[n] = ymsample(cur + (((next - cur) * frac) >> 12));
        // pos is below length here; comparing the room left keeps a block of nearly 2^20
        // samples from wrapping past its end. A wrap keeps the low 12 bits, which is all that
        // nextBlock keeps.
        const bool passEnds = step >= length - pos;
        pos += step;
        n++;
        if (passEnds) {
            mixPos = pos;
            nextBlock();
            if (ended) {
                fillSilence(buffer + n, count - n);
                return;
            }
            samples = mixSamplePtr;
            pos = mixPos;
            step = mixStep;
            length = mixSampleLength;
        }
    }
    mixPos = pos;
}

void MixPlayer::place(yms32 index, ymu32 pos, yms32 repeatsLeft)
{
    mixBlockIndex = index;
    loadBlock(index);
    mixPos = pos;
    mixRepeatLeft = repeatsLeft;
}

// On the whole sample in proportion to the time elapsed in the pass. Songs without keys
// change nothing either.
ymu32 MixPlayer::seek(ymu32 timeMs)
{
    if (timeMs > song->mixDurationMs || !song->mixTimeKeys)
        return 0;
    const MixTimeKey* keys = song->mixTimeKeys;
    for (yms32 i = 0; i < song->mixTimeKeyCount; i++) {
        const MixTimeKey& key = keys[i];
        const ymu32 end = (i + 1 < song->mixTimeKeyCount) ? keys[i + 1].timeMs : song->mixDurationMs;
        if (timeMs < key.timeMs || timeMs >= end)
            continue;
        // end > key.timeMs here, so the pass duration divides safely and the index found is
        // below sampleLength.
        const MixBlock& block = song->mixBlocks[key.blockIndex];
        const ymu64 sample =
            ymu64(timeMs - key.timeMs) * block.sampleLength / ymu64(end - key.timeMs);
        place(key.blockIndex, ymu32(sample) << 12, key.repeatLeft);
        return 0;
    }
    return 0;
}

} // namespace ym

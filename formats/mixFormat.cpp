// The "MIX1" digi-mix format: a header, a table of blocks, three texts and the 8-bit samples of
// all blocks (layout below, big-endian). The digi-mix player (music/mixPlayer.cpp) plays what
// this leaves in the music.
//
//   offset       width   content
//   0            4       tag "MIX1"
//   4            8       check string "TuRbInE!" (tested by parseSong)
//   12           4       attribute word: bit 0 set means the samples are signed
//   16           4       size S of the sample data in bytes
//   20           4       number of blocks B
//   24           12 * B  blocks: sampleStart (4), sampleLength (4), repeatCount (2), replayFreq (2)
//   24 + 12 * B          title, author, comment: zero-ended texts
//   after them   S       the samples
//
// The whole file is checked before anything is set, so a refused file leaves the music as the
// unload left it. Besides a file cut short, it refuses blocks the player cannot play: see
// formats/sampleSongMessages.h.
#include "formats/mixFormat.h"

#include <stdlib.h>
#include <string.h>

#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "formats/sampleSongMessages.h"
#include "music/YmMusic.h"

namespace {

const ymu32 mixHeaderBytes = 12;  // tag and check string, before the cursor starts
const ymu32 mixBlockBytes = 12;
const ymu32 maxMixBlocks = 65535;
// A 20.12 position holds sample indexes below 2^20.
const ymu32 maxMixBlockLength = (1u << 20) - 1;
// Below this rate the step (replayFreq * 4096 / 44100) is 0 and a pass never ends.
const ymu32 minMixReplayFreq = 11;

ymu32 be32(const ymu8* p) { return peekBe32(p); }
ymu16 be16(const ymu8* p) { return ymu16((p[0] << 8) | p[1]); }

MixBlock blockAt(const ymu8* record)
{
    MixBlock block;
    block.sampleStart = be32(record);
    block.sampleLength = be32(record + 4);
    block.repeatCount = be16(record + 8);
    block.replayFreq = be16(record + 10);
    return block;
}

// Null when the blocks can be played, otherwise the message that refuses them.
const char* checkMixBlocks(const ymu8* records, ymu32 count, ymu32 sampleBytes)
{
    for (ymu32 j = 0; j < count; j++) {
        const MixBlock block = blockAt(records + j * mixBlockBytes);
        if (block.sampleLength == 0)
            return msgMixEmptyBlock;
        if (block.sampleLength > maxMixBlockLength)
            return msgMixLongBlock;
        if (ymu64(block.sampleStart) + block.sampleLength > sampleBytes)
            return msgMixBlockOutside;
        if (block.replayFreq < minMixReplayFreq)
            return msgMixReplayRate;
    }
    return nullptr;
}

} // namespace

void convertToSigned(ymu8* bytes, yms32 count)
{
    for (yms32 i = 0; i < count; i++)
        bytes[i] ^= 0x80;
}

const char* YmMusic::parseMix()
{
    // Check the whole file first.
    ByteCursor probe(fileBuffer, bufferSize);
    probe.skip(mixHeaderBytes);
    const ymu32 attributeWord = readBe32(probe);
    const ymu32 sampleBytes = readBe32(probe);
    const ymu32 blockCount = readBe32(probe);
    if (!probe.ok()) {
        setLastError(msgTruncated);
        return nullptr;
    }
    if (blockCount == 0) {
        setLastError(msgMixNoBlocks);
        return nullptr;
    }
    if (blockCount > maxMixBlocks) {
        setLastError(msgMixTooManyBlocks);
        return nullptr;
    }
    const ymu8* records = probe.take(ymu64(blockCount) * mixBlockBytes);
    for (int text = 0; text < 3; text++)
        skipString(probe);
    probe.skip(sampleBytes);
    if (!probe.ok()) {
        setLastError(msgTruncated);
        return nullptr;
    }
    if (const char* refusal = checkMixBlocks(records, blockCount, sampleBytes)) {
        setLastError(refusal);
        return nullptr;
    }

    // Then read it into the music.
    ByteCursor cursor(fileBuffer, bufferSize);
    cursor.skip(ymu64(records - fileBuffer) + ymu64(blockCount) * mixBlockBytes);
    songKind = songMix;
    setAttributes(0);
    if (attributeWord & 1)
        setAttributes(attrSignedSamples);
    mixBlockCount = yms32(blockCount);
    mixBlocks = static_cast<MixBlock*>(malloc(size_t(blockCount) * sizeof(MixBlock)));
    if (!mixBlocks) {
        setLastError(msgMallocError);
        return nullptr;
    }
    for (ymu32 j = 0; j < blockCount; j++)
        mixBlocks[j] = blockAt(records + j * mixBlockBytes);
    title = readString(cursor);
    author = readString(cursor);
    comment = readString(cursor);
    // malloc(0) may give null; a song with S = 0 has no block that passed the checks.
    mixSampleData = static_cast<ymu8*>(malloc(sampleBytes));
    if (!title || !author || !comment || !mixSampleData) {
        setLastError(msgMallocError);
        return nullptr;
    }
    memcpy(mixSampleData, cursor.take(sampleBytes), sampleBytes);
    if (!(getAttributes() & attrSignedSamples)) {
        convertToSigned(mixSampleData, yms32(sampleBytes));
        setAttributes(attrSignedSamples);
    }
    setAttributes(getAttributes() | attrSeekable);

    buildMixTimeKeys();
    if (!mixTimeKeys) {
        for (yms32 j = 0; j < mixBlockCount; j++) {
            if (mixBlocks[j].repeatCount) {
                setLastError(msgMallocError);
                return nullptr;
            }
        }
    }
    mixBlockIndex = -1;
    // The first pass starts at the start of its first sample, not at a fraction left over from
    // the previous song.
    mixPos = 0;
    formatName = dupString("MIX1");
    if (!formatName) {
        setLastError(msgMallocError);
        return nullptr;
    }
    return "Digi-Mix driver";
}

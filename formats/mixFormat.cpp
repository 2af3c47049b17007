// The "MIX1" digi-mix format: a header, a table of blocks, three texts and the 8-bit samples of
// all blocks (layout below, big-endian). The digi-mix player (music/mixPlayer.h) plays the
// song this makes.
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
// The whole file is checked before anything is read into the song. Besides a file cut short, it refuses blocks the player cannot play: see
// formats/sampleSongMessages.h.
#include "formats/mixFormat.h"

#include "formats/parseSong.h"

#include <stdlib.h>
#include <string.h>

#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "formats/sampleSongMessages.h"
#include "music/mixPlayer.h"

using namespace ym;

namespace {

const ymu32 mixHeaderBytes = 12;  // tag and check string, before the cursor starts
const ymu32 mixBlockBytes = 12;
const ymu32 maxMixBlocks = 65535;
// A 20.12 position holds sample indexes below 2^20.
const ymu32 maxMixBlockLength = (1u << 20) - 1;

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

namespace ym {

void convertToSigned(ymu8* bytes, yms32 count)
{
    for (yms32 i = 0; i < count; i++)
        bytes[i] ^= 0x80;
}

namespace {

// What the check of a file finds for the read that follows it.
struct MixLayout {
    ymu32 attributeWord;
    ymu32 sampleBytes;
    ymu32 blockCount;
    const ymu8* records;  // the block table, inside the song's buffer
};

// Checks the whole file before anything is read into the song: the header, the block table,
// the texts and the samples all lie inside the file, and every block can be played. Null when
// they do, else the message that refuses the file.
const char* checkMixFile(const Song& song, MixLayout& layout)
{
    ByteCursor probe(song.fileBuffer, song.bufferSize);
    probe.skip(mixHeaderBytes);
    layout.attributeWord = readBe32(probe);
    layout.sampleBytes = readBe32(probe);
    layout.blockCount = readBe32(probe);
    if (!probe.ok())
        return msgTruncated;
    if (layout.blockCount == 0)
        return msgMixNoBlocks;
    if (layout.blockCount > maxMixBlocks)
        return msgMixTooManyBlocks;
    layout.records = probe.take(ymu64(layout.blockCount) * mixBlockBytes);
    for (int text = 0; text < 3; text++)
        skipString(probe);
    probe.skip(layout.sampleBytes);
    if (!probe.ok())
        return msgTruncated;
    return checkMixBlocks(layout.records, layout.blockCount, layout.sampleBytes);
}

// Reads a checked file into the song: the blocks, the texts, the samples made signed, and the
// time keys. Null on success, else the message (only allocations can fail here).
const char* readMixSong(Song& song, const MixLayout& layout)
{
    ByteCursor cursor(song.fileBuffer, song.bufferSize);
    cursor.skip(ymu64(layout.records - song.fileBuffer) + ymu64(layout.blockCount) * mixBlockBytes);
    song.songKind = songMix;
    song.attributes = (layout.attributeWord & 1) ? ymu32(attrSignedSamples) : 0;
    song.fileAttributes = song.attributes;
    song.mixBlockCount = yms32(layout.blockCount);
    song.mixBlocks = static_cast<MixBlock*>(malloc(size_t(layout.blockCount) * sizeof(MixBlock)));
    if (!song.mixBlocks)
        return msgMallocError;
    for (ymu32 j = 0; j < layout.blockCount; j++)
        song.mixBlocks[j] = blockAt(layout.records + j * mixBlockBytes);
    song.title = readString(cursor);
    song.author = readString(cursor);
    song.comment = readString(cursor);
    // malloc(0) may give null; a song with S = 0 has no block that passed the checks.
    const ymu32 sampleBytes = layout.sampleBytes;
    song.mixSampleData = static_cast<ymu8*>(malloc(sampleBytes));
    if (!song.title || !song.author || !song.comment || !song.mixSampleData)
        return msgMallocError;
    memcpy(song.mixSampleData, cursor.take(sampleBytes), sampleBytes);
    if (!(song.attributes & attrSignedSamples)) {
        convertToSigned(song.mixSampleData, yms32(sampleBytes));
        song.attributes = attrSignedSamples;
    }
    song.attributes |= attrSeekable;
    // Every block has at least one pass, so a song that got here has keys to allocate.
    if (!buildMixTimeKeys(song))
        return msgMallocError;
    song.formatName = dupString("MIX1");
    if (!song.formatName)
        return msgMallocError;
    return nullptr;
}

} // namespace

const char* parseMix(Song& song, const char*& error)
{
    MixLayout layout;
    error = checkMixFile(song, layout);
    if (!error)
        error = readMixSong(song, layout);
    return error ? nullptr : "Digi-Mix driver";
}

} // namespace ym

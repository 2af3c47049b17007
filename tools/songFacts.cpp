#include "songFacts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/builtinDrums.h"
#include "formats/fieldReaders.h"
#include "lhaArchive.h"

namespace {

// A std::string must not be built from a null pointer, so null becomes "".
std::string text(const char* s)
{
    return s ? s : "";
}

// The frame a repeat plays from: the frame player loops to the stored frame when it lies
// inside the song, else to frame 0.
uint32_t effectiveLoopFrame(int64_t stored, uint32_t frames)
{
    // Compared as 64-bit signed values, so a negative frame fails the test instead of wrapping.
    // With 100 frames, 99 stays 99, while 100 and -1 give 0.
    return stored >= 0 && stored < int64_t(frames) ? uint32_t(stored) : 0;
}

// The drum records of a "YM5!" or "YM6!" file after the header: a 4-byte size, then the bytes.
void readDrumSizes(ByteCursor& cursor, ymu16 count, SongFacts& facts)
{
    for (ymu16 i = 0; i < count; ++i) {
        ymu32 size = readBe32(cursor);
        if (!cursor.skip(size))
            return;
        facts.drumSizes.push_back(size);
    }
}

// Frames, frame rate, loop frame, chip clock, attributes and drums from the header of a plain
// song; the fields stay empty for a header cut short, and the frame fields for a digi-mix song.
void readFrameFacts(const std::vector<uint8_t>& song, SongFacts& facts)
{
    if (song.size() < 4)
        return;
    auto tag = [&](const char* t) { return std::memcmp(song.data(), t, 4) == 0; };
    ByteCursor cursor(song.data(), yms64(song.size()));
    cursor.skip(12); // tag and check string
    if (tag("YM2!") || tag("YM3!") || tag("YM3b")) {
        // A bare dump of 14-byte frames after the tag; "YM3b" ends with its loop frame, which
        // the player reads as signed.
        uint32_t frames = uint32_t((song.size() - 4) / 14);
        int64_t loop = tag("YM3b") && song.size() >= 8 ? int32_t(readLe32(song.data() + song.size() - 4)) : 0;
        facts.frames = frames;
        facts.frameRate = 50;
        facts.storedLoopFrame = uint32_t(loop);
        facts.loopFrame = effectiveLoopFrame(loop, frames);
        facts.chipClock = 2000000;
        facts.registerFrames = true;
        if (tag("YM2!")) {
            facts.builtinDrums = true;
            for (const BuiltinDrum& d : builtinDrums)
                facts.drumSizes.push_back(d.size);
        }
    } else if (tag("YM5!") || tag("YM6!")) {
        ymu32 frames = readBe32(cursor);
        ymu32 attributes = readBe32(cursor);
        ymu16 drums = readBe16(cursor);
        ymu32 clock = readBe32(cursor);
        ymu16 rate = readBe16(cursor);
        ymu32 loop = readBe32(cursor);
        cursor.skip(readBe16(cursor)); // additional data
        if (cursor.ok()) {
            facts.frames = frames;
            facts.frameRate = rate;
            facts.storedLoopFrame = loop;
            facts.loopFrame = effectiveLoopFrame(yms32(loop), frames);
            facts.chipClock = clock;
            facts.registerFrames = true;
            facts.attributes = attributes;
            readDrumSizes(cursor, drums, facts);
        }
    } else if (tag("YMT1") || tag("YMT2")) {
        cursor.skip(2); // voices
        ymu16 rate = readBe16(cursor);
        ymu32 frames = readBe32(cursor);
        ymu32 loop = readBe32(cursor);
        cursor.skip(2); // samples
        ymu32 attributes = readBe32(cursor);
        if (cursor.ok()) {
            facts.frames = frames;
            facts.frameRate = rate;
            facts.storedLoopFrame = loop;
            facts.loopFrame = 0;
            facts.attributes = attributes;
        }
    } else if (tag("MIX1")) {
        // The digi-mix word has one bit: bit 0, signed samples.
        ymu32 attributes = readBe32(cursor);
        if (cursor.ok())
            facts.attributes = attributes & 1 ? uint32_t(attributeSignedSamples) : 0u;
    }
}

} // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool failed = std::ferror(f);
    int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = std::strerror(readErrno);
        return false;
    }
    return true;
}

void readMusicFacts(YmMusic* music, SongFacts& facts)
{
    // Zeroed first, so a text the call leaves unset is null and reads as "".
    YmMusicInfo info{};
    ymMusicGetInfo(music, &info);
    facts.title = text(info.title);
    facts.author = text(info.author);
    facts.comment = text(info.comment);
    facts.format = text(info.formatName);
    facts.driver = text(info.driverName);
    facts.durationMs = info.durationMs;
    facts.seekable = ymMusicIsSeekable(music) != 0;
}

bool readFileFacts(const std::vector<uint8_t>& file, SongFacts& facts, std::string& error)
{
    facts.fileSize = file.size();
    facts.packedSize = facts.unpackedSize = file.size();
    std::optional<LhaHeader> header = readLhaHeader(file);
    if (!header) {
        readFrameFacts(file, facts);
        return true;
    }
    facts.archived = true;
    facts.packedSize = header->packedSize;
    facts.unpackedSize = header->unpackedSize;
    std::vector<uint8_t> song;
    if (!unpackLhaMember(file, *header, false, song, error))
        return false;
    readFrameFacts(song, facts);
    return true;
}

std::vector<std::string> attributeNames(const SongFacts& facts)
{
    std::vector<std::string> names;
    if (!facts.attributes)
        return names;
    if (*facts.attributes & attributeInterleaved)
        names.push_back("interleaved");
    if (*facts.attributes & attributeSignedSamples)
        names.push_back("signed samples");
    if (*facts.attributes & attributeFourBitDrums)
        names.push_back("4-bit drums");
    return names;
}

uint64_t loopedLengthMs(const SongFacts& facts, int repeats)
{
    uint64_t passes = uint64_t(repeats) + 1;
    // The rate is read only when registerFrames is true; a rate of 0 falls back to whole passes
    // instead of dividing by zero.
    if (!facts.registerFrames || !*facts.frameRate)
        return passes * facts.durationMs;
    uint64_t intro = *facts.loopFrame;
    // The loop frame is 0 or below the frame count, so the subtraction cannot wrap. With 1000
    // frames at 50 per second, loop frame 200 and 2 repeats: 200 + 3 * 800 = 2600 frames, or 52000
    // ms.
    uint64_t frames = intro + passes * (*facts.frames - intro);
    return frames * 1000 / *facts.frameRate;
}

#include "songFacts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/fieldReaders.h"
#include "lhaArchive.h"

namespace {

std::string text(const char* s)
{
    return s ? s : "";
}

// Frames, frame rate and loop frame from the header of a plain song; the fields stay empty
// for a digi-mix song and for a header cut short.
void readFrameFacts(const std::vector<uint8_t>& song, SongFacts& facts)
{
    if (song.size() < 4)
        return;
    auto tag = [&](const char* t) { return std::memcmp(song.data(), t, 4) == 0; };
    ByteCursor cursor(song.data(), yms64(song.size()));
    cursor.skip(12); // tag and check string
    if (tag("YM2!") || tag("YM3!") || tag("YM3b")) {
        // A bare dump of 14-byte frames after the tag; "YM3b" ends with its loop frame.
        facts.frames = uint32_t((song.size() - 4) / 14);
        facts.frameRate = 50;
        facts.loopFrame = tag("YM3b") && song.size() >= 8 ? readLe32(song.data() + song.size() - 4) : 0;
    } else if (tag("YM5!") || tag("YM6!")) {
        ymu32 frames = readBe32(cursor);
        cursor.skip(4 + 2 + 4); // attributes, drum count, chip clock
        ymu16 rate = readBe16(cursor);
        ymu32 loop = readBe32(cursor);
        if (cursor.ok()) {
            facts.frames = frames;
            facts.frameRate = rate;
            facts.loopFrame = loop;
        }
    } else if (tag("YMT1") || tag("YMT2")) {
        cursor.skip(2); // voices
        ymu16 rate = readBe16(cursor);
        ymu32 frames = readBe32(cursor);
        ymu32 loop = readBe32(cursor);
        if (cursor.ok()) {
            facts.frames = frames;
            facts.frameRate = rate;
            facts.loopFrame = loop;
        }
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

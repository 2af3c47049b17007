// The song layer (songs/), in-process: what a file holds, what a song is, the text rule, the
// content hash and playing in time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "songs/lhaArchive.h"
#include "songs/sha256.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"
#include "songs/songText.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes registerSong(const std::string& title, int frames, uint32_t loopFrame = 0, uint16_t rate = 50)
{
    RegisterSong s;
    s.format = RegisterFormat::ym6;
    s.title = title;
    s.loopStartFrame = loopFrame;
    s.frameRate = rate;
    s.frames.assign(size_t(frames) * frameBytes(s.format), 0);
    for (int f = 0; f < frames; f++) {
        s.frames[size_t(f) * 16 + 0] = uint8_t(f * 7);
        s.frames[size_t(f) * 16 + 7] = 0x3e;
        s.frames[size_t(f) * 16 + 8] = 15;
    }
    return writeRegisterSong(s);
}

TEST(SongText, ValidUtf8IsKeptAndTheRestReadAsLatin1)
{
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "Tune", true},
        {"two bytes", "caf\xc3\xa9", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"valid four bytes, U+1F3B5", "\xf0\x9f\x8e\xb5", true},
        {"largest, U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"overlong four bytes", "\xf0\x80\x80\xaf", false},
        {"surrogate U+D800", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"truncated", "ab\xe2\x82", false},
        {"lone continuation", "\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(songTextToUtf8(c.text), c.text) << c.what;
        }
    }
    EXPECT_EQ(songTextToUtf8("\xed\xa0\x80"), "\xc3\xad\xc2\xa0\xc2\x80");
    EXPECT_EQ(songTextToUtf8("caf\xe9"), "caf\xc3\xa9");
}

TEST(Sha256, StandardVectors)
{
    auto hex = [](const std::string& s) {
        return hexText(sha256(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    };
    EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(FileSongs, ArchivesOfEveryLevelAndMethod)
{
    for (int level = 0; level <= 2; level++) {
        for (int method = 5; method <= 7; method++) {
            const std::string name = "lha/jlha-l" + std::to_string(level) + "-lh" + std::to_string(method) + "-members.lzh";
            FileSongs file = readFileSongs(readFileBytes(testDataPath(name)));
            SCOPED_TRACE(name);
            EXPECT_EQ(file.error, "");
            ASSERT_EQ(file.songs.size(), 2u);  // the text beside them is left out
            EXPECT_EQ(file.songs[0].member, "songs/effects.ym");
            EXPECT_EQ(file.songs[1].member, "songs/tune.ym");
            EXPECT_EQ(file.songs[0].level, level);
            EXPECT_EQ(file.songs[0].bytes, readFileBytes(testDataPath("lha/jlha-l0-ym6-effects.unpacked")));
            SongFacts facts;
            std::string error;
            ASSERT_TRUE(describeSong(file.songs[1], name, file.fileSize, facts, error)) << error;
            EXPECT_EQ(facts.archiveLevel, level);
            EXPECT_EQ(facts.member, "songs/tune.ym");
        }
    }
}

TEST(SongPlayback, PositionAndExactSeek)
{
    SongPlayback p;
    std::string error;
    ASSERT_TRUE(p.load(registerSong("t", 100), "t.ym", error)) << error;
    std::vector<int16_t> all(size_t(p.facts().durationSamples));
    ASSERT_EQ(p.render(all.data(), uint32_t(all.size())), all.size());
    EXPECT_TRUE(p.ended());
    ASSERT_TRUE(p.seekTo(30000));
    EXPECT_EQ(p.position(), 30000u);
    std::vector<int16_t> after(1000);
    ASSERT_EQ(p.render(after.data(), 1000), 1000u);
    EXPECT_EQ(p.position(), 31000u);
}

} // namespace

// Ownership across loads: a music releases every buffer of its song exactly once, on the next
// load attempt or on destruction, whatever kind of song it held and however the next load ends.
//
// In every build the tests check what a load leaves owned. Under AddressSanitizer (the asan
// preset) a double free stops the test at once, and LeakSanitizer is asked after each case
// whether anything the case allocated became unreachable, so a leak is pinned to its case.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "music/YmMusic.h"
#include "support/songKinds.h"

using namespace ym;

namespace {

// One song of every kind that owns something different: frames only, drums and texts, the
// digi-mix tables, tracker samples, and an archive whose block is replaced by the unpacked song.
std::vector<SongCase> everyKind()
{
    std::vector<SongCase> songs = everyRawKind();
    songs.push_back({"archived YM6!", archived(registerSong(RegisterFormat::ym6, true))});
    songs.push_back({"archived MIX1", archived(mixSong())});
    songs.push_back({"archived YMT2", archived(trackerSong(true))});
    return songs;
}

bool load(YmMusic* music, const Bytes& bytes)
{
    return ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size())) == 1;
}

void play(YmMusic* music)
{
    static int16_t buffer[2000];
    ymMusicCompute(music, buffer, 2000);
    ymMusicSeek(music, 10);
    ymMusicCompute(music, buffer, 2000);
}

// Nothing of any song is owned any more.
void expectOwnsNothing(const YmMusic& music)
{
    EXPECT_EQ(music.isReady(), 0);
    EXPECT_EQ(music.getSong().fileBuffer, nullptr);
    EXPECT_EQ(music.getSong().drums, nullptr);
    EXPECT_EQ(music.getSong().mixBlocks, nullptr);
    EXPECT_EQ(music.getSong().mixSampleData, nullptr);
    EXPECT_EQ(music.getSong().mixTimeKeys, nullptr);
    EXPECT_EQ(music.getSong().title, nullptr);
    EXPECT_EQ(music.getSong().author, nullptr);
    EXPECT_EQ(music.getSong().comment, nullptr);
    EXPECT_EQ(music.getSong().formatName, nullptr);
    EXPECT_EQ(music.getSong().driverName, nullptr);
}

// The owned buffers the kind of song in the music must have, and none of the other kinds'.
void expectOwnsOnlyItsOwn(const YmMusic& music)
{
    ASSERT_EQ(music.isReady(), 1);
    EXPECT_NE(music.getSong().fileBuffer, nullptr);
    EXPECT_NE(music.getSong().title, nullptr);
    EXPECT_NE(music.getSong().driverName, nullptr);
    bool mix = isMixKind(music.getSong().songKind);
    EXPECT_EQ(mix, music.getSong().mixBlocks != nullptr);
    EXPECT_EQ(mix, music.getSong().mixSampleData != nullptr);
    EXPECT_EQ(mix, music.getSong().mixTimeKeys != nullptr);
    if (music.getSong().drumCount == 0) {
        EXPECT_EQ(music.getSong().drums, nullptr);
    }
}

} // namespace

TEST(Lifecycle, DestroyReleasesEverySongKind)
{
    for (const SongCase& song : everyKind()) {
        SCOPED_TRACE(song.name);
        YmMusic* music = ymMusicCreate();
        ASSERT_NE(music, nullptr);
        ASSERT_TRUE(load(music, song.bytes)) << ymMusicGetLastError(music);
        expectOwnsOnlyItsOwn(*music);
        play(music);
        ymMusicDestroy(music);
        expectNoLeak();
    }
}

// Every kind followed by every kind, in one music: each load releases the whole previous song,
// so the music never holds the tables of a kind it no longer plays.
TEST(Lifecycle, LoadAfterLoadReleasesThePreviousSong)
{
    std::vector<SongCase> songs = everyKind();
    YmMusic* music = ymMusicCreate();
    for (const SongCase& first : songs) {
        for (const SongCase& second : songs) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            ASSERT_TRUE(load(music, first.bytes)) << ymMusicGetLastError(music);
            play(music);
            ASSERT_TRUE(load(music, second.bytes)) << ymMusicGetLastError(music);
            expectOwnsOnlyItsOwn(*music);
            play(music);
        }
    }
    ymMusicDestroy(music);
    expectNoLeak();
}

// Loads that fail before any field of the new song is set, after a good song of every kind:
// the good song is gone entirely and the music renders silence.
TEST(Lifecycle, FailedLoadAfterAGoodOneLeavesNothing)
{
    Bytes ym4 = {'Y', 'M', '4', '!', 'T', 'u', 'R', 'b', 'I', 'n', 'E', '!', 0, 0, 0, 0};
    Bytes badCheck = registerSong(RegisterFormat::ym6, true);
    badCheck[6] = 'x';
    Bytes levelOne = archived(mixSong());
    levelOne[20] = 1;
    Bytes unknown = {'Y', 'M', '9', '!', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Failure {
        const char* name;
        Bytes bytes;
    };
    const Failure failures[] = {
        {"unknown tag", unknown},
        {"YM4!", ym4},
        {"damaged check string", badCheck},
        {"archive header level 1", levelOne},
    };
    for (const Failure& failure : failures) {
        for (const SongCase& good : everyKind()) {
            SCOPED_TRACE(std::string(good.name) + " then " + failure.name);
            YmMusic* music = ymMusicCreate();
            ASSERT_TRUE(load(music, good.bytes)) << ymMusicGetLastError(music);
            play(music);
            EXPECT_FALSE(load(music, failure.bytes));
            EXPECT_STRNE(ymMusicGetLastError(music), "");
            expectOwnsNothing(*music);
            int16_t buffer[64];
            memset(buffer, 0x55, sizeof(buffer));
            ymMusicCompute(music, buffer, 64);
            for (int16_t s : buffer)
                ASSERT_EQ(s, 0);
            ymMusicDestroy(music);
            expectNoLeak();
        }
    }
}

// Loads that fail part-way through a song: cut short in its frames, drums, texts, blocks or
// samples, or an archive whose packed data cannot be unpacked. Whatever the failing parse had
// already copied stays owned until the next load or destruction, which must release it; the
// next good load must find nothing of the failed attempt.
TEST(Lifecycle, FailedLoadMidSongIsReleasedByTheNextLoadAndByDestroy)
{
    std::vector<SongCase> cut;
    for (const SongCase& song : everyKind()) {
        if (song.bytes.size() < 40)
            continue;
        // Cut in the middle (inside the drums, texts, blocks or samples of the small songs) and
        // just before the end (inside the frames), so that parses fail after some copies.
        for (size_t keep : {song.bytes.size() / 2, song.bytes.size() - 3})
            cut.push_back({song.name, Bytes(song.bytes.begin(), song.bytes.begin() + long(keep))});
    }
    Bytes badStream = archived(registerSong(RegisterFormat::ym6, true));
    // A block header whose code-length count announces more lengths than the code has.
    badStream[24 + badStream[21] + 2] = 0xFF;
    badStream[24 + badStream[21] + 3] = 0xFF;
    cut.push_back({"undecodable archive", badStream});

    Bytes good = registerSong(RegisterFormat::ym5, true);
    for (const SongCase& broken : cut) {
        SCOPED_TRACE(std::string("cut ") + broken.name + ", " +
                     std::to_string(broken.bytes.size()) + " bytes");
        YmMusic* music = ymMusicCreate();
        ASSERT_TRUE(load(music, good));
        load(music, broken.bytes);  // fails or, for a cut in the frames' padding, may succeed
        if (!music->isReady()) {
            EXPECT_EQ(music->getSong().fileBuffer, nullptr);
            EXPECT_STRNE(ymMusicGetLastError(music), "");
        }
        ASSERT_TRUE(load(music, good)) << ymMusicGetLastError(music);
        play(music);
        ymMusicDestroy(music);
        expectNoLeak();
    }
}

// A file that cannot be opened fails after the previous song is unloaded.
TEST(Lifecycle, MissingFileAfterAGoodSongLeavesNothing)
{
    YmMusic* music = ymMusicCreate();
    ASSERT_TRUE(load(music, registerSong(RegisterFormat::ym6, true)));
    EXPECT_EQ(ymMusicLoad(music, "/nonexistent/dir/song.ym"), 0);
    EXPECT_STREQ(ymMusicGetLastError(music), "File not Found");
    expectOwnsNothing(*music);
    ymMusicDestroy(music);
    expectNoLeak();
}

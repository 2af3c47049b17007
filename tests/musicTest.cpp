// The music object's states and transitions, on songs it adopts without a load.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "music/YmMusic.h"
#include "chip/outputRate.h"

using namespace ym;

namespace {

// Each test builds a fresh music object, writes its public fields by hand in place of a parse,
// runs a transition or query, and checks both what changed and what had to stay. The play state
// (ready, paused, finished, loopMode) sits on the object, the buffers and their description in its
// song, and the positions in the two players, so one transition can touch all three. Buffers given
// to the song come from malloc or calloc, because unload hands them back.
std::unique_ptr<YmMusic> newMusic()
{
    return std::make_unique<YmMusic>();
}

// A "YM6!" song of frameCount silent frames at 50 frames per second, in a buffer of its own.
ym::Song framesSong(yms32 frameCount)
{
    ym::Song song;
    song.songKind = songYm6;
    song.frameCount = frameCount;
    song.frameRate = 50;
    song.frameSize = 16;
    song.bufferSize = frameCount * 16;
    song.fileBuffer = static_cast<ymu8*>(calloc(size_t(frameCount) * 16, 1));
    song.frameData = song.fileBuffer;
    return song;
}

// The heap copy gives the song a text it can own; a string literal could not be released. The
// extra byte holds the terminating zero.
char* ownedText(const char* text)
{
    char* copy = static_cast<char*>(malloc(strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

} // namespace

TEST(MusicObject, StartsEmptyPausedAndNotSeekable)
{
    auto m = newMusic();
    EXPECT_EQ(m->isReady(), 0);
    EXPECT_EQ(m->isPaused(), 1);
    EXPECT_FALSE(m->isFinished());
    EXPECT_EQ(m->getFramePlayer().position(), 0);
    EXPECT_EQ(m->getMixPlayer().blockIndex(), -1);
    EXPECT_EQ(m->getFramePlayer().samplesIntoFrame(), 0);
    EXPECT_EQ(m->getLoopMode(), 0);
    EXPECT_STREQ(m->getLastError(), "");
    EXPECT_EQ(m->isSeekable(), 0u);
    EXPECT_EQ(m->getSong().fileBuffer, nullptr);
    EXPECT_EQ(m->getSong().drums, nullptr);
    EXPECT_EQ(m->getSong().title, nullptr);
    // The chip is built at 2 MHz; everything renders at the one output rate.
    EXPECT_EQ(m->getChip().snapshot().internalClock, 2000000u);
    EXPECT_EQ(m->getChip().snapshot().lowpassOn, 1);
    EXPECT_EQ(ym::outputRate, 44100);
}

TEST(MusicObject, StopPausesAndRewindsButKeepsFinishedAndFramePhase)
{
    // A register song of 3 frames played to its end and 300 samples into the frame after.
    auto m = newMusic();
    m->adopt(framesSong(3));
    std::vector<ymsample> out(4 * 882 + 300);
    m->compute(out.data(), yms32(out.size()));
    ASSERT_TRUE(m->isFinished());
    ASSERT_EQ(m->getFramePlayer().position(), 3);
    ASSERT_EQ(m->getFramePlayer().samplesIntoFrame(), 300);
    m->stop();
    EXPECT_EQ(m->isPaused(), 1);
    EXPECT_EQ(m->getFramePlayer().position(), 0);
    EXPECT_TRUE(m->isFinished());
    EXPECT_EQ(m->getFramePlayer().samplesIntoFrame(), 300);
    m->play();
    EXPECT_EQ(m->isPaused(), 0);
    EXPECT_TRUE(m->isFinished()); // play does not revive a finished song
    m->pause();
    EXPECT_EQ(m->isPaused(), 1);

    // A digi-mix block current, and back before the first block.
    ym::Song mix;
    mix.songKind = songMix;
    mix.mixBlockCount = 1;
    mix.mixBlocks = static_cast<MixBlock*>(calloc(1, sizeof(MixBlock)));
    mix.mixBlocks[0].sampleLength = 1;
    mix.mixSampleData = static_cast<ymu8*>(calloc(1, 1));
    m->adopt(std::move(mix));
    m->compute(out.data(), 300);
    ASSERT_EQ(m->getMixPlayer().blockIndex(), 0);
    m->stop();
    EXPECT_EQ(m->getMixPlayer().blockIndex(), -1);
}

// A load attempt first unloads the song before: every owned buffer goes back exactly once (the
// sanitizer builds catch a leak or a double free); the describing fields stay for the next
// parse to overwrite.
TEST(MusicObject, AFailedLoadReleasesTheSongAndKeepsItsDescription)
{
    auto m = newMusic();
    ym::Song song = framesSong(4);
    song.title = ownedText("t");
    song.author = ownedText("a");
    song.comment = ownedText("c");
    song.formatName = ownedText("YM 6");
    song.driverName = ownedText("YM-Chip driver");
    song.drumCount = 2;
    song.drums = static_cast<DrumSample*>(calloc(2, sizeof(DrumSample)));
    song.drums[0].size = 10;
    song.drums[0].data = static_cast<ymu8*>(malloc(10));
    song.mixBlocks = static_cast<MixBlock*>(calloc(1, sizeof(MixBlock)));
    song.mixSampleData = static_cast<ymu8*>(malloc(8));
    song.mixTimeKeys = static_cast<MixTimeKey*>(calloc(1, sizeof(MixTimeKey)));
    m->adopt(std::move(song));
    std::vector<ymsample> out(5 * 882);
    m->compute(out.data(), yms32(out.size()));
    ASSERT_TRUE(m->isFinished());
    m->setLoopMode(1);

    EXPECT_EQ(m->loadMemory(nullptr, 0), 0);
    EXPECT_EQ(m->isReady(), 0);
    EXPECT_EQ(m->isPaused(), 1);
    EXPECT_FALSE(m->isFinished());
    EXPECT_EQ(m->getSong().title, nullptr);
    EXPECT_EQ(m->getSong().driverName, nullptr);
    EXPECT_EQ(m->getSong().fileBuffer, nullptr);
    EXPECT_EQ(m->getSong().drums, nullptr);
    EXPECT_EQ(m->getSong().drumCount, 0);
    EXPECT_EQ(m->getSong().mixBlocks, nullptr);
    EXPECT_EQ(m->getSong().mixSampleData, nullptr);
    EXPECT_EQ(m->getSong().mixTimeKeys, nullptr);
    EXPECT_EQ(m->getSong().songKind, songYm6);
    EXPECT_EQ(m->getSong().frameCount, 4);
    EXPECT_EQ(m->getSong().frameRate, 50);
    EXPECT_EQ(m->getLoopMode(), 1);
    EXPECT_STREQ(m->getLastError(), "Invalid memory block !");
    EXPECT_EQ(m->loadMemory(nullptr, 0), 0);  // a second attempt finds nothing to release
    EXPECT_EQ(m->getSong().frameCount, 4);
}


// The music object's fields, states and transitions, without loading a song.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "music/YmMusic.h"
#include "chip/outputRate.h"

using namespace ym;

namespace {

std::unique_ptr<YmMusic> newMusic()
{
    return std::make_unique<YmMusic>();
}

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
    EXPECT_EQ(m->ready, 0);
    EXPECT_EQ(m->paused, 1);
    EXPECT_EQ(m->finished, 0);
    EXPECT_EQ(m->framePlayer.position(), 0);
    EXPECT_EQ(m->mixPlayer.blockIndex(), -1);
    EXPECT_EQ(m->framePlayer.samplesIntoFrame(), 0);
    EXPECT_EQ(m->loopMode, 0);
    EXPECT_STREQ(m->getLastError(), "");
    EXPECT_EQ(m->isSeekable(), 0u);
    EXPECT_EQ(m->song.fileBuffer, nullptr);
    EXPECT_EQ(m->song.drums, nullptr);
    EXPECT_EQ(m->song.title, nullptr);
    // The chip is built at 2 MHz; everything renders at the one output rate.
    EXPECT_EQ(m->chip.snapshot().internalClock, 2000000u);
    EXPECT_EQ(m->chip.snapshot().lowpassOn, 1);
    EXPECT_EQ(ym::outputRate, 44100);
}

TEST(MusicObject, StopPausesAndRewindsButKeepsFinishedAndFramePhase)
{
    auto m = newMusic();
    // 300 samples into a frame of a 50 Hz song, and a digi-mix block current.
    ym::Song frames;
    frames.frameRate = 50;
    std::vector<ymsample> out(300);
    m->framePlayer.render(m->chip, frames, 0, m->finished, out.data(), 300);
    ym::Song mix;
    mix.mixBlockCount = 1;
    mix.mixBlocks = static_cast<MixBlock*>(calloc(1, sizeof(MixBlock)));
    mix.mixBlocks[0].sampleLength = 1;
    m->mixPlayer.place(mix, 0, 0, 1);
    m->ready = 1;
    m->paused = 0;
    m->finished = 1;
    m->framePlayer.setPosition(57);
    ASSERT_EQ(m->framePlayer.samplesIntoFrame(), 300);
    ASSERT_EQ(m->mixPlayer.blockIndex(), 0);
    m->stop();
    EXPECT_EQ(m->paused, 1);
    EXPECT_EQ(m->framePlayer.position(), 0);
    EXPECT_EQ(m->mixPlayer.blockIndex(), -1);
    EXPECT_EQ(m->finished, 1);
    EXPECT_EQ(m->framePlayer.samplesIntoFrame(), 300);
    m->play();
    EXPECT_EQ(m->paused, 0);
    EXPECT_EQ(m->finished, 1); // play does not revive a finished song
    m->pause();
    EXPECT_EQ(m->paused, 1);
}

// Every owned buffer goes back exactly once (the sanitizer builds catch a leak or a double
// free); the describing fields stay for the next parse to overwrite.
TEST(MusicObject, UnloadReleasesTheSongAndKeepsItsDescription)
{
    auto m = newMusic();
    m->song.title = ownedText("t");
    m->song.author = ownedText("a");
    m->song.comment = ownedText("c");
    m->song.formatName = ownedText("YM 6");
    m->song.driverName = ownedText("YM-Chip driver");
    m->song.fileBuffer = static_cast<ymu8*>(malloc(64));
    m->song.frameData = m->song.fileBuffer;
    m->song.drumCount = 2;
    m->song.drums = static_cast<DrumSample*>(calloc(2, sizeof(DrumSample)));
    m->song.drums[0].size = 10;
    m->song.drums[0].data = static_cast<ymu8*>(malloc(10));
    m->song.mixBlocks = static_cast<MixBlock*>(calloc(1, sizeof(MixBlock)));
    m->song.mixSampleData = static_cast<ymu8*>(malloc(8));
    m->song.mixTimeKeys = static_cast<MixTimeKey*>(calloc(1, sizeof(MixTimeKey)));
    m->song.songKind = songYm6;
    m->song.frameCount = 4;
    m->song.frameRate = 50;
    m->ready = 1;
    m->paused = 0;
    m->finished = 1;
    m->loopMode = 1;
    m->setLastError("previous");

    m->unload();
    EXPECT_EQ(m->ready, 0);
    EXPECT_EQ(m->paused, 1);
    EXPECT_EQ(m->finished, 0);
    EXPECT_EQ(m->song.title, nullptr);
    EXPECT_EQ(m->song.driverName, nullptr);
    EXPECT_EQ(m->song.fileBuffer, nullptr);
    EXPECT_EQ(m->song.drums, nullptr);
    EXPECT_EQ(m->song.drumCount, 0);
    EXPECT_EQ(m->song.mixBlocks, nullptr);
    EXPECT_EQ(m->song.mixSampleData, nullptr);
    EXPECT_EQ(m->song.mixTimeKeys, nullptr);
    EXPECT_EQ(m->song.songKind, songYm6);
    EXPECT_EQ(m->song.frameCount, 4);
    EXPECT_EQ(m->song.frameRate, 50);
    EXPECT_EQ(m->loopMode, 1);
    EXPECT_STREQ(m->getLastError(), "previous");
    m->unload(); // a second unload finds nothing to release
}


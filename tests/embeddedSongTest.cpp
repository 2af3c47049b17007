// The built-in song: the committed archive, what the interface reports of it, and the musical
// promises its composer makes (length, seamless loop, the chip's effects all in use).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"
#include "data/embeddedSongComposer.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

using Layout = EmbeddedSongLayout;

// The archive file is the middle term: a fresh pack must equal it, and so must the linked array. A
// change to the composer therefore fails here until the archive is regenerated.
TEST(EmbeddedSong, CommittedArchiveIsWhatTheGeneratorMakesAndIsLinkedWhole)
{
    std::vector<ymu8> committed = readFileBytes(std::string(YM_SOURCE_DIR) + "/data/embeddedSong.lzh");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(committed == packEmbeddedSong())
        << "data/embeddedSong.lzh is stale: cmake --build BUILD --target regenerateEmbeddedSong";
    // Sizes must match first, since the memcmp below reads committed.size() bytes from the linked
    // array.
    ASSERT_EQ(size_t(embeddedSongSize), committed.size());
    EXPECT_EQ(std::memcmp(embeddedSong, committed.data(), committed.size()), 0);
}

TEST(EmbeddedSong, LoadsAndReportsItsFields)
{
    YmMusic* music = ymMusicCreate();
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(ymMusicLoadMemory(music, embeddedSong, embeddedSongSize), 1) << ymMusicGetLastError(music);
    YmMusicInfo info;
    ymMusicGetInfo(music, &info);
    EXPECT_STREQ(info.title, "Orchard of Glass");
    EXPECT_STREQ(info.author, "The ymmusic developers");
    EXPECT_STREQ(info.comment, embeddedSongComment);
    EXPECT_STREQ(info.formatName, "YM 6");
    EXPECT_STREQ(info.driverName, "YM-Chip driver");
    EXPECT_EQ(info.durationMs, 76800u); // 3840 frames at 50 per second
    // Whole seconds drop the fraction: 76.8 gives 76.
    EXPECT_EQ(info.durationSeconds, 76);
    EXPECT_EQ(ymMusicIsSeekable(music), 1);
    ymMusicDestroy(music);
}

// Frame f's byte r.
struct Frames {
    // Frames lie one after another, frameBytes apart. at() checks no range, so f must stay below
    // frameCount and r below frameBytes.
    std::vector<ymu8> bytes = composeEmbeddedSongFrames();
    ymu8 at(int f, int r) const { return bytes[size_t(f) * Layout::frameBytes + size_t(r)]; }
};

TEST(EmbeddedSong, LastBarRunsIntoTheLoopFrameAsTheBarBeforeItDoes)
{
    Frames frames;
    ASSERT_EQ(frames.bytes.size(), size_t(Layout::frameCount) * Layout::frameBytes);
    EXPECT_GE(Layout::frameCount, 60 * 50) << "at least a minute";
    const size_t barBytes = size_t(Layout::framesPerBar) * Layout::frameBytes;
    // The bar that ends just before the loop frame; loopStartFrame must be at least framesPerBar
    // or the index wraps. Equal bytes mean the loop frame is entered from the same registers on
    // every pass.
    const ymu8* beforeLoop = &frames.bytes[size_t(Layout::loopStartFrame) * Layout::frameBytes - barBytes];
    const ymu8* lastBar = &frames.bytes[frames.bytes.size() - barBytes];
    EXPECT_EQ(std::memcmp(beforeLoop, lastBar, barBytes), 0);
}

TEST(EmbeddedSong, UsesEveryVoiceOfTheChip)
{
    Frames frames;
    int sidFrames = 0, buzzerFrames = 0, noiseFrames = 0, envelopeRestarts = 0, toneFrames[3] = {};
    for (int f = 0; f < Layout::frameCount; ++f) {
        // Slot code bytes 1 and 3: channel in bits 5-4, effect type in bits 7-6.
        for (int code : {frames.at(f, 1), frames.at(f, 3)}) {
            // Channel 0 marks an unused slot. Without this skip its zero type bits would count as
            // a SID frame.
            if ((code & 0x30) == 0)
                continue;
            // Code 0x10 is type 0 on channel 1, 0xD0 is type 3 on the same channel. A frame with
            // one type in both slots counts twice.
            sidFrames += (code >> 6) == 0;
            buzzerFrames += (code >> 6) == 3;
        }
        int mixer = frames.at(f, 7);
        // A clear mixer bit turns the tone on: 0x3E leaves only channel A's. The mask 0x1F keeps
        // bit 4, so envelope-driven levels count as sounding.
        for (int ch = 0; ch < 3; ++ch)
            toneFrames[ch] += !(mixer & (1 << ch)) && (frames.at(f, 8 + ch) & 0x1F) != 0;
        noiseFrames += (mixer & 0x38) != 0x38 && (frames.at(f, 6) & 0x1F) >= 3;
        // 255 means the envelope shape is not written in this frame.
        envelopeRestarts += frames.at(f, 13) != 255;
    }
    EXPECT_GT(sidFrames, 8 * Layout::framesPerBar);    // whole passages, not a few frames
    EXPECT_GT(buzzerFrames, 8 * Layout::framesPerBar);
    EXPECT_GT(noiseFrames, 100);
    EXPECT_GT(envelopeRestarts, 100);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_GT(toneFrames[ch], 20 * Layout::framesPerBar) << "channel " << ch;
}

TEST(EmbeddedSong, NoBarIsSilent)
{
    YmMusic* music = ymMusicCreate();
    ASSERT_EQ(ymMusicLoadMemory(music, embeddedSong, embeddedSongSize), 1);
    // One frame at 50 per second is 882 samples, so each request covers exactly one bar.
    const int samplesPerBar = 882 * Layout::framesPerBar;
    std::vector<ymsample> bar(static_cast<size_t>(samplesPerBar));
    for (int b = 0; b < Layout::barCount; ++b) {
        ymMusicCompute(music, bar.data(), samplesPerBar);
        // Two full-scale squares of 2^30 already overflow 32 bits.
        long long energy = 0;
        for (ymsample s : bar)
            energy += (long long)s * s;
        // Comparing mean squares avoids a root; the division truncates, so the mean must reach
        // 10001.
        EXPECT_GT(energy / samplesPerBar, 100LL * 100) << "bar " << b; // RMS above 100 of 32767
    }
    ymMusicDestroy(music);
}

} // namespace

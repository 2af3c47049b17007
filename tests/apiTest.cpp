// The C interface on a music that holds no song.
#include <gtest/gtest.h>

#include <vector>

#include "api/ymMusic.h"
#include "formats/songWriter.h"

using namespace ym;

TEST(ApiEmptyMusic, RendersSilenceAndReportsNothing)
{
    YmMusic* music = ymMusicCreate();
    ASSERT_NE(music, nullptr);
    // The nonzero prefill makes the zeros below prove that ymMusicCompute wrote all 1000 samples,
    // not that it left the buffer alone.
    std::vector<int16_t> buffer(1000, 0x55);
    EXPECT_EQ(ymMusicCompute(music, buffer.data(), 1000), 1);
    for (int16_t s : buffer)
        ASSERT_EQ(s, 0);
    EXPECT_STREQ(ymMusicGetLastError(music), "");
    EXPECT_EQ(ymMusicIsSeekable(music), 0);
    EXPECT_EQ(ymMusicGetPos(music), 0u);
    EXPECT_EQ(ymMusicSeek(music, 1000), 0u);

    // Deliberately not initialised, so the checks below hold only if ymMusicGetInfo sets these
    // fields even without a song.
    YmMusicInfo info;
    ymMusicGetInfo(music, &info);
    EXPECT_EQ(info.title, nullptr);
    EXPECT_EQ(info.author, nullptr);
    EXPECT_EQ(info.comment, nullptr);
    EXPECT_EQ(info.formatName, nullptr);
    EXPECT_EQ(info.driverName, nullptr);
    EXPECT_EQ(info.durationMs, 0u);
    EXPECT_EQ(info.durationSeconds, 0);
    // Passes by returning: a null info pointer must be tolerated.
    ymMusicGetInfo(music, nullptr);

    ymMusicPlay(music);
    EXPECT_EQ(ymMusicCompute(music, buffer.data(), 1000), 1);
    for (int16_t s : buffer)
        ASSERT_EQ(s, 0);
    ymMusicDestroy(music);
}

TEST(ApiEmptyMusic, NullHandlesAreHandledWhereTheContractSaysSo)
{
    ymMusicDestroy(nullptr);
    // The null check comes before the server is started, so this case needs no sound device.
    EXPECT_EQ(ymMusicSoundServerStart(nullptr), 0);
}

TEST(ApiEmptyMusic, RegisterNumbersOutsideTheChipReadMinusOne)
{
    YmMusic* music = ymMusicCreate();
    EXPECT_EQ(ymMusicGetRegister(music, -1), -1);
    // Registers 0 to 13 are valid, so -1 and 14 are the nearest numbers outside on either side. A
    // fresh music reads 0 at both valid ends, which keeps a real value distinct from the -1 for a
    // bad number.
    EXPECT_EQ(ymMusicGetRegister(music, 14), -1);
    EXPECT_EQ(ymMusicGetRegister(music, 0), 0);
    EXPECT_EQ(ymMusicGetRegister(music, 13), 0);
    ymMusicDestroy(music);
}

// A failed load empties the music but leaves the song before's seekability and duration to
// ymMusicIsSeekable and ymMusicSeek, which report them until the next good load.
TEST(ApiFailedLoad, SeekableAndSeekReportTheSongBefore)
{
    YmMusic* music = ymMusicCreate();
    ASSERT_NE(music, nullptr);
    RegisterSong song;
    song.format = RegisterFormat::ym5;
    song.frames.assign(100 * frameBytes(song.format), 0);  // 2000 ms at 50 frames per second
    std::vector<ymu8> bytes = writeRegisterSong(song);
    ASSERT_EQ(ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size())), 1);
    // The path cannot be opened, so this load fails after the good one and sets up the state the
    // rest of the test looks at.
    EXPECT_EQ(ymMusicLoad(music, "/nonexistent/folder/song.ym"), 0);
    EXPECT_EQ(ymMusicIsSeekable(music), 1);
    EXPECT_EQ(ymMusicSeek(music, 1000), 1000u);
    // The end is exclusive: 1000 lies inside the 2000 ms and is returned as the new position,
    // while 2000 is already past the last frame and gives 0.
    EXPECT_EQ(ymMusicSeek(music, 2000), 0u);
    std::vector<int16_t> buffer(1000, 0x55);
    ymMusicPlay(music);
    EXPECT_EQ(ymMusicCompute(music, buffer.data(), 1000), 1);
    // Silence despite the successful seek shows that the song itself is gone and only its
    // seekability and duration remain.
    EXPECT_EQ(buffer, std::vector<int16_t>(1000, 0));
    ymMusicDestroy(music);
}

// Sample computation, frame timing, position and seek.
//
// Frame timing is watched in two ways: through framePos and samplesIntoFrame after each
// request, and in the rendered sound of a song whose frames switch channel A between volume
// 15 and 0 with the low-pass filter off, where every frame step shows as a jump of about
// 10,900 between two samples (within a frame the DC adjuster moves the output by at most ~21).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "support/registerSongs.h"

using namespace ym;

namespace {

// A song whose even frames play channel A at volume 15 and odd frames at 0, tone and noise off.
RegisterSong alternatingSong(RegisterFormat format, size_t frames, ymu16 rate = 50)
{
    RegisterSong song = blankSong(format, frames);
    song.frameRate = rate;
    for (size_t f = 0; f < frames; f++)
        setFrameBytes(song, f, {{7, 0x3F}, {8, ymu8(f % 2 ? 0 : 15)}, {13, 255}});
    return song;
}

// Start sample of every frame in out, found from the jumps; frame 0 starts at 0.
std::vector<size_t> frameStarts(const std::vector<ymsample>& out)
{
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < out.size(); i++)
        if (abs(out[i] - out[i - 1]) > 5000)
            starts.push_back(i);
    return starts;
}

const ymsample marker = 0x1234;

} // namespace

// ---------------------------------------------------------------------------------------------
// Silence

TEST(ComputeSilence, EmptyPausedAndFinishedMusicsWriteZerosWithTheirResult)
{
    struct Case {
        const char* what;
        int state;  // 0 empty, 1 paused, 2 finished
        yms32 result;
    };
    for (const Case& c : {Case{"empty", 0, 1}, Case{"paused", 1, 1}, Case{"finished", 2, 0}}) {
        SCOPED_TRACE(c.what);
        auto music = c.state == 0 ? newMusic() : loadedMusic(alternatingSong(RegisterFormat::ym3, 10));
        if (c.state == 1)
            music->pause();
        if (c.state == 2) {
            std::vector<ymsample> song(11 * 882);
            music->compute(song.data(), yms32(song.size()));  // the eleventh step ends it
            ASSERT_TRUE(music->isFinished());
        }
        const yms32 position = music->getFramePlayer().position();
        const yms32 intoFrame = music->getFramePlayer().samplesIntoFrame();
        std::vector<ymsample> out(1000, marker);
        EXPECT_EQ(music->compute(out.data(), 1000), c.result);
        EXPECT_EQ(out, std::vector<ymsample>(1000, 0));
        EXPECT_EQ(music->getFramePlayer().position(), position);
        EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), intoFrame);
    }
}

TEST(ComputeSilence, ACountOfZeroWritesNothing)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3, 10));
    ymsample out[1] = {marker};
    EXPECT_EQ(music->compute(out, 0), 1);
    EXPECT_EQ(out[0], marker);
    EXPECT_EQ(music->getFramePlayer().position(), 0);
    EXPECT_EQ(music->compute(out, -5), 1);
    EXPECT_EQ(out[0], marker);
}

TEST(ComputeSilence, AMusicWhoseFrameRateHasNoPeriodPlaysSilence)
{
    // The loader refuses such songs; a music whose fields say so anyway must not divide by 0.
    for (yms32 rate : {0, -50, 44101}) {
        SCOPED_TRACE(rate);
        ym::Song song = parsedSong(alternatingSong(RegisterFormat::ym6, 10));
        song.frameRate = rate;
        auto music = adoptedMusic(std::move(song));
        std::vector<ymsample> out(100, marker);
        EXPECT_EQ(music->compute(out.data(), 100), 1);
        EXPECT_EQ(out, std::vector<ymsample>(100, 0));
        EXPECT_EQ(music->getFramePlayer().position(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame timing

TEST(FrameTiming, RequestsOfOnePeriodStepOnceEachBeforeTheirSamples)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3, 10));
    music->setLowpass(false);
    std::vector<ymsample> out(882);
    for (int call = 1; call <= 4; call++) {
        ASSERT_EQ(music->compute(out.data(), 882), 1);
        EXPECT_EQ(music->getFramePlayer().position(), call);
        EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), 0);
        // Frame call-1 sounds from the first sample: loud for even frames, silent for odd.
        if (call % 2) {
            EXPECT_GT(out[0], 5000) << "call " << call;
        } else {
            EXPECT_LT(out[0], -5000) << "call " << call;
        }
        EXPECT_EQ(frameStarts(out).size(), 1u);
    }
}

TEST(FrameTiming, RequestsOf11025SamplesGiveFrame11Then1323SamplesAndFrame12Then441)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3, 40));
    music->setLowpass(false);
    std::vector<ymsample> out(22050);
    ASSERT_EQ(music->compute(out.data(), 11025), 1);
    EXPECT_EQ(music->getFramePlayer().position(), 12);
    EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), 441);
    ASSERT_EQ(music->compute(out.data() + 11025, 11025), 1);
    EXPECT_EQ(music->getFramePlayer().position(), 25);
    EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), 0);

    std::vector<size_t> starts = frameStarts(out);
    ASSERT_EQ(starts.size(), 25u);
    starts.push_back(out.size());
    for (size_t f = 0; f < 25; f++) {
        size_t expected = f == 11 ? 1323 : f == 12 ? 441 : 882;
        EXPECT_EQ(starts[f + 1] - starts[f], expected) << "frame " << f;
    }
}

TEST(FrameTiming, ACarryAboveTheNewSongsPeriodStepsWithoutRenderingAndWritesOnlyTheRequest)
{
    // 800 samples into a 50 frames-per-second frame, then a 300 frames-per-second song (period
    // 147) loads into the same music: the carry is kept and is above the new period.
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3, 10));
    std::vector<ymsample> scratch(800);
    music->compute(scratch.data(), 800);
    ASSERT_EQ(music->getFramePlayer().samplesIntoFrame(), 800);
    RegisterSong fast = alternatingSong(RegisterFormat::ym6, 10, 300);
    std::vector<ymu8> file = writeRegisterSong(fast);
    ASSERT_EQ(music->loadMemory(file.data(), yms32(file.size())), 1);
    ASSERT_EQ(music->getFramePlayer().samplesIntoFrame(), 800);

    // The request sits between two guard zones that must stay untouched.
    const size_t guard = 2000, count = 100;
    std::vector<ymsample> memory(guard + count + guard, marker);
    ASSERT_EQ(music->compute(memory.data() + guard, yms32(count)), 1);
    for (size_t i = 0; i < guard; i++) {
        ASSERT_EQ(memory[i], marker) << "before the request, at " << i;
        ASSERT_EQ(memory[guard + count + i], marker) << "after the request, at " << i;
    }
    EXPECT_EQ(music->getFramePlayer().position(), 1);  // one step for the carry, none for the 100 samples
    EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), 100);
}

TEST(FrameTiming, TheCallThatEndsASongReturnsOneAndLaterCallsSilenceAndZeroUntilRestart)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3b, 3));
    std::vector<ymsample> out(882, marker);
    for (int call = 0; call < 3; call++)
        ASSERT_EQ(music->compute(out.data(), 882), 1);
    EXPECT_EQ(music->compute(out.data(), 882), 1);  // its step ends the song
    EXPECT_TRUE(music->isFinished());
    EXPECT_EQ(music->getChip().getRegister(7), 255);
    EXPECT_EQ(music->compute(out.data(), 882), 0);
    EXPECT_EQ(music->compute(out.data(), 882), 0);
    EXPECT_EQ(out, std::vector<ymsample>(882, 0));

    music->restart();
    EXPECT_FALSE(music->isFinished());
    EXPECT_EQ(music->getFramePlayer().position(), 0);
    EXPECT_EQ(music->compute(out.data(), 882), 1);
    EXPECT_EQ(music->getFramePlayer().position(), 1);
    EXPECT_EQ(music->getChip().getRegister(8), 15);  // frame 0 again
}

TEST(FrameTiming, ALoopingSongGoesOnPastItsEnd)
{
    RegisterSong song = alternatingSong(RegisterFormat::ym5, 4);
    song.loopStartFrame = 1;
    auto music = loadedMusic(song);
    music->setLoopMode(1);
    std::vector<ymsample> out(882 * 10);
    EXPECT_EQ(music->compute(out.data(), yms32(out.size())), 1);
    EXPECT_FALSE(music->isFinished());
    // Frames 0 1 2 3 1 2 3 1 2 3: the tenth step played frame 3.
    EXPECT_EQ(music->getFramePlayer().position(), 4);
}

// ---------------------------------------------------------------------------------------------
// Duration, position and seek

namespace {

// A music that has adopted a song of kind with only its time fields set.
std::unique_ptr<YmMusic> timedMusic(yms32 kind, yms32 frames, yms32 rate, ymu32 mixDurationMs = 0)
{
    ym::Song song;
    song.songKind = kind;
    song.frameCount = frames;
    song.frameRate = rate;
    song.attributes = attrSeekable;
    song.mixDurationMs = mixDurationMs;
    return adoptedMusic(std::move(song));
}

} // namespace

TEST(SongTime, DurationIsFramesTimes1000ByTheRateIn32Bits)
{
    struct Case {
        yms32 kind, frames, rate;
        ymu32 duration;
    };
    for (const Case& c : {Case{4, 15361, 50, 307220}, Case{3, 100, 60, 1666},
                          Case{0, 0, 50, 0}, Case{1, 100, 0, 0}, Case{4, -5, 50, 0},
                          Case{4, 100, -50, 0}, Case{32, 300, 50, 6000},
                          // 5,000,000 x 1000 wraps modulo 2^32 before the division.
                          Case{4, 5000000, 50, 14100654}}) {
        auto music = timedMusic(c.kind, c.frames, c.rate);
        EXPECT_EQ(music->getDurationMs(), c.duration) << c.frames << " frames at " << c.rate;
    }
    auto mix = timedMusic(64, 100, 50, 12345);
    EXPECT_EQ(mix->getDurationMs(), 12345u);
    EXPECT_EQ(mix->getPosMs(), 0u);
}

TEST(SongTime, SeekSetsTheFrameAndAnythingAtOrPastTheEndGoesToTheStart)
{
    struct Case {
        ymu32 request, result;
        yms32 framePos;
    };
    for (const Case& c : {Case{1000, 1000, 50}, Case{307219, 307219, 15360},
                          Case{307220, 0, 0}, Case{0xFFFFFFFF, 0, 0}, Case{19, 19, 0},
                          Case{0, 0, 0}}) {
        auto music = timedMusic(4, 15361, 50);
        music->seek(5000);  // frame 250, which no case gives
        EXPECT_EQ(music->seek(c.request), c.result) << c.request;
        EXPECT_EQ(music->getFramePlayer().position(), c.framePos) << c.request;
    }
    auto music = timedMusic(4, 15361, 50);
    music->seek(1000);
    EXPECT_EQ(music->getPosMs(), 1000u);
}

TEST(SongTime, SeekChangesOnlyTheFramePosition)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym6, 100));
    // The 101st step ends the song and resets the chip; then 500 samples into the next frame.
    std::vector<ymsample> out(101 * 882 + 500);
    music->compute(out.data(), yms32(out.size()));
    ASSERT_TRUE(music->isFinished());
    music->pause();
    EXPECT_EQ(music->seek(1000), 1000u);
    EXPECT_EQ(music->getFramePlayer().position(), 50);
    EXPECT_EQ(music->getFramePlayer().samplesIntoFrame(), 500);
    EXPECT_TRUE(music->isFinished());
    EXPECT_EQ(music->isPaused(), 1);
    EXPECT_EQ(music->getChip().getRegister(8), 0);  // the reset chip's, until the next step
}

TEST(SongTime, PositionCountsTheFramesPlayedIncludingTheOneSounding)
{
    auto music = loadedMusic(alternatingSong(RegisterFormat::ym3, 100));
    std::vector<ymsample> out(882);
    // A request shorter than the period that is still due plays no frame yet.
    music->compute(out.data(), 881);
    EXPECT_EQ(music->getPosMs(), 0u);
    music->compute(out.data(), 1);
    EXPECT_EQ(music->getPosMs(), 20u);
    music->compute(out.data(), 882);
    EXPECT_EQ(music->getPosMs(), 40u);
}

TEST(SongTime, AnUnseekableSongReportsPositionZeroAndIgnoresSeeks)
{
    ym::Song song = parsedSong(alternatingSong(RegisterFormat::ym6, 100));
    song.attributes &= ~ymu32(attrSeekable);
    auto music = adoptedMusic(std::move(song));
    std::vector<ymsample> out(101 * 882);
    music->compute(out.data(), yms32(out.size()));  // plays the 100 frames and ends
    ASSERT_TRUE(music->isFinished());
    EXPECT_EQ(music->getPosMs(), 0u);
    EXPECT_EQ(music->seek(1000), 0u);
    EXPECT_EQ(music->getFramePlayer().position(), 100);
    music->restart();
    EXPECT_FALSE(music->isFinished());
    EXPECT_EQ(music->getFramePlayer().position(), 100);
}

// Digi-mix songs: the "MIX1" parser, the time keys, seeking and the 20.12 resampling player.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "formats/mixFormat.h"
#include "formats/sampleSongWriter.h"
#include "music/YmMusic.h"
#include "support/songBuffer.h"

using namespace ym;

namespace {

ParsedSong parse(const std::vector<ymu8>& bytes)
{
    return parseWith(bytes, &ym::parseMix);
}

// A signed song of the given blocks over the given samples.
std::unique_ptr<SongRig> song(std::vector<MixBlock> blocks, std::vector<ymu8> samples,
                              yms32 loop = 0)
{
    MixSongLayout layout;
    layout.blocks = std::move(blocks);
    layout.samples = std::move(samples);
    ParsedSong p = parse(writeMixSong(layout));
    EXPECT_NE(p.driver, nullptr) << p.rig->error;
    p.rig->setLoopMode(loop);
    return std::move(p.rig);
}

std::vector<ymsample> render(SongRig& m, yms32 count, ymsample fill = 0x5555)
{
    std::vector<ymsample> out(size_t(count), fill);
    renderMix(m, out.data(), count);
    return out;
}

// A song of two blocks at two rates: 22,050 samples at 22,050 Hz twice, then 8,000 samples at
// 8,000 Hz with a repeat count of 40.
std::unique_ptr<SongRig> twoBlockSong()
{
    return song({{0, 22050, 2, 22050}, {22050, 8000, 40, 8000}},
                std::vector<ymu8>(30050, 0));
}

} // namespace

TEST(MixFormat, ReadsHeaderTextsBlocksAndSamples)
{
    MixSongLayout layout;
    layout.title = "Waves";
    layout.author = "Us";
    layout.comment = "";
    layout.blocks = {{0, 2, 1, 44100}, {1, 3, 5, 8000}};
    layout.samples = {1, 2, 3, 4};
    ParsedSong p = parse(writeMixSong(layout));
    SongRig& m = *p.rig;
    ASSERT_STREQ(p.driver, "Digi-Mix driver");
    EXPECT_EQ(m.song.songKind, 64);
    EXPECT_EQ(m.song.attributes, 10u);
    EXPECT_STREQ(m.song.title, "Waves");
    EXPECT_STREQ(m.song.author, "Us");
    EXPECT_STREQ(m.song.comment, "");
    EXPECT_STREQ(m.song.formatName, "MIX1");
    EXPECT_EQ(m.mixPlayer.blockIndex(), -1);
    ASSERT_EQ(m.song.mixBlockCount, 2);
    EXPECT_EQ(m.song.mixBlocks[1].sampleStart, 1u);
    EXPECT_EQ(m.song.mixBlocks[1].sampleLength, 3u);
    EXPECT_EQ(m.song.mixBlocks[1].repeatCount, 5);
    EXPECT_EQ(m.song.mixBlocks[1].replayFreq, 8000);
    // The samples start right after the third text's zero byte (offset 24 + 12 * 2 + 9).
    EXPECT_EQ(memcmp(m.song.mixSampleData, layout.samples.data(), 4), 0);
}

TEST(MixFormat, StoresSamplesSignedWhateverTheFileHolds)
{
    struct Case {
        ymu32 attributeWord;
        std::vector<ymu8> stored;
    } cases[] = {
        {0, {0x00, 0x80, 0x7F}},  // unsigned: 128 is the zero level
        {1, {0x80, 0x00, 0xFF}},  // signed already
    };
    for (const Case& c : cases) {
        MixSongLayout layout;
        layout.attributeWord = c.attributeWord;
        layout.blocks = {{0, 3, 1, 44100}};
        layout.samples = {0x80, 0x00, 0xFF};
        ParsedSong p = parse(writeMixSong(layout));
        ASSERT_NE(p.driver, nullptr);
        EXPECT_EQ(std::vector<ymu8>(p.rig->song.mixSampleData, p.rig->song.mixSampleData + 3), c.stored)
            << "attribute word " << c.attributeWord;
        EXPECT_EQ(p.rig->song.attributes, 10u);
    }
    ymu8 bytes[2] = {1, 2};
    ym::convertToSigned(bytes, 0);
    ym::convertToSigned(bytes, -1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
}

TEST(MixFormat, RefusesFilesThePlayerCannotPlaySafely)
{
    const auto one = [](MixBlock b, size_t samples) {
        MixSongLayout layout;
        layout.blocks = {b};
        layout.samples.assign(samples, 0);
        return writeMixSong(layout);
    };
    const std::vector<ymu8> good = one({0, 3, 1, 44100}, 3);
    std::vector<ymu8> noBlocks = one({0, 3, 1, 44100}, 3);
    putBe32(noBlocks, 20, 0);
    std::vector<ymu8> tooMany = good;
    putBe32(tooMany, 20, 65536);
    std::vector<ymu8> unterminated(good.begin(), good.begin() + 24 + 12 + 3);
    std::vector<ymu8> shortSamples(good.begin(), good.end() - 1);

    struct Case {
        const char* what;
        std::vector<ymu8> bytes;
        const char* message;
    } cases[] = {
        {"header cut short", std::vector<ymu8>(good.begin(), good.begin() + 22),
         "File is truncated !"},
        {"block table cut short", std::vector<ymu8>(good.begin(), good.begin() + 30),
         "File is truncated !"},
        {"text without its zero", unterminated, "File is truncated !"},
        {"samples cut short", shortSamples, "File is truncated !"},
        {"no blocks", noBlocks, "MIX1 song has no blocks !"},
        {"65,536 blocks", tooMany, "MIX1 song has too many blocks !"},
        {"block of length 0", one({0, 0, 1, 44100}, 3), "MIX1 block is empty !"},
        {"block of 2^20 samples", one({0, 1u << 20, 1, 44100}, 3), "MIX1 block is too long !"},
        {"block past the samples", one({2, 2, 1, 44100}, 3),
         "MIX1 block lies outside the sample data !"},
        {"block start that wraps", one({0xFFFFFFFFu, 2, 1, 44100}, 3),
         "MIX1 block lies outside the sample data !"},
        {"replay rate 0", one({0, 3, 1, 0}, 3), "MIX1 block replay rate is too low !"},
        {"replay rate 10 (step 0)", one({0, 3, 1, 10}, 3), "MIX1 block replay rate is too low !"},
    };
    for (const Case& c : cases) {
        ParsedSong p = parse(c.bytes);
        EXPECT_EQ(p.driver, nullptr) << c.what;
        EXPECT_STREQ(p.rig->error, c.message) << c.what;
        // Nothing was set: the music is as the unload left it.
        EXPECT_EQ(p.rig->song.mixBlocks, nullptr) << c.what;
        EXPECT_EQ(p.rig->song.mixSampleData, nullptr) << c.what;
        EXPECT_EQ(p.rig->song.title, nullptr) << c.what;
        EXPECT_EQ(p.rig->song.songKind, 0) << c.what;
    }

    // The edges that still play: a block that ends on the last sample, at 11 Hz (step 1).
    ParsedSong edge = parse(one({0, 3, 1, 11}, 3));
    EXPECT_STREQ(edge.driver, "Digi-Mix driver") << edge.rig->error;
}

TEST(MixTimeKeys, OneKeyPerPassWithRepeatsClampedTo32)
{
    std::unique_ptr<SongRig> m = twoBlockSong();
    EXPECT_EQ(m->song.mixBlocks[1].repeatCount, 32);
    ASSERT_EQ(m->song.mixTimeKeyCount, 34);
    EXPECT_EQ(m->song.mixDurationMs, 34000u);
    const auto key = [&](int i) {
        const MixTimeKey& k = m->song.mixTimeKeys[i];
        return std::vector<ymu32>{k.timeMs, k.repeatLeft, k.blockIndex};
    };
    EXPECT_EQ(key(0), (std::vector<ymu32>{0, 2, 0}));
    EXPECT_EQ(key(1), (std::vector<ymu32>{1000, 1, 0}));
    EXPECT_EQ(key(2), (std::vector<ymu32>{2000, 32, 1}));
    EXPECT_EQ(key(3), (std::vector<ymu32>{3000, 31, 1}));
    EXPECT_EQ(key(33), (std::vector<ymu32>{33000, 1, 1}));

    // The first block plays at step 2048 (each sample for two output samples), the second
    // at 743.
    render(*m, 0);
    EXPECT_EQ(m->mixPlayer.step(), 2048u);
    seekMix(*m, 2000);
    EXPECT_EQ(m->mixPlayer.step(), 743u);
}

TEST(MixTimeKeys, SeekSelectsThePassAndAWholeSampleInIt)
{
    struct Case {
        ymu32 timeMs;
        yms32 block;
        ymu32 pos;
        yms32 repeatLeft;
    } cases[] = {
        {0, 0, 0, 2},
        {1500, 0, 11025u * 4096, 1},
        {2500, 1, 16384000, 32},
        {33999, 1, 7992u * 4096, 1},
        // At or past the end nothing changes: the sentinel state below stays.
        {34000, 1, 12345, 9},
        {34001, 1, 12345, 9},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = twoBlockSong();
        m->mixPlayer.place(1, 12345, 9);
        seekMix(*m, c.timeMs);
        EXPECT_EQ(m->mixPlayer.blockIndex(), c.block) << c.timeMs << " ms";
        EXPECT_EQ(m->mixPlayer.position(), c.pos) << c.timeMs << " ms";
        EXPECT_EQ(m->mixPlayer.repeatsLeft(), c.repeatLeft) << c.timeMs << " ms";
    }
}

TEST(MixTimeKeys, BlockWithRepeatCountZeroPlaysOnceAndCountsOnce)
{
    // A repeat count of 0 plays the block once: the duration and the time keys count that one
    // pass, so that a seek lands where it says. 441 samples at 44,100 Hz last 10 ms.
    std::unique_ptr<SongRig> m = song({{0, 441, 0, 44100}, {441, 441, 1, 44100}},
                                      std::vector<ymu8>(882, 1));
    m->song.mixSampleData[0] = 5;
    m->song.mixSampleData[1] = 6;
    m->song.mixSampleData[441] = 7;
    ASSERT_EQ(m->song.mixTimeKeyCount, 2);
    EXPECT_EQ(m->song.mixTimeKeys[0].blockIndex, 0);
    EXPECT_EQ(m->song.mixTimeKeys[0].repeatLeft, 1);
    EXPECT_EQ(m->song.mixTimeKeys[1].blockIndex, 1);
    EXPECT_EQ(m->song.mixTimeKeys[1].timeMs, 10u);
    EXPECT_EQ(m->song.mixDurationMs, 20u);
    std::vector<ymsample> out = render(*m, 443);
    EXPECT_EQ(out[0], 5 * 256);
    EXPECT_EQ(out[1], 6 * 256);
    EXPECT_EQ(out[441], 7 * 256) << "the second block starts after one pass of the first";
    EXPECT_EQ(m->mixPlayer.blockIndex(), 1);

    // Seeking to 10 ms lands on the second block's first sample; playing it through ends the
    // song after 441 samples.
    seekMix(*m, 10);
    EXPECT_EQ(m->mixPlayer.blockIndex(), 1);
    EXPECT_EQ(m->mixPlayer.position(), 0u);
    EXPECT_EQ(render(*m, 1)[0], 7 * 256);

    // The same through the interface: two blocks of 1 s report 2,000 ms, and play it.
    MixSongLayout layout;
    layout.blocks = {{0, 8000, 0, 8000}, {0, 8000, 1, 8000}};
    layout.samples = std::vector<ymu8>(8000, 3);
    const std::vector<ymu8> bytes = writeMixSong(layout);
    YmMusic* music = ymMusicCreate();
    ASSERT_EQ(ymMusicLoadMemory(music, bytes.data(), yms32(bytes.size())), 1);
    YmMusicInfo info{};
    ymMusicGetInfo(music, &info);
    EXPECT_EQ(info.durationMs, 2000u);
    std::vector<ymsample> second(44100);
    ASSERT_EQ(ymMusicCompute(music, second.data(), 44100), 1);
    ASSERT_EQ(ymMusicCompute(music, second.data(), 44100), 1);
    EXPECT_EQ(second[44099], 3 * 256) << "the second second still plays";
    // At 8,000 Hz the step is 743 / 4096, so each block lasts a few samples over 44,100.
    std::vector<ymsample> after(100);
    EXPECT_EQ(ymMusicCompute(music, after.data(), 100), 1);
    EXPECT_EQ(after[99], 0) << "the song has ended inside this request";
    EXPECT_EQ(ymMusicCompute(music, after.data(), 100), 0);
    ymMusicDestroy(music);
}

TEST(MixPlayer, InterpolatesInsideThePassOnly)
{
    struct Case {
        std::vector<ymu8> samples;
        ymu32 pos;
        ymsample out;
    } cases[] = {
        {{10, 20}, 2048, 3840},
        // The shift rounds -2560 / 4096 down to -1.
        {{20, 10}, 1, 5119},
        // The last sample of a block stands as it is, whatever the fraction.
        {{10, 20}, 4096 + 2048, 5120},
        {{ymu8(-128), 127}, 4095, 32496},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song({{0, 2, 1, 44100}}, c.samples);
        render(*m, 0);
        m->mixPlayer.place(0, c.pos, 1);
        EXPECT_EQ(render(*m, 1)[0], c.out) << "pos " << c.pos;
    }
}

TEST(MixPlayer, ResamplesEachBlockFromItsOwnRate)
{
    struct Case {
        ymu16 rate;
        std::vector<ymsample> out;
    } cases[] = {
        // One for one, never interpolating.
        {44100, {2560, 5120, 7680, 2560}},
        // Each sample for two output samples, halfway values between them.
        {22050, {2560, 3840, 5120, 6400, 7680, 7680, 2560}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song({{0, 3, 1, c.rate}}, {10, 20, 30}, 1);
        EXPECT_EQ(render(*m, yms32(c.out.size())), c.out) << c.rate << " Hz";
    }
}

TEST(MixPlayer, SongEndsWithSilenceOrLoopsToTheOvershoot)
{
    // At 30,000 Hz the step is 2786: the pass of 3 samples (12,288) ends 1,642 into the next.
    struct Case {
        yms32 loop;
        std::vector<ymsample> out;
        bool finished;
    } cases[] = {
        {0, {2560, 4301, 6042, 7680, 7680, 0, 0}, true},
        {1, {2560, 4301, 6042, 7680, 7680, 3586, 5327}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song({{0, 3, 1, 30000}}, {10, 20, 30}, c.loop);
        EXPECT_EQ(render(*m, 7), c.out) << "loop " << c.loop;
        EXPECT_EQ(m->isFinished(), c.finished) << "loop " << c.loop;
        EXPECT_EQ(m->mixPlayer.blockIndex(), 0);
    }
}

TEST(MixPlayer, ClampedRepeatCountPlays32Passes)
{
    std::unique_ptr<SongRig> m = song({{0, 1, 40, 44100}}, {1});
    std::vector<ymsample> out = render(*m, 40);
    EXPECT_EQ(std::vector<ymsample>(out.begin(), out.begin() + 32), std::vector<ymsample>(32, 256));
    EXPECT_EQ(std::vector<ymsample>(out.begin() + 32, out.end()), std::vector<ymsample>(8, 0));
    EXPECT_TRUE(m->isFinished());
}

TEST(MixPlayer, SeekPlaysOnAsPlaybackFromTheStartWould)
{
    // Passes of 441 samples at 44,100 Hz, 10 ms each: keys at 0, 10 and 20 ms.
    std::vector<ymu8> samples(882);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = ymu8(i * 7);
    const std::vector<MixBlock> blocks = {{0, 441, 2, 44100}, {441, 441, 1, 44100}};
    std::unique_ptr<SongRig> whole = song(blocks, samples);
    std::vector<ymsample> all = render(*whole, 1323);

    std::unique_ptr<SongRig> sought = song(blocks, samples);
    seekMix(*sought, 15);  // halfway into the second pass of block 0
    std::vector<ymsample> rest = render(*sought, 662);
    EXPECT_EQ(rest, std::vector<ymsample>(all.begin() + 661, all.end()));
}

TEST(MixPlayer, CountZeroAfterLoadingMakesTheFirstBlockCurrent)
{
    std::unique_ptr<SongRig> m = song({{1, 2, 3, 22050}}, {1, 2, 3});
    renderMix(*m, nullptr, 0);
    EXPECT_EQ(m->mixPlayer.blockIndex(), 0);
    EXPECT_EQ(m->mixPlayer.repeatsLeft(), 3);
    EXPECT_EQ(m->mixPlayer.samples(), m->song.mixSampleData + 1);
    EXPECT_EQ(m->mixPlayer.sampleLength(), 2u * 4096);
    EXPECT_EQ(m->mixPlayer.step(), 2048u);
}

TEST(MixPlayer, LongestBlockEndsItsPassInsteadOfWrapping)
{
    // 1,048,575 samples end at 4,294,963,200 in 20.12; one step of 6,086 (65,535 Hz) from the
    // last position before it passes 2^32.
    std::unique_ptr<SongRig> m =
        song({{0, (1u << 20) - 1, 1, 65535}}, std::vector<ymu8>((1u << 20) - 1, 0));
    render(*m, 0);
    m->mixPlayer.place(0, m->mixPlayer.sampleLength() - 1, 1);
    render(*m, 2);
    EXPECT_TRUE(m->isFinished());
}

namespace {

// A loaded song behind the interface, destroyed with the fixture.
struct LoadedSong {
    YmMusic* music = ymMusicCreate();
    explicit LoadedSong(const std::vector<ymu8>& bytes)
    {
        EXPECT_EQ(ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size())), 1)
            << ymMusicGetLastError(music);
    }
    ~LoadedSong() { ymMusicDestroy(music); }
    std::vector<ymsample> compute(int count, int32_t* result)
    {
        std::vector<ymsample> out(size_t(count), 0x5555);
        *result = ymMusicCompute(music, out.data(), count);
        return out;
    }
};

std::vector<ymu8> mixFile(std::vector<MixBlock> blocks, std::vector<ymu8> samples)
{
    MixSongLayout layout;
    layout.blocks = std::move(blocks);
    layout.samples = std::move(samples);
    return writeMixSong(layout);
}

} // namespace

TEST(MixSongTime, DurationFromTheKeysPositionAlwaysZeroSeekReturnsZero)
{
    LoadedSong s(mixFile({{0, 22050, 2, 22050}, {22050, 8000, 40, 8000}},
                         std::vector<ymu8>(30050, 0)));
    YmMusicInfo info;
    ymMusicGetInfo(s.music, &info);
    EXPECT_EQ(info.durationMs, 34000u);
    EXPECT_STREQ(info.formatName, "MIX1");
    EXPECT_STREQ(info.driverName, "Digi-Mix driver");
    EXPECT_EQ(ymMusicIsSeekable(s.music), 1);
    EXPECT_EQ(ymMusicSeek(s.music, 2500), 0u);
    EXPECT_EQ(ymMusicGetPos(s.music), 0u);
    int32_t result;
    s.compute(11025, &result);
    EXPECT_EQ(ymMusicGetPos(s.music), 0u);
}

TEST(MixSongTime, ASeekAtOrPastTheEndReturnsZeroAndChangesNothing)
{
    // 1000 ms in all: blocks of 500 ms and 500 ms.
    const std::vector<ymu8> file = [] {
        std::vector<ymu8> samples(44100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = ymu8(i * 7);
        return mixFile({{0, 22050, 1, 44100}, {22050, 22050, 1, 44100}}, samples);
    }();
    LoadedSong sought(file), reference(file);
    YmMusicInfo info;
    ymMusicGetInfo(sought.music, &info);
    ASSERT_EQ(info.durationMs, 1000u);
    int32_t result;
    sought.compute(10000, &result);
    reference.compute(10000, &result);
    for (uint32_t timeMs : {1000u, 1001u, 60000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(timeMs);
        EXPECT_EQ(ymMusicSeek(sought.music, timeMs), 0u);
    }
    EXPECT_EQ(sought.compute(30000, &result), reference.compute(30000, &result));
}

TEST(MixSongTime, EndWithoutLoopThenRestartAndStop)
{
    LoadedSong s(mixFile({{0, 3, 1, 44100}}, {1, 2, 3}));
    int32_t result;
    // The call in which the song ends goes on with silence and returns 1; the next gives
    // silence and 0.
    EXPECT_EQ(s.compute(5, &result), (std::vector<ymsample>{256, 512, 768, 0, 0}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(s.compute(2, &result), (std::vector<ymsample>{0, 0}));
    EXPECT_EQ(result, 0);
    ymMusicRestart(s.music);
    EXPECT_EQ(s.compute(2, &result), (std::vector<ymsample>{256, 512}));
    EXPECT_EQ(result, 1);
    // Stop rewinds to the first block; play goes on from there.
    ymMusicStop(s.music);
    ymMusicPlay(s.music);
    EXPECT_EQ(s.compute(3, &result), (std::vector<ymsample>{256, 512, 768}));
}

// Tracker songs: the "YMT1" and "YMT2" parser, the volume table, the 16.16 sample voices and
// the fixed 882-sample frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "formats/sampleSongWriter.h"
#include "music/YmMusic.h"
#include "support/songBuffer.h"

using namespace ym;

namespace {

// Goes straight to the tracker parser, past the public loader, so a test sees the driver name, or
// a null driver with the error text left in the rig.
ParsedSong parse(const std::vector<ymu8>& bytes)
{
    return parseWith(bytes, &ym::parseTracker);
}

// Hands over the rig alone, for tests whose song is expected to parse. The check is an EXPECT
// because gtest's ASSERT macros need a function that returns void; after a refusal the test goes
// on with the rig as it is.
std::unique_ptr<SongRig> song(const TrackerSongLayout& layout)
{
    ParsedSong p = parse(writeTrackerSong(layout));
    EXPECT_NE(p.driver, nullptr) << p.rig->error;
    return std::move(p.rig);
}

// One voice's four frame bytes.
std::vector<ymu8> voiceBytes(ymu8 sample, ymu8 volumeAndLoop, ymu16 frequency)
{
    // The frequency is stored high byte first: 44100 is 0xAC44 and gives 0xAC, 0x44. The second
    // byte holds the volume in its low six bits and the loop flag in 0x40, so 0x7F is volume 63,
    // looping.
    return {sample, volumeAndLoop, ymu8(frequency >> 8), ymu8(frequency)};
}

// At volume 63 with one voice (scale 256) a sample byte b sounds as 252 * (b - 128).
ymsample loudest(int b) { return ymsample(252 * (b - 128)); }

// A voice of a one-voice song, playing the song's first sample from its start.
TrackerVoice voiceOn(const SongRig& m, yms32 frequency, yms32 loop, yms32 volume = 63)
{
    // Value initialisation puts the position at 0. The sample pointer is borrowed from the rig's
    // song, so the rig has to outlive the voice, and the song needs at least one sample.
    TrackerVoice v{};
    v.sampleData = m.song.drums[0].data;
    v.sampleSize = m.song.drums[0].size;
    v.repeatLength = m.song.drums[0].repeatLength;
    v.volume = volume;
    v.frequency = frequency;
    v.loop = loop;
    v.running = 1;
    return v;
}

TrackerSongLayout oneSampleSong(std::vector<ymu8> data, ymu16 repeatLength = 0, bool ymt2 = false)
{
    TrackerSongLayout layout;
    layout.ymt2 = ymt2;
    layout.samples = {{std::move(data), repeatLength}};
    // One frame that starts nothing (sample 255, frequency 0). It is there because the parser
    // refuses a song without frames; tests of whole songs replace it.
    layout.frames = voiceBytes(255, 0, 0);
    return layout;
}

} // namespace

TEST(TrackerFormat, ReadsHeaderTextsSamplesAndFrames)
{
    // Two frames of two voices at four bytes a voice: 2 * 2 * 4 = 16 bytes.
    const std::vector<ymu8> frames = {0, 63, 1, 2, 1, 2, 3, 4, 255, 5, 0, 0, 1, 0x40, 0xAC, 0x44};
    struct Case {
        bool ymt2;
        ymu32 attributeWord;
        ymu32 freqShift;
        const char* formatName;
        // In both rows the low byte turns from 0x11 into 0x18: bit 0 is cleared, bit 3 is set and
        // bit 4 stays. The top nibble 3 of the first row stays in the attributes and must not turn
        // into a frequency shift, which is expected to be 0 there.
        ymu32 attributes;
        yms32 shift;
        // Both rows expect 3, the size of the sample, although the layout asks for a repeat length
        // of 5: a tail longer than its sample would begin before the sample's data.
        ymu32 firstRepeat;
        // The two sample records have a head of 2 bytes in the first format and 6 in the second,
        // with 3 and 0 data bytes behind them. That puts the frames at 43 and 51.
        ptrdiff_t frameOffset;  // header 30, texts 6, then the sample records
    } cases[] = {
        {false, 0x30000011, 0, "YM-T1", 0x30000018, 0, 3, 30 + 6 + (2 + 3) + 2},
        {true, 0x00000011, 3, "YM-T2", 0x00000018, 3, 3, 30 + 6 + (6 + 3) + 6},
    };
    for (const Case& c : cases) {
        TrackerSongLayout layout;
        layout.ymt2 = c.ymt2;
        layout.voiceCount = 2;
        layout.frameRate = 60;
        layout.loopStartFrame = 1;
        layout.attributeWord = c.attributeWord;
        layout.freqShift = c.freqShift;
        layout.title = "t";
        layout.author = "a";
        layout.comment = "c";
        layout.samples = {{{1, 2, 3}, 5}, {{}, 4}};  // a repeat length above the size; a size 0
        layout.frames = frames;
        ParsedSong p = parse(writeTrackerSong(layout));
        SongRig& m = *p.rig;
        ASSERT_STREQ(p.driver, "Universal Tracker") << c.formatName;
        EXPECT_STREQ(m.song.formatName, c.formatName);
        EXPECT_EQ(m.song.songKind, 32);
        EXPECT_EQ(m.song.attributes, c.attributes) << c.formatName;
        EXPECT_EQ(m.song.trackerFreqShift, c.shift) << c.formatName;
        EXPECT_STREQ(m.song.title, "t");
        EXPECT_STREQ(m.song.author, "a");
        EXPECT_STREQ(m.song.comment, "c");
        EXPECT_EQ(m.song.trackerVoiceCount, 2);
        EXPECT_EQ(m.song.frameRate, 60);
        EXPECT_EQ(m.song.frameCount, 2);
        EXPECT_EQ(m.song.loopStartFrame, 1);
        EXPECT_EQ(m.song.frameSize, 0) << "tracker frames are 4 bytes a voice; frameSize is a register frame's";
        // An ASSERT, since the lines below index both entries. The sample of size 0 keeps its
        // place in the list, so sample numbers in the frames still match.
        ASSERT_EQ(m.song.drumCount, 2);
        EXPECT_EQ(std::vector<ymu8>(m.song.drums[0].data, m.song.drums[0].data + 3),
                  (std::vector<ymu8>{1, 2, 3}));
        EXPECT_EQ(m.song.drums[0].repeatLength, c.firstRepeat) << c.formatName;
        EXPECT_EQ(m.song.drums[1].size, 0u);
        EXPECT_EQ(m.song.drums[1].data, nullptr);
        EXPECT_EQ(m.song.drums[1].repeatLength, 0u);
        // The frames follow the last sample and are in frame order after the parse.
        EXPECT_EQ(m.song.frameData - m.song.fileBuffer, c.frameOffset) << c.formatName;
        EXPECT_EQ(std::vector<ymu8>(m.song.frameData, m.song.frameData + 16), frames) << c.formatName;
    }
}

TEST(TrackerFormat, RefusesSongsThePlayerCannotPlaySafely)
{
    TrackerSongLayout base = oneSampleSong({1, 2, 3});
    const std::vector<ymu8> good = writeTrackerSong(base);
    // Patches the voice count at offset 12 in a copy and leaves the rest laid out for one voice.
    // Nine voices would also need 36 frame bytes where the layout gave 4, so the expected message
    // shows that the count is judged before the frame data's length.
    const auto withVoices = [&](ymu16 voices) {
        std::vector<ymu8> bytes = good;
        putBe16(bytes, 12, voices);
        return bytes;
    };
    std::vector<ymu8> noFrames = good;
    putBe32(noFrames, 16, 0);
    std::vector<ymu8> moreFrames = good;
    // Claims a second frame while the data holds one, so the frame data runs past the end of the
    // file.
    putBe32(moreFrames, 16, 2);
    std::vector<ymu8> longSample = good;
    // With their zeros the texts take 6 + 7 + 8 = 21 bytes after the 30-byte header, so offset 51
    // is the first sample's size. It goes from 3 to 100, far beyond the data.
    putBe16(longSample, 30 + 21, 100);  // after "title", "author", "comment"

    struct Case {
        const char* what;
        std::vector<ymu8> bytes;
        const char* message;
    } cases[] = {
        {"header cut short", std::vector<ymu8>(good.begin(), good.begin() + 28),
         "File is truncated !"},
        {"no voices", withVoices(0), "Tracker song needs 1 to 8 voices !"},
        {"9 voices", withVoices(9), "Tracker song needs 1 to 8 voices !"},
        {"text without its zero", std::vector<ymu8>(good.begin(), good.begin() + 33),
         "File is truncated !"},
        {"sample longer than the file", longSample, "File is truncated !"},
        {"no frames", noFrames, "Tracker song has no frames !"},
        {"frames cut short", moreFrames, "File is truncated !"},
    };
    for (const Case& c : cases) {
        ParsedSong p = parse(c.bytes);
        EXPECT_EQ(p.driver, nullptr) << c.what;
        EXPECT_STREQ(p.rig->error, c.message) << c.what;
        // Nothing was set: the music is as the unload left it.
        EXPECT_EQ(p.rig->song.drums, nullptr) << c.what;
        EXPECT_EQ(p.rig->song.drumCount, 0) << c.what;
        EXPECT_EQ(p.rig->song.title, nullptr) << c.what;
        EXPECT_EQ(p.rig->song.songKind, 0) << c.what;
    }

    // The upper limit itself is accepted: 8 voices at 4 bytes make one frame of 32 bytes.
    TrackerSongLayout eight = base;
    eight.voiceCount = 8;
    eight.frames.assign(32, 0);
    EXPECT_STREQ(parse(writeTrackerSong(eight)).driver, "Universal Tracker");
}

TEST(TrackerVolumeTable, ScalesByVolumeAndSharesOutAmongVoices)
{
    struct Case {
        // An entry is (column - 128) * row * scale / 64, where scale is 256 / voices in whole
        // numbers. For 3 voices the scale is 85, and row 63, column 0 gives -128 * 63 * 85 / 64 =
        // -10710. The division comes last and truncates towards zero, which the small entries of
        // row 1 pin down.
        yms32 voices, row, column, value;
    } cases[] = {
        {4, 63, 0, -8064}, {4, 63, 255, 8001}, {4, 1, 127, -1}, {4, 1, 129, 1},
        {3, 63, 0, -10710}, {3, 1, 127, -1},  // scale 85
        {5, 1, 127, 0},                        // scale 51: -51 / 64 truncates to 0
        {1, 63, 255, 32004}, {8, 63, 0, -4032},
    };
    // One table serves all the builds below, so entries left over from an earlier voice count
    // would show up as wrong values.
    static TrackerVolumeTable table;
    for (const Case& c : cases) {
        ym::buildTrackerVolumeTable(table, c.voices, 100);
        EXPECT_EQ(table[c.row][c.column], c.value)
            << c.voices << " voices, entry (" << c.row << ", " << c.column << ")";
    }
    for (yms32 voices = 1; voices <= 8; voices++) {
        ym::buildTrackerVolumeTable(table, voices, 100);
        for (int b = 0; b < 256; b++)
            EXPECT_EQ(table[0][b], 0) << voices << " voices, column " << b;
        for (int r = 0; r < 64; r++)
            EXPECT_EQ(table[r][128], 0) << voices << " voices, row " << r;
    }
}

TEST(TrackerVoice, StepFollowsFrequencyAndShift)
{
    // The step is frequency * 65536 / 44100, truncated, and doubles with each unit of shift: 8363
    // Hz gives 12428, and 24856 at shift 1. The position starts at 0 and one sample is mixed, so
    // the position afterwards is the step itself. Even the largest step here stays inside the
    // 4-byte sample.
    struct Case {
        yms32 frequency, shift;
        ymu32 step;
    } cases[] = {
        {44100, 0, 65536}, {22050, 0, 32768}, {8363, 0, 12428}, {8363, 1, 24856},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song(oneSampleSong({1, 2, 3, 4}));
        m->song.trackerFreqShift = c.shift;
        TrackerVoice v = voiceOn(*m, c.frequency, 0);
        ymsample out = 0;
        mixTrackerVoice(*m, v, &out, 1);
        EXPECT_EQ(v.samplePos, c.step) << c.frequency << " Hz, shift " << c.shift;
    }
}

TEST(TrackerVoice, SampleEndsOrRepeatsItsTail)
{
    std::vector<ymu8> bytes(100);
    for (int i = 0; i < 100; i++)
        bytes[i] = ymu8(i);
    // Without loop: bytes 0 to 99, then the voice is off. With a repeat length of 40: bytes 0
    // to 99, then 60 to 99 over and over.
    std::vector<ymsample> once(200, 0), looping;
    for (int i = 0; i < 100; i++)
        once[i] = loudest(i);
    // Index 99 is followed by 60, which is 100 - 40, the start of the repeated tail.
    for (int i = 0; looping.size() < 200; i = i == 99 ? 60 : i + 1)
        looping.push_back(loudest(i));
    struct Case {
        yms32 loop;
        const std::vector<ymsample>& out;
        yms32 running;
    } cases[] = {{0, once, 0}, {0x40, looping, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song(oneSampleSong(bytes, 40, true));
        TrackerVoice v = voiceOn(*m, 44100, c.loop);
        std::vector<ymsample> out(200, 0);
        // The 200 samples are split into 150 and 50 to show that the voice carries its state from
        // call to call. The looping voice has to resume at byte 60 + (150 - 100) % 40 = 70, and
        // the ended one has to leave the second part untouched.
        mixTrackerVoice(*m, v, out.data(), 150);
        mixTrackerVoice(*m, v, out.data() + 150, 50);
        EXPECT_EQ(out, c.out) << "loop " << c.loop;
        EXPECT_EQ(v.running, c.running) << "loop " << c.loop;
    }
}

TEST(TrackerVoice, AddsIntoTheBufferWithWrappingSixteenBitSums)
{
    std::unique_ptr<SongRig> m = song(oneSampleSong({255}, 0));
    TrackerVoice v = voiceOn(*m, 44100, 0);
    ymsample out[2] = {32767, 0};
    mixTrackerVoice(*m, v, out, 2);
    // 32767 + 32004 = 64771, which wraps to -765. A clamped sum would stay at 32767 and fail here.
    EXPECT_EQ(out[0], ymsample(32767 + 32004 - 65536));
    EXPECT_EQ(out[1], 0);  // the one-byte sample ended after one output sample
}

TEST(TrackerVoice, SwitchesOffWhatItCannotPlay)
{
    // A 4-byte sample: whether the voice sounds its first byte, and whether it runs after it.
    struct Case {
        const char* what;
        // The limits follow from the step. 65535 Hz steps about 1.49 bytes, more than a one-byte
        // tail, so taking the tail off once might not bring the position back inside; 44100 Hz
        // steps exactly one byte and still loops. With shift 15, 44100 Hz gives 65536 * 32768 =
        // 2^31, which is refused, while 44099 Hz falls just short and sounds one sample before
        // running off the end.
        yms32 frequency, shift, loop;
        ymu16 repeatLength;
        bool sounds;
        yms32 running;
    } cases[] = {
        {"looping with nothing to repeat", 22050, 0, 1, 0, false, 0},
        {"looping step longer than the tail", 65535, 0, 1, 1, false, 0},
        {"step of 2^31", 44100, 15, 0, 4, false, 0},
        {"looping step as long as the tail", 44100, 0, 1, 1, true, 1},
        {"step just below 2^31, past the end at once", 44099, 15, 0, 4, true, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song(oneSampleSong({200, 200, 200, 200}, c.repeatLength, true));
        m->song.trackerFreqShift = c.shift;
        TrackerVoice v = voiceOn(*m, c.frequency, c.loop);
        ymsample out = 0;
        mixTrackerVoice(*m, v, &out, 1);
        EXPECT_EQ(out, c.sounds ? loudest(200) : 0) << c.what;
        EXPECT_EQ(v.running, c.running) << c.what;
    }
}

TEST(TrackerVoice, LongSampleEndsInsteadOfWrappingBackIntoIt)
{
    // 65,535 bytes end at 0xFFFF0000 in 16.16; a step just below 2^31 from the last position
    // passes 2^32.
    std::unique_ptr<SongRig> m = song(oneSampleSong(std::vector<ymu8>(65535, 128)));
    m->song.trackerFreqShift = 15;
    TrackerVoice v = voiceOn(*m, 44099, 0);
    // This position lies in byte 65534, the last one. Adding the step in 32 bits would wrap to
    // around byte 32,766, inside the sample again, and the voice would seem to be still running.
    // The data is all 128, hence silent, so the running flag is what tells.
    v.samplePos = 0xFFFF0000u - 1;
    ymsample out[2] = {};
    mixTrackerVoice(*m, v, out, 2);
    EXPECT_EQ(v.running, 0);
}

TEST(TrackerFrames, FrameStartsStopsOrRetunesEachVoice)
{
    TrackerSongLayout layout;
    layout.samples = {{{10, 20, 30, 40, 50, 60, 70, 80}, 0}, {{}, 0}};
    const std::vector<std::vector<ymu8>> frames = {
        voiceBytes(0, 63, 44100),   // start sample 0
        voiceBytes(255, 10, 22050), // retune and soften, keeping the position
        voiceBytes(255, 10, 0),     // off
        voiceBytes(255, 63, 44100), // stays off: 255 starts nothing
        voiceBytes(0, 63, 44100),   // on again
        voiceBytes(2, 63, 44100),   // a sample the song does not have: off
        voiceBytes(0, 63, 44100),
        voiceBytes(1, 63, 44100),   // a sample of size 0: off
    };
    for (const std::vector<ymu8>& f : frames)
        layout.frames.insert(layout.frames.end(), f.begin(), f.end());
    std::unique_ptr<SongRig> m = song(layout);
    // The same voices go through all the frames in order, since a frame with sample 255 acts on
    // what earlier frames left running.
    TrackerVoice voices[maxTrackerVoices] = {};
    TrackerVoice& v = voices[0];
    ymsample out[3] = {};

    applyTrackerFrame(m->song, 0, voices);
    EXPECT_EQ(v.running, 1);
    mixTrackerVoice(*m, v, out, 3);
    // At 44100 Hz a step is one whole byte (65536), so three output samples move the position to 3
    // << 16. The next frame must keep that value while it changes volume and frequency.
    EXPECT_EQ(v.samplePos, 3u << 16);

    applyTrackerFrame(m->song, 1, voices);
    EXPECT_EQ(v.running, 1);
    EXPECT_EQ(v.samplePos, 3u << 16);
    EXPECT_EQ(v.volume, 10);
    EXPECT_EQ(v.frequency, 22050);

    // Entry 0 belongs to frame 2. Frames 4 and 6 switch the voice on again so that the stops in
    // frames 5 and 7 can be seen.
    const yms32 runningAfter[] = {0, 0, 1, 0, 1, 0};
    for (int f = 0; f < 6; f++) {
        applyTrackerFrame(m->song, f + 2, voices);
        EXPECT_EQ(v.running, runningAfter[f]) << "frame " << f + 2;
    }
}

TEST(TrackerFrames, InterleavedFramesAreStoredColumnByColumn)
{
    // 2 voices, 3 frames: stored byte k is byte k / 3 of frame k % 3.
    ymu8 stored[24];
    for (int k = 0; k < 24; k++)
        stored[k] = ymu8(k);
    // Takes 8 bytes a frame and 3 frames, and rearranges in place. Stored byte 7, for example, is
    // byte 7 / 3 = 2 of frame 7 % 3 = 1 and must end up at 1 * 8 + 2 = 10.
    ASSERT_TRUE(ym::deInterleaveTrackerFrames(stored, 8, 3));
    for (int f = 0; f < 3; f++)
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(stored[f * 8 + c], c * 3 + f) << "frame " << f << ", byte " << c;
}

TEST(TrackerSong, TenFramesOf882SamplesLoopToFrameZeroOrEnd)
{
    // Frame f plays a constant sample at volume f + 1, which sounds as (f + 1) * 508.
    TrackerSongLayout layout = oneSampleSong({255, 255, 255, 255});
    layout.loopStartFrame = 5;  // tracker songs always loop to frame 0
    layout.frames.clear();
    for (int f = 0; f < 10; f++) {
        // The loop flag 0x40 keeps the 4-byte sample sounding through the frame; at 44100 Hz it
        // would otherwise be over after four output samples.
        std::vector<ymu8> bytes = voiceBytes(0, ymu8(0x40 | (f + 1)), 44100);
        layout.frames.insert(layout.frames.end(), bytes.begin(), bytes.end());
    }
    struct Case {
        yms32 loop;
        int silentFrom;  // frame from which the output is silent
        bool finished;
        // With loop on, eleven frames are read, 0 to 9 and then 0 again, which leaves the position
        // at 1. With loop off, the song's end puts it back to 0.
        yms32 framePos;
    } cases[] = {
        {1, 11, false, 1},
        // The last frame is read, ends the song and is never heard.
        {0, 9, true, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SongRig> m = song(layout);
        m->setLoopMode(c.loop);
        const int total = 11 * 882;
        // The filler value shows that the renderer overwrites the buffer, silence included,
        // instead of adding to what is there.
        std::vector<ymsample> out(total, 0x5555);
        // Requests of 1000 do not line up with frames of 882, so a frame begun in one call has to
        // be finished in the next.
        for (int at = 0; at < total; at += 1000)
            renderTracker(*m, out.data() + at, std::min(1000, total - at));
        // Checks samples 0, 440, 441 and 881 of a frame, so a frame change that came one sample
        // early or late would be caught.
        for (int n = 0; n < total; n += 441) {
            const int frame = n / 882;
            const ymsample expected = frame >= c.silentFrom ? 0 : ymsample((frame % 10 + 1) * 508);
            ASSERT_EQ(out[n], expected) << "loop " << c.loop << ", sample " << n;
            ASSERT_EQ(out[n + 440], expected) << "loop " << c.loop << ", sample " << n + 440;
        }
        EXPECT_EQ(m->isFinished(), c.finished);
        EXPECT_EQ(m->trackerPlayer.position(), c.framePos);
        ymsample after[4] = {1, 1, 1, 1};
        renderTracker(*m, after, 4);
        if (c.finished) {
            EXPECT_EQ(std::vector<ymsample>(after, after + 4), std::vector<ymsample>(4, 0));
        }
    }
}

TEST(TrackerSong, OutputIsTheSumOfTheRunningVoices)
{
    // Two voices (scale 128): byte 255 at volume 63 gives 16002, byte 0 gives -16128.
    TrackerSongLayout layout;
    layout.voiceCount = 2;
    layout.samples = {{{255}, 0}, {{0}, 0}};
    layout.frames = {0, 0x7F, 0xAC, 0x44, 1, 0x7F, 0xAC, 0x44,   // both on, looping
                     255, 63, 0, 0, 255, 0x7F, 0xAC, 0x44};     // voice 0 off
    std::unique_ptr<SongRig> m = song(layout);
    // Without loop mode the second frame, being the last, would end the song unheard, and the
    // checks from sample 882 on would find silence.
    m->setLoopMode(1);
    std::vector<ymsample> out(882 * 2);
    renderTracker(*m, out.data(), yms32(out.size()));
    EXPECT_EQ(out[0], 16002 - 16128);
    EXPECT_EQ(out[881], 16002 - 16128);
    EXPECT_EQ(out[882], -16128);
    EXPECT_EQ(out[1763], -16128);
}

TEST(TrackerSongTime, SeekByFrameAfterTheCurrentFrameEnds)
{
    // Ten frames at 50 per second; frame f sounds as (f + 1) * 508.
    TrackerSongLayout layout = oneSampleSong({255});
    layout.frames.clear();
    for (int f = 0; f < 10; f++) {
        std::vector<ymu8> bytes = voiceBytes(0, ymu8(0x40 | (f + 1)), 44100);
        layout.frames.insert(layout.frames.end(), bytes.begin(), bytes.end());
    }
    const std::vector<ymu8> file = writeTrackerSong(layout);
    YmMusic* music = ymMusicCreate();
    ASSERT_EQ(ymMusicLoadMemory(music, file.data(), int32_t(file.size())), 1)
        << ymMusicGetLastError(music);
    YmMusicInfo info;
    ymMusicGetInfo(music, &info);
    EXPECT_EQ(info.durationMs, 200u);
    EXPECT_STREQ(info.formatName, "YM-T1");

    std::vector<ymsample> out(441 + 882);
    ymMusicCompute(music, out.data(), 441);
    // The position counts frames already read: half of frame 0 has played, yet it stands at 1 * 20
    // ms.
    EXPECT_EQ(ymMusicGetPos(music), 20u);  // frame 0 is sounding
    EXPECT_EQ(ymMusicSeek(music, 100), 100u);
    // The first 441 of these samples finish frame 0 and the other 441 begin frame 5, the one at
    // 100 ms. Six frames then count as passed, hence 120 ms.
    ymMusicCompute(music, out.data() + 441, 882);
    // Frame 0 plays out its 882 samples before frame 5 is read.
    EXPECT_EQ(out[881], 508);
    EXPECT_EQ(out[882], 6 * 508);
    EXPECT_EQ(ymMusicGetPos(music), 120u);
    EXPECT_EQ(ymMusicSeek(music, 200), 0u);  // at the end: back to the start
    EXPECT_EQ(ymMusicGetPos(music), 0u);
    ymMusicDestroy(music);
}

TEST(TrackerSongTime, TimesCount20MsAFrameWhateverTheHeadersRate)
{
    // Tracker frames always last 882 samples (20 ms): duration, position and seek follow what
    // plays, not the header's frame rate, and the sound is the same at every rate.
    std::vector<ymsample> at50;
    // 50 has to come first, because its output is the reference for the other rates. Rate 0 shows
    // that a header without a usable rate still plays and is timed.
    for (ymu16 rate : {50, 25, 100, 0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz in the header");
        TrackerSongLayout layout = oneSampleSong({255});
        layout.frameRate = rate;
        layout.frames.clear();
        for (int f = 0; f < 100; f++) {
            // f % 60 + 1 stays within 1 to 60, so the volume cannot spill into the loop flag, and
            // neighbouring frames sound different.
            std::vector<ymu8> bytes = voiceBytes(0, ymu8(0x40 | (f % 60 + 1)), 44100);
            layout.frames.insert(layout.frames.end(), bytes.begin(), bytes.end());
        }
        const std::vector<ymu8> file = writeTrackerSong(layout);
        YmMusic* music = ymMusicCreate();
        ASSERT_EQ(ymMusicLoadMemory(music, file.data(), int32_t(file.size())), 1);
        YmMusicInfo info;
        ymMusicGetInfo(music, &info);
        EXPECT_EQ(info.durationMs, 2000u);
        std::vector<ymsample> out(882 * 10 + 441);
        ymMusicCompute(music, out.data(), yms32(out.size()));
        EXPECT_EQ(ymMusicGetPos(music), 220u);  // frame 10 is sounding
        // The seek returns the requested 1010 ms, not the start of the frame, though playing goes
        // on from frame 50. After frames 50 and 51 the position is 52 * 20 = 1040 ms.
        EXPECT_EQ(ymMusicSeek(music, 1010), 1010u);
        std::vector<ymsample> afterSeek(882 * 2);
        ymMusicCompute(music, afterSeek.data(), yms32(afterSeek.size()));
        // Frame 10 plays out, then frames 50 and 51 are read.
        EXPECT_EQ(ymMusicGetPos(music), 1040u);
        EXPECT_EQ(ymMusicSeek(music, 2000), 0u);
        // Joined so that the comparison between rates covers the sound after the seek as well.
        out.insert(out.end(), afterSeek.begin(), afterSeek.end());
        if (rate == 50)
            at50 = out;
        else
            EXPECT_TRUE(out == at50) << "the sound does not depend on the header's rate";
        ymMusicDestroy(music);
    }
}

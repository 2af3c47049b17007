// The register-frame player: which registers and effects one frame step writes into the chip,
// looping and the end of a song, and the built-in drums of "YM2!" songs.
//
// Each case loads a one-frame song made by the writer, marks the registers that a step may
// leave alone, steps once and reads the chip back. Effect frequencies are checked through the
// steps the chip derives from them at 44,100 Hz.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/builtinDrums.h"
#include "music/framePlayer.h"
#include "support/registerSongs.h"
#include "support/songBuffer.h"

using namespace ym;

namespace {

using Bytes = std::vector<std::pair<int, ymu8>>;

// The chip's per-sample phase steps for an effect frequency in Hz at 44,100 Hz: a drum advances
// hz / 44100 bytes (15 fraction bits); a SID or sync-buzzer phase moves by hz times the
// truncated quotient of -2^31 by 44100, that is -48,695.
ymu32 drumStepFor(yms32 hz)
{
    // The product needs 64 bits: the highest frequency used here, 2,457,600 Hz, gives
    // 80,530,636,800 before the division. For 24,576 Hz the step is 18,260, the fraction cut off.
    return ymu32(yms64(hz) * 32768 / 44100);
}

ymu32 timerStepFor(yms32 hz)
{
    // Unsigned arithmetic lets the negative step wrap as the phase does: 1,280 Hz gives
    // -62,329,600, held as 4,232,637,696. The quotient is truncated before it is multiplied, so
    // working it out as hz * 2^31 / 44100 would give a different value.
    return ymu32(hz) * ymu32(-48695);
}

RegisterSong oneFrameSong(RegisterFormat format, const Bytes& bytes, int drums = 0)
{
    // The pairs are byte offset and value. The bytes go in through at(), so an offset beyond a
    // 14-byte frame throws and does not write outside the song.
    RegisterSong song = blankSong(format, 1);
    for (const auto& b : bytes)
        song.frames.at(size_t(b.first)) = b.second;
    // Drum d gets 10 + d bytes of value 0x80 + d, so no two drums share a size and starting the
    // wrong one is noticed.
    for (int d = 0; d < drums; d++)
        song.drums.push_back(std::vector<ymu8>(size_t(10 + d), ymu8(0x80 + d)));
    return song;
}

// Registers 11, 12 and 13 hold these before the step, so a step that leaves them alone shows.
const int untouched11 = 0x5A, untouched12 = 0x5B, untouched13 = 0x0C;

void markEnvelopeRegisters(SongRig& music)
{
    // To be called between loading and stepping. The shape 0x0C also differs from the 10 that a
    // YM2 frame writes, so an unwanted write to register 13 cannot look like no write.
    music.chip.setRegister(11, untouched11);
    music.chip.setRegister(12, untouched12);
    music.chip.setRegister(13, untouched13);
}

struct Effects {
    // The defaults describe a frame without effects: no voice has number -1, so expectEffects({})
    // demands that all three are silent.
    int sidVoice = -1;
    yms32 sidHz = 0;
    int sidVolume = 0;
    int drumVoice = -1;
    int drumNumber = 0;  // into the song's drums, or the built-in ones for "YM2!"
    yms32 drumHz = 0;
    yms32 buzzerHz = 0;  // 0: no sync-buzzer
    int buzzerShape = 0;
};

void expectEffects(const SongRig& music, const Effects& e, bool builtin)
{
    // All three voices are checked, not just the expected one, so an effect that starts on the
    // wrong channel or on two at once fails.
    for (int v = 0; v < 3; v++) {
        const EffectVoice& voice = music.chip.snapshot().voices[v];
        SCOPED_TRACE("voice " + std::to_string(v));
        EXPECT_EQ(voice.sidActive != 0, v == e.sidVoice);
        if (v == e.sidVoice) {
            EXPECT_EQ(voice.sidStep, timerStepFor(e.sidHz));
            EXPECT_EQ(voice.sidVolume, e.sidVolume);
        }
        EXPECT_EQ(voice.drumActive != 0, v == e.drumVoice);
        if (v == e.drumVoice) {
            // The address is compared and not the contents: the chip plays from the drum's own
            // memory, which therefore has to stay alive while the drum sounds.
            const ymu8* data = builtin ? builtinDrums[e.drumNumber].data
                                       : music.song.drums[e.drumNumber].data;
            ymu32 size = builtin ? builtinDrums[e.drumNumber].size
                                 : music.song.drums[e.drumNumber].size;
            EXPECT_EQ(voice.drumData, data);
            EXPECT_EQ(voice.drumSize, size);
            EXPECT_EQ(voice.drumStep, drumStepFor(e.drumHz));
            // Holds only because nothing has been rendered since the step that started the drum.
            EXPECT_EQ(voice.drumPos, 0u);
        }
    }
    EXPECT_EQ(music.chip.snapshot().syncBuzzerStep, e.buzzerHz ? timerStepFor(e.buzzerHz) : 0u);
    // The shape is left unchecked without a buzzer, because the frame's ordinary envelope bytes
    // may then have set it to anything.
    if (e.buzzerHz) {
        EXPECT_EQ(music.chip.snapshot().envShape, e.buzzerShape);
    }
}

std::string nameOf(const char* what)
{
    // Same rule as for every parameterized test: a name may hold only letters, digits and
    // underscores, so the comma in "9,637" is replaced too.
    std::string name;
    for (const char* p = what; *p; p++)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// "YM2!" frames: envelope from register 11 only, shape 10, built-in drums on channel C

struct Ym2Case {
    const char* what;
    Bytes frame;
    // Only the registers listed are compared; leaving one out means that the case makes no
    // statement about it.
    Bytes registers;  // expected register values after the step
    int drum;         // built-in drum started on channel C, or -1
    yms32 drumHz;
};

void PrintTo(const Ym2Case& c, std::ostream* os)
{
    *os << c.what;
}

class Ym2Frames : public ::testing::TestWithParam<Ym2Case> {};

TEST_P(Ym2Frames, WriteTheirRegistersAndDrum)
{
    const Ym2Case& c = GetParam();
    auto music = riggedSong(oneFrameSong(RegisterFormat::ym2, c.frame));
    // Has to come after the load and before the step, so that what register 11, 12 or 13 holds
    // afterwards is either the marker or the work of this one frame.
    markEnvelopeRegisters(*music);
    stepFrame(*music);
    for (const auto& r : c.registers)
        EXPECT_EQ(music->chip.getRegister(r.first), r.second) << "register " << r.first;
    Effects e;
    if (c.drum >= 0) {
        // Voices count from 0, so channel C is 2, the only one on which these frames start a drum.
        e.drumVoice = 2;
        e.drumNumber = c.drum;
        e.drumHz = c.drumHz;
    }
    expectEffects(*music, e, true);
    EXPECT_EQ(music->framePlayer.position(), 1);
}

// Bit 7 of byte 10 asks for a drum and the low seven bits give its number. Byte 12 divides
// 2,457,600 Hz: 100 gives 24,576 and 255 gives 9,637, fraction dropped. The drum bit also sets
// 0x24 in the mixer, so 0x08 becomes 0x2C, even when no drum starts because the rate is 0 or the
// number is 40 or more.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ym2Frames,
    ::testing::Values(
        Ym2Case{"byte 13 of 255 writes registers 0 to 10 only",
                {{0, 0x11}, {5, 0x0F}, {7, 0x38}, {10, 0x0F}, {11, 0x77}, {12, 0x66}, {13, 255}},
                {{0, 0x11}, {5, 0x0F}, {7, 0x38}, {10, 0x0F}, {11, untouched11},
                 {12, untouched12}, {13, untouched13}},
                -1, 0},
        Ym2Case{"byte 13 of 0 writes 11 from the frame, 12 as 0 and 13 as 10",
                {{11, 0x77}, {12, 0x66}, {13, 0}},
                {{11, 0x77}, {12, 0}, {13, 10}},
                -1, 0},
        Ym2Case{"any byte 13 but 255 gives shape 10", {{13, 3}}, {{13, 10}}, -1, 0},
        Ym2Case{"drum bit without a rate disables tone and noise C and starts nothing",
                {{7, 0x01}, {10, 0x85}, {12, 0}, {13, 255}},
                {{7, 0x25}, {10, 0x05}},
                -1, 0},
        Ym2Case{"drum 3 at 24,576 Hz",
                {{7, 0x08}, {10, 0x83}, {12, 100}, {13, 255}},
                {{7, 0x2C}, {10, 0x03}},
                3, 24576},
        Ym2Case{"drum 39 at 9,637 Hz", {{10, 0xA7}, {12, 255}, {13, 255}}, {{7, 0x24}}, 39,
                9637},
        Ym2Case{"drum 0 at 2,457,600 Hz", {{10, 0x80}, {12, 1}, {13, 255}}, {}, 0, 2457600},
        Ym2Case{"drum number 40 names no built-in drum",
                {{10, 0xA8}, {12, 100}, {13, 255}},
                {{7, 0x24}},
                -1, 0},
        Ym2Case{"drum number 127 names no built-in drum",
                {{10, 0xFF}, {12, 1}, {13, 0}},
                {{7, 0x24}, {12, 0}, {13, 10}},
                -1, 0}),
    [](const ::testing::TestParamInfo<Ym2Case>& info) { return nameOf(info.param.what); });

TEST(Ym2Drums, EveryDrumFrameRestartsTheDrum)
{
    RegisterSong song = blankSong(RegisterFormat::ym2, 2);
    // Drum 9 has 4,231 bytes and runs at 2,457,600 / 50 = 49,152 Hz, so 300 samples use about 334
    // of them and it is still playing when the second frame arrives.
    setFrameBytes(song, 0, {{10, 0x89}, {12, 50}, {13, 255}});
    setFrameBytes(song, 1, {{10, 0x89}, {12, 50}, {13, 255}});
    auto music = riggedSong(song);
    stepFrame(*music);
    std::vector<ymsample> out(300);
    music->chip.render(out.data(), 300);
    // The position must have moved first, or the zero after the second step would prove nothing.
    EXPECT_GT(music->chip.snapshot().voices[2].drumPos, 0u);
    stepFrame(*music);
    EXPECT_EQ(music->chip.snapshot().voices[2].drumPos, 0u);
    EXPECT_EQ(music->chip.snapshot().voices[2].drumActive, 1);
}

// ---------------------------------------------------------------------------------------------
// "YM5!" and "YM6!" frames: effects

struct EffectCase {
    const char* what;
    RegisterFormat format;
    Bytes frame;
    // Decides whether the frame's drum number exists: numbers from 0 to one below this count can
    // start.
    int drumsInSong;
    Effects expected;
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.what;
}

class EffectFrames : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectFrames, StartTheirEffects)
{
    const EffectCase& c = GetParam();
    // The song is built from the case alone, with small filler drums, so the expected data pointer
    // is always taken from that same song.
    auto music = riggedSong(oneFrameSong(c.format, c.frame, c.drumsInSong));
    stepFrame(*music);
    expectEffects(*music, c.expected, false);
}

Effects sid(int voice, yms32 hz, int volume)
{
    Effects e;
    e.sidVoice = voice, e.sidHz = hz, e.sidVolume = volume;
    return e;
}

Effects drum(int voice, int number, yms32 hz)
{
    Effects e;
    e.drumVoice = voice, e.drumNumber = number, e.drumHz = hz;
    return e;
}

Effects buzzer(yms32 hz, int shape)
{
    Effects e;
    e.buzzerHz = hz, e.buzzerShape = shape;
    return e;
}

// Takes the SID's values as a copy and lays only the drum fields over them, so neither argument is
// changed.
Effects sidAndDrum(Effects s, const Effects& d)
{
    s.drumVoice = d.drumVoice, s.drumNumber = d.drumNumber, s.drumHz = d.drumHz;
    return s;
}

const RegisterFormat ym5 = RegisterFormat::ym5;
const RegisterFormat ym6 = RegisterFormat::ym6;

// Bits 4 and 5 of byte 1 give the SID's channel, with 0 for none, and those of byte 3 the drum's.
// The top three bits of bytes 6 and 8 choose a predivisor, and bytes 14 and 15 hold the counts.
// For the first case, index 5 divides by 64, and 2,457,600 / 64 / 30 = 1,280 Hz; the volume is the
// low half of 0x3B, 11.
INSTANTIATE_TEST_SUITE_P(
    Ym5, EffectFrames,
    ::testing::Values(
        EffectCase{"SID on B at 1,280 Hz", ym5, {{1, 0x20}, {6, 0xA0}, {14, 30}, {9, 0x3B}}, 0,
                   sid(1, 1280, 11)},
        EffectCase{"SID with count 0 is stopped", ym5, {{1, 0x20}, {6, 0xA0}, {14, 0}}, 0, {}},
        EffectCase{"SID with predivisor index 0 is stopped", ym5,
                   {{1, 0x20}, {6, 0x1F}, {14, 30}}, 0, {}},
        EffectCase{"drum 2 on A at 5,120 Hz", ym5, {{3, 0x10}, {8, 0x42}, {15, 48}}, 3,
                   drum(0, 2, 5120)},
        EffectCase{"drum 2 of a song with 2 drums starts nothing", ym5,
                   {{3, 0x10}, {8, 0x42}, {15, 48}}, 2, {}},
        EffectCase{"drum of a drumless song starts nothing", ym5,
                   {{3, 0x10}, {8, 0x40}, {15, 48}}, 0, {}},
        EffectCase{"drum 1 on C at 614,400 Hz", ym5, {{3, 0x30}, {8, 0x20}, {10, 0x01}, {15, 1}},
                   2, drum(2, 1, 614400)},
        EffectCase{"SID and drum in one frame", ym5,
                   {{1, 0x30}, {6, 0xE0}, {14, 255}, {10, 0x09}, {3, 0x20}, {8, 0x80},
                    {9, 0x01}, {15, 2}},
                   2, sidAndDrum(sid(2, 48, 9), drum(1, 1, 24576))}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return nameOf(info.param.what); });

// In YM6 each slot can hold any effect, and the top two bits choose it: 0 SID, 1 drum, 2 sine SID,
// 3 sync-buzzer. 0xF0 is thus a buzzer naming channel C, whose byte 10 gives shape 14; index 3
// divides by 16, and 2,457,600 / 16 / 100 = 1,536 Hz. Channel bits of 0 leave the slot empty, as
// in 0xC0. Slot 2 is applied after slot 1, so its SID wins on a shared channel.
INSTANTIATE_TEST_SUITE_P(
    Ym6, EffectFrames,
    ::testing::Values(
        EffectCase{"sync-buzzer at 1,536 Hz from slot 2", ym6,
                   {{3, 0xF0}, {8, 0x60}, {15, 100}, {10, 0x0E}}, 0, buzzer(1536, 14)},
        EffectCase{"SID on A from slot 1", ym6, {{1, 0x10}, {6, 0x20}, {14, 5}, {8, 0x07}}, 0,
                   sid(0, 122880, 7)},
        EffectCase{"drum 1 on A from slot 1", ym6, {{1, 0x50}, {6, 0x40}, {14, 48}, {8, 0x01}},
                   3, drum(0, 1, 5120)},
        EffectCase{"drum number not below the song's count", ym6,
                   {{1, 0x50}, {6, 0x40}, {14, 48}, {8, 0x03}}, 3, {}},
        EffectCase{"sine SID changes nothing", ym6, {{1, 0x90}, {6, 0x40}, {14, 48}, {8, 0x0F}},
                   0, {}},
        EffectCase{"empty slot whatever its type bits", ym6,
                   {{1, 0xC0}, {6, 0x40}, {14, 48}, {3, 0x40}, {8, 0x40}, {15, 48}}, 1, {}},
        EffectCase{"stopped timer starts no effect of any type", ym6,
                   {{3, 0xF0}, {8, 0x60}, {15, 0}, {1, 0x50}, {6, 0x00}, {14, 9}}, 1, {}},
        EffectCase{"second slot's SID on the same channel replaces the first's", ym6,
                   {{1, 0x20}, {6, 0x20}, {14, 10}, {3, 0x20}, {8, 0x40}, {15, 10}, {9, 0x05}},
                   0, sid(1, 24576, 5)},
        EffectCase{"sync-buzzer shape from the byte its channel names", ym6,
                   {{1, 0xE0}, {6, 0xC0}, {14, 1}, {9, 0x1D}}, 0, buzzer(24576, 13)}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return nameOf(info.param.what); });

TEST(Effects, ASidLastsOneFrameWhileADrumPlaysOn)
{
    RegisterSong song = blankSong(ym6, 2);
    // Long enough to outlast the test: at 2,457 Hz a hundred samples use fewer than six of the
    // 4,000 bytes.
    song.drums = {std::vector<ymu8>(4000, 200)};
    setFrameBytes(song, 0, {{1, 0x20}, {6, 0x20}, {14, 10}, {3, 0x50}, {8, 0x40}, {15, 100}});
    auto music = riggedSong(song);
    stepFrame(*music);
    // Both effects must be running after frame 0, otherwise a silent SID after frame 1 would say
    // nothing about being stopped.
    ASSERT_EQ(music->chip.snapshot().voices[1].sidActive, 1);
    ASSERT_EQ(music->chip.snapshot().voices[0].drumActive, 1);
    std::vector<ymsample> out(100);
    music->chip.render(out.data(), 100);
    stepFrame(*music);  // frame 1 starts nothing
    EXPECT_EQ(music->chip.snapshot().voices[1].sidActive, 0);
    EXPECT_EQ(music->chip.snapshot().voices[0].drumActive, 1);
    // A position above zero shows that the drum went on from where it was and was not started
    // again by the second step.
    EXPECT_GT(music->chip.snapshot().voices[0].drumPos, 0u);
}

TEST(Effects, Ym3FramesStartNoEffects)
{
    // Bytes 1 and 3 would name channel C in both slots of a YM5 frame, and byte 10 has the bit
    // that asks for a drum in a YM2 frame. In YM3 neither reading applies.
    auto music = riggedSong(oneFrameSong(RegisterFormat::ym3, {{1, 0x30}, {3, 0x30}, {10, 0x81}}));
    stepFrame(*music);
    expectEffects(*music, {}, false);
}

// ---------------------------------------------------------------------------------------------
// Envelope registers of "YM3!" frames

TEST(Ym3Frames, EnvelopeRunsOnThroughByte13Of255AndRestartsOnAnyOtherValue)
{
    RegisterSong song = blankSong(RegisterFormat::ym3, 3);
    // Three frames in turn: one that starts the envelope, one whose 255 changes the period but
    // must not touch the shape, and one that writes a shape again.
    setFrameBytes(song, 0, {{11, 0x20}, {12, 0x01}, {13, 8}});
    setFrameBytes(song, 1, {{11, 0x30}, {12, 0x02}, {13, 255}});
    setFrameBytes(song, 2, {{13, 0x1C}});
    auto music = riggedSong(song);
    std::vector<ymsample> out(500);

    stepFrame(*music);
    EXPECT_EQ(music->chip.snapshot().envShape, 8);
    music->chip.render(out.data(), 500);
    ymu32 running = music->chip.snapshot().envPos;
    // Without movement the next two checks could not tell an envelope that runs on from one that
    // was restarted.
    ASSERT_NE(running, 0u);

    stepFrame(*music);
    // Nothing is rendered between the two steps, so an untouched envelope has exactly the same
    // position.
    EXPECT_EQ(music->chip.snapshot().envPos, running);
    EXPECT_EQ(music->chip.snapshot().envShape, 8);
    EXPECT_EQ(music->chip.getRegister(11), 0x30);
    EXPECT_EQ(music->chip.getRegister(12), 0x02);

    stepFrame(*music);
    EXPECT_EQ(music->chip.snapshot().envPos, 0u);
    // Only the low four bits of 0x1C count, which gives shape 12.
    EXPECT_EQ(music->chip.snapshot().envShape, 12);
}

// ---------------------------------------------------------------------------------------------
// Looping and the end of a song. Byte 0 of frame f is f, so register 0 names the frame played.

RegisterSong countingSong(RegisterFormat format, int frames, ymu32 loopStart)
{
    // The frame number is stored in one byte, so register 0 identifies a frame only in songs of up
    // to 256 frames.
    RegisterSong song = blankSong(format, size_t(frames));
    for (int f = 0; f < frames; f++)
        setFrameBytes(song, size_t(f), {{0, ymu8(f)}, {13, 255}});
    song.loopStartFrame = loopStart;
    return song;
}

// Register 0 is read straight after each step. A step that ends the song resets the chip and would
// show as 0, just like frame 0, so the lists here are for songs that loop or do not reach their
// end.
std::vector<int> playedFrames(SongRig& music, int steps)
{
    std::vector<int> played;
    for (int i = 0; i < steps; i++) {
        stepFrame(music);
        played.push_back(music.chip.getRegister(0));
    }
    return played;
}

TEST(Looping, TheLastFrameIsFollowedByTheLoopStart)
{
    auto music = riggedSong(countingSong(ym6, 100, 20));
    music->setLoopMode(1);
    music->framePlayer.setPosition(98);
    EXPECT_EQ(playedFrames(*music, 4), (std::vector<int>{98, 99, 20, 21}));
    // The position names the frame that the next step will play, so after playing 21 it stands at
    // 22.
    EXPECT_EQ(music->framePlayer.position(), 22);
    EXPECT_FALSE(music->isFinished());
}

TEST(Looping, WithoutLoopTheStepAfterTheLastFrameEndsTheSongAndResetsTheChip)
{
    auto music = riggedSong(countingSong(RegisterFormat::ym3b, 100, 20));
    // The song has a loop start of 20, but loop mode is not switched on, so the frame after 99
    // must not be 20.
    music->framePlayer.setPosition(99);
    stepFrame(*music);
    EXPECT_EQ(music->chip.getRegister(0), 99);
    EXPECT_FALSE(music->isFinished());
    // A SID started by hand gives the reset something to clear; the counting frames would start
    // none.
    music->chip.startSid(1, 1000, 15);
    stepFrame(*music);
    EXPECT_TRUE(music->isFinished());
    // The position rests on the frame count, one past the last frame, and the repeated step below
    // must not move it further.
    EXPECT_EQ(music->framePlayer.position(), 100);
    EXPECT_EQ(music->chip.getRegister(0), 0);
    // All bits set in the mixer register switch tone and noise off on every channel.
    EXPECT_EQ(music->chip.getRegister(7), 255);
    EXPECT_EQ(music->chip.snapshot().voices[1].sidActive, 0);
    stepFrame(*music);  // a further step ends it again and stays there
    EXPECT_TRUE(music->isFinished());
    EXPECT_EQ(music->framePlayer.position(), 100);
}

TEST(Looping, LoopStartsOutsideTheFramesLoopToFrameZero)
{
    // With frames 0 to 4, the value 5 is the first one outside. The last two have the top bit set
    // and turn negative in a signed 32-bit field, so a check against the upper end alone would let
    // them through.
    for (ymu32 loop : {5u, 6u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(loop);
        auto music = riggedSong(countingSong(ym5, 5, loop));
        music->setLoopMode(1);
        music->framePlayer.setPosition(4);
        EXPECT_EQ(playedFrames(*music, 3), (std::vector<int>{4, 0, 1}));
    }
    // The little-endian loop frame of "YM3b" can name any frame too.
    auto music = riggedSong(countingSong(RegisterFormat::ym3b, 3, 0xFFFFFFF0u));
    music->setLoopMode(1);
    // Starts from the beginning, so the jump after frame 2 is reached by playing and not by
    // setting the position.
    EXPECT_EQ(playedFrames(*music, 4), (std::vector<int>{0, 1, 2, 0}));
}

TEST(Looping, ASongWithoutFramesEndsAtItsFirstStepEvenWhenLooping)
{
    auto music = riggedSong(blankSong(RegisterFormat::ym2, 0));
    music->setLoopMode(1);
    // There is no frame 0 to go back to, so the check for an empty song has to come before the
    // loop, or the step would read frame data that does not exist.
    stepFrame(*music);
    EXPECT_TRUE(music->isFinished());
    EXPECT_EQ(music->framePlayer.position(), 0);
}

TEST(Looping, ANegativeFramePositionPlaysFrameZero)
{
    auto music = riggedSong(countingSong(ym6, 4, 0));
    music->framePlayer.setPosition(-7);
    // A position below zero is raised to 0 before the frame is read. The second step plays frame
    // 1, so the player does not count up from -7.
    EXPECT_EQ(playedFrames(*music, 2), (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Fixed tables

TEST(FixedTables, BuiltinDrumsHaveTheirSizesAndEndOnARunOf128)
{
    const ymu32 sizes[builtinDrumCount] = {
        631, 631, 490, 490, 699, 505, 727, 480, 2108, 4231, 378, 1527, 258, 258,
        451, 1795, 271, 633, 1379, 147, 139, 85, 150, 507, 230, 120, 271, 293,
        391, 391, 391, 407, 407, 407, 317, 407, 311, 459, 329, 656};
    // Adds up the sizes as a second check on the whole table, compared once all the drums have
    // been seen.
    ymu32 total = 0;
    for (int d = 0; d < builtinDrumCount; d++) {
        SCOPED_TRACE("drum " + std::to_string(d));
        const BuiltinDrum& drum = builtinDrums[d];
        // Fatal on purpose: the loop below starts at size - 16 in unsigned arithmetic, which would
        // wrap for a drum shorter than that. The smallest size listed is 85.
        ASSERT_EQ(drum.size, sizes[d]);
        total += drum.size;
        for (ymu32 i = drum.size - 16; i < drum.size; i++)
            ASSERT_EQ(drum.data[i], 128) << "byte " << i;
        // A drum is a sound, not a run of rest levels.
        int loud = 0;
        // Counts the bytes more than 32 away from the middle level of 128, on either side.
        for (ymu32 i = 0; i < drum.size; i++)
            loud += drum.data[i] < 96 || drum.data[i] > 160;
        EXPECT_GT(loud, 4);
    }
    EXPECT_EQ(total, 24757u);
}

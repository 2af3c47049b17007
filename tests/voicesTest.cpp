// Voices and stereo through the interface: the voice mask, the layouts and the separation.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"
#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "support/songKinds.h"

using namespace ym;

namespace {

using Samples = std::vector<int16_t>;
using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

MusicPtr load(const Bytes& song)
{
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    EXPECT_EQ(ymMusicLoadMemory(music.get(), song.data(), int32_t(song.size())), 1);
    return music;
}

Bytes builtinSong()
{
    return Bytes(embeddedSong, embeddedSong + embeddedSongSize);
}

// Two seconds of "YM6!" frames with one channel playing (tone, noise and the envelope on it)
// and the other two silent at volume 0 (their constant level 20, which the DC adjuster takes).
Bytes oneChannelSong(int channel)
{
    RegisterSong song;
    song.format = RegisterFormat::ym6;
    song.interleaved = false;
    const int frames = 100;
    song.frames.assign(frames * frameBytes(song.format), 0);
    for (int f = 0; f < frames; f++) {
        ymu8* row = &song.frames[f * frameBytes(song.format)];
        row[channel * 2] = ymu8(100 + f);   // tone period, moving
        row[channel * 2 + 1] = 1;
        row[6] = 9;                         // noise period
        // Tone on the channel; noise on it every other frame. Everything else off.
        row[7] = ymu8(0x3F & ~(1 << channel) & ~((f & 1) << (channel + 3)));
        row[8 + channel] = (f / 10) & 1 ? 0x10 : 15;   // envelope, then fixed, by turns
        row[11] = 40;
        row[13] = (f % 10 == 0) ? 10 : 0xFF;           // 0xFF: the shape is not written
    }
    return writeRegisterSong(song);
}

// A second of four tracker voices, each its own looping sample started in the first frame and
// changing pitch every frame; voices not in `playing` stay off.
Bytes trackerVoicesSong(uint32_t playing = 0xF)
{
    TrackerSongLayout song;
    song.voiceCount = 4;
    for (int v = 0; v < 4; v++) {
        Bytes sample(300 + 50 * v);
        for (size_t i = 0; i < sample.size(); i++)
            sample[i] = ymu8(128 + ((i * (v + 3)) % 90) - 45);
        song.samples.push_back({sample, ymu16(sample.size())});
    }
    for (int f = 0; f < 50; f++) {
        for (int v = 0; v < 4; v++) {
            const bool on = (playing >> v) & 1;
            const int freq = on ? 6000 + 700 * v + 40 * f : 0;
            song.frames.insert(song.frames.end(), {ymu8(f == 0 ? v : 255), ymu8(0x40 | (63 - 8 * v)),
                                                   ymu8(freq >> 8), ymu8(freq & 0xFF)});
        }
    }
    return writeTrackerSong(song);
}

// Renders total samples in requests of size (the last one shorter); stereo gives pairs.
Samples render(YmMusic* music, size_t total, size_t size, bool stereo = false)
{
    const size_t channels = stereo ? 2 : 1;
    Samples out(total * channels);
    for (size_t at = 0; at < total; at += size) {
        const size_t n = at + size > total ? total - at : size;
        if (stereo)
            ymMusicComputeStereo(music, out.data() + at * 2, int32_t(n));
        else
            ymMusicCompute(music, out.data() + at, int32_t(n));
    }
    return out;
}

Samples side(const Samples& pairs, int which)
{
    Samples out(pairs.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = pairs[2 * i + which];
    return out;
}

// Samples from `from` on, where the DC adjuster (512 values) and the filter (2) have settled.
Samples settled(const Samples& samples, size_t from = 600)
{
    return Samples(samples.begin() + long(from), samples.end());
}

// A script of playing: renders, a seek, the song's end with loop on, a restart, in requests of
// one size, with stereo or mono computes.
Samples playScript(YmMusic* music, size_t size, bool stereo)
{
    Samples all;
    auto play = [&](size_t n) {
        Samples part = render(music, n, size, stereo);
        all.insert(all.end(), part.begin(), part.end());
    };
    ymMusicSetLoopMode(music, 1);
    play(30000);
    YmMusicInfo info;
    ymMusicGetInfo(music, &info);
    ymMusicSeek(music, info.durationMs - 300);   // on through the end, looped
    play(30000);
    ymMusicRestart(music);
    play(12000);
    return all;
}

} // namespace

TEST(Voices, NewMusicHasEveryVoiceMonoAtHalfSeparation)
{
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    EXPECT_EQ(ymMusicGetVoiceMask(music.get()), YMMUSIC_ALL_VOICES);
    EXPECT_EQ(ymMusicGetStereoLayout(music.get()), YMMUSIC_STEREO_MONO);
    EXPECT_EQ(ymMusicGetStereoSeparation(music.get()), 50);
    EXPECT_EQ(ymMusicGetVoiceCount(music.get()), 0);
}

TEST(Voices, SettingsAreTakenIntoTheirRangesAndAnUnknownLayoutChangesNothing)
{
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    ymMusicSetVoiceMask(music.get(), 0x1234);
    EXPECT_EQ(ymMusicGetVoiceMask(music.get()), 0x34u);
    ymMusicSetStereo(music.get(), YMMUSIC_STEREO_CBA, 150);
    EXPECT_EQ(ymMusicGetStereoLayout(music.get()), YMMUSIC_STEREO_CBA);
    EXPECT_EQ(ymMusicGetStereoSeparation(music.get()), 100);
    ymMusicSetStereo(music.get(), YMMUSIC_STEREO_ACB, -5);
    EXPECT_EQ(ymMusicGetStereoSeparation(music.get()), 0);
    for (int32_t layout : {-1, 7}) {
        ymMusicSetStereo(music.get(), layout, 30);
        EXPECT_EQ(ymMusicGetStereoLayout(music.get()), YMMUSIC_STEREO_ACB);
        EXPECT_EQ(ymMusicGetStereoSeparation(music.get()), 0);
    }
}

TEST(Voices, EachKindCountsItsVoicesAndTheSettingsStayOverLoads)
{
    struct Case {
        const char* name;
        Bytes song;
        int32_t voices;
    };
    const Case cases[] = {
        {"YM6!", registerSong(RegisterFormat::ym6, true), 3},
        {"YM2!", registerSong(RegisterFormat::ym2, false), 3},
        {"MIX1", mixSong(), 1},
        {"YMT1 of two voices", trackerSong(false), 2},
    };
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    ymMusicSetVoiceMask(music.get(), 5);
    ymMusicSetStereo(music.get(), YMMUSIC_STEREO_BAC, 70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ymMusicLoadMemory(music.get(), c.song.data(), int32_t(c.song.size())), 1);
        EXPECT_EQ(ymMusicGetVoiceCount(music.get()), c.voices);
        EXPECT_EQ(ymMusicGetVoiceMask(music.get()), 5u);
        EXPECT_EQ(ymMusicGetStereoLayout(music.get()), YMMUSIC_STEREO_BAC);
        EXPECT_EQ(ymMusicGetStereoSeparation(music.get()), 70);
    }
    const char junk[] = "not a song";
    EXPECT_EQ(ymMusicLoadMemory(music.get(), junk, int32_t(sizeof(junk))), 0);
    EXPECT_EQ(ymMusicGetVoiceCount(music.get()), 0);
}

// What nobody asks for changes nothing: every voice on, a layout at 0 %, or the mono layout
// give ymMusicCompute's samples on both sides, in every request size, through a seek, the
// song's loop and a restart.
TEST(Voices, AllVoicesAndZeroSeparationAreTheMonoOutputInEveryRequestSize)
{
    for (const SongCase& kind : {SongCase{"built-in", builtinSong()},
                                 SongCase{"tracker", trackerVoicesSong()},
                                 SongCase{"digi-mix", mixSong()}})
    for (size_t size : {size_t(1), size_t(882), size_t(11025)}) {
        SCOPED_TRACE(testing::Message() << kind.name << " in requests of " << size);
        const Bytes& song = kind.bytes;
        MusicPtr plain = load(song);
        const Samples mono = playScript(plain.get(), size, false);

        MusicPtr allVoices = load(song);
        ymMusicSetVoiceMask(allVoices.get(), YMMUSIC_ALL_VOICES);
        ymMusicSetStereo(allVoices.get(), YMMUSIC_STEREO_CAB, 100);   // mono compute: unplaced
        EXPECT_EQ(playScript(allVoices.get(), size, false), mono);

        for (int32_t layout = YMMUSIC_STEREO_MONO; layout <= YMMUSIC_STEREO_CBA; layout++) {
            SCOPED_TRACE(layout);
            MusicPtr music = load(song);
            ymMusicSetStereo(music.get(), layout, layout == YMMUSIC_STEREO_MONO ? 100 : 0);
            const Samples pairs = playScript(music.get(), size, true);
            ASSERT_EQ(side(pairs, 0), mono);
            ASSERT_EQ(side(pairs, 1), mono);
        }
    }
}

// A muted channel leaves the sum, nothing else: with only the channel that plays muted the
// output settles to 0; with only it heard, it is the full render once the DC adjuster has taken
// the silent channels' constant level; registers and position are the full render's.
TEST(Voices, AMutedChannelLeavesTheSumAndNothingElse)
{
    for (int channel = 0; channel < 3; channel++) {
        SCOPED_TRACE(channel);
        const Bytes song = oneChannelSong(channel);
        MusicPtr full = load(song);
        const Samples reference = render(full.get(), 44100, 882);

        MusicPtr muted = load(song);
        ymMusicSetVoiceMask(muted.get(), YMMUSIC_ALL_VOICES & ~(1u << channel));
        const Samples silent = render(muted.get(), 44100, 882);
        EXPECT_EQ(settled(silent), Samples(silent.size() - 600, 0));

        MusicPtr alone = load(song);
        ymMusicSetVoiceMask(alone.get(), 1u << channel);
        EXPECT_EQ(settled(render(alone.get(), 44100, 882)), settled(reference));
        for (int32_t r = 0; r < 14; r++)
            EXPECT_EQ(ymMusicGetRegister(muted.get(), r), ymMusicGetRegister(full.get(), r));
        EXPECT_EQ(ymMusicGetPos(muted.get()), ymMusicGetPos(full.get()));
    }
}

// Two seconds of "YM5!" frames: a drum of 3.7 s started on channel B in the first frame, a SID
// square on channel A in every frame (drum 2,457,600 / (4 * 77) Hz, SID / (4 * 100) Hz).
Bytes effectsSong()
{
    RegisterSong song;
    song.format = RegisterFormat::ym5;
    song.interleaved = false;
    const int frames = 100;
    const size_t size = frameBytes(song.format);
    song.frames.assign(frames * size, 0);
    for (int f = 0; f < frames; f++) {
        ymu8* row = &song.frames[f * size];
        row[1] = 1 << 4;          // SID on A
        row[6] = 1 << 5;          // its predivisor 4
        row[14] = 100;
        row[7] = 0x3F;            // tones and noise off
        row[8] = 12;              // SID volume
        if (f == 0) {
            row[3] = 2 << 4;      // drum on B
            row[8] |= 1 << 5;     // its predivisor 4
            row[15] = 77;
            row[9] = 0;           // drum 0
        }
    }
    song.drums.push_back(std::vector<ymu8>(30000));
    for (size_t i = 0; i < song.drums[0].size(); i++)
        song.drums[0][i] = ymu8(i * 7 ^ i >> 5);
    return writeRegisterSong(song);
}

// A drum and a SID square run on while their channel is muted: the SID still writes its
// volume register, the drum still moves through its sample, so that unmuted again the output
// is the full render's once the DC adjuster has caught up.
TEST(Voices, EffectsOfAMutedChannelRunOn)
{
    const Bytes song = effectsSong();
    MusicPtr full = load(song);
    MusicPtr music = load(song);
    for (uint32_t mask : {6u, 5u, 0u}) {
        SCOPED_TRACE(mask);
        ymMusicSetVoiceMask(music.get(), mask);
        EXPECT_NE(render(music.get(), 11025, 441), render(full.get(), 11025, 441));
        for (int32_t r = 0; r < 14; r++)
            EXPECT_EQ(ymMusicGetRegister(music.get(), r), ymMusicGetRegister(full.get(), r)) << r;
    }
    ymMusicSetVoiceMask(music.get(), YMMUSIC_ALL_VOICES);
    EXPECT_EQ(settled(render(music.get(), 22050, 882)), settled(render(full.get(), 22050, 882)));
}

// Weights 2(1 - p) and 2p: at 100 % ABC channel A is silent on the right and twice as loud on
// the left (to the DC adjuster's rounding); the middle channel B is the mono output on each
// side; at 50 % A sounds one and a half times on the left, half on the right.
TEST(Voices, LayoutsPlaceTheChannelsWithTheirWeights)
{
    struct Case {
        int channel;
        int32_t layout;
        int32_t separation;
        int leftHalves;   // the channel's weight on each side, in halves of its mono level
        int rightHalves;
    };
    const Case cases[] = {
        {0, YMMUSIC_STEREO_ABC, 100, 4, 0}, {1, YMMUSIC_STEREO_ABC, 100, 2, 2},
        {2, YMMUSIC_STEREO_ABC, 100, 0, 4}, {0, YMMUSIC_STEREO_ABC, 50, 3, 1},
        {0, YMMUSIC_STEREO_CBA, 100, 0, 4}, {2, YMMUSIC_STEREO_ACB, 100, 2, 2},
        {1, YMMUSIC_STEREO_BAC, 100, 4, 0}, {1, YMMUSIC_STEREO_CAB, 100, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " layout " << c.layout
                                        << " at " << c.separation);
        const Bytes song = oneChannelSong(c.channel);
        const Samples mono = settled(render(load(song).get(), 44100, 882));
        MusicPtr music = load(song);
        ymMusicSetStereo(music.get(), c.layout, c.separation);
        const Samples pairs = render(music.get(), 44100, 882, true);
        const Samples sides[2] = {settled(side(pairs, 0)), settled(side(pairs, 1))};
        const int halves[2] = {c.leftHalves, c.rightHalves};
        for (int s = 0; s < 2; s++) {
            int worst = 0;
            for (size_t i = 0; i < mono.size(); i++)
                worst = std::max(worst, abs(2 * sides[s][i] - halves[s] * mono[i]));
            // Rounding: the weight's product, the DC level's truncation and the filter's three
            // shifts, each side and the mono output apart.
            EXPECT_LE(worst, 8) << "side " << s;
            if (halves[s] == 2) {
                EXPECT_EQ(sides[s], mono) << "side " << s;
            }
        }
    }
}

// A digi-mix song is one voice in the middle: muted it is silent and plays on, and every layout
// gives it on both sides.
TEST(Voices, ADigiMixSongIsOneVoiceInTheMiddle)
{
    const Bytes song = mixSong();
    MusicPtr plain = load(song);
    ymMusicSetLoopMode(plain.get(), 1);
    const Samples reference = render(plain.get(), 4000, 882);

    MusicPtr music = load(song);
    ymMusicSetLoopMode(music.get(), 1);
    ymMusicSetVoiceMask(music.get(), 0xFE);
    EXPECT_EQ(render(music.get(), 2000, 882), Samples(2000, 0));
    ymMusicSetVoiceMask(music.get(), 1);
    ymMusicSetStereo(music.get(), YMMUSIC_STEREO_ABC, 100);
    const Samples pairs = render(music.get(), 2000, 882, true);
    const Samples rest(reference.begin() + 2000, reference.end());
    EXPECT_EQ(side(pairs, 0), rest);
    EXPECT_EQ(side(pairs, 1), rest);
}

// Tracker voices: a muted voice is silent and plays on; at 100 % a voice sounds only on its side
// (voice v on the left when v mod 4 is 0 or 3), at twice its mono level, and at 50 % one and a
// half times there and half on the other side.
TEST(Voices, TrackerVoicesAreMutedAndPlacedOneByOne)
{
    for (int v = 0; v < 4; v++) {
        SCOPED_TRACE(v);
        const Bytes song = trackerVoicesSong(1u << v);
        const Samples mono = render(load(song).get(), 20000, 882);
        ASSERT_TRUE(std::any_of(mono.begin(), mono.end(), [](int16_t x) { return x != 0; }));

        MusicPtr muted = load(song);
        ymMusicSetVoiceMask(muted.get(), YMMUSIC_ALL_VOICES & ~(1u << v));
        EXPECT_EQ(render(muted.get(), 10000, 882), Samples(10000, 0));
        ymMusicSetVoiceMask(muted.get(), YMMUSIC_ALL_VOICES);
        EXPECT_EQ(render(muted.get(), 10000, 882), Samples(mono.begin() + 10000, mono.end()));

        const bool left = v == 0 || v == 3;
        for (int32_t separation : {100, 50}) {
            MusicPtr music = load(song);
            ymMusicSetStereo(music.get(), YMMUSIC_STEREO_ACB, separation);
            const Samples pairs = render(music.get(), 20000, 882, true);
            const int near = separation == 100 ? 4 : 3;   // in halves of the mono level
            for (size_t i = 0; i < mono.size(); i++) {
                ASSERT_LE(abs(2 * pairs[2 * i + (left ? 0 : 1)] - near * mono[i]), 1) << i;
                ASSERT_LE(abs(2 * pairs[2 * i + (left ? 1 : 0)] - (4 - near) * mono[i]), 1) << i;
            }
        }
    }
}

// ymtool's voices and stereo: --stereo, --separation, --voices, --solo, render --stems, the
// voice count of info, and the keys of play's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/ymtoolFixture.h"

namespace {

const std::string builtinSong = std::string(YM_SOURCE_DIR) + "/data/embeddedSong.lzh";

std::vector<int16_t> side(const std::vector<int16_t>& pairs, int which)
{
    std::vector<int16_t> out(pairs.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pairs[2 * i + size_t(which)];
    return out;
}

} // namespace

using YmtoolVoices = Ymtool;

// Every format holds two channels in stereo and one in mono, tagged alike.
TEST_F(YmtoolVoices, EveryFormatCarriesTheChannelsAndTheTags)
{
    for (const char* ext : {"wav", "flac", "ogg", "opus", "mp3"}) {
        for (const char* stereo : {"mono", "bca"}) {
            SCOPED_TRACE(std::string(ext) + " " + stereo);
            const std::string out = std::string("channels.") + stereo + "." + ext;
            ToolRun r = run("render song.ym --force --stereo " + std::string(stereo) + " -o " + out);
            ASSERT_EQ(r.code, 0) << r.err;
            SF_INFO info{};
            SNDFILE* f = sf_open(path(out).c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.channels, std::string(stereo) == "mono" ? 1 : 2);
            const char* title = sf_get_string(f, SF_STR_TITLE);
            EXPECT_STREQ(title ? title : "(none)", "Tool Song");
            sf_close(f);
        }
    }
    // Raw samples and a streamed WAV header on standard output: pairs, and a header of two
    // channels.
    ToolRun raw = run("render song.ym --stereo abc -o -");
    ASSERT_EQ(raw.code, 0) << raw.err;
    EXPECT_EQ(raw.out.size(), samplesOf(2000) * 4);
    ToolRun wav = run("render song.ym --stereo abc --format wav -o -");
    ASSERT_EQ(wav.code, 0) << wav.err;
    ASSERT_GT(wav.out.size(), 44u);
    EXPECT_EQ(uint8_t(wav.out[22]), 2) << "channels of the fmt chunk";
    EXPECT_EQ(wav.out.size() - wav.out.find("data") - 8, samplesOf(2000) * 4);
}

// At 0 % every layout is the mono render on both sides, through a resampling too; --voices
// and --solo name the voices that sound, and a voice the song lacks is an error.
TEST_F(YmtoolVoices, ZeroSeparationIsMonoAndVoicesAreChosenByName)
{
    const std::vector<int16_t> mono = reference(ym6, samplesOf(2000), false);
    ToolRun r = run("render song.ym --stereo cab --separation 0 -o -");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<int16_t> pairs = rawSamples(r.out);
    EXPECT_TRUE(side(pairs, 0) == mono);
    EXPECT_TRUE(side(pairs, 1) == mono);

    // Muting every channel but B (by --voices or --solo) is one render; all three is the song.
    EXPECT_EQ(run("render song.ym --voices a,C,b -o -").out, run("render song.ym -o -").out);
    EXPECT_EQ(run("render song.ym --voices B -o -").out, run("render song.ym --solo 2 -o -").out);
    EXPECT_NE(run("render song.ym --solo B -o -").out, run("render song.ym -o -").out);

    struct Case {
        const char* args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"render song.ym --voices D -o -", 1, "the song has no voice D (its voices are A, B and C)"},
        {"render tracker.ym --solo 3 -o -", 1, "the song has no voice 3 (its voices are 1 to 2)"},
        {"render tracker.ym --solo B -o -", 1, "the song has no voice B (its voices are 1 to 2)"},
        {"render mix.ym --voices 1,2 -o -", 1, "the song has no voice 2 (its one voice is 1)"},
        {"render song.ym --solo A --voices B -o -", 2, "excludes"},
        {"render song.ym --stereo left -o -", 2, "not a layout"},
        {"render song.ym --stems -o stems.wav", 2, "--stems writes one file per voice into a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun bad = run(c.args);
        EXPECT_EQ(bad.code, c.code);
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    }
}

// Stems: one file per voice, each the song with that voice alone. Their sum is the full render
// but for the rounding of each stem's DC adjuster and low-pass filter in register songs (at
// most 5 in the built-in song); tracker voices sum exactly, a digi-mix song is its one stem.
TEST_F(YmtoolVoices, StemsSumToTheFullRender)
{
    struct Case {
        std::string song;
        std::string name;
        std::vector<std::string> stems;
        int bound;
    };
    const Case cases[] = {
        {builtinSong, "embeddedSong", {"A", "B", "C"}, 5},
        {path("tracker.ym"), "tracker", {"1", "2"}, 0},
        {path("mix.ym"), "mix", {"1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + path("stems") + "'").c_str());
        ToolRun full = run("render '" + c.song + "' --format raw -o -");
        ToolRun r = run("render '" + c.song + "' --stems --format raw -o stems/");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<int16_t> whole = rawSamples(full.out);
        std::vector<int> sum(whole.size(), 0);
        for (const std::string& voice : c.stems) {
            const std::vector<int16_t> stem = rawSamples(readText(path("stems/" + c.name + "." + voice + ".raw")));
            ASSERT_EQ(stem.size(), whole.size()) << voice;
            for (size_t i = 0; i < stem.size(); ++i)
                sum[i] += stem[i];
        }
        EXPECT_FALSE(exists(path("stems/" + c.name + "." + std::to_string(c.stems.size() + 1) + ".raw")));
        int worst = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            worst = std::max(worst, std::abs(sum[i] - whole[i]));
        EXPECT_LE(worst, c.bound);
    }
}

// play opens a stereo device for a stereo layout: what the device gets is render's stereo
// output (SDL's disk driver writes it; it may put silence of its own first).
TEST_F(YmtoolVoices, PlayGivesTheDevicePairs)
{
    std::remove(path("disk2.raw").c_str());
    ToolRun r = run("play --stereo acb --separation 90 --solo B song.ym",
                    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=disk2.raw SDL_DISKAUDIODELAY=0");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<int16_t> heard = rawSamples(readText(path("disk2.raw")));
    const std::vector<int16_t> want = rawSamples(run("render song.ym --stereo acb --separation 90 --solo B -o -").out);
    auto sound = [](const std::vector<int16_t>& v) {
        return size_t(std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; }) - v.begin());
    };
    const size_t from = sound(heard) & ~size_t(1), wantFrom = sound(want) & ~size_t(1);
    ASSERT_GE(heard.size() - from, want.size() - wantFrom);
    EXPECT_TRUE(std::equal(want.begin() + long(wantFrom), want.end(), heard.begin() + long(from)));
}

TEST_F(YmtoolVoices, InfoGivesTheVoices)
{
    ToolRun r = run("info song.ym tracker.ym mix.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::regex voices("voices: +([^\n]*)\n");
    std::vector<std::string> found;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), voices), end; it != end; ++it)
        found.push_back((*it)[1]);
    EXPECT_EQ(found, (std::vector<std::string>{"3 (A, B, C)", "2", "1"}));
}

using YmtoolVoicesView = YmtoolView;

// Keys 1 to 8 turn a voice off and on, s steps through the layouts; the view shows both.
TEST_F(YmtoolVoicesView, KeysToggleVoicesAndStepTheLayouts)
{
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH
                          "' play --loop -1 --stereo cba --separation 80 song.ym tracker.ym";
    ASSERT_EQ(tmux("new-session -d -s view -x 110 -y 12 \"" + command + "\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("voices A B C  stereo CBA 80%") != std::string::npos; }))
        << screen();
    struct Case {
        const char* key;
        const char* shows;
    };
    const Case cases[] = {
        {"2", "voices A - C"},  {"1", "voices - - C"},  {"2", "voices - B C"}, {"9", "voices - B C"},
        {"s", "  mono"},         {"s", "stereo ABC 80%"}, {"s", "stereo ACB"},  {"s", "stereo BAC"},
        {"s", "stereo BCA"},     {"s", "stereo CAB"},     {"s", "stereo CBA"},  {"n", "voices 1 2"},
        {"2", "voices 1 -"},     {"3", "voices 1 -"},     {"1", "voices - -"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        tmux(std::string("send-keys -t view ") + k.key);
        EXPECT_TRUE(waitFor([&](const std::string& s) { return s.find(k.shows) != std::string::npos; })) << screen();
    }
    tmux("send-keys -t view q");
}

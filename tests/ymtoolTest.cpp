// ymtool run as a process on small songs made here: what each command writes, reads back with
// libsndfile, lhasa and a JSON parser, compared with what the C interface computes in-process.
#include <gtest/gtest.h>

#ifdef YMTOOL_PATH

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include "api/ymMusic.h"
#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "support/testPaths.h"

namespace {

// ymtool renders in requests of this size, the sound server's: frames step at request
// boundaries, so the reference must be computed the same way.
const int request = 11025;

struct ToolRun {
    int code = -1;
    std::string out, err;
};

void writeFile(const std::string& path, const std::vector<ymu8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

std::string readText(const std::string& path)
{
    std::vector<ymu8> b = readFileBytes(path);
    return std::string(b.begin(), b.end());
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A register-frame song whose three channels play tones at moving volumes: every frame
// changes the output, so a sample out of place shows.
std::vector<ymu8> toneSong(RegisterFormat format, int frames, const char* title)
{
    RegisterSong song;
    song.format = format;
    song.title = title;
    song.author = "ymtool test";
    song.comment = "three tones";
    song.loopStartFrame = format == RegisterFormat::ym3b ? 16 : 4;
    size_t width = frameBytes(format);
    for (int i = 0; i < frames; ++i) {
        std::vector<ymu8> f(width, 0);
        f[0] = ymu8(100 + i);       // tone A period, low byte
        f[2] = ymu8(150 + 3 * i);   // tone B
        f[4] = ymu8(40 + i % 7);    // tone C
        f[4 + 1] = 1;
        f[7] = 0x38;                // tones on, noise off
        f[8] = ymu8(15 - i % 16);
        f[9] = ymu8(8 + i % 8);
        f[10] = ymu8(i % 16);
        song.frames.insert(song.frames.end(), f.begin(), f.end());
    }
    return writeRegisterSong(song);
}

std::vector<ymu8> mixSong()
{
    MixSongLayout song;
    song.title = "Mix for ymtool";
    for (int i = 0; i < 4000; ++i)
        song.samples.push_back(ymu8((i * 7) & 0xff));
    song.blocks = {{0, 2000, 2, 11025}, {2000, 2000, 1, 8000}};
    return writeMixSong(song);
}

std::vector<ymu8> trackerSong()
{
    TrackerSongLayout song;
    song.ymt2 = true;
    song.voiceCount = 2;
    song.title = "Tracker for ymtool";
    TrackerSampleLayout s;
    for (int i = 0; i < 256; ++i)
        s.data.push_back(ymu8(128 + (i < 128 ? i : 255 - i) - 64));
    s.repeatLength = 256;
    song.samples = {s};
    for (int f = 0; f < 40; ++f) {
        ymu16 freq = ymu16(4000 + 100 * f);
        song.frames.insert(song.frames.end(), {0, ymu8(0x40 | 50), ymu8(freq >> 8), ymu8(freq),
                                               ymu8(f % 4 ? 255 : 0), ymu8(0x40 | 30), 0x20, 0x00});
    }
    return writeTrackerSong(song);
}

// The first count samples of the song computed in requests of `request` samples.
std::vector<int16_t> reference(const std::vector<ymu8>& song, size_t count, bool loop, bool filter = true)
{
    YmMusic* music = ymMusicCreate();
    EXPECT_TRUE(ymMusicLoadMemory(music, song.data(), int32_t(song.size()))) << ymMusicGetLastError(music);
    ymMusicSetLoopMode(music, loop);
    ymMusicSetLowpassFiler(music, filter);
    std::vector<int16_t> out;
    std::vector<int16_t> block(request);
    while (out.size() < count) {
        ymMusicCompute(music, block.data(), request);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(count);
    ymMusicDestroy(music);
    return out;
}

struct SoundFile {
    SF_INFO info{};
    std::vector<int16_t> samples;
};

SoundFile readSound(const std::string& path)
{
    SoundFile f;
    SNDFILE* s = sf_open(path.c_str(), SFM_READ, &f.info);
    if (!s) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return f;
    }
    f.samples.resize(size_t(f.info.frames * f.info.channels));
    sf_read_short(s, f.samples.data(), sf_count_t(f.samples.size()));
    sf_close(s);
    return f;
}

size_t samplesOf(uint32_t ms)
{
    return size_t(uint64_t(ms) * 44100 / 1000);
}

class Ymtool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/ymtoolTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ym6 = toneSong(RegisterFormat::ym6, 100, "Tool Song");
        ym3b = toneSong(RegisterFormat::ym3b, 40, "");
        mix = mixSong();
        tracker = trackerSong();
        writeFile(path("song.ym"), ym6);
        writeFile(path("loop.ym"), ym3b);
        writeFile(path("mix.ym"), mix);
        writeFile(path("tracker.ym"), tracker);
        writeFile(path("bad.ym"), {'N', 'O', 'P', 'E', 0, 0, 0, 0});
        writeFile(path("long.ym"), toneSong(RegisterFormat::ym6, 50 * 150, "Long Song"));
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir + "'").c_str()); }

    static std::string path(const std::string& name) { return dir + "/" + name; }

    // Runs ymtool with args (and environment assignments before it); standard input is empty.
    static ToolRun run(const std::string& args, const std::string& env = "")
    {
        std::string cmd = "cd '" + dir + "' && env " + env + " '" YMTOOL_PATH "' " + args + " >'" +
                          path("stdout") + "' 2>'" + path("stderr") + "' </dev/null";
        ToolRun r;
        int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readText(path("stdout"));
        r.err = readText(path("stderr"));
        return r;
    }

    static std::string dir;
    static std::vector<ymu8> ym6, ym3b, mix, tracker;
};

std::string Ymtool::dir;
std::vector<ymu8> Ymtool::ym6, Ymtool::ym3b, Ymtool::mix, Ymtool::tracker;

} // namespace

// ---- render ---------------------------------------------------------------------------------

TEST_F(Ymtool, RenderMatchesComputeSampleForSample)
{
    struct Case {
        const char* song;
        const char* args;      // after the song
        const char* output;
        int major;             // libsndfile container, 0 for raw samples
        uint32_t lengthMs;
        bool loop;
        bool filter = true;
    };
    const Case cases[] = {
        {"song.ym", "--no-filter", "nofilter.wav", SF_FORMAT_WAV, 2000, false, false},
        {"song.ym", "", "song.wav", SF_FORMAT_WAV, 2000, false},
        {"song.ym", "", "song.flac", SF_FORMAT_FLAC, 2000, false},
        {"song.ym", "--format flac", "song.out", SF_FORMAT_FLAC, 2000, false},
        {"song.ym", "--length 0.5", "-", 0, 500, false},
        {"song.ym", "--loop 2", "loop2.wav", SF_FORMAT_WAV, 6000, true},
        {"loop.ym", "--loop -1 --length 1:00.3", "ym3b.wav", SF_FORMAT_WAV, 60300, true},
        {"mix.ym", "", "-", 0, 0, false},
        {"tracker.ym", "--length 300ms --loop 1", "tracker.flac", SF_FORMAT_FLAC, 300, true},
    };
    const std::vector<ymu8>* songs[] = {&ym6, &ym3b, &mix, &tracker};
    const char* names[] = {"song.ym", "loop.ym", "mix.ym", "tracker.ym"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.song) + " " + c.args + " -o " + c.output);
        const std::vector<ymu8>* song = nullptr;
        for (int i = 0; i < 4; ++i)
            if (std::string(c.song) == names[i])
                song = songs[i];
        uint32_t lengthMs = c.lengthMs;
        if (lengthMs == 0) { // the song's own duration
            YmMusic* m = ymMusicCreate();
            ymMusicLoadMemory(m, song->data(), int32_t(song->size()));
            YmMusicInfo info{};
            ymMusicGetInfo(m, &info);
            lengthMs = info.durationMs;
            ymMusicDestroy(m);
            ASSERT_GT(lengthMs, 0u);
        }
        std::remove(path(c.output).c_str());
        ToolRun r = run(std::string("render ") + c.song + " " + c.args + " -o " + c.output);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, ""); // no progress bar when stderr is no terminal
        std::vector<int16_t> got;
        if (c.major == 0) {
            got.resize(r.out.size() / 2);
            for (size_t i = 0; i < got.size(); ++i)
                got[i] = int16_t(uint16_t(uint8_t(r.out[2 * i]) | uint8_t(r.out[2 * i + 1]) << 8));
        } else {
            SoundFile f = readSound(path(c.output));
            EXPECT_EQ(f.info.format & SF_FORMAT_TYPEMASK, c.major);
            EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
            EXPECT_EQ(f.info.samplerate, 44100);
            EXPECT_EQ(f.info.channels, 1);
            got = f.samples;
        }
        std::vector<int16_t> want = reference(*song, samplesOf(lengthMs), c.loop, c.filter);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

TEST_F(Ymtool, RenderMatchesTheGoldenRendersMadeApart)
{
    // tests/data/golden: one second of each song, loop mode on, in requests of 11,025 samples.
    const char* songs[] = {"ym2-sweep", "ym3-song", "ym3b-loop16", "ym5-rate60-clock2000000",
                           "ym6-effects", "mix-signed", "ymt1-3v-interleaved", "ymt2-4v"};
    std::string args = "render --loop -1 --length 1 --format raw --force -o golden/";
    for (const char* song : songs)
        args += " '" + testDataPath(std::string("golden/") + song + ".ym") + "'";
    ToolRun r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* song : songs)
        EXPECT_TRUE(readFileBytes(path(std::string("golden/") + song + ".raw")) ==
                    readFileBytes(testDataPath(std::string("golden/") + song + ".s16")))
            << song;
}

TEST_F(Ymtool, RenderFadesOutOnlyTheEnd)
{
    ToolRun r = run("render song.ym --fade 0.5 -o - ");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int16_t> got(r.out.size() / 2);
    for (size_t i = 0; i < got.size(); ++i)
        got[i] = int16_t(uint16_t(uint8_t(r.out[2 * i]) | uint8_t(r.out[2 * i + 1]) << 8));
    std::vector<int16_t> want = reference(ym6, samplesOf(2000), false);
    ASSERT_EQ(got.size(), want.size());
    size_t fadeStart = want.size() - samplesOf(500);
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + long(fadeStart), got.begin()));
    int quieter = 0;
    for (size_t i = fadeStart; i < want.size(); ++i) {
        ASSERT_LE(std::abs(got[i]), std::abs(want[i])) << "sample " << i;
        quieter += std::abs(got[i]) < std::abs(want[i]);
    }
    EXPECT_GT(quieter, int(samplesOf(500)) / 2);
    // The last tenth of the fade is at most a tenth of full scale.
    for (size_t i = want.size() - samplesOf(50); i < want.size(); ++i)
        ASSERT_LE(std::abs(got[i]), 3277) << "sample " << i;
}

TEST_F(Ymtool, RenderSeveralFilesIntoADirectoryInParallel)
{
    std::system(("rm -rf '" + path("many") + "'").c_str());
    ToolRun r = run("render song.ym bad.ym mix.ym tracker.ym missing.ym -j 3 -o many/");
    EXPECT_EQ(r.code, 1);
    // Each failing file is named with the loader's message; the others are all written.
    EXPECT_NE(r.err.find("bad.ym: Unknow YM format !"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing.ym: File not Found"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(path("many/bad.wav")));
    struct Out {
        const char* file;
        const std::vector<ymu8>* song;
    };
    for (Out o : {Out{"many/song.wav", &ym6}, Out{"many/mix.wav", &mix}, Out{"many/tracker.wav", &tracker}}) {
        SoundFile f = readSound(path(o.file));
        ASSERT_FALSE(f.samples.empty()) << o.file;
        EXPECT_TRUE(f.samples == reference(*o.song, f.samples.size(), false)) << o.file;
    }
    // Two inputs of one name would write one output: the second is refused.
    std::system(("mkdir -p '" + path("other") + "' && cp '" + path("song.ym") + "' '" + path("other/song.ym") + "'").c_str());
    r = run("render song.ym other/song.ym --force -o many/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("also the output of song.ym"), std::string::npos) << r.err;
}

TEST_F(Ymtool, OutputsThatExistAreKeptWithoutForce)
{
    struct Case {
        const char* args; // with OUT for the output's name
    };
    ASSERT_EQ(run("pack song.ym toUnpack.lzh --force").code, 0);
    const Case cases[] = {{"render song.ym -o OUT"}, {"pack song.ym OUT"}, {"unpack toUnpack.lzh OUT"}};
    for (const Case& c : cases) {
        std::string args = std::regex_replace(c.args, std::regex("OUT"), "kept.wav");
        SCOPED_TRACE(args);
        writeFile(path("kept.wav"), {'o', 'l', 'd'});
        ToolRun r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("kept.wav: exists (use --force to overwrite)"), std::string::npos) << r.err;
        EXPECT_EQ(readText(path("kept.wav")), "old");
        r = run(args + " --force");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(readText(path("kept.wav")), "old");
    }
}

// ---- info -----------------------------------------------------------------------------------

TEST_F(Ymtool, InfoJsonHoldsTheSongsFacts)
{
    ASSERT_EQ(run("pack song.ym packed.lzh --force").code, 0);
    ToolRun r = run("info --json song.ym bad.ym loop.ym packed.lzh mix.ym tracker.ym");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "bad.ym: Unknow YM format !\n");
    std::vector<nlohmann::json> objects;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 5u) << r.out;

    const nlohmann::json& song = objects[0];
    EXPECT_EQ(song["file"], "song.ym");
    EXPECT_EQ(song["title"], "Tool Song");
    EXPECT_EQ(song["author"], "ymtool test");
    EXPECT_EQ(song["comment"], "three tones");
    EXPECT_EQ(song["format"], "YM 6");
    EXPECT_EQ(song["driver"], "YM-Chip driver");
    EXPECT_EQ(song["durationMs"], 2000);
    EXPECT_EQ(song["frames"], 100);
    EXPECT_EQ(song["frameRate"], 50);
    EXPECT_EQ(song["loopFrame"], 4);
    EXPECT_EQ(song["seekable"], true);
    EXPECT_EQ(song["archived"], false);
    EXPECT_EQ(song["packedSize"], ym6.size());
    EXPECT_EQ(song["unpackedSize"], ym6.size());

    const nlohmann::json& loop = objects[1];
    EXPECT_EQ(loop["format"], "YM 3b (loop)");
    EXPECT_EQ(loop["frames"], 40);
    EXPECT_EQ(loop["loopFrame"], 16);

    const nlohmann::json& packed = objects[2];
    std::vector<ymu8> archive = readFileBytes(path("packed.lzh"));
    EXPECT_EQ(packed["title"], "Tool Song");
    EXPECT_EQ(packed["frames"], 100);
    EXPECT_EQ(packed["archived"], true);
    EXPECT_EQ(packed["fileSize"], archive.size());
    EXPECT_EQ(packed["unpackedSize"], ym6.size());
    // The header's packed size: the file less the header (22 bytes, the name, the CRC) and
    // the archive's end mark.
    EXPECT_EQ(packed["packedSize"], archive.size() - (24 + 7) - 1);

    const nlohmann::json& m = objects[3];
    EXPECT_EQ(m["format"], "MIX1");
    EXPECT_EQ(m["driver"], "Digi-Mix driver");
    EXPECT_TRUE(m["frames"].is_null() && m["frameRate"].is_null() && m["loopFrame"].is_null());

    const nlohmann::json& t = objects[4];
    EXPECT_EQ(t["format"], "YM-T2");
    EXPECT_EQ(t["frames"], 40);
    EXPECT_EQ(t["durationMs"], 800);
}

TEST_F(Ymtool, InfoTextNamesEveryField)
{
    ToolRun r = run("info song.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {"song.ym\n", "  title:         Tool Song\n", "  format:        YM 6\n",
                             "  duration:      0:02 (2000 ms)\n", "  frames:        100\n",
                             "  frame rate:    50 Hz\n", "  loop frame:    4\n", "  archived:      no\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
}

// ---- pack and unpack ------------------------------------------------------------------------

TEST_F(Ymtool, PackedArchivesRoundTripAndExtractWithLhasa)
{
    for (const char* song : {"song.ym", "mix.ym", "tracker.ym"}) {
        SCOPED_TRACE(song);
        std::string archive = std::string(song) + ".lzh";
        ASSERT_EQ(run(std::string("pack ") + song + " " + archive + " --force").code, 0);
        ToolRun r = run("unpack " + archive + " back.ym --force");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(readFileBytes(path("back.ym")) == readFileBytes(path(song)));
        // An independent reader: lhasa tests the CRC and prints the member.
        std::string lha = "cd '" + dir + "' && lha t " + archive + " >/dev/null && lha pq " + archive + " > lhasa.out";
        ASSERT_EQ(std::system(lha.c_str()), 0) << "lhasa refused " << archive;
        EXPECT_TRUE(readFileBytes(path("lhasa.out")) == readFileBytes(path(song)));
    }
}

TEST_F(Ymtool, UnpackReadsArchivesOfAnotherArchiver)
{
    for (const char* name : {"jlha-l0-ym3-song", "jlha-l0-ym6-exact-8193", "jlha-l0-ymt1-8v"}) {
        SCOPED_TRACE(name);
        std::string base = testDataPath(std::string("lha/") + name);
        ToolRun r = run("unpack '" + base + ".lzh' out.bin --force");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(readFileBytes(path("out.bin")) == readFileBytes(base + ".unpacked"));
    }
}

TEST_F(Ymtool, UnpackRefusesBrokenArchives)
{
    ASSERT_EQ(run("pack song.ym good.lzh --force").code, 0);
    std::vector<ymu8> good = readFileBytes(path("good.lzh"));
    struct Case {
        const char* what;
        size_t offset; // byte to change, or the length to cut to
        bool cut;
        const char* message;
    };
    const Case cases[] = {
        {"CRC changed", 22 + 7, false, "CRC-16 of the unpacked member differs"},
        {"header level 1", 20, false, "LHARC Header must be 0 !"},
        {"packed data cut", 60, true, "the packed data are cut short"},
        {"method changed", 5, false, "not an -lh5- archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ymu8> bad = good;
        if (c.cut)
            bad.resize(c.offset);
        else
            bad[c.offset] ^= 1;
        writeFile(path("broken.lzh"), bad);
        std::remove(path("out.bin").c_str());
        ToolRun r = run("unpack broken.lzh out.bin");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind("broken.lzh: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("out.bin")));
    }
    ToolRun r = run("unpack '" + testDataPath("lha/jlha-l1-lh5.lzh") + "' out.bin");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("LHARC Header must be 0 !"), std::string::npos) << r.err;
}

// ---- command line ---------------------------------------------------------------------------

TEST_F(Ymtool, HelpAndVersionGoToStandardOutput)
{
    ToolRun r = run("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("ymtool ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    for (const char* command : {"", "play", "render", "info", "pack", "unpack"}) {
        r = run(std::string(command) + " --help");
        SCOPED_TRACE(command);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("Usage: ymtool"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    // The defaults shown are the ones that apply.
    r = run("render --help");
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--loop [^\n]*=0\\s"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--fade [^\n]*=0\\s"))) << r.out;
    r = run("play --help");
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--seek [^\n]*=0\\s"))) << r.out;
}

TEST_F(Ymtool, UsageErrorsExitWithTwo)
{
    const char* cases[] = {
        "",                                       // no command
        "dance",                                  // no such command
        "render song.ym",                         // no output
        "render song.ym -o x.wav --bogus",        // no such option
        "render song.ym mix.ym -o two.wav",       // several files, one file name
        "render song.ym -o song.mp3",             // a format the extension does not name
        "render song.ym mix.ym -o -",             // several files to standard output
        "render song.ym --format wav -o -",       // standard output takes raw samples only
        "render song.ym --loop -1 -o x.wav",      // forever needs a length
        "render song.ym --length soon -o x.wav",  // not a time
        "play --seek 1:75 song.ym",               // not a time
        "play --loop -2 song.ym",                 // below forever
        "info",                                   // no file
        "pack song.ym",                           // no output
    };
    for (const char* args : cases) {
        ToolRun r = run(args);
        EXPECT_EQ(r.code, 2) << "ymtool " << args << "\n" << r.err;
        EXPECT_NE(r.err, "") << "ymtool " << args;
    }
}

// ---- play -----------------------------------------------------------------------------------

TEST_F(Ymtool, PlayWithoutTerminalPlaysToTheEndAndNamesFailures)
{
    // Muted playback runs in real time: the mix song lasts under a second.
    ToolRun r = run("play --muted mix.ym bad.ym");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "bad.ym: Unknow YM format !\n");
    EXPECT_EQ(r.out, ""); // no view without a terminal

    // No audio device: one line on stderr, then muted playback; or an error when asked.
    r = run("play mix.ym", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(std::regex_match(r.err, std::regex("ymtool: no audio device \\(.*\\), playing muted\n"))) << r.err;
    r = run("play --require-audio mix.ym", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("ymtool: no audio device: ", 0), 0u) << r.err;
}

// The live view in a terminal of tmux, sound through SDL's dummy driver.
class YmtoolView : public Ymtool {
protected:
    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null") != 0)
            GTEST_SKIP() << "tmux is not installed";
        // A server of its own for each test: a killed server may still hold its socket.
        static int tests = 0;
        socket = "ymtoolTest" + std::to_string(getpid()) + "-" + std::to_string(++tests);
    }
    void TearDown() override { tmux("kill-server"); }

    int tmux(const std::string& args)
    {
        return std::system(("tmux -L " + socket + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string screen()
    {
        std::system(("tmux -L " + socket + " capture-pane -p -t view > '" + path("screen") + "' 2>/dev/null").c_str());
        return readText(path("screen"));
    }
    // Waits up to 10 s for the screen to satisfy test.
    template <class Test>
    bool waitFor(Test test)
    {
        for (int i = 0; i < 200; ++i) {
            if (test(screen()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The position shown, in tenths of a second; -1 when there is none.
    static int position(const std::string& s)
    {
        std::smatch m;
        if (!std::regex_search(s, m, std::regex("(\\d+):(\\d\\d)\\.(\\d) / ")))
            return -1;
        return (std::stoi(m[1]) * 60 + std::stoi(m[2])) * 10 + std::stoi(m[3]);
    }

    std::string socket;
};

TEST_F(YmtoolView, ShowsTheSongAdvancesPausesAndQuits)
{
    std::remove(path("exit").c_str());
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH
                          "' play --loop -1 song.ym; echo \\$? > exit";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"" + command + "\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("Title:  Tool Song") != std::string::npos; }))
        << screen();
    std::string s = screen();
    EXPECT_NE(s.find("Format: YM 6, YM-Chip driver"), std::string::npos) << s;
    EXPECT_NE(s.find("A ["), std::string::npos) << s;
    int first = position(s);
    ASSERT_GE(first, 0) << s;
    EXPECT_TRUE(waitFor([&](const std::string& t) { return position(t) > first; })) << screen();

    tmux("send-keys -t view space");
    ASSERT_TRUE(waitFor([](const std::string& t) { return t.find("paused") != std::string::npos; })) << screen();
    int paused = position(screen());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(position(screen()), paused);

    tmux("send-keys -t view q");
    for (int i = 0; i < 100 && !exists(path("exit")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(path("exit")), "0\n");
}

TEST_F(YmtoolView, KeysSeekLoopFilterAndMoveBetweenFiles)
{
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH
                          "' play --seek 1:00 long.ym song.ym";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"" + command + "\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("Long Song") != std::string::npos; })) << screen();
    int start = position(screen());
    EXPECT_GE(start, 600); // --seek 1:00
    EXPECT_LT(start, 650);

    // Each key, and what the screen shows once it has acted. Seeks are checked against the
    // position before the key; the song plays on meanwhile, far slower than a seek moves.
    struct Case {
        const char* key;
        int minMove, maxMove;     // tenths of a second, when the key seeks
        const char* shows;        // else a text that must appear
    };
    const Case cases[] = {
        {"Right", 50, 60, nullptr},   {"Left", -50, -40, nullptr},
        {"Up", 600, 610, nullptr},    {"Down", -600, -590, nullptr},
        {"l", 0, 0, "loop on"},       {"l", 0, 0, "loop off"},
        {"f", 0, 0, "filter off"},    {"f", 0, 0, "filter on"},
        {"n", 0, 0, "[2/2] song.ym"}, {"p", 0, 0, "[1/2] long.ym"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        int before = position(screen());
        tmux(std::string("send-keys -t view ") + k.key);
        if (k.shows) {
            EXPECT_TRUE(waitFor([&](const std::string& s) { return s.find(k.shows) != std::string::npos; }))
                << screen();
        } else {
            EXPECT_TRUE(waitFor([&](const std::string& s) {
                int moved = position(s) - before;
                return moved >= k.minMove && moved <= k.maxMove;
            })) << "from " << before << "\n" << screen();
        }
    }
    tmux("send-keys -t view q");
}

TEST_F(YmtoolView, PlaysTheBuiltInSongWithoutFiles)
{
    std::remove(path("exit").c_str());
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH "' play; echo \\$? > exit";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"" + command + "\""), 0);
    EXPECT_TRUE(waitFor([](const std::string& s) {
        return s.find("[1/1] (built-in song)") != std::string::npos &&
               s.find("Format: YM 6, YM-Chip driver") != std::string::npos && position(s) > 0;
    })) << screen();
    tmux("send-keys -t view q");
    for (int i = 0; i < 100 && !exists(path("exit")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(path("exit")), "0\n");
}

TEST_F(YmtoolView, RenderShowsProgressOnATerminalOnly)
{
    std::remove(path("exit").c_str());
    std::string command = "cd '" + dir + "' && '" YMTOOL_PATH "' render long.ym --force -o long.wav; echo \\$? > exit; sleep 30";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"" + command + "\""), 0);
    for (int i = 0; i < 200 && !exists(path("exit")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(path("exit")), "0\n");
    EXPECT_TRUE(waitFor([](const std::string& s) { return s.find("100%  1/1 files") != std::string::npos; }))
        << screen();
}

#else

TEST(Ymtool, NotBuilt)
{
    GTEST_SKIP() << "ymtool is not part of this build";
}

#endif

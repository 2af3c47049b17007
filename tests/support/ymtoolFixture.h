// ymtool run as a process: the fixtures of its suites. Small songs made here are written to a
// folder of the suite's own; run() starts ymtool there and gives back its exit code and what it
// wrote; YmtoolView runs it in a terminal of tmux.
#ifndef YM_TESTS_SUPPORT_YMTOOL_FIXTURE_H
#define YM_TESTS_SUPPORT_YMTOOL_FIXTURE_H

#include <sys/stat.h>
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
#include "support/daysSong.h"
#include "support/testPaths.h"


// ymtool renders in requests of this size, the sound server's: frames step at request
// boundaries, so the reference must be computed the same way.
const int request = 11025;

struct ToolRun {
    int code = -1;
    std::string out, err;
};

inline void writeFile(const std::string& path, const std::vector<ymu8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

inline std::string readText(const std::string& path)
{
    std::vector<ymu8> b = readFileBytes(path);
    return std::string(b.begin(), b.end());
}

// A link counts, even one that points nowhere: nothing at all was written there.
inline bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The samples of raw output: signed 16-bit little-endian.
inline std::vector<int16_t> rawSamples(const std::string& bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return s;
}

// A register-frame song whose three channels play tones at moving volumes: every frame
// changes the output, so a sample out of place shows.
inline std::vector<ymu8> toneSong(ym::RegisterFormat format, int frames, const char* title,
                                  const char* author = "ymtool test")
{
    ym::RegisterSong song;
    song.format = format;
    song.title = title;
    song.author = author;
    song.comment = "three tones";
    song.loopStartFrame = format == ym::RegisterFormat::ym3b ? 16 : 4;
    size_t width = ym::frameBytes(format);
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
    return ym::writeRegisterSong(song);
}

// The suites' digi-mix and tracker songs; named apart from support/songKinds.h's mixSong and
// trackerSong, which are other songs, so that a suite may use both.
inline std::vector<ymu8> toolMixSong()
{
    ym::MixSongLayout song;
    song.title = "Mix for ymtool";
    for (int i = 0; i < 4000; ++i)
        song.samples.push_back(ymu8((i * 7) & 0xff));
    song.blocks = {{0, 2000, 2, 11025}, {2000, 2000, 1, 8000}};
    return ym::writeMixSong(song);
}

inline std::vector<ymu8> toolTrackerSong()
{
    ym::TrackerSongLayout song;
    song.ymt2 = true;
    song.voiceCount = 2;
    song.title = "Tracker for ymtool";
    ym::TrackerSampleLayout s;
    for (int i = 0; i < 256; ++i)
        s.data.push_back(ymu8(128 + (i < 128 ? i : 255 - i) - 64));
    s.repeatLength = 256;
    song.samples = {s};
    for (int f = 0; f < 40; ++f) {
        ymu16 freq = ymu16(4000 + 100 * f);
        song.frames.insert(song.frames.end(), {0, ymu8(0x40 | 50), ymu8(freq >> 8), ymu8(freq),
                                               ymu8(f % 4 ? 255 : 0), ymu8(0x40 | 30), 0x20, 0x00});
    }
    return ym::writeTrackerSong(song);
}

// The first count samples of the song computed in requests of `request` samples.
inline std::vector<int16_t> reference(const std::vector<ymu8>& song, size_t count, bool loop, bool filter = true)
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

inline SoundFile readSound(const std::string& path)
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

inline size_t samplesOf(uint32_t ms)
{
    return size_t(uint64_t(ms) * YMMUSIC_SAMPLE_RATE / 1000);
}

class Ymtool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/ymtoolTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ym6 = toneSong(ym::RegisterFormat::ym6, 100, "Tool Song");
        ym3b = toneSong(ym::RegisterFormat::ym3b, 40, "");
        mix = toolMixSong();
        tracker = toolTrackerSong();
        writeFile(path("song.ym"), ym6);
        writeFile(path("loop.ym"), ym3b);
        writeFile(path("mix.ym"), mix);
        writeFile(path("tracker.ym"), tracker);
        writeFile(path("bad.ym"), {'N', 'O', 'P', 'E', 0, 0, 0, 0});
        writeFile(path("long.ym"), toneSong(ym::RegisterFormat::ym6, 50 * 150, "Long Song"));
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir + "'").c_str()); }

    static std::string path(const std::string& name) { return dir + "/" + name; }

    // Runs ymtool with args (and environment assignments before it); standard input is empty
    // unless a file is named.
    static ToolRun run(const std::string& args, const std::string& env = "", const std::string& input = "/dev/null")
    {
        std::string cmd = "cd '" + dir + "' && env " + env + " '" YMTOOL_PATH "' " + args + " >'" +
                          path("stdout") + "' 2>'" + path("stderr") + "' <'" + input + "'";
        ToolRun r;
        int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readText(path("stdout"));
        r.err = readText(path("stderr"));
        return r;
    }

    static inline std::string dir;
    static inline std::vector<ymu8> ym6, ym3b, mix, tracker;
};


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

#endif

// ymtool's outputs, run as a process: signals that end it, standard output and input,
// containers past 4 GiB, tags, lossy formats, rate and gain, and outputs that cannot be
// written (a full disk, a path through a file).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "support/ymtoolFixture.h"

namespace {

// Channel A alone, a square wave of one pitch at full volume.
std::vector<ymu8> pureToneSong()
{
    ym::RegisterSong song;
    song.format = ym::RegisterFormat::ym6;
    for (int i = 0; i < 100; ++i) {
        std::vector<ymu8> f(16, 0);
        f[0] = 0x1c; // period 284: 440 Hz at the 2 MHz clock
        f[1] = 0x01;
        f[7] = 0x3e;
        f[8] = 15;
        f[13] = 0xff;
        song.frames.insert(song.frames.end(), f.begin(), f.end());
    }
    return ym::writeRegisterSong(song);
}

} // namespace

// The songs of these suites beyond the fixture's: 8-bit texts as old songs have them (Latin-1
// "Café" and "Müller"), and a pure tone.
class YmtoolOutput : public Ymtool {
protected:
    static void SetUpTestSuite()
    {
        Ymtool::SetUpTestSuite();
        writeFile(path("pure.ym"), pureToneSong());
        writeFile(path("latin.ym"), toneSong(ym::RegisterFormat::ym6, 100, "Caf\xe9", "M\xfcller"));
    }
};

// ---- outputs: signals, standard output, containers, tags, rate and gain, full disks --------

namespace {

using namespace std::string_literals;

uint32_t readLe32At(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The names in a folder that start with a dot and end in ".part": outputs left half-written.
std::vector<std::string> partFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 5 && n[0] == '.' && n.compare(n.size() - 5, 5, ".part") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// Sign changes per sample: how often the wave crosses zero, which a change of rate must keep
// per second.
double crossingsPerSecond(const std::vector<int16_t>& s, int rate)
{
    long n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return double(n) * rate / double(s.size());
}

double rms(const std::vector<int16_t>& s)
{
    double sum = 0;
    for (int16_t v : s)
        sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
}

} // namespace

// ymtool started on its own, in the test's folder, with the signals a shell gives it; the
// caller sends it a signal and collects the status.
class YmtoolProcess : public YmtoolOutput {
protected:
    pid_t start(const std::vector<std::string>& args)
    {
        pid_t pid = fork();
        if (pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::freopen("/dev/null", "r", stdin);
            std::freopen(path("stdout").c_str(), "w", stdout);
            std::freopen(path("stderr").c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(YMTOOL_PATH)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(YMTOOL_PATH, argv.data());
            _exit(127);
        }
        return pid;
    }
    // The shell's view of how it ended: the exit code, or 128 + the signal.
    static int shellStatus(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
};

TEST_F(YmtoolProcess, SignalsEndEveryCommandByTheSignalAndLeaveNoPartialOutput)
{
    // 14 hours of WAV is past 4 GiB: the file is RF64 from its first bytes.
    struct Case {
        std::vector<std::string> args;
        int signal;
        const char* folder;   // where a temporary output appears before the signal; null: none
        bool rf64;
    };
    const Case cases[] = {
        {{"render", "long.ym", "--loop", "-1", "--length", "14:00:00", "-o", "sig/big.wav"}, SIGINT, "sig", true},
        // The folder the run made for its outputs goes with them.
        {{"render", "long.ym", "song.ym", "--loop", "-1", "--length", "3:00:00", "-j", "2", "-o", "sig/made/"}, SIGTERM, "sig/made", false},
        {{"render", "long.ym", "--loop", "-1", "--length", "3:00:00", "--rate", "48000", "-o", "sig/r.flac"}, SIGHUP, "sig", false},
        {{"play", "--muted", "--loop", "-1", "mix.ym"}, SIGTERM, nullptr, false},
        {{"play", "--muted", "--loop", "-1", "mix.ym"}, SIGINT, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + " signal " + std::to_string(c.signal));
        std::system(("rm -rf '" + path("sig") + "' && mkdir '" + path("sig") + "'").c_str());
        pid_t pid = start(c.args);
        ASSERT_GT(pid, 0);
        if (c.folder) {
            std::vector<std::string> parts;
            for (int i = 0; i < 400 && parts.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                parts = partFiles(path(c.folder));
            }
            ASSERT_FALSE(parts.empty()) << "no temporary output appeared";
            // Named after the output, this host and the process: ".NAME.HOST.PID-N.part".
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            const std::string mark = "." + std::string(host) + "." + std::to_string(pid) + "-";
            const size_t at = parts[0].find(mark);
            EXPECT_TRUE(at != std::string::npos && at > 1 &&
                        std::regex_match(parts[0].substr(at + mark.size()), std::regex("[0-9]+\\.part")))
                << parts[0];
            if (c.rf64) {
                // Read the header alone: the file grows by hundreds of megabytes a second. It
                // may be created a while before its first bytes come (a sanitizer build on a
                // busy machine): wait for them, with a deadline.
                std::string head;
                for (int i = 0; i < 400 && head.size() < 4; ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    char b[4] = {};
                    std::ifstream f(path(std::string(c.folder) + "/" + parts[0]), std::ios::binary);
                    f.read(b, 4);
                    head.assign(b, size_t(f.gcount()));
                }
                EXPECT_EQ(head, "RF64");
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        kill(pid, c.signal);
        EXPECT_EQ(shellStatus(pid), 128 + c.signal);
        if (c.folder) {
            EXPECT_TRUE(partFiles(path(c.folder)).empty());
            EXPECT_EQ(std::system(("test -z \"$(ls -A '" + path("sig") + "')\"").c_str()), 0)
                << "outputs or folders left in sig";
        }
    }
}

TEST_F(YmtoolView, CtrlCInPlayGivesTheTerminalBackAndEndsTheLoop)
{
    // A shell loop over files stops at the first Ctrl-C, because ymtool dies by SIGINT: no
    // "ymtool" line is written and the second file never plays. The outer shell traps SIGINT
    // to tell of it and to look at the terminal afterwards.
    std::remove(path("exit").c_str());
    writeFile(path("loop.sh"), {});
    std::ofstream(path("loop.sh"))
        << "trap 'echo interrupted >> exit' INT\n"
        << "(for f in song.ym mix.ym; do SDL_AUDIODRIVER=dummy '" YMTOOL_PATH "' play --loop -1 $f; "
           "echo ymtool $? >> exit; done)\n"
        << "echo loop $? >> exit\nstty -a > stty\necho done >> exit\nsleep 30\n";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"cd '" + dir + "' && bash loop.sh\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("Tool Song") != std::string::npos; })) << screen();
    tmux("send-keys -t view C-c");
    for (int i = 0; i < 100 && readText(path("exit")).find("done") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(path("exit")), "interrupted\nloop 130\ndone\n");
    std::string stty = readText(path("stty"));
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

TEST_F(YmtoolOutput, StandardOutputTakesRawSamplesAndStreamedWav)
{
    std::vector<int16_t> want = reference(ym6, samplesOf(2000), false);
    struct Case {
        const char* script;   // sh, in the test's folder, with $Y for ymtool; writes out.bin
        size_t skip;          // bytes before the first sample
        int copies;
    };
    const Case cases[] = {
        // After a byte already written: raw samples go on from where the descriptor is.
        {"(printf x; $Y render song.ym -o -) > out.bin", 1, 1},
        {"for f in song.ym song.ym; do $Y render $f -o -; done > out.bin", 0, 2},
        {"$Y render - -o - < song.ym | cat > out.bin", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string cmd = "cd '" + dir + "' && Y='" YMTOOL_PATH "' && " + c.script;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::vector<int16_t> got = rawSamples(readText(path("out.bin")).substr(c.skip));
        ASSERT_EQ(got.size(), want.size() * size_t(c.copies));
        for (int k = 0; k < c.copies; ++k)
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + long(k * want.size())));
    }
    // A WAV header streamed ahead of the samples says their exact number, even into a pipe.
    std::string cmd = "cd '" + dir + "' && '" YMTOOL_PATH "' render latin.ym --format wav -o - | cat > piped.wav";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SoundFile f = readSound(path("piped.wav"));
    EXPECT_EQ(f.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_TRUE(f.samples == reference(readFileBytes(path("latin.ym")), samplesOf(2000), false));
    std::string bytes = readText(path("piped.wav"));
    EXPECT_EQ(bytes.size(), size_t(readLe32At(bytes, 4)) + 8);
    EXPECT_NE(bytes.find("INAM\x06\0\0\0Caf\xc3\xa9\0IART"s), std::string::npos);

    // A song from standard input renders to a file too.
    ToolRun r = run("render - --force -o stdin.wav", "", path("song.ym"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(readSound(path("stdin.wav")).samples == want);
}

TEST_F(YmtoolOutput, BinaryDataIsNeverWrittenToATerminal)
{
    if (std::system("command -v script >/dev/null") != 0)
        GTEST_SKIP() << "script (util-linux) is not installed";
    // script gives the command a terminal as standard output.
    ASSERT_EQ(run("pack song.ym tty.lzh --force").code, 0);
    struct Case {
        const char* args;
        const char* what;
        int status;
    };
    const Case cases[] = {
        {"render song.ym -o -", "sound data", 1},
        {"render song.ym --format wav -o -", "sound data", 1},
        {"pack song.ym -", "archive data", 1},
        {"unpack tty.lzh -", "archive data", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string cmd = "cd '" + dir + "' && script -qec \"'" YMTOOL_PATH "' " + std::string(c.args) +
                          "; echo status \\$?\" /dev/null > tty.out 2>&1";
        std::system(cmd.c_str());
        std::string out = readText(path("tty.out"));
        EXPECT_NE(out.find(std::string("will not write ") + c.what + " to a terminal"), std::string::npos) << out;
        EXPECT_NE(out.find("status " + std::to_string(c.status)), std::string::npos) << out;
        EXPECT_LT(out.size(), 400u);
    }
}

TEST_F(YmtoolOutput, RenderedFilesCarryTheSongsTextsInUtf8)
{
    const std::string comment = "three tones\nFormat: YM 6, YM-Chip driver";
    struct Case {
        const char* output;
        int major, subtype, rate;
    };
    const Case cases[] = {
        {"tags.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 44100},
        {"tags.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 44100},
        {"tags.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 44100},
        {"tags.opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, 48000},
        {"tags.mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, 44100},
    };
    std::vector<int16_t> want = reference(readFileBytes(path("latin.ym")), samplesOf(2000), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ToolRun r = run(std::string("render latin.ym --force -o ") + c.output);
        ASSERT_EQ(r.code, 0) << r.err;
        SF_INFO info{};
        SNDFILE* f = sf_open(path(c.output).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        auto text = [&](int kind) {
            const char* t = sf_get_string(f, kind);
            return std::string(t ? t : "(none)");
        };
        EXPECT_EQ(text(SF_STR_TITLE), "Caf\xc3\xa9");
        EXPECT_EQ(text(SF_STR_ARTIST), "M\xc3\xbcller");
        EXPECT_EQ(text(SF_STR_COMMENT), comment);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.subtype);
        EXPECT_EQ(info.samplerate, c.rate);
        std::vector<int16_t> got(size_t(info.frames));
        sf_read_short(f, got.data(), sf_count_t(got.size()));
        sf_close(f);
        // Lossless files hold the engine's samples; the lossy ones at least the whole length
        // (the MP3 decoder may add its delay).
        if (c.subtype == SF_FORMAT_PCM_16) {
            EXPECT_TRUE(got == want);
        } else {
            EXPECT_GE(got.size(), size_t(samplesOf(2000)) * size_t(c.rate) / 44100);
        }
    }
    std::string wav = readText(path("tags.wav"));
    EXPECT_NE(wav.find("LIST"), std::string::npos);
    EXPECT_LT(wav.find("IART"), wav.find("data"));
}

TEST_F(YmtoolOutput, LossyQualityTradesSizeAndSaysTheDefault)
{
    for (const char* format : {"ogg", "opus", "mp3"}) {
        SCOPED_TRACE(format);
        std::string ext = std::string(".") + format;
        ASSERT_EQ(run("render long.ym --length 10 --force --quality 1 -o small" + ext).code, 0);
        ASSERT_EQ(run("render long.ym --length 10 --force --quality 9 -o big" + ext).code, 0);
        ASSERT_EQ(run("render long.ym --length 10 --force -o default" + ext).code, 0);
        auto size = [&](const std::string& name) { return readText(path(name + ext)).size(); };
        EXPECT_LT(size("small") * 2, size("big"));
        EXPECT_LT(size("small"), size("default"));
        EXPECT_LT(size("default"), size("big"));
    }
    EXPECT_NE(run("render --help").out.find("default 7"), std::string::npos);
    ToolRun r = run("render song.ym --quality 5 --force -o q.flac");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--quality is for the lossy formats"), std::string::npos) << r.err;
    r = run("render song.ym --rate 44100 --force -o q.opus");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Opus takes 8000, 12000, 16000, 24000 or 48000 samples per second"), std::string::npos) << r.err;
}

TEST_F(YmtoolOutput, AFormatTheLibraryCannotWriteIsRefusedBeforeAnyWork)
{
    // The library is asked when ymtool runs: here one that knows no MPEG.
    const std::string env = "LD_PRELOAD='" SNDFILE_WITHOUT_MPEG "' ASAN_OPTIONS=verify_asan_link_order=0";
    std::remove(path("refused.mp3").c_str());
    ToolRun r = run("render song.ym -o refused.mp3", env);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ymtool render: the sound-file library here (libsndfile-"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write MP3 files at 44100 samples per second"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(path("refused.mp3")));
    EXPECT_TRUE(partFiles(dir).empty());
    r = run("render song.ym --force -o allowed.ogg", env);
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(YmtoolOutput, RateResamplesAndGainScalesWithClippingCounted)
{
    std::vector<int16_t> want = reference(ym6, samplesOf(2000), false);
    // The engine's rate is no conversion at all: the same samples.
    ToolRun r = run("render song.ym --rate 44100 -o -");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(rawSamples(r.out) == want);

    // Another rate keeps the length, the pitch and the level of a 440 Hz square wave (the
    // harmonics a low rate cuts off carry little of its power).
    std::vector<int16_t> pure = reference(readFileBytes(path("pure.ym")), samplesOf(2000), false);
    for (int rate : {48000, 96000, 22050, 8000}) {
        SCOPED_TRACE(rate);
        r = run("render pure.ym --rate " + std::to_string(rate) + " -o -");
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<int16_t> got = rawSamples(r.out);
        EXPECT_EQ(got.size(), size_t(2 * rate));
        EXPECT_NEAR(crossingsPerSecond(got, rate), crossingsPerSecond(pure, 44100), 0.01 * crossingsPerSecond(pure, 44100));
        EXPECT_NEAR(rms(got), rms(pure), 0.03 * rms(pure));
    }

    // A gain scales every sample, rounded; what passes full scale is clipped and counted.
    for (double db : {-6.0, 3.5, 18.0}) {
        SCOPED_TRACE(db);
        std::ostringstream args;
        args << "render song.ym --gain " << db << " -o -";
        r = run(args.str());
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<int16_t> got = rawSamples(r.out);
        ASSERT_EQ(got.size(), want.size());
        double factor = std::pow(10.0, db / 20.0);
        long clipped = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            double scaled = want[i] * factor;
            clipped += scaled > 32767.5 || scaled < -32768.5;
            ASSERT_NEAR(got[i], std::clamp(scaled, -32768.0, 32767.0), 1.0) << "sample " << i;
        }
        if (clipped == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err, "song.ym: " + std::to_string(clipped) + " samples clipped at full scale\n");
        }
    }
}

TEST_F(YmtoolOutput, PlayResamplesForTheDeviceAndScalesItsLevel)
{
    // SDL's disk driver writes the stream the device gets, at the rate it was opened with.
    std::vector<int16_t> pure = reference(readFileBytes(path("pure.ym")), samplesOf(2000), false);
    std::remove(path("disk48.raw").c_str());
    ToolRun r = run("play --rate 48000 --gain -6 pure.ym",
                    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=disk48.raw SDL_DISKAUDIODELAY=0");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int16_t> heard = rawSamples(readText(path("disk48.raw")));
    auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_GT(heard.end() - first, 2 * 48000);
    std::vector<int16_t> song(first + 4800, first + 4800 + 48000); // a second from 0.1 s on
    EXPECT_NEAR(crossingsPerSecond(song, 48000), crossingsPerSecond(pure, 44100), 0.01 * crossingsPerSecond(pure, 44100));
    EXPECT_NEAR(rms(song), rms(pure) * std::pow(10.0, -6.0 / 20), 0.03 * rms(pure));
}

// A small file system that fills up: every format must fail with the system's reason and leave
// nothing, or succeed with a complete file; never exit 0 with a cut file.
TEST_F(YmtoolOutput, AFullDiskFailsTheRenderAndLeavesNothing)
{
    std::string full = path("full");
    std::system(("mkdir -p '" + full + "'").c_str());
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount(at.c_str()); }
    } unmount{full};
    // The built-in song: its FLAC of 1.70 to 1.76 s fills 64 KiB in the last bytes the encoder
    // writes when the file is closed.
    std::string song = std::string(YM_SOURCE_DIR) + "/data/embeddedSong.lzh";
    std::vector<ymu8> bytes = readFileBytes(song);
    for (const char* format : {"wav", "flac", "raw", "ogg", "opus", "mp3"}) {
        for (int ms : {300, 700, 1000, 1500, 1690, 1700, 1710, 1720, 1730, 1740, 1750, 1760, 1770, 3000}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(ms) + " ms");
            std::string out = "full/o." + std::string(format);
            ToolRun r = run("render '" + song + "' --force --length " + std::to_string(ms) + "ms -o " + out);
            if (r.code == 0) {
                ASSERT_EQ(r.err, "");
                if (std::string(format) == "wav" || std::string(format) == "flac") {
                    SoundFile f = readSound(path(out));
                    ASSERT_EQ(f.samples, reference(bytes, samplesOf(uint32_t(ms)), false));
                }
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_NE(r.err.find("o." + std::string(format) + ": No space left on device"), std::string::npos) << r.err;
                EXPECT_FALSE(exists(path(out)));
            }
            EXPECT_TRUE(partFiles(full).empty());
            std::remove(path(out).c_str());
        }
        ToolRun r = run("render '" + song + "' --force --length 20 -o full/o." + std::string(format));
        EXPECT_EQ(r.code, 1) << format << " of 20 s fits in 64 KiB?";
    }
    // The folders the failed run made for its output go with it.
    ToolRun r = run("render '" + song + "' --length 20 -o full/made/deep/o.wav");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(exists(path("full/made")));
}

// A run that writes into a folder first removes the temporary files that killed runs of this
// host left there, by the process named in them: only those whose process no longer runs, and
// none of another host's. Into a folder below the one named, and beside a file named as it is.
TEST_F(YmtoolOutput, WritingIntoAFolderRemovesWhatKilledRunsOfThisHostLeft)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string deadPid = std::to_string(dead), livePid = std::to_string(getpid());
    const std::string stale = ".song.wav." + std::string(host) + "." + deadPid + "-0.part";
    const std::vector<std::string> kept = {
        ".song.wav." + std::string(host) + "." + livePid + "-3.part", // its process runs
        ".song.wav.elsewhere." + deadPid + "-0.part",                // another host's
        ".song.wav." + std::string(host) + "." + deadPid + "-0.partial",
    };
    for (const char* command : {"render --length 0.1 -o stale/sub/ song.ym", "pack song.ym stale/sub/song.lzh"}) {
        SCOPED_TRACE(command);
        std::system(("rm -rf '" + path("stale") + "' && mkdir -p '" + path("stale/sub") + "'").c_str());
        for (const std::string& name : kept)
            writeFile(path("stale/sub/" + name), {1});
        writeFile(path("stale/sub/" + stale), {1});
        ToolRun r = run(command);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(exists(path("stale/sub/" + stale)));
        for (const std::string& name : kept)
            EXPECT_TRUE(exists(path("stale/sub/" + name))) << name;
    }
}

// A run that fails removes the folders it made for its outputs and left empty, and only those:
// a folder that was there before, or that holds an output, stays.
TEST_F(YmtoolOutput, AFailedRunRemovesTheFoldersItMadeAndLeftEmpty)
{
    std::system(("cd '" + dir + "' && head -c 100000 /dev/zero > zeros.bin && '" YMTOOL_PATH
                 "' pack --force zeros.bin zeros.lzh").c_str());
    struct Case {
        const char* command;
        const char* before;  // folder there before the run; null: none
        const char* gone;    // made by the run and removed
        const char* kept;    // null: nothing
    };
    const Case cases[] = {
        {"unpack --max-size 10K zeros.lzh made/deep/", nullptr, "made", nullptr},
        {"unpack --max-size 10K zeros.lzh made/deep/", "made", "made/deep", "made"},
        {"render --length 0.1 -o made/ song.ym bad.ym", nullptr, nullptr, "made/song.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::system(("rm -rf '" + path("made") + "'").c_str());
        if (c.before)
            std::system(("mkdir -p '" + path(c.before) + "'").c_str());
        ToolRun r = run(c.command);
        EXPECT_EQ(r.code, 1) << r.err;
        if (c.gone) {
            EXPECT_FALSE(exists(path(c.gone)));
        }
        if (c.kept) {
            EXPECT_TRUE(exists(path(c.kept)));
        }
    }
}

TEST_F(YmtoolOutput, OutputsThatCannotBeWrittenFailWithTheSystemsReason)
{
    struct Case {
        const char* args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"render song.ym -o - > /dev/full", 1, "standard output: No space left on device"},
        {"render song.ym --format wav -o - > /dev/full", 1, "standard output: No space left on device"},
        {"render song.ym -o song.ym/sub/", 1, "song.ym: cannot create the folder song.ym/sub"},
        {"render song.ym --format raw -o /dev/full", 1, "/dev/full: No space left on device"},
        {"render song.ym --format wav -o /dev/full", 1, "/dev/full: No space left on device"},
        {"render song.ym --format flac -o /dev/full", 1, "/dev/full: No space left on device"},
        {"pack song.ym /dev/full", 1, "/dev/full: No space left on device"},
        {"pack song.ym - | '" YMTOOL_PATH "' unpack - /dev/full", 1, "/dev/full: No space left on device"},
        {"pack song.ym song.ym/x.lzh", 1, "song.ym/x.lzh: Not a directory"},
        {"render song.ym --format flac -o - > x.flac", 2, "standard output takes raw samples or wav only"},
        {"render - - -o x.wav", 2, "standard input can be read once only"},
        {"render - -o dir/", 2, "needs an output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string cmd = "cd '" + dir + "' && '" YMTOOL_PATH "' " + std::string(c.args) + " 2> err.txt";
        int status = std::system(cmd.c_str());
        std::string err = readText(path("err.txt"));
        EXPECT_EQ(WEXITSTATUS(status), c.code) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // A device is written in place, never replaced by a file of the same name: a null device
    // of the test's own, where the system allows making one.
    std::remove(path("null").c_str());
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return;
    for (const char* args : {"render song.ym --format wav --force -o null", "pack song.ym null --force"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args).code, 0);
        struct stat st{};
        EXPECT_TRUE(stat(path("null").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
    }
}

// ymtool as a collector uses it, run as a process: folders and playlists, the loop point of
// --loop, the time forms, info's facts and JSON, standard output's errors, the man page and
// the live view in small and wide terminals.
#include <gtest/gtest.h>

#include "support/ymtoolFixture.h"

using namespace ym;

namespace {

// Runs a shell command in the suite's folder; its exit status as the shell gives it.
int shell(const std::string& dir, const std::string& command)
{
    int status = std::system(("cd '" + dir + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The "now playing" lines of a play's stderr, each cut to the file's name.
std::vector<std::string> playedNames(const std::string& err)
{
    std::vector<std::string> names;
    std::regex line("now playing \\[\\d+/\\d+\\] ([^:]*):.*");
    for (const std::string& l : linesOf(err)) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            names.push_back(m[1]);
    }
    return names;
}

// A song of frames frames whose loop frame is loop, of the tone song's kind.
std::vector<ymu8> loopSong(RegisterFormat format, int frames, ymu32 loop)
{
    RegisterSong song;
    song.format = format;
    song.loopStartFrame = loop;
    for (int i = 0; i < frames; ++i) {
        std::vector<ymu8> f(frameBytes(format), 0);
        f[0] = ymu8(60 + 5 * i);
        f[7] = 0x3e;
        f[8] = ymu8(15 - i % 16);
        song.frames.insert(song.frames.end(), f.begin(), f.end());
    }
    return writeRegisterSong(song);
}

class YmtoolCollection : public Ymtool {
protected:
    static void SetUpTestSuite()
    {
        Ymtool::SetUpTestSuite();
        writeFile(path("beyond.ym"), loopSong(RegisterFormat::ym3b, 40, 40));
        writeFile(path("short.ym"), loopSong(RegisterFormat::ym3, 5, 0));
        RegisterSong drums;
        drums.format = RegisterFormat::ym5;
        drums.frames.assign(10 * frameBytes(drums.format), 0);
        drums.drums = {std::vector<ymu8>(300, 7), std::vector<ymu8>(12, 3)};
        drums.fourBitDrums = true;
        drums.otherAttributes = 2; // signed samples
        drums.chipClock = 1773400;
        writeFile(path("drums.ym"), writeRegisterSong(drums));
        RegisterSong ym2;
        ym2.format = RegisterFormat::ym2;
        ym2.frames.assign(10 * frameBytes(ym2.format), 0);
        writeFile(path("ym2.ym"), writeRegisterSong(ym2));
    }
};

} // namespace

// ---- --loop and --length --------------------------------------------------------------------

TEST_F(YmtoolCollection, RenderLoopRepeatsFromTheLoopPointThatPlays)
{
    struct Case {
        const char* song;
        const char* loop;
        uint32_t lengthMs; // intro + (N + 1) x loop section, or (N + 1) x duration
    };
    const Case cases[] = {
        {"song.ym", "1", 80 + 2 * 1920},  // loop frame 4 of 100 frames at 50 Hz
        {"song.ym", "3", 80 + 4 * 1920},
        {"loop.ym", "2", 320 + 3 * 480},  // "YM3b", loop frame 16 of 40
        {"beyond.ym", "1", 2 * 800},      // loop frame 40 of 40 plays as frame 0
        {"tracker.ym", "1", 2 * 800},     // tracker songs loop to the start
    };
    const std::vector<ymu8>* songs[] = {&ym6, &ym6, &ym3b, nullptr, &tracker};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.song) + " --loop " + c.loop);
        ToolRun r = run(std::string("render ") + c.song + " --loop " + c.loop + " -o -");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<int16_t> got = rawSamples(r.out);
        EXPECT_EQ(got.size(), samplesOf(c.lengthMs));
        std::vector<ymu8> beyond = readFileBytes(path("beyond.ym"));
        const std::vector<ymu8>& song = songs[i] ? *songs[i] : beyond;
        EXPECT_TRUE(got == reference(song, got.size(), true));
    }
    // The digi-mix song repeats as a whole.
    ToolRun once = run("render mix.ym -o -");
    ToolRun twice = run("render mix.ym --loop 1 -o -");
    ASSERT_EQ(twice.code, 0) << twice.err;
    EXPECT_EQ(twice.out.size(), 2 * once.out.size());
}

TEST_F(YmtoolCollection, RenderSaysWhenLengthIsCutAtTheSongsEnd)
{
    struct Case {
        const char* args;
        size_t samples;
        bool cut;
    };
    const Case cases[] = {
        {"--length 5", samplesOf(2000), true},
        {"--length 1.5", samplesOf(1500), false},
        {"--length 5 --loop 1", samplesOf(5000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = run(std::string("render song.ym -o - ") + c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.size(), 2 * c.samples);
        if (c.cut) {
            EXPECT_EQ(r.err, "song.ym: --length is longer than the song (0:02.0), cut at its end: "
                             "--loop repeats it\n");
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(YmtoolCollection, PlayLoopEndsWhereTheRenderEnds)
{
    // SDL's disk driver writes the stream the device was given, at once without its delay;
    // after the end the device gets silence until it is closed.
    std::remove(path("disk.raw").c_str());
    ToolRun r = run("play --loop 1 song.ym",
                    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=disk.raw SDL_DISKAUDIODELAY=0");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int16_t> heard = rawSamples(readText(path("disk.raw")));
    size_t length = samplesOf(80 + 2 * 1920);
    ASSERT_GT(heard.size(), length);
    // Whatever the device asks for, play computes the music as render does, in requests of
    // the sound server's size: the reference is computed the same way.
    YmMusic* music = ymMusicCreate();
    ASSERT_TRUE(ymMusicLoadMemory(music, ym6.data(), int32_t(ym6.size())));
    ymMusicSetLoopMode(music, 1);
    std::vector<int16_t> want;
    std::vector<int16_t> block(11025);
    while (want.size() < length) {
        ymMusicCompute(music, block.data(), int32_t(block.size()));
        want.insert(want.end(), block.begin(), block.end());
    }
    ymMusicDestroy(music);
    want.resize(length);
    // SDL may put silence of its own before the first buffer: both are compared from their
    // first sound on.
    auto sound = [](const std::vector<int16_t>& v) {
        return std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; });
    };
    auto w = sound(want), h = sound(heard);
    ASSERT_GE(heard.cend() - h, want.cend() - w);
    EXPECT_TRUE(std::equal(w, want.cend(), h));
    EXPECT_TRUE(std::all_of(h + (want.cend() - w), heard.cend(), [](int16_t x) { return x == 0; }));
}

// ---- time forms -----------------------------------------------------------------------------

TEST_F(YmtoolCollection, EveryTimeFormReadsTheSame)
{
    struct Case {
        const char* text;
        int ms; // -1: refused as a usage error
    };
    const Case cases[] = {
        {"1", 1000},       {"1.5", 1500},    {"0.25", 250},     {"1.5s", 1500},  {"2s", 2000},
        {"750ms", 750},    {"0.02m", 1200},  {"0:01.250", 1250}, {"0:01", 1000}, {"0:00:01.5", 1500},
        {"1.23456", 1234}, {"soon", -1},     {"1:5", -1},       {"1:60", -1},    {"1.5ms", -1},
        {"1m30", -1},      {"s", -1},        {"1.", -1},        {"0:1:00", -1},  {"1:00:60", -1},
        {"-1", -1},        {"1:02:03:04", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ToolRun r = run(std::string("render song.ym --loop -1 -o - --length '") + c.text + "'");
        if (c.ms < 0) {
            EXPECT_EQ(r.code, 2);
            EXPECT_NE(r.err.find("not a time (S[.sss], Ns, Nms, Nm, M:SS[.sss] or H:MM:SS[.sss])"),
                      std::string::npos) << r.err;
        } else {
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.out.size(), 2 * samplesOf(uint32_t(c.ms)));
        }
    }
    // The other options read the same forms.
    EXPECT_EQ(run("render song.ym --fade 0.5s -o -").code, 0);
    EXPECT_EQ(run("play --muted --seek 1.9s short.ym").code, 0);
    EXPECT_EQ(run("play --muted --seek 2x short.ym").code, 2);
}

// ---- info -----------------------------------------------------------------------------------

TEST_F(YmtoolCollection, InfoGivesEveryFileInOneDocumentOrAsLines)
{
    // A name that is not UTF-8, with a backslash: escaped so that its bytes come back.
    std::string odd = "odd\xff\\name.ym";
    writeFile(path(odd), ym6);
    ToolRun lines = run("info --json-lines song.ym bad.ym '" + odd + "'");
    EXPECT_EQ(lines.code, 1);
    std::vector<std::string> got = linesOf(lines.out);
    ASSERT_EQ(got.size(), 3u) << lines.out;
    std::vector<nlohmann::json> objects;
    for (const std::string& line : got)
        objects.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(objects[0]["title"], "Tool Song");
    EXPECT_EQ(objects[1]["error"], "Unknow YM format !");
    EXPECT_EQ(objects[2]["file"], "odd\\xFF\\\\name.ym");
    EXPECT_EQ(objects[2]["title"], "Tool Song");

    ToolRun doc = run("info --json '" + odd + "' song.ym");
    ASSERT_EQ(doc.code, 0) << doc.err;
    nlohmann::json all = nlohmann::json::parse(doc.out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], objects[2]);
    EXPECT_EQ(all[1], objects[0]);
    // Both at once is a usage error.
    EXPECT_EQ(run("info --json --json-lines song.ym").code, 2);
}

TEST_F(YmtoolCollection, InfoShowsTheLoopThatPlaysTheChipAndTheDrums)
{
    ToolRun r = run("info --json --loop 2 song.ym beyond.ym drums.ym ym2.ym tracker.ym mix.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json all = nlohmann::json::parse(r.out);
    ASSERT_EQ(all.size(), 6u);
    struct Case {
        const char* key;
        nlohmann::json song, beyond, drums, ym2, tracker, mix;
    };
    const nlohmann::json null;
    const Case cases[] = {
        {"loopFrame", 4, 0, 0, 0, 0, null},
        {"storedLoopFrame", 4, 40, 0, 0, 0, null},
        {"chipClock", 2000000, 2000000, 1773400, 2000000, null, null},
        {"attributes", {"interleaved"}, nlohmann::json::array(), {"interleaved", "signed samples", "4-bit drums"},
         nlohmann::json::array(), nlohmann::json::array(), {"signed samples"}},
        {"drumCount", 0, 0, 2, 40, 0, 0},
        {"builtinDrums", false, false, false, true, false, false},
        {"loopPasses", 3, 3, 3, 3, 3, 3},
        {"loopedLengthMs", 80 + 3 * 1920, 3 * 800, 3 * 200, 3 * 200, 3 * 800, 3 * all[5]["durationMs"].get<int>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const nlohmann::json* want[] = {&c.song, &c.beyond, &c.drums, &c.ym2, &c.tracker, &c.mix};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(all[i][c.key], *want[i]) << all[i]["file"];
    }
    EXPECT_EQ(all[2]["drumSizes"], nlohmann::json({300, 12}));

    r = run("info --loop 1 beyond.ym drums.ym ym2.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {"  loop frame:    0 (the file says 40, not a frame of the song)\n",
                             "  --loop 1:      0:01 (1600 ms), 2 passes of the whole song\n",
                             "  chip clock:    1773400 Hz\n",
                             "  attributes:    interleaved, signed samples, 4-bit drums\n",
                             "  drums:         2 (300, 12 bytes)\n", "  drums:         40 built-in\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
    r = run("info --loop 1 song.ym");
    EXPECT_NE(r.out.find("  --loop 1:      0:03 (3920 ms), 2 passes of the loop from frame 4\n"), std::string::npos)
        << r.out;
}

// ---- standard output ------------------------------------------------------------------------

TEST_F(YmtoolCollection, WriteErrorsOnStandardOutputFailTheCommand)
{
    struct Case {
        const char* command;
        const char* redirect;
        const char* reason;
    };
    const Case cases[] = {
        {"info song.ym", ">/dev/full", "No space left on device"},
        {"info --json song.ym", ">/dev/full", "No space left on device"},
        {"info --json-lines song.ym mix.ym", ">/dev/full", "No space left on device"},
        {"--help", ">/dev/full", "No space left on device"},
        {"info song.ym", ">&-", "Bad file descriptor"},
        {"info --json song.ym", ">&-", "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.redirect);
        int code = shell(dir, std::string("'" YMTOOL_PATH "' ") + c.command + " " + c.redirect + " 2>err.txt");
        EXPECT_EQ(code, 1);
        EXPECT_EQ(readText(path("err.txt")), std::string("ymtool: standard output: ") + c.reason + "\n");
    }
    // A command that writes nothing there does not care that it is closed.
    EXPECT_EQ(shell(dir, "'" YMTOOL_PATH "' render song.ym --force -o closed.wav >&- 2>err.txt"), 0)
        << readText(path("err.txt"));
    // A reader that goes away ends the writer by SIGPIPE, as the shell expects.
    EXPECT_EQ(shell(dir, "bash -c \"'" YMTOOL_PATH "' render long.ym -o - | head -c 10 >/dev/null; "
                         "exit \\${PIPESTATUS[0]}\""), 141);
}

// ---- folders and playlists ------------------------------------------------------------------

TEST_F(YmtoolCollection, FoldersAndPlaylistsListTheirSongsInNaturalOrder)
{
    shell(dir, "rm -rf lib && mkdir -p lib/b/deep lib/.hidden lib/empty && "
               "cp song.ym lib/song10.ym && cp song.ym lib/song9.ym && cp mix.ym lib/b/mix.LZH && "
               "cp tracker.ym lib/b/deep/t.ym && cp song.ym lib/.hidden/h.ym && cp song.ym lib/.dot.ym && "
               "echo text > lib/notes.txt && ln -s .. lib/b/deep/up && ln -s nowhere lib/dangling.ym && "
               "printf '#EXTM3U\\r\\n# a comment\\r\\n../song.ym\\r\\n\\r\\nb/mix.LZH\\nempty\\n' > lib/list.m3u8 && "
               "printf 'lib/list.m3u8\\nself.m3u\\n' > self.m3u");
    ToolRun r = run("info --json-lines lib");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> files;
    for (const std::string& line : linesOf(r.out))
        files.push_back(nlohmann::json::parse(line)["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"lib/b/deep/t.ym", "lib/b/mix.LZH", "lib/song9.ym", "lib/song10.ym"}));

    // A playlist's entries are relative to its folder; a folder without songs is a failure, and
    // so is a playlist that takes itself in.
    r = run("info --json-lines self.m3u");
    EXPECT_EQ(r.code, 1);
    files.clear();
    for (const std::string& line : linesOf(r.out))
        files.push_back(nlohmann::json::parse(line)["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"lib/empty", "self.m3u", "lib/../song.ym", "lib/b/mix.LZH"}));
    EXPECT_NE(r.err.find("lib/empty: no song in this folder\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("self.m3u: the playlist takes itself in\n"), std::string::npos) << r.err;

    for (const char* command : {"info", "play --muted", "render -o out/"}) {
        SCOPED_TRACE(command);
        r = run(std::string(command) + " lib/empty");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "lib/empty: no song in this folder\n");
    }
    EXPECT_FALSE(exists(path("out")));
}

TEST_F(YmtoolCollection, RenderOfAFolderMirrorsItsTree)
{
    shell(dir, "rm -rf tree mirror && mkdir -p tree/a/b tree/bad && cp song.ym tree/top.ym && "
               "cp mix.ym tree/a/b/mix.ym && cp bad.ym tree/bad/bad.ym");
    ToolRun r = run("render tree -o mirror/ --format flac");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "tree/bad/bad.ym: Unknow YM format !\n");
    EXPECT_TRUE(readSound(path("mirror/top.flac")).samples == reference(ym6, samplesOf(2000), false));
    EXPECT_FALSE(readSound(path("mirror/a/b/mix.flac")).samples.empty());
    // Nothing was written for the bad song: no folder for it either.
    EXPECT_FALSE(exists(path("mirror/bad")));
    r = run("render bad.ym -o nothing/");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(exists(path("nothing")));
    // A folder that cannot be made fails the file, not the command line.
    r = run("render song.ym -o bad.ym/sub/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("song.ym: cannot create the folder bad.ym/sub"), std::string::npos) << r.err;
}

// Songs without frames end at once, so the order shows without playing anything; the four
// runs go side by side.
TEST_F(YmtoolCollection, PlayShufflesRepeatablyWithASeed)
{
    shell(dir, "rm -rf shuffle && mkdir shuffle");
    const std::vector<std::string> listed = {"shuffle/s1.ym", "shuffle/s2.ym", "shuffle/s3.ym",
                                             "shuffle/s4.ym"};
    for (const std::string& name : listed)
        writeFile(path(name), loopSong(RegisterFormat::ym3, 0, 0));
    shell(dir, "('" YMTOOL_PATH "' play --muted shuffle 2>order-listed & "
               "for run in 7:7 again:7 8:8; do '" YMTOOL_PATH "' play --muted --shuffle --seed "
               "${run#*:} shuffle 2>\"order-${run%%:*}\" & done; wait)");
    std::vector<std::string> first = playedNames(readText(path("order-7")));
    const std::vector<std::string> again = playedNames(readText(path("order-again")));
    const std::vector<std::string> other = playedNames(readText(path("order-8")));
    ASSERT_EQ(first.size(), listed.size()) << readText(path("order-7"));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_NE(first, listed);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, listed);
    EXPECT_EQ(playedNames(readText(path("order-listed"))), listed) << "without --shuffle";
}

// ---- the live view --------------------------------------------------------------------------

namespace {

// The columns a line of the screen takes: the test's wide characters are all three-byte CJK.
int screenColumns(const std::string& line)
{
    int columns = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0xe0) {
            columns += 2;
            i += 2;
        } else if (c < 0x80 || c >= 0xc0) {
            columns += 1;
        }
    }
    return columns;
}

class YmtoolTerminal : public YmtoolView {
protected:
    static void SetUpTestSuite()
    {
        YmtoolView::SetUpTestSuite();
        writeFile(path(wideName), ym6);
    }
    // Starts ymtool in a terminal of width x height; its status goes to the file "exit".
    void start(const std::string& args, int width, int height)
    {
        std::remove(path("exit").c_str());
        std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH "' " + args +
                              " 2>view.err; echo \\$? > exit";
        ASSERT_EQ(tmux("new-session -d -s view -x " + std::to_string(width) + " -y " + std::to_string(height) +
                       " \"" + command + "\""),
                  0);
    }
    // Everything the terminal holds, the lines scrolled off the top included.
    std::string history()
    {
        std::system(("tmux -L " + socket + " capture-pane -p -S - -t view > '" + path("screen") + "' 2>/dev/null").c_str());
        return readText(path("screen"));
    }
    // Ends the terminal and starts afresh on a socket of its own.
    void restart()
    {
        tmux("kill-server");
        socket += "+";
    }
    std::string waitForExit()
    {
        for (int i = 0; i < 100 && !exists(path("exit")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return readText(path("exit"));
    }

    static inline const std::string wideName = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\xad\x8c"
                                                "\xe3\x81\xae\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xa7\xe3\x81\x99.ym";
};

} // namespace

TEST_F(YmtoolTerminal, TheViewFitsTerminalsOfEverySize)
{
    struct Case {
        int width, height;
        size_t lines;   // of the view
        int barAtLeast; // cells of the progress bar; 0 when there is none
    };
    const Case cases[] = {
        // The keys' help takes one line at 160 columns, two at 80 and 100, three at 39; where
        // its lines would not all fit, it is left out.
        {100, 12, 9, 70}, {80, 12, 9, 50}, {160, 12, 8, 130}, {39, 12, 10, 10}, {20, 12, 7, 0},
        {100, 6, 5, 70},  {100, 3, 2, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        start("play --loop -1 '" + wideName + "'", c.width, c.height);
        ASSERT_TRUE(waitFor([](const std::string& s) { return position(s) >= 5; })) << screen();
        std::vector<std::string> lines;
        for (const std::string& line : linesOf(history()))
            if (!line.empty())
                lines.push_back(line);
        // Drawn over and over, the view never scrolls: the terminal holds one copy of it.
        EXPECT_EQ(lines.size(), c.lines) << history();
        for (const std::string& line : lines)
            EXPECT_LT(screenColumns(line), c.width) << line;
        if (c.lines >= 9) {
            EXPECT_NE(history().find("q quit"), std::string::npos) << history();
        }
        std::smatch bar;
        std::string all = history();
        if (c.barAtLeast) {
            ASSERT_TRUE(std::regex_search(all, bar, std::regex("\\[(=*-*)\\] "))) << all;
            EXPECT_GE(int(bar[1].length()), c.barAtLeast) << all;
        } else {
            EXPECT_FALSE(std::regex_search(all, bar, std::regex("\\[=*-+\\] "))) << all;
        }
        restart();
    }
}

TEST_F(YmtoolTerminal, WideCharactersAreCutByColumns)
{
    start("play --loop -1 '" + wideName + "'", 20, 12);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("[1/1] ") != std::string::npos; })) << screen();
    // "[1/1] " and six of the wide characters fill 18 of the 19 columns; a seventh would not fit.
    EXPECT_NE(screen().find("[1/1] " + wideName.substr(0, 18) + "\n"), std::string::npos) << screen();
}

TEST_F(YmtoolTerminal, TrackerAndDigiMixSongsShowTheirLevels)
{
    // The tracker song's two voices play at volumes 50 and 30 of 63, in eighths.
    struct Case {
        const char* song;
        const char* levels;
    };
    const Case cases[] = {{"tracker.ym", "1 \\[####### \\] 2 \\[####    \\] out \\[#+ *\\]"},
                          {"mix.ym", "^out \\[#+ *\\]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        start(std::string("play --loop -1 ") + c.song, 100, 12);
        std::regex levels(c.levels, std::regex::multiline);
        EXPECT_TRUE(waitFor([&](const std::string& s) { return std::regex_search(s, levels); })) << screen();
        EXPECT_EQ(screen().find("A ["), std::string::npos) << screen();
        restart();
    }
}

TEST_F(YmtoolTerminal, EscapeQuitsAndAFailingFileIsNamedOnce)
{
    start("play bad.ym song.ym", 100, 12);
    auto secondFileAt = [](const std::string& s) {
        return s.find("[2/2] song.ym") != std::string::npos ? position(s) : -1;
    };
    int before = -1;
    ASSERT_TRUE(waitFor([&](const std::string& s) { return (before = secondFileAt(s)) >= 5; })) << screen();
    // Back past the first file: the bad one fails again and song.ym comes again, from its start.
    tmux("send-keys -t view p");
    ASSERT_TRUE(waitFor([&](const std::string& s) {
        const int at = secondFileAt(s);
        return at >= 0 && at < before;
    })) << screen();
    tmux("send-keys -t view Escape");
    EXPECT_EQ(waitForExit(), "1\n");
    EXPECT_EQ(readText(path("view.err")), "bad.ym: Unknow YM format !\n");
}

TEST_F(YmtoolTerminal, ABackgroundJobPlaysOnAndDrawsNothing)
{
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 20 'bash --norc --noprofile -i'"), 0);
    // With tostop a background job that writes to the terminal is stopped.
    tmux("send-keys -t view 'cd \"" + dir + "\" && stty tostop && PS1=\"$ \" && clear' Enter");
    tmux("send-keys -t view 'SDL_AUDIODRIVER=dummy \"" YMTOOL_PATH "\" play --loop -1 song.ym & sleep 1.5; jobs' Enter");
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("Running") != std::string::npos; })) << screen();
    // Half a second on, the job list again; the shell's sum shows once it is on the screen.
    tmux("send-keys -t view 'sleep 0.5; jobs; echo listed-$((6 * 7))' Enter");
    ASSERT_TRUE(waitFor([](const std::string& t) { return t.find("listed-42") != std::string::npos; })) << screen();
    std::string s = screen();
    EXPECT_EQ(s.find("Stopped"), std::string::npos) << s;
    EXPECT_EQ(s.find("Title:"), std::string::npos) << s;
    // Back in the foreground it draws the view and takes keys again.
    tmux("send-keys -t view fg Enter");
    ASSERT_TRUE(waitFor([](const std::string& t) { return t.find("Title:  Tool Song") != std::string::npos; })) << screen();
    tmux("send-keys -t view q");
    tmux("send-keys -t view 'echo status=$?' Enter");
    EXPECT_TRUE(waitFor([](const std::string& t) { return t.find("status=0") != std::string::npos; })) << screen();
}


// ---- help and man page ----------------------------------------------------------------------

TEST_F(YmtoolCollection, HelpNamesExitCodesAndTimesInOneLineEach)
{
    ToolRun r = run("--help");
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\nTimes: S[.sss], Ns, Nms, Nm, M:SS[.sss] or H:MM:SS[.sss].\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nExit status: 0 every file went well, 1 a file failed, 2 usage error.\n"),
              std::string::npos) << r.out;
}

TEST_F(YmtoolCollection, TheManPageHasItsSectionsOnceWithinEightyColumns)
{
    std::string page = YM_BINARY_DIR "/tools/ymtool.1";
    if (!exists(page))
        GTEST_SKIP() << "no man page in this build (help2man missing)";
    if (shell(dir, "command -v man >/dev/null") != 0)
        GTEST_SKIP() << "man is not installed";
    ASSERT_EQ(shell(dir, "MANWIDTH=80 man --nj --nh -l '" + page + "' > man.txt 2>/dev/null"), 0);
    std::string text = readText(path("man.txt"));
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (const char* section : {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n", "\nTIME SYNTAX\n",
                                "\nEXIT STATUS\n", "\nENVIRONMENT\n", "\nFILES\n", "\nEXAMPLES\n"})
        EXPECT_EQ(count(section), 1u) << section;
    for (const char* command : {"play", "render", "info", "pack", "unpack"}) {
        EXPECT_EQ(count(std::string("\n       ymtool ") + command + " [OPTIONS]"), 1u) << command;
        EXPECT_EQ(count(std::string("\n   ") + command + "\n"), 1u) << command; // its subsection
    }
    // Each command's own text once, and options of every command.
    EXPECT_EQ(count("Plays the songs in turn"), 1u);
    EXPECT_EQ(count("Play songs in turn"), 1u);
    EXPECT_EQ(count("Print this help message"), 0u);
    for (const char* option : {"--shuffle", "--seed N", "--json-lines", "--fade TIME", "SDL_AUDIODRIVER"})
        EXPECT_GE(count(option), 1u) << option;
    for (const std::string& line : linesOf(text))
        EXPECT_LE(line.size(), 80u) << line; // the page is ASCII: a byte is a column
}

// ymtool run as a process on small songs made here: what each command writes, reads back with
// libsndfile, lhasa and a JSON parser, compared with what the C interface computes in-process.
#include <gtest/gtest.h>

#include "support/ymtoolFixture.h"

using namespace ym;

// ---- render ---------------------------------------------------------------------------------

TEST_F(Ymtool, RenderMatchesComputeSampleForSample)
{
    // One command line beside the settings that the in-process reference needs to give the same
    // samples. A lengthMs of 0 stands for the song's own duration, and filter defaults to true, so
    // that only the --no-filter row has to name it.
    struct Case {
        const char* song;
        const char* args;      // after the song
        const char* output;
        int major;             // libsndfile container, 0 for raw samples
        uint32_t lengthMs;
        bool loop;
        bool filter = true;
    };
    // Every length in args has to agree with lengthMs: "0.5" is 500 ms, "1:00.3" is 60,300 and
    // "300ms" is 300. For --loop 2 the song is 100 frames at 50 Hz, 2000 ms. Its loop frame 4 lies
    // at 80 ms, so one pass from there lasts 1920 ms, and the first play with two repeats makes 80
    // + 3 x 1920 = 5840 ms. The song.out row shows that --format chooses the container where the
    // extension names none.
    const Case cases[] = {
        {"song.ym", "--no-filter", "nofilter.wav", SF_FORMAT_WAV, 2000, false, false},
        {"song.ym", "", "song.wav", SF_FORMAT_WAV, 2000, false},
        {"song.ym", "", "song.flac", SF_FORMAT_FLAC, 2000, false},
        {"song.ym", "--format flac", "song.out", SF_FORMAT_FLAC, 2000, false},
        {"song.ym", "--length 0.5", "-", 0, 500, false},
        {"song.ym", "--loop 2", "loop2.wav", SF_FORMAT_WAV, 80 + 3 * 1920, true}, // loop frame 4
        {"loop.ym", "--loop -1 --length 1:00.3", "ym3b.wav", SF_FORMAT_WAV, 60300, true},
        {"mix.ym", "", "-", 0, 0, false},
        {"tracker.ym", "--length 300ms --loop 1", "tracker.flac", SF_FORMAT_FLAC, 300, true},
    };
    // songs and names run in parallel: entry i of one belongs to entry i of the other. A song
    // added here needs both entries and a higher bound in the search loop below, or song stays
    // null and is dereferenced.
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
            // Destroyed before the assertion, because a failing ASSERT returns from the test at
            // once and would leave the object behind.
            ymMusicDestroy(m);
            ASSERT_GT(lengthMs, 0u);
        }
        // These runs do not pass --force, so an output left in place would be refused with exit
        // code 1. A failed remove is ignored, as when the output is "-" and no such file exists.
        std::remove(path(c.output).c_str());
        ToolRun r = run(std::string("render ") + c.song + " " + c.args + " -o " + c.output);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, ""); // no progress bar when stderr is no terminal
        std::vector<int16_t> got;
        // Raw output is 16-bit little-endian without a header: the bytes 0x34 0x12 become 0x1234,
        // and 0xFF 0xFF become -1. The uint8_t casts stop a signed char from spreading its sign
        // into the high byte.
        if (c.major == 0) {
            got.resize(r.out.size() / 2);
            for (size_t i = 0; i < got.size(); ++i)
                got[i] = int16_t(uint16_t(uint8_t(r.out[2 * i]) | uint8_t(r.out[2 * i + 1]) << 8));
        } else {
            SoundFile f = readSound(path(c.output));
            // libsndfile packs the container and the sample encoding into one integer, so each is
            // masked out before it is compared.
            EXPECT_EQ(f.info.format & SF_FORMAT_TYPEMASK, c.major);
            EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
            EXPECT_EQ(f.info.samplerate, 44100);
            EXPECT_EQ(f.info.channels, 1);
            got = f.samples;
        }
        std::vector<int16_t> want = reference(*song, samplesOf(lengthMs), c.loop, c.filter);
        // The sizes come first, so a wrong length is reported as two numbers. The samples are then
        // compared inside EXPECT_TRUE, which keeps long lists of them out of the failure message.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

TEST_F(Ymtool, RenderMatchesTheGoldenRendersMadeApart)
{
    // tests/data/golden: one second of each song, loop mode on, in requests of 11,025 samples.
    const char* songs[] = {"ym2-sweep", "ym3-song", "ym3b-loop16", "ym5-rate60-clock2000000",
                           "ym6-effects", "mix-signed", "ymt1-3v-interleaved", "ymt2-4v"};
    // All eight songs go through a single process, so a song's samples must not depend on those
    // rendered beside it. The quotes keep a data path with spaces in one argument.
    std::string args = "render --loop -1 --length 1 --format raw --force -o golden/";
    for (const char* song : songs)
        args += " '" + testDataPath(std::string("golden/") + song + ".ym") + "'";
    ToolRun r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // Each output takes its input's name with .raw in place of .ym. The whole files are compared,
    // so a single header byte or an extra sample would fail.
    for (const char* song : songs)
        EXPECT_TRUE(readFileBytes(path(std::string("golden/") + song + ".raw")) ==
                    readFileBytes(testDataPath(std::string("golden/") + song + ".s16")))
            << song;
}

TEST_F(Ymtool, RenderFadesOutOnlyTheEnd)
{
    // The reference below is rendered without a fade, so every difference between the two comes
    // from --fade.
    ToolRun r = run("render song.ym --fade 0.5 -o - ");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int16_t> got(r.out.size() / 2);
    for (size_t i = 0; i < got.size(); ++i)
        got[i] = int16_t(uint16_t(uint8_t(r.out[2 * i]) | uint8_t(r.out[2 * i + 1]) << 8));
    std::vector<int16_t> want = reference(ym6, samplesOf(2000), false);
    ASSERT_EQ(got.size(), want.size());
    // At 44,100 samples a second the song has 88,200 samples and the fade 22,050, so it starts at
    // sample 66,150. Everything before that has to equal the reference exactly.
    size_t fadeStart = want.size() - samplesOf(500);
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + long(fadeStart), got.begin()));
    // The loop accepts equal samples, since a sample of 0 cannot get quieter, and so a render with
    // no fade at all would pass it. The count closes that gap: more than half of the faded samples
    // must be strictly quieter.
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
    EXPECT_NE(r.err.find("also the output of song.ym: to keep both, name the outputs with --name"),
              std::string::npos) << r.err;
}

// --name: outputs named from the song's fields, each made safe, under the folder the input
// lies in; a name that would leave the folder, or that two inputs share, is refused.
TEST_F(Ymtool, RenderNamesOutputsFromTheSongsFields)
{
    std::system(("mkdir -p '" + path("named/sub") + "'").c_str());
    writeFile(path("named/song.ym"), ym6);
    ASSERT_EQ(run("pack --force named/song.ym named/song.lzh").code, 0);
    writeFile(path("named/sub/hostile.ym"),
              toneSong(ym::RegisterFormat::ym6, 20, ("../../up/\x01" + std::string(100, 'x')).c_str()));
    writeFile(path("named/sub/dots.ym"), toneSong(ym::RegisterFormat::ym6, 20, ".."));
    std::string accents = "a"; // then two-byte characters: byte 64 lies inside one
    for (int i = 0; i < 40; ++i)
        accents += "\xc3\xa9";
    writeFile(path("named/sub/accents.ym"), toneSong(ym::RegisterFormat::ym6, 20, accents.c_str()));
    ToolRun r = run("render --force named/ --name '{track} {stem}.{ext} {title} by {author}' -o outNamed/");
    ASSERT_EQ(r.code, 0) << r.err;
    // Titles cut to 64 bytes, never inside a character.
    const std::string hostile = "outNamed/sub/5 hostile.ym .._.._up__" + std::string(64 - 10, 'x') + " by ymtool test.wav";
    for (const std::string& file : {std::string("outNamed/1 song.lzh Tool Song by ymtool test.wav"),
                                    std::string("outNamed/2 song.ym Tool Song by ymtool test.wav"),
                                    "outNamed/sub/3 accents.ym " + accents.substr(0, 63) + " by ymtool test.wav",
                                    std::string("outNamed/sub/4 dots.ym __ by ymtool test.wav"), hostile})
        EXPECT_TRUE(exists(path(file))) << file;

    struct Case {
        const char* name;
        int code;
        const char* err; // a part of standard error
    };
    const Case cases[] = {
        {"{stem}", 1, "also the output of named/song.ym: to keep both, add a field"},
        {"{member}", 1, "--name gives \"\", which is empty"},
        {"../{stem}.{ext}", 1, "its path goes up a folder (..)"},
        {"{size}", 2, "no field {size}"},
        {"{stem", 2, "a '{' without its '}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r = run(std::string("render --force named/song.ym named/song.lzh --name '") + c.name + "' -o outRefused/");
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(run("render named/song.ym --name '{stem}' -o one.wav").code, 2);
}

TEST_F(Ymtool, OutputsThatExistAreKeptWithoutForce)
{
    struct Case {
        const char* args; // with OUT for the output's name
    };
    // Makes the input of the unpack case. OUT is matched with its case, so the name toUnpack.lzh
    // is left alone by the replacement below.
    ASSERT_EQ(run("pack song.ym toUnpack.lzh --force").code, 0);
    const Case cases[] = {{"render song.ym -o OUT"}, {"pack song.ym OUT"}, {"unpack toUnpack.lzh OUT"}};
    for (const Case& c : cases) {
        std::string args = std::regex_replace(c.args, std::regex("OUT"), "kept.wav");
        SCOPED_TRACE(args);
        // Written anew for each command, because the --force run of the case before has replaced
        // it. The three old bytes tell a kept file from an overwritten one.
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
    // One document: an array of one object per file, the failed one with its message.
    nlohmann::json document = nlohmann::json::parse(r.out);
    ASSERT_TRUE(document.is_array()) << r.out;
    ASSERT_EQ(document.size(), 6u) << r.out;
    EXPECT_EQ(document[1], nlohmann::json({{"file", "bad.ym"}, {"error", "Unknow YM format !"}}));
    std::vector<nlohmann::json> objects = document;
    objects.erase(objects.begin() + 1);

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
    EXPECT_EQ(song["voices"], 3);
    EXPECT_EQ(song["archived"], false);
    EXPECT_EQ(song["packedSize"], ym6.size());
    EXPECT_EQ(song["unpackedSize"], ym6.size());

    const nlohmann::json& loop = objects[1];
    EXPECT_EQ(loop["format"], "YM 3b (loop)");
    EXPECT_EQ(loop["frames"], 40);
    EXPECT_EQ(loop["loopFrame"], 16);
    EXPECT_EQ(loop["attributes"], nlohmann::json::array()); // one form with or without an attribute word
    EXPECT_EQ(loop["title"], "loop.ym") << "the display title";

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
    EXPECT_EQ(m["voices"], 1);

    const nlohmann::json& t = objects[4];
    EXPECT_EQ(t["format"], "YM-T2");
    EXPECT_EQ(t["frames"], 40);
    EXPECT_EQ(t["durationMs"], 800);
    EXPECT_EQ(t["voices"], 2);
}

// Digi-mix songs of a megabyte can declare days, past the interface's 32-bit milliseconds
// (49.7 days): info gives their true length, in text and JSON, and says when the interface's
// value does not hold it. A render of more than a day of sound is refused unless --length says
// how much, rather than rendering what a wrapped length gives and exiting 0.
TEST_F(Ymtool, SongsOfManyDaysKeepTheirLengthAndALongRenderIsAskedFor)
{
    writeFile(path("days35.ym"), mixSongOfDays(1));
    writeFile(path("days70.ym"), mixSongOfDays(2));
    writeFile(path("years.ym"), mixSongOfDays(65535));
    struct Case {
        const char* file;
        uint64_t ms;
        const char* text; // the duration line's value
    };
    const Case cases[] = {
        {"days35.ym", 3024000000, "840:00:00 (3024000000 ms)"},
        {"days70.ym", 6048000000, "1680:00:00 (6048000000 ms, more than the interface's 32-bit milliseconds hold)"},
        {"years.ym", 198177840000000, "55049400:00:00 (198177840000000 ms, more than the interface's 32-bit milliseconds hold)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ToolRun r = run(std::string("info --json --loop 1 ") + c.file);
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json song = nlohmann::json::parse(r.out)[0];
        EXPECT_EQ(song["durationMs"], c.ms);
        EXPECT_EQ(song["durationFitsInterface"], c.ms <= UINT32_MAX);
        EXPECT_EQ(song["loopedLengthMs"], 2 * c.ms);
        r = run(std::string("info ") + c.file);
        EXPECT_NE(r.out.find(std::string("duration:      ") + c.text + "\n"), std::string::npos) << r.out;

        r = run(std::string("render -o long.wav ") + c.file);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(", more than 24 hours: give --length to render that much (or less)"), std::string::npos)
            << r.err;
        EXPECT_FALSE(exists(path("long.wav")));
    }
    // Asked for, a day is rendered: the song's first samples, not silence.
    ToolRun r = run("render --length 1 --format raw -o - days35.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(rawSamples(r.out), reference(mixSongOfDays(1), samplesOf(1000), false));
}

// --duplicates: the songs met under more than one name, raw or packed, by the hash of their
// bytes; a song met once is not listed.
TEST_F(Ymtool, InfoListsTheSongsMetUnderSeveralNames)
{
    writeFile(path("same.ym"), ym6);
    ASSERT_EQ(run("pack --force song.ym packed.lzh").code, 0);
    const std::string hash = nlohmann::json::parse(run("info --json song.ym").out)[0]["sha256"];
    ToolRun r = run("info --duplicates song.ym mix.ym same.ym packed.lzh bad.ym");
    EXPECT_EQ(r.code, 1); // bad.ym
    EXPECT_EQ(r.out, hash + "\n  song.ym\n  same.ym\n  packed.lzh\n");
    r = run("info --duplicates --json song.ym same.ym mix.ym");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out),
              nlohmann::json::parse("[{\"sha256\": \"" + hash + "\", \"files\": [\"song.ym\", \"same.ym\"]}]"));
    EXPECT_EQ(run("info --duplicates song.ym mix.ym").out, "");
}

TEST_F(Ymtool, InfoTextNamesEveryField)
{
    ToolRun r = run("info song.ym");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {"song.ym\n", "  title:         Tool Song\n", "  display title: Tool Song\n",
                             "  format:        YM 6\n",
                             "  duration:      0:02 (2000 ms)\n", "  frames:        100\n",
                             "  frame rate:    50 Hz\n", "  loop frame:    4\n", "  archived:      no\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
    // A format without texts: the engine's "Unknown", and the file's name to show.
    r = run("info loop.ym");
    EXPECT_NE(r.out.find("  title:         Unknown\n  display title: loop"), std::string::npos) << r.out;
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
        // The steps are chained with &&, so a failed CRC test ends the chain before anything is
        // printed. The q option silences lhasa's own messages, so that lhasa.out holds the
        // member's bytes alone.
        ASSERT_EQ(std::system(lha.c_str()), 0) << "lhasa refused " << archive;
        EXPECT_TRUE(readFileBytes(path("lhasa.out")) == readFileBytes(path(song)));
    }
}

TEST_F(Ymtool, UnpackReadsArchivesOfAnotherArchiver)
{
    // Each name stands for a pair of data files: the .lzh archive and the .unpacked bytes expected
    // from it.
    for (const char* name : {"jlha-l0-ym3-song", "jlha-l0-ym6-exact-8193", "jlha-l0-ymt1-8v"}) {
        SCOPED_TRACE(name);
        std::string base = testDataPath(std::string("lha/") + name);
        ToolRun r = run("unpack '" + base + ".lzh' out.bin --force");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(readFileBytes(path("out.bin")) == readFileBytes(base + ".unpacked"));
    }
    // A level-1 header, which the engine refuses, holding the song of jlha-l0-ym6-effects.
    ToolRun r = run("unpack '" + testDataPath("lha/jlha-l1-lh5.lzh") + "' out.bin --force");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(readFileBytes(path("out.bin")) == readFileBytes(testDataPath("lha/jlha-l0-ym6-effects.unpacked")));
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
    // The header is 22 bytes and the name "song.ym" 7, so byte 29 is the first of the CRC. Byte 20
    // is the header level and byte 5 the digit of the method "-lh5-". Cutting to 60 bytes leaves
    // the 31 bytes of header, name and CRC whole and 29 bytes after them. Other lengths of name
    // would move the first offset.
    const Case cases[] = {
        {"CRC changed", 22 + 7, false, "CRC-16 of the unpacked member differs"},
        {"header level 3", 20, false, "archive header level 3 is not supported"},
        {"packed data cut", 60, true, "the packed data are cut short"},
        {"method changed", 5, false, "archive method -lh4- is not supported"},
    };
    // Each case damages a fresh copy in one place only, so its message belongs to that damage. XOR
    // with 3 turns header level 0 into 3, and XOR with 1 turns the digit '5' into '4'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ymu8> bad = good;
        if (c.cut)
            bad.resize(c.offset);
        else
            bad[c.offset] ^= c.offset == 20 ? 3 : 1;
        writeFile(path("broken.lzh"), bad);
        // An out.bin left by another run would be refused as existing before the archive's fault
        // is named, and would fail the last check, that a broken archive leaves no output.
        std::remove(path("out.bin").c_str());
        ToolRun r = run("unpack broken.lzh out.bin");
        EXPECT_EQ(r.code, 1);
        // rfind with position 0 finds the text only at the very start, so this tests that the
        // message begins with the file's name.
        EXPECT_EQ(r.err.rfind("broken.lzh: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("out.bin")));
    }
}

// ---- command line ---------------------------------------------------------------------------

TEST_F(Ymtool, HelpAndVersionGoToStandardOutput)
{
    ToolRun r = run("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("ymtool ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    // Each help ends with the exit codes, and the time syntax where the command takes a time.
    struct Help {
        const char* command;
        bool times;
    };
    for (const Help& h : {Help{"", true}, Help{"play", true}, Help{"render", true}, Help{"show", true},
                          Help{"info", false}, Help{"pack", false}, Help{"unpack", false}}) {
        r = run(std::string(h.command) + " --help");
        SCOPED_TRACE(h.command);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("Usage: ymtool"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\nTimes: ") != std::string::npos, h.times) << r.out;
        EXPECT_NE(r.out.find("\nExit status: "), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(run("render song.ym -o song.xyz").err.find("(wav, flac, ogg, opus, mp3 or raw)"), std::string::npos);
    // The defaults shown are the ones that apply.
    r = run("render --help");
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--loop [^\n]*=0\\s"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--fade [^\n]*=0\\s"))) << r.out;
    r = run("play --help");
    EXPECT_TRUE(std::regex_search(r.out, std::regex("--seek [^\n]*=0\\s"))) << r.out;
}

TEST_F(Ymtool, UsageErrorsExitWithTwo)
{
    // Exit code 2 is for a command line that cannot be carried out as written, while a file that
    // fails to load or write gives 1. The songs named here are good ones used by the other tests,
    // so a 2 comes from the arguments.
    const char* cases[] = {
        "",                                       // no command
        "dance",                                  // no such command
        "render song.ym",                         // no output
        "render song.ym -o x.wav --bogus",        // no such option
        "render song.ym mix.ym -o two.wav",       // several files, one file name
        "render song.ym -o song.xyz",             // a format the extension does not name
        "render song.ym mix.ym -o -",             // several files to standard output
        "render song.ym --format flac -o -",      // standard output takes raw samples or WAV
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
    EXPECT_EQ(r.err, "now playing [1/2] mix.ym: Mix for ymtool by author (0:00)\nbad.ym: Unknow YM format !\n");
    EXPECT_EQ(r.out, ""); // no view without a terminal

    // No audio device: one line on stderr, then muted playback; or an error when asked.
    r = run("play mix.ym", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(std::regex_match(r.err, std::regex("ymtool: no audio device, playing muted \\(.*\\)\nnow playing .*\n"))) << r.err;
    r = run("play --require-audio mix.ym", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("ymtool: no audio device: ", 0), 0u) << r.err;
}

TEST_F(Ymtool, AFileAloneIsPlayedAndEveryCommandIsQuietOrVerbose)
{
    // A first argument that is a file and no command: play.
    ToolRun r = run("mix.ym --muted");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "now playing [1/1] mix.ym: Mix for ymtool by author (0:00)\n");
    EXPECT_EQ(run("-q mix.ym --muted").err, "");
    EXPECT_EQ(run("no-such-song.ym").code, 2);

    // -q drops notices and hints, errors stay; -v says each file and the closing count.
    struct Case {
        const char* args;
        int code;
        const char* err; // stderr, or its last line with -v
    };
    const Case cases[] = {
        {"play -q mix.ym", 0, ""}, // no "no audio device" notice
        {"play -q --muted mix.ym bad.ym", 1, "bad.ym: Unknow YM format !\n"},
        {"render -q --length 5 --force song.ym -o quiet.wav", 0, ""},
        {"render --length 5 --force song.ym -o quiet.wav", 0,
         "song.ym: --length is longer than the song (0:02.0), cut at its end: --loop repeats it\n"},
        {"render -v --force song.ym mix.ym bad.ym -o verbose/", 1, "2 written, 1 failed\n"},
        {"info -v song.ym bad.ym", 1, "1 read, 1 failed\n"},
        {"play -v --muted mix.ym bad.ym", 1, "1 played, 1 failed\n"},
        {"show -v --force song.ym -o verbose.png", 0, "1 written, 0 failed\n"},
        {"pack -v --force song.ym verbose.lzh", 0, "1 written, 0 failed\n"},
        {"unpack -v --force verbose.lzh verbose-out/", 0, "1 written, 0 failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        r = run(c.args, "SDL_AUDIODRIVER=nosuchdriver");
        EXPECT_EQ(r.code, c.code) << r.err;
        if (std::string(c.args).find(" -v ") == std::string::npos) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_TRUE(r.err.size() >= strlen(c.err) && r.err.substr(r.err.size() - strlen(c.err)) == c.err)
                << r.err;
        }
    }
    r = run("render -v --force song.ym mix.ym -o verbose/");
    EXPECT_NE(r.err.find("song.ym -> verbose/song.wav\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("mix.ym -> verbose/mix.wav\n"), std::string::npos) << r.err;
}

TEST_F(Ymtool, PlayTakesLengthFadeAndRepeat)
{
    // A song of 2:30 for a tenth of a second, faded: it ends long before its own end.
    ToolRun r = run("play --muted --length 100ms --fade 50ms long.ym");
    EXPECT_EQ(r.code, 0) << r.err;
    // --repeat plays the list again until stopped.
    std::system(("cd '" + dir + "' && timeout -s INT 2 '" YMTOOL_PATH
                 "' play --muted --repeat --length 100ms mix.ym 2>repeat.err").c_str());
    const std::string err = readText(path("repeat.err"));
    EXPECT_GE(std::count(err.begin(), err.end(), '\n'), 3) << err;
}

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
    // Two redraws asked for by keys, each waited for on the screen: the position stands still
    // across them, and moves on again once play resumes.
    tmux("send-keys -t view f");
    ASSERT_TRUE(waitFor([](const std::string& t) { return t.find("filter off") != std::string::npos; })) << screen();
    tmux("send-keys -t view f");
    ASSERT_TRUE(waitFor([](const std::string& t) { return t.find("filter on") != std::string::npos; })) << screen();
    EXPECT_EQ(position(screen()), paused);
    tmux("send-keys -t view space");
    EXPECT_TRUE(waitFor([&](const std::string& t) { return position(t) > paused; })) << screen();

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
    // Positions are counted in tenths of a second, so 1:00 is 600. The upper bound leaves 5 s of
    // playing between the start and the first look at the screen.
    EXPECT_GE(start, 600); // --seek 1:00
    EXPECT_LT(start, 650);

    // Each key, and what the screen shows once it has acted. Seeks are checked against the
    // position before the key; the song plays on meanwhile, far slower than a seek moves.
    struct Case {
        const char* key;
        int minMove, maxMove;     // tenths of a second, when the key seeks
        const char* shows;        // else a text that must appear
    };
    // The rows depend on their order. A seek's range allows one second of playing: Right adds 5 s,
    // so 50 to 60, and Left takes 5 s away, so -50 to -40. From 1:00 the four seeks go to about
    // 1:05, 1:00, 2:00 and 1:00. Each toggle is undone by the next row, and n moves to the second
    // file before p comes back.
    const Case cases[] = {
        {"Right", 50, 60, nullptr},   {"Left", -50, -40, nullptr},
        {"Up", 600, 610, nullptr},    {"Down", -600, -590, nullptr},
        {"l", 0, 0, "loop on"},       {"l", 0, 0, "loop off"},
        {"f", 0, 0, "filter off"},    {"f", 0, 0, "filter on"},
        {"n", 0, 0, "[2/2] song.ym"}, {"p", 0, 0, "[1/2] long.ym"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        // Has to be read before the key is sent, since the move is measured from here.
        int before = position(screen());
        tmux(std::string("send-keys -t view ") + k.key);
        if (k.shows) {
            EXPECT_TRUE(waitFor([&](const std::string& s) { return s.find(k.shows) != std::string::npos; }))
                << screen();
        } else {
            // A position outside the range is not yet a failure, because the key may not have
            // acted. The screen is read again until the move fits or the wait runs out.
            EXPECT_TRUE(waitFor([&](const std::string& s) {
                int moved = position(s) - before;
                return moved >= k.minMove && moved <= k.maxMove;
            })) << "from " << before << "\n" << screen();
        }
    }
    tmux("send-keys -t view q");
}

// At 80 columns: the total is the looped length; l and the gain hold for the next song; n onto
// a last file that cannot be played says so and stays on the list.
TEST_F(YmtoolView, LoopHoldsAcrossSongsAndAMissingLastFileKeepsTheList)
{
    std::remove(path("exit").c_str());
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH
                          "' play --loop 2 song.ym mix.ym missing.ym; echo \\$? > exit";
    ASSERT_EQ(tmux("new-session -d -s view -x 80 -y 12 \"" + command + "\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("/ 0:05.8") != std::string::npos; })) << screen();
    // The gain keys, shown in the view and held into the next song as l is.
    tmux("send-keys -t view + +");
    EXPECT_TRUE(waitFor([](const std::string& s) { return s.find("gain +2 dB") != std::string::npos; })) << screen();
    tmux("send-keys -t view -- -");
    EXPECT_TRUE(waitFor([](const std::string& s) { return s.find("gain +1 dB") != std::string::npos; })) << screen();
    tmux("send-keys -t view l");
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("loop off") != std::string::npos; })) << screen();
    tmux("send-keys -t view l");
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("loop on") != std::string::npos; })) << screen();
    tmux("send-keys -t view n");
    EXPECT_TRUE(waitFor([](const std::string& s) {
        return s.find("[2/3] mix.ym") != std::string::npos && s.find("loop on") != std::string::npos &&
               s.find("gain +1 dB") != std::string::npos;
    })) << screen();
    tmux("send-keys -t view n");
    EXPECT_TRUE(waitFor([](const std::string& s) {
        return s.find("[2/3] mix.ym") != std::string::npos && s.find("missing.ym: ") != std::string::npos;
    })) << screen();
    EXPECT_FALSE(exists(path("exit")));
    tmux("send-keys -t view q");
    for (int i = 0; i < 100 && !exists(path("exit")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(path("exit")), "1\n");
}

// Without a device: one line, cut to the terminal's width, said once however many songs follow.
TEST_F(YmtoolView, TheNoDeviceNoticeIsOneLineOnce)
{
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=nosuchdriver '" YMTOOL_PATH
                          "' play --loop -1 song.ym mix.ym";
    ASSERT_EQ(tmux("new-session -d -s view -x 80 -y 12 \"" + command + "\""), 0);
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("[1/2] song.ym") != std::string::npos; })) << screen();
    tmux("send-keys -t view n");
    ASSERT_TRUE(waitFor([](const std::string& s) { return s.find("[2/2] mix.ym") != std::string::npos; })) << screen();
    const std::string s = screen();
    EXPECT_EQ(s.rfind("ymtool: no audio device, playing muted (", 0), 0u) << s;
    EXPECT_LT(s.find('\n'), 80u) << s;
    EXPECT_EQ(s.find("no audio device", s.find('\n')), std::string::npos) << s;
    tmux("send-keys -t view q");
}

TEST_F(YmtoolView, PlaysTheBuiltInSongWithoutFiles)
{
    std::remove(path("exit").c_str());
    std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" YMTOOL_PATH "' play; echo \\$? > exit";
    ASSERT_EQ(tmux("new-session -d -s view -x 100 -y 12 \"" + command + "\""), 0);
    EXPECT_TRUE(waitFor([](const std::string& s) {
        // All three have to hold on one screen. The position above 0 shows that the song is
        // playing and not just loaded.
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

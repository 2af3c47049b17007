// ymtool pack and unpack, run as a process, on archives of another archiver (tests/data/lha/)
// and on archives crafted here from our packer's: header levels 0 to 2, extended areas, the
// four methods, several members, unsafe member paths, size limits and pipes. What ymtool
// extracts is compared with lhasa's extraction, and the archives the engine loads are loaded
// in-process too.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/ymMusic.h"
#include "formats/songWriter.h"
#include "lh5/Lh5Packer.h"
#include "lh5/crc16.h"
#include "support/testPaths.h"
#include "support/ymtoolFixture.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

struct ShellRun {
    int code = -1;
    std::string err;
};

void putLe16(Bytes& b, size_t at, ymu32 v)
{
    b[at] = ymu8(v);
    b[at + 1] = ymu8(v >> 8);
}

void putLe32(Bytes& b, size_t at, ymu32 v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = ymu8(v >> (8 * i));
}

// Our packer's archive of data, its end mark taken off, so that members can be joined.
Bytes member(const Bytes& data, const std::string& name)
{
    Bytes a = ym::Lh5Packer::packArchive(data.data(), data.size(), name);
    a.pop_back();
    return a;
}

Bytes withEndMark(Bytes a)
{
    a.push_back(0);
    return a;
}

// A level-0 member with an extended area after the CRC, the header size and checksum mended.
Bytes withLevel0Area(Bytes a, const Bytes& area)
{
    const size_t end = size_t(a[0]) + 2;
    a.insert(a.begin() + std::ptrdiff_t(end), area.begin(), area.end());
    a[0] = ymu8(a[0] + area.size());
    ymu32 sum = 0;
    for (size_t i = 2; i < size_t(a[0]) + 2; i++)
        sum += a[i];
    a[1] = ymu8(sum);
    return a;
}

// The extended area of LHA for Unix and of OS-9/68k: OS id, version, Unix time, mode, uid, gid.
Bytes unixArea(ymu8 osId)
{
    Bytes area(12, 0);
    area[0] = osId;
    putLe32(area, 2, 981173106); // 2001-02-03
    putLe16(area, 6, osId == 'U' ? 0100644 : 0x0003);
    putLe16(area, 8, 1000);
    putLe16(area, 10, 100);
    return area;
}

// The same member with a level-2 header: a name header, the extended headers given (type and
// data each) and, for OS-9/68k, the two bytes that it writes beyond the header size it declares.
Bytes asLevel2(const Bytes& level0, ymu8 osId, const std::vector<Bytes>& extensions = {})
{
    const size_t n = level0[21];
    const size_t dataStart = size_t(level0[0]) + 2;
    std::vector<Bytes> headers{Bytes{0x01}};
    headers[0].insert(headers[0].end(), level0.begin() + 22, level0.begin() + 22 + std::ptrdiff_t(n));
    headers.insert(headers.end(), extensions.begin(), extensions.end());
    Bytes h(26, 0);
    std::copy(level0.begin() + 2, level0.begin() + 19, h.begin() + 2); // method and sizes
    putLe32(h, 15, 981173106);
    h[19] = 0x20;
    h[20] = 2;
    h[21] = level0[22 + n];
    h[22] = level0[23 + n];
    h[23] = osId;
    putLe16(h, 24, ymu32(headers[0].size() + 2));
    for (size_t i = 0; i < headers.size(); i++) {
        h.insert(h.end(), headers[i].begin(), headers[i].end());
        const ymu32 next = i + 1 < headers.size() ? ymu32(headers[i + 1].size() + 2) : 0;
        h.push_back(ymu8(next));
        h.push_back(ymu8(next >> 8));
    }
    putLe16(h, 0, ymu32(h.size()));
    if (osId == 'K')
        h.insert(h.end(), {0, 0});
    h.insert(h.end(), level0.begin() + std::ptrdiff_t(dataStart), level0.end());
    return h;
}

Bytes song(const char* title, int frames)
{
    RegisterSong s;
    s.format = RegisterFormat::ym6;
    s.title = title;
    s.author = "archive test";
    s.loopStartFrame = 2;
    for (int i = 0; i < frames; ++i) {
        std::vector<ymu8> f(16, 0);
        f[0] = ymu8(90 + i);
        f[7] = 0x3e;
        f[8] = ymu8(i % 16);
        s.frames.insert(s.frames.end(), f.begin(), f.end());
    }
    return writeRegisterSong(s);
}

// The folder of the ymtool suites, its song.ym (and ym6) this suite's archived song.
class YmtoolArchive : public Ymtool {
protected:
    static void SetUpTestSuite()
    {
        Ymtool::SetUpTestSuite();
        ym6 = song("Archived", 100);
        writeFile(path("song.ym"), ym6);
    }

    // Runs a shell command in the test folder; YMTOOL stands for the tool.
    static ShellRun shell(std::string command)
    {
        for (size_t at; (at = command.find("YMTOOL")) != std::string::npos;)
            command.replace(at, 6, "'" YMTOOL_PATH "'");
        const std::string full = "cd '" + dir + "' && (" + command + ") 2>'" + path("stderr") +
                                 "' </dev/null";
        ShellRun r;
        int status = std::system(full.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readText(path("stderr"));
        return r;
    }

    // What lhasa extracts of an archive into the folder, or false when it refuses it.
    static bool lhasaExtracts(const std::string& archive, const std::string& folder)
    {
        return shell("rm -rf " + folder + " && mkdir " + folder + " && cd " + folder +
                     " && lhasa xq '" + archive + "' >/dev/null")
                   .code == 0;
    }
};

} // namespace

// Archives of another archiver at every level and method, with a stored text beside two
// songs in a folder: ymtool extracts what lhasa extracts.
TEST_F(YmtoolArchive, UnpacksEveryLevelAndMethodOfAnotherArchiver)
{
    const std::pair<const char*, const char*> members[] = {
        {"songs/effects.ym", "jlha-l0-ym6-effects.unpacked"},
        {"songs/tune.ym", "jlha-l0-ym3-song.unpacked"},
        {"readme.txt", "jlha-members-readme.txt"},
    };
    for (int level = 0; level <= 2; level++) {
        for (int method = 5; method <= 7; method++) {
            const std::string name = "jlha-l" + std::to_string(level) + "-lh" +
                                     std::to_string(method) + "-members.lzh";
            SCOPED_TRACE(name);
            shell("rm -rf out");
            ShellRun r = shell("YMTOOL unpack '" + testDataPath("lha/" + name) + "' out/");
            ASSERT_EQ(r.code, 0) << r.err;
            for (const auto& [member, expected] : members)
                EXPECT_TRUE(readFileBytes(path(std::string("out/") + member)) ==
                            readFileBytes(testDataPath(std::string("lha/") + expected)))
                    << member;
            EXPECT_EQ(shell("test $(find out -type f | wc -l) = 3").code, 0);
        }
    }
    // Matches beyond the 8 KiB window of -lh5-.
    for (const char* name : {"jlha-l1-lh6-far.lzh", "jlha-l2-lh7-far.lzh"}) {
        SCOPED_TRACE(name);
        ShellRun r = shell(std::string("YMTOOL unpack '") + testDataPath(std::string("lha/") + name) +
                      "' - > far.out");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(readFileBytes(path("far.out")) == readFileBytes(testDataPath("lha/jlha-far.unpacked")));
    }
}

// Extended areas after the CRC of a level-0 header (LHA for Unix, OS-9/68k) and level-2
// headers: the packed data start where the header says, for the engine, ymtool and lhasa alike.
TEST_F(YmtoolArchive, HeadersWithExtendedAreasReadAlikeEverywhere)
{
    const Bytes plain = withEndMark(member(ym6, "song.ym"));
    struct Case {
        const char* what;
        Bytes archive;
        bool engineLoads; // a level-0 -lh5- archive
    };
    const Case cases[] = {
        {"level 0, Unix area", withEndMark(withLevel0Area(member(ym6, "song.ym"), unixArea('U'))), true},
        {"level 0, OS-9 area", withEndMark(withLevel0Area(member(ym6, "song.ym"), unixArea('K'))), true},
        {"level 2, Unix", withEndMark(asLevel2(member(ym6, "song.ym"), 'U')), false},
        {"level 2, OS-9", withEndMark(asLevel2(member(ym6, "song.ym"), 'K')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("crafted.lzh"), c.archive);
        ASSERT_TRUE(lhasaExtracts(path("crafted.lzh"), "lhasa"));
        EXPECT_TRUE(readFileBytes(path("lhasa/song.ym")) == ym6);
        ShellRun r = shell("YMTOOL unpack crafted.lzh back.ym --force");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(readFileBytes(path("back.ym")) == ym6);

        YmMusic* music = ymMusicCreate();
        EXPECT_EQ(ymMusicLoadMemory(music, c.archive.data(), int32_t(c.archive.size())),
                  c.engineLoads ? 1 : 0)
            << ymMusicGetLastError(music);
        if (c.engineLoads) {
            YmMusicInfo info{};
            ymMusicGetInfo(music, &info);
            EXPECT_STREQ(info.title, "Archived");
        } else {
            EXPECT_STREQ(ymMusicGetLastError(music), "LHARC Header must be 0 !");
        }
        ymMusicDestroy(music);
    }
    EXPECT_GT(cases[0].archive.size(), plain.size());
}

// No member is written outside the folder it is extracted into, whatever its path says, and
// nothing is overwritten without --force; the safe members of the archive are still extracted.
TEST_F(YmtoolArchive, UnpackKeepsEveryMemberInsideTheFolder)
{
    struct Case {
        const char* name;
        const char* message; // after the member's path, with '/' for '\\'
    };
    const Case cases[] = {
        {"../escaped.ym", "../escaped.ym: its path goes up a folder (..)"},
        {"deep/../../escaped.ym", "deep/../../escaped.ym: its path goes up a folder (..)"},
        {"deep\\..\\..\\escaped.ym", "deep/../../escaped.ym: its path goes up a folder (..)"},
        {"/tmp/ymtoolArchiveAbsolute.ym", "/tmp/ymtoolArchiveAbsolute.ym: is an absolute path"},
        {"link/escaped.ym", "link/escaped.ym: link: is a symbolic link or no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell("rm -rf box escaped.ym /tmp/ymtoolArchiveAbsolute.ym outside && mkdir box outside && "
              "ln -s ../outside box/link");
        Bytes archive = member(ym6, c.name);
        Bytes good = member(ym6, "good/song.ym");
        archive.insert(archive.end(), good.begin(), good.end());
        writeFile(path("unsafe.lzh"), withEndMark(archive));
        ShellRun r = shell("YMTOOL unpack unsafe.lzh box/");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(std::string("unsafe.lzh: ") + c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("escaped.ym")));
        EXPECT_FALSE(exists(path("outside/escaped.ym")));
        EXPECT_FALSE(exists("/tmp/ymtoolArchiveAbsolute.ym"));
        EXPECT_TRUE(readFileBytes(path("box/good/song.ym")) == ym6);
    }

    // A link as LHA for Unix stores it (a level-2 -lhd- member "link|target" of a link's mode)
    // is not made: it could lead anywhere.
    shell("rm -rf box && mkdir box");
    Bytes link = asLevel2(member({}, "escape|/tmp"), 'U', {Bytes{0x50, 0xFF, 0xA1}}); // mode 0120777
    std::copy_n("-lhd-", 5, link.begin() + 2);
    writeFile(path("link.lzh"), withEndMark(link));
    ShellRun r = shell("YMTOOL unpack link.lzh box/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("link.lzh: escape|/tmp: is a symbolic link: not extracted"), std::string::npos) << r.err;
    EXPECT_EQ(shell("test -z \"$(ls -A box)\"").code, 0);

    shell("mkdir box/good");
    writeFile(path("box/good/song.ym"), {'o', 'l', 'd'});
    writeFile(path("twice.lzh"), withEndMark(member(ym6, "good/song.ym")));
    r = shell("YMTOOL unpack twice.lzh box/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("good/song.ym: exists (use --force to overwrite)"), std::string::npos) << r.err;
    EXPECT_EQ(readText(path("box/good/song.ym")), "old");
    EXPECT_EQ(shell("YMTOOL unpack twice.lzh box/ --force").code, 0);
    EXPECT_TRUE(readFileBytes(path("box/good/song.ym")) == ym6);
}

// Sizes are checked before anything is written, inputs are read up to a limit, and an output
// whose CRC differs at the end is removed: each case fails quickly with its message.
TEST_F(YmtoolArchive, LimitsAndBrokenInputsFailWithAMessage)
{
    // 35 bytes that declare 2,000,000,000 unpacked bytes of one symbol.
    shell("echo GlwtbGg1LQcAAAAAlDV3AAAAACAABHoueW0AAAAAAAAAAAA= | base64 -d > bomb.lzh && : > empty.lzh");
    // A named pipe that no one writes: opening it would wait for ever.
    shell("mkfifo pipe.ym");
    Bytes damaged = withEndMark(member(ym6, "song.ym"));
    damaged[22 + 7] ^= 1; // the CRC
    writeFile(path("damaged.lzh"), damaged);
    Bytes otherMethod = withEndMark(member(ym6, "song.ym"));
    otherMethod[5] = '1';
    writeFile(path("lh1.lzh"), otherMethod);
    Bytes level3 = withEndMark(member(ym6, "song.ym"));
    level3[20] = 3;
    writeFile(path("level3.lzh"), level3);
    writeFile(path("song.lzh"), withEndMark(member(ym6, "song.ym")));
    const Bytes whole = readFileBytes(path("song.lzh"));
    writeFile(path("cut12.lzh"), Bytes(whole.begin(), whole.begin() + 12));
    // A level-1 header whose extended header claims more bytes than the file has.
    Bytes level1 = member(ym6, "song.ym");
    level1.resize(size_t(level1[0]) + 2);
    level1[20] = 1;
    level1.insert(level1.end(), {'U', 0xF0, 0x00}); // OS id, first extended header's size
    level1[0] = ymu8(level1[0] + 3);
    writeFile(path("level1.lzh"), level1);
    struct Case {
        std::string command;
        const char* message;
        int code = 1; // 2 for a usage error
    };
    const Case cases[] = {
        {"YMTOOL unpack bomb.lzh out.bin", "bomb.lzh: the member declares 2000000000 bytes, more than the limit of 256 MiB (--max-size)"},
        {"YMTOOL unpack song.lzh out.bin --max-size 1K", "more than the limit of 1024 bytes"},
        {"YMTOOL unpack /dev/zero out.bin", "/dev/zero: larger than the limit of 256 MiB (--max-size)"},
        {"YMTOOL pack /dev/zero out.bin", "/dev/zero: larger than the limit of 256 MiB (--max-size)"},
        {"YMTOOL unpack empty.lzh out.bin", "empty.lzh: empty file"},
        // pack takes what the engine loads as a song, unless --any.
        {"printf 'a text' > notes.txt && YMTOOL pack notes.txt out.bin",
         "notes.txt: Unknow YM format ! (not a song: --any packs it all the same)"},
        {"timeout 20 YMTOOL info pipe.ym", "pipe.ym: not a regular file (a named pipe or socket)"},
        {"timeout 20 YMTOOL render pipe.ym -o out.bin --format raw", "pipe.ym: not a regular file"},
        {"timeout 20 YMTOOL unpack pipe.ym out.bin", "pipe.ym: not a regular file"},
        {"timeout 20 YMTOOL pack pipe.ym out.bin", "pipe.ym: not a regular file"},
        {"timeout 20 YMTOOL play --muted pipe.ym", "pipe.ym: not a regular file"},
        {"YMTOOL unpack damaged.lzh out.bin", "CRC-16 of the unpacked member differs"},
        {"YMTOOL unpack lh1.lzh out.bin", "lh1.lzh: archive method -lh1- is not supported"},
        {"YMTOOL render lh1.lzh -o out.bin --format wav", "lh1.lzh: archive method -lh1- is not supported"},
        {"YMTOOL info empty.lzh", "empty.lzh: empty file"},
        {"YMTOOL unpack level3.lzh out.bin", "archive header level 3 is not supported"},
        {"YMTOOL unpack song.ym out.bin", "song.ym: not an LHA archive"},
        {"YMTOOL unpack level1.lzh out.bin", "level1.lzh: the archive header is cut short"},
        {"YMTOOL unpack song.lzh out.bin --max-size 1X", "not a size", 2},
        {"YMTOOL unpack cut12.lzh out.bin", "cut12.lzh: the archive header is cut short"},
        // Every command that reads archives takes the limit its message names.
        {"YMTOOL info song.lzh --max-size 1K", "song.lzh: the member declares 1664 bytes, more than the limit of 1024 bytes (--max-size)"},
        {"YMTOOL render song.lzh -o out.bin --format wav --max-size 1K", "more than the limit of 1024 bytes (--max-size)"},
        {"YMTOOL show song.lzh -o out.bin --format png --max-size 1K", "more than the limit of 1024 bytes (--max-size)"},
        {"YMTOOL play --muted song.lzh --max-size 1K", "more than the limit of 1024 bytes (--max-size)"},
        {"YMTOOL info song.ym --max-size 1K", "song.ym: larger than the limit of 1024 bytes (--max-size)"},
        {"YMTOOL unpack " + std::string("'") + testDataPath("lha/jlha-l1-lh5-members.lzh") + "' out.bin",
         "the archive holds 3 files: unpack it into a folder (OUTPUT/)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::remove(path("out.bin").c_str());
        ShellRun r = shell(c.command);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("out.bin")));
        EXPECT_EQ(shell("ls -A | grep -q '\\.part$'").code, 1) << "a temporary file was left";
    }
    EXPECT_EQ(shell("YMTOOL info song.lzh --max-size 2K").code, 0);
    EXPECT_EQ(shell("YMTOOL pack --any --force notes.txt notes.lzh && YMTOOL unpack --force notes.lzh notes.back && "
                    "cmp notes.txt notes.back").code, 0);
}

// Standard input and output: an archive the engine refuses (level 2) is repaired by a pipe
// through unpack and pack into the level-0 -lh5- archive it loads.
TEST_F(YmtoolArchive, UnpackIntoPackRepairsAnArchiveThroughAPipe)
{
    writeFile(path("level2.lzh"), withEndMark(asLevel2(member(ym6, "song.ym"), 'U')));
    ShellRun r = shell("YMTOOL unpack level2.lzh - | YMTOOL pack - repaired.lzh --force");
    ASSERT_EQ(r.code, 0) << r.err;
    Bytes repaired = readFileBytes(path("repaired.lzh"));
    YmMusic* music = ymMusicCreate();
    EXPECT_EQ(ymMusicLoadMemory(music, repaired.data(), int32_t(repaired.size())), 1)
        << ymMusicGetLastError(music);
    ymMusicDestroy(music);
    // Named after the output, and lhasa reads it back.
    ASSERT_TRUE(lhasaExtracts(path("repaired.lzh"), "lhasa"));
    EXPECT_TRUE(readFileBytes(path("lhasa/repaired.ym")) == ym6);
    // From a file to standard output.
    r = shell("YMTOOL pack song.ym - > piped.lzh");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(lhasaExtracts(path("piped.lzh"), "lhasa"));
    EXPECT_TRUE(readFileBytes(path("lhasa/song.ym")) == ym6);
}

// pack stamps the member with the input's modification time in local time, or with
// SOURCE_DATE_EPOCH in UTC when it is set, as MS-DOS date and time.
TEST_F(YmtoolArchive, PackStampsTheInputsTimeOrTheSourceDateEpoch)
{
    auto dosTime = [](std::time_t t, bool utc) {
        std::tm tm{};
        utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm);
        return ymu32((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday) << 16 |
               ymu32(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    };
    auto stamp = [&](const std::string& archive) {
        Bytes a = readFileBytes(path(archive));
        return a.size() > 19 ? ymu32(a[15] | a[16] << 8 | a[17] << 16 | ymu32(a[18]) << 24) : 0u;
    };
    const std::time_t mtime = 1234567890; // 2009-02-13
    shell("touch -d @1234567890 song.ym");
    ASSERT_EQ(shell("YMTOOL pack song.ym stamped.lzh --force").code, 0);
    EXPECT_EQ(stamp("stamped.lzh"), dosTime(mtime, false));
    ASSERT_EQ(shell("SOURCE_DATE_EPOCH=1600000000 YMTOOL pack song.ym epoch.lzh --force").code, 0);
    EXPECT_EQ(stamp("epoch.lzh"), dosTime(1600000000, true));
    ShellRun r = shell("SOURCE_DATE_EPOCH=soon YMTOOL pack song.ym bad.lzh");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("SOURCE_DATE_EPOCH is not a number of seconds"), std::string::npos) << r.err;
}

// Every song member of an archive is a song of its own for info and render (texts beside them
// are left out), whatever its level and method, and plays as the same song does unpacked.
TEST_F(YmtoolArchive, InfoAndRenderTakeEverySongMember)
{
    const std::string archive = testDataPath("lha/jlha-l2-lh7-members.lzh");
    ShellRun r = shell("YMTOOL info --json '" + archive + "' > info.json");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json info = nlohmann::json::parse(readText(path("info.json")));
    ASSERT_EQ(info.size(), 2u);
    struct Expected {
        const char* member;
        int frames;
        const char* unpacked;
    };
    const Expected expected[] = {{"songs/effects.ym", 320, "jlha-l0-ym6-effects.unpacked"},
                                 {"songs/tune.ym", 300, "jlha-l0-ym3-song.unpacked"}};
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(expected[i].member);
        EXPECT_EQ(info[i]["member"], expected[i].member);
        EXPECT_EQ(info[i]["frames"], expected[i].frames);
        EXPECT_EQ(info[i]["archiveMethod"], "-lh7-");
        EXPECT_EQ(info[i]["archiveLevel"], 2);
    }
    r = shell("rm -rf rendered plain && YMTOOL render '" + archive + "' -o rendered/ && mkdir plain && "
              "cp '" + testDataPath("lha/jlha-l0-ym6-effects.unpacked") + "' plain/effects.ym && "
              "cp '" + testDataPath("lha/jlha-l0-ym3-song.unpacked") + "' plain/tune.ym && "
              "YMTOOL render plain/effects.ym plain/tune.ym -o plain/");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* song : {"effects", "tune"}) {
        SCOPED_TRACE(song);
        Bytes member = readFileBytes(path(std::string("rendered/jlha-l2-lh7-members/songs/") + song + ".wav"));
        EXPECT_GT(member.size(), 44u);
        // The same sound; the tags differ (a member carries its album and track).
        EXPECT_TRUE(readSound(path(std::string("rendered/jlha-l2-lh7-members/songs/") + song + ".wav")).samples ==
                    readSound(path(std::string("plain/") + song + ".wav")).samples);
    }
    // From standard input, read once for the listing and the songs.
    r = shell("YMTOOL info --json - < '" + archive + "' > stdin.json && YMTOOL render - -o fromStdin/ < '" + archive + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json piped = nlohmann::json::parse(readText(path("stdin.json")));
    ASSERT_EQ(piped.size(), 2u);
    EXPECT_EQ(piped[1]["member"], "songs/tune.ym");
    EXPECT_TRUE(readSound(path("fromStdin/songs/tune.wav")).samples == readSound(path("plain/tune.wav")).samples);
    // The text says the method and the header level.
    r = shell("YMTOOL info '" + testDataPath("lha/jlha-l0-lh5-members.lzh") + "' | grep -c 'archived: *yes (-lh5-, header level 0)'");
    EXPECT_EQ(r.code, 0);
}

// render of an archive whose member paths would leave the output folder: every output lands
// inside it, a member of an unsafe path under the name "memberN" (N its place in the archive),
// and each renders what its song renders alone.
TEST_F(YmtoolArchive, RenderKeepsHostileMembersInsideTheOutputFolder)
{
    const char* names[] = {"../escape.ym", "/abs.ym", "a/../../b.ym", "ok.ym"};
    const char* outputs[] = {"member1", "member2", "member3", "ok"};
    shell("rm -rf box alone /abs.wav /abs.ym && mkdir box alone");
    Bytes archive;
    for (int i = 0; i < 4; i++) {
        const Bytes s = song(("Hostile " + std::to_string(i)).c_str(), 60 + 10 * i);
        writeFile(path("alone/" + std::string(outputs[i]) + ".ym"), s);
        const Bytes m = member(s, names[i]);
        archive.insert(archive.end(), m.begin(), m.end());
    }
    writeFile(path("box/hostile.lzh"), withEndMark(archive));
    ShellRun r = shell("YMTOOL render box/hostile.lzh -o box/out/ && YMTOOL render alone/*.ym -o alone/");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* output : outputs) {
        SCOPED_TRACE(output);
        Bytes rendered = readFileBytes(path("box/out/hostile/" + std::string(output) + ".wav"));
        EXPECT_GT(rendered.size(), 44u);
        EXPECT_TRUE(readSound(path("box/out/hostile/" + std::string(output) + ".wav")).samples ==
                    readSound(path("alone/" + std::string(output) + ".wav")).samples);
    }
    // Nothing but the four outputs was written, beside the archive or above it.
    EXPECT_EQ(shell("test \"$(cd box && find . -type f | sort | tr '\\n' ' ')\" = "
                    "'./hostile.lzh ./out/hostile/member1.wav ./out/hostile/member2.wav "
                    "./out/hostile/member3.wav ./out/hostile/ok.wav '").code, 0);
    for (const std::string& outside : {path("escape.wav"), path("b.wav"), path("box/escape.wav"),
                                       path("box/b.wav"), std::string("/abs.wav"), std::string("/abs.ym")})
        EXPECT_FALSE(exists(outside)) << outside;
}

// A link planted in an output folder leads nowhere: every command that writes below a folder
// opens each folder under the one named without following links, whether the link stands for a
// member's folder or for the folder named after the archive. The song that needs no such
// folder is still written.
TEST_F(YmtoolArchive, LinksPlantedInTheOutputFolderAreNotFollowed)
{
    Bytes archive = asLevel2(member(song("Linked", 20), "lnkdir/s1.ym"), 'U');
    const Bytes second = member(song("Beside", 20), "s2.ym");
    archive.insert(archive.end(), second.begin(), second.end());
    writeFile(path("pack.lzh"), withEndMark(archive));
    struct Case {
        const char* command;
        const char* link;    // planted in OUT, to the folder outside
        const char* message; // after the output's name
        const char* written; // the other song's output
    };
    const Case cases[] = {
        {"YMTOOL render --length 0.2 -o OUT/ pack.lzh", "pack/lnkdir", "OUT/pack/lnkdir/s1.wav: lnkdir: is a symbolic link or no folder", "OUT/pack/s2.wav"},
        {"YMTOOL show -o OUT/ pack.lzh", "pack/lnkdir", "OUT/pack/lnkdir/s1.png: lnkdir: is a symbolic link or no folder", "OUT/pack/s2.png"},
        {"YMTOOL unpack pack.lzh OUT/", "lnkdir", "lnkdir/s1.ym: lnkdir: is a symbolic link or no folder", "OUT/s2.ym"},
        {"YMTOOL render --length 0.2 -o OUT/ pack.lzh", "pack", "OUT/pack/lnkdir/s1.wav: pack: is a symbolic link or no folder", nullptr},
        {"YMTOOL show -o OUT/ pack.lzh", "pack", "OUT/pack/s2.png: pack: is a symbolic link or no folder", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + c.link + " a link");
        const std::string link = std::string("OUT/") + c.link;
        shell("rm -rf OUT outside && mkdir -p OUT/pack outside && rmdir OUT/pack && mkdir -p " + link +
              " && rmdir " + link + " && ln -s \"$(pwd)/outside\" " + link);
        ShellRun r = shell(c.command);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(shell("test -z \"$(ls -A outside)\"").code, 0) << "written through the link";
        if (c.written) {
            EXPECT_TRUE(exists(path(c.written))) << c.written;
        }
    }
}

// play without a terminal (muted, standard output and error files) plays each song member of
// an archive in turn, saying "now playing" once for each as ARCHIVE:member. The songs are short:
// it plays in real time.
TEST_F(YmtoolArchive, PlayWithoutATerminalPlaysEveryMemberInTurn)
{
    Bytes archive = member(song("First", 15), "first.ym");
    const Bytes second = member(song("Second", 15), "songs/second.ym");
    archive.insert(archive.end(), second.begin(), second.end());
    writeFile(path("two.lzh"), withEndMark(archive));
    ShellRun r = shell("YMTOOL play --muted two.lzh > played.out");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> playing;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("now playing", 0) == 0)
            playing.push_back(line);
    ASSERT_EQ(playing.size(), 2u) << r.err;
    EXPECT_EQ(playing[0].rfind("now playing [1/2] two.lzh:first.ym: First by archive test", 0), 0u) << playing[0];
    EXPECT_EQ(playing[1].rfind("now playing [2/2] two.lzh:songs/second.ym: Second by archive test", 0), 0u)
        << playing[1];
}

// The songs of an archive of several carry the archive's name as their album and their place
// in it as the track, in every format; a song alone carries neither. An MP3 holds its texts in
// its ID3v2 tag only, no ID3v1 tag at its end.
TEST_F(YmtoolArchive, SongsOfAnArchiveAreTaggedWithAlbumAndTrack)
{
    Bytes archive = member(song("First", 15), "first.ym");
    const Bytes second = member(song("Second", 15), "second.ym");
    archive.insert(archive.end(), second.begin(), second.end());
    writeFile(path("Album One.lzh"), withEndMark(archive));
    for (const char* ext : {"wav", "flac", "ogg", "mp3"}) {
        SCOPED_TRACE(ext);
        ShellRun r = shell(std::string("YMTOOL render --force --format ") + ext + " 'Album One.lzh' song.ym -o tagged/");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string second = path(std::string("tagged/Album One/second.") + ext);
        if (std::string(ext) == "mp3") {
            const std::string bytes = readText(second);
            EXPECT_NE(bytes.find("TALB"), std::string::npos);
            EXPECT_NE(bytes.find("Album One"), std::string::npos);
            EXPECT_NE(bytes.find("2/2"), std::string::npos);
            ASSERT_GT(bytes.size(), 128u);
            EXPECT_NE(bytes.substr(bytes.size() - 128, 3), "TAG");
            continue;
        }
        struct Expected {
            std::string file;
            const char* album;
            const char* track;
        };
        for (const Expected& e : {Expected{second, "Album One", "2/2"},
                                  Expected{path(std::string("tagged/Album One/first.") + ext), "Album One", "1/2"},
                                  Expected{path(std::string("tagged/song.") + ext), "(none)", "(none)"}}) {
            SF_INFO info{};
            SNDFILE* f = sf_open(e.file.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << e.file;
            const char* album = sf_get_string(f, SF_STR_ALBUM);
            const char* track = sf_get_string(f, SF_STR_TRACKNUMBER);
            EXPECT_STREQ(album ? album : "(none)", e.album) << e.file;
            EXPECT_STREQ(track ? track : "(none)", e.track) << e.file;
            sf_close(f);
        }
    }
}

// The song layer (songs/), in-process, reached through its own include folder as a front
// reaches it: what a file holds (every archive level and method, several members, texts beside
// the songs, nested, empty and hostile archives), what a song is (loop frames, tracker rates,
// display titles, 64-bit durations, the content hash), the one text rule, SHA-256, each file
// read once, and playing in time (positions and seeks for every kind, loop passes, fade).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "songs/lhaArchive.h"
#include "songs/sha256.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songFiles.h"
#include "songs/songFolder.h"
#include "songs/songPlayback.h"
#include "songs/songText.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

using Bytes = std::vector<uint8_t>;

// Makes a register song in which only registers 0, 7 and 8 of each frame are written and the
// others stay 0. At the default 50 frames a second one frame is 882 output samples, so a test can
// work out durations and positions from the frame count alone.
Bytes registerSong(const std::string& title, int frames, uint32_t loopFrame = 0, uint16_t rate = 50,
                   RegisterFormat format = RegisterFormat::ym6)
{
    RegisterSong s;
    s.format = format;
    s.title = title;
    s.loopStartFrame = loopFrame;
    s.frameRate = rate;
    // The frames lie one after another, each as long as its format's layout, so register r of
    // frame f is at f * size + r.
    const size_t size = frameBytes(format);
    s.frames.assign(size_t(frames) * size, 0);
    for (size_t f = 0; f < size_t(frames); f++) {
        // The cast wraps: frame 31 gives 40 + 217 = 257, stored as 1. Since 7 is odd, a value
        // comes back only after 256 frames, so neighbouring frames differ in pitch.
        s.frames[f * size + 0] = uint8_t(40 + f * 7);  // channel A's tone changes every frame
        // A clear bit in the mixer register switches a source on: 0x3e clears only bit 0, the tone
        // of channel A, which leaves the noise and the other two channels off.
        s.frames[f * size + 7] = 0x3e;
        // The highest fixed level; bit 4, which would hand the volume to the envelope, stays
        // clear.
        s.frames[f * size + 8] = 15;
    }
    return writeRegisterSong(s);
}

// A tracker song of one voice whose header gives rate frames a second.
Bytes trackerSong(int frames, uint16_t rate, uint32_t loopFrame = 0)
{
    // With one voice a frame is four bytes, and the first two are the sample's number and the
    // volume. The volume wraps after 63, so it names its frame only in songs of up to 64 frames.
    TrackerSongLayout t;
    t.frameRate = rate;
    t.loopStartFrame = loopFrame;
    t.samples.push_back({Bytes(64, 200)});
    for (int f = 0; f < frames; f++)
        t.frames.insert(t.frames.end(), {0, uint8_t(f % 64), 0x20, 0x00});  // the volume counts the frame
    return writeTrackerSong(t);
}

// A digi-mix song of passes blocks over the same samples, each pass length samples long.
Bytes mixSong(uint32_t length, uint16_t rate, uint16_t repeats, int blocks = 2)
{
    // Both the block count and the repeats multiply the length: mixSong(4410, 11025, 3) has two
    // blocks of three passes of 400 ms, 2400 ms in all.
    MixSongLayout m;
    m.samples.assign(length, 0);
    for (uint32_t i = 0; i < length; i++)
        m.samples[i] = uint8_t(i * 5);
    for (int b = 0; b < blocks; b++)
        m.blocks.push_back({0, length, repeats, rate});
    return writeMixSong(m);
}

// Our packer's archive of data, without its end mark, so that members can be joined.
Bytes member(const Bytes& data, const std::string& name)
{
    // The end mark is the single zero byte that closes an archive; with it left in place, a reader
    // would stop before the next member. join puts one back after the last.
    Bytes a = packSongArchive(data.data(), data.size(), name);
    a.pop_back();
    return a;
}

// A level-0 header's checksum, mended after a field changed.
void mendChecksum(Bytes& a, size_t at = 0)
{
    // The first byte counts the header without its first two bytes, so the sum starts at offset 2
    // and runs over a[at] bytes. Its low eight bits are the checksum. A change to any byte in that
    // range, such as the method or a size, calls for this afterwards.
    uint32_t sum = 0;
    for (size_t i = at + 2; i < at + size_t(a[at]) + 2; i++)
        sum += a[i];
    a[at + 1] = uint8_t(sum);
}

// The same member stored (-lh0-): the data as they are, the sizes equal.
Bytes storedMember(const Bytes& data, const std::string& name)
{
    // Starts from the packed member so that the name and the CRC-16 are already right: the CRC is
    // that of the unpacked data, which storing does not change.
    Bytes a = member(data, name);
    // The length of the whole level-0 header: the count in its first byte plus the two bytes that
    // count leaves out. The packed data begin here and are replaced.
    const size_t start = size_t(a[0]) + 2;
    a.resize(start);
    a.insert(a.end(), data.begin(), data.end());
    // The method name takes offsets 2 to 6, the packed size 7 to 10 and the unpacked size 11 to
    // 14.
    std::copy_n("-lh0-", 5, a.begin() + 2);
    std::copy_n(a.begin() + 11, 4, a.begin() + 7);  // packed size = unpacked size
    // Comes last, since the method and the packed size both lie in the summed range.
    mendChecksum(a);
    return a;
}

// Strings members together and closes them with the one zero byte that member took off each.
Bytes join(std::initializer_list<Bytes> members)
{
    Bytes a;
    for (const Bytes& m : members)
        a.insert(a.end(), m.begin(), m.end());
    a.push_back(0);
    return a;
}

// The characters only, with no terminating zero, so an empty string gives an empty member.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Puts each member's error in brackets after its name, so that one comparison checks the names,
// their order and which of them failed. A raw file's song has no member name and shows as an empty
// string.
std::vector<std::string> membersOf(const FileSongs& f)
{
    std::vector<std::string> names;
    for (const FileSong& s : f.songs)
        names.push_back(s.member + (s.error.empty() ? "" : " (" + s.error + ")"));
    return names;
}

// Describes the first song of a file that is expected to read without error. ASSERT macros need a
// void function, so the checks here are EXPECTs, and a file without songs returns default facts
// before songs[0] is touched.
SongFacts describe(const Bytes& bytes, const std::string& name = "song.ym")
{
    FileSongs file = readFileSongs(bytes.data(), bytes.size());
    SongFacts facts;
    std::string error;
    EXPECT_EQ(file.error, "");
    if (file.songs.empty())
        return facts;
    EXPECT_TRUE(describeSong(file.songs[0], name, file.fileSize, facts, error)) << error;
    return facts;
}

// ---- the text rule and the hash -------------------------------------------------------------

TEST(SongText, ValidUtf8IsKeptAndTheRestReadAsLatin1)
{
    // The invalid cases each break one rule of UTF-8: a form longer than needed, a surrogate, a
    // value past U+10FFFF, a sequence cut short, or a byte that cannot start a character.
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "Tune", true},
        {"two bytes", "caf\xc3\xa9", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"valid four bytes, U+1F3B5", "\xf0\x9f\x8e\xb5", true},
        {"largest, U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"overlong four bytes", "\xf0\x80\x80\xaf", false},
        {"surrogate U+D800", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"truncated", "ab\xe2\x82", false},
        {"truncated four bytes", "\xf0\x9f\x8e", false},
        {"lone continuation", "\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
    };
    // Valid text must come through unchanged, as a second conversion would double its accented
    // characters. The invalid rows are tested for the verdict only; the conversions follow below.
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(songTextToUtf8(c.text), c.text) << c.what;
        }
    }
    // Latin-1: every byte one character.
    EXPECT_EQ(songTextToUtf8("\xed\xa0\x80"), "\xc3\xad\xc2\xa0\xc2\x80");
    // 0xe9 would lead a three-byte sequence, but the text ends there, so the whole string is read
    // as Latin-1 and 0xe9 becomes U+00E9 in two bytes.
    EXPECT_EQ(songTextToUtf8("caf\xe9"), "caf\xc3\xa9");
    // A song's title goes through the rule.
    EXPECT_EQ(describe(registerSong("\xed\xa0\x80", 5)).title, "\xc3\xad\xc2\xa0\xc2\x80");
}

// The lengths are chosen around the 64-byte block: the padding needs a marker byte and eight bytes
// of length, so at most 55 bytes of message fit in a single block.
TEST(Sha256, StandardVectors)
{
    auto hex = [](const std::string& s) {
        return hexText(sha256(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    };
    EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length goes into a second block.
    EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 112 bytes: 48 are left for the second block, where the padding still fits.
    EXPECT_EQ(hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    // A million bytes are exactly 15,625 blocks, so the padding makes up a block of its own.
    EXPECT_EQ(hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// ---- what a file holds ----------------------------------------------------------------------

TEST(FileSongs, ArchivesOfEveryLevelAndMethodFromAnotherArchiver)
{
    // The expected bytes of the first member, kept unpacked beside the archives; all nine archives
    // must unpack to the same.
    const Bytes effects = readFileBytes(testDataPath("lha/jlha-l0-ym6-effects.unpacked"));
    for (int level = 0; level <= 2; level++) {
        for (int method = 5; method <= 7; method++) {
            const std::string name = "lha/jlha-l" + std::to_string(level) + "-lh" + std::to_string(method) + "-members.lzh";
            SCOPED_TRACE(name);
            FileSongs file = readFileSongs(readFileBytes(testDataPath(name)));
            EXPECT_EQ(file.error, "");
            // readme.txt, stored beside them, is no song.
            EXPECT_EQ(membersOf(file), (std::vector<std::string>{"songs/effects.ym", "songs/tune.ym"}));
            // Fatal on a mismatch, because the lines below index the songs.
            ASSERT_EQ(file.songs.size(), 2u);
            EXPECT_EQ(file.songs[0].level, level);
            EXPECT_EQ(file.songs[0].method, "-lh" + std::to_string(method) + "-");
            // Only the first member is compared byte for byte. The second is covered by its name
            // and by the lack of an error in the list above.
            EXPECT_EQ(file.songs[0].bytes, effects);
        }
    }
}

TEST(FileSongs, WhatAFileHolds)
{
    // The frame counts differ as well as the titles, so the three songs have different bytes.
    const Bytes a = registerSong("a", 5), b = registerSong("b", 6), c = registerSong("c", 7);
    Bytes truncated = join({member(a, "a.ym"), member(b, "b.ym")});
    // Keeps the whole first member and ten bytes of the second one's header.
    truncated.resize(member(a, "a.ym").size() + 10);  // the second header cut short
    Bytes level3 = join({member(a, "a.ym")});
    // Offset 20 holds the header level. The checksum is left as it was, and the message expected
    // is still the one about the level.
    level3[20] = 3;
    Bytes badCrc = join({member(a, "a.ym")});
    // The header is a[0] + 2 bytes long and its last two are the CRC, so this flips a bit in the
    // first of them. The header checksum is then mended, which leaves the CRC as the only thing
    // wrong.
    badCrc[size_t(badCrc[0]) + 2 - 2] ^= 1;  // the CRC-16 at the end of the header
    mendChecksum(badCrc);
    Bytes cutData = join({member(a, "a.ym")});
    // Takes away the end mark and the last five bytes of packed data.
    cutData.resize(cutData.size() - 6);
    Bytes hugeSize = join({member(a, "a.ym")});
    // Little-endian 0x7f000000, which is the 2,130,706,432 of the message below. The explicit
    // count is needed because the text begins with zero bytes.
    std::copy_n("\x00\x00\x00\x7f", 4, hugeSize.begin() + 11);  // declares about 2 GiB
    mendChecksum(hugeSize);
    // Only the first member's method is changed. Its packed size still holds, so the reader can
    // step over the data it cannot unpack and reach b.ym.
    Bytes otherMethod = join({member(a, "a.ym"), member(b, "b.ym")});
    std::copy_n("-lh1-", 5, otherMethod.begin() + 2);
    mendChecksum(otherMethod);
    // Twelve bytes reach past the method, which marks the file as an archive, but stop before the
    // level at offset 20.
    Bytes cut12(level3.begin(), level3.begin() + 12);  // inside the first header, after the method
    Bytes level1 = member(a, "a.ym");  // an extended header that claims more than the file has
    // Drops the packed data, so that the bytes added next end both the header and the file.
    level1.resize(size_t(level1[0]) + 2);
    level1[20] = 1;
    // An operating system byte and then the little-endian size of the first extended header:
    // 0x00F0, or 240 bytes, of which the file has none.
    level1.insert(level1.end(), {'U', 0xF0, 0x00});
    // The three added bytes belong to the base header, so its count must grow by three for the
    // size field to be found at its end.
    level1[0] = uint8_t(level1[0] + 3);
    Bytes folderOnly = join({member(text("x"), "docs")});
    // The method -lhd- marks a directory entry, which is passed over whatever its name.
    std::copy_n("-lhd-", 5, folderOnly.begin() + 2);
    mendChecksum(folderOnly);

    // Two kinds of failure are kept apart. A fault in a header ends the reading and goes in error,
    // while the songs found before it stay; a fault in one member's data goes with that member,
    // and the reading goes on.
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> songs;  // members, with their errors
        std::string error;
    } cases[] = {
        {"a raw song", a, {""}, ""},
        {"a raw file that is no song: the engine says so", text("hello"), {""}, ""},
        {"an empty file", {}, {}, "empty file"},
        {"one -lh5- member", join({member(a, "a.ym")}), {"a.ym"}, ""},
        {"one stored member", join({storedMember(a, "a.ym")}), {"a.ym"}, ""},
        {"several members in order", join({member(a, "a.ym"), storedMember(b, "b.ym"), member(c, "c.ym")}),
         {"a.ym", "b.ym", "c.ym"}, ""},
        {"texts beside the songs are left out",
         join({member(text("read me"), "readme.txt"), member(a, "a.ym"), storedMember(text(""), "empty")}), {"a.ym"}, ""},
        {"a nested archive is a song", join({member(join({member(a, "inner.ym")}), "inner.lzh")}), {"inner.lzh"}, ""},
        {"an archive of texts only", join({member(text("read me"), "readme.txt")}), {}, "the archive holds no song"},
        {"an archive of a folder only", folderOnly, {}, "the archive holds no song"},
        {"a header cut short after a song", truncated, {"a.ym"}, "the header of member 2 is cut short"},
        {"header level 3", level3, {}, "archive header level 3 is not supported"},
        {"cut inside the first header", cut12, {}, "the archive header is cut short"},
        {"a level-1 extended header past the end", level1, {}, "the archive header is cut short"},
        {"a CRC that differs", badCrc, {"a.ym (CRC-16 of the unpacked member differs from the archive's)"}, ""},
        {"packed data cut short", cutData, {"a.ym (the packed data are cut short)"}, ""},
        {"a declared size above the limit", hugeSize,
         {"a.ym (the member declares 2130706432 bytes, more than the limit of 256 MiB)"}, ""},
        {"a method not supported", otherMethod, {"a.ym (archive method -lh1- is not supported)", "b.ym"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FileSongs file = readFileSongs(k.bytes.data(), k.bytes.size());
        EXPECT_EQ(membersOf(file), k.songs);
        EXPECT_EQ(file.error, k.error);
        // The size is that of the bytes passed in, also when the reading failed.
        EXPECT_EQ(file.fileSize, k.bytes.size());
    }
}

TEST(FileSongs, TheLimitIsTheLayersAndSaysItself)
{
    const Bytes a = registerSong("a", 100);
    // 100 frames of 16 bytes are 1600 bytes before any header, well over the limit of 1000 given
    // here.
    FileSongs file = readFileSongs(a.data(), a.size(), 1000);
    EXPECT_EQ(file.error, "larger than the limit of 1000 bytes");
    // Ties the test for a limit message to the wording above: a caller can tell this refusal from
    // broken data without comparing text itself.
    EXPECT_TRUE(isLimitMessage(file.error, 1000));
    EXPECT_FALSE(isLimitMessage("the packed data are broken", 1000));
    EXPECT_EQ(defaultInputLimit, uint64_t(256) << 20);
    // A member's declared size counts against the same limit.
    const Bytes archive = join({member(a, "a.ym")});
    // The packed archive is small enough to be accepted, so the file has no error of its own to
    // show and the refusal must come from the member's unpacked size.
    file = readFileSongs(archive.data(), archive.size(), 1000);
    ASSERT_EQ(file.songs.size(), 1u);
    EXPECT_TRUE(isLimitMessage(file.songs[0].error, 1000)) << file.songs[0].error;
}

TEST(SongFiles, AFileIsReadOnceAndEachMemberUnpackedOnce)
{
    std::vector<Bytes> songs;
    // Songs of 3 to 22 frames, so that a mix-up of members shows in the bytes.
    for (int i = 0; i < 20; i++)
        songs.push_back(registerSong("song " + std::to_string(i), 3 + i));
    Bytes archive;
    for (size_t i = 0; i < songs.size(); i++) {
        Bytes m = member(songs[i], "s" + std::to_string(i) + ".ym");
        archive.insert(archive.end(), m.begin(), m.end());
    }
    archive.push_back(0);
    std::map<std::string, int> reads;
    // Stands in for the disk and counts the reads of each name. It holds songs, archive and reads
    // by reference, so they have to outlive files. Each name but raw.ym gets the archive, standard
    // input's "-" included.
    SongFiles files([&](const std::string& name) {
        reads[name]++;
        const Bytes& bytes = name == "raw.ym" ? songs[0] : archive;
        return readFileSongs(bytes.data(), bytes.size());
    });
    // Asks from the last member to the first, so that a match cannot come from reading the archive
    // in step. The test and decrement in one make the unsigned index stop after 0.
    for (size_t i = songs.size(); i-- > 0;) {
        FileSong song;
        uint64_t size = 0;
        std::string error;
        ASSERT_TRUE(files.songOf("pack.lzh", "s" + std::to_string(i) + ".ym", song, size, error)) << error;
        EXPECT_EQ(song.bytes, songs[i]);
        // The size handed back is the archive's, not the member's.
        EXPECT_EQ(size, archive.size());
    }
    FileSong song;
    uint64_t size = 0;
    std::string error;
    // A missing member is answered from what was read before: the count for pack.lzh below is
    // still 1 after 21 requests.
    EXPECT_FALSE(files.songOf("pack.lzh", "none.ym", song, size, error));
    EXPECT_EQ(error, "no member none.ym");
    EXPECT_TRUE(files.songOf("-", "", song, size, error));
    EXPECT_TRUE(files.songOf("-", "s3.ym", song, size, error));
    EXPECT_EQ(reads["pack.lzh"], 1);
    EXPECT_EQ(reads["-"], 1);  // standard input can be read once
    // A plain file is not kept: nothing else asks for it again.
    files.songOf("raw.ym", "", song, size, error);
    files.songOf("raw.ym", "", song, size, error);
    EXPECT_EQ(reads["raw.ym"], 2);
}

// ---- what a song is -------------------------------------------------------------------------

TEST(SongFolder, WhatAFolderHoldsInNaturalOrder)
{
    // Each entry is a name, whether it is a folder, and whether that folder was met before.
    std::vector<FolderEntry> entries = {
        {"song10.ym", false, false}, {"readme.txt", false, false}, {"song2.YM", false, false},
        {"list.m3u8", false, false}, {".hidden.ym", false, false}, {"inner", true, false},
        {"again", true, true}, {"pack.LHA", false, false}, {"a.lzh", false, false},
        {".git", true, false}, {"song02.ym", false, false}, {"noext", false, false},
        {"dir.ym", true, false}};
    // The rows give name, part and reason in the order expected. A leading dot wins over being a
    // folder (.git), and being a folder wins over the extension (dir.ym). Extensions count in
    // either case.
    const char* sorted[][3] = {
        {".git", "left", "hidden"},       {".hidden.ym", "left", "hidden"}, {"a.lzh", "song", ""},
        {"again", "left", "a folder met before"}, {"dir.ym", "folder", ""}, {"inner", "folder", ""},
        {"list.m3u8", "left", "a playlist"}, {"noext", "left", "not a song"},
        {"pack.LHA", "song", ""},         {"readme.txt", "left", "not a song"},
        {"song2.YM", "song", ""},         {"song02.ym", "song", ""},        {"song10.ym", "song", ""}};
    std::vector<FolderItem> items = sortFolder(entries);
    // The loop below indexes both lists by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(items.size(), std::size(sorted));
    for (size_t i = 0; i < items.size(); ++i) {
        const char* part = items[i].part == FolderPart::song ? "song"
                         : items[i].part == FolderPart::folder ? "folder" : "left";
        EXPECT_EQ(items[i].name, sorted[i][0]);
        EXPECT_STREQ(part, sorted[i][1]) << items[i].name;
        EXPECT_STREQ(leftOutText(items[i].reason), sorted[i][2]) << items[i].name;
    }
    // Runs of digits compare as numbers, 9 before 10; byte by byte a10a would come first.
    EXPECT_TRUE(naturalLess("a9b", "a10a"));
    // Equal names must not be less than each other, or the order could not be used for sorting.
    EXPECT_FALSE(naturalLess("a10", "a10"));
    EXPECT_TRUE(naturalLess("a", "a0"));
}

TEST(SongFolder, PlaylistEntriesAndWhereTheyLie)
{
    // One text with each rule in it: a byte order mark at the start, both line endings, blank
    // lines, spaces around an entry, a comment after spaces and a last line without an end. The
    // literal is split after \xBF because the a that follows would be taken as another hex digit.
    EXPECT_EQ(playlistEntries("\xEF\xBB\xBF" "a.ym\r\n# comment\n\n  \t\n  sub/b.lzh \t\r\n/abs/c.ym\n  #not\nlast.ym"),
              (std::vector<std::string>{"a.ym", "sub/b.lzh", "/abs/c.ym", "last.ym"}));
    EXPECT_EQ(playlistEntries(""), std::vector<std::string>{});
    // Only at the start of the text is the byte order mark dropped; elsewhere it belongs to the
    // name.
    EXPECT_EQ(playlistEntries("x.ym\xEF\xBB\xBF\n"), std::vector<std::string>{"x.ym\xEF\xBB\xBF"});
    // An entry is taken from the playlist's folder unless it is absolute. An empty folder or "."
    // adds nothing, and a folder that already ends in a slash gets no second one.
    const char* paths[][3] = {
        // folder, entry, path
        {"", "a.ym", "a.ym"},        {".", "a.ym", "a.ym"},          {"lists", "a.ym", "lists/a.ym"},
        {"lists/", "a.ym", "lists/a.ym"}, {"lists", "/abs/a.ym", "/abs/a.ym"}, {"/", "a.ym", "/a.ym"}};
    for (auto& p : paths)
        EXPECT_EQ(playlistEntryPath(p[0], p[1]), p[2]) << p[0] << " " << p[1];
    // The root keeps its slash: cut to an empty string, it would mean the current folder.
    const char* folders[][2] = {{"a.m3u", ""}, {"/a.m3u", "/"}, {"x/y/a.m3u", "x/y"}};
    for (auto& f : folders)
        EXPECT_EQ(folderOfPath(f[0]), f[1]);
    // A ".." removes the part before it. In a relative path with nothing left to remove it stays:
    // in a/../../b the first takes away a and the second remains, giving ../b. At the root it has
    // nowhere to go.
    const char* plain[][2] = {{"a/./b", "a/b"}, {"a/../b", "b"}, {"a//b/", "a/b"}, {"../a", "../a"},
                              {"a/../../b", "../b"}, {"/x/../y", "/y"}, {"./lists/../songs/a.ym", "songs/a.ym"}};
    for (auto& p : plain)
        EXPECT_EQ(plainPath(p[0]), p[1]) << p[0];
}

TEST(SongFacts, LoopFramesAndFrameRates)
{
    // The stored fields are what the header says, the others what playing uses; the two differ for
    // tracker rates and for loop frames that are not used.
    struct Case {
        const char* what;
        Bytes bytes;
        SongFamily family;
        uint32_t frames, frameRate, storedFrameRate, framePeriod, loopFrame, storedLoopFrame;
        uint64_t durationMs;
    } cases[] = {
        {"a loop frame inside the song", registerSong("t", 10, 2), SongFamily::registerFrames, 10, 50, 50, 882, 2, 2, 200},
        {"a loop frame at the end loops to 0", registerSong("t", 10, 10), SongFamily::registerFrames, 10, 50, 50, 882, 0, 10, 200},
        {"a loop frame far past the end", registerSong("t", 10, 100000), SongFamily::registerFrames, 10, 50, 50, 882, 0, 100000, 200},
        {"60 frames a second", registerSong("t", 60, 3, 60), SongFamily::registerFrames, 60, 60, 60, 735, 3, 3, 1000},
        {"a tracker song of 25 a second plays 50", trackerSong(10, 25), SongFamily::tracker, 10, 50, 25, 882, 0, 0, 200},
        {"a tracker song of 100 a second plays 50", trackerSong(10, 100), SongFamily::tracker, 10, 50, 100, 882, 0, 0, 200},
        {"a tracker song loops to its start", trackerSong(10, 50, 4), SongFamily::tracker, 10, 50, 50, 882, 0, 4, 200},
        {"a digi-mix song has no frames", mixSong(4410, 44100, 1), SongFamily::digiMix, 0, 0, 0, 0, 0, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongFacts f = describe(c.bytes);
        EXPECT_EQ(f.family, c.family);
        EXPECT_EQ(f.frames, c.frames);
        EXPECT_EQ(f.frameRate, c.frameRate);
        EXPECT_EQ(f.storedFrameRate, c.storedFrameRate);
        EXPECT_EQ(f.framePeriod, c.framePeriod);
        EXPECT_EQ(f.loopFrame, c.loopFrame);
        EXPECT_EQ(f.storedLoopFrame, c.storedLoopFrame);
        EXPECT_EQ(f.durationMs, c.durationMs);
        // The samples follow from the milliseconds, not from the frames: 200 ms are 8820 samples.
        EXPECT_EQ(f.durationSamples, samplesOfMs(c.durationMs));
    }
}

TEST(SongFacts, LoopedLengthsCountTheIntroOnce)
{
    SongFacts f = describe(registerSong("t", 10, 4));
    EXPECT_EQ(loopedLengthMs(f, 0), 200u);
    // Frames 0 to 3 are the intro of 80 ms and frames 4 to 9 the loop of 120 ms. Two loops mean
    // the loop part is heard three times: 80 + 360 = 440 ms.
    EXPECT_EQ(loopedLengthMs(f, 2), 80u + 3 * 120u);
    EXPECT_EQ(loopedLengthSamples(f, 2), samplesOfMs(440));
    // A count too large for 64 bits stops at the maximum instead of wrapping to a short length.
    EXPECT_EQ(loopedLengthMs(f, UINT64_MAX), UINT64_MAX);
    SongFacts tracker = describe(trackerSong(10, 50, 4));
    // The stored loop frame 4 plays no part for a tracker song, so each pass is the full 200 ms.
    EXPECT_EQ(loopedLengthMs(tracker, 2), 600u);
}

TEST(SongFacts, TheTrackerFrameThatPlaysAtAPosition)
{
    // The view finds the frame from the position at 50 frames a second, whatever the header
    // says: frame 3 sounds from 60 ms on.
    for (uint16_t rate : {25, 50, 100}) {
        SongFacts f = describe(trackerSong(10, rate));
        std::vector<TrackerVoiceState> voices = trackerVoiceStates(trackerSong(10, rate));
        // One voice gives one state for each frame, which lets a frame number index the states
        // directly.
        ASSERT_EQ(voices.size(), 10u);
        // 70 ms are 3087 samples, or 3.5 frames of 882, so frame 3 is sounding at each of the
        // three stored rates.
        const uint32_t frame = frameAtSample(f, samplesOfMs(70));
        EXPECT_EQ(frame, 3u) << rate;
        EXPECT_EQ(voices[frame].volume, 3);
        EXPECT_EQ(frameAtSample(f, f.durationSamples + 5000), 9u);  // after the end, the last
    }
}

TEST(SongFacts, DisplayTitleKindAndArchive)
{
    // YM3 has no room for texts, so the title given here does not reach the file. The reader's
    // placeholder title then gives way to the file name without its folder.
    const Bytes ym3 = registerSong("ignored", 5, 0, 50, RegisterFormat::ym3);
    SongFacts f = describe(ym3, "tunes/old song.ym");
    EXPECT_EQ(f.title, "Unknown");
    EXPECT_EQ(f.displayTitle, "old song.ym");
    EXPECT_EQ(f.tag, "YM3!");
    EXPECT_EQ(describe(registerSong("", 5)).displayTitle, "song.ym");
    EXPECT_EQ(describe(registerSong("", 5), "caf\xe9.ym").displayTitle, "caf\xc3\xa9.ym");  // names by the text rule
    // Here the word is really stored in the song, so it is shown and not taken for the
    // placeholder.
    EXPECT_EQ(describe(registerSong("Unknown", 5)).displayTitle, "Unknown");  // a format with texts
    EXPECT_EQ(describe(registerSong("Real", 5)).displayTitle, "Real");

    // The member's name, not the archive's; the hash is the song's whatever holds it.
    const Bytes song = registerSong("", 5);
    // The text comes first to show that the song is found by what it is and not by its place.
    const Bytes archive = join({member(text("x"), "readme"), member(song, "folder/member.ym")});
    FileSongs file = readFileSongs(archive.data(), archive.size());
    ASSERT_EQ(file.songs.size(), 1u);
    SongFacts a;
    std::string error;
    ASSERT_TRUE(describeSong(file.songs[0], "pack.lzh", file.fileSize, a, error)) << error;
    EXPECT_EQ(a.displayTitle, "member.ym");
    EXPECT_TRUE(a.archived);
    EXPECT_EQ(a.archiveMethod, "-lh5-");
    EXPECT_EQ(a.archiveLevel, 0);
    EXPECT_EQ(a.member, "folder/member.ym");
    EXPECT_EQ(a.fileSize, archive.size());
    EXPECT_EQ(a.unpackedSize, song.size());
    // The hash covers the unpacked song, so the archive around it makes no difference; one more
    // frame does.
    EXPECT_EQ(a.hash, describe(song).hash);
    EXPECT_NE(a.hash, describe(registerSong("", 6)).hash);

    // A nested archive: the inner song's kind.
    EXPECT_EQ(describe(join({member(song, "inner.ym")})).tag, "YM6!");
    EXPECT_EQ(describe(join({member(join({member(song, "inner.ym")}), "inner.lzh")})).tag, "YM6!");

    // The engine's refusal is the message.
    const Bytes hello = text("hello");
    // The bytes still count as one raw song at this stage; the refusal only comes when the engine
    // is asked to describe it.
    FileSongs bad = readFileSongs(hello.data(), hello.size());
    EXPECT_FALSE(describeSong(bad.songs[0], "x", 5, a, error));
    EXPECT_EQ(error, "Unknow YM format !");
}

TEST(SongFacts, DurationsPastTheInterfacesWrapAre64Bit)
{
    // Three blocks of 1,048,575 samples at 11 Hz, 32 passes each: 9.2 thousand million ms,
    // the third block starting past the wrap.
    const Bytes song = mixSong(1048575, 11, 32, 3);
    SongFacts f = describe(song);
    // Exactly 95,325,000 ms. A block of 32 passes is 3,050,400,000 ms, so the second block starts
    // below the 32-bit limit of 4,294,967,295 and the third, at 6,100,800,000, above it.
    const uint64_t passMs = uint64_t(1048575) * 1000 / 11;
    EXPECT_EQ(f.durationMs, 3 * 32 * passMs);
    EXPECT_GT(f.durationMs, uint64_t(UINT32_MAX));
    EXPECT_EQ(f.durationSamples, samplesOfMs(f.durationMs));
    EXPECT_EQ(f.blockStartsMs, (std::vector<uint64_t>{0, 32 * passMs, 2 * 32 * passMs}));
}

// ---- playing in time ------------------------------------------------------------------------

std::vector<int16_t> renderAll(SongPlayback& p, uint32_t request = 4000)
{
    // Renders from the current position until render gives 0, so p must have an end: with endless
    // loops and no length set this would not return. The last block may be short, hence only n
    // samples are kept.
    std::vector<int16_t> out, block(request);
    while (uint32_t n = p.render(block.data(), request))
        out.insert(out.end(), block.begin(), block.begin() + n);
    return out;
}

TEST(SongPlayback, PositionsAndSeeksOfEveryKind)
{
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"register frames", registerSong("t", 100, 10)},
        {"60 frames a second", registerSong("t", 120, 0, 60)},
        {"tracker at 25", trackerSong(100, 25)},
        {"digi-mix", mixSong(44100, 22050, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongPlayback p;
        std::string error;
        ASSERT_TRUE(p.load(c.bytes, "song", error)) << error;
        const uint64_t end = p.facts().durationSamples;
        // Makes sure that the fixed positions used below, up to 32,001, lie inside each of the
        // songs.
        ASSERT_GT(end, 40000u);
        // The whole song once, in any request size, and then nothing.
        const std::vector<int16_t> whole = renderAll(p, 3001);
        EXPECT_EQ(whole.size(), end);
        EXPECT_TRUE(p.ended());
        EXPECT_EQ(p.position(), end);
        // A seek lands on the sample asked for and the position follows the samples given.
        for (uint64_t target : {uint64_t(0), uint64_t(12345), end - 1000}) {
            // Without loops, position and played agree after a seek. The samples themselves are
            // compared only for target 0; the other targets check the counting.
            ASSERT_TRUE(p.seekTo(target));
            EXPECT_EQ(p.position(), target);
            EXPECT_EQ(p.played(), target);
            std::vector<int16_t> block(700);
            EXPECT_EQ(p.render(block.data(), 700), 700u);
            EXPECT_EQ(p.position(), target + 700);
            EXPECT_EQ(p.positionMs(), msOfSamples(target + 700));
            if (target == 0) {
                EXPECT_TRUE(std::equal(block.begin(), block.end(), whole.begin()));
            }
        }
        // The same seek twice gives the same samples; one past the end is refused.
        std::vector<int16_t> first(2000), second(2000);
        // Not on a frame boundary: at 882 samples a frame this is 13 samples into frame 34.
        p.seekTo(30001);
        p.render(first.data(), 2000);
        p.seekTo(30001);
        p.render(second.data(), 2000);
        EXPECT_EQ(first, second);
        // Valid targets run from 0 to end - 1. A refused seek leaves the position where the last
        // render put it, 30,001 + 2000.
        EXPECT_FALSE(p.seekTo(end));
        EXPECT_EQ(p.position(), 32001u);
    }
}

TEST(SongPlayback, LoopPassesLengthAndFade)
{
    SongPlayback p;
    std::string error;
    ASSERT_TRUE(p.load(registerSong("t", 50, 20), "song", error)) << error;
    const SongFacts& f = p.facts();
    p.setLoops(2);
    // 50 frames are 44,100 samples and the loop starts at 17,640, so two loops give 17,640 + 3 *
    // 26,460 = 97,020.
    EXPECT_EQ(p.endOfRender(), loopedLengthSamples(f, 2));
    // At the end of a pass the position goes on from the loop frame.
    std::vector<int16_t> pass(size_t(f.durationSamples) + 100);
    // A single request that runs 100 samples past the end of the first pass, so the jump back
    // happens inside it and must leave no gap.
    ASSERT_EQ(p.render(pass.data(), uint32_t(pass.size())), pass.size());
    EXPECT_EQ(f.loopStartSample, 20u * 882);
    // The position jumps back to 17,740 while played goes on counting to 44,200: one says where in
    // the song, the other how much was given.
    EXPECT_EQ(p.position(), f.loopStartSample + 100);
    EXPECT_EQ(p.played(), pass.size());
    const uint64_t total = pass.size() + renderAll(p).size();
    EXPECT_EQ(total, loopedLengthSamples(f, 2));
    EXPECT_TRUE(p.ended());

    // At 44,100 frames a second the loop frame's time rounds to the end: the loop plays from
    // the start, and the passes still end.
    SongPlayback fast;
    ASSERT_TRUE(fast.load(registerSong("t", 50, 49, 44100), "song", error)) << error;
    // 50 frames at this rate last little more than 1 ms, and so does the start of frame 49. Kept
    // as it is, the loop would have no length and the passes could not move on.
    EXPECT_EQ(fast.facts().loopStartSample, 0u);
    fast.setLoops(3);
    EXPECT_EQ(renderAll(fast).size(), loopedLengthSamples(fast.facts(), 3));

    // A length before the loops' end ends the render; the fade reaches silence there.
    SongPlayback faded;
    ASSERT_TRUE(faded.load(registerSong("t", 50, 20), "song", error)) << error;
    // With endless loops the length is the only end. 50,000 samples lie past the first pass of
    // 44,100, so the fade, from 40,000 on, runs across a loop.
    faded.setLoops(noEnd);
    faded.setLength(50000);
    faded.setFade(10000);
    std::vector<int16_t> out = renderAll(faded);
    ASSERT_EQ(out.size(), 50000u);
    SongPlayback plain;
    ASSERT_TRUE(plain.load(registerSong("t", 50, 20), "song", error)) << error;
    plain.setLoops(noEnd);
    plain.setLength(50000);
    std::vector<int16_t> unfaded = renderAll(plain);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 40000, unfaded.begin()));
    // The gain falls in a straight line to the end: full at 40,000, a half at 45,000 and 1/10000
    // at the last sample. The division cuts toward zero, and the expected value must do the same
    // to match exactly.
    for (size_t i = 40000; i < 50000; i++)
        EXPECT_EQ(out[i], int16_t(int64_t(unfaded[i]) * int64_t(50000 - i) / 10000)) << i;
}

TEST(SongPlayback, RendersWhatTheEngineRendersInTheServersRequests)
{
    const Bytes song = registerSong("t", 60, 0);
    SongPlayback p;
    std::string error;
    ASSERT_TRUE(p.load(song, "song", error)) << error;
    // Asks in 1024s, while the engine below is asked in playbackRequest samples: the result must
    // not depend on how the caller splits its requests.
    std::vector<int16_t> got = renderAll(p, 1024);
    YmMusic* music = ymMusicCreate();
    ASSERT_TRUE(ymMusicLoadMemory(music, song.data(), int32_t(song.size())));
    // One request more than needed, because the loop makes whole requests only and may leave the
    // tail unfilled. The tail is cut off again before the comparison.
    std::vector<int16_t> want(got.size() + playbackRequest);
    for (size_t at = 0; at + playbackRequest <= want.size(); at += playbackRequest)
        ymMusicCompute(music, want.data() + at, int32_t(playbackRequest));
    ymMusicDestroy(music);
    want.resize(got.size());
    EXPECT_EQ(got, want);
    // A song the engine refuses: its message.
    EXPECT_FALSE(p.load(text("hello"), "x", error));
    EXPECT_EQ(error, "Unknow YM format !");
    // The song loaded before is gone too: a failed load does not fall back to it.
    EXPECT_FALSE(p.loaded());
}

} // namespace

// An excerpt plays what its song plays from the excerpt's first frame on: the registers after
// each frame are those the song played from its start gives, in every register layout, though
// the envelope shape was set long before the excerpt; a tracker voice that goes on with an earlier frame's
// sample still plays it; a digi-mix song's block plays as in the song. Other songs and times
// past the end give nothing.
TEST(SongExcerpt, PlaysWhatTheSongPlaysFromItsFirstFrame)
{
    // Frames 60 to 89 of 100, so there is song on both sides of the excerpt.
    const uint32_t first = 60, count = 30;
    for (RegisterFormat format : {RegisterFormat::ym2, RegisterFormat::ym3, RegisterFormat::ym5, RegisterFormat::ym6}) {
        SCOPED_TRACE(formatTag(format));
        RegisterSong s;
        s.format = format;
        s.drums.push_back(Bytes(32, 200));
        const size_t size = frameBytes(format);
        s.frames.assign(100 * size, 0);
        for (size_t f = 0; f < 100; f++) {
            s.frames[f * size + 0] = uint8_t(40 + f * 7);
            s.frames[f * size + 7] = 0x3e;
            // Odd frames take their volume from the envelope, so the shape set in frame 3 matters
            // inside the excerpt as well.
            s.frames[f * size + 8] = f % 2 ? 0x10 : 15;
            s.frames[f * size + 11] = uint8_t(f);
            // 255 leaves the shape alone. Copying frames 60 to 89 as they are would therefore lose
            // the 12, and the excerpt has to carry it into its start.
            s.frames[f * size + 13] = f == 3 ? 12 : 255;  // the shape set once, long before
        }
        const Bytes song = writeRegisterSong(s), excerpt = songExcerpt(song, first, count);
        // In the three parts of this test a plays the whole song or its counterpart b the excerpt;
        // the deleter frees both also when an ASSERT leaves early.
        std::unique_ptr<YmMusic, void (*)(YmMusic*)> a(ymMusicCreate(), ymMusicDestroy), b(ymMusicCreate(), ymMusicDestroy);
        ASSERT_TRUE(ymMusicLoadMemory(a.get(), song.data(), int32_t(song.size())));
        ASSERT_TRUE(ymMusicLoadMemory(b.get(), excerpt.data(), int32_t(excerpt.size())));
        YmMusicInfo info{};
        ymMusicGetInfo(b.get(), &info);
        EXPECT_EQ(info.durationMs, count * 20);
        std::vector<int16_t> block(882);
        // Brings a to the state the song has built up by frame 60; 882 samples are one frame. The
        // sound is thrown away, since the registers are what is compared.
        for (uint32_t f = 0; f < first; f++)
            ymMusicCompute(a.get(), block.data(), 882);
        // Both go one frame at a time, so the registers read after each step belong to the same
        // frame of the song.
        for (uint32_t f = 0; f < count; f++) {
            ymMusicCompute(a.get(), block.data(), 882);
            ymMusicCompute(b.get(), block.data(), 882);
            for (int r = 0; r < 14; r++)
                ASSERT_EQ(ymMusicGetRegister(b.get(), r), ymMusicGetRegister(a.get(), r)) << "frame " << f << " register " << r;
        }
    }
    for (bool ymt2 : {false, true}) {
        SCOPED_TRACE(ymt2 ? "YMT2" : "YMT1");
        TrackerSongLayout t;
        t.ymt2 = ymt2;
        t.voiceCount = 2;
        t.samples = {{Bytes(64, 200), 16}, {Bytes(64, 90), 8}};
        for (int f = 0; f < 100; f++)  // voice 1 starts sample 1 once and goes on with it
            t.frames.insert(t.frames.end(), {uint8_t(f % 2), uint8_t(f % 64), 0x20, 0x00,
                                             uint8_t(f == 10 ? 1 : 255), 40, 0x10, 0x00});
        const Bytes song = writeTrackerSong(t), excerpt = songExcerpt(song, first, count);
        const std::vector<TrackerVoiceState> whole = trackerVoiceStates(song), part = trackerVoiceStates(excerpt);
        // The states run frame by frame with the voices side by side: voice v of frame f is at f *
        // 2 + v. State i of the excerpt therefore matches state 120 + i of the song.
        ASSERT_EQ(part.size(), size_t(count) * 2);
        for (size_t i = 0; i < part.size(); i++) {
            EXPECT_EQ(part[i].sample, whole[first * 2 + i].sample) << i;
            EXPECT_EQ(part[i].volume, whole[first * 2 + i].volume) << i;
        }
        // Asks for chosen frames instead of all: the answer has two states for each, in the order
        // asked, and frame 100 is the first one past the end.
        std::vector<uint32_t> frames = {0, first, 99, 100};
        const std::vector<TrackerVoiceState> at = trackerVoiceStates(song, frames);
        ASSERT_EQ(at.size(), 8u);
        for (size_t k = 0; k < 3; k++)
            EXPECT_EQ(at[k * 2].volume, whole[frames[k] * 2].volume) << frames[k];
        EXPECT_EQ(at[6].sample, -1) << "past the end";
    }
    // A digi-mix song's block: the second of mixSong's two begins after three passes of 400 ms
    // and sounds as the song does there.
    const Bytes mix = mixSong(4410, 11025, 3);
    SongExcerpts excerpts(mix);
    uint64_t startMs = 0;
    // 1500 ms falls in the second block, which runs from 1200 to 2400 ms. The start comes back in
    // startMs, so a caller can turn a song time into a time in the excerpt.
    const Bytes block = excerpts.mixBlockAt(1500, startMs);
    EXPECT_EQ(startMs, 1200u);
    std::unique_ptr<YmMusic, void (*)(YmMusic*)> a(ymMusicCreate(), ymMusicDestroy), b(ymMusicCreate(), ymMusicDestroy);
    ASSERT_TRUE(ymMusicLoadMemory(a.get(), mix.data(), int32_t(mix.size())));
    ASSERT_TRUE(ymMusicLoadMemory(b.get(), block.data(), int32_t(block.size())));
    YmMusicInfo info{};
    ymMusicGetInfo(b.get(), &info);
    EXPECT_EQ(info.durationMs, 1200u);
    ymMusicSeek(a.get(), 1500);
    // The same moment seen from the block: 1500 - 1200 = 300 ms.
    ymMusicSeek(b.get(), 300);
    std::vector<int16_t> x(2000), y(2000);
    ymMusicCompute(a.get(), x.data(), 2000);
    ymMusicCompute(b.get(), y.data(), 2000);
    EXPECT_TRUE(x == y);
    // The end is not part of the song: 2400 ms is already too late.
    EXPECT_TRUE(excerpts.mixBlockAt(2400, startMs).empty()) << "past the end";
    // Each kind of excerpt refuses the other kind of song with an empty result: no frames from a
    // digi-mix song, no block from a register song.
    EXPECT_TRUE(excerpts.frames(0, 10).empty());
    EXPECT_TRUE(SongExcerpts(registerSong("t", 10)).mixBlockAt(0, startMs).empty());
    // Frame 10 of a song of ten is the first past the end, so nothing is left to cut.
    EXPECT_TRUE(songExcerpt(registerSong("t", 10), 10, 5).empty());
}

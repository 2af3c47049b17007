// Song recognition, the field readers and the register-frame layouts.
//
// Songs are made with the song writer and, where a fault needs it, patched or cut by a few
// bytes; each is loaded from memory, so the parse runs exactly as in a real load.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/fieldReaders.h"
#include "formats/frameOrder.h"
#include "formats/loader.h"
#include "formats/songWriter.h"
#include "support/registerSongs.h"
#include "support/randomBytes.h"

using namespace ym;

namespace {

// The range constructor copies zero bytes inside the text too, so a tag followed by zeros16
// arrives at its full length.
std::vector<ymu8> bytesOf(const std::string& text)
{
    return std::vector<ymu8>(text.begin(), text.end());
}

// Loads the bytes into a new music; returns the music after the attempt.
std::unique_ptr<YmMusic> attempt(const std::vector<ymu8>& file, yms32* result = nullptr)
{
    static const ymu8 nothing = 0;  // a real block of 0 bytes, not a null one
    std::unique_ptr<YmMusic> music = newMusic();
    yms32 r = music->loadMemory(file.empty() ? &nothing : file.data(), yms32(file.size()));
    if (result)
        *result = r;
    // The music is handed back after a refused load as well, so a test can read its last error and
    // see what the attempt left in it.
    return music;
}

// The bytes parsed as a load parses them, without a music: the song, and null or the load
// message.
struct Parse {
    // Both live in one heap block, so the pointers a test takes from the song stay good for as
    // long as it holds the Parse.
    ym::Song song;
    const char* error = nullptr;
};

std::unique_ptr<Parse> parse(const std::vector<ymu8>& file)
{
    auto p = std::make_unique<Parse>();
    p->error = parseSongBytes(file.data(), file.size(), p->song);
    return p;
}

// The song written and parsed; the test fails when the parse does.
std::unique_ptr<Parse> parsedOk(const RegisterSong& song)
{
    // A fatal ASSERT needs a function that returns void, so this one only records the failure and
    // goes on. A test that cannot continue without a good song asserts on error again itself.
    std::unique_ptr<Parse> p = parse(writeRegisterSong(song));
    EXPECT_EQ(p->error, nullptr) << p->error;
    return p;
}

std::vector<ymu8> drumBytes(const ym::Song& song, int n)
{
    // A drum without data gives an empty vector, so no range is ever built from its null pointer,
    // and the result can be compared with a literal list.
    const DrumSample& d = song.drums[n];
    return d.data ? std::vector<ymu8>(d.data, d.data + d.size) : std::vector<ymu8>();
}

std::vector<ymu8> frameBytesOf(const ym::Song& song)
{
    // Both factors are widened before they are multiplied, so the byte count is not worked out in
    // the narrower type of the fields.
    return std::vector<ymu8>(song.frameData,
                             song.frameData + size_t(song.frameCount) * size_t(song.frameSize));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field readers

TEST(FieldReaders, ReadBigAndLittleEndianFieldsByteByByte)
{
    const ymu8 bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(peekBe32(bytes), 0x12345678u);
    EXPECT_EQ(readLe32(bytes), 0x78563412u);
    EXPECT_EQ(peekBe32(bytes + 1), 0x3456789Au);  // no alignment needed

    // Six bytes, read as 2 and then 4: the second read must start where the first one ended, and
    // nothing is left over.
    ByteCursor cursor(bytes, sizeof bytes);
    EXPECT_EQ(readBe16(cursor), 0x1234u);
    EXPECT_EQ(readBe32(cursor), 0x56789ABCu);
    EXPECT_TRUE(cursor.ok());
    EXPECT_EQ(cursor.remaining(), 0u);
}

TEST(FieldReaders, ReadingPastTheEndReadsNothingAndStaysFailed)
{
    const ymu8 bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Of five bytes the first read takes two. The next one wants four of the remaining three, so
    // it gives 0 and consumes nothing, which is why three are still counted afterwards.
    ByteCursor cursor(bytes, sizeof bytes);
    EXPECT_EQ(readBe16(cursor), 0xFFFFu);
    EXPECT_EQ(readBe32(cursor), 0u);  // only 3 bytes left
    EXPECT_FALSE(cursor.ok());
    EXPECT_EQ(cursor.remaining(), 3u);
    // Once failed, even a read that would fit gives nothing.
    EXPECT_EQ(readBe16(cursor), 0u);
    // Even a request for no bytes, which always fits, gives null once the cursor has failed. A
    // parser can therefore make several reads in a row and check ok() once at the end.
    EXPECT_EQ(cursor.take(0), nullptr);

    // A skip far beyond the end must be refused by comparing it with what is left, not by moving a
    // position that could wrap. The failure then also hides the five bytes that were never
    // consumed.
    ByteCursor huge(bytes, sizeof bytes);
    EXPECT_FALSE(huge.skip(0xFFFFFFFFull));
    EXPECT_FALSE(huge.has(1));
}

TEST(FieldReaders, ReadStringCopiesUpToItsZeroAndRefusesAnUnendedText)
{
    const ymu8 bytes[] = {'a', 'b', 0, 'c', 'd'};
    ByteCursor cursor(bytes, sizeof bytes);
    // The text is a separate block that belongs to the caller and is released with free(), not
    // with delete.
    char* text = readString(cursor);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    EXPECT_NE(static_cast<void*>(text), static_cast<const void*>(bytes));
    free(text);
    // The ending zero is consumed with the text: three of the five bytes are gone, and the next
    // read starts at 'c'.
    EXPECT_EQ(cursor.remaining(), 2u);

    EXPECT_EQ(readString(cursor), nullptr);  // "cd" has no zero before the end
    EXPECT_FALSE(cursor.ok());

    // A cursor over no memory at all must fail before it looks at a first byte, because there is
    // no address to read from.
    ByteCursor empty(nullptr, 0);
    EXPECT_EQ(readString(empty), nullptr);
    EXPECT_FALSE(empty.ok());
}

// ---------------------------------------------------------------------------------------------
// Recognition

struct RefusedCase {
    // Names the case in failure output and, with its punctuation replaced, in the test's name, so
    // it must stay unique within the list.
    const char* what;
    // A std::string and not a character pointer, because several cases contain zero bytes that
    // would end a C string early.
    std::string bytes;
    const char* message;
};

// GoogleTest finds this overload through the argument's type and prints the short description
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, FailWithTheirMessageAndLeaveTheMusicEmpty)
{
    const RefusedCase& c = GetParam();
    // Starts at a value a refusal does not return, so the 0 expected below can only have come from
    // the load.
    yms32 result = -1;
    std::unique_ptr<YmMusic> music = attempt(bytesOf(c.bytes), &result);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(music->getLastError(), c.message);
    EXPECT_EQ(music->isReady(), 0);
    // A refused load must not keep its working copy of the file. A buffer left here would make an
    // empty music look half loaded.
    EXPECT_EQ(music->getSong().fileBuffer, nullptr);
    EXPECT_EQ(music->getSong().formatName, nullptr);  // refused before any field was set
}

// Filler behind a tag, so that a case is refused for its tag or check text and not for being too
// short. The count is given explicitly because a literal of zeros would convert to an empty
// string.
const std::string zeros16(16, '\0');

// Three stages of refusal show in the messages: a tag that is not known, a tag that is known but
// not supported, and a known tag whose eight check characters differ or are cut short.
// "YM6!TuRbInE" is one character short of the twelve needed. The archive case passes its length of
// 7 because its second byte is zero.
INSTANTIATE_TEST_SUITE_P(
    Tags, RefusedFiles,
    ::testing::Values(
        RefusedCase{"empty", "", "Unknow YM format !"},
        RefusedCase{"three bytes", "YM2", "Unknow YM format !"},
        RefusedCase{"no tag", "ABCD" + zeros16, "Unknow YM format !"},
        RefusedCase{"lower case", "ym2!" + zeros16, "Unknow YM format !"},
        RefusedCase{"other archive method", std::string("\x20\x00-lh1-", 7) + zeros16,
                    "Unknow YM format !"},
        RefusedCase{"YM4", "YM4!TuRbInE!" + zeros16, "No more YM4! support. Use YM5! format."},
        RefusedCase{"YM5 check", "YM5!TuRbInE?" + zeros16, "Not a valid YM format !"},
        RefusedCase{"YM6 check", "YM6!turbInE!" + zeros16, "Not a valid YM format !"},
        RefusedCase{"MIX1 check", "MIX1TuRbInE " + zeros16, "Not a valid YM format !"},
        RefusedCase{"YMT1 check", "YMT1XuRbInE!" + zeros16, "Not a valid YM format !"},
        RefusedCase{"YMT2 check", "YMT2TuRbIne!" + zeros16, "Not a valid YM format !"},
        RefusedCase{"check cut short", "YM6!TuRbInE", "Not a valid YM format !"},
        RefusedCase{"tag alone", "YM5!", "Not a valid YM format !"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "YM5 check"
        // becomes "YM5_check".
        std::string name;
        // The cast matters because isalnum is undefined for negative values, and a plain char may
        // be negative.
        for (const char* p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// ---------------------------------------------------------------------------------------------
// Fields of each register-frame format

struct FieldsCase {
    RegisterFormat format;
    yms32 songKind;
    // The value expected after the parse, not the one written. The test asks for frame 2 in every
    // format, and those without a field for it must come back with 0.
    yms32 loopStartFrame;
    // Both input and expectation for YM5 and YM6, which store a comment; for the older formats it
    // is the text the parser supplies itself.
    const char* comment;
    const char* formatName;
};

class RegisterFormatFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(RegisterFormatFields, ParseSetsWhatThePlayerNeeds)
{
    const FieldsCase& c = GetParam();
    RegisterSong song = blankSong(c.format, 3);
    // Only these two formats carry rate, clock and texts in the file. For the others the parser
    // must fill in 50 Hz, 2 MHz and "Unknown".
    bool fileHeader = c.format == RegisterFormat::ym5 || c.format == RegisterFormat::ym6;
    if (fileHeader) {
        // The rate and clock differ from the defaults on purpose: a parser that ignored the header
        // fields would otherwise still pass.
        song.frameRate = 60;
        song.chipClock = 1000000;
        song.title = "A title";
        song.author = "An author";
        song.comment = c.comment;
    }
    // Frame 2 is the last of the three, the highest loop start that still lies inside the song.
    song.loopStartFrame = 2;
    std::unique_ptr<Parse> parsed = parsedOk(song);
    // parsedOk has reported a failure but not stopped on it. This ends the test before the fields
    // of an unfinished song are read.
    ASSERT_EQ(parsed->error, nullptr);

    EXPECT_EQ(parsed->song.songKind, c.songKind);
    EXPECT_EQ(parsed->song.frameCount, 3);
    EXPECT_EQ(parsed->song.loopStartFrame, c.loopStartFrame);
    EXPECT_EQ(parsed->song.frameRate, fileHeader ? 60 : 50);
    EXPECT_EQ(parsed->song.chipClock, fileHeader ? 1000000u : 2000000u);
    EXPECT_EQ(parsed->song.frameSize, fileHeader ? 16 : 14);
    // Compared as a whole and not bit by bit, so any other attribute left set fails here too.
    EXPECT_EQ(parsed->song.attributes, ymu32(attrSeekable));
    EXPECT_EQ(parsed->song.drumCount, 0);
    EXPECT_EQ(parsed->song.drums, nullptr);
    EXPECT_STREQ(parsed->song.title, fileHeader ? "A title" : "Unknown");
    EXPECT_STREQ(parsed->song.author, fileHeader ? "An author" : "Unknown");
    EXPECT_STREQ(parsed->song.comment, c.comment);
    EXPECT_STREQ(parsed->song.formatName, c.formatName);
    EXPECT_STREQ(parsed->song.driverName, "YM-Chip driver");
    // Every text is a copy of its own, even where two read the same.
    EXPECT_NE(parsed->song.title, parsed->song.author);
    EXPECT_EQ(parsed->song.frameData, parsed->song.fileBuffer);  // the frames were reordered into it
}

// YM2 and YM3 expect loop frame 0 although 2 was asked for, while YM3b, YM5 and YM6 give the 2
// back.
INSTANTIATE_TEST_SUITE_P(
    Tags, RegisterFormatFields,
    ::testing::Values(
        FieldsCase{RegisterFormat::ym2, 0, 0, "Converted by Turbine.", "YM 2"},
        FieldsCase{RegisterFormat::ym3, 1, 0, "", "YM 3"},
        FieldsCase{RegisterFormat::ym3b, 1, 2, "", "YM 3b (loop)"},
        FieldsCase{RegisterFormat::ym5, 3, 2, "A comment", "YM 5"},
        FieldsCase{RegisterFormat::ym6, 4, 2, "", "YM 6"}));

TEST(RegisterDumps, FrameCountIgnoresBytesPastTheLastWholeFrame)
{
    // Thirteen is the most that can be left over from 14-byte frames: 5 * 14 + 13 = 83 bytes still
    // hold five frames, and one byte more would make a sixth.
    for (int extra = 0; extra <= 13; extra++) {
        std::vector<ymu8> file = writeRegisterSong(blankSong(RegisterFormat::ym2, 5));
        file.insert(file.end(), size_t(extra), 0xAA);
        std::unique_ptr<Parse> parsed = parse(file);
        EXPECT_EQ(parsed->song.frameCount, 5) << extra << " extra bytes";
    }
    // A bare tag is a valid song of no frames. It must load without an error, and the count of 0
    // must not be taken for a truncated file.
    std::unique_ptr<Parse> none = parse(bytesOf("YM3!"));
    EXPECT_EQ(none->error, nullptr);
    EXPECT_EQ(none->song.frameCount, 0);
}

TEST(RegisterDumps, Ym3bLoopFrameIsLittleEndianInTheLastFourBytes)
{
    // The YM3b file is built by hand from a YM3 one, by changing the last tag character and
    // appending the loop frame, so the result does not depend on how the writer stores that field.
    std::vector<ymu8> file = writeRegisterSong(blankSong(RegisterFormat::ym3, 20));
    file[0] = 'Y', file[3] = 'b';
    file.insert(file.end(), {0x10, 0x00, 0x00, 0x00});
    std::unique_ptr<Parse> parsed = parse(file);
    EXPECT_EQ(parsed->song.formatName, std::string("YM 3b (loop)"));
    EXPECT_EQ(parsed->song.frameCount, 20);
    // 0x10 in the first of the four bytes means 16. Read the other way round it would be
    // 0x10000000, far outside the 20 frames.
    EXPECT_EQ(parsed->song.loopStartFrame, 16);
}

TEST(RegisterDumps, InterleavedPlanesBecomeFramesInOrder)
{
    // Two frames stored plane by plane: byte 0 of frame 0, byte 0 of frame 1, byte 1 of
    // frame 0, ...; frame 0 holds 0x00..0x0D and frame 1 holds 0x80..0x8D.
    std::vector<ymu8> file = bytesOf("YM3!");
    // After the tag the file reads 00 80 01 81 and so on, and the parser must collect every second
    // byte to rebuild one frame.
    for (int j = 0; j < 14; j++) {
        file.push_back(ymu8(j));
        file.push_back(ymu8(0x80 + j));
    }
    std::unique_ptr<Parse> parsed = parse(file);
    ASSERT_EQ(parsed->error, nullptr);
    std::vector<ymu8> expected;
    // Frame 0 fills places 0 to 13 and frame 1 starts at place 14 with 0x80.
    for (int f = 0; f < 2; f++)
        for (int j = 0; j < 14; j++)
            expected.push_back(ymu8(f * 0x80 + j));
    EXPECT_EQ(frameBytesOf(parsed->song), expected);
    // The flag describes how the frames now lie in memory. If it stayed set, later code could take
    // ordered frames for planes.
    EXPECT_EQ(parsed->song.attributes & attrInterleaved, 0u);
}

TEST(Ym5AndYm6, InterleavedAndPlainFramesLoadTheSame)
{
    // Whole groups of sixteen frames are re-ordered together: counts around the group size
    // and long songs with a remainder take both ways.
    for (size_t frameCount : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 15361u}) {
        RegisterSong song = blankSong(RegisterFormat::ym6, frameCount);
        // The seed changes with the count, so each length gets different data; a byte that lands
        // in the wrong place would hardly go unnoticed as it could with blank frames.
        fillRandomBytes(song.frames, ymu32(frameCount) + 1);
        // The same frames are written once as planes and once in order. Each result is compared
        // with the source and not just with the other, so an error common to both ways shows as
        // well.
        song.interleaved = true;
        std::unique_ptr<Parse> interleaved = parsedOk(song);
        song.interleaved = false;
        std::unique_ptr<Parse> plain = parsedOk(song);
        EXPECT_EQ(frameBytesOf(interleaved->song), song.frames) << frameCount;
        EXPECT_EQ(frameBytesOf(plain->song), song.frames) << frameCount;
        // Once parsed, nothing may tell how the file stored its frames: the interleaved bit is
        // gone in one song and was never set in the other.
        EXPECT_EQ(interleaved->song.attributes, ymu32(attrSeekable));
        EXPECT_EQ(plain->song.attributes, ymu32(attrSeekable));
    }
}

TEST(Ym5AndYm6, OtherAttributeBitsAreKeptWithTheSeekableBit)
{
    RegisterSong song = blankSong(RegisterFormat::ym5, 1);
    // One bit that has no name in this test and one that has: the parser must pass both through
    // and only add the seekable bit.
    song.otherAttributes = 0x100 | attrSignedSamples;
    std::unique_ptr<Parse> parsed = parsedOk(song);
    EXPECT_EQ(parsed->song.attributes, 0x100u | attrSignedSamples | attrSeekable);
}

// ---------------------------------------------------------------------------------------------
// Drums and additional data

TEST(Ym5AndYm6, FourBitDrumsBecomeEightBitLevels)
{
    RegisterSong song = blankSong(RegisterFormat::ym5, 1);
    // One byte for each four-bit value, so that the expected list below spells out the whole
    // conversion table in order.
    std::vector<ymu8> all16;
    for (int b = 0; b < 16; b++)
        all16.push_back(ymu8(b));
    // The second drum checks the mask: 0xF3 must give the level of 3, which is 2, just as a plain
    // 3 does.
    song.drums = {all16, {0x00, 0x0F, 0xF3}};
    song.fourBitDrums = true;
    std::unique_ptr<Parse> parsed = parsedOk(song);
    ASSERT_EQ(parsed->song.drumCount, 2);
    EXPECT_EQ(drumBytes(parsed->song, 0), (std::vector<ymu8>{0, 1, 2, 2, 4, 6, 9, 12, 17, 24, 35, 48,
                                                       72, 103, 165, 255}));
    EXPECT_EQ(drumBytes(parsed->song, 1), (std::vector<ymu8>{0, 255, 2}));  // high half ignored
    // The samples are eight bits wide after the parse, so the flag has to go. A reader that still
    // saw it could convert them a second time.
    EXPECT_EQ(parsed->song.attributes & attrFourBitDrums, 0u);
}

TEST(Ym5AndYm6, EightBitDrumsAreCopiedAndTheFourBitFlagOfADrumlessSongStays)
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 1);
    // The same bytes as in the four-bit test, now without the flag: 0x0F and 0xF3 must come
    // through as they are.
    song.drums = {{0x00, 0x0F, 0xF3}};
    std::unique_ptr<Parse> parsed = parsedOk(song);
    EXPECT_EQ(drumBytes(parsed->song, 0), (std::vector<ymu8>{0x00, 0x0F, 0xF3}));

    RegisterSong drumless = blankSong(RegisterFormat::ym6, 1);
    // The flag is cleared only as part of converting drums. With none to convert it stays among
    // the attributes.
    drumless.fourBitDrums = true;
    std::unique_ptr<Parse> kept = parsedOk(drumless);
    EXPECT_EQ(kept->song.drumCount, 0);
    EXPECT_EQ(kept->song.drums, nullptr);
    EXPECT_EQ(kept->song.attributes, ymu32(attrFourBitDrums | attrSeekable));
}

TEST(Ym5AndYm6, DrumOfLengthZeroHasNoDataAndUsesOnlyItsLengthBytes)
{
    RegisterSong song = blankSong(RegisterFormat::ym5, 2);
    // The empty drum comes first, so if its record took more or less than its four length bytes,
    // the second drum, the title and the frames would all be read from the wrong place.
    song.drums = {{}, {7, 8, 9}};
    song.title = "T";
    setFrameBytes(song, 1, {{0, 0x42}});
    std::unique_ptr<Parse> parsed = parsedOk(song);
    ASSERT_EQ(parsed->song.drumCount, 2);
    EXPECT_EQ(parsed->song.drums[0].size, 0u);
    EXPECT_EQ(parsed->song.drums[0].data, nullptr);
    EXPECT_EQ(drumBytes(parsed->song, 1), (std::vector<ymu8>{7, 8, 9}));
    EXPECT_STREQ(parsed->song.title, "T");
    // Frames are 16 bytes wide here, so byte 0 of frame 1 lies at offset 16.
    EXPECT_EQ(parsed->song.frameData[16], 0x42);
}

TEST(Ym5AndYm6, AdditionalDataIsSkippedUnread)
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 1);
    song.additionalData = {0, 0, 0, 9, 1, 2, 3};  // would read as a drum of 9 bytes
    song.drums = {{0x55, 0x66}};
    std::unique_ptr<Parse> parsed = parsedOk(song);
    ASSERT_EQ(parsed->song.drumCount, 1);
    EXPECT_EQ(drumBytes(parsed->song, 0), (std::vector<ymu8>{0x55, 0x66}));
    // The title follows the drum records, so reading it correctly shows that exactly the declared
    // seven additional bytes were passed over.
    EXPECT_STREQ(parsed->song.title, "title");
}

TEST(Ym5AndYm6, DrumsAndTextsAreCopiesThatOutliveTheFileBuffer)
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 2);
    song.drums = {{1, 2, 3}};
    std::vector<ymu8> file = writeRegisterSong(song);
    std::unique_ptr<Parse> parsed = parse(file);
    ASSERT_EQ(parsed->error, nullptr);
    // The caller's block and the parsed's song buffer may both go: nothing points into them.
    const ymu8* begin = file.data();
    // One past the last byte of the caller's block; a pointer inside the half-open range would
    // mean the parser had kept a reference in place of a copy.
    const ymu8* end = begin + file.size();
    for (const void* p : {static_cast<const void*>(parsed->song.title),
                          static_cast<const void*>(parsed->song.comment),
                          static_cast<const void*>(parsed->song.drums[0].data)}) {
        const ymu8* q = static_cast<const ymu8*>(p);
        EXPECT_FALSE(q >= begin && q < end);
    }
    // Wiping the block also catches what the pointer check leaves out: the author would read as
    // empty now if it still lay in the file.
    memset(file.data(), 0, file.size());
    EXPECT_STREQ(parsed->song.author, "author");
    EXPECT_EQ(drumBytes(parsed->song, 0), (std::vector<ymu8>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Files that declare more than they hold

struct LyingCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the list capture nothing.
    void (*change)(std::vector<ymu8>& file);
    const char* message;
};

void PrintTo(const LyingCase& c, std::ostream* os)
{
    *os << c.what;
}

class LyingFiles : public ::testing::TestWithParam<LyingCase> {};

TEST_P(LyingFiles, AreRefusedWithoutReadingPastTheirEnd)
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 4);
    song.drums = {{10, 20, 30}};
    // The file is valid until the single change is made, so the message must come from that change
    // and not from some other part of the song.
    std::vector<ymu8> file = writeRegisterSong(song);
    GetParam().change(file);
    // A copy of exactly the file's length: the address sanitizer sees any read past it.
    yms32 result = -1;
    std::unique_ptr<YmMusic> music = attempt(file, &result);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(music->getLastError(), GetParam().message);
    EXPECT_EQ(music->isReady(), 0);
    EXPECT_EQ(music->getSong().fileBuffer, nullptr);
}

// The writer's layout of that song: header 34 bytes, one drum record (4 + 3), the texts
// "title", "author", "comment" (21 bytes), then 4 frames of 16 bytes.
constexpr size_t drumRecord = 34;
// 34 + 7 = 41, just after the drum's four length bytes and three samples.
constexpr size_t texts = drumRecord + 7;
// 41 + 21 = 62, so the whole file is 62 + 64 = 126 bytes. These offsets hold only for the song
// built in the test above and must change with it.
constexpr size_t frames = texts + 21;

// Each declared size is checked against what is left. Five frames need 80 bytes where 64 exist,
// and 2^32 - 1 frames of 16 bytes need a product that does not fit in 32 bits. A rate of 44,101 is
// refused because 44100 / 44101 gives a frame period of 0 samples.
INSTANTIATE_TEST_SUITE_P(
    Ym6, LyingFiles,
    ::testing::Values(
        LyingCase{"header cut", [](std::vector<ymu8>& f) { f.resize(ym5FrameRate); },
                  "File is truncated !"},
        LyingCase{"additional data past the end",
                  [](std::vector<ymu8>& f) { patchBe16(f, ym5AdditionalLength, 0xFFFF); },
                  "File is truncated !"},
        LyingCase{"more drums than records",
                  [](std::vector<ymu8>& f) { patchBe16(f, ym5DrumCount, 0xFFFF); },
                  "File is truncated !"},
        LyingCase{"drum longer than the file",
                  [](std::vector<ymu8>& f) { patchBe32(f, drumRecord, 0x7FFFFFFF); },
                  "File is truncated !"},
        LyingCase{"texts without their zero",
                  [](std::vector<ymu8>& f) {
                      // The frames are cut off as well, since a zero among their bytes would end
                      // the last text and hide the case.
                      f.resize(frames);
                      // All 21 text bytes, the three ending zeros included, become 'x', so the
                      // search for an end has to stop at the end of the file.
                      for (size_t i = texts; i < f.size(); i++)
                          f[i] = 'x';
                  },
                  "File is truncated !"},
        LyingCase{"one frame byte missing", [](std::vector<ymu8>& f) { f.pop_back(); },
                  "File is truncated !"},
        LyingCase{"frame count past the end",
                  [](std::vector<ymu8>& f) { patchBe32(f, ym5FrameCount, 5); },
                  "File is truncated !"},
        LyingCase{"frame count of 2^32 - 1",
                  [](std::vector<ymu8>& f) { patchBe32(f, ym5FrameCount, 0xFFFFFFFF); },
                  "File is truncated !"},
        LyingCase{"frame rate 0", [](std::vector<ymu8>& f) { patchBe16(f, ym5FrameRate, 0); },
                  "Unsupported frame rate !"},
        LyingCase{"frame period 0",
                  [](std::vector<ymu8>& f) { patchBe16(f, ym5FrameRate, 44101); },
                  "Unsupported frame rate !"}),
    [](const ::testing::TestParamInfo<LyingCase>& info) {
        // Every character replaced adds its own underscore: "2^32 - 1" becomes "2_32___1".
        std::string name;
        for (const char* p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Ym5AndYm6, AFrameRateEqualToTheOutputRateIsPlayable)
{
    // The accepted side of the limit: at 44,101 Hz, one step higher, the same song is refused in
    // the list above.
    RegisterSong song = blankSong(RegisterFormat::ym5, 1);
    song.frameRate = 44100;  // a period of one sample
    std::unique_ptr<Parse> parsed = parsedOk(song);
    EXPECT_EQ(parsed->song.frameRate, 44100);
}

// ---------------------------------------------------------------------------------------------
// The writer against the layouts spelled out byte by byte (the parse tests above read what it
// writes, so a fault shared by writer and parser would pass them)

TEST(SongWriter, WritesTheYm5HeaderDrumsTextsAndInterleavedFrames)
{
    RegisterSong song;
    song.format = RegisterFormat::ym5;
    // Two frames of 16 bytes. Only the first and last byte of each are marked, which is enough to
    // tell planes from frames: A0 B0 open the interleaved data and AF BF close it.
    song.frames.assign(32, 0);
    song.frames[0] = 0xA0, song.frames[15] = 0xAF, song.frames[16] = 0xB0, song.frames[31] = 0xBF;
    song.drums = {{0x11, 0x22}};
    song.fourBitDrums = true;
    song.otherAttributes = 0x100;
    song.chipClock = 0x001E8480;  // 2,000,000
    song.frameRate = 0x0032;
    // Four different bytes, so any mistake in their order shows in the header.
    song.loopStartFrame = 0x01020304;
    song.additionalData = {0xEE};
    // The empty author still takes one byte, its zero, which is the second of the two zeros
    // between 'T' and 'C'.
    song.title = "T", song.author = "", song.comment = "C";
    std::vector<ymu8> expected = bytesOf("YM5!TuRbInE!");
    // The attributes come to 0x100 + 4 + 1 = 0x105. The interleaved bit is there although the test
    // has not set it, since a new RegisterSong starts out interleaved.
    const ymu8 header[] = {0, 0, 0, 2,           // frames
                           0, 0, 1, 5,           // attributes: 0x100, four-bit drums, interleaved
                           0, 1,                 // drums
                           0x00, 0x1E, 0x84, 0x80, 0, 0x32, 1, 2, 3, 4,
                           0, 1, 0xEE,           // additional data
                           0, 0, 0, 2, 0x11, 0x22, 'T', 0, 0, 'C', 0};
    expected.insert(expected.end(), header, header + sizeof header);
    // The byte number runs in the outer loop and the frame in the inner one, which puts the same
    // byte of both frames side by side.
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 2; i++)
            expected.push_back(song.frames[size_t(i * 16 + j)]);
    EXPECT_EQ(writeRegisterSong(song), expected);

    song.interleaved = false;
    std::vector<ymu8> plain = writeRegisterSong(song);
    // Offset 19 is the lowest attribute byte, after 12 bytes of tag and check and 4 of frame
    // count: 0x105 without its interleaved bit ends in 04.
    EXPECT_EQ(plain[19], 4);  // interleaved bit clear
    EXPECT_EQ(std::vector<ymu8>(plain.end() - 32, plain.end()), song.frames);
}

TEST(SongWriter, WritesRegisterDumpsPlaneByPlaneWithTheYm3bLoopLittleEndian)
{
    RegisterSong song = blankSong(RegisterFormat::ym3b, 2);
    for (int j = 0; j < 14; j++)
        song.frames[size_t(j)] = ymu8(j), song.frames[size_t(14 + j)] = ymu8(0x80 + j);
    song.loopStartFrame = 0x01020304;
    std::vector<ymu8> expected = bytesOf("YM3b");
    for (int j = 0; j < 14; j++)
        expected.insert(expected.end(), {ymu8(j), ymu8(0x80 + j)});
    // The lowest byte comes first here, the reverse of the same number in a YM5 header.
    expected.insert(expected.end(), {4, 3, 2, 1});
    EXPECT_EQ(writeRegisterSong(song), expected);

    // The same frames as a YM2 file differ only in the tag and in having no loop frame, so the
    // expected bytes are edited and not built again.
    song.format = RegisterFormat::ym2;
    expected[3] = '!';
    expected[2] = '2';
    expected.resize(expected.size() - 4);
    EXPECT_EQ(writeRegisterSong(song), expected);
}

TEST(FrameOrder, EqualsTheStraightforwardLoopForEveryWidthAndCount)
{
    // planesToFrames takes 16-byte frames sixteen at a time with SSE2 and 14- and 16-byte
    // frames in fixed-width loops; every path must give what the plain loop gives, around the
    // multiples of sixteen and at the sizes of real songs.
    ymu32 seed = 7;
    // Widths 3 and 1 have no loop of their own and take the general path.
    for (size_t width : {16, 14, 3, 1}) {
        for (size_t frames : {0, 1, 15, 16, 17, 31, 32, 33, 255, 256, 1000, 15001}) {
            std::vector<ymu8> planes(width * frames);
            // A new seed for each pair of width and count, so a result left over from an earlier
            // round cannot match.
            fillRandomBytes(planes, seed++);
            std::vector<ymu8> expected(planes.size());
            // The rule being tested: byte j of frame i lies in plane j, which starts at j *
            // frames. With 2 frames of 14 bytes, byte 1 of frame 0 is planes[2].
            for (size_t i = 0; i < frames; i++)
                for (size_t j = 0; j < width; j++)
                    expected[i * width + j] = planes[j * frames + i];
            // One guard byte more than needed. It also keeps the target from being empty when
            // there are no frames.
            std::vector<ymu8> ordered(planes.size() + 1, 0xA5);
            planesToFrames(ordered.data(), planes.data(), frames, width);
            EXPECT_EQ(ordered.back(), 0xA5) << "nothing is written past the frames";
            ordered.pop_back();
            // Compared inside EXPECT_TRUE so that a mismatch prints the count and width and not
            // the contents of two long vectors.
            EXPECT_TRUE(ordered == expected) << frames << " frames of " << width;
        }
    }
}

// Archived songs: unwrapping a level-0 "-lh5-" archive in the music's buffer, and loading
// archived songs through loadMemory.
//
// Archives come from an independent archiver (tests/data/lha/) or from our packer; crafted
// ones are our archives with a few header bytes changed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "lh5/Lh5Packer.h"
#include "lh5/crc16.h"
#include "music/YmMusic.h"
#include "formats/archive.h"
#include "support/songBuffer.h"
#include "support/registerSongs.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

Bytes fixture(const std::string& name) { return readFileBytes(testDataPath("lha/" + name)); }

// Runs unwrapArchive on a song buffer of exactly the block's size, as the loader leaves it, so
// a read past the block is a read past the allocation. Gives the unwrapped song, or on failure
// no song and the message.
struct Unwrapped {
    ym::Song song;
    const char* error = "";
};

std::unique_ptr<Unwrapped> unwrap(const Bytes& block)
{
    auto u = std::make_unique<Unwrapped>();
    ym::Song song;
    giveSongBytes(song, block);
    if (const char* error = ym::unwrapArchive(song))
        u->error = error;
    else
        u->song = std::move(song);
    return u;
}

Bytes bufferOf(const Unwrapped& u)
{
    return u.song.fileBuffer ? Bytes(u.song.fileBuffer, u.song.fileBuffer + u.song.bufferSize) : Bytes();
}

std::unique_ptr<YmMusic> load(const Bytes& file)
{
    std::unique_ptr<YmMusic> m = newMusic();
    m->loadMemory(file.data(), yms32(file.size()));
    return m;
}

Bytes packed(const Bytes& data, const std::string& name = "song.ym")
{
    return ym::Lh5Packer::packArchive(data.data(), data.size(), name);
}

void putLe32(Bytes& b, size_t at, ymu32 v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = ymu8(v >> (8 * i));
}

// Some song-like bytes that pack into more than one chunk of output.
Bytes songLike()
{
    Bytes b = fixture("jlha-l0-ym6-exact-8193.unpacked");
    Bytes more = fixture("jlha-l0-ym6-effects.unpacked");
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

const char* const independentArchives[] = {
    "jlha-l0-ym3-song", "jlha-l0-ym6-effects", "jlha-l0-ym6-exact-8193", "jlha-l0-ymt1-8v",
    "jlha-l0-planes"};

// ---- Unwrapping ----------------------------------------------------------------------------

TEST(Unwrap, IndependentArchivesUnpackToTheirFiles)
{
    for (const char* name : independentArchives) {
        std::unique_ptr<Unwrapped> m = unwrap(fixture(std::string(name) + ".lzh"));
        EXPECT_STREQ(m->error, "") << name;
        EXPECT_TRUE(bufferOf(*m) == fixture(std::string(name) + ".unpacked")) << name;
    }
}

// Anything that is not a "-lh5-" archive is handed on unchanged, for the parser to judge.
TEST(Unwrap, OtherBlocksPassUnchanged)
{
    Bytes lh6 = packed(songLike());
    memcpy(&lh6[2], "-lh6-", 5);
    Bytes zeroSize = packed(songLike());
    zeroSize[0] = 0;
    const Bytes cases[] = {{}, Bytes{'-', 'l', 'h', '5'}, Bytes(6, 0), lh6, zeroSize,
                           fixture("jlha-l0-ym3-song.unpacked")};
    for (const Bytes& block : cases) {
        std::unique_ptr<Unwrapped> m = unwrap(block);
        EXPECT_TRUE(bufferOf(*m) == block) << block.size();
    }
}

// Our own archives, also with an extension area after the CRC (the packed data start at header
// size + 2) and with a packed size larger than the block (it is lowered to what is there).
TEST(Unwrap, OwnArchivesUnpackWhereverTheDataStart)
{
    const Bytes data = songLike();
    Bytes plain = packed(data);
    Bytes extended = plain;
    const size_t crcEnd = 24 + extended[21];
    const ymu8 extension[] = {'U', 0, 0};
    extended.insert(extended.begin() + std::ptrdiff_t(crcEnd), extension, extension + 3);
    extended[0] = ymu8(extended[0] + 3);
    Bytes oversized = plain;
    oversized.pop_back(); // no end mark: the packed data end the block
    putLe32(oversized, 7, 0xFFFFFFF0u);
    for (const Bytes* archive : {&plain, &extended, &oversized}) {
        std::unique_ptr<Unwrapped> m = unwrap(*archive);
        EXPECT_STREQ(m->error, "");
        EXPECT_EQ(m->song.bufferSize, yms32(data.size()));
        EXPECT_TRUE(bufferOf(*m) == data);
    }
}

// An empty member unwraps to an empty song (which the parser then refuses).
TEST(Unwrap, EmptyMemberGivesAnEmptySong)
{
    std::unique_ptr<Unwrapped> m = unwrap(packed({}));
    EXPECT_STREQ(m->error, "");
    EXPECT_NE(m->song.fileBuffer, nullptr);
    EXPECT_EQ(m->song.bufferSize, 0);
    EXPECT_EQ(load(packed({}))->getLastError(), std::string("Unknow YM format !"));
}

// Every refusal frees the block, leaves fileBuffer null and says why.
TEST(Unwrap, RefusedArchivesSayWhy)
{
    const Bytes good = packed(songLike());
    const size_t nameLength = good[21];
    struct Case {
        const char* name;
        Bytes block;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"level-1 header", fixture("jlha-l1-lh5.lzh"), "LHARC Header must be 0 !"});
    Bytes level2 = good;
    level2[20] = 2;
    cases.push_back({"level-2 header", level2, "LHARC Header must be 0 !"});
    Bytes smallSize = good;
    smallSize[0] = ymu8(22 + nameLength - 1);
    cases.push_back({"header size below its fields", smallSize, "LHARC Header size is not valid !"});
    for (size_t cut : {size_t(7), size_t(21), size_t(22), 23 + nameLength})
        cases.push_back({"cut inside the header", Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)),
                         "LHARC Header is truncated !"});
    Bytes huge = good;
    putLe32(huge, 11, 0x80000000u);
    cases.push_back({"unpacked size beyond 2 GiB", huge, "MALLOC Failed !"});
    // A few packed bytes can claim any size: past 8 MiB no song is unpacked.
    for (ymu32 claimed : {(8u << 20) + 1, 0x7FFFFFFFu}) {
        Bytes tooLarge = good;
        putLe32(tooLarge, 11, claimed);
        cases.push_back({"unpacked size past the largest song", tooLarge, "File is too large !"});
    }
    Bytes badCrc = good;
    badCrc[22 + nameLength] ^= 1;
    cases.push_back({"wrong CRC", badCrc, "LH5 Depacking Error !"});
    // Flipped packed bytes: either the codes become unusable or the bytes differ.
    const size_t dataStart = 24 + nameLength;
    for (size_t at : {dataStart, dataStart + 5, dataStart + 200, good.size() - 3}) {
        Bytes flipped = good;
        flipped[at] ^= 0x10;
        cases.push_back({"flipped packed byte", flipped, "LH5 Depacking Error !"});
    }
    Bytes shortData = good;
    shortData.resize(24 + nameLength + 100);
    cases.push_back({"packed data cut short", shortData, "LH5 Depacking Error !"});

    for (const Case& c : cases) {
        std::unique_ptr<Unwrapped> m = unwrap(c.block);
        EXPECT_EQ(m->song.fileBuffer, nullptr) << c.name;
        EXPECT_STREQ(m->error, c.message) << c.name;
    }
}

// ---- Loading --------------------------------------------------------------------------------

const char* const songArchives[] = {"jlha-l0-ym3-song", "jlha-l0-ym6-effects",
                                    "jlha-l0-ym6-exact-8193", "jlha-l0-ymt1-8v"};

std::vector<ymsample> render(YmMusic& m, yms32 samples)
{
    std::vector<ymsample> out(static_cast<size_t>(samples));
    m.compute(out.data(), samples);
    return out;
}

// The same song raw, archived by the independent archiver and archived by our packer loads to
// the same music and plays the same samples.
TEST(ArchivedSongs, LoadLikeTheirRawFiles)
{
    for (const char* name : songArchives) {
        const Bytes raw = fixture(std::string(name) + ".unpacked");
        std::unique_ptr<YmMusic> plain = load(raw);
        ASSERT_EQ(plain->isReady(), 1) << name << ": " << plain->getLastError();
        const std::vector<ymsample> expected = render(*plain, 4000);
        for (const Bytes& archive : {fixture(std::string(name) + ".lzh"), packed(raw)}) {
            std::unique_ptr<YmMusic> m = load(archive);
            EXPECT_EQ(m->isReady(), 1) << name;
            EXPECT_STREQ(m->getLastError(), "") << name;
            EXPECT_EQ(m->getSong().bufferSize, yms32(raw.size())) << name;
            EXPECT_EQ(m->getSong().songKind, plain->getSong().songKind) << name;
            EXPECT_EQ(m->getSong().frameCount, plain->getSong().frameCount) << name;
            EXPECT_STREQ(m->getSong().formatName, plain->getSong().formatName) << name;
            EXPECT_STREQ(m->getSong().title, plain->getSong().title) << name;
            EXPECT_TRUE(render(*m, 4000) == expected) << name;
        }
    }
}

// A load that fails in the unwrapping leaves the music empty, and a good load afterwards works.
TEST(ArchivedSongs, FailedUnwrapLeavesTheMusicEmpty)
{
    const Bytes raw = fixture("jlha-l0-ym6-effects.unpacked");
    Bytes damaged = packed(raw);
    damaged[24 + damaged[21] + 40] ^= 0x01;
    std::unique_ptr<YmMusic> m = load(raw);
    ASSERT_EQ(m->isReady(), 1);
    for (const Bytes& bad : {damaged, fixture("jlha-l1-lh5.lzh")}) {
        EXPECT_EQ(m->loadMemory(bad.data(), yms32(bad.size())), 0);
        EXPECT_EQ(m->isReady(), 0);
        EXPECT_EQ(m->getSong().fileBuffer, nullptr);
    }
    EXPECT_STREQ(m->getLastError(), "LHARC Header must be 0 !");
    const Bytes good = fixture("jlha-l0-ym6-effects.lzh");
    EXPECT_EQ(m->loadMemory(good.data(), yms32(good.size())), 1);
    EXPECT_STREQ(m->getLastError(), "");
}

} // namespace

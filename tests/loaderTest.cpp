// Loading from files and memory blocks: results, messages and the state a load leaves.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/loader.h"
#include "lh5/Lh5Packer.h"
#include "support/registerSongs.h"
#include "support/randomBytes.h"

namespace {

// A file of its own under the system's temporary folder, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(const std::vector<ymu8>& bytes)
    {
        char pattern[] = "/tmp/ymLoaderTestXXXXXX";
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        path_ = pattern;
        if (!bytes.empty()) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        }
        close(fd);
    }
    ~TempFile() { remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

RegisterSong drumSong()
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 5);
    song.drums = {{1, 2, 3, 4}};
    setFrameBytes(song, 0, {{0, 0x42}, {7, 0x3E}});
    return song;
}

void expectEmpty(const YmMusic& music)
{
    EXPECT_EQ(music.ready, 0);
    EXPECT_EQ(music.paused, 1);
    EXPECT_EQ(music.fileBuffer, nullptr);
    EXPECT_EQ(music.drums, nullptr);
    EXPECT_EQ(music.drumCount, 0);
    EXPECT_EQ(music.title, nullptr);
}

} // namespace

TEST(Loading, AFileAndTheSameBytesInMemoryLoadToTheSameSong)
{
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    TempFile file(bytes);
    auto fromFile = newMusic();
    ASSERT_EQ(fromFile->load(file.path()), 1) << fromFile->getLastError();
    auto fromMemory = newMusic();
    ASSERT_EQ(fromMemory->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    for (YmMusic* m : {fromFile.get(), fromMemory.get()}) {
        EXPECT_EQ(m->bufferSize, yms32(bytes.size()));
        EXPECT_EQ(m->songKind, songYm6);
        EXPECT_EQ(m->frameCount, 5);
        EXPECT_EQ(m->drumCount, 1);
        EXPECT_EQ(m->frameData[0], 0x42);
        EXPECT_STREQ(m->getLastError(), "");
    }
}

TEST(Loading, ASuccessfulLoadResetsTheChipAndPlaysAtOnce)
{
    auto music = newMusic();
    music->chip.setRegister(7, 0);
    music->chip.setRegister(0, 99);
    music->chip.startSid(0, 1000, 15);
    music->setLastError("previous failure");
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    EXPECT_STREQ(music->getLastError(), "");
    EXPECT_EQ(music->ready, 1);
    EXPECT_EQ(music->paused, 0);
    EXPECT_EQ(music->chip.getRegister(7), 255);
    EXPECT_EQ(music->chip.getRegister(0), 0);
    EXPECT_EQ(music->chip.voices[0].sidActive, 0);
    std::vector<ymsample> out(882);
    EXPECT_EQ(music->compute(out.data(), 882), 1);  // no play() needed
    EXPECT_EQ(music->framePos, 1);
    EXPECT_EQ(music->chip.getRegister(7), 0x3E);
}

TEST(Loading, TheCallersBlockIsCopied)
{
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    auto music = newMusic();
    ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    bytes.assign(bytes.size(), 0xEE);
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(music->frameData[0], 0x42);
    EXPECT_EQ(music->drums[0].data[3], 4);
}

struct FailedLoad {
    const char* what;
    yms32 (*attempt)(YmMusic& music);
    const char* message;
};

void PrintTo(const FailedLoad& c, std::ostream* os)
{
    *os << c.what;
}

class FailedLoads : public ::testing::TestWithParam<FailedLoad> {};

TEST_P(FailedLoads, LeaveTheMusicEmptyWithTheirMessage)
{
    // The music held a song before: a failed attempt releases it too.
    auto music = loadedMusic(drumSong());
    ASSERT_EQ(music->ready, 1);
    EXPECT_EQ(GetParam().attempt(*music), 0);
    EXPECT_STREQ(music->getLastError(), GetParam().message);
    expectEmpty(*music);
    std::vector<ymsample> out(100, 7);
    EXPECT_EQ(music->compute(out.data(), 100), 1);
    EXPECT_EQ(out, std::vector<ymsample>(100, 0));
}

const ymu8 someBytes[16] = {'Y', 'M', '6', '!'};

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedLoads,
    ::testing::Values(
        FailedLoad{"null file name", [](YmMusic& m) { return m.load(nullptr); },
                   "File not Found"},
        FailedLoad{"missing file",
                   [](YmMusic& m) { return m.load("/nonexistent/folder/song.ym"); },
                   "File not Found"},
        FailedLoad{"directory", [](YmMusic& m) { return m.load("/tmp"); }, "File not Found"},
        FailedLoad{"file of length 0",
                   [](YmMusic& m) {
                       TempFile empty({});
                       return m.load(empty.path());
                   },
                   "Unknow YM format !"},
        FailedLoad{"file with a refused tag",
                   [](YmMusic& m) {
                       TempFile ym4({'Y', 'M', '4', '!', 'T', 'u', 'R', 'b', 'I', 'n', 'E', '!'});
                       return m.load(ym4.path());
                   },
                   "No more YM4! support. Use YM5! format."},
        FailedLoad{"null block", [](YmMusic& m) { return m.loadMemory(nullptr, 100); },
                   "Invalid memory block !"},
        FailedLoad{"null block of size 0", [](YmMusic& m) { return m.loadMemory(nullptr, 0); },
                   "Invalid memory block !"},
        FailedLoad{"negative size", [](YmMusic& m) { return m.loadMemory(someBytes, -1); },
                   "Invalid memory block !"},
        FailedLoad{"block of size 0", [](YmMusic& m) { return m.loadMemory(someBytes, 0); },
                   "Unknow YM format !"},
        FailedLoad{"block too short for its check string",
                   [](YmMusic& m) { return m.loadMemory(someBytes, 8); },
                   "Not a valid YM format !"},
        FailedLoad{"block cut inside its header",
                   [](YmMusic& m) {
                       std::vector<ymu8> f = writeRegisterSong(drumSong());
                       return m.loadMemory(f.data(), 30);
                   },
                   "File is truncated !"}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Loading, ASuccessfulLoadAfterAFailedOneClearsTheMessage)
{
    auto music = newMusic();
    EXPECT_EQ(music->load("/nonexistent/song.ym"), 0);
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    EXPECT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    EXPECT_STREQ(music->getLastError(), "");
}

TEST(FileLength, GivesTheLengthAndKeepsThePosition)
{
    TempFile file(std::vector<ymu8>(1234, 9));
    FILE* f = fopen(file.path(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, 100, SEEK_SET), 0);
    EXPECT_EQ(fileLength(f), 1234);
    EXPECT_EQ(ftell(f), 100);
    fclose(f);
}

TEST(FileLength, AStreamThatCannotSeekHasNoLength)
{
    FILE* pipe = popen("true", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(fileLength(pipe), -1);
    pclose(pipe);
}

TEST(Loading, SongAfterSongEachHasExactlyItsOwnFrames)
{
    // A load may put its frames in the buffer of the song it replaces: nothing of that song
    // may show through, whatever the sizes and layouts that follow one another.
    struct Step {
        size_t frames;
        bool interleaved;
        bool archived;
    };
    const Step steps[] = {{1000, true, false}, {1000, true, true},   {600, true, false},
                          {1000, false, false}, {1000, true, false}, {100, true, true},
                          {2500, true, false}, {0, true, false},      {1000, true, false}};
    auto music = newMusic();
    ymu32 seed = 1;
    for (const Step& step : steps) {
        RegisterSong song = blankSong(RegisterFormat::ym6, step.frames);
        song.interleaved = step.interleaved;
        fillRandomBytes(song.frames, seed++);
        std::vector<ymu8> bytes = writeRegisterSong(song);
        if (step.archived)
            bytes = ym::Lh5Packer::packArchive(bytes.data(), bytes.size(), "song.ym");
        ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1) << step.frames;
        EXPECT_EQ(music->frameCount, yms32(step.frames));
        EXPECT_EQ(std::vector<ymu8>(music->frameData, music->frameData + song.frames.size()),
                  song.frames)
            << step.frames;
        EXPECT_EQ(music->spareFrames, nullptr);

        // A failed load in between leaves nothing behind either.
        const std::vector<ymu8> truncated(bytes.begin(), bytes.begin() + 30);
        EXPECT_EQ(music->loadMemory(truncated.data(), yms32(truncated.size())), 0);
        expectEmpty(*music);
        EXPECT_EQ(music->spareFrames, nullptr);
        ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    }
}

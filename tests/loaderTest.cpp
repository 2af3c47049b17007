// Loading from files and memory blocks: results, messages and the state a load leaves.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "formats/loader.h"
#include "lh5/Lh5Packer.h"
#include "support/registerSongs.h"
#include "support/randomBytes.h"

using namespace ym;

namespace {

// A file of its own under the system's temporary folder, removed at the end of the test.
class TempFile {
public:
    // Leaves a complete, closed file behind path(), so a load can open it by name straight away.
    // The checks are EXPECT ones because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit TempFile(const std::vector<ymu8>& bytes)
    {
        // mkstemp writes the unique name over the six X characters, so this must be a writable
        // array, and path_ can only be taken after the call.
        char pattern[] = "/tmp/ymLoaderTestXXXXXX";
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        path_ = pattern;
        // An empty vector still yields a file, of length 0, which the "file of length 0" case
        // relies on.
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

// The song shared by these tests. Its values are picked up again further down: 0x42 as the first
// frame byte, 0x3E in register 7 once frame 0 has played, and 4 as the last byte of its only drum.
RegisterSong drumSong()
{
    RegisterSong song = blankSong(RegisterFormat::ym6, 5);
    song.drums = {{1, 2, 3, 4}};
    setFrameBytes(song, 0, {{0, 0x42}, {7, 0x3E}});
    return song;
}

// The state after a failed load has released a song: not ready, paused, and no buffer, drums or
// title left. Duration is not checked here because a failed load keeps the earlier song's.
void expectEmpty(const YmMusic& music)
{
    EXPECT_EQ(music.isReady(), 0);
    EXPECT_EQ(music.isPaused(), 1);
    EXPECT_EQ(music.getSong().fileBuffer, nullptr);
    EXPECT_EQ(music.getSong().drums, nullptr);
    EXPECT_EQ(music.getSong().drumCount, 0);
    EXPECT_EQ(music.getSong().title, nullptr);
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
    // Both objects go through the same checks, so a difference between the two ways of loading
    // shows up as a failure in one of them.
    for (YmMusic* m : {fromFile.get(), fromMemory.get()}) {
        EXPECT_EQ(m->getSong().bufferSize, yms32(bytes.size()));
        EXPECT_EQ(m->getSong().songKind, songYm6);
        EXPECT_EQ(m->getSong().frameCount, 5);
        EXPECT_EQ(m->getSong().drumCount, 1);
        EXPECT_EQ(m->getSong().frameData[0], 0x42);
        EXPECT_STREQ(m->getLastError(), "");
    }
}

TEST(Loading, ASuccessfulLoadResetsTheChipAndPlaysAtOnce)
{
    // A song before it leaves registers 0 and 7 set and a SID running on channel A.
    RegisterSong before = blankSong(RegisterFormat::ym5, 2);
    setFrameBytes(before, 0, {{0, 99}, {1, 0x10}, {6, 0x20}, {7, 0}, {8, 15}, {13, 255}, {14, 100}});
    auto music = loadedMusic(before);
    // 882 samples are one frame at 50 Hz and 44,100 samples a second, just enough for frame 0 to
    // reach the chip.
    std::vector<ymsample> first(882);
    music->compute(first.data(), 882);
    ASSERT_EQ(music->getChip().getRegister(0), 99);
    ASSERT_EQ(music->getChip().snapshot().voices[0].sidActive, 1);
    // A failed attempt in between leaves its message and the chip as it was.
    ASSERT_EQ(music->loadMemory(nullptr, 0), 0);
    // With 99 still here after the failed attempt, the 0 read from register 0 below can only come
    // from the successful load.
    ASSERT_EQ(music->getChip().getRegister(0), 99);
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    EXPECT_STREQ(music->getLastError(), "");
    EXPECT_EQ(music->isReady(), 1);
    EXPECT_EQ(music->isPaused(), 0);
    // Read before compute() runs, since frame 0 of the new song writes 0x3E over the 255 that the
    // reset leaves.
    EXPECT_EQ(music->getChip().getRegister(7), 255);
    EXPECT_EQ(music->getChip().getRegister(0), 0);
    EXPECT_EQ(music->getChip().snapshot().voices[0].sidActive, 0);
    std::vector<ymsample> out(882);
    EXPECT_EQ(music->compute(out.data(), 882), 1);  // no play() needed
    // One frame's worth of samples moves the player from frame 0 to frame 1.
    EXPECT_EQ(music->getFramePlayer().position(), 1);
    EXPECT_EQ(music->getChip().getRegister(7), 0x3E);
}

TEST(Loading, TheCallersBlockIsCopied)
{
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    auto music = newMusic();
    ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    // Assigning the same size reuses the storage, so a pointer kept into this block would now read
    // 0xEE. The next two lines then ask for the memory itself to be given back.
    bytes.assign(bytes.size(), 0xEE);
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(music->getSong().frameData[0], 0x42);
    EXPECT_EQ(music->getSong().drums[0].data[3], 4);
}

// One refused input. The attempt is a plain function pointer, so its lambda cannot capture
// anything and has to build its files and blocks itself.
struct FailedLoad {
    const char* what;
    yms32 (*attempt)(YmMusic& music);
    const char* message;
};

// gtest finds this by its name and argument type and uses it to print the parameter, so a failure
// shows the case's text instead of raw bytes.
void PrintTo(const FailedLoad& c, std::ostream* os)
{
    *os << c.what;
}

class FailedLoads : public ::testing::TestWithParam<FailedLoad> {};

TEST_P(FailedLoads, LeaveTheMusicEmptyWithTheirMessage)
{
    // The music held a song before: a failed attempt releases it too.
    auto music = loadedMusic(drumSong());
    ASSERT_EQ(music->isReady(), 1);
    EXPECT_EQ(GetParam().attempt(*music), 0);
    EXPECT_STREQ(music->getLastError(), GetParam().message);
    expectEmpty(*music);
    // Filled with 7 so that the zeros expected below prove compute() wrote silence; an untouched
    // buffer would fail. The call returns 1 even though no song is loaded.
    std::vector<ymsample> out(100, 7);
    EXPECT_EQ(music->compute(out.data(), 100), 1);
    EXPECT_EQ(out, std::vector<ymsample>(100, 0));
}

// The elements after the tag are zero. Being at namespace scope, the array can be used by the
// lambdas below without a capture.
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
        FailedLoad{"device", [](YmMusic& m) { return m.load("/dev/zero"); }, "File not Found"},
        FailedLoad{"file of length 0",
                   [](YmMusic& m) {
                       // The local object lives until the return value has been computed, so the
                       // file exists during the load and is removed right after it.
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
                       // 30 bytes get past the tag and check string, unlike the 8 byte case above,
                       // and end before the header does.
                       std::vector<ymu8> f = writeRegisterSong(drumSong());
                       return m.loadMemory(f.data(), 30);
                   },
                   "File is truncated !"}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) {
        // gtest accepts only letters, digits and underscores in these names, and they must be
        // unique in the suite: "null file name" becomes null_file_name.
        std::string name;
        // The cast in the loop body matters because isalnum is undefined for negative char values.
        for (const char* p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Loading, AfterAFailedLoadTheCountsDurationAndSeekAnswerFromTheSongBefore)
{
    // A failed load releases the song's data (texts, frames) but keeps its description, so
    // that the interface's counts, duration, seekable and seek still answer from the song
    // before, though nothing plays. The refused file itself leaves nothing of itself: not even
    // a header it had read before the refusal (here a frame count and rate of its own).
    RegisterSong before = blankSong(RegisterFormat::ym6, 500);  // 10 s at 50 Hz
    const std::vector<ymu8> good = writeRegisterSong(before);
    RegisterSong other = blankSong(RegisterFormat::ym6, 100);
    // 100 frames at 25 Hz would last 4 s, so a value taken over from the refused header could not
    // pass for the 10 s expected below.
    other.frameRate = 25;
    std::vector<ymu8> refused = writeRegisterSong(other);
    refused.resize(refused.size() - 1);  // "File is truncated !" after its header was read
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "ymMusicLoad" : "ymMusicLoadMemory");
        // A new object for each way of loading, so the second pass owes nothing to the first.
        YmMusic* music = ymMusicCreate();
        ASSERT_EQ(ymMusicLoadMemory(music, good.data(), int32_t(good.size())), 1);
        TempFile file(refused);
        EXPECT_EQ(fromFile ? ymMusicLoad(music, file.path())
                           : ymMusicLoadMemory(music, refused.data(), int32_t(refused.size())),
                  0);
        EXPECT_STREQ(ymMusicGetLastError(music), "File is truncated !");
        YmMusicInfo info;
        ymMusicGetInfo(music, &info);
        // 500 frames / 50 Hz = 10 s, still the first song's length.
        EXPECT_EQ(info.durationMs, 10000u);
        EXPECT_EQ(info.durationSeconds, 10);
        EXPECT_EQ(info.title, nullptr);
        EXPECT_EQ(info.formatName, nullptr);
        EXPECT_EQ(ymMusicIsSeekable(music), 1);
        // 3000 ms lies inside the 10,000 ms kept from the earlier song, so the seek returns the
        // time it was given.
        EXPECT_EQ(ymMusicSeek(music, 3000), 3000u);
        std::vector<int16_t> out(1000, 7);
        EXPECT_EQ(ymMusicCompute(music, out.data(), 1000), 1);
        EXPECT_EQ(out, std::vector<int16_t>(1000, 0));
        ymMusicDestroy(music);
    }
}

TEST(Loading, AFifoWithoutWriterFailsAtOnceAndBlocksNoOtherCall)
{
    // Only regular files are opened; the file is read before the music's lock is taken.
    char folder[] = "/tmp/ymLoaderFifoXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/song.ym";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    YmMusic* music = ymMusicCreate();
    std::vector<ymu8> bytes = writeRegisterSong(drumSong());
    ASSERT_EQ(ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size())), 1);

    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the load
    // runs on its own thread where a wait can be timed.
    auto load = std::async(std::launch::async, [&] { return ymMusicLoad(music, fifo.c_str()); });
    // Runs alongside the load: were the music's lock held during a blocked open, these calls would
    // stall as well.
    auto pause = std::async(std::launch::async, [&] {
        for (int i = 0; i < 1000; i++)
            ymMusicPause(music);
        return true;
    });
    const bool loadReturned = load.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const bool pauseReturned = pause.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // A future from std::async waits for its thread when destroyed, so a stuck load would hang the
    // whole test. Opening the FIFO for reading and writing supplies the missing writer without
    // blocking on Linux, and closing it gives the reader its end of file.
    if (!loadReturned) {
        // Let the stuck reader go, so that the test can end.
        int writer = open(fifo.c_str(), O_RDWR);
        close(writer);
    }
    EXPECT_TRUE(loadReturned);
    EXPECT_TRUE(pauseReturned);
    // get() also waits for the load to finish, which has to happen before the music is destroyed.
    EXPECT_EQ(load.get(), 0);
    EXPECT_STREQ(ymMusicGetLastError(music), "File not Found");
    ymMusicDestroy(music);
    // rmdir removes only an empty folder, so the FIFO goes first.
    unlink(fifo.c_str());
    rmdir(folder);
}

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
    // Starting at 100 separates the right answers from near misses: the length must be 1234, not
    // the 1134 bytes remaining, and the position must return to 100, not 0.
    ASSERT_EQ(fseek(f, 100, SEEK_SET), 0);
    EXPECT_EQ(ym::fileLength(f), 1234);
    EXPECT_EQ(ftell(f), 100);
    fclose(f);
}

TEST(FileLength, AStreamThatCannotSeekHasNoLength)
{
    FILE* pipe = popen("true", "r");
    ASSERT_NE(pipe, nullptr);
    // -1 keeps "no length" apart from the 0 of an empty file.
    EXPECT_EQ(ym::fileLength(pipe), -1);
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
    // The order matters: equal sizes with and without an archive, a change of layout, shrinking
    // from 1000 to 600 frames, growing from 100 to 2500, and an empty song between two larger
    // ones.
    const Step steps[] = {{1000, true, false}, {1000, true, true},   {600, true, false},
                          {1000, false, false}, {1000, true, false}, {100, true, true},
                          {2500, true, false}, {0, true, false},      {1000, true, false}};
    auto music = newMusic();
    ymu32 seed = 1;
    for (const Step& step : steps) {
        RegisterSong song = blankSong(RegisterFormat::ym6, step.frames);
        song.interleaved = step.interleaved;
        // A new seed for each step gives each song different bytes, so frames left over from the
        // previous one would not match.
        fillRandomBytes(song.frames, seed++);
        std::vector<ymu8> bytes = writeRegisterSong(song);
        if (step.archived)
            bytes = ym::Lh5Packer::packArchive(bytes.data(), bytes.size(), "song.ym");
        ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1) << step.frames;
        EXPECT_EQ(music->getSong().frameCount, yms32(step.frames));
        EXPECT_EQ(std::vector<ymu8>(music->getSong().frameData, music->getSong().frameData + song.frames.size()),
                  song.frames)
            << step.frames;
        EXPECT_EQ(music->getSong().spareFrames.data(), nullptr) << "the spare frames buffer outlives no load";

        // A failed load in between leaves nothing behind either.
        const std::vector<ymu8> truncated(bytes.begin(), bytes.begin() + 30);
        EXPECT_EQ(music->loadMemory(truncated.data(), yms32(truncated.size())), 0);
        expectEmpty(*music);
        EXPECT_EQ(music->getSong().spareFrames.data(), nullptr);
        // Loads the song again after the failure, so that the next step replaces a loaded song and
        // not an empty one.
        ASSERT_EQ(music->loadMemory(bytes.data(), yms32(bytes.size())), 1);
    }
}

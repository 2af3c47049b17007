// The sound server against a scripted wave-output device.
//
// This program defines the wave-output functions itself, so the server links against them
// instead of the SDL device: every call is logged, the test decides when a queued buffer comes
// back, and opening and closing fail on request. malloc, calloc and free are wrapped at link time
// (tests/cmake/player.cmake) so that a buffer allocation can be made to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"
#include "platform/waveOut.h"
#include "sound/SoundServer.h"
#include "sound/serverMusic.h"

using namespace ym;

namespace {

// A hang guard for waits on the refill thread; never reached when the server works.
const auto hangGuard = std::chrono::seconds(10);

struct FakeDevice {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> log;
    std::deque<WAVEHDR*> queue;
    std::vector<std::vector<ymsample>> writtenData; // each buffer's samples as written
    std::vector<const void*> blocks;                // sample blocks, named 0, 1 in the order seen
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;
    WAVEFORMATEX format = {};
    UINT deviceId = 0;
    DWORD openFlags = 0;
    MMRESULT openResult = MMSYSERR_NOERROR;
    MMRESULT closeResult = MMSYSERR_NOERROR;
    bool open = false;
    int writes = 0;
    // Set to "open" or "close": that operation waits, before it does anything, until released.
    std::string holdAt;
    bool held = false; // an operation is waiting at holdAt

    // Called first by the held operations, without the lock.
    void gate(const std::string& operation)
    {
        std::unique_lock<std::mutex> hold(lock);
        if (holdAt != operation)
            return;
        held = true;
        changed.notify_all();
        changed.wait(hold, [&] { return holdAt != operation; });
        held = false;
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, hangGuard, [&] { return held; });
    }

    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        holdAt.clear();
        changed.notify_all();
    }

    void reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        log.clear();
        queue.clear();
        writtenData.clear();
        blocks.clear();
        callback = nullptr;
        instance = 0;
        openResult = MMSYSERR_NOERROR;
        closeResult = MMSYSERR_NOERROR;
        open = false;
        writes = 0;
        holdAt.clear();
    }

    // The name of the sample block at data (given it on first sight), and of a header's block.
    std::string name(const void* data)
    {
        size_t k = 0;
        while (k < blocks.size() && blocks[k] != data)
            k++;
        if (k == blocks.size())
            blocks.push_back(data);
        return std::to_string(k);
    }
    std::string name(const WAVEHDR* h) { return name(static_cast<const void*>(h->lpData)); }

    // The length of the first buffer written since the last reset.
    yms32 firstWriteBytes()
    {
        std::lock_guard<std::mutex> hold(lock);
        return writtenData.empty() ? 0 : yms32(writtenData.front().size() * 2);
    }

    void note(const std::string& event)
    {
        log.push_back(event);
        changed.notify_all();
    }

    std::vector<std::string> takeLog()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Hands the oldest queued buffer back, after overwriting its samples with a pattern that no
    // refill would leave (so a refill that leaves the buffer untouched shows).
    void completeOldest()
    {
        WAVEHDR* h;
        {
            std::lock_guard<std::mutex> hold(lock);
            ASSERT_FALSE(queue.empty());
            h = queue.front();
            queue.pop_front();
            ymsample* samples = reinterpret_cast<ymsample*>(h->lpData);
            for (DWORD i = 0; i < h->dwBufferLength / 2; ++i)
                samples[i] = 0x5555;
            h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        callback(reinterpret_cast<HWAVEOUT>(this), WOM_DONE, instance, reinterpret_cast<DWORD_PTR>(h), 0);
    }

    bool waitForWrites(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, hangGuard, [&] { return writes >= count; });
    }
};

FakeDevice fake;

// Link-time seam for malloc (and calloc, which the compiler may make of malloc and a zero fill):
// failAfter = n lets n more calls succeed and fails the next one.
std::atomic<int> mallocFailAfter{-1};
std::atomic<int> freesSeen{0};

} // namespace

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* p);

static bool allocationFails()
{
    int left = mallocFailAfter.load();
    if (left < 0)
        return false;
    mallocFailAfter.store(left - 1);
    return left == 0;
}

void* __wrap_malloc(size_t size)
{
    return allocationFails() ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    return allocationFails() ? nullptr : __real_calloc(count, size);
}

void __wrap_free(void* p)
{
    if (p)
        ++freesSeen;
    __real_free(p);
}

} // extern "C"

// The wave-output functions, in place of the platform's.
namespace ym {

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags)
{
    fake.gate("open");
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.note("open");
    fake.deviceId = deviceId;
    fake.format = *format;
    fake.openFlags = flags;
    fake.blocks.clear();
    if (fake.openResult != MMSYSERR_NOERROR)
        return fake.openResult;
    fake.callback = reinterpret_cast<WaveOutProc>(callback);
    fake.instance = instance;
    fake.open = true;
    *device = reinterpret_cast<HWAVEOUT>(&fake);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT, WAVEHDR* h, UINT size)
{
    std::lock_guard<std::mutex> hold(fake.lock);
    EXPECT_EQ(size, sizeof(WAVEHDR));
    fake.note("prepare " + fake.name(h));
    h->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT, WAVEHDR* h, UINT)
{
    std::lock_guard<std::mutex> hold(fake.lock);
    EXPECT_TRUE(h->dwFlags & WHDR_PREPARED);
    const ymsample* samples = reinterpret_cast<const ymsample*>(h->lpData);
    fake.writtenData.emplace_back(samples, samples + h->dwBufferLength / 2);
    h->dwFlags = (h->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    fake.queue.push_back(h);
    ++fake.writes;
    fake.note("write " + fake.name(h) + " " + std::to_string(h->dwBufferLength));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT, WAVEHDR* h, UINT)
{
    std::lock_guard<std::mutex> hold(fake.lock);
    EXPECT_FALSE(h->dwFlags & WHDR_INQUEUE) << "unprepared while queued";
    fake.note("unprepare " + fake.name(h));
    h->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT)
{
    std::vector<WAVEHDR*> back;
    {
        std::lock_guard<std::mutex> hold(fake.lock);
        fake.note("reset");
        for (WAVEHDR* h : fake.queue) {
            h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            back.push_back(h);
        }
        fake.queue.clear();
    }
    for (WAVEHDR* h : back)
        fake.callback(reinterpret_cast<HWAVEOUT>(&fake), WOM_DONE, fake.instance, reinterpret_cast<DWORD_PTR>(h), 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT)
{
    fake.gate("close");
    std::lock_guard<std::mutex> hold(fake.lock);
    EXPECT_TRUE(fake.queue.empty()) << "closed with buffers queued";
    fake.note("close");
    fake.open = false;
    return fake.closeResult;
}

} // namespace ym

namespace {

using Log = std::vector<std::string>;

// A fill function that logs which buffer it fills and writes the number of the fill into every
// sample, so each queued buffer shows which fill made it; or, while fillInstead is set, that
// function's fill.
std::atomic<int> fillCount{0};
std::atomic<SoundFillFunction> fillInstead{nullptr};

void numberedFill(ymsample* buffer, yms32 bytes)
{
    if (SoundFillFunction other = fillInstead.load()) {
        other(buffer, bytes);
        return;
    }
    int n = ++fillCount;
    {
        std::lock_guard<std::mutex> hold(fake.lock);
        fake.note("fill " + fake.name(static_cast<const void*>(buffer)) + " " + std::to_string(bytes));
    }
    for (yms32 i = 0; i < bytes / 2; ++i)
        buffer[i] = ymsample(n);
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.reset();
        fillCount = 0;
        fillInstead = nullptr;
    }
    void TearDown() override { server.stop(); }

    SoundServer server;
};

TEST_F(SoundServerTest, StartOpensTheDefaultDeviceAndQueuesBothBuffersInOrder)
{
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    EXPECT_TRUE(server.running());
    EXPECT_EQ(fake.firstWriteBytes(), 22050);
    EXPECT_EQ(fake.deviceId, WAVE_MAPPER);
    EXPECT_EQ(fake.openFlags, DWORD(CALLBACK_FUNCTION));
    EXPECT_EQ(fake.instance, reinterpret_cast<DWORD_PTR>(&server));
    const WAVEFORMATEX& f = fake.format;
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_EQ(fake.takeLog(), (Log{"open", "fill 0 22050", "prepare 0", "write 0 22050", "fill 1 22050",
                                   "prepare 1", "write 1 22050"}));
}

TEST_F(SoundServerTest, RefillsAlternateFromBufferZeroEachAfterItsBufferCameBack)
{
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    fake.takeLog();
    for (int round = 0; round < 4; ++round) {
        fake.completeOldest();
        ASSERT_TRUE(fake.waitForWrites(3 + round));
    }
    EXPECT_EQ(fake.takeLog(), (Log{"unprepare 0", "fill 0 22050", "prepare 0", "write 0 22050",
                                   "unprepare 1", "fill 1 22050", "prepare 1", "write 1 22050",
                                   "unprepare 0", "fill 0 22050", "prepare 0", "write 0 22050",
                                   "unprepare 1", "fill 1 22050", "prepare 1", "write 1 22050"}));
    // Each write carries the fill made just before it, in order.
    std::lock_guard<std::mutex> hold(fake.lock);
    ASSERT_EQ(fake.writtenData.size(), 6u);
    for (size_t i = 0; i < fake.writtenData.size(); ++i) {
        ASSERT_EQ(fake.writtenData[i].size(), 11025u);
        EXPECT_EQ(fake.writtenData[i].front(), ymsample(i + 1));
        EXPECT_EQ(fake.writtenData[i].back(), ymsample(i + 1));
    }
}

TEST_F(SoundServerTest, BufferLengthIsHalfOfTheTotalInWholeSamples)
{
    struct Case {
        yms32 totalMs;
        yms32 bufferBytes; // 0: refused
    };
    const Case cases[] = {
        {500, 22050}, {1000, 44100}, {1, 44},
        {10, 440},   // 441 samples for both: cut to 220 whole samples each
        {0, 0}, {-500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalMs);
        fake.reset();
        yms32 started = server.start(numberedFill, c.totalMs);
        EXPECT_EQ(started, c.bufferBytes ? 1 : 0);
        if (started) {
            EXPECT_EQ(fake.firstWriteBytes(), c.bufferBytes);
        } else {
            EXPECT_EQ(fake.takeLog(), Log{});
        }
        server.stop();
    }
}

TEST_F(SoundServerTest, StopResetsUnpreparesFreesAndClosesInOrderAndReturnsTheCloseResult)
{
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    fake.takeLog();
    fake.closeResult = MMSYSERR_INVALHANDLE;
    int freesBefore = freesSeen;
    EXPECT_EQ(server.stop(), MMRESULT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(freesSeen - freesBefore, 2);
    EXPECT_FALSE(server.running());
    // The buffers the reset hands back are not refilled.
    EXPECT_EQ(fake.takeLog(), (Log{"reset", "unprepare 0", "unprepare 1", "close"}));

    // A stopped server: stop touches nothing.
    EXPECT_EQ(server.stop(), 0u);
    EXPECT_EQ(fake.takeLog(), Log{});
}

TEST_F(SoundServerTest, StopWaitsForARefillUnderWay)
{
    static std::mutex gateLock;
    static std::condition_variable gate;
    static bool inFill, mayLeave, leftFill;
    inFill = mayLeave = leftFill = false;
    struct Blocking {
        static void fill(ymsample* buffer, yms32 bytes)
        {
            std::unique_lock<std::mutex> hold(gateLock);
            inFill = true;
            gate.notify_all();
            gate.wait(hold, [] { return mayLeave; });
            std::memset(buffer, 0, size_t(bytes));
            leftFill = true;
        }
    };
    // Started with a fill that returns at once; the blocking one is swapped in for the refill.
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    fillInstead = Blocking::fill;
    fake.takeLog();
    fake.completeOldest();
    {
        std::unique_lock<std::mutex> hold(gateLock);
        ASSERT_TRUE(gate.wait_for(hold, hangGuard, [] { return inFill; }));
    }

    std::atomic<bool> stopReturned{false};
    bool fillDoneWhenStopReturned = false;
    std::thread stopper([&] {
        server.stop();
        std::lock_guard<std::mutex> hold(gateLock);
        fillDoneWhenStopReturned = leftFill;
        stopReturned = true;
    });
    // Once stop has begun the server no longer counts as running; from then on a faulty stop
    // would return at once, well inside a short wait.
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    while (server.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(server.running());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopReturned);
    {
        std::lock_guard<std::mutex> hold(gateLock);
        mayLeave = true;
    }
    gate.notify_all();
    stopper.join();
    EXPECT_TRUE(fillDoneWhenStopReturned);
    // The refill under way is queued, then the device steps follow it.
    EXPECT_EQ(fake.takeLog(), (Log{"unprepare 0", "prepare 0", "write 0 22050", "reset", "unprepare 0",
                                   "unprepare 1", "close"}));
}

TEST_F(SoundServerTest, AServerDestroyedWhileRunningStopsFirst)
{
    {
        SoundServer running;
        fake.reset();
        ASSERT_EQ(running.start(numberedFill, 500), 1);
        fake.takeLog();
    }
    EXPECT_EQ(fake.takeLog(), (Log{"reset", "unprepare 0", "unprepare 1", "close"}));
    fake.reset();
}

TEST_F(SoundServerTest, FailedStartsLeaveTheServerStoppedWithNothingHeld)
{
    struct Case {
        const char* what;
        MMRESULT openResult;
        int mallocFailAfter; // -1: no failure
        Log log;
        int frees;
    };
    const Case cases[] = {
        {"no device", MMSYSERR_NODRIVER, -1, {"open"}, 0},
        {"first buffer", MMSYSERR_NOERROR, 0, {"open", "close"}, 0},
        {"second buffer", MMSYSERR_NOERROR, 1, {"open", "close"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.reset();
        fake.openResult = c.openResult;
        int freesBefore = freesSeen;
        mallocFailAfter = c.mallocFailAfter;
        EXPECT_EQ(server.start(numberedFill, 500), 0);
        mallocFailAfter = -1;
        EXPECT_EQ(freesSeen - freesBefore, c.frees);
        EXPECT_FALSE(server.running());
        EXPECT_EQ(fillCount, 0);
        EXPECT_EQ(server.stop(), 0u);
        EXPECT_EQ(fake.takeLog(), c.log);
    }
    // The server starts normally afterwards.
    fake.reset();
    EXPECT_EQ(server.start(numberedFill, 500), 1);
}

TEST_F(SoundServerTest, ASecondStartIsRefusedAndLeavesTheRunningServerAlone)
{
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    fake.takeLog();
    EXPECT_EQ(server.start(numberedFill, 1000), 0);
    EXPECT_TRUE(server.running());
    EXPECT_EQ(fake.takeLog(), Log{});
    // The buffers it refills are still the first start's.
    fake.completeOldest();
    ASSERT_TRUE(fake.waitForWrites(3));
    EXPECT_EQ(fake.writtenData.back().size(), 22050u / 2);
}

TEST_F(SoundServerTest, CallbackRefillsOnlyForWomDoneWithAServer)
{
    ASSERT_EQ(server.start(numberedFill, 500), 1);
    fake.takeLog();
    SoundServer::deviceCallback(nullptr, WOM_OPEN, reinterpret_cast<DWORD_PTR>(&server), 0, 0);
    SoundServer::deviceCallback(nullptr, WOM_CLOSE, reinterpret_cast<DWORD_PTR>(&server), 0, 0);
    SoundServer::deviceCallback(nullptr, WOM_DONE, 0, 0, 0);
    // A real WOM_DONE after them is the first to refill, and the only one.
    fake.completeOldest();
    ASSERT_TRUE(fake.waitForWrites(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // room for a wrong second refill
    EXPECT_EQ(fake.takeLog(), (Log{"unprepare 0", "fill 0 22050", "prepare 0", "write 0 22050"}));
}

// Through the interface, on the process's server.
class SoundServerApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.reset();
        music = ymMusicCreate();
        reference = ymMusicCreate();
        ASSERT_TRUE(music && reference);
        for (YmMusic* m : {music, reference}) {
            ASSERT_EQ(ymMusicLoadMemory(m, embeddedSong, embeddedSongSize), 1);
            ymMusicSetLoopMode(m, 1);
        }
    }
    void TearDown() override
    {
        ymMusicSoundServerStop(music);
        ymMusicDestroy(music);
        ymMusicDestroy(reference);
    }

    YmMusic* music = nullptr;
    YmMusic* reference = nullptr;
};

TEST_F(SoundServerApiTest, NullMusicIsRefusedWithoutOpeningADevice)
{
    EXPECT_EQ(ymMusicSoundServerStart(nullptr), 0);
    EXPECT_EQ(fake.takeLog(), Log{});
}

TEST_F(SoundServerApiTest, FirstHalfSecondIsSilentThenEachRefillCarriesTheNextSamples)
{
    ASSERT_EQ(ymMusicSoundServerStart(music), 1);
    EXPECT_EQ(serverMusic.load(), music);
    ymMusicPlay(music);
    const int refills = 4;
    for (int i = 0; i < refills; ++i) {
        fake.completeOldest();
        ASSERT_TRUE(fake.waitForWrites(3 + i));
    }
    std::lock_guard<std::mutex> hold(fake.lock);
    ASSERT_EQ(fake.writtenData.size(), size_t(2 + refills));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fake.writtenData[i], std::vector<ymsample>(11025, 0)) << "buffer " << i;
    std::vector<ymsample> expected(11025);
    for (int i = 2; i < 2 + refills; ++i) {
        ymMusicCompute(reference, expected.data(), 11025);
        EXPECT_EQ(fake.writtenData[i], expected) << "refill " << i - 1;
    }
}

TEST_F(SoundServerApiTest, StopDetachesAndStopsTheMusicAndASecondStopTouchesNothing)
{
    ASSERT_EQ(ymMusicSoundServerStart(music), 1);
    ymMusicPlay(music);
    fake.takeLog();
    fake.closeResult = WAVERR_STILLPLAYING;
    EXPECT_EQ(ymMusicSoundServerStop(music), int32_t(WAVERR_STILLPLAYING));
    EXPECT_EQ(serverMusic.load(), nullptr);
    EXPECT_EQ(fake.takeLog(), (Log{"reset", "unprepare 0", "unprepare 1", "close"}));
    // Stopped: the music is paused and renders silence.
    std::vector<ymsample> samples(1000, 0x5555);
    ymMusicCompute(music, samples.data(), 1000);
    EXPECT_EQ(samples, std::vector<ymsample>(1000, 0));

    EXPECT_EQ(ymMusicSoundServerStop(music), 0);
    EXPECT_EQ(fake.takeLog(), Log{});
}

TEST_F(SoundServerApiTest, ARefillAfterTheMusicIsDetachedLeavesTheBufferUntouched)
{
    ASSERT_EQ(ymMusicSoundServerStart(music), 1);
    serverMusic.store(nullptr); // what stop does first
    fake.completeOldest();
    ASSERT_TRUE(fake.waitForWrites(3));
    std::lock_guard<std::mutex> hold(fake.lock);
    EXPECT_EQ(fake.writtenData[2], std::vector<ymsample>(11025, 0x5555));
}

TEST_F(SoundServerApiTest, ASecondStartIsRefusedAndKeepsTheFirstMusic)
{
    ASSERT_EQ(ymMusicSoundServerStart(music), 1);
    EXPECT_EQ(ymMusicSoundServerStart(reference), 0);
    EXPECT_EQ(serverMusic.load(), music);
}

// Start and stop from two threads at once: the second call arrives while the first is held in
// the device's open or close, and must wait for the first to finish before it does anything.
TEST_F(SoundServerApiTest, StartAndStopFromTwoThreadsRunOneAfterTheOther)
{
    struct Case {
        const char* what;
        bool startedBefore; // the server runs when the first call is made
        bool firstStarts;   // the first call is a start (else a stop)
        bool secondStarts;
        const char* holdAt;
        int32_t firstResult, secondResult;
        Log log;
    };
    const Case cases[] = {
        {"a start waits for a stop under way", true, false, true, "close", int32_t(WAVERR_STILLPLAYING), 1,
         {"reset", "unprepare 0", "unprepare 1", "close", "open", "prepare 0", "write 0 22050", "prepare 1",
          "write 1 22050"}},
        {"a stop waits for a start under way", false, true, false, "open", 1, int32_t(WAVERR_STILLPLAYING),
         {"open", "prepare 0", "write 0 22050", "prepare 1", "write 1 22050", "reset", "unprepare 0",
          "unprepare 1", "close"}},
        {"a second start waits and is refused", false, true, true, "open", 1, 0,
         {"open", "prepare 0", "write 0 22050", "prepare 1", "write 1 22050"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.startedBefore) {
            ASSERT_EQ(ymMusicSoundServerStart(music), 1);
        }
        fake.takeLog();
        {
            std::lock_guard<std::mutex> hold(fake.lock);
            fake.closeResult = WAVERR_STILLPLAYING; // tells a stop that closed from one that did not
            fake.holdAt = c.holdAt;
        }
        auto call = [this](bool start) {
            return start ? ymMusicSoundServerStart(music) : ymMusicSoundServerStop(music);
        };
        int32_t firstResult = -1, secondResult = -1;
        std::atomic<bool> secondCalling{false}, secondReturned{false};
        std::thread first([&] { firstResult = call(c.firstStarts); });
        ASSERT_TRUE(fake.waitUntilHeld());
        std::thread second([&] {
            secondCalling = true;
            secondResult = call(c.secondStarts);
            secondReturned = true;
        });
        // Once the second thread is making its call, one that does not wait returns well
        // inside a short wait.
        while (!secondCalling)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(secondReturned);
        fake.release();
        first.join();
        second.join();
        EXPECT_EQ(firstResult, c.firstResult);
        EXPECT_EQ(secondResult, c.secondResult);
        EXPECT_EQ(fake.takeLog(), c.log);
        EXPECT_EQ(serverMusic.load(), soundServer.running() ? music : nullptr);
        ymMusicSoundServerStop(music);
        fake.reset();
    }
}

} // namespace

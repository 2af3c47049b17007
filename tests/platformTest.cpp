// The platform layer off Windows: wave output over SDL's disk audio driver, and the text
// conversion of the message box.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/utf16.h"
#include "platform/waveOut.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

struct DoneLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<const WAVEHDR*> done;
    std::vector<std::thread::id> threads;
    std::vector<UINT> otherMessages;

    static void CALLBACK callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        DoneLog* log = reinterpret_cast<DoneLog*>(instance);
        std::lock_guard<std::mutex> hold(log->lock);
        if (message == WOM_DONE) {
            log->done.push_back(reinterpret_cast<const WAVEHDR*>(param1));
            log->threads.push_back(std::this_thread::get_id());
        } else {
            log->otherMessages.push_back(message);
        }
        log->changed.notify_all();
    }

    void reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        done.clear();
        threads.clear();
        otherMessages.clear();
    }

    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), [&] { return done.size() >= count; });
    }
};

WAVEFORMATEX monoFormat()
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 44100;
    f.nAvgBytesPerSec = 88200;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 16;
    return f;
}

class SdlWaveOutTest : public ::testing::Test {
protected:
    void TearDown() override { std::remove(diskFile.c_str()); }
    void SetUp() override
    {
        // CTest runs the cases in parallel processes: one file each.
        diskFile = ::testing::TempDir() + "sdlWaveOut-" + std::to_string(getpid()) + ".raw";
        std::remove(diskFile.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    }

    MMRESULT open(HWAVEOUT* device, const WAVEFORMATEX& format)
    {
        return waveOutOpen(device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&DoneLog::callback),
                           reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION);
    }

    void playThreeThenOneAgain(struct Buffers& b, std::vector<ymsample>& stream);

    std::string diskFile;
    DoneLog log;
};

// Three buffers of distinct samples, 1000, 2000 and 3000 samples long: longer and shorter than
// one SDL chunk, so buffers end both inside and at the edge of a chunk.
struct Buffers {
    Buffers()
    {
        const size_t lengths[3] = {1000, 2000, 3000};
        for (int b = 0; b < 3; ++b) {
            for (size_t i = 0; i < lengths[b]; ++i)
                samples[b].push_back(ymsample((b + 1) * 10000 + int(i % 5000)));
            headers[b] = {};
            headers[b].lpData = reinterpret_cast<LPSTR>(samples[b].data());
            headers[b].dwBufferLength = DWORD(samples[b].size() * 2);
        }
    }
    std::vector<ymsample> samples[3];
    WAVEHDR headers[3];
};

// Plays the three buffers, lets the queue run dry, writes the first again and returns the whole
// stream the device was given.
void SdlWaveOutTest::playThreeThenOneAgain(Buffers& b, std::vector<ymsample>& stream)
{
    HWAVEOUT device = nullptr;
    ASSERT_EQ(open(&device, monoFormat()), MMSYSERR_NOERROR);
    for (WAVEHDR& h : b.headers) {
        ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
        EXPECT_TRUE(h.dwFlags & WHDR_PREPARED);
    }
    for (WAVEHDR& h : b.headers)
        ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.waitFor(3));
    {
        std::lock_guard<std::mutex> hold(log.lock);
        EXPECT_EQ(log.done, (std::vector<const WAVEHDR*>{&b.headers[0], &b.headers[1], &b.headers[2]}));
        for (std::thread::id id : log.threads)
            EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_TRUE(log.otherMessages.empty());
    }
    for (WAVEHDR& h : b.headers) {
        EXPECT_TRUE(h.dwFlags & WHDR_DONE);
        EXPECT_FALSE(h.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    }
    // Written again after the queue ran dry: heard after some silence.
    ASSERT_EQ(waveOutPrepareHeader(device, &b.headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &b.headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.waitFor(4));
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutUnprepareHeader(device, &b.headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);

    std::vector<ymu8> bytes = readFileBytes(diskFile);
    ASSERT_EQ(bytes.size() % 2, 0u);
    stream.resize(bytes.size() / 2);
    std::memcpy(stream.data(), bytes.data(), bytes.size());
}

TEST_F(SdlWaveOutTest, PlaysTheQueuedBuffersExactlyInOrderThenSilenceAndReportsEachOnTheAudioThread)
{
    // SDL opens every device paused and its thread writes silence of its own until the layer
    // unpauses it, a moment after the open. On a crowded machine that thread can get a chunk in
    // first, which shows as zeros ahead of buffer 0 (whose first sample is not 0). The layer adds
    // nothing there itself, so one of a few runs must give the exact stream.
    Buffers b;
    std::vector<ymsample> stream;
    for (int attempt = 0; attempt < 4; ++attempt) {
        log.reset();
        std::remove(diskFile.c_str());
        for (WAVEHDR& h : b.headers)
            h.dwFlags = 0;
        playThreeThenOneAgain(b, stream);
        if (HasFatalFailure())
            return;
        if (!stream.empty() && stream[0] != 0)
            break;
    }
    std::vector<ymsample> expected;
    for (const auto& s : b.samples)
        expected.insert(expected.end(), s.begin(), s.end());
    ASSERT_GE(stream.size(), expected.size() + b.samples[0].size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin())) << "the stream begins with the buffers";
    // Then silence, then the buffer written again, then silence to the end.
    size_t at = expected.size();
    while (at < stream.size() && stream[at] == 0)
        ++at;
    ASSERT_LE(at + b.samples[0].size(), stream.size());
    EXPECT_TRUE(std::equal(b.samples[0].begin(), b.samples[0].end(), stream.begin() + long(at)));
    for (size_t i = at + b.samples[0].size(); i < stream.size(); ++i)
        ASSERT_EQ(stream[i], 0) << "at sample " << i;
}

TEST_F(SdlWaveOutTest, ResetHandsBackEveryQueuedBufferAndCloseThenSucceeds)
{
    HWAVEOUT device = nullptr;
    // The disk driver plays in real time, so all three are still queued when the reset comes.
    ASSERT_EQ(open(&device, monoFormat()), MMSYSERR_NOERROR);
    Buffers b;
    std::vector<ymsample> longSamples(44100, 7);
    b.headers[0].lpData = reinterpret_cast<LPSTR>(longSamples.data());
    b.headers[0].dwBufferLength = DWORD(longSamples.size() * 2); // one second
    for (WAVEHDR& h : b.headers) {
        ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutUnprepareHeader(device, &b.headers[2], sizeof(WAVEHDR)), MMRESULT(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutClose(device), MMRESULT(WAVERR_STILLPLAYING));
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    {
        std::lock_guard<std::mutex> hold(log.lock);
        EXPECT_EQ(log.done, (std::vector<const WAVEHDR*>{&b.headers[0], &b.headers[1], &b.headers[2]}));
    }
    for (WAVEHDR& h : b.headers)
        EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(SdlWaveOutTest, RefusesWhatItCannotPlay)
{
    HWAVEOUT device = nullptr;
    WAVEFORMATEX eightBit = monoFormat();
    eightBit.wBitsPerSample = 8;
    eightBit.nBlockAlign = 1;
    EXPECT_EQ(open(&device, eightBit), MMRESULT(WAVERR_BADFORMAT));

    // No device can be opened: the disk driver cannot create its file.
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-directory/out.raw", 1);
    EXPECT_EQ(open(&device, monoFormat()), MMRESULT(MMSYSERR_NODRIVER));
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(open(&device, monoFormat()), MMRESULT(MMSYSERR_NODRIVER));

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    ASSERT_EQ(open(&device, monoFormat()), MMSYSERR_NOERROR);
    std::vector<ymsample> samples(100);
    WAVEHDR h = {};
    h.lpData = reinterpret_cast<LPSTR>(samples.data());
    h.dwBufferLength = 200;
    EXPECT_EQ(waveOutWrite(device, &h, sizeof h), MMRESULT(WAVERR_UNPREPARED));
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    std::lock_guard<std::mutex> hold(log.lock);
    EXPECT_TRUE(log.done.empty());
}

TEST(Utf16ToUtf8, ConvertsEveryRangeAndReplacesLoneSurrogates)
{
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"play YM", "play YM"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},                  // two bytes
        {u"\u266a", "\xe2\x99\xaa"},                              // three bytes
        {u"\U0001F3B5", "\xf0\x9f\x8e\xb5"},                      // surrogate pair: four bytes
        {std::u16string(1, char16_t(0xd83c)) + u"a", "\xef\xbf\xbd" "a"}, // lone high
        {std::u16string(1, char16_t(0xdfb5)), "\xef\xbf\xbd"},    // lone low
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.in.c_str()), c.out);
    EXPECT_EQ(utf16ToUtf8(nullptr), "");
}

} // namespace

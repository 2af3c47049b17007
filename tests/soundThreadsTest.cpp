// The sound server playing a song on a real device (SDL's disk driver) while another thread
// works the playback controls. Built with ThreadSanitizer (scripts/ci.d/), any data race between
// the refill thread, the audio thread and the caller's thread is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"
#include "support/testPaths.h"

namespace {

TEST(SoundServerThreads, ControlsWhileTheServerPlays)
{
    std::string diskFile = ::testing::TempDir() + "soundThreads-" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    // 5 ms per chunk of 1024 samples instead of 23: refills come about every 54 ms.
    setenv("SDL_DISKAUDIODELAY", "5", 1);

    YmMusic* music = ymMusicCreate();
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(ymMusicLoadMemory(music, embeddedSong, embeddedSongSize), 1) << ymMusicGetLastError(music);
    ymMusicSetLoopMode(music, 1);
    ASSERT_EQ(ymMusicSoundServerStart(music), 1);
    ymMusicPlay(music);

    // The controls go round until the device has taken far more than the two first buffers, so
    // that they run across many refills (and at least 600 times).
    constexpr size_t enough = 10 * 22050;
    auto streamed = [&diskFile] {
        struct stat st;
        return stat(diskFile.c_str(), &st) == 0 ? size_t(st.st_size) : size_t(0);
    };
    std::thread controls([music, &streamed] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < 600 || (streamed() <= enough && std::chrono::steady_clock::now() < deadline);
             ++i) {
            switch (i % 8) {
            case 0: ymMusicPause(music); break;
            case 1: ymMusicPlay(music); break;
            case 2: ymMusicSeek(music, ymu32(i) * 997 % 60000); break;
            case 3: ymMusicSetLoopMode(music, i & 16); break;
            case 4: ymMusicStop(music); ymMusicPlay(music); break;
            case 5: ymMusicRestart(music); break;
            case 6: ymMusicSetLowpassFiler(music, i & 32); break;
            case 7: (void)ymMusicGetPos(music); (void)ymMusicGetRegister(music, i % 14); break;
            }
            std::this_thread::yield();
        }
    });
    controls.join();
    EXPECT_EQ(ymMusicSoundServerStop(music), 0);
    ymMusicDestroy(music);

    EXPECT_GT(readFileBytes(diskFile).size(), enough);
    std::remove(diskFile.c_str());
}

// Starts and stops of the process's one server from several threads at once, each thread with
// a music of its own: one thread stops while others start, with SDL's audio thread reading the
// buffers. Every start is either refused or gives a running server, every stop closes cleanly,
// and the server starts again afterwards. The sanitizer builds report any read of a freed buffer
// and any race on the server's state.
TEST(SoundServerThreads, StartsAndStopsFromSeveralThreadsAtOnce)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int threads = 4, rounds = 12;
    std::vector<YmMusic*> musics;
    for (int i = 0; i < threads; ++i) {
        musics.push_back(ymMusicCreate());
        ASSERT_NE(musics.back(), nullptr);
        ASSERT_EQ(ymMusicLoadMemory(musics.back(), embeddedSong, embeddedSongSize), 1);
    }
    std::atomic<int> started{0}, badStops{0}, ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // All threads set off together, so that their calls overlap.
            ++ready;
            while (ready < threads)
                std::this_thread::yield();
            for (int i = 0; i < rounds; ++i) {
                // Thread 0 only stops; the others start, and every other round stop again.
                if (t != 0 && ymMusicSoundServerStart(musics[size_t(t)]) == 1)
                    ++started;
                if ((t == 0 || i % 2) && ymMusicSoundServerStop(musics[size_t(t)]) != 0)
                    ++badStops;
                std::this_thread::yield();
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_GT(started, 0);
    EXPECT_EQ(badStops, 0);
    EXPECT_EQ(ymMusicSoundServerStop(musics[0]), 0);
    // No device was left open: the server starts and stops as before.
    EXPECT_EQ(ymMusicSoundServerStart(musics[0]), 1);
    EXPECT_EQ(ymMusicSoundServerStop(musics[0]), 0);
    for (YmMusic* m : musics)
        ymMusicDestroy(m);
}

} // namespace

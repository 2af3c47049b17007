// Every allocation of a load made to fail in turn: the load is refused with an allocation
// message, nothing leaks, and the music loads a good song afterwards.
//
// malloc, calloc and realloc are wrapped at link time (tests/cmake/allocation.cmake) and the
// program's operator new and delete go through the wrappers, so that every allocation the
// engine makes, in C or C++, is counted while a load runs. No malloc is defined here: the
// sanitizers' own stays in place, and in the asan build LeakSanitizer checks each case. Only
// the interface is used, so the test holds however the load is built inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/ymMusic.h"
#include "support/songKinds.h"

using namespace ym;

namespace {

// While armed, allocations are counted and the one numbered failAt (from 1) is refused.
bool armed = false;
long counted = 0;
long failAt = 0;

bool refuseThisAllocation()
{
    return armed && ++counted == failAt;
}

} // namespace

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);

void* __wrap_malloc(size_t size)
{
    return refuseThisAllocation() ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    return refuseThisAllocation() ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* p, size_t size)
{
    return refuseThisAllocation() ? nullptr : __real_realloc(p, size);
}

} // extern "C"

void* operator new(size_t size)
{
    if (void* p = __wrap_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return __wrap_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return __wrap_malloc(size ? size : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// What a load says when an allocation fails (the README's table).
bool isAllocationMessage(const std::string& message)
{
    return message == "MALLOC Error" || message == "MALLOC Failed !"
           || message == "Malloc error in deInterleave()\n" || message == "Malloc error in deInterleaveTracker()";
}

enum class Start { emptyMusic, musicWithASong, fileIntoAMusicWithASong };

struct Attempt {
    int32_t result;
    std::string message;
    long allocations; // counted during the load
};

// One load of song into a fresh music as start says, with allocation failAtNumber refused (0:
// none); then a good song must load and play, and the music is destroyed.
Attempt loadWithFailure(const SongCase& song, Start start, const std::string& file, long failAtNumber)
{
    static const Bytes good = registerSong(RegisterFormat::ym6, true);
    YmMusic* music = ymMusicCreate();
    EXPECT_NE(music, nullptr);
    if (start != Start::emptyMusic) {
        EXPECT_EQ(ymMusicLoadMemory(music, good.data(), int32_t(good.size())), 1);
    }
    counted = 0;
    failAt = failAtNumber;
    armed = true;
    int32_t result = start == Start::fileIntoAMusicWithASong
                         ? ymMusicLoad(music, file.c_str())
                         : ymMusicLoadMemory(music, song.bytes.data(), int32_t(song.bytes.size()));
    armed = false;
    Attempt attempt{result, ymMusicGetLastError(music), counted};

    EXPECT_EQ(ymMusicLoadMemory(music, good.data(), int32_t(good.size())), 1) << ymMusicGetLastError(music);
    int16_t buffer[1000];
    EXPECT_EQ(ymMusicCompute(music, buffer, 1000), 1);
    ymMusicDestroy(music);
    return attempt;
}

TEST(AllocationFailures, EveryAllocationOfALoadFailsCleanly)
{
    std::vector<SongCase> songs = everyRawKind();
    for (const SongCase& raw : everyRawKind())
        songs.push_back({raw.name, archived(raw.bytes)});
    const std::string file = ::testing::TempDir() + "allocationFailure-" + std::to_string(getpid()) + ".ym";
    long loads = 0;
    for (size_t s = 0; s < songs.size(); ++s) {
        const SongCase& song = songs[s];
        const bool isArchive = s >= songs.size() / 2;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(song.bytes.data()), std::streamsize(song.bytes.size()));
        for (Start start : {Start::emptyMusic, Start::musicWithASong, Start::fileIntoAMusicWithASong}) {
            SCOPED_TRACE(std::string(isArchive ? "archived " : "") + song.name + ", start "
                         + std::to_string(int(start)));
            Attempt clean = loadWithFailure(song, start, file, 0);
            ASSERT_EQ(clean.result, 1) << clean.message;
            ASSERT_GT(clean.allocations, 0);
            for (long n = 1; n <= clean.allocations; ++n) {
                SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(clean.allocations));
                Attempt failed = loadWithFailure(song, start, file, n);
                EXPECT_EQ(failed.result, 0);
                EXPECT_TRUE(isAllocationMessage(failed.message)) << '"' << failed.message << '"';
                ++loads;
            }
            expectNoLeak();
        }
    }
    std::remove(file.c_str());
    std::printf("%ld loads with a failed allocation\n", loads);
}

} // namespace

#include "fuzz/songRegions.h"

#include <sanitizer/asan_interface.h>
#include <stdio.h>
#include <stdlib.h>

#include "music/YmMusic.h"

namespace {

void requireOwned(const void* start, ymu64 bytes, const char* what)
{
    if (bytes == 0)
        return;
    if (!start || __asan_region_is_poisoned(const_cast<void*>(start), size_t(bytes))) {
        fprintf(stderr, "songRegions: %s (%llu bytes at %p) is not owned by the music\n", what,
                static_cast<unsigned long long>(bytes), start);
        abort();
    }
}

} // namespace

void checkSongRegions(const YmMusic& music)
{
    if (!music.ready)
        return;
    if (music.frameCount > 0) {
        if (isRegisterFrameKind(music.songKind))
            requireOwned(music.frameData, ymu64(music.frameCount) * ymu64(music.frameSize),
                         "the register frames");
        if (isTrackerKind(music.songKind)) {
            if (music.trackerVoiceCount < 1 || music.trackerVoiceCount > 8) {
                fprintf(stderr, "songRegions: a ready tracker song has %d voices\n",
                        int(music.trackerVoiceCount));
                abort();
            }
            requireOwned(music.frameData, ymu64(music.frameCount) * 4 * ymu64(music.trackerVoiceCount),
                         "the tracker frames");
        }
    }
    for (yms32 i = 0; i < music.drumCount; i++)
        requireOwned(music.drums[i].data, music.drums[i].size, "a drum sample");
}

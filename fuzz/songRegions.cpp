#include "fuzz/songRegions.h"

#include <sanitizer/asan_interface.h>
#include <stdio.h>
#include <stdlib.h>

#include "music/YmMusic.h"

using namespace ym;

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
    if (music.song.frameCount > 0) {
        if (isRegisterFrameKind(music.song.songKind))
            requireOwned(music.song.frameData, ymu64(music.song.frameCount) * ymu64(music.song.frameSize),
                         "the register frames");
        if (isTrackerKind(music.song.songKind)) {
            if (music.song.trackerVoiceCount < 1 || music.song.trackerVoiceCount > 8) {
                fprintf(stderr, "songRegions: a ready tracker song has %d voices\n",
                        int(music.song.trackerVoiceCount));
                abort();
            }
            requireOwned(music.song.frameData, ymu64(music.song.frameCount) * 4 * ymu64(music.song.trackerVoiceCount),
                         "the tracker frames");
        }
    }
    for (yms32 i = 0; i < music.song.drumCount; i++)
        requireOwned(music.song.drums[i].data, music.song.drums[i].size, "a drum sample");
}

/*
 * Multiplies a ready song's own counts out to byte sizes and aborts at the first region that
 * AddressSanitizer does not report as wholly addressable, so it needs that runtime linked in.
 */
#include "fuzz/songRegions.h"

#include <sanitizer/asan_interface.h>
#include <stdio.h>
#include <stdlib.h>

#include "music/YmMusic.h"

using namespace ym;

namespace {

void requireOwned(const void* start, ymu64 bytes, const char* what)
{
    // An empty region passes whatever its pointer, null included.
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
    if (!music.isReady())
        return;
    const Song& song = music.getSong();
    if (song.frameCount > 0) {
        // Both factors are widened before multiplying, so a large product does not wrap in 32 bits
        // and pass as a small region.
        if (isRegisterFrameKind(song.songKind))
            requireOwned(song.frameData, ymu64(song.frameCount) * ymu64(song.frameSize), "the register frames");
        if (isTrackerKind(song.songKind)) {
            if (song.trackerVoiceCount < 1 || song.trackerVoiceCount > 8) {
                fprintf(stderr, "songRegions: a ready tracker song has %d voices\n", int(song.trackerVoiceCount));
                abort();
            }
            // Four bytes per voice per frame: 100 frames of 4 voices need 1600 bytes.
            requireOwned(song.frameData, ymu64(song.frameCount) * 4 * ymu64(song.trackerVoiceCount),
                         "the tracker frames");
        }
    }
    for (yms32 i = 0; i < song.drumCount; i++)
        requireOwned(song.drums[i].data, song.drums[i].size, "a drum sample");
}

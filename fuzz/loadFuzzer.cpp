// Any block of bytes, raw song or archive, through ymMusicLoadMemory and then played. Further
// loads into the same music after a good one check that a load after a load, good or failed,
// leaves nothing of the previous song behind; LeakSanitizer sees every owned buffer at the end
// of the run.
#include <stddef.h>
#include <stdint.h>

#include "api/ymMusic.h"
#include "fuzz/playSong.h"
#include "fuzz/songRegions.h"
#include "music/YmMusic.h"

using namespace ym;

namespace {

bool loadAndPlay(YmMusic* music, const uint8_t* data, size_t size, ymu8 seekHint)
{
    bool ok = ymMusicLoadMemory(music, data, int32_t(size)) == 1;
    checkSongRegions(*music);
    playSong(music, seekHint);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    YmMusic* music = ymMusicCreate();
    if (!music)
        return 0;
    // After a good load: the same song again, then its first half, which mostly fails part-way
    // through the parse while the music still held a song.
    if (loadAndPlay(music, data, size, seekHintOf(data, size))) {
        loadAndPlay(music, data, size, 0);
        loadAndPlay(music, data, size / 2, 128);
    }
    ymMusicDestroy(music);
    return 0;
}

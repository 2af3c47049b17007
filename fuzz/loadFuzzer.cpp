// Any block of bytes, raw song or archive, through ymMusicLoadMemory and then played. A second
// load of the same block into the same music checks that a load after a load (good or failed)
// leaves nothing of the first behind; LeakSanitizer sees every owned buffer at the end of the
// run.
#include <stddef.h>
#include <stdint.h>

#include "api/ymMusic.h"
#include "fuzz/playSong.h"
#include "fuzz/songRegions.h"
#include "music/YmMusic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    YmMusic* music = ymMusicCreate();
    if (!music)
        return 0;
    ymMusicLoadMemory(music, data, int32_t(size));
    checkSongRegions(*music);
    playSong(music, seekHintOf(data, size));
    if (ymMusicLoadMemory(music, data, int32_t(size))) {
        checkSongRegions(*music);
        playSong(music, 0);
    }
    ymMusicDestroy(music);
    return 0;
}

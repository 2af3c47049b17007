// The two interface functions of the sound server, and the fill function that connects it to
// one music.
//
// serverMusic is atomic: the refill thread reads it while the caller's thread sets and clears
// it. The music itself needs no more: every interface function, ymMusicCompute included, holds
// the music's lock for its whole call, so play, pause, stop, seek, restart, loop mode and filter
// never interleave with a refill.
#include <atomic>

#include "api/ymMusic.h"
#include "sound/SoundServer.h"
#include "sound/serverMusic.h"

std::atomic<YmMusic*> serverMusic{nullptr};

void fillFromMusic(ymsample* buffer, yms32 bytes)
{
    YmMusic* music = serverMusic.load();
    if (music)
        ymMusicCompute(music, buffer, yms32(ymu32(bytes) / 2));
}

extern "C" {

int32_t ymMusicSoundServerStart(YmMusic* music)
{
    if (!music)
        return 0;
    // A server that already runs is refused and keeps its music.
    if (!soundServer.start(fillFromMusic, 500))
        return 0;
    // Set only now: the two buffers queued by start stay the silence they were allocated with.
    serverMusic.store(music);
    return 1;
}

int32_t ymMusicSoundServerStop(YmMusic* music)
{
    serverMusic.store(nullptr);
    ymMusicStop(music);
    return int32_t(soundServer.stop());
}

} // extern "C"

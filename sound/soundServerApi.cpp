// The two interface functions of the sound server, and the fill function that connects it to
// one music.
//
// The server's state (soundServer and serverMusic together) is the process's and is guarded by
// serverControl, held for the whole of each start and each stop: a start waits for a stop under
// way in another thread and a stop for a start, and of two starts the second finds the server
// running and is refused. The refill thread never takes serverControl, so a stop that holds it
// can join that thread.
//
// serverMusic is atomic: the refill thread reads it while the caller's thread sets and clears
// it. The music itself needs no more: every interface function, ymMusicCompute included, holds
// the music's lock for its whole call, so play, pause, stop, seek, restart, loop mode and filter
// never interleave with a refill.
#include <atomic>
#include <mutex>

#include "api/ymMusic.h"
#include "sound/SoundServer.h"
#include "sound/serverMusic.h"

namespace ym {

std::atomic<YmMusic*> serverMusic{nullptr};

void fillFromMusic(ymsample* buffer, yms32 bytes)
{
    YmMusic* music = serverMusic.load();
    if (music)
        ymMusicCompute(music, buffer, yms32(ymu32(bytes) / 2));
}

} // namespace ym

namespace {

std::mutex serverControl;

} // namespace

using ym::serverMusic;
using ym::soundServer;

extern "C" {

int32_t ymMusicSoundServerStart(YmMusic* music)
{
    if (!music)
        return 0;
    std::lock_guard<std::mutex> hold(serverControl);
    // A server that already runs is refused and keeps its music.
    if (!soundServer.start(ym::fillFromMusic, 500))
        return 0;
    // Set only now: the two buffers queued by start stay the silence they were allocated with.
    serverMusic.store(music);
    return 1;
}

int32_t ymMusicSoundServerStop(YmMusic* music)
{
    std::lock_guard<std::mutex> hold(serverControl);
    serverMusic.store(nullptr);
    ymMusicStop(music);
    return int32_t(soundServer.stop());
}

} // extern "C"

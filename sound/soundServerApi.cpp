// Placeholder: the sound server is being written.
#include "api/ymMusic.h"

extern "C" {

int32_t ymMusicSoundServerStart(YmMusic*) { return 0; }

int32_t ymMusicSoundServerStop(YmMusic* music)
{
    ymMusicStop(music);
    return 0;
}

} // extern "C"

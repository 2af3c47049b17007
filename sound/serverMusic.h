// The music attached to the sound server, and the fill function that plays it.
#ifndef YM_SOUND_SERVER_MUSIC_H
#define YM_SOUND_SERVER_MUSIC_H

#include <atomic>

#include "api/ymMusic.h"
#include "ymTypes.h"

namespace ym {

// The music the server plays; null when none. Set by ymMusicSoundServerStart once the server
// runs, cleared first thing by ymMusicSoundServerStop.
extern std::atomic<YmMusic*> serverMusic;

// Computes bytes / 2 samples of serverMusic into buffer; leaves the buffer untouched when no
// music is attached.
void fillFromMusic(ymsample* buffer, yms32 bytes);

} // namespace ym

#endif

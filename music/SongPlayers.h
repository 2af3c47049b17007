// The three players of a music, and the one of its song's kind.
#ifndef YM_MUSIC_SONG_PLAYERS_H
#define YM_MUSIC_SONG_PLAYERS_H

#include "ymTypes.h"
#include "chip/YmChip.h"
#include "music/Song.h"
#include "music/SongPlayer.h"
#include "music/framePlayer.h"
#include "music/mixPlayer.h"
#include "music/trackerPlayer.h"

namespace ym {

class SongPlayers {
public:
    // The frame player renders through chip; it is the current one before the first song.
    explicit SongPlayers(YmChip& chip);

    // Makes the player of song's kind current and starts it on song (which must outlive it or
    // the next start). The chip takes the song's clock, except for digi-mix songs, which do not
    // play through it, and is reset.
    void start(const Song& song);
    // Rewinds all three (a stop).
    void rewind();
    // Sets the loop mode and the voice mask of all three.
    void setLoop(bool on);
    void setVoiceMask(ymu32 mask);

    SongPlayer& current() const { return *player; }

    FramePlayer frames;
    MixPlayer mix;
    TrackerPlayer tracker;

private:
    YmChip& chip;
    SongPlayer* player;
};

} // namespace ym

#endif

/*
 * Routes a song to the player of its kind and sets loop mode and voice mask on all three, so they
 * survive a change of player.
 */
#include "music/SongPlayers.h"

namespace ym {

// frames receives the parameter chip; the member chip is declared later and not yet bound.
SongPlayers::SongPlayers(YmChip& chip) : frames(chip), chip(chip), player(&frames)
{
}

void SongPlayers::start(const Song& song)
{
    if (isMixKind(song.songKind))
        player = &mix;
    else if (isTrackerKind(song.songKind))
        player = &tracker;
    else
        player = &frames;
    if (!isMixKind(song.songKind))
        chip.setInternalClock(song.chipClock);
    player->start(song);
    chip.reset();
}

void SongPlayers::rewind()
{
    frames.rewind();
    tracker.rewind();
    mix.rewind();
}

void SongPlayers::setLoop(bool on)
{
    frames.setLoop(on);
    mix.setLoop(on);
    tracker.setLoop(on);
}

void SongPlayers::setVoiceMask(ymu32 mask)
{
    frames.setVoiceMask(mask);
    mix.setVoiceMask(mask);
    tracker.setVoiceMask(mask);
}

} // namespace ym

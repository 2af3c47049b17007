/*
 * Controls playback of one song: adopt takes a parsed song and starts its player, compute then
 * renders it, and the ready and paused flags decide whether compute gives sound or silence.
 */
#include "music/YmMusic.h"

#include "music/silence.h"

using namespace ym;

// The chip is built at the default clock, prescale 1: a song sets its own clock when it loads.
YmMusic::YmMusic()
    : chip(ym::defaultChipClock, 1), players(chip), ready(0), paused(1), loopMode(0), lastError(""),
      voiceMask(0xFF), stereoLayout(0), stereoSeparation(50)
{
    // Gives the current player the still empty song, so durationMs has one to read before any
    // load.
    players.frames.start(song);
    setStereo(stereoLayout, stereoSeparation);
}

YmMusic::~YmMusic()
{
    stop();
    unload();
}

void YmMusic::setLoopMode(yms32 flag)
{
    loopMode = flag;
    players.setLoop(flag != 0);
}

void YmMusic::stop()
{
    paused = 1;
    players.rewind();
}

void YmMusic::unload()
{
    // The player still points at song, whose buffers go below; with ready at 0, compute no longer
    // renders from them.
    ready = 0;
    paused = 1;
    players.current().clearEnd();
    song.releaseData();
}

void YmMusic::adopt(ym::Song&& parsed)
{
    // The move fills the member in place, so it must precede start, which reads the new kind and
    // clock.
    song = std::move(parsed);
    players.start(song);
    ready = 1;
    paused = 0;
}

yms32 YmMusic::compute(ymsample* buffer, yms32 count)
{
    if (count < 0)
        count = 0;
    // Read before rendering: the call in which the song ends still returns 1, the next one 0.
    const bool finished = players.current().finished();
    if (!ready || paused || finished) {
        ym::fillSilence(buffer, count);
        return finished ? 0 : 1;
    }
    players.current().render(buffer, count);
    return 1;
}

ymu32 YmMusic::getDurationMs() const
{
    return players.current().durationMs();
}

ymu32 YmMusic::getPosMs() const
{
    return isSeekable() ? players.current().positionMs() : 0;
}

ymu32 YmMusic::seek(ymu32 timeMs)
{
    return isSeekable() ? players.current().seek(timeMs) : 0;
}

void YmMusic::restart()
{
    seek(0);
    players.current().clearEnd();
}

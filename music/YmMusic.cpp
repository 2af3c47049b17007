#include "music/YmMusic.h"

#include "music/silence.h"

using namespace ym;

// The chip is built at the default clock, prescale 1: a song sets its own clock when it loads.
YmMusic::YmMusic()
    : chip(ym::defaultChipClock, 1), framePlayer(chip), player(&framePlayer), ready(0), paused(1),
      loopMode(0), lastError(""), voiceMask(0xFF), stereoLayout(0), stereoSeparation(50)
{
    framePlayer.start(song);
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
    player->setLoop(flag != 0);
}

void YmMusic::stop()
{
    paused = 1;
    framePlayer.rewind();
    trackerPlayer.rewind();
    mixPlayer.rewind();
}

void YmMusic::unload()
{
    ready = 0;
    paused = 1;
    player->clearEnd();
    song.releaseData();
}

void YmMusic::adopt(ym::Song&& parsed)
{
    song = std::move(parsed);
    // Digi-mix songs leave the chip's clock as it was: they do not play through it.
    if (isMixKind(song.songKind))
        player = &mixPlayer;
    else if (isTrackerKind(song.songKind))
        player = &trackerPlayer;
    else
        player = &framePlayer;
    if (!isMixKind(song.songKind))
        chip.setInternalClock(song.chipClock);
    player->start(song);
    player->setLoop(loopMode != 0);
    chip.reset();
    ready = 1;
    paused = 0;
}

yms32 YmMusic::compute(ymsample* buffer, yms32 count)
{
    if (count < 0)
        count = 0;
    const bool finished = player->finished();
    if (!ready || paused || finished) {
        ym::fillSilence(buffer, count);
        return finished ? 0 : 1;
    }
    player->render(buffer, count);
    return 1;
}

ymu32 YmMusic::getDurationMs() const
{
    return player->durationMs();
}

ymu32 YmMusic::getPosMs() const
{
    return isSeekable() ? player->positionMs() : 0;
}

ymu32 YmMusic::seek(ymu32 timeMs)
{
    return isSeekable() ? player->seek(timeMs) : 0;
}

void YmMusic::restart()
{
    seek(0);
    player->clearEnd();
}

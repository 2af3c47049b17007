#include "music/YmMusic.h"

using namespace ym;

// The chip is built at the default clock, prescale 1: a song sets its own clock when it loads.
YmMusic::YmMusic()
    : chip(ym::defaultChipClock, 1), ready(0), paused(1), finished(0), loopMode(0), lastError("")
{
}

YmMusic::~YmMusic()
{
    stop();
    unload();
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
    finished = 0;
    song.releaseData();
}

void YmMusic::adopt(ym::Song&& parsed)
{
    song = std::move(parsed);
    // Digi-mix songs leave the chip's clock as it was: they do not play through it.
    if (!isMixKind(song.songKind))
        chip.setInternalClock(song.chipClock);
    if (isMixKind(song.songKind))
        mixPlayer.start();
    if (isTrackerKind(song.songKind))
        trackerPlayer.start();
    chip.reset();
    ready = 1;
    paused = 0;
}

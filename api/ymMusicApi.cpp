// The flat C interface over YmMusic. Each entry takes the music's lock for the length of the
// call, so that a caller's changes never interleave with a computation on the sound thread.
#include "api/ymMusic.h"

#include <new>
#include <utility>

#include "chip/outputRate.h"
#include "formats/loader.h"
#include "music/YmMusic.h"

static_assert(ym::outputRate == YMMUSIC_SAMPLE_RATE, "the header states the engine's output rate");
static_assert(YMMUSIC_ALL_VOICES == 0xFF && ym::maxTrackerVoices == 8, "a mask bit for every voice");

using namespace ym;

namespace {

using Guard = std::lock_guard<std::mutex>;

} // namespace

extern "C" {

YmMusic* ymMusicCreate(void)
{
    return new (std::nothrow) YmMusic();
}

int32_t ymMusicLoad(YmMusic* music, const char* fileName)
{
    // The file is read before the lock is taken, so that a slow or stuck file system holds up
    // this call only, never a computation or a control call on the same music.
    ym::SongFile file = ym::readSongFile(fileName);
    Guard guard(music->getLock());
    return music->loadFile(std::move(file));
}

int32_t ymMusicLoadMemory(YmMusic* music, const void* data, int32_t size)
{
    Guard guard(music->getLock());
    return music->loadMemory(data, size);
}

void ymMusicDestroy(YmMusic* music)
{
    delete music;
}

int32_t ymMusicCompute(YmMusic* music, int16_t* buffer, int32_t nbSample)
{
    Guard guard(music->getLock());
    return music->compute(buffer, nbSample);
}

void ymMusicSetLoopMode(YmMusic* music, int32_t loop)
{
    Guard guard(music->getLock());
    music->setLoopMode(loop);
}

const char* ymMusicGetLastError(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->getLastError();
}

int32_t ymMusicGetRegister(YmMusic* music, int32_t reg)
{
    Guard guard(music->getLock());
    return music->getChip().getRegister(reg);
}

void ymMusicGetInfo(YmMusic* music, YmMusicInfo* info)
{
    if (!info)
        return;
    Guard guard(music->getLock());
    info->title = music->getSong().title;
    info->author = music->getSong().author;
    info->comment = music->getSong().comment;
    info->formatName = music->getSong().formatName;
    info->driverName = music->getSong().driverName;
    ymu32 d = music->getDurationMs();
    info->durationMs = d;
    info->durationSeconds = yms32(d) / 1000;
}

void ymMusicPlay(YmMusic* music)
{
    Guard guard(music->getLock());
    music->play();
}

void ymMusicPause(YmMusic* music)
{
    Guard guard(music->getLock());
    music->pause();
}

void ymMusicStop(YmMusic* music)
{
    Guard guard(music->getLock());
    music->stop();
}

int32_t ymMusicIsSeekable(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->isSeekable() ? 1 : 0;
}

uint32_t ymMusicGetPos(YmMusic* music)
{
    Guard guard(music->getLock());
    if (!music->isSeekable())
        return 0;
    return music->getPosMs();
}

uint32_t ymMusicSeek(YmMusic* music, uint32_t timeMs)
{
    Guard guard(music->getLock());
    if (!music->isSeekable())
        return 0;
    return music->seek(timeMs);
}

void ymMusicRestart(YmMusic* music)
{
    Guard guard(music->getLock());
    music->restart();
}

void ymMusicSetLowpassFiler(YmMusic* music, int32_t on)
{
    Guard guard(music->getLock());
    music->setLowpass(on != 0);
}

} // extern "C"

// Version 1.1: voices and stereo. The settings are written under the music's lock like the
// loop and filter switches, so a refill in progress finishes with the old ones and the next
// one takes the new.
extern "C" {

int32_t ymMusicGetVoiceCount(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->voiceCount();
}

void ymMusicSetVoiceMask(YmMusic* music, uint32_t mask)
{
    Guard guard(music->getLock());
    music->setVoiceMask(mask);
}

uint32_t ymMusicGetVoiceMask(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->getVoiceMask();
}

void ymMusicSetStereo(YmMusic* music, int32_t layout, int32_t separation)
{
    Guard guard(music->getLock());
    music->setStereo(layout, separation);
}

int32_t ymMusicGetStereoLayout(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->getStereoLayout();
}

int32_t ymMusicGetStereoSeparation(YmMusic* music)
{
    Guard guard(music->getLock());
    return music->getStereoSeparation();
}

int32_t ymMusicComputeStereo(YmMusic* music, int16_t* buffer, int32_t nbSample)
{
    Guard guard(music->getLock());
    return music->computeStereo(buffer, nbSample);
}

} // extern "C"

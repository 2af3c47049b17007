#include "fuzz/playSong.h"

#include <string.h>

#include "api/ymMusic.h"

namespace {

// 2048 + 2048 samples: more than two 50 Hz frame periods (882 samples) and a tracker frame on
// each side of the seek, and several block passes of a short digi-mix song.
const int32_t chunkSamples = 1024;

volatile size_t textSink;

void touchText(const char* text)
{
    if (text)
        textSink += strlen(text);
}

void computeChunks(YmMusic* music, int32_t chunks)
{
    static int16_t buffer[chunkSamples];
    for (int32_t i = 0; i < chunks; i++)
        ymMusicCompute(music, buffer, chunkSamples);
}

} // namespace

void playSong(YmMusic* music, ymu8 seekHint)
{
    ymMusicSetLoopMode(music, 1);
    computeChunks(music, 2);

    YmMusicInfo info;
    ymMusicGetInfo(music, &info);
    touchText(info.title);
    touchText(info.author);
    touchText(info.comment);
    touchText(info.formatName);
    touchText(info.driverName);
    touchText(ymMusicGetLastError(music));
    for (int32_t reg = 0; reg < 16; reg++)
        ymMusicGetRegister(music, reg);
    ymMusicGetPos(music);

    // A point inside the song in 256ths of its length; past the end when the song reports no
    // length, so that both the in-range and the out-of-range seek are met.
    uint32_t target = info.durationMs ? uint32_t(uint64_t(info.durationMs) * seekHint / 256)
                                      : uint32_t(seekHint) * 1000;
    ymMusicSeek(music, target);
    ymMusicSetLowpassFiler(music, seekHint & 1);
    computeChunks(music, 1);
    ymMusicGetPos(music);

    ymMusicRestart(music);
    ymMusicSetLoopMode(music, 0);
    ymMusicSeek(music, info.durationMs ? info.durationMs - 1 : 0);
    computeChunks(music, 1);
    ymMusicPause(music);
    computeChunks(music, 1);
    ymMusicPlay(music);
    ymMusicStop(music);
}

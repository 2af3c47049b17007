#include "music/YmMusic.h"

#include <stdlib.h>
#include <string.h>

// The chip is built at 2 MHz, prescale 1: a song sets its own clock when it loads.
YmMusic::YmMusic()
    : finished(0), chip(2000000, 1), lastError(""), songKind(0), frameCount(0),
      loopStartFrame(0), framePos(0), drumCount(0), drums(nullptr), fileBuffer(nullptr),
      frameData(nullptr), loopMode(0), bufferSize(0), frameRate(0), attributes(0), ready(0),
      paused(1), frameSize(0), samplesIntoFrame(0), title(nullptr),
      author(nullptr), comment(nullptr), formatName(nullptr), driverName(nullptr),
      mixRepeatLeft(0), mixBlockCount(0), mixBlocks(nullptr), mixBlockIndex(-1),
      mixSampleData(nullptr), mixSamplePtr(nullptr), mixSampleLength(0), mixStep(0), mixPos(0),
      mixTimeKeyCount(0), mixTimeKeys(nullptr), mixDurationMs(0), trackerVoiceCount(0),
      trackerSamplesLeft(0), trackerFreqShift(0), orderedFramesSize(0), spareFrames(nullptr),
      spareFramesSize(0)
{
    memset(trackerVoices, 0, sizeof(trackerVoices));
    memset(trackerVolumeTable, 0, sizeof(trackerVolumeTable));
}

YmMusic::~YmMusic()
{
    stop();
    unload();
}

namespace {

template <typename T>
void release(T*& p)
{
    free(p);
    p = nullptr;
}

} // namespace

// Releases the song. The describing fields (kind, counts, rates, attributes, the tracker and
// digi-mix counts) stay as they were; with ready at 0 nothing plays from them.
void YmMusic::unload()
{
    ready = 0;
    paused = 1;
    finished = 0;
    release(title);
    release(author);
    release(comment);
    release(formatName);
    release(driverName);
    release(fileBuffer);
    orderedFramesSize = 0;
    frameData = nullptr;
    if (drumCount > 0) {
        for (yms32 i = 0; i < drumCount; i++)
            release(drums[i].data);
        drumCount = 0;
    }
    release(drums);
    release(mixSampleData);
    mixSamplePtr = nullptr;
    release(mixBlocks);
    release(mixTimeKeys);
}

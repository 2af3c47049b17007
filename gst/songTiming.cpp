#include "songTiming.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/songFacts.h"

namespace {

// Output samples per tracker frame, whatever the song's frame rate says.
const uint32_t trackerFrameSamples = 882;

bool named(const char* text, const char* name)
{
    return text && std::strcmp(text, name) == 0;
}

} // namespace

uint64_t samplesOfMs(uint64_t ms)
{
    return ms / 1000 * streamRate + ms % 1000 * streamRate / 1000;
}

SongTiming readSongTiming(const std::vector<uint8_t>& file, YmMusic* music)
{
    SongTiming t;
    YmMusicInfo info{};
    ymMusicGetInfo(music, &info);
    t.durationMs = info.durationMs;
    t.endSample = samplesOfMs(info.durationMs);
    t.seekable = ymMusicIsSeekable(music) != 0;
    if (named(info.formatName, "MIX1"))
        return t;

    SongFacts facts;
    std::string error;
    if (!readFileFacts(file, facts, error) || !facts.frameRate || !facts.frames || *facts.frameRate == 0) {
        t.seekable = false;
        return t;
    }
    bool tracker = named(info.formatName, "YM-T1") || named(info.formatName, "YM-T2");
    t.frameRate = *facts.frameRate;
    t.framePeriod = tracker ? trackerFrameSamples : streamRate / t.frameRate;
    if (t.framePeriod == 0) {
        t.seekable = false;
        return t;
    }
    t.seeksByFrame = true;
    uint32_t loopFrame = facts.loopFrame ? *facts.loopFrame : 0;
    // Tracker songs loop to their first frame; a loop frame at or past the end loops to 0.
    if (!tracker && loopFrame < *facts.frames)
        t.loopSample = uint64_t(loopFrame) * t.framePeriod;
    if (t.loopSample >= t.endSample)
        t.loopSample = 0;
    return t;
}

SeekPoint seekPointBefore(const SongTiming& t, uint64_t sample)
{
    SeekPoint p;
    uint64_t lastMs = t.durationMs > 0 ? t.durationMs - 1 : 0;
    if (!t.seeksByFrame) {
        p.ms = uint32_t(std::min<uint64_t>(sample * 1000 / streamRate, lastMs));
        p.sample = samplesOfMs(p.ms);
        return p;
    }
    // The engine moves to frame frameRate * ms / 1000, the product kept to 32 bits, and seeks
    // a time at or past the duration to 0: take the latest time before the duration whose
    // frame is not past the target's.
    auto frameOf = [&](uint32_t ms) { return uint64_t(uint32_t(t.frameRate * ms) / 1000); };
    uint64_t frame = sample / t.framePeriod;
    uint64_t ms = std::min<uint64_t>((frame * 1000 + t.frameRate - 1) / t.frameRate, lastMs);
    while (ms > 0 && frameOf(uint32_t(ms)) > frame)
        --ms;
    p.ms = uint32_t(ms);
    p.sample = frameOf(p.ms) * t.framePeriod;
    return p;
}

#include "songTiming.h"

#include <algorithm>

#include "formats/loader.h"
#include "music/framePlayer.h"
#include "music/trackerPlayer.h"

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

    // The engine has loaded these bytes, so they parse the same here.
    ym::Song song;
    if (ym::parseSongBytes(file.data(), file.size(), song) || ym::isMixKind(song.songKind))
        return t;
    // Song times count tracker frames at their fixed rate, whatever the header says.
    bool tracker = ym::isTrackerKind(song.songKind);
    t.frameRate = tracker ? ym::trackerFrameRate : ymu32(std::max(song.frameRate, 0));
    t.framePeriod = ymu32(tracker ? ym::trackerFrameSamples : ym::framePeriod(song.frameRate));
    if (t.framePeriod == 0) {
        t.seekable = false;
        return t;
    }
    t.seeksByFrame = true;
    // Tracker songs loop to their first frame; a loop frame outside the song loops to 0.
    if (!tracker && song.loopStartFrame > 0 && song.loopStartFrame < song.frameCount)
        t.loopSample = uint64_t(song.loopStartFrame) * t.framePeriod;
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

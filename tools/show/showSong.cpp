#include "showSong.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "api/ymMusic.h"
#include "commands.h"
#include "formats/loader.h"
#include "music/frameEffects.h"
#include "music/trackerPlayer.h"
#include "songBytes.h"
#include "songFacts.h"

namespace {

// Digi-mix songs have no frames: their loudness is measured over windows of this many per
// second, fewer for a song so long that it would need more than maxMixWindows of them (a few
// bytes of blocks can repeat the same samples for days).
const uint32_t mixWindowRate = 100;
const uint64_t maxMixWindows = 1000000;

// Frame rate, loop frame, clock, effects, blocks and voices from the song as the engine's
// parser reads it, without a music.
void readParsedSong(const std::vector<uint8_t>& file, ShowSong& song)
{
    auto parsed = std::make_unique<ym::Song>();
    if (ym::parseSongBytes(file.data(), file.size(), *parsed))
        return;
    const ym::Song& m = *parsed;
    if (ym::isMixKind(m.songKind)) {
        song.kind = ShowKind::mix;
        song.frameRate = uint32_t(std::clamp<uint64_t>(maxMixWindows * 1000 / std::max<uint64_t>(m.mixDurationMs, 1), 1,
                                                       mixWindowRate));
        song.frameCount = uint32_t((uint64_t(m.mixDurationMs) * song.frameRate + 999) / 1000);
        for (yms32 k = 0; k < m.mixTimeKeyCount; k++)
            if (k == 0 || m.mixTimeKeys[k].blockIndex != m.mixTimeKeys[k - 1].blockIndex)
                song.blockStartsMs.push_back(m.mixTimeKeys[k].timeMs);
        return;
    }
    // Tracker frames play at a fixed rate, whatever their header says.
    song.frameRate = uint32_t(ym::isTrackerKind(m.songKind) ? ym::trackerFrameRate : std::max(m.frameRate, 1));
    song.frameCount = uint32_t(std::max(m.frameCount, 0));
    song.loopFrame = m.loopStartFrame >= 0 && m.loopStartFrame < m.frameCount ? uint32_t(m.loopStartFrame) : 0;
    if (ym::isTrackerKind(m.songKind)) {
        song.kind = ShowKind::tracker;
        song.voiceCount = m.trackerVoiceCount;
        ym::TrackerVoice voices[8] = {};
        for (yms32 f = 0; f < m.frameCount; f++) {
            ym::applyTrackerFrame(m, f, voices);
            for (int v = 0; v < song.voiceCount; v++) {
                ShowVoice shown;
                if (voices[v].running) {
                    for (yms32 d = 0; d < m.drumCount; d++)
                        if (m.drums[d].data == voices[v].sampleData)
                            shown.sample = d;
                    shown.volume = voices[v].volume;
                }
                song.voices.push_back(shown);
            }
        }
        return;
    }
    song.chipClock = m.chipClock;
    for (yms32 f = 0; f < m.frameCount; f++) {
        ym::FrameEffect found[2];
        yms32 n = ym::frameEffects(m.frameData + size_t(f) * size_t(m.frameSize), m.songKind, found);
        for (yms32 i = 0; i < n; i++)
            song.effects.push_back({uint32_t(f), found[i]});
    }
}

// Renders the song through the interface, one frame (or window) per request, keeping the
// registers after each request and the loudness of its samples.
void renderFrames(YmMusic* music, uint32_t untilMs, ShowSong& song)
{
    const uint32_t period = outputRate / song.frameRate;
    uint64_t frames = std::min<uint64_t>(song.frameCount,
                                         (uint64_t(untilMs) * song.frameRate + 999) / 1000);
    std::vector<int16_t> block(std::max<uint32_t>(period, 1));
    ymMusicSetLoopMode(music, 0);
    for (uint64_t f = 0; f < frames; f++) {
        ymMusicCompute(music, block.data(), int32_t(block.size()));  // silence once the song has ended
        if (song.kind == ShowKind::registers) {
            std::array<uint8_t, 14> r{};
            for (int i = 0; i < 14; i++)
                r[size_t(i)] = uint8_t(ymMusicGetRegister(music, i));
            song.registers.push_back(r);
        }
        int peak = 0, low = 0, high = 0;
        double energy = 0;
        for (int16_t s : block) {
            peak = std::max(peak, std::abs(int(s)));
            low = std::min(low, int(s));
            high = std::max(high, int(s));
            energy += double(s) * double(s);
        }
        song.peak.push_back(float(peak / 32768.0));
        song.rms.push_back(float(std::sqrt(energy / double(block.size())) / 32768.0));
        song.low.push_back(float(low / 32768.0));
        song.high.push_back(float(high / 32768.0));
    }
}

} // namespace

bool readShowSong(const ListedFile& input, uint32_t untilMs, ShowSong& song, std::string& error)
{
    std::unique_ptr<YmMusic, void (*)(YmMusic*)> owned(ymMusicCreate(), ymMusicDestroy);
    YmMusic* music = owned.get();
    if (!music) {
        error = "out of memory";
        return false;
    }
    SongBytes bytes;
    SongFacts facts;
    if (!readSong(input, bytes, error) || !loadSongBytes(music, bytes, facts, error))
        return false;
    song.title = facts.title;
    song.author = facts.author;
    song.format = facts.format;
    song.durationMs = facts.durationMs;
    readParsedSong(bytes.bytes, song);
    renderFrames(music, untilMs, song);
    // A SID voice flips its channel's volume register between its volume and 0 within the
    // frame, so the register read after the frame holds either; the picture shows the volume.
    for (const ShowEffect& e : song.effects)
        if (e.effect.type == ym::EffectType::sid && e.frame < song.registers.size())
            song.registers[e.frame][size_t(8 + e.effect.channel)] = uint8_t(e.effect.value);
    return true;
}

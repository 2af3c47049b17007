#include "showSong.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "api/ymMusic.h"
#include "commands.h"
#include "songInput.h"

namespace {

// Digi-mix songs have no frames: their loudness is measured over windows of this many per
// second, fewer for a song so long that it would need more than maxMixWindows of them (a few
// bytes of blocks can repeat the same samples for days).
const uint32_t mixWindowRate = 100;
const uint64_t maxMixWindows = 1000000;

// Frame rate, loop frame, clock, effects, blocks and voices, as the song layer tells them.
void readSongFacts(const std::vector<uint8_t>& bytes, const ym::SongFacts& f, ShowSong& song)
{
    song.title = f.displayTitle;
    song.author = f.author;
    song.format = f.format;
    song.durationMs = uint32_t(std::min<uint64_t>(f.durationMs, UINT32_MAX));
    if (f.family == ym::SongFamily::digiMix) {
        song.kind = ShowKind::mix;
        song.frameRate = uint32_t(std::clamp<uint64_t>(maxMixWindows * 1000 / std::max<uint64_t>(f.durationMs, 1), 1,
                                                       mixWindowRate));
        song.frameCount = uint32_t((f.durationMs * song.frameRate + 999) / 1000);
        for (uint64_t ms : f.blockStartsMs)
            song.blockStartsMs.push_back(uint32_t(ms));
        return;
    }
    song.frameRate = std::max<uint32_t>(f.frameRate, 1);
    song.frameCount = f.frames;
    song.loopFrame = f.loopFrame;
    if (f.family == ym::SongFamily::tracker) {
        song.kind = ShowKind::tracker;
        song.voiceCount = f.trackerVoices;
        song.voices = ym::trackerVoiceStates(bytes);
        return;
    }
    song.chipClock = f.chipClock;
    song.effects = ym::frameEffectsOf(bytes);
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
    InputSong bytes;
    ym::SongFacts facts;
    if (!readSong(input, bytes, error) ||
        !ym::describeSong(bytes.song, input.path, bytes.fileSize, facts, error))
        return false;
    const std::vector<uint8_t>& file = bytes.song.bytes;
    if (file.size() > size_t(INT32_MAX) || !ymMusicLoadMemory(music, file.data(), int32_t(file.size()))) {
        error = ymMusicGetLastError(music);
        return false;
    }
    readSongFacts(file, facts, song);
    renderFrames(music, untilMs, song);
    // A SID voice flips its channel's volume register between its volume and 0 within the
    // frame, so the register read after the frame holds either; the picture shows the volume.
    for (const ShowEffect& e : song.effects)
        if (e.kind == ym::EffectKind::sid && e.frame < song.registers.size())
            song.registers[e.frame][size_t(8 + e.channel)] = uint8_t(e.value);
    return true;
}

#include "showSong.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "api/ymMusic.h"
#include "commands.h"
#include "songInput.h"

namespace {

using OwnedMusic = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// Digi-mix songs have no frames: their loudness and waveform are measured over windows, 100 a
// second, fewer where the view would hold more than windowsPerColumn of them in each pixel
// column or the song up to the end of the view more than maxMixWindows (a few bytes of blocks
// can repeat the same samples for days). Windows of up to probes * probeSamples samples are
// rendered whole, one after the other from the view's first; a longer window is sampled: probes
// stretches of probeSamples spread over it, each reached by a seek. Either way a picture renders
// at most about columns * windowsPerColumn * probes * probeSamples samples (26 million, ten
// minutes of sound, for 1,600 pixels), whatever the song lasts.
const double mixWindowRate = 100;
const double windowsPerColumn = 4;
const double maxMixWindows = 1000000;
const uint32_t probes = 4, probeSamples = 1024;

// Whether a digi-mix song's windows at rate are sampled rather than rendered whole.
bool sampledWindows(double rate)
{
    return outputRate / rate > probes * probeSamples;
}

// The rate of a digi-mix song's windows for a view.
double mixWindowsPerSecond(uint64_t durationMs, const ShowSpan& span)
{
    const double end = double(std::max<uint64_t>(std::min<uint64_t>(span.toMs, durationMs), 1));
    const double view = end > span.fromMs ? end - span.fromMs : end;
    const double rate = std::min({mixWindowRate, windowsPerColumn * std::max(span.columns, 1) * 1000.0 / view,
                                  maxMixWindows * 1000.0 / end});
    // Windows rendered whole are whole periods of samples, as many a second as there are.
    return sampledWindows(rate) ? rate : std::floor(rate);
}

// Register-frame and tracker songs are rendered frame by frame from their start while the
// frames up to the end of the view are at most maxWholeFrames (two hours at 50 a second).
// Past that an entry stands for a window of frames, as many windows in the view as for a
// digi-mix song and at most maxMixWindows up to its end: an entry holds the registers (or the
// tracker voices) of its window's first frame and the loudness of up to probes of its frames,
// each reached by a seek and rendered alone. The interface's duration of a song of more than
// ym::excerptFrames frames wraps and its seeks go no further, so such a song is reached in
// excerpts of that many frames. A picture renders at most columns * windowsPerColumn * probes frames.
const uint64_t maxWholeFrames = 360000;

bool framesSampled(const ym::SongFacts& f, const ShowSpan& span)
{
    const uint64_t end = std::min<uint64_t>(f.frames, (uint64_t(span.toMs) * f.frameRate + 999) / 1000);
    return f.framePeriod > 0 && end > maxWholeFrames;
}

// The rate of a long register-frame or tracker song's windows for a view: at most its frame rate.
double frameWindowsPerSecond(const ym::SongFacts& f, const ShowSpan& span)
{
    const double end = double(std::max<uint64_t>(std::min<uint64_t>(span.toMs, f.durationMs), 1));
    const double view = end > span.fromMs ? end - span.fromMs : end;
    return std::min({double(f.frameRate), windowsPerColumn * std::max(span.columns, 1) * 1000.0 / view,
                     maxMixWindows * 1000.0 / end});
}

// The loudness of samples, and their extremes, as the window's entry.
void measure(const int16_t* samples, size_t count, ShowSong& song)
{
    int peak = 0, low = 0, high = 0;
    double energy = 0;
    for (size_t i = 0; i < count; i++) {
        const int s = samples[i];
        peak = std::max(peak, std::abs(s));
        low = std::min(low, s);
        high = std::max(high, s);
        energy += double(s) * double(s);
    }
    song.peak.push_back(float(peak / 32768.0));
    song.rms.push_back(float(std::sqrt(energy / double(std::max<size_t>(count, 1))) / 32768.0));
    song.low.push_back(float(low / 32768.0));
    song.high.push_back(float(high / 32768.0));
}

// Frame rate, loop frame, clock, effects, blocks and voices, as the song layer tells them.
void readSongFacts(const std::vector<uint8_t>& bytes, const ym::SongFacts& f, const ShowSpan& span, ShowSong& song)
{
    song.title = f.displayTitle;
    song.author = f.author;
    song.format = f.format;
    song.durationMs = f.durationMs;
    if (f.family == ym::SongFamily::digiMix) {
        song.kind = ShowKind::mix;
        const uint64_t shownMs = std::min<uint64_t>(f.durationMs, UINT32_MAX);
        song.frameRate = mixWindowsPerSecond(shownMs, span);
        song.frameCount = uint32_t(std::ceil(shownMs * song.frameRate / 1000.0));
        for (uint64_t ms : f.blockStartsMs)
            if (ms <= shownMs)
                song.blockStartsMs.push_back(uint32_t(ms));
        return;
    }
    song.songFrameRate = std::max<uint32_t>(f.frameRate, 1);
    song.songFrames = f.frames;
    song.songLoopFrame = f.loopFrame;
    song.frameRate = song.songFrameRate;
    song.frameCount = f.frames;
    song.loopFrame = f.loopFrame;
    const bool sampled = framesSampled(f, span);
    if (sampled) {
        song.frameRate = frameWindowsPerSecond(f, span);
        const double perWindow = f.frameRate / song.frameRate;
        song.frameCount = uint32_t(std::ceil(f.frames / perWindow));
        song.loopFrame = uint32_t(f.loopFrame / perWindow);
    }
    if (f.family == ym::SongFamily::tracker) {
        song.kind = ShowKind::tracker;
        song.voiceCount = f.trackerVoices;
        if (!sampled)
            song.voices = ym::trackerVoiceStates(bytes);
        return;
    }
    song.chipClock = f.chipClock;
    song.effects = ym::frameEffectsOf(bytes);
}

// The first frame of a long song's window.
uint32_t windowStart(const ym::SongFacts& f, const ShowSong& song, uint64_t window)
{
    return uint32_t(std::min<double>(std::floor(double(window) * f.frameRate / song.frameRate), f.frames));
}

// A long register-frame or tracker song, by windows (see maxWholeFrames): the windows before the
// view are left silent. Effects move to the window of their frame, each kind on a channel once.
void sampleFrames(OwnedMusic& owned, const std::vector<uint8_t>& bytes, const ym::SongFacts& f, const ShowSpan& span,
                  ShowSong& song)
{
    const uint64_t end = std::min<uint64_t>(song.frameCount, uint64_t(std::ceil(span.toMs * song.frameRate / 1000.0)));
    const uint64_t first = std::min<uint64_t>(uint64_t(span.fromMs * song.frameRate / 1000.0), end);
    const size_t voices = size_t(std::max(song.voiceCount, 0));
    std::vector<uint32_t> starts;
    for (uint64_t w = first; w <= end; w++)
        starts.push_back(windowStart(f, song, w));
    if (song.kind == ShowKind::tracker) {
        song.voices.assign(size_t(first) * voices, ShowVoice{});
        starts.pop_back();
        std::vector<ShowVoice> shown = ym::trackerVoiceStates(bytes, starts);
        song.voices.insert(song.voices.end(), shown.begin(), shown.end());
        starts.push_back(windowStart(f, song, end));
    }
    std::vector<ShowEffect> effects;
    for (ShowEffect e : song.effects) {
        const auto at = std::upper_bound(starts.begin(), starts.end(), e.frame);
        if (at == starts.begin() || at == starts.end())
            continue;
        const bool startsWindow = *(at - 1) == e.frame;
        e.frame = uint32_t(first + uint64_t(at - starts.begin()) - 1);
        bool again = false;
        for (auto k = effects.rbegin(); k != effects.rend() && k->frame == e.frame; ++k)
            again = again || (k->kind == e.kind && k->channel == e.channel);
        if (!again || startsWindow)
            effects.push_back(e);
    }
    song.effects = std::move(effects);
    song.registers.assign(song.kind == ShowKind::registers ? size_t(first) : 0, {});
    for (uint64_t w = 0; w < first; w++)
        measure(nullptr, 0, song);

    OwnedMusic excerpt(nullptr, ymMusicDestroy);
    std::unique_ptr<ym::SongExcerpts> excerpts;
    // The song's own music reaches its frames only while its 32-bit duration has not wrapped.
    const bool own = f.frames <= ym::excerptFrames;
    if (!own)
        owned.reset();  // its parsed copy of the song is not needed
    YmMusic* music = owned.get();
    uint32_t segment = own ? 0 : UINT32_MAX;
    std::vector<int16_t> block(f.framePeriod), probed;
    if (music)
        ymMusicSetLoopMode(music, 0);
    // Renders frame alone, from a seek of the music (or excerpt) that reaches it.
    auto renderFrame = [&](uint32_t frame) {
        const uint32_t wanted = frame / ym::excerptFrames;
        if (wanted != segment) {
            segment = wanted;
            excerpt.reset(ymMusicCreate());
            if (!excerpts)
                excerpts = std::make_unique<ym::SongExcerpts>(bytes);
            const std::vector<uint8_t> part = excerpts->frames(segment * ym::excerptFrames, ym::excerptFrames);
            if (excerpt && !ymMusicLoadMemory(excerpt.get(), part.data(), int32_t(part.size())))
                excerpt.reset();
            if (excerpt)
                ymMusicSetLoopMode(excerpt.get(), 0);
        }
        YmMusic* m = own ? music : excerpt.get();
        if (!m) {
            std::fill(block.begin(), block.end(), int16_t(0));
            return m;
        }
        const uint64_t local = frame - uint64_t(segment) * ym::excerptFrames;
        ymMusicSeek(m, uint32_t((local * 1000 + f.frameRate - 1) / f.frameRate));
        ymMusicCompute(m, block.data(), int32_t(block.size()));
        return m;
    };
    for (uint64_t w = first; w < end; w++) {
        const uint32_t from = starts[size_t(w - first)], to = std::max(starts[size_t(w - first) + 1], from + 1);
        probed.clear();
        uint32_t last = UINT32_MAX;
        for (uint32_t k = 0; k < probes; k++) {
            const uint32_t frame = from + uint32_t(uint64_t(to - from) * k / probes);
            if (frame == last || frame >= f.frames)
                continue;
            last = frame;
            YmMusic* m = renderFrame(frame);
            if (k == 0 && song.kind == ShowKind::registers) {
                std::array<uint8_t, 14> r{};
                for (int i = 0; m && i < 14; i++)
                    r[size_t(i)] = uint8_t(ymMusicGetRegister(m, i));
                song.registers.push_back(r);
            }
            probed.insert(probed.end(), block.begin(), block.end());
        }
        if (song.kind == ShowKind::registers && song.registers.size() <= w)
            song.registers.push_back({});
        measure(probed.data(), probed.size(), song);
    }
}

// Where a time of a digi-mix song plays: in the song's own music while the interface's 32-bit
// duration is the song's, else (past 49.7 days the interface's times wrap) in a music of the
// block that plays then, made from an excerpt of the song.
class MixReach {
public:
    MixReach(YmMusic* music, const std::vector<uint8_t>& bytes, uint64_t durationMs)
        : song(music), bytes(bytes), durationMs(durationMs)
    {
        YmMusicInfo info{};
        ymMusicGetInfo(music, &info);
        whole = info.durationMs == durationMs;
    }

    // The music sought to ms; null at or past the song's end.
    YmMusic* seek(double ms)
    {
        if (ms >= double(durationMs))
            return nullptr;
        following = true;
        if (whole) {
            ymMusicSeek(song, uint32_t(ms));
            return song;
        }
        if (!inBlock(ms) && !loadBlock(ms))
            return nullptr;
        ymMusicSeek(block.get(), uint32_t(ms - double(blockStart)));
        return block.get();
    }

    // The music that plays on at ms, one request after the other from the first: sought where
    // the song's own music does not start there or ms enters another block.
    YmMusic* follow(double ms)
    {
        if (whole && !following) {
            following = true;
            if (ms > 0)
                ymMusicSeek(song, uint32_t(ms));
        }
        if (whole)
            return song;
        return following && inBlock(ms) ? block.get() : seek(ms);
    }

private:
    bool inBlock(double ms) const
    {
        return block && ms >= double(blockStart) && ms < double(blockEnd);
    }

    bool loadBlock(double ms)
    {
        if (!excerpts)
            excerpts = std::make_unique<ym::SongExcerpts>(bytes);
        const std::vector<uint8_t> part = excerpts->mixBlockAt(uint64_t(ms), blockStart);
        block.reset(part.empty() ? nullptr : ymMusicCreate());
        if (block && !ymMusicLoadMemory(block.get(), part.data(), int32_t(part.size())))
            block.reset();
        if (!block)
            return false;
        YmMusicInfo info{};
        ymMusicGetInfo(block.get(), &info);
        blockEnd = blockStart + info.durationMs;
        ymMusicSetLoopMode(block.get(), 0);
        return true;
    }

    YmMusic* song;
    const std::vector<uint8_t>& bytes;
    uint64_t durationMs;
    bool whole = true, following = false;
    std::unique_ptr<ym::SongExcerpts> excerpts;
    OwnedMusic block{nullptr, ymMusicDestroy};
    uint64_t blockStart = 0, blockEnd = 0;
};

// Renders the song through the interface, one frame (or window) per request, keeping the
// registers after each request and the loudness of its samples. A digi-mix song starts at the
// window the view starts in (the ones before are left silent), and a window too long to render
// whole is sampled.
void renderFrames(YmMusic* music, const std::vector<uint8_t>& bytes, const ShowSpan& span, ShowSong& song)
{
    const bool mix = song.kind == ShowKind::mix;
    const uint64_t frames = std::min<uint64_t>(song.frameCount, uint64_t(std::ceil(span.toMs * song.frameRate / 1000.0)));
    const uint64_t first = mix ? std::min<uint64_t>(uint64_t(span.fromMs * song.frameRate / 1000.0), frames) : 0;
    const bool sampled = mix && sampledWindows(song.frameRate);
    const double windowMs = 1000.0 / song.frameRate;
    MixReach reach(music, bytes, song.durationMs);
    ymMusicSetLoopMode(music, 0);
    for (uint64_t f = 0; f < first; f++)
        measure(nullptr, 0, song);
    std::vector<int16_t> block(sampled ? probeSamples : std::max<uint32_t>(uint32_t(outputRate / song.frameRate), 1));
    std::vector<int16_t> probed;
    for (uint64_t f = first; f < frames; f++) {
        if (sampled) {
            probed.clear();
            for (uint32_t k = 0; k < probes; k++) {
                YmMusic* m = reach.seek((double(f) + double(k) / probes) * windowMs);
                if (!m)
                    break;
                ymMusicCompute(m, block.data(), int32_t(block.size()));
                probed.insert(probed.end(), block.begin(), block.end());
            }
            measure(probed.data(), probed.size(), song);
            continue;
        }
        YmMusic* m = mix ? reach.follow(double(f) * windowMs) : music;
        if (m)
            ymMusicCompute(m, block.data(), int32_t(block.size()));  // silence once the song has ended
        else
            std::fill(block.begin(), block.end(), int16_t(0));
        if (song.kind == ShowKind::registers) {
            std::array<uint8_t, 14> r{};
            for (int i = 0; i < 14; i++)
                r[size_t(i)] = uint8_t(ymMusicGetRegister(music, i));
            song.registers.push_back(r);
        }
        measure(block.data(), block.size(), song);
    }
}

} // namespace

bool readShowSong(const ListedFile& input, const ShowSpan& span, ShowSong& song, std::string& error)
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
    readSongFacts(file, facts, span, song);
    const bool sampled = song.kind != ShowKind::mix && framesSampled(facts, span);
    // A song drawn from excerpts alone needs no music of its own (describeSong refuses what a
    // load would).
    const bool excerptsAlone = sampled && facts.frames > ym::excerptFrames;
    if (!excerptsAlone &&
        (file.size() > size_t(INT32_MAX) || !ymMusicLoadMemory(music, file.data(), int32_t(file.size())))) {
        error = ymMusicGetLastError(music);
        return false;
    }
    if (sampled)
        sampleFrames(owned, file, facts, span, song);
    else
        renderFrames(music, file, span, song);
    // A SID voice flips its channel's volume register between its volume and 0 within the
    // frame, so the register read after the frame holds either; the picture shows the volume.
    for (const ShowEffect& e : song.effects)
        if (e.kind == ym::EffectKind::sid && e.frame < song.registers.size())
            song.registers[e.frame][size_t(8 + e.channel)] = uint8_t(e.value);
    return true;
}

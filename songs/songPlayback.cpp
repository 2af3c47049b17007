/*
 * Plays one loaded song as a stream of samples that the caller pulls. render copies out of a
 * block, which computeBlock refills in requests of one fixed size, and both stop at the end
 * endSample derives from the loop count and the length. Two counters run side by side: next is the
 * place in the song and goes back at a loop, while playedSamples keeps growing. A seek swaps in a
 * new music and drops samples up to the target. The lock is not recursive, so the private helpers
 * expect it held and take none.
 */
#include "songs/songPlayback.h"

#include <algorithm>

#include "music/songTime.h"

namespace ym {

namespace {

// What a new music is set to beside its loop mode.
struct MusicSettings {
    // load and seekTo fill these fields by position, so a change of their order has to be made
    // there too.
    bool filter;
    uint32_t voiceMask;
    int32_t layout, separation;
};

// A new music with the song loaded and the settings applied, or null with the load message.
YmMusic* newMusic(const std::vector<uint8_t>& bytes, bool loop, const MusicSettings& s,
                  std::string& error)
{
    YmMusic* m = ymMusicCreate();
    if (!m) {
        error = outOfMemoryMessage;
        return nullptr;
    }
    // An empty file is a block of 0 bytes, which the engine refuses as no song; a null block
    // it would refuse as no block at all.
    static const uint8_t none = 0;
    // The engine takes the size as int32_t, so the limit is tested before the cast can change the
    // value.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = fileTooLargeMessage;
        ymMusicDestroy(m);
        return nullptr;
    }
    if (!ymMusicLoadMemory(m, bytes.empty() ? &none : bytes.data(), int32_t(bytes.size()))) {
        // The message is copied into error before the music that gave it is destroyed.
        error = ymMusicGetLastError(m);
        ymMusicDestroy(m);
        return nullptr;
    }
    ymMusicSetLoopMode(m, loop);
    ymMusicSetLowpassFiler(m, s.filter);
    ymMusicSetVoiceMask(m, s.voiceMask);
    ymMusicSetStereo(m, s.layout, s.separation);
    return m;
}

// Where an engine seek lands: the time to pass to ymMusicSeek and the sample at which the
// music seeked there starts.
struct SeekPoint {
    uint32_t ms = 0;
    uint64_t sample = 0;
};

// The latest point an engine seek can land on at or before sample.
SeekPoint seekPointBefore(const SongFacts& f, uint32_t durationMs, uint64_t sample)
{
    SeekPoint p;
    // The test keeps a duration of 0 from wrapping round to a huge limit.
    const uint64_t lastMs = durationMs > 0 ? durationMs - 1 : 0;
    // Without a period or a rate there is no frame to divide by, so the point is a whole
    // millisecond, turned back into samples to give the exact start.
    if (!f.framePeriod || !f.frameRate) {
        p.ms = uint32_t(std::min<uint64_t>(msOfSamples(sample), lastMs));
        p.sample = samplesOfMs(p.ms);
        return p;
    }
    // The engine seeks a time at or past the duration to 0: take the latest time before the
    // duration whose frame is not past the target's.
    const yms32 rate = yms32(f.frameRate);
    auto frameOf = [&](uint64_t ms) { return uint64_t(uint32_t(seekedFrame(rate, ymu32(ms)))); };
    const uint64_t frame = sample / f.framePeriod;
    // Rounds up to the first millisecond of the frame, since rounding down could name the frame
    // before. With a period of 882 and a rate of 50, sample 2000 is in frame 2, which gives (2000
    // + 49) / 50 = 40 ms; if the engine puts 40 ms in frame 2, the point is sample 1764. The loop
    // below steps back where the engine's own rounding lands later.
    uint64_t ms = std::min<uint64_t>((frame * 1000 + f.frameRate - 1) / f.frameRate, lastMs);
    while (ms > 0 && frameOf(ms) > frame)
        --ms;
    p.ms = uint32_t(ms);
    p.sample = frameOf(p.ms) * f.framePeriod;
    return p;
}

} // namespace

SongPlayback::~SongPlayback()
{
    unload();
}

// Returns the song's state to empty but keeps loops, length, fade, filter, voices and stereo,
// which the next load applies again. Equal block counters mark the old samples in block as spent.
void SongPlayback::unload()
{
    std::lock_guard<std::mutex> guard(lock);
    ymMusicDestroy(music);
    music = nullptr;
    bytes.clear();
    songFacts = SongFacts();
    engineDurationMs = 0;
    next = 0;
    playedSamples = 0;
    blockUsed = blockFilled = 0;
    finished = false;
}

bool SongPlayback::loaded() const
{
    std::lock_guard<std::mutex> guard(lock);
    return music != nullptr;
}

bool SongPlayback::load(const FileSong& song, const std::string& fileName, uint64_t fileSize,
                        std::string& error)
{
    // unload takes the lock itself, so it has to run before the guard below. A load that fails
    // therefore leaves no song, not the previous one.
    unload();
    SongFacts f;
    if (!describeSong(song, fileName, fileSize, f, error))
        return false;
    std::lock_guard<std::mutex> guard(lock);
    YmMusic* m = newMusic(song.bytes, loops != 0, {filter, voiceMask, stereoLayout, stereoSeparation}, error);
    if (!m)
        return false;
    YmMusicInfo info{};
    ymMusicGetInfo(m, &info);
    // Kept from the engine for seekTo, because the limit that sends a seek back to 0 is the
    // engine's own.
    engineDurationMs = info.durationMs;
    // The bytes are kept because each seek loads a new music from them.
    bytes = song.bytes;
    songFacts = std::move(f);
    music = m;
    return true;
}

bool SongPlayback::load(std::vector<uint8_t> raw, const std::string& fileName, std::string& error)
{
    FileSong song;
    song.packedSize = song.unpackedSize = raw.size();
    song.bytes = std::move(raw);
    const uint64_t size = song.bytes.size();
    return load(song, fileName, size, error);
}

void SongPlayback::setLoops(uint64_t n)
{
    std::lock_guard<std::mutex> guard(lock);
    loops = n;
    if (music)
        ymMusicSetLoopMode(music, n != 0);
}

void SongPlayback::setLength(uint64_t n)
{
    std::lock_guard<std::mutex> guard(lock);
    length = n;
}

void SongPlayback::setFade(uint64_t samples)
{
    std::lock_guard<std::mutex> guard(lock);
    fade = samples;
}

void SongPlayback::setFilter(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    filter = on;
    if (music)
        ymMusicSetLowpassFiler(music, on);
}

void SongPlayback::setVoiceMask(uint32_t mask)
{
    std::lock_guard<std::mutex> guard(lock);
    voiceMask = mask;
    if (music)
        ymMusicSetVoiceMask(music, mask);
}

void SongPlayback::setStereo(int32_t layout, int32_t separation)
{
    std::lock_guard<std::mutex> guard(lock);
    if (layout < YMMUSIC_STEREO_MONO || layout > YMMUSIC_STEREO_CBA)
        return;
    // The samples computed and not yet rendered keep their place in time: at a change of the
    // channel count they are turned into pairs of equal samples, or each pair into its mean.
    const bool wasStereo = stereoLayout != YMMUSIC_STEREO_MONO;
    const bool stereo = layout != YMMUSIC_STEREO_MONO;
    if (stereo && !wasStereo) {
        // Runs from the last sample down because the pairs spread upwards in the same array: going
        // up, sample 0 would overwrite sample 1 before it is read. block has room for 2 *
        // playbackRequest values, and the counters hold samples, not values, so they stay as they
        // are.
        for (uint32_t i = blockFilled; i-- > 0;)
            block[2 * i] = block[2 * i + 1] = block[i];
    } else if (!stereo && wasStereo) {
        // Going up is right here, as each write lands at or below the pair being read. The sum is
        // taken in 32 bits, and 5 and 8 give 6.
        for (uint32_t i = 0; i < blockFilled; i++)
            block[i] = int16_t((int32_t(block[2 * i]) + block[2 * i + 1]) / 2);
    }
    stereoLayout = layout;
    stereoSeparation = separation;
    if (music)
        ymMusicSetStereo(music, layout, separation);
}

int SongPlayback::voiceCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return music ? int(ymMusicGetVoiceCount(music)) : 0;
}

uint32_t SongPlayback::channels() const
{
    std::lock_guard<std::mutex> guard(lock);
    return stereoLayout != YMMUSIC_STEREO_MONO ? 2 : 1;
}

uint64_t SongPlayback::played() const
{
    std::lock_guard<std::mutex> guard(lock);
    return playedSamples;
}

uint64_t SongPlayback::endSample() const
{
    // noEnd is the largest uint64_t, so the smaller of the two ends is right even when one or both
    // are unlimited.
    const uint64_t byLoops = loops == noEnd ? noEnd : loopedLengthSamples(songFacts, loops);
    return std::min(byLoops, length);
}

uint64_t SongPlayback::endOfRender() const
{
    std::lock_guard<std::mutex> guard(lock);
    return endSample();
}

bool SongPlayback::ended() const
{
    std::lock_guard<std::mutex> guard(lock);
    return !music || playedSamples >= endSample() || (finished && blockUsed == blockFilled) ||
           (loops == 0 && next.load() >= songFacts.durationSamples);
}

int SongPlayback::chipRegister(int reg) const
{
    std::lock_guard<std::mutex> guard(lock);
    return music ? int(ymMusicGetRegister(music, reg)) : -1;
}

// Replaces the whole block, so it is called only when the samples in it are used up or to be
// dropped. After a failed request finished stays set, and no more is computed until a seek or an
// unload clears it.
bool SongPlayback::computeBlock()
{
    blockUsed = blockFilled = 0;
    const bool more = !finished && (stereoLayout != YMMUSIC_STEREO_MONO
                                   ? ymMusicComputeStereo(music, block.data(), int32_t(playbackRequest))
                                   : ymMusicCompute(music, block.data(), int32_t(playbackRequest)));
    if (!more) {
        finished = true;
        return false;
    }
    blockFilled = playbackRequest;
    return true;
}

bool SongPlayback::seekTo(uint64_t sample)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!music || !songFacts.seekable || sample >= songFacts.durationSamples)
        return false;
    std::string error;
    // The new music is made before the old one is touched, so a failure leaves playback as it was.
    YmMusic* m = newMusic(bytes, loops != 0, {filter, voiceMask, stereoLayout, stereoSeparation}, error);
    if (!m)
        return false;
    const SeekPoint at = seekPointBefore(songFacts, engineDurationMs, sample);
    ymMusicSeek(m, at.ms);
    ymMusicDestroy(music);
    music = m;
    finished = false;
    blockUsed = blockFilled = 0;
    // Dropping 12000 samples uses up one block of 11025 and then 975 of the next, where render
    // goes on.
    for (uint64_t drop = sample - at.sample; drop > 0 && computeBlock();) {
        blockUsed = uint32_t(std::min<uint64_t>(drop, blockFilled));
        drop -= blockUsed;
    }
    next = sample;
    playedSamples = sample;
    return true;
}

uint32_t SongPlayback::render(int16_t* out, uint32_t count)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!music)
        return 0;
    const uint64_t end = endSample();
    const uint64_t songEnd = songFacts.durationSamples;
    // Limiting the fade to the end keeps end - fadeLength from wrapping below zero.
    const uint64_t fadeLength = end == noEnd ? 0 : std::min(fade, end);
    uint32_t done = 0;
    while (done < count && playedSamples < end) {
        uint64_t at = next.load();
        if (at >= songEnd) {
            // The music loops on by itself; the position goes back to the loop point.
            if (loops == 0 || songEnd == 0)
                break;
            at = songFacts.loopStartSample;
            next = at;
        }
        if (blockUsed == blockFilled && !computeBlock())
            break;
        // The copy stops at the nearest of four limits: the room left in out, the block, the end
        // of the render and the end of this pass.
        const uint32_t n = uint32_t(std::min<uint64_t>(
            {uint64_t(count - done), uint64_t(blockFilled - blockUsed), end - playedSamples, songEnd - at}));
        const uint32_t ch = stereoLayout != YMMUSIC_STEREO_MONO ? 2 : 1;
        int16_t* to = out + size_t(done) * ch;
        std::copy(block.begin() + blockUsed * ch, block.begin() + (blockUsed + n) * ch, to);
        if (fadeLength) {
            const uint64_t fadeStart = end - fadeLength;
            for (uint32_t i = 0; i < n * ch; i++) {
                const uint64_t pos = playedSamples + i / ch;
                // With an end of 5000 and a fade of 1000, position 4000 keeps its full value and
                // 4500 half of it. Dividing i by ch gives both values of a pair the same level.
                if (pos >= fadeStart)
                    to[i] = int16_t(int64_t(to[i]) * int64_t(end - pos) / int64_t(fadeLength));
            }
        }
        blockUsed += n;
        done += n;
        playedSamples += n;
        next = at + n;
    }
    return done;
}

} // namespace ym

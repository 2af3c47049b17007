/*
 * Renders a song through a block of streamRequest samples: computeBlock fills it from the music,
 * and render copies out of it in whatever sizes the caller asks for. seekTo replaces the music and
 * leaves the block partly used, so that render goes on from the exact target sample. The methods
 * that swap or play the music hold the lock while they do.
 */
#include "songStream.h"

#include <algorithm>
#include <climits>

SongStream::~SongStream()
{
    unload();
}

void SongStream::unload()
{
    std::lock_guard<std::mutex> guard(lock);
    ymMusicDestroy(music);
    music = nullptr;
    file.clear();
    facts = SongTiming();
    next = 0;
    blockUsed = blockFilled = 0;
    finished = false;
}

namespace {

// A new music with the song loaded and the settings applied, or null with the load message.
YmMusic* newMusic(const std::vector<uint8_t>& file, bool loop, bool filter, std::string& error)
{
    YmMusic* m = ymMusicCreate();
    if (!m) {
        error = "MALLOC Error";
        return nullptr;
    }
    // An empty file is a block of 0 bytes, which the engine refuses as no song; a null block
    // it would refuse as no block at all.
    static const uint8_t none = 0;
    const uint8_t* data = file.empty() ? &none : file.data();
    if (!ymMusicLoadMemory(m, data, int32_t(file.size()))) {
        error = ymMusicGetLastError(m);
        ymMusicDestroy(m);
        return nullptr;
    }
    ymMusicSetLoopMode(m, loop);
    ymMusicSetLowpassFiler(m, filter);
    return m;
}

} // namespace

bool SongStream::load(std::vector<uint8_t> bytes, std::string& error)
{
    unload();
    // The old song is already gone here, so a failed load leaves the stream empty.
    YmMusic* m = newMusic(bytes, loop, filter, error);
    if (!m)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    file = std::move(bytes);
    facts = readSongTiming(file, m);
    music = m;
    return true;
}

YmMusicInfo SongStream::info() const
{
    YmMusicInfo i{};
    std::lock_guard<std::mutex> guard(lock);
    if (music)
        ymMusicGetInfo(music, &i);
    return i;
}

void SongStream::setLoop(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    loop = on;
    if (music)
        ymMusicSetLoopMode(music, on);
}

void SongStream::setFilter(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    filter = on;
    if (music)
        ymMusicSetLowpassFiler(music, on);
}

bool SongStream::computeBlock()
{
    // Callers hold the lock, which is not recursive. Both counters stay 0 at the end of the song,
    // and finished then blocks further computing until a seek or an unload.
    blockUsed = blockFilled = 0;
    if (finished || !ymMusicCompute(music, block.data(), streamRequest)) {
        finished = true;
        return false;
    }
    blockFilled = streamRequest;
    return true;
}

bool SongStream::seekTo(uint64_t sample)
{
    std::string error;
    YmMusic* m = newMusic(file, loop, filter, error);
    if (!m)
        return false;
    SeekPoint at = seekPointBefore(facts, sample);
    ymMusicSeek(m, at.ms);

    std::lock_guard<std::mutex> guard(lock);
    ymMusicDestroy(music);
    music = m;
    finished = false;
    blockUsed = blockFilled = 0;
    // With 30000 samples to drop, two blocks of 11025 go whole and 7950 of the third, which leaves
    // 3075 for render to start with.
    uint64_t drop = sample - at.sample;
    while (drop > 0 && computeBlock()) {
        blockUsed = uint32_t(std::min<uint64_t>(drop, blockFilled));
        drop -= blockUsed;
    }
    next = sample;
    return true;
}

uint32_t SongStream::render(int16_t* out, uint32_t count)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!music || next >= facts.endSample)
        return 0;
    if (blockUsed == blockFilled && !computeBlock())
        return 0;
    // The check above keeps next below endSample, so the last difference cannot wrap. A call stops
    // at the block's end and may return fewer than count samples before the song is over.
    uint64_t n = std::min<uint64_t>({count, blockFilled - blockUsed, facts.endSample - next.load()});
    std::copy(block.begin() + blockUsed, block.begin() + blockUsed + n, out);
    blockUsed += uint32_t(n);
    next += n;
    return uint32_t(n);
}

uint64_t SongStream::wrapToLoop()
{
    std::lock_guard<std::mutex> guard(lock);
    // Only the count moves: samples left in the block are still rendered next.
    next = facts.loopSample;
    return next;
}

/*
 * Describes a song for display and cuts short songs out of it. Functions that need the song itself
 * parse its bytes afresh and drop the result on return, while SongExcerpts keeps one parsed song
 * for repeated cuts. describeSong condenses a song into a SongFacts, and the length and position
 * functions work from that record alone. The excerpts copy frames or samples from the parsed song,
 * restore state that frames before the cut had set up, and go through the engine's writers, so the
 * result is a complete song again. Much of the code branches on three families: register frames,
 * tracker and digi-mix.
 */
#include "songs/songFacts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/builtinDrums.h"
#include "formats/archive.h"
#include "formats/loader.h"
#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "music/Song.h"
#include "music/frameEffects.h"
#include "music/mixPlayer.h"
#include "music/songTime.h"
#include "music/trackerPlayer.h"
#include "songs/lhaArchive.h"
#include "songs/sha256.h"
#include "songs/songText.h"

namespace ym {

namespace {

// A std::string must not be built from a null pointer, so a text the song lacks becomes the empty
// one.
std::string text(const char* s)
{
    return s ? s : "";
}

// The last part of a path.
std::string lastPart(const std::string& path)
{
    // Accepts both separators: "a\b/c.ym" gives "c.ym". A path that ends in a separator gives the
    // empty text, which describeSong treats as having no name.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The four bytes that open the song, an archive unwrapped as the engine unwraps it.
std::string songTag(const std::vector<uint8_t>& bytes)
{
    if (!isLhaArchive(bytes))
        return bytes.size() >= 4 ? std::string(bytes.begin(), bytes.begin() + 4) : "";
    // unwrapArchive works on the buffer of the Song it is given, so it gets a copy and the
    // caller's bytes stay as they are.
    auto inner = std::make_unique<Song>();
    inner->fileBuffer = static_cast<ymu8*>(std::malloc(bytes.size()));
    if (!inner->fileBuffer)
        return "";
    std::memcpy(inner->fileBuffer, bytes.data(), bytes.size());
    inner->bufferSize = yms32(bytes.size());
    // A true result means the unwrapping failed. That, like a content of fewer than four bytes,
    // leaves the tag empty.
    if (unwrapArchive(*inner) || inner->bufferSize < 4)
        return "";
    return std::string(reinterpret_cast<const char*>(inner->fileBuffer), 4);
}

// Parses the song as a music's load would; null with the message otherwise.
std::unique_ptr<Song> parsed(const std::vector<uint8_t>& bytes, std::string& error)
{
    auto song = std::make_unique<Song>();
    // The engine counts bytes in yms32, so a larger input is turned away before it reaches the
    // parser.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = fileTooLargeMessage;
        return nullptr;
    }
    if (const char* message = parseSongBytes(bytes.empty() ? nullptr : bytes.data(), bytes.size(), *song)) {
        error = message;
        return nullptr;
    }
    return song;
}

// The song when it parses and is of the family, else null.
std::unique_ptr<Song> parsedOfFamily(const std::vector<uint8_t>& bytes, bool (*ofFamily)(yms32 kind))
{
    // A song that does not parse and one of another family look the same to the callers, which
    // answer both with an empty result.
    std::string ignored;
    std::unique_ptr<Song> song = parsed(bytes, ignored);
    return song && ofFamily(song->songKind) ? std::move(song) : nullptr;
}

// Where each run of passes of one block of a digi-mix song begins, in 64 bits, and its first
// time key. The keys' times are the engine's 32-bit milliseconds: each pass is shorter than
// their wrap, so a time below the one before is one more wrap.
std::vector<std::pair<uint64_t, int32_t>> blockRuns(const Song& song)
{
    std::vector<std::pair<uint64_t, int32_t>> runs;
    uint64_t wraps = 0;
    for (yms32 k = 0; k < song.mixTimeKeyCount; k++) {
        // Keys at 4294967000 and then 200 show a wrap: 2^32 is added from there on, and the second
        // key counts as 4294967496. The start times therefore never decrease, which the binary
        // search in mixBlockAt depends on.
        if (k > 0 && song.mixTimeKeys[k].timeMs < song.mixTimeKeys[k - 1].timeMs)
            wraps += uint64_t(1) << 32;
        // Block indices 0, 0, 1, 0 give runs at keys 0, 2 and 3: a block that returns after
        // another one opens a new run.
        if (k == 0 || song.mixTimeKeys[k].blockIndex != song.mixTimeKeys[k - 1].blockIndex)
            runs.emplace_back(wraps + song.mixTimeKeys[k].timeMs, k);
    }
    return runs;
}

void readTimes(const Song& song, SongFacts& f)
{
    f.durationMs = songDurationMs(song);
    f.durationSamples = samplesOfMs(f.durationMs);
    f.seekable = song.isSeekable();
    if (isMixKind(song.songKind)) {
        f.family = SongFamily::digiMix;
        for (const auto& run : blockRuns(song))
            f.blockStartsMs.push_back(run.first);
        // The frame fields keep their zeros for a digi-mix song; frameAtSample tests for them and
        // returns 0.
        return;
    }
    f.family = isTrackerKind(song.songKind) ? SongFamily::tracker : SongFamily::registerFrames;
    // Clamped before the conversion, since a negative count would turn into a huge unsigned one.
    f.frames = uint32_t(std::max(song.frameCount, 0));
    // Zero means there is no usable rate; the division below and the one in loopedLengthMs are
    // both skipped for it.
    f.frameRate = uint32_t(std::max(countedFrameRate(song), 0));
    f.storedFrameRate = uint32_t(std::max(song.frameRate, 0));
    f.framePeriod = uint32_t(std::max(playedFramePeriod(song), 0));
    f.loopFrame = uint32_t(playedLoopFrame(song));
    f.storedLoopFrame = uint32_t(song.loopStartFrame);
    // A loop point that the rounding of fast frame rates puts at the end plays from the start.
    if (f.frameRate)
        f.loopStartSample = samplesOfMs(uint64_t(f.loopFrame) * 1000 / f.frameRate);
    if (f.loopStartSample >= f.durationSamples)
        f.loopStartSample = 0;
}

} // namespace

int voiceCount(const SongFacts& facts)
{
    switch (facts.family) {
    case SongFamily::registerFrames: return 3;
    case SongFamily::digiMix: return 1;
    case SongFamily::tracker: return std::clamp(facts.trackerVoices, 0, 8);
    }
    return 0;
}

const char* familyName(SongFamily family)
{
    switch (family) {
    case SongFamily::digiMix: return "digi-mix";
    case SongFamily::tracker: return "tracker";
    default: return "register frames";
    }
}

std::string SongFacts::hashHex() const
{
    return hexText(hash);
}

std::vector<std::string> attributeNames(const SongFacts& facts)
{
    std::vector<std::string> names;
    // No attributes at all, as describeSong leaves it for YM2 and YM3, gives the same empty list
    // as attributes with none of these bits set.
    if (!facts.attributes)
        return names;
    if (*facts.attributes & attrInterleaved)
        names.push_back("interleaved");
    if (*facts.attributes & attrSignedSamples)
        names.push_back("signed samples");
    if (*facts.attributes & attrFourBitDrums)
        names.push_back("4-bit drums");
    return names;
}

uint64_t samplesOfMs(uint64_t ms)
{
    return outputSamplesOfMs(ms);
}

uint64_t msOfSamples(uint64_t samples)
{
    return msOfOutputSamples(samples);
}

uint64_t loopedLengthMs(const SongFacts& facts, uint64_t loops)
{
    // Saturating: a length past any render reads as the largest.
    auto times = [](uint64_t a, uint64_t b) { return b && a > UINT64_MAX / b ? UINT64_MAX : a * b; };
    // loops counts the repeats after the first pass. For UINT64_MAX the + 1 would wrap to no
    // passes, so that value is kept.
    const uint64_t passes = loops == UINT64_MAX ? loops : loops + 1;
    if (facts.family != SongFamily::registerFrames || !facts.frameRate)
        return times(passes, facts.durationMs);
    // The frames before the loop point play once and the rest once per pass. 1000 frames looping
    // to 200 at 50 Hz with one repeat give 200 + 2 * 800 = 1800 frames, or 36000 ms. loopFrame
    // must not exceed frames, because the subtraction is unsigned.
    const uint64_t intro = facts.loopFrame;
    const uint64_t frames = times(passes, facts.frames - intro);
    // The overflow test for the last line, rearranged so that it cannot overflow itself.
    if (frames > (UINT64_MAX - intro) / 1000)
        return UINT64_MAX;
    return (intro + frames) * 1000 / facts.frameRate;
}

uint64_t loopedLengthSamples(const SongFacts& facts, uint64_t loops)
{
    return samplesOfMs(loopedLengthMs(facts, loops));
}

bool describeSong(const FileSong& file, const std::string& fileName, uint64_t fileSize,
                  SongFacts& f, std::string& error)
{
    // Cleared first, so after a failure the caller holds default facts and not those of an earlier
    // song.
    f = SongFacts();
    if (!file.error.empty()) {
        error = file.error;
        return false;
    }
    std::unique_ptr<Song> song = parsed(file.bytes, error);
    if (!song)
        return false;
    const Song& s = *song;
    f.tag = songTag(file.bytes);
    f.title = songTextToUtf8(text(s.title));
    f.author = songTextToUtf8(text(s.author));
    f.comment = songTextToUtf8(text(s.comment));
    f.format = text(s.formatName);
    f.driver = text(s.driverName);
    // The formats without texts name their title "Unknown".
    const bool noTexts = s.songKind == songYm2 || s.songKind == songYm3;
    // Names are bytes as the archive or the file system stores them: the same rule.
    const std::string name = songTextToUtf8(lastPart(file.member.empty() ? fileName : file.member));
    // A YM3 song titled "Unknown" in "tunes/a.ym" is shown as "a.ym", while a YM5 song with that
    // title keeps it, since there it is a real text. The member's name goes before the file's, and
    // title itself is not changed.
    f.displayTitle = (f.title.empty() || (noTexts && f.title == "Unknown")) && !name.empty() ? name : f.title;
    readTimes(s, f);
    const yms32 kind = s.songKind;
    if (kind == songYm5 || kind == songYm6 || isTrackerKind(kind) || isMixKind(kind))
        f.attributes = s.fileAttributes;
    // family was set by readTimes, so this test and the next must stay behind that call.
    if (f.family == SongFamily::tracker)
        f.trackerVoices = int(usedTrackerVoices(s.trackerVoiceCount));
    if (f.family == SongFamily::registerFrames) {
        f.chipClock = s.chipClock;
        // YM2 songs play drums from the engine's own table, so their sizes are taken from there;
        // the loop further down adds drums held by the song itself.
        if (kind == songYm2) {
            f.builtinDrums = true;
            for (const BuiltinDrum& d : builtinDrums)
                f.drumSizes.push_back(d.size);
        }
        for (yms32 i = 0; i < s.drumCount; i++)
            f.drumSizes.push_back(s.drums[i].size);
    }
    f.archived = file.archived;
    f.archiveMethod = file.method;
    f.archiveLevel = file.level;
    f.member = file.member;
    f.fileSize = fileSize;
    f.packedSize = file.packedSize;
    f.unpackedSize = file.unpackedSize;
    // Taken over the bytes that were parsed, so the same song bytes give the same hash under any
    // file name.
    f.hash = sha256(file.bytes.data(), file.bytes.size());
    return true;
}

namespace {

// What the voices play, or silence for every voice when inSong is false.
void addVoiceStates(const Song& m, const TrackerVoice* voices, bool inSong, std::vector<TrackerVoiceState>& states)
{
    // Appends one state per used voice, silent ones included, so with n voices the state of voice
    // v in the i-th frame asked for sits at i * n + v.
    for (yms32 v = 0; v < usedTrackerVoices(m.trackerVoiceCount); v++) {
        TrackerVoiceState shown;
        if (inSong && voices[v].running) {
            // A playing voice knows its sample only by the data pointer, so the number is found by
            // comparing pointers. Without a match the default number stays.
            for (yms32 d = 0; d < m.drumCount; d++)
                if (m.drums[d].data == voices[v].sampleData)
                    shown.sample = d;
            shown.volume = voices[v].volume;
        }
        states.push_back(shown);
    }
}

} // namespace

std::vector<TrackerVoiceState> trackerVoiceStates(const std::vector<uint8_t>& bytes)
{
    std::vector<TrackerVoiceState> states;
    std::unique_ptr<Song> song = parsedOfFamily(bytes, isTrackerKind);
    if (!song)
        return states;
    const Song& m = *song;
    const yms32 voiceCount = usedTrackerVoices(m.trackerVoiceCount);
    TrackerVoice voices[maxTrackerVoices] = {};
    states.reserve(size_t(std::max(m.frameCount, 0)) * size_t(voiceCount));
    // Frames are applied in order from 0 because the voices carry their state, such as a sample
    // still running, from one frame to the next.
    for (yms32 f = 0; f < m.frameCount; f++) {
        applyTrackerFrame(m, f, voices);
        addVoiceStates(m, voices, true, states);
    }
    return states;
}

std::vector<TrackerVoiceState> trackerVoiceStates(const std::vector<uint8_t>& bytes, const std::vector<uint32_t>& frames)
{
    std::vector<TrackerVoiceState> states;
    std::unique_ptr<Song> song = parsedOfFamily(bytes, isTrackerKind);
    if (!song)
        return states;
    const Song& m = *song;
    const yms32 voiceCount = usedTrackerVoices(m.trackerVoiceCount);
    TrackerVoice voices[maxTrackerVoices] = {};
    states.reserve(frames.size() * size_t(voiceCount));
    yms32 applied = 0;
    for (uint32_t frame : frames) {
        // Brings the voices forward to the wanted frame: for frames 2 and 5 it applies 0 to 2,
        // records, then applies 3 to 5 and records. The voices cannot go back, so frames must be
        // in ascending order; a smaller number after a larger one would show the later state.
        // Frames past the end are recorded as silence.
        for (; applied <= yms32(std::min<uint32_t>(frame, uint32_t(INT32_MAX))) && applied < m.frameCount; applied++)
            applyTrackerFrame(m, applied, voices);
        addVoiceStates(m, voices, frame < uint32_t(m.frameCount), states);
    }
    return states;
}

namespace {

std::vector<uint8_t> registerExcerpt(const Song& m, uint32_t first, uint32_t count)
{
    RegisterSong out;
    out.format = m.songKind == songYm2 ? RegisterFormat::ym2
                 : m.songKind == songYm3 ? RegisterFormat::ym3
                 : m.songKind == songYm5 ? RegisterFormat::ym5
                                         : RegisterFormat::ym6;
    const size_t size = size_t(m.frameSize);
    const ymu8* from = m.frameData + size_t(first) * size;
    out.frames.assign(from, from + size_t(count) * size);
    // Byte 13 is the envelope shape, and 255 there means the frame leaves it alone. An excerpt
    // opening on such a frame would lack the shape set before the cut, so the search goes back to
    // the last frame that set one: cut at 10, with 255 in frames 8 and 9 and shape 14 in frame 7,
    // the first frame gets 14. If no earlier frame set a shape, 255 stays. Reading byte 13 needs
    // count to be at least 1, which SongExcerpts::frames ensures.
    if (out.frames[13] == 255)
        for (uint32_t f = first; f-- > 0;)
            if (m.frameData[size_t(f) * size + 13] != 255) {
                out.frames[13] = m.frameData[size_t(f) * size + 13];
                if (m.songKind == songYm2)  // whose envelope period comes with its shape
                    out.frames[11] = m.frameData[size_t(f) * size + 11];
                break;
            }
    for (yms32 d = 0; d < m.drumCount; d++)
        out.drums.emplace_back(m.drums[d].data, m.drums[d].data + m.drums[d].size);
    out.interleaved = false;  // frame by frame: the writer and the parse copy it whole
    // The layout is given by out.interleaved instead, and the drums were copied in the form the
    // parse left them in, so neither bit is carried over from the file.
    out.otherAttributes = m.fileAttributes & ~ymu32(attrInterleaved | attrFourBitDrums);
    out.chipClock = m.chipClock;
    out.frameRate = ymu16(m.frameRate);
    out.title = text(m.title);
    out.author = text(m.author);
    out.comment = text(m.comment);
    return writeRegisterSong(out);
}

std::vector<uint8_t> trackerExcerpt(const Song& m, uint32_t first, uint32_t count)
{
    TrackerSongLayout out;
    out.ymt2 = text(m.formatName) == "YM-T2";
    out.voiceCount = ymu16(m.trackerVoiceCount);
    out.frameRate = ymu16(m.frameRate);
    out.attributeWord = m.attributes & ~ymu32(attrInterleaved | attrSeekable);
    out.freqShift = ymu32(m.trackerFreqShift);
    out.title = text(m.title);
    out.author = text(m.author);
    out.comment = text(m.comment);
    for (yms32 d = 0; d < m.drumCount; d++)
        out.samples.push_back({std::vector<ymu8>(m.drums[d].data, m.drums[d].data + m.drums[d].size),
                               ymu16(m.drums[d].repeatLength)});
    // Each voice takes four bytes of a frame, so the loop below steps by 4 and v is the offset of
    // a voice's first byte.
    const size_t size = size_t(m.trackerVoiceCount) * 4;
    const ymu8* from = m.frameData + size_t(first) * size;
    out.frames.assign(from, from + size_t(count) * size);
    // A voice that goes on with the sample an earlier frame started starts it afresh.
    for (size_t v = 0; v < size; v += 4) {
        if (out.frames[v] != 255)
            continue;
        // Byte 0 is the sample number, or 255 for no new one. With a cut at 8, sample 3 started in
        // frame 5 and 255 in frames 6 and 7, the voice gets 3. A frame whose bytes 2 and 3 are
        // both zero ends the search first, and the voice stays at 255.
        for (uint32_t f = first; f-- > 0;) {
            const ymu8* b = m.frameData + size_t(f) * size + v;
            if (b[2] == 0 && b[3] == 0)
                break;
            if (b[0] != 255) {
                out.frames[v] = b[0];
                break;
            }
        }
    }
    return writeTrackerSong(out);
}

} // namespace

SongExcerpts::SongExcerpts(const std::vector<uint8_t>& bytes)
    : song(parsedOfFamily(bytes, [](yms32) { return true; }))
{
    // The runs are worked out once here for all later mixBlockAt calls. If the parse failed, song
    // is null and both cutting methods return nothing.
    if (song && isMixKind(song->songKind))
        runs = blockRuns(*song);
}

SongExcerpts::~SongExcerpts() = default;

std::vector<uint8_t> SongExcerpts::frames(uint32_t first, uint32_t count) const
{
    if (!song || isMixKind(song->songKind) || first >= uint32_t(song->frameCount) || count == 0)
        return {};
    // first is below the frame count here, so at least one frame remains. Of 100 frames, asking
    // for 50 from 90 gives 10.
    count = std::min(count, uint32_t(song->frameCount) - first);
    return isTrackerKind(song->songKind) ? trackerExcerpt(*song, first, count) : registerExcerpt(*song, first, count);
}

std::vector<uint8_t> SongExcerpts::mixBlockAt(uint64_t ms, uint64_t& startMs) const
{
    if (!song || !isMixKind(song->songKind))
        return {};
    const Song& m = *song;
    // Finds the first run that begins after ms; the one before it is playing. INT32_MAX as the
    // second part makes a run that begins exactly at ms sort below the key: with runs at 0, 4000
    // and 9000, ms 4000 selects the second.
    auto after = std::upper_bound(runs.begin(), runs.end(), std::make_pair(ms, INT32_MAX));
    if (after == runs.begin() || ms >= mixDurationMs(m))
        return {};
    const uint64_t runStart = (after - 1)->first;
    const yms32 run = (after - 1)->second;
    yms32 passes = 0;
    // Each pass of the block has its own time key, so the neighbouring keys with the same block
    // give the number of passes.
    while (run + passes < m.mixTimeKeyCount && m.mixTimeKeys[run + passes].blockIndex == m.mixTimeKeys[run].blockIndex)
        passes++;
    const MixBlock& block = m.mixBlocks[m.mixTimeKeys[run].blockIndex];
    MixSongLayout out;
    out.attributeWord = 1;  // the parse made the samples signed
    out.samples.assign(m.mixSampleData + block.sampleStart, m.mixSampleData + block.sampleStart + block.sampleLength);
    // Only this block's samples were copied, so it begins at sample 0 of the new song and not at
    // its old sampleStart.
    out.blocks.push_back({0, block.sampleLength, ymu16(passes), block.replayFreq});
    out.title = text(m.title);
    out.author = text(m.author);
    out.comment = text(m.comment);
    // The excerpt plays the whole run from its beginning, so the moment asked for lies ms -
    // startMs into it. When nothing is returned, startMs is left untouched.
    startMs = runStart;
    return writeMixSong(out);
}

// Parses the song on every call; for several cuts from one song, keep a SongExcerpts instead.
std::vector<uint8_t> songExcerpt(const std::vector<uint8_t>& bytes, uint32_t first, uint32_t count)
{
    return SongExcerpts(bytes).frames(first, count);
}

std::vector<SongEffect> frameEffectsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<SongEffect> effects;
    std::unique_ptr<Song> song = parsedOfFamily(bytes, isRegisterFrameKind);
    if (!song)
        return effects;
    const Song& m = *song;
    static_assert(int(EffectKind::syncBuzzer) == int(EffectType::syncBuzzer), "the same effects in the same order");
    for (yms32 f = 0; f < m.frameCount; f++) {
        // A frame yields at most two effects, and only the first n entries are read. The list
        // comes out in frame order.
        ym::FrameEffect found[2];
        const yms32 n = frameEffects(m.frameData + size_t(f) * size_t(m.frameSize), m.songKind, found);
        for (yms32 i = 0; i < n; i++)
            effects.push_back({uint32_t(f), EffectKind(found[i].type), found[i].channel, found[i].frequencyHz, found[i].value});
    }
    return effects;
}

uint32_t frameAtSample(const SongFacts& facts, uint64_t sample)
{
    // Without frames the frames - 1 below would wrap, and without a period the division would
    // fail. With a period of 882 samples and 10 frames, sample 2000 lies in frame 2, and any
    // sample past the end gives frame 9.
    if (!facts.framePeriod || !facts.frames)
        return 0;
    return uint32_t(std::min<uint64_t>(sample / facts.framePeriod, facts.frames - 1));
}

} // namespace ym

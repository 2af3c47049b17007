// What a song is, for every front: one description, read by the engine's own parser.
//
// Texts are UTF-8 by one rule (songText.h). Times are 64-bit: the interface's 32-bit
// milliseconds wrap at 49.7 days, and a small digi-mix song can declare more.
#ifndef YM_SONGS_SONG_FACTS_H
#define YM_SONGS_SONG_FACTS_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "songs/songFile.h"

namespace ym {

// The three families of songs: register frames the chip plays ("YM2!" to "YM6!"), digital
// sample mixes ("MIX1") and sample-tracker songs ("YMT1", "YMT2").
enum class SongFamily { registerFrames, digiMix, tracker };

// "register frames", "digi-mix", "tracker".
const char* familyName(SongFamily family);

struct SongFacts {
    std::string tag;           // the file's tag: "YM5!", "MIX1", "YMT2"
    SongFamily family = SongFamily::registerFrames;
    // UTF-8. The formats without texts ("YM2!", "YM3!", "YM3b") hold none: their title and
    // author read "Unknown", as the engine names them.
    std::string title, author, comment;
    // The title to show: the title, or the file's or member's name (its last part, in UTF-8 by
    // the same rule) where the title is empty or the placeholder "Unknown" of a format without
    // texts.
    std::string displayTitle;
    std::string format, driver;  // as the engine names them: "YM 6", "YM-Chip driver"

    // Register-frame and tracker songs: frames, the counted frame rate (what song times count:
    // the header's for register frames, always 50 for tracker songs), the header's own rate,
    // the frame period in samples, the frame a loop plays from and the one the file stores.
    // All 0 for digi-mix songs.
    uint32_t frames = 0;
    uint32_t frameRate = 0;
    uint32_t storedFrameRate = 0;
    uint32_t framePeriod = 0;
    uint32_t loopFrame = 0;
    uint32_t storedLoopFrame = 0;

    uint32_t chipClock = 0;  // Hz, register-frame songs; 0 for the others
    // The attribute word of the formats that store one ("YM5!", "YM6!", "MIX1", "YMT1", "YMT2").
    std::optional<uint32_t> attributes;
    // Register-frame songs: the sizes in bytes of the drum samples the song brings ("YM5!",
    // "YM6!") or may use (the built-in drums of "YM2!").
    std::vector<uint32_t> drumSizes;
    bool builtinDrums = false;
    // Digi-mix songs: where each block's first pass begins, in milliseconds.
    std::vector<uint64_t> blockStartsMs;
    int trackerVoices = 0;   // tracker songs

    uint64_t durationMs = 0;       // without loop
    uint64_t durationSamples = 0;  // durationMs in output samples
    // Where the position goes on after a loop pass: the loop frame's time for register-frame
    // songs, 0 for the others.
    uint64_t loopStartSample = 0;
    bool seekable = false;

    // The archive around the song, when there is one.
    bool archived = false;
    std::string archiveMethod;  // "-lh5-"
    int archiveLevel = 0;
    std::string member;         // the member's path; empty for a raw song
    uint64_t fileSize = 0;      // of the whole file
    uint64_t packedSize = 0, unpackedSize = 0;

    // SHA-256 of the song's bytes (the member's for an archived song): the same song under
    // two names or in two archives has one hash.
    std::array<uint8_t, 32> hash{};
    std::string hashHex() const;
};

// The voices the engine plays the song with (ymMusicGetVoiceCount): the channels A, B and C of
// a register-frame song, one for a digi-mix song, the tracker song's voices (at most 8).
int voiceCount(const SongFacts& facts);

// The names of the attribute bits set in facts.attributes ("interleaved", "signed samples",
// "4-bit drums"), in bit order.
std::vector<std::string> attributeNames(const SongFacts& facts);

// How long a render with loops more loop passes lasts, in milliseconds: register-frame songs
// play the frames before the loop frame once and the rest loops + 1 times; tracker and
// digi-mix songs repeat as a whole. The largest number where it would not fit.
uint64_t loopedLengthMs(const SongFacts& facts, uint64_t loops);
// The same in output samples.
uint64_t loopedLengthSamples(const SongFacts& facts, uint64_t loops);

// Milliseconds and output samples (44,100 a second), rounded down; samplesOfMs gives the
// largest number for times beyond any that could be rendered.
uint64_t samplesOfMs(uint64_t ms);
uint64_t msOfSamples(uint64_t samples);

// The description of the song in bytes (a song of readFileSongs). fileName names the file it
// came from (its last part makes the display title where the song's own is missing). False
// with the engine's load message when the engine would refuse the song.
bool describeSong(const FileSong& song, const std::string& fileName, uint64_t fileSize,
                  SongFacts& facts, std::string& error);

// A tracker voice in one frame: the sample it plays (-1 when it is silent) and its volume 0..63.
struct TrackerVoiceState {
    int sample = -1;
    int volume = 0;
};

// Tracker songs: the voices of every frame as the tracker player reads them, facts.trackerVoices
// per frame, frame after frame. Empty for the other songs.
std::vector<TrackerVoiceState> trackerVoiceStates(const std::vector<uint8_t>& song);

// An effect a register frame starts (the bits the chip masks off): a SID voice, a drum, a
// sine SID or a sync buzzer, on channel 0, 1 or 2 (A, B, C), at its timer's frequency, with its
// value (SID and sine volume 0..15, drum number 0..127 as stored, envelope shape 0..15).
enum class EffectKind { sid, drum, sidSine, syncBuzzer };
struct SongEffect {
    uint32_t frame = 0;
    EffectKind kind = EffectKind::sid;
    int channel = 0;
    int frequencyHz = 0;
    int value = 0;
};

// Register-frame songs: the effects every frame starts, in frame order. Empty for the others.
std::vector<SongEffect> frameEffectsOf(const std::vector<uint8_t>& song);

// Tracker songs: the voices of the given frames (in rising order), facts.trackerVoices per
// frame, as trackerVoiceStates gives them, without holding those of every frame.
std::vector<TrackerVoiceState> trackerVoiceStates(const std::vector<uint8_t>& song, const std::vector<uint32_t>& frames);

// Excerpts of a song that a music of the song cannot reach: the engine counts a song's time and
// seeks in 32-bit milliseconds, so it reaches no frame of a register-frame or tracker song past
// the first excerptFrames (4,294,967), and no time of a digi-mix song past 49.7 days. The song
// is parsed once, when the object is made.
inline constexpr uint32_t excerptFrames = 4294967;
struct Song;
class SongExcerpts {
public:
    explicit SongExcerpts(const std::vector<uint8_t>& song);
    ~SongExcerpts();
    SongExcerpts(const SongExcerpts&) = delete;
    SongExcerpts& operator=(const SongExcerpts&) = delete;

    // A register-frame or tracker song of the frames [first, first + count) (cut at the song's
    // end), in the song's own format, with its drums or samples, clock and rates, without loop.
    // A frame that keeps the envelope shape (a stored 255) opens the excerpt with the shape last
    // set before it, a tracker voice that goes on with an earlier frame's sample with that
    // sample started afresh. Empty for a song of another family, or with no frame from first.
    std::vector<uint8_t> frames(uint32_t first, uint32_t count) const;
    // A digi-mix song of the one block that plays at ms, all its passes, with the samples it
    // plays; startMs is where the block's first pass begins in the song. Empty at or past the
    // song's end, or for a song of another family.
    std::vector<uint8_t> mixBlockAt(uint64_t ms, uint64_t& startMs) const;

private:
    std::unique_ptr<Song> song;
    // Digi-mix songs: where each run of passes of one block begins, and its first time key.
    std::vector<std::pair<uint64_t, int32_t>> runs;
};

// SongExcerpts(song).frames(first, count).
std::vector<uint8_t> songExcerpt(const std::vector<uint8_t>& song, uint32_t first, uint32_t count);

// The frame of a register-frame or tracker song that sounds at sample (counted from the start
// of a pass; after the last frame, the last).
uint32_t frameAtSample(const SongFacts& facts, uint64_t sample);

} // namespace ym

#endif

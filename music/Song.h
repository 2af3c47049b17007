// A parsed song: everything a load finds in a song file, owned as one value.
//
// The parsers of formats/ turn the bytes of a file into a Song (or refuse them with a load
// message) without touching any music; a music adopts the Song only when the whole parse has
// succeeded, and the players read it while they play. A Song owns its buffers (malloc) and
// frees them when it is destroyed or released; it moves but is never copied.
//
// The fields come in two groups. The description (kind, counts, rates, attributes, loop frame,
// clock, digi-mix duration) is plain values; the data (the song buffer and the frames in it,
// the texts, the drum samples, the digi-mix tables) is owned memory. releaseData() frees the
// data and keeps the description, as a music's unload does: what a music reports after an
// unload or a failed load (counts, duration, seekable, seek) still answers from the song
// before.
#ifndef YM_MUSIC_SONG_H
#define YM_MUSIC_SONG_H

#include <stddef.h>

#include "ymTypes.h"
#include "music/ByteBlock.h"
#include "music/DrumSample.h"
#include "music/MixBlock.h"
#include "music/MixTimeKey.h"

namespace ym {

// Song-kind codes, tested in three families, each a range of codes.
enum SongKind : yms32 {
    songYm2 = 0,       // "YM2!"
    songYm3 = 1,       // "YM3!", "YM3b"
    songYm5 = 3,       // "YM5!"
    songYm6 = 4,       // "YM6!"
    songTracker = 32,  // "YMT1", "YMT2"
    songMix = 64,      // "MIX1"
};

// The three families of song kinds: the codes from first up to and including last.
struct KindFamily {
    yms32 first;
    yms32 last;
    constexpr bool holds(yms32 kind) const { return kind >= first && kind <= last; }
};
inline constexpr KindFamily registerFrameKinds = {songYm2, songYm6};
inline constexpr KindFamily trackerKinds = {songTracker, songTracker + 1};
inline constexpr KindFamily mixKinds = {songMix, songMix + 1};

inline bool isRegisterFrameKind(yms32 kind) { return registerFrameKinds.holds(kind); }
inline bool isTrackerKind(yms32 kind) { return trackerKinds.holds(kind); }
inline bool isMixKind(yms32 kind) { return mixKinds.holds(kind); }

// Bits of Song::attributes, named by their values.
enum : ymu32 {
    attrInterleaved = 1,
    attrSignedSamples = 2,
    attrFourBitDrums = 4,
    attrSeekable = 8,
};

// The chip clock of a song that does not give its own, in Hz.
inline constexpr ymu32 defaultChipClock = 2000000;

// The plain values of a song.
struct SongDescription {
    yms32 songKind = 0;
    yms32 frameCount = 0;
    yms32 loopStartFrame = 0;
    yms32 frameRate = 0;         // frames per second, as the file says
    yms32 frameSize = 0;         // bytes of one register frame: 14 or 16
    ymu32 attributes = 0;
    // The attribute word as the file stores it ("YM5!", "YM6!", "YMT1", "YMT2"; for "MIX1" its
    // bit 0 as attrSignedSamples), before the parse clears or sets bits; 0 for the others.
    ymu32 fileAttributes = 0;
    ymu32 chipClock = defaultChipClock;  // Hz
    yms32 bufferSize = 0;        // bytes in fileBuffer
    yms32 mixBlockCount = 0;
    yms32 mixTimeKeyCount = 0;
    ymu32 mixDurationMs = 0;
    yms32 trackerVoiceCount = 0;
    yms32 trackerFreqShift = 0;  // "YMT2": replay steps are shifted left by this many bits
};

// The owned memory of a song (malloc, freed by Song).
struct SongData {
    ymu8* fileBuffer = nullptr;        // the song's bytes (the frames in frame order once parsed)
    size_t framesCapacity = 0;         // bytes of fileBuffer when deInterleave made it, else 0
    const ymu8* frameData = nullptr;   // points into fileBuffer
    char* title = nullptr;
    char* author = nullptr;
    char* comment = nullptr;
    char* formatName = nullptr;
    char* driverName = nullptr;
    yms32 drumCount = 0;               // entries of drums; 0 once released
    DrumSample* drums = nullptr;
    MixBlock* mixBlocks = nullptr;     // mixBlockCount entries
    ymu8* mixSampleData = nullptr;     // signed 8-bit once parsed
    MixTimeKey* mixTimeKeys = nullptr; // mixTimeKeyCount entries
    // While a parse runs, the frames buffer of the song the load replaces: deInterleave puts
    // the new frames there when they fit it well, so that a player loading song after song
    // keeps using the pages it has rather than asking the system for fresh ones each time (a
    // few hundred microseconds a load). The parse drops it when it ends.
    ByteBlock spareFrames;
};

struct Song : SongDescription, SongData {
    Song() = default;
    ~Song();
    Song(Song&& other) noexcept;
    Song& operator=(Song&& other) noexcept;
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Frees the data and keeps the description.
    void releaseData();
    // Hands the frames buffer that deInterleave made, if any, to next as its spare, leaving
    // this song without a buffer.
    void passFramesBufferTo(Song& next);

    bool isSeekable() const { return (attributes & attrSeekable) != 0; }
};

} // namespace ym

#endif

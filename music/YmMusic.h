// The music object: owner of one song, its chip and its playback state.
//
// A YmMusic is the handle of every interface function. It owns everything of its song (the
// song buffer, the texts, the drum samples, the digi-mix tables) and releases it on the next
// load attempt or on destruction; its chip only refers to drum samples. Three kinds of song
// play from it: register-frame songs through the chip, digi-mix songs and tracker songs
// directly into the output buffer.
//
// The operations are defined where their subsystem lives: lifecycle in music/YmMusic.cpp,
// sample computation and time in music/compute.cpp, the three players in music/, loading and
// parsing in formats/.
#ifndef YM_MUSIC_YMMUSIC_H
#define YM_MUSIC_YMMUSIC_H

#include <stddef.h>

#include <mutex>

#include "ymTypes.h"
#include "chip/YmChip.h"
#include "music/DrumSample.h"
#include "music/frameEffects.h"
#include "music/MixBlock.h"
#include "music/MixTimeKey.h"
#include "music/TrackerVoice.h"

// Song-kind codes, tested as three half-open families.
enum SongKind : yms32 {
    songYm2 = 0,       // "YM2!"
    songYm3 = 1,       // "YM3!", "YM3b"
    songYm5 = 3,       // "YM5!"
    songYm6 = 4,       // "YM6!"
    songTracker = 32,  // "YMT1", "YMT2"
    songMix = 64,      // "MIX1"
};

inline bool isRegisterFrameKind(yms32 kind) { return kind >= 0 && kind <= 4; }
inline bool isTrackerKind(yms32 kind) { return kind >= 32 && kind < 34; }
inline bool isMixKind(yms32 kind) { return kind >= 64 && kind < 66; }

// Bits of YmMusic::attributes, named by their values.
enum : ymu32 {
    attrInterleaved = 1,
    attrSignedSamples = 2,
    attrFourBitDrums = 4,
    attrSeekable = 8,
};

class YmMusic {
public:
    YmMusic();
    ~YmMusic();

    // Lifecycle.
    void unload();
    void play() { paused = 0; }
    void pause() { paused = 1; }
    void stop()
    {
        paused = 1;
        framePos = 0;
        mixBlockIndex = -1;
    }
    void setLoopMode(yms32 flag) { loopMode = flag; }
    void setLastError(const char* text) { lastError = text; }
    const char* getLastError() const { return lastError; }
    void setAttributes(ymu32 bits) { attributes = bits; }
    ymu32 getAttributes() const { return attributes; }
    ymu32 isSeekable() const { return attributes & attrSeekable; }
    void setSeekable(yms32 flag)
    {
        if (flag)
            attributes |= attrSeekable;
        else
            attributes &= ~ymu32(attrSeekable);
    }
    void setFrameRate(yms32 rate) { frameRate = rate; }

    // Sample computation and song time (music/compute.cpp).
    yms32 compute(ymsample* buffer, yms32 count);
    void fillSilence(ymsample* buffer, yms32 count);
    ymu32 getDurationMs() const;
    ymu32 getPosMs() const;
    ymu32 seek(ymu32 timeMs);
    void restart();

    // Register-frame player (music/framePlayer.cpp).
    void stepFrame();
    void startEffect(const FrameEffect& effect);

    // Digi-mix player (music/mixPlayer.cpp).
    void buildMixTimeKeys();
    void nextMixBlock();
    void renderMix(ymsample* buffer, yms32 count);
    void seekMix(ymu32 timeMs);

    // Tracker player (music/trackerPlayer.cpp). initTracker returns 0 when its work buffer
    // cannot be had, with lastError set; the load then fails.
    yms32 initTracker(yms32 volume);
    yms32 deInterleaveTracker();
    void readTrackerFrame(TrackerVoice* voices);
    void mixTrackerVoice(TrackerVoice& voice, ymsample* buffer, yms32 count);
    void renderTracker(ymsample* buffer, yms32 count);

    // Loading (formats/loader.cpp, formats/archive.cpp).
    yms32 load(const char* path);
    yms32 loadMemory(const void* data, yms32 size);
    yms32 checkTypeSizes();
    ymu8* unwrapArchive(yms32 size);

    // Parsing (formats/parseSong.cpp, formats/mixFormat.cpp, formats/trackerFormat.cpp).
    // parseMix and parseTracker return the driver text, or null with lastError set when the
    // file cannot be played safely.
    yms32 parseSong();
    yms32 deInterleave();
    const char* parseMix();
    const char* parseTracker();

    // Fields, in the order of the model.
    yms32 finished;
    YmChip chip;
    const char* lastError;   // static text, never owned
    yms32 songKind;
    yms32 frameCount;
    yms32 loopStartFrame;
    yms32 framePos;
    yms32 drumCount;
    DrumSample* drums;       // owned, drumCount entries
    ymu8* fileBuffer;        // owned
    ymu8* frameData;         // points into fileBuffer
    yms32 loopMode;
    yms32 bufferSize;
    yms32 frameRate;
    ymu32 attributes;
    yms32 ready;
    yms32 paused;
    yms32 frameSize;
    yms32 samplesIntoFrame;
    char* title;             // the five texts are owned
    char* author;
    char* comment;
    char* formatName;
    char* driverName;
    yms32 mixRepeatLeft;
    yms32 mixBlockCount;
    MixBlock* mixBlocks;     // owned
    yms32 mixBlockIndex;
    ymu8* mixSampleData;     // owned, signed 8-bit once loaded
    const ymu8* mixSamplePtr;
    ymu32 mixSampleLength;   // 20.12
    ymu32 mixStep;           // 20.12
    ymu32 mixPos;            // 20.12
    yms32 mixTimeKeyCount;
    MixTimeKey* mixTimeKeys; // owned
    ymu32 mixDurationMs;
    yms32 trackerVoiceCount;
    TrackerVoice trackerVoices[8];
    yms32 trackerSamplesLeft;
    yms16 trackerVolumeTable[64][256];
    yms32 trackerFreqShift;

    // Not of the model. The size of fileBuffer when deInterleave made it, 0 otherwise. While a
    // load runs, spareFrames holds the frames buffer of the song it replaces (of
    // spareFramesSize bytes): deInterleave puts the new frames there when they fit it well, so
    // that a player loading song after song keeps using the pages it has rather than asking
    // the system for fresh ones each time. The load frees it before it returns, whatever the
    // outcome; between loads it is null.
    size_t orderedFramesSize;
    ymu8* spareFrames;
    size_t spareFramesSize;

    // Orders the caller's changes to a playing music (play, pause, stop, seek, restart, loop
    // mode, filter, load) against a computation on the sound thread. Taken by the interface
    // functions once per call, never on the per-sample path.
    std::mutex lock;

    YmMusic(const YmMusic&) = delete;
    YmMusic& operator=(const YmMusic&) = delete;
};

#endif

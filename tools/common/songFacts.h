// What ymtool reports about one song: what the interface tells of a loaded music, and what
// only the file's own headers hold (frames, frame rate, loop frame, archive sizes).
#ifndef YM_TOOLS_SONG_FACTS_H
#define YM_TOOLS_SONG_FACTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/ymMusic.h"

struct SongFacts {
    std::string title, author, comment, format, driver;
    uint32_t durationMs = 0;
    bool seekable = false;
    // Register-frame and tracker songs only. storedLoopFrame is the file's; loopFrame the
    // frame a repeat plays from: the stored one for register-frame songs when it lies inside
    // the frames, else 0, and always 0 for tracker songs, whose player loops to the start.
    std::optional<uint32_t> frames, frameRate, storedLoopFrame, loopFrame;
    // The chip's clock in Hz (register-frame songs), and the attribute word of the formats
    // that store one ("YM5!", "YM6!", "MIX1", "YMT1", "YMT2").
    std::optional<uint32_t> chipClock, attributes;
    // Register-frame songs: the sizes in bytes of the drum samples the song brings ("YM5!",
    // "YM6!") or may use (the built-in drums of "YM2!").
    std::vector<uint32_t> drumSizes;
    bool builtinDrums = false;
    bool registerFrames = false; // "YM2!" to "YM6!": the chip plays frames of registers
    // Tracker songs: trackerVoices volumes (0..63, 0 while a voice is silent) for each frame.
    int trackerVoices = 0;
    std::vector<uint8_t> trackerVolumes;
    bool archived = false;
    std::string archiveMethod; // "-lh5-"
    int archiveLevel = 0;      // of the member's header
    std::string member;        // the member of an archive of several songs; empty otherwise
    uint64_t fileSize = 0;
    // For an archive the sizes its header declares; for a plain song both are the file's size.
    uint64_t packedSize = 0, unpackedSize = 0;
};

// The names of the attribute bits set in facts.attributes ("interleaved", "signed samples",
// "4-bit drums"), in bit order.
std::vector<std::string> attributeNames(const SongFacts& facts);

// How long a render with --loop repeats lasts, in milliseconds: register-frame songs play the
// frames before the loop frame once and the rest repeats + 1 times; tracker and digi-mix songs
// repeat as a whole. repeats >= 0.
uint64_t loopedLengthMs(const SongFacts& facts, int repeats);

// The texts and time of a loaded music; a text no load has set reads "".
void readMusicFacts(YmMusic* music, SongFacts& facts);

// The header facts of the bytes of a song file that the engine has loaded. False with a
// message only when an archive's member cannot be unpacked.
bool readFileFacts(const std::vector<uint8_t>& file, SongFacts& facts, std::string& error);

#endif

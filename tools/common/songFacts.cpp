/*
 * Gathers what can be reported about a song from two sources: the loaded music, and a separate
 * parse of the file's bytes. readFileFacts unpacks an archive's first member if needed and passes
 * the song to readFrameFacts, which fills only the fields that the song's kind has. The optional
 * fields left unset, together with registerFrames, then steer attributeNames and loopedLengthMs.
 */
#include "songFacts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/builtinDrums.h"
#include "formats/loader.h"
#include "music/Song.h"
#include "music/trackerPlayer.h"
#include "lhaArchive.h"

namespace {

std::string text(const char* s)
{
    return s ? s : "";
}

// The frame a repeat plays from: the frame player loops to the stored frame when it lies
// inside the song, else to frame 0.
uint32_t effectiveLoopFrame(int64_t stored, uint32_t frames)
{
    // Compared in 64 bits, so neither a negative nor a large value wraps: a stored 500 in a song
    // of 400 frames gives 0.
    return stored >= 0 && stored < int64_t(frames) ? uint32_t(stored) : 0;
}

// The volume of each tracker voice in every frame, as the tracker player applies the frames.
void readTrackerVolumes(const ym::Song& song, SongFacts& facts)
{
    facts.trackerVoices = int(ym::usedTrackerVoices(song.trackerVoiceCount));
    ym::TrackerVoice voices[ym::maxTrackerVoices] = {};
    // A negative frame count would become a huge size here, hence the max with 0.
    facts.trackerVolumes.reserve(size_t(std::max(song.frameCount, 0)) * size_t(facts.trackerVoices));
    for (yms32 f = 0; f < song.frameCount; f++) {
        // voices carries over from frame to frame, so the frames must be applied in order from 0.
        // The volumes lie frame by frame: with 4 voices, voice 2 of frame 10 is at index 42.
        ym::applyTrackerFrame(song, f, voices);
        for (int v = 0; v < facts.trackerVoices; v++)
            facts.trackerVolumes.push_back(uint8_t(voices[v].running ? voices[v].volume : 0));
    }
}

// Frames, frame rate, loop frame, chip clock, attributes and drums of a plain song, as the
// engine's parser reads it; the fields stay empty for a song the parser refuses, and the frame
// fields for a digi-mix song.
void readFrameFacts(const std::vector<uint8_t>& bytes, SongFacts& facts)
{
    auto song = std::make_unique<ym::Song>();
    // A non-zero result means the parser refused the song.
    if (ym::parseSongBytes(bytes.data(), bytes.size(), *song))
        return;
    const yms32 kind = song->songKind;
    if (kind == ym::songYm5 || kind == ym::songYm6 || ym::isTrackerKind(kind) || ym::isMixKind(kind))
        facts.attributes = song->fileAttributes;
    if (ym::isMixKind(kind))
        return;
    const uint32_t frames = uint32_t(song->frameCount);
    facts.frames = frames;
    facts.frameRate = uint32_t(song->frameRate);
    facts.storedLoopFrame = uint32_t(song->loopStartFrame);
    // Returns before registerFrames is set, so loopedLengthMs repeats tracker songs as a whole.
    if (ym::isTrackerKind(kind)) {
        facts.loopFrame = 0;
        readTrackerVolumes(*song, facts);
        return;
    }
    facts.loopFrame = effectiveLoopFrame(song->loopStartFrame, frames);
    facts.chipClock = song->chipClock;
    facts.registerFrames = true;
    if (kind == ym::songYm2) {
        facts.builtinDrums = true;
        for (const ym::BuiltinDrum& d : ym::builtinDrums)
            facts.drumSizes.push_back(d.size);
    }
    for (yms32 i = 0; i < song->drumCount; i++)
        facts.drumSizes.push_back(song->drums[i].size);
}

} // namespace

void readMusicFacts(YmMusic* music, SongFacts& facts)
{
    // Zeroed first, so a text that is not filled in is null and text() turns it into "".
    YmMusicInfo info{};
    ymMusicGetInfo(music, &info);
    facts.title = text(info.title);
    facts.author = text(info.author);
    facts.comment = text(info.comment);
    facts.format = text(info.formatName);
    facts.driver = text(info.driverName);
    facts.durationMs = info.durationMs;
    facts.seekable = ymMusicIsSeekable(music) != 0;
}

bool readFileFacts(const std::vector<uint8_t>& file, SongFacts& facts, std::string& error)
{
    facts.fileSize = file.size();
    facts.packedSize = facts.unpackedSize = file.size();
    std::vector<ArchiveMember> members;
    // Bytes that look like an archive but cannot be listed, or list nothing, are treated as a
    // plain song and the listing's error is dropped.
    if (!isLhaArchive(file) || !listArchive(file, members, error) || members.empty()) {
        error.clear();
        readFrameFacts(file, facts);
        return true;
    }
    const ArchiveMember& first = members.front();
    facts.archived = true;
    facts.packedSize = first.header.packedSize;
    facts.unpackedSize = first.header.unpackedSize;
    std::vector<uint8_t> song;
    if (!unpackMember(file, first, defaultMaxMemberSize, song, error))
        return false;
    readFrameFacts(song, facts);
    return true;
}

std::vector<std::string> attributeNames(const SongFacts& facts)
{
    std::vector<std::string> names;
    if (!facts.attributes)
        return names;
    if (*facts.attributes & ym::attrInterleaved)
        names.push_back("interleaved");
    if (*facts.attributes & ym::attrSignedSamples)
        names.push_back("signed samples");
    if (*facts.attributes & ym::attrFourBitDrums)
        names.push_back("4-bit drums");
    return names;
}

uint64_t loopedLengthMs(const SongFacts& facts, int repeats)
{
    // Widened before the addition, so the largest int cannot overflow.
    uint64_t passes = uint64_t(repeats) + 1;
    // registerFrames is set only together with the rate, frames and loop frame, so they can be
    // read here; a rate of 0 would divide by zero below.
    if (!facts.registerFrames || !*facts.frameRate)
        return passes * facts.durationMs;
    uint64_t intro = *facts.loopFrame;
    // The loop frame is inside the song or 0, so the difference cannot wrap. For 3000 frames at 50
    // Hz looping to 500 with 2 repeats: 500 + 3 * 2500 = 8000 frames, or 160000 ms.
    uint64_t frames = intro + passes * (*facts.frames - intro);
    return frames * 1000 / *facts.frameRate;
}

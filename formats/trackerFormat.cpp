// The "YMT1" and "YMT2" tracker formats: a header, three texts, the samples and the frames
// (layout below, big-endian). The tracker player (music/trackerPlayer.h) plays the song
// this makes.
//
//   offset       width      content
//   0            4          tag "YMT1" or "YMT2"
//   4            8          check string "TuRbInE!" (tested by parseSong)
//   12           2          number of voices V
//   14           2          frames per second
//   16           4          number of frames F
//   20           4          loop start frame (carried, never used: tracker songs loop to 0)
//   24           2          number of samples D
//   26           4          attribute word; in "YMT2" bits 28..31 are the frequency shift
//   30                      title, author, comment: zero-ended texts
//   after them              D samples: "YMT1" length L (2), then L bytes; "YMT2" length L (2),
//                           repeat length R (2), a field read and dropped (2), then L bytes
//   after them   4 * V * F  frames, stored byte by byte when the interleaved bit is set
//
// The whole file is checked before anything is read into the song. Besides a file cut short,
// it refuses songs without voices or frames and songs of more voices than the player has (formats/sampleSongMessages.h). Sample numbers and sizes
// are not checked here: the player switches off a voice that asks for a sample the song does
// not have or one of size 0.
#include "formats/parseSong.h"

#include <stdlib.h>
#include <string.h>

#include "formats/fieldReaders.h"
#include "formats/frameOrder.h"
#include "formats/loadMessages.h"
#include "formats/sampleSongMessages.h"
#include "formats/songTags.h"
#include "music/trackerPlayer.h"

using namespace ym;

namespace {

const ymu32 trackerHeaderBytes = 12;  // tag and check string, before the cursor starts

struct TrackerHeader {
    ymu16 voiceCount;
    ymu16 frameRate;
    ymu32 frameCount;
    ymu32 loopStartFrame;
    ymu16 sampleCount;
    ymu32 attributeWord;
};

TrackerHeader readHeader(ByteCursor& cursor)
{
    TrackerHeader h;
    cursor.skip(trackerHeaderBytes);
    h.voiceCount = readBe16(cursor);
    h.frameRate = readBe16(cursor);
    h.frameCount = readBe32(cursor);
    h.loopStartFrame = readBe32(cursor);
    h.sampleCount = readBe16(cursor);
    h.attributeWord = readBe32(cursor);
    return h;
}

// Null when the song can be played, otherwise the message that refuses it.
const char* checkTracker(const ymu8* file, yms32 size, bool ymt2)
{
    ByteCursor probe(file, size);
    const TrackerHeader h = readHeader(probe);
    if (!probe.ok())
        return msgTruncated;
    if (h.voiceCount == 0 || h.voiceCount > ymu32(ym::maxTrackerVoices))
        return msgTrackerVoices;
    for (int text = 0; text < 3; text++)
        skipString(probe);
    for (ymu32 i = 0; i < h.sampleCount && probe.ok(); i++) {
        const ymu16 length = readBe16(probe);
        if (ymt2)
            probe.skip(4);
        probe.skip(length);
    }
    if (!probe.ok())
        return msgTruncated;
    if (h.frameCount == 0)
        return msgTrackerNoFrames;
    if (!probe.has(ymu64(h.frameCount) * h.voiceCount * 4))
        return msgTruncated;
    return nullptr;
}

} // namespace

namespace ym {

bool deInterleaveTrackerFrames(ymu8* data, size_t bytesPerFrame, size_t frames)
{
    const size_t total = bytesPerFrame * frames;
    if (total == 0)
        return true;
    ymu8* work = static_cast<ymu8*>(malloc(total));
    if (!work)
        return false;
    planesToFrames(work, data, frames, bytesPerFrame);
    memcpy(data, work, total);
    free(work);
    return true;
}

const char* parseTracker(Song& song, const char*& error)
{
    const bool ymt2 = song.bufferSize >= 4 && peekBe32(song.fileBuffer) == tagYmt2;
    if (const char* refusal = checkTracker(song.fileBuffer, song.bufferSize, ymt2)) {
        error = refusal;
        return nullptr;
    }

    ByteCursor cursor(song.fileBuffer, song.bufferSize);
    const TrackerHeader h = readHeader(cursor);
    song.songKind = songTracker;
    song.trackerVoiceCount = h.voiceCount;
    song.frameRate = h.frameRate;
    song.frameCount = yms32(h.frameCount);
    song.loopStartFrame = yms32(h.loopStartFrame);
    song.attributes = h.attributeWord;
    song.fileAttributes = h.attributeWord;
    song.title = readString(cursor);
    song.author = readString(cursor);
    song.comment = readString(cursor);
    if (!song.title || !song.author || !song.comment) {
        error = msgMallocError;
        return nullptr;
    }

    if (h.sampleCount > 0) {
        song.drums = static_cast<DrumSample*>(malloc(h.sampleCount * sizeof(DrumSample)));
        if (!song.drums) {
            error = msgMallocError;
            return nullptr;
        }
        memset(song.drums, 0, h.sampleCount * sizeof(DrumSample));
        song.drumCount = h.sampleCount;
        for (yms32 i = 0; i < song.drumCount; i++) {
            DrumSample& sample = song.drums[i];
            sample.size = readBe16(cursor);
            sample.repeatLength = sample.size;
            if (ymt2) {
                sample.repeatLength = readBe16(cursor);
                readBe16(cursor);  // read and dropped
            }
            if (sample.repeatLength > sample.size)
                sample.repeatLength = sample.size;
            if (sample.size) {
                sample.data = static_cast<ymu8*>(malloc(sample.size));
                if (!sample.data) {
                    error = msgMallocError;
                    return nullptr;
                }
                memcpy(sample.data, cursor.take(sample.size), sample.size);
            }
        }
    }

    song.trackerFreqShift = 0;
    if (ymt2) {
        song.trackerFreqShift = yms32(song.attributes >> 28);
        song.attributes &= 0x0FFFFFFFu;
    }
    song.formatName = dupString(ymt2 ? "YM-T2" : "YM-T1");
    if (!song.formatName) {
        error = msgMallocError;
        return nullptr;
    }
    song.frameData = song.fileBuffer + (cursor.position() - song.fileBuffer);
    song.chipClock = defaultChipClock;
    if (song.attributes & attrInterleaved) {
        // frameData points into the song's own buffer.
        ymu8* frames = song.fileBuffer + (song.frameData - song.fileBuffer);
        if (!deInterleaveTrackerFrames(frames, size_t(h.voiceCount) * 4, h.frameCount)) {
            error = msgTrackerDeInterleave;
            return nullptr;
        }
        song.attributes &= ~ymu32(attrInterleaved);
    }
    song.attributes |= attrSeekable;
    return "Universal Tracker";
}

} // namespace ym

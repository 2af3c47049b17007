// The "YMT1" and "YMT2" tracker formats: a header, three texts, the samples and the frames
// (layout below, big-endian). The tracker player (music/trackerPlayer.cpp) plays what this
// leaves in the music.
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
// The whole file is checked before anything is set, so a refused file leaves the music as the
// unload left it. Besides a file cut short, it refuses songs without voices or frames and songs
// of more voices than the player has (formats/sampleSongMessages.h). Sample numbers and sizes
// are not checked here: the player switches off a voice that asks for a sample the song does
// not have or one of size 0.
#include <stdlib.h>
#include <string.h>

#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "formats/sampleSongMessages.h"
#include "formats/songTags.h"
#include "music/YmMusic.h"

namespace {

const ymu32 trackerHeaderBytes = 12;  // tag and check string, before the cursor starts
const ymu32 maxTrackerVoices = 8;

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
    if (h.voiceCount == 0 || h.voiceCount > maxTrackerVoices)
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

const char* YmMusic::parseTracker()
{
    const bool ymt2 = bufferSize >= 4 && peekBe32(fileBuffer) == ym::tagYmt2;
    if (const char* refusal = checkTracker(fileBuffer, bufferSize, ymt2)) {
        setLastError(refusal);
        return nullptr;
    }

    ByteCursor cursor(fileBuffer, bufferSize);
    const TrackerHeader h = readHeader(cursor);
    songKind = songTracker;
    trackerVoiceCount = h.voiceCount;
    setFrameRate(h.frameRate);
    frameCount = yms32(h.frameCount);
    loopStartFrame = yms32(h.loopStartFrame);
    attributes = h.attributeWord;
    title = readString(cursor);
    author = readString(cursor);
    comment = readString(cursor);
    if (!title || !author || !comment) {
        setLastError(msgMallocError);
        return nullptr;
    }

    if (h.sampleCount > 0) {
        drums = static_cast<DrumSample*>(malloc(h.sampleCount * sizeof(DrumSample)));
        if (!drums) {
            setLastError(msgMallocError);
            return nullptr;
        }
        memset(drums, 0, h.sampleCount * sizeof(DrumSample));
        drumCount = h.sampleCount;
        for (yms32 i = 0; i < drumCount; i++) {
            DrumSample& sample = drums[i];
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
                    setLastError(msgMallocError);
                    return nullptr;
                }
                memcpy(sample.data, cursor.take(sample.size), sample.size);
            }
        }
    }

    trackerFreqShift = 0;
    if (ymt2) {
        trackerFreqShift = yms32(attributes >> 28);
        attributes &= 0x0FFFFFFFu;
    }
    formatName = dupString(ymt2 ? "YM-T2" : "YM-T1");
    if (!formatName) {
        setLastError(msgMallocError);
        return nullptr;
    }
    frameData = fileBuffer + (cursor.position() - fileBuffer);
    chip.setInternalClock(2000000);
    if (!initTracker(100))
        return nullptr;
    frameSize = 16;
    setSeekable(1);
    return "Universal Tracker";
}

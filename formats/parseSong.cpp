// Recognition of the nine song tags and the register-frame layouts ("YM2!", "YM3!", "YM3b",
// "YM5!", "YM6!"). "MIX1" goes to parseMix, "YMT1" and "YMT2" to parseTracker.
//
// Every file is untrusted: each count, length and text is checked against the bytes that are
// really there before anything is copied or allocated for it, and a file that declares more
// than it holds is refused with "File is truncated !". Every text the music keeps is a fresh
// malloc copy owned by it.
#include "formats/parseSong.h"

#include <stdlib.h>
#include <string.h>

#include "chip/outputRate.h"
#include "chip/ymTables.h"
#include "formats/fieldReaders.h"
#include "formats/frameOrder.h"
#include "formats/loadMessages.h"
#include "formats/songTags.h"

using namespace ym;

namespace {

using ym::tagMix1;
using ym::tagYm2;
using ym::tagYm3;
using ym::tagYm3b;
using ym::tagYm4;
using ym::tagYm5;
using ym::tagYm6;
using ym::tagYmt1;
using ym::tagYmt2;

constexpr yms32 headerStart = 12;  // first header field after tag and check string

const char* const driverYmChip = "YM-Chip driver";

// Stores a fresh copy of text in field; false when it cannot be allocated.
bool setText(char*& field, const char* text)
{
    field = dupString(text);
    return field != nullptr;
}

const char* parseRegisterDump(Song& song, yms32 variant, const char*& error);
const char* parseYm5Or6(Song& song, bool ym6, const char*& error);
bool readDrums(Song& song, ByteCursor& cursor, yms32 count, const char*& error);

} // namespace

namespace ym {

const char* parseSong(Song& song)
{
    if (!song.fileBuffer || song.bufferSize < 4)
        return msgUnknownFormat;
    const ymu32 tag = peekBe32(song.fileBuffer);
    if (tag == tagYm4)
        return msgNoYm4;

    const char* error = nullptr;
    const char* driver = nullptr;
    if (tag == tagYm2 || tag == tagYm3 || tag == tagYm3b) {
        driver = parseRegisterDump(song, tag == tagYm2 ? 0 : tag == tagYm3 ? 1 : 2, error);
    } else if (tagHasCheckString(tag)) {
        if (song.bufferSize < headerStart || memcmp(song.fileBuffer + 4, checkString, 8) != 0)
            return msgNotValid;
        if (tag == tagYm5 || tag == tagYm6)
            driver = parseYm5Or6(song, tag == tagYm6, error);
        else if (tag == tagMix1)
            driver = parseMix(song, error);
        else
            driver = parseTracker(song, error);
    } else {
        return msgUnknownFormat;
    }
    if (!driver)
        return error;
    if (!setText(song.driverName, driver))
        return msgMallocError;
    return deInterleave(song);
}

} // namespace ym

namespace {

// "YM2!" (variant 0), "YM3!" (1) and "YM3b" (2): the tag, then whole frames of 14 bytes stored
// plane by plane; "YM3b" ends on its loop frame, little-endian, which takes part in the frame
// count's division (4 < 14, so the count of whole frames is still right).
const char* parseRegisterDump(Song& song, yms32 variant, const char*& error)
{
    song.songKind = variant == 0 ? songYm2 : songYm3;
    song.frameCount = (song.bufferSize - 4) / 14;
    song.loopStartFrame = variant == 2 ? yms32(readLe32(song.fileBuffer + song.bufferSize - 4)) : 0;
    song.chipClock = defaultChipClock;
    song.frameRate = 50;
    song.frameData = song.fileBuffer + 4;
    song.frameSize = 14;
    song.drumCount = 0;
    song.attributes = attrInterleaved | attrSeekable;
    static const char* const formatNames[3] = {"YM 2", "YM 3", "YM 3b (loop)"};
    if (!setText(song.title, "Unknown") || !setText(song.author, "Unknown") ||
        !setText(song.comment, variant == 0 ? "Converted by Turbine." : "") ||
        !setText(song.formatName, formatNames[variant])) {
        error = msgMallocError;
        return nullptr;
    }
    return driverYmChip;
}

// "YM5!" and "YM6!": header, additional data, drum records, three texts, then 16-byte frames.
const char* parseYm5Or6(Song& song, bool ym6, const char*& error)
{
    ByteCursor cursor(song.fileBuffer, song.bufferSize);
    cursor.skip(headerStart);
    ymu32 frames = readBe32(cursor);
    ymu32 attributeWord = readBe32(cursor);
    ymu16 drumsInFile = readBe16(cursor);
    ymu32 clock = readBe32(cursor);
    ymu16 rate = readBe16(cursor);
    ymu32 loopFrame = readBe32(cursor);
    ymu16 additionalLength = readBe16(cursor);
    cursor.skip(additionalLength);
    if (!cursor.ok()) {
        error = msgTruncated;
        return nullptr;
    }
    // Every frame takes 16 bytes of the file, so a count the file cannot hold is refused here,
    // before it reaches a signed field.
    if (ymu64(frames) * 16 > cursor.remaining()) {
        error = msgTruncated;
        return nullptr;
    }
    // The frame period outputRate / frameRate must be at least one sample.
    if (rate == 0 || ym::outputRate / rate <= 0) {
        error = msgFrameRate;
        return nullptr;
    }

    song.frameCount = yms32(frames);
    song.attributes = attributeWord | attrSeekable;
    song.fileAttributes = attributeWord;
    song.chipClock = clock;
    song.frameRate = rate;
    song.loopStartFrame = yms32(loopFrame);

    if (drumsInFile > 0) {
        if (!readDrums(song, cursor, drumsInFile, error))
            return nullptr;
        song.attributes &= ~ymu32(attrFourBitDrums);
    }

    song.title = readString(cursor);
    if (song.title)
        song.author = readString(cursor);
    if (song.author)
        song.comment = readString(cursor);
    if (!song.comment) {
        error = cursor.ok() ? msgMallocError : msgTruncated;
        return nullptr;
    }
    if (!cursor.has(ymu64(frames) * 16)) {
        error = msgTruncated;
        return nullptr;
    }

    song.songKind = ym6 ? songYm6 : songYm5;
    if (!setText(song.formatName, ym6 ? "YM 6" : "YM 5")) {
        error = msgMallocError;
        return nullptr;
    }
    song.frameData = song.fileBuffer + (cursor.position() - song.fileBuffer);
    song.frameSize = 16;
    return driverYmChip;
}

// count drum records at the cursor, each a 4-byte length and that many sample bytes, into a new
// drums table; four-bit samples are converted to 8-bit levels as they are copied: a stored value
// b becomes the chip's measured level of volume b, undivided, over 128 (0..255). A record of
// length 0 gives a null data and uses only its 4 length bytes.
bool readDrums(Song& song, ByteCursor& cursor, yms32 count, const char*& error)
{
    // Each record takes at least its 4 length bytes: a count the file cannot hold allocates
    // nothing.
    if (!cursor.has(ymu64(count) * 4)) {
        error = msgTruncated;
        return false;
    }
    song.drums = static_cast<DrumSample*>(calloc(size_t(count), sizeof(DrumSample)));
    if (!song.drums) {
        error = msgMallocError;
        return false;
    }
    song.drumCount = count;
    bool fourBit = (song.attributes & attrFourBitDrums) != 0;
    for (yms32 i = 0; i < count; i++) {
        ymu32 size = readBe32(cursor);
        const ymu8* bytes = cursor.take(size);
        if (!bytes) {
            error = msgTruncated;
            return false;
        }
        song.drums[i].size = size;
        if (size == 0)
            continue;
        song.drums[i].data = static_cast<ymu8*>(malloc(size));
        if (!song.drums[i].data) {
            song.drums[i].size = 0;
            error = msgMallocError;
            return false;
        }
        if (fourBit) {
            for (ymu32 k = 0; k < size; k++)
                song.drums[i].data[k] = ymu8(ym::measuredVolumeLevels[bytes[k] & 15] >> 7);
        } else {
            memcpy(song.drums[i].data, bytes, size);
        }
    }
    return true;
}

} // namespace

namespace ym {

// Frames stored plane by plane are put in frame order in a buffer of their own, which becomes
// the song's buffer.
const char* deInterleave(Song& song)
{
    if (!(song.attributes & attrInterleaved))
        return nullptr;
    const size_t frames = song.frameCount > 0 ? size_t(song.frameCount) : 0;
    const size_t width = song.frameSize > 0 ? size_t(song.frameSize) : 0;
    const size_t total = frames * width;
    size_t capacity = total ? total : 1;
    ymu8* ordered = nullptr;
    // The spare buffer serves when the new frames fill at least half of it; otherwise it goes
    // before the new one is allocated.
    const size_t spare = song.spareFrames.capacity();
    if (spare >= capacity && spare / 2 <= capacity) {
        capacity = spare;
        ordered = song.spareFrames.release();
    } else {
        song.spareFrames.reset();
        ordered = static_cast<ymu8*>(malloc(capacity));
    }
    if (!ordered)
        return msgDeInterleave;
    planesToFrames(ordered, song.frameData, frames, width);
    free(song.fileBuffer);
    song.fileBuffer = ordered;
    song.framesCapacity = capacity;
    song.frameData = ordered;
    song.attributes &= ~ymu32(attrInterleaved);
    return nullptr;
}

} // namespace ym

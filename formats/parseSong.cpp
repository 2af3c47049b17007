// Recognition of the nine song tags and the register-frame layouts ("YM2!", "YM3!", "YM3b",
// "YM5!", "YM6!"). "MIX1" goes to parseMix, "YMT1" and "YMT2" to parseTracker.
//
// Every file is untrusted: each count, length and text is checked against the bytes that are
// really there before anything is copied or allocated for it, and a file that declares more
// than it holds is refused with "File is truncated !". Every text the music keeps is a fresh
// malloc copy owned by it.
#include "music/YmMusic.h"

#include <stdlib.h>
#include <string.h>

#include "chip/outputRate.h"
#include "chip/ymTables.h"
#include "formats/fieldReaders.h"
#include "formats/frameOrder.h"
#include "formats/loadMessages.h"
#include "formats/songTags.h"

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

constexpr char checkString[8] = {'T', 'u', 'R', 'b', 'I', 'n', 'E', '!'};
constexpr yms32 headerStart = 12;  // first header field after tag and check string

const char* const driverYmChip = "YM-Chip driver";

// Stores a fresh copy of text in field; false when it cannot be allocated.
bool setText(char*& field, const char* text)
{
    field = dupString(text);
    return field != nullptr;
}

const char* parseRegisterDump(YmMusic& m, yms32 variant);
const char* parseYm5Or6(YmMusic& m, bool ym6);
bool readDrums(YmMusic& m, ByteCursor& cursor, yms32 count);

} // namespace

yms32 YmMusic::parseSong()
{
    if (!fileBuffer || bufferSize < 4) {
        setLastError(msgUnknownFormat);
        return 0;
    }
    ymu32 tag = peekBe32(fileBuffer);
    if (tag == tagYm4) {
        setLastError(msgNoYm4);
        return 0;
    }

    const char* driver = nullptr;
    if (tag == tagYm2 || tag == tagYm3 || tag == tagYm3b) {
        driver = parseRegisterDump(*this, tag == tagYm2 ? 0 : tag == tagYm3 ? 1 : 2);
    } else if (tag == tagYm5 || tag == tagYm6 || tag == tagMix1 || tag == tagYmt1 ||
               tag == tagYmt2) {
        if (bufferSize < headerStart || memcmp(fileBuffer + 4, checkString, 8) != 0) {
            setLastError(msgNotValid);
            return 0;
        }
        if (tag == tagYm5 || tag == tagYm6)
            driver = parseYm5Or6(*this, tag == tagYm6);
        else if (tag == tagMix1)
            driver = parseMix();
        else
            driver = parseTracker();
    } else {
        setLastError(msgUnknownFormat);
        return 0;
    }
    if (!driver)
        return 0;  // the format's parser has set lastError
    if (!setText(driverName, driver)) {
        setLastError(msgMallocError);
        return 0;
    }
    return deInterleave();
}

namespace {

// "YM2!" (variant 0), "YM3!" (1) and "YM3b" (2): the tag, then whole frames of 14 bytes stored
// plane by plane; "YM3b" ends on its loop frame, little-endian, which takes part in the frame
// count's division (4 < 14, so the count of whole frames is still right).
const char* parseRegisterDump(YmMusic& m, yms32 variant)
{
    m.songKind = variant == 0 ? songYm2 : songYm3;
    m.frameCount = (m.bufferSize - 4) / 14;
    m.loopStartFrame = variant == 2 ? yms32(readLe32(m.fileBuffer + m.bufferSize - 4)) : 0;
    m.chip.setInternalClock(2000000);
    m.setFrameRate(50);
    m.frameData = m.fileBuffer + 4;
    m.frameSize = 14;
    m.drumCount = 0;
    m.setAttributes(attrInterleaved | attrSeekable);
    static const char* const formatNames[3] = {"YM 2", "YM 3", "YM 3b (loop)"};
    if (!setText(m.title, "Unknown") || !setText(m.author, "Unknown") ||
        !setText(m.comment, variant == 0 ? "Converted by Turbine." : "") ||
        !setText(m.formatName, formatNames[variant])) {
        m.setLastError(msgMallocError);
        return nullptr;
    }
    return driverYmChip;
}

// "YM5!" and "YM6!": header, additional data, drum records, three texts, then 16-byte frames.
const char* parseYm5Or6(YmMusic& m, bool ym6)
{
    ByteCursor cursor(m.fileBuffer, m.bufferSize);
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
        m.setLastError(msgTruncated);
        return nullptr;
    }
    // Every frame takes 16 bytes of the file, so a count the file cannot hold is refused here,
    // before it reaches a signed field.
    if (ymu64(frames) * 16 > cursor.remaining()) {
        m.setLastError(msgTruncated);
        return nullptr;
    }
    // The frame period outputRate / frameRate must be at least one sample.
    if (rate == 0 || ym::outputRate / rate <= 0) {
        m.setLastError(msgFrameRate);
        return nullptr;
    }

    m.frameCount = yms32(frames);
    m.setAttributes(attributeWord | attrSeekable);
    m.chip.setInternalClock(clock);
    m.setFrameRate(rate);
    m.loopStartFrame = yms32(loopFrame);

    if (drumsInFile > 0) {
        if (!readDrums(m, cursor, drumsInFile))
            return nullptr;
        m.attributes &= ~ymu32(attrFourBitDrums);
    }

    m.title = readString(cursor);
    if (m.title)
        m.author = readString(cursor);
    if (m.author)
        m.comment = readString(cursor);
    if (!m.comment) {
        m.setLastError(cursor.ok() ? msgMallocError : msgTruncated);
        return nullptr;
    }
    if (!cursor.has(ymu64(frames) * 16)) {
        m.setLastError(msgTruncated);
        return nullptr;
    }

    m.songKind = ym6 ? songYm6 : songYm5;
    if (!setText(m.formatName, ym6 ? "YM 6" : "YM 5")) {
        m.setLastError(msgMallocError);
        return nullptr;
    }
    m.frameData = m.fileBuffer + (cursor.position() - m.fileBuffer);
    m.frameSize = 16;
    return driverYmChip;
}

// count drum records at the cursor, each a 4-byte length and that many sample bytes, into a new
// drums table; four-bit samples are converted to 8-bit levels as they are copied: a stored value
// b becomes the chip's measured level of volume b, undivided, over 128 (0..255). A record of
// length 0 gives a null data and uses only its 4 length bytes.
bool readDrums(YmMusic& m, ByteCursor& cursor, yms32 count)
{
    // Each record takes at least its 4 length bytes: a count the file cannot hold allocates
    // nothing.
    if (!cursor.has(ymu64(count) * 4)) {
        m.setLastError(msgTruncated);
        return false;
    }
    m.drums = static_cast<DrumSample*>(calloc(size_t(count), sizeof(DrumSample)));
    if (!m.drums) {
        m.setLastError(msgMallocError);
        return false;
    }
    m.drumCount = count;
    bool fourBit = (m.attributes & attrFourBitDrums) != 0;
    for (yms32 i = 0; i < count; i++) {
        ymu32 size = readBe32(cursor);
        const ymu8* bytes = cursor.take(size);
        if (!bytes) {
            m.setLastError(msgTruncated);
            return false;
        }
        m.drums[i].size = size;
        if (size == 0)
            continue;
        m.drums[i].data = static_cast<ymu8*>(malloc(size));
        if (!m.drums[i].data) {
            m.drums[i].size = 0;
            m.setLastError(msgMallocError);
            return false;
        }
        if (fourBit) {
            for (ymu32 k = 0; k < size; k++)
                m.drums[i].data[k] = ymu8(ym::measuredVolumeLevels[bytes[k] & 15] >> 7);
        } else {
            memcpy(m.drums[i].data, bytes, size);
        }
    }
    return true;
}

} // namespace

// Frames stored plane by plane are put in frame order in a buffer of their own, which becomes
// fileBuffer.
yms32 YmMusic::deInterleave()
{
    if (!(attributes & attrInterleaved))
        return 1;
    size_t frames = frameCount > 0 ? size_t(frameCount) : 0;
    size_t width = frameSize > 0 ? size_t(frameSize) : 0;
    size_t total = frames * width;
    size_t capacity = total ? total : 1;
    ymu8* ordered = nullptr;
    // The frames buffer of the song this load replaces serves again when the new frames fill
    // at least half of it; otherwise it goes before the new one is allocated.
    if (spareFrames && spareFramesSize >= capacity && spareFramesSize / 2 <= capacity) {
        ordered = spareFrames;
        capacity = spareFramesSize;
        spareFrames = nullptr;
        spareFramesSize = 0;
    } else {
        free(spareFrames);
        spareFrames = nullptr;
        spareFramesSize = 0;
        ordered = static_cast<ymu8*>(malloc(capacity));
    }
    if (!ordered) {
        setLastError(msgDeInterleave);
        return 0;
    }
    planesToFrames(ordered, frameData, frames, width);
    free(fileBuffer);
    fileBuffer = ordered;
    frameData = ordered;
    orderedFramesSize = capacity;
    attributes &= ~ymu32(attrInterleaved);
    return 1;
}

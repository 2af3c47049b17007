/*
 * Parses an archive member's header from a byte buffer into an LhaHeader, without copying the name
 * or folder: these point into the buffer, which must outlive them. readLhaHeader clears the
 * result, checks for the end mark, takes the fields at fixed offsets and hands over to a reader
 * for levels 0 and 1 or for level 2. Levels 1 and 2 share the walk along the chain of extended
 * headers. Sizes are checked against the bytes at hand before the fields they cover are read. A
 * result of ok speaks for the header alone; whether the packed data are all there is not tested.
 */
#include "lh5/lhaHeader.h"

#include <string.h>

namespace ym {

namespace {

enum : size_t {
    // Offsets from the start of the header. Level 2 has no name in its base part, so its CRC takes
    // the place where the other levels keep the name length.
    methodOffset = 2,
    packedSizeOffset = 7,
    unpackedSizeOffset = 11,
    timeOffset = 15,
    attributeOffset = 19,
    levelOffset = 20,
    nameLengthOffset = 21,
    nameOffset = 22,
    // Level 2.
    level2CrcOffset = 21,
    level2OsIdOffset = 23,
    level2FirstExtensionOffset = 24,
    level2BaseSize = 26,
};

enum : ymu8 {
    extensionName = 0x01,
    extensionFolder = 0x02,
    extensionUnixMode = 0x50,
    extensionUnixTime = 0x54,
    osUnix = 'U',
    osOs9 = 'K', // OS-9/68k
};

inline ymu16 le16(const ymu8* p) { return ymu16(p[0] | p[1] << 8); }
inline ymu32 le32(const ymu8* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // overflow a signed int.
    return ymu32(p[0]) | ymu32(p[1]) << 8 | ymu32(p[2]) << 16 | ymu32(p[3]) << 24;
}

// The extended area of a level-0 header: an OS id, and for LHA for Unix and OS-9 a version
// byte, the Unix time, mode, uid and gid.
void readLevel0Area(const ymu8* area, size_t size, LhaHeader& h)
{
    if (size < 1)
        return;
    h.osId = area[0];
    // The time takes bytes 2 to 5 and the mode bytes 6 and 7, hence the least sizes of 6 and 8. A
    // shorter area still gives its OS id.
    if ((h.osId == osUnix || h.osId == osOs9) && size >= 6) {
        h.hasUnixTime = true;
        h.unixTime = le32(area + 2);
        if (h.osId == osUnix && size >= 8) {
            h.hasUnixMode = true;
            h.unixMode = le16(area + 6);
        }
    }
}

// The chain of extended headers whose first size is firstSize, from p + at to at most
// p + limit. Sets end to the byte after the last one.
LhaRead readExtensions(const ymu8* p, size_t at, size_t limit, size_t available, ymu16 firstSize,
                       LhaHeader& h, size_t& end)
{
    size_t size = firstSize;
    while (size != 0) {
        // The type byte and the next size alone make 3 bytes. The check also keeps dataSize from
        // wrapping and moves the walk forward at each step, so the loop ends.
        if (size < 3)
            return LhaRead::badSize;
        // Tested before the limit, so a chain that runs past both is reported as truncated.
        if (at + size > available)
            return LhaRead::truncated;
        if (at + size > limit)
            return LhaRead::badSize;
        const ymu8* data = p + at + 1;
        const size_t dataSize = size - 3;
        switch (p[at]) {
        case extensionName:
            // Replaces a name from the level-1 base header; if a type occurs twice, the later one
            // counts.
            h.name = data;
            h.nameLength = dataSize;
            break;
        case extensionFolder:
            h.folder = data;
            h.folderLength = dataSize;
            break;
        case extensionUnixMode:
            if (dataSize >= 2) {
                h.hasUnixMode = true;
                h.unixMode = le16(data);
            }
            break;
        case extensionUnixTime:
            if (dataSize >= 4) {
                h.hasUnixTime = true;
                h.unixTime = le32(data);
            }
            break;
        default:
            break;
        }
        at += size;
        // The next size is the last two bytes of the header just passed.
        size = le16(p + at - 2);
    }
    end = at;
    return LhaRead::ok;
}

LhaRead readLevel0Or1(const ymu8* p, size_t size, LhaHeader& h)
{
    const size_t headerSize = p[0];
    const size_t n = p[nameLengthOffset];
    h.name = p + nameOffset;
    h.nameLength = n;
    // Level 0: the name and its CRC; level 1 adds the OS id and the first extension's size.
    const size_t crcAt = nameOffset + n;
    // headerSize leaves out the first two bytes, which makes up for the two of the CRC. A name of
    // 8 bytes puts the CRC at 30, so level 0 needs a size of at least 30 and level 1 at least 33.
    if (headerSize < crcAt + (h.level == 0 ? 0 : 3))
        return LhaRead::badSize;
    const size_t baseSize = headerSize + 2;
    if (size < baseSize)
        return LhaRead::truncated;
    h.crc = le16(p + crcAt);
    h.dosTime = le32(p + timeOffset);
    const ymu32 declared = le32(p + packedSizeOffset);
    if (h.level == 0) {
        readLevel0Area(p + crcAt + 2, baseSize - (crcAt + 2), h);
        h.packedSize = declared;
        h.dataOffset = baseSize;
        return LhaRead::ok;
    }
    h.osId = p[crcAt + 2];
    // The declared size counts the extended headers, which follow the base header.
    size_t end = 0;
    const size_t limit = baseSize + size_t(declared);
    // The first extension's size is the last two bytes of the base header, at baseSize - 2.
    LhaRead r = readExtensions(p, baseSize, limit, size, le16(p + headerSize), h, end);
    if (r != LhaRead::ok)
        return r;
    // The limit holds the chain within the declared size, so this cannot go below 0: 1000 declared
    // with 40 bytes of extensions leaves 960.
    h.packedSize = declared - ymu32(end - baseSize);
    h.dataOffset = end;
    return LhaRead::ok;
}

LhaRead readLevel2(const ymu8* p, size_t size, LhaHeader& h)
{
    if (size < level2BaseSize)
        return LhaRead::truncated;
    size_t headerSize = le16(p);
    if (headerSize < level2BaseSize)
        return LhaRead::badSize;
    h.crc = le16(p + level2CrcOffset);
    h.osId = p[level2OsIdOffset];
    // OS-9/68k writes a header two bytes longer than its size says.
    if (h.osId == osOs9)
        headerSize += 2;
    if (size < headerSize)
        return LhaRead::truncated;
    h.hasUnixTime = true;
    h.unixTime = le32(p + timeOffset);
    h.packedSize = le32(p + packedSizeOffset);
    h.name = nullptr;
    h.nameLength = 0;
    size_t end = 0;
    LhaRead r = readExtensions(p, level2BaseSize, headerSize, size,
                               le16(p + level2FirstExtensionOffset), h, end);
    if (r != LhaRead::ok)
        return r;
    // The data start where the header's size says, not where the chain ended, so bytes between the
    // two are skipped.
    h.dataOffset = headerSize;
    return LhaRead::ok;
}

} // namespace

bool startsLhaMember(const ymu8* p, size_t size, const char* method)
{
    // Exactly five characters are compared, so method needs no terminating zero.
    return size >= methodOffset + sizeof(LhaHeader::method) && p[0] != 0 &&
           memcmp(p + methodOffset, method, sizeof(LhaHeader::method)) == 0;
}

LhaRead readLhaHeader(const ymu8* p, size_t size, ymu8 maxLevel, LhaHeader& h)
{
    h = LhaHeader{};
    // Comes before the length check, so that a lone 0 byte reads as the end and not as a truncated
    // header.
    if (size == 0 || p[0] == 0)
        return LhaRead::end;
    if (size < lhaFixedHeaderSize)
        return LhaRead::truncated;
    memcpy(h.method, p + methodOffset, sizeof h.method);
    h.unpackedSize = le32(p + unpackedSizeOffset);
    h.attribute = p[attributeOffset];
    h.level = p[levelOffset];
    if (h.level > maxLevel || h.level > 2)
        return LhaRead::levelTooHigh;
    return h.level == 2 ? readLevel2(p, size, h) : readLevel0Or1(p, size, h);
}

} // namespace ym

// Unwrapping of an archived song: a level-0 LHA header whose first member is packed with the
// LH5 method. Only the first member is unpacked; bytes after its packed data are ignored.
//
// Header, little-endian:
//   0  header size s: the bytes from offset 2 to the end of the header (22 + name length,
//      more when an extension area follows the CRC)
//   1  header checksum (not read)
//   2  "-lh5-"            7  packed size      11  unpacked size    15  time stamp
//   19 file attribute     20 header level (must be 0)              21  name length n
//   22 name               22 + n  CRC-16 of the unpacked data
//   s + 2  the packed data
//
// Beyond a plain reading of the header, two faults are mended: the CRC-16 is checked, so a
// damaged archive does not load as a good song, and the packed data are taken from s + 2, which
// is right whether or not the header has an extension area.
#include "music/YmMusic.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "formats/fieldReaders.h"
#include "formats/loadMessages.h"
#include "lh5/Lh5Depacker.h"
#include "lh5/crc16.h"

namespace {

constexpr char msgHeaderLevel[] = "LHARC Header must be 0 !";
constexpr char msgMallocFailed[] = "MALLOC Failed !";
constexpr char msgDepacking[] = "LH5 Depacking Error !";
// The block ends before the header does.
constexpr char msgHeaderTruncated[] = "LHARC Header is truncated !";
// The header size byte is smaller than the fixed fields and the name it must hold.
constexpr char msgHeaderSize[] = "LHARC Header size is not valid !";

// The largest song an archive may unpack to. A code of a single symbol costs no bits, so a few
// packed bytes can claim any size and the depacker would fill all of it (2 GiB: 20 seconds and
// as much memory); at the limit such a load takes a tenth of a second. Real songs of every kind
// are far smaller (the built-in one unpacks to 240 KiB; a YM6! hour at 50 frames a second is
// 2.7 MiB).
constexpr ymu32 maxUnpackedSize = 8u << 20;

enum : yms32 {
    methodOffset = 2,
    packedSizeOffset = 7,
    unpackedSizeOffset = 11,
    levelOffset = 20,
    nameLengthOffset = 21,
    nameOffset = 22,
};

} // namespace

ymu8* YmMusic::unwrapArchive(yms32 size)
{
    ymu8* p = fileBuffer;
    // Anything that does not even hold the method text is no archive: the parser decides.
    if (size < methodOffset + 5 || p[0] == 0 || memcmp(p + methodOffset, "-lh5-", 5) != 0)
        return fileBuffer;

    auto fail = [&](const char* message, ymu8* output) -> ymu8* {
        free(output);
        free(fileBuffer);
        fileBuffer = nullptr;
        setLastError(message);
        return nullptr;
    };

    if (size < nameOffset)
        return fail(msgHeaderTruncated, nullptr);
    if (p[levelOffset] != 0)
        return fail(msgHeaderLevel, nullptr);
    const yms32 nameLength = p[nameLengthOffset];
    const yms32 headerSize = p[0];
    if (headerSize < nameOffset + nameLength)
        return fail(msgHeaderSize, nullptr);
    const yms32 dataStart = headerSize + 2;
    if (size < dataStart)
        return fail(msgHeaderTruncated, nullptr);

    // bufferSize is signed 32-bit: a larger member cannot be held.
    const ymu32 unpackedSize = readLe32(p + unpackedSizeOffset);
    if (unpackedSize > ymu32(INT32_MAX))
        return fail(msgMallocFailed, nullptr);
    if (unpackedSize > maxUnpackedSize)
        return fail(msgFileTooLarge, nullptr);
    ymu8* output = static_cast<ymu8*>(malloc(unpackedSize > 0 ? size_t(unpackedSize) : 1));
    if (!output)
        return fail(msgMallocFailed, nullptr);

    ymu32 packedSize = readLe32(p + packedSizeOffset);
    if (packedSize > ymu32(size - dataStart))
        packedSize = ymu32(size - dataStart);

    // The depacker holds about 26 KB of tables: not for the stack.
    Lh5Depacker* depacker = new (std::nothrow) Lh5Depacker();
    if (!depacker)
        return fail(msgMallocFailed, output);
    bool ok = depacker->depack(p + dataStart, yms32(packedSize), output, yms32(unpackedSize));
    delete depacker;

    const ymu8* crcField = p + nameOffset + nameLength;
    const ymu16 headerCrc = ymu16(crcField[0] | crcField[1] << 8);
    if (!ok || crc16(output, unpackedSize) != headerCrc)
        return fail(msgDepacking, output);

    free(fileBuffer);
    fileBuffer = nullptr;
    bufferSize = yms32(unpackedSize);
    return output;
}

// Unwrapping of an archived song: a level-0 LHA header (lh5/lhaHeader.h reads it) whose first
// member is packed with the LH5 method. Only the first member is unpacked; bytes after its
// packed data are ignored.
//
// Beyond a plain reading of the header, two faults are mended: the CRC-16 is checked, so a
// damaged archive does not load as a good song, and the packed data are taken from the header
// size + 2, which is right whether or not the header has an extended area.
#include "formats/archive.h"

#include <stdint.h>
#include <stdlib.h>

#include <new>

#include "formats/loadMessages.h"
#include "lh5/Lh5Depacker.h"
#include "lh5/crc16.h"
#include "lh5/lhaHeader.h"

using namespace ym;

namespace {

// The largest song an archive may unpack to. A code of a single symbol costs no bits, so a few
// packed bytes can claim any size and the depacker would fill all of it (2 GiB: 20 seconds and
// as much memory); at the limit such a load takes a tenth of a second. Real songs of every kind
// are far smaller (the built-in one unpacks to 240 KiB; a YM6! hour at 50 frames a second is
// 2.7 MiB).
constexpr ymu32 maxUnpackedSize = 8u << 20;

} // namespace

const char* ym::unwrapArchive(Song& song)
{
    const ymu8* p = song.fileBuffer;
    const yms32 size = song.bufferSize;
    // Anything that does not even hold the method text is no archive: the parser decides.
    if (!p || size < 0 || !ym::startsLhaMember(p, size_t(size), "-lh5-"))
        return nullptr;

    auto fail = [&](const char* message, ymu8* output) -> const char* {
        free(output);
        return message;
    };

    // The method and level come before the checks of the header's sizes.
    ym::LhaHeader header;
    switch (ym::readLhaHeader(p, size_t(size), 0, header)) {
    case ym::LhaRead::ok:
        break;
    case ym::LhaRead::levelTooHigh:
        return fail(msgHeaderLevel, nullptr);
    case ym::LhaRead::badSize:
        return fail(msgHeaderSize, nullptr);
    case ym::LhaRead::end:
    case ym::LhaRead::truncated:
        return fail(msgHeaderTruncated, nullptr);
    }
    const yms32 dataStart = yms32(header.dataOffset);

    // bufferSize is signed 32-bit: a larger member cannot be held.
    const ymu32 unpackedSize = header.unpackedSize;
    if (unpackedSize > ymu32(INT32_MAX))
        return fail(msgMallocFailed, nullptr);
    if (unpackedSize > maxUnpackedSize)
        return fail(msgFileTooLarge, nullptr);
    ymu8* output = static_cast<ymu8*>(malloc(unpackedSize > 0 ? size_t(unpackedSize) : 1));
    if (!output)
        return fail(msgMallocFailed, nullptr);

    ymu32 packedSize = header.packedSize;
    if (packedSize > ymu32(size - dataStart))
        packedSize = ymu32(size - dataStart);

    // The depacker holds 38 KB of tables and window: not for the stack.
    ym::Lh5Depacker* depacker = new (std::nothrow) ym::Lh5Depacker();
    if (!depacker)
        return fail(msgMallocFailed, output);
    bool ok = depacker->depack(p + dataStart, yms32(packedSize), output, yms32(unpackedSize));
    delete depacker;

    if (!ok || ym::crc16(output, unpackedSize) != header.crc)
        return fail(msgDepacking, output);

    free(song.fileBuffer);
    song.fileBuffer = output;
    song.bufferSize = yms32(unpackedSize);
    return nullptr;
}

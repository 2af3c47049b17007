// The LH5 depacker alone on raw streams, and the archive header reader. The first two bytes of
// the input give the number of bytes to unpack (0 to 65535, so that several 8 KiB chunks and a
// pending match across them are met); the rest is the packed stream, unpacked by the -lh5-
// depacker at once and by the -lh7- one (64 KiB window, 17 distance classes) chunk by chunk.
// The output buffer is exactly that long, so ASan sees any write past it. The whole input is
// also read as archive headers of levels 0 to 2, member after member: a header read must lie
// inside the input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lh5/Lh5Depacker.h"
#include "lh5/lhaHeader.h"

namespace {

void readHeaders(const uint8_t* data, size_t size)
{
    size_t at = 0;
    ym::LhaHeader h;
    while (at < size && ym::readLhaHeader(data + at, size - at, 2, h) == ym::LhaRead::ok) {
        const size_t left = size - at;
        if (h.dataOffset > left || (h.name && (h.name < data + at || h.name + h.nameLength > data + size)) ||
            (h.folder && (h.folder < data + at || h.folder + h.folderLength > data + size)))
            abort();
        if (h.packedSize > left - h.dataOffset)
            break;
        at += h.dataOffset + h.packedSize;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    readHeaders(data, size);
    yms32 outputSize = yms32(data[0]) << 8 | data[1];
    ymu8* output = static_cast<ymu8*>(malloc(outputSize ? size_t(outputSize) : 1));
    ym::Lh5Depacker* depacker = new ym::Lh5Depacker();
    depacker->depack(data + 2, yms32(size - 2), output, outputSize);
    delete depacker;

    ym::Lh7Depacker* wide = new ym::Lh7Depacker();
    wide->start(data + 2, yms32(size - 2));
    for (yms32 done = 0; done < outputSize;) {
        const yms32 n = outputSize - done < wide->windowSize ? outputSize - done : yms32(wide->windowSize);
        const ymu8* chunk = wide->nextChunk(n);
        if (!chunk)
            break;
        memcpy(output + done, chunk, size_t(n));
        done += n;
    }
    delete wide;
    free(output);
    return 0;
}

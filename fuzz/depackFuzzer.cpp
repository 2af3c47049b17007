// The LH5 depacker alone on raw streams. The first two bytes of the input give the number of
// bytes to unpack (0 to 65535, so that several 8 KiB chunks and a pending match across them are
// met); the rest is the packed stream. The output buffer is exactly that long, so ASan sees any
// write past it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "lh5/Lh5Depacker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    yms32 outputSize = yms32(data[0]) << 8 | data[1];
    ymu8* output = static_cast<ymu8*>(malloc(outputSize ? size_t(outputSize) : 1));
    ym::Lh5Depacker* depacker = new ym::Lh5Depacker();
    depacker->depack(data + 2, yms32(size - 2), output, outputSize);
    delete depacker;
    free(output);
    return 0;
}

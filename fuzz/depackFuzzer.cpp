// The depacker alone on raw streams: -lh5- (fuzzDepack), -lh6- and -lh7- (fuzzDepackLh6,
// fuzzDepackLh7, built with YM_FUZZ_WINDOW_BITS 15 and 16). The first two bytes of the input
// give the number of bytes to unpack (0 to 65535, so that several chunks and a pending match
// across them are met); the rest is the packed stream. The output buffer is exactly that long,
// so ASan sees any write past it. A stream that unpacks whole is unpacked again a chunk at a
// time, in chunks of a size the length chooses (1 to the window's): the bytes must be the same.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lh5/Lh5Depacker.h"

#ifndef YM_FUZZ_WINDOW_BITS
#define YM_FUZZ_WINDOW_BITS 13
#endif

using Depacker = ym::LhDepacker<YM_FUZZ_WINDOW_BITS>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    yms32 outputSize = yms32(data[0]) << 8 | data[1];
    ymu8* output = static_cast<ymu8*>(malloc(outputSize ? size_t(outputSize) : 1));
    Depacker* depacker = new Depacker();
    if (depacker->depack(data + 2, yms32(size - 2), output, outputSize)) {
        // A fresh depacker: a used one starts from the history the last stream left, which a
        // match reaching back before the start reads.
        Depacker* inChunks = new Depacker();
        const yms32 chunk = 1 + (outputSize * 7 + 3) % Depacker::windowSize;
        inChunks->start(data + 2, yms32(size - 2));
        for (yms32 done = 0; done < outputSize; done += chunk) {
            const yms32 n = outputSize - done < chunk ? outputSize - done : chunk;
            const ymu8* piece = inChunks->nextChunk(n);
            if (!piece || memcmp(piece, output + done, size_t(n)) != 0)
                abort();
        }
        delete inChunks;
    }
    delete depacker;
    free(output);
    return 0;
}

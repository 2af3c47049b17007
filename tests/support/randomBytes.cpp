/*
 * Fills a buffer with seed-determined bytes.
 */
#include "support/randomBytes.h"

void fillRandomBytes(std::vector<ymu8>& bytes, ymu32 seed)
{
    for (ymu8& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // Keeps bits 23 to 30; lower bits repeat sooner.
        b = ymu8(seed >> 23);
    }
}

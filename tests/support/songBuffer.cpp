#include "support/songBuffer.h"

#include <stdlib.h>
#include <string.h>

#include "music/YmMusic.h"

void giveSongBytes(YmMusic& music, const std::vector<ymu8>& bytes)
{
    free(music.fileBuffer);
    music.fileBuffer = static_cast<ymu8*>(malloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty())
        memcpy(music.fileBuffer, bytes.data(), bytes.size());
    music.bufferSize = yms32(bytes.size());
}

// Hands song bytes to a music the way the loader does before it parses: a malloc copy in
// fileBuffer, owned by the music from then on.
#ifndef YM_TESTS_SUPPORT_SONG_BUFFER_H
#define YM_TESTS_SUPPORT_SONG_BUFFER_H

#include <vector>

#include "ymTypes.h"

class YmMusic;

void giveSongBytes(YmMusic& music, const std::vector<ymu8>& bytes);

#endif

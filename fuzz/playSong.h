// What every fuzz target does with a music once a song is in it: play it the way a caller
// would, so that the players meet every field the loader left behind.
#ifndef YM_FUZZ_PLAYSONG_H
#define YM_FUZZ_PLAYSONG_H

#include <stddef.h>

#include "ymTypes.h"

class YmMusic;

// A few thousand samples with loop mode on (short songs wrap round), every fact the interface
// reports (the texts are read to their end), a seek to a point chosen by seekHint, a restart
// and more samples with loop mode off (short songs finish). Cheap enough for thousands of runs
// a second.
void playSong(YmMusic* music, ymu8 seekHint);

// The last byte of an input, or 0: a seek point that comes with the input without any byte
// being taken from the song.
inline ymu8 seekHintOf(const ymu8* data, size_t size) { return size ? data[size - 1] : 0; }

#endif

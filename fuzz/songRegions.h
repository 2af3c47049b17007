// Checks, right after a successful load, that every region a player may read lies in memory the
// music owns. Playing a few thousand samples reaches only a few frames; a frame count or a
// sample size that promises more than the buffers hold is found here at once instead of at the
// one seek point that happens to reach it.
#ifndef YM_FUZZ_SONGREGIONS_H
#define YM_FUZZ_SONGREGIONS_H

class YmMusic;

// Aborts with a message when a region is not addressable (AddressSanitizer's shadow memory says
// which bytes are). Does nothing while the music is not ready.
void checkSongRegions(const YmMusic& music);

#endif

// The song linked into the program: a level-0 -lh5- archive of a "YM6!" song, built from
// data/embeddedSong.lzh. embeddedSongSize is its exact length in bytes.
#ifndef YM_DATA_EMBEDDED_SONG_H
#define YM_DATA_EMBEDDED_SONG_H

#ifdef __cplusplus
extern "C" {
#endif

extern const unsigned char embeddedSong[];
extern const int embeddedSongSize;

#ifdef __cplusplus
}
#endif

#endif

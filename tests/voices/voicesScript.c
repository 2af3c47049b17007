/* The voices and stereo of the interface played through a fixed script, for comparing builds
 * (native, Windows under Wine, WebAssembly): every build must write the same bytes.
 *
 *   voicesScript OUT SONG...
 *
 * For each song, each request size (1, 882, 11,025) and each setting of the table below (a
 * layout, a separation, a voice mask), a new music plays with loop mode on: 20,000 samples
 * from the start, a seek to 300 ms before the end and 20,000 more (through the loop), then a
 * restart and 5,000 more; in pairs with ymMusicComputeStereo, and mono with ymMusicCompute for
 * the mono layout. OUT receives all the samples as signed 16-bit little-endian values. */
#include <stdio.h>
#include <stdlib.h>

#include <ymMusic.h>

static const struct {
    int32_t layout, separation;
    uint32_t mask;
} settings[] = {
    {YMMUSIC_STEREO_MONO, 50, YMMUSIC_ALL_VOICES}, {YMMUSIC_STEREO_MONO, 50, 0x5},
    {YMMUSIC_STEREO_ABC, 0, YMMUSIC_ALL_VOICES},   {YMMUSIC_STEREO_ABC, 100, YMMUSIC_ALL_VOICES},
    {YMMUSIC_STEREO_CAB, 70, 0x6},                 {YMMUSIC_STEREO_BCA, 33, 0x1},
};
static const int32_t sizes[] = {1, 882, 11025};

static int16_t buffer[2 * 11025];

static int play(YmMusic* music, int32_t total, int32_t size, int stereo, FILE* out)
{
    int32_t done, i;
    for (done = 0; done < total; done += size) {
        int32_t n = total - done < size ? total - done : size;
        int32_t values = stereo ? 2 * n : n;
        if (stereo)
            ymMusicComputeStereo(music, buffer, n);
        else
            ymMusicCompute(music, buffer, n);
        for (i = 0; i < values; i++) {
            unsigned v = (uint16_t)buffer[i];
            if (fputc((int)(v & 0xFF), out) == EOF || fputc((int)(v >> 8), out) == EOF)
                return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    FILE* out;
    int a;
    if (argc < 3) {
        fprintf(stderr, "usage: voicesScript OUT SONG...\n");
        return 2;
    }
    out = fopen(argv[1], "wb");
    if (!out)
        return 1;
    for (a = 2; a < argc; a++) {
        size_t s, k;
        for (s = 0; s < sizeof sizes / sizeof sizes[0]; s++) {
            for (k = 0; k < sizeof settings / sizeof settings[0]; k++) {
                YmMusic* music = ymMusicCreate();
                YmMusicInfo info;
                int stereo = settings[k].layout != YMMUSIC_STEREO_MONO;
                if (!music || !ymMusicLoad(music, argv[a])) {
                    fprintf(stderr, "%s: %s\n", argv[a], music ? ymMusicGetLastError(music) : "no memory");
                    return 1;
                }
                ymMusicSetLoopMode(music, 1);
                ymMusicSetStereo(music, settings[k].layout, settings[k].separation);
                ymMusicSetVoiceMask(music, settings[k].mask);
                ymMusicGetInfo(music, &info);
                if (!play(music, 20000, sizes[s], stereo, out))
                    return 1;
                ymMusicSeek(music, info.durationMs > 300 ? info.durationMs - 300 : 0);
                if (!play(music, 20000, sizes[s], stereo, out))
                    return 1;
                ymMusicRestart(music);
                if (!play(music, 5000, sizes[s], stereo, out))
                    return 1;
                ymMusicDestroy(music);
            }
        }
    }
    return fclose(out) == 0 ? 0 : 1;
}

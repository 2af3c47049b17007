/* An outside program built against an installed ymmusic (a Windows kit or the Debian packages):
 *
 *   renderSong SONG SECONDS OUT
 *
 * loads SONG, prints what the engine says of it, and writes SECONDS seconds of it to OUT as
 * signed 16-bit little-endian samples, in requests of 11,025 samples with loop mode on. */
#include <stdio.h>
#include <stdlib.h>

#include <ymMusic.h>

int main(int argc, char** argv)
{
    enum { request = 11025 };
    static int16_t buffer[request];
    YmMusic* music;
    YmMusicInfo info;
    FILE* out;
    long left;
    if (argc != 4) {
        fprintf(stderr, "usage: renderSong SONG SECONDS OUT\n");
        return 2;
    }
    music = ymMusicCreate();
    if (!music)
        return 1;
    if (!ymMusicLoad(music, argv[1])) {
        fprintf(stderr, "%s: %s\n", argv[1], ymMusicGetLastError(music));
        ymMusicDestroy(music);
        return 1;
    }
    ymMusicGetInfo(music, &info);
    printf("title: %s\nauthor: %s\nformat: %s\ndriver: %s\nduration: %lu ms\n",
        info.title ? info.title : "", info.author ? info.author : "",
        info.formatName ? info.formatName : "", info.driverName ? info.driverName : "",
        (unsigned long)info.durationMs);
    ymMusicSetLoopMode(music, 1);
    out = fopen(argv[3], "wb");
    if (!out) {
        ymMusicDestroy(music);
        return 1;
    }
    for (left = atol(argv[2]) * (long)YMMUSIC_SAMPLE_RATE; left > 0; left -= request) {
        int n = left < request ? (int)left : request;
        int i;
        ymMusicCompute(music, buffer, n);
        for (i = 0; i < n; i++) {
            unsigned v = (uint16_t)buffer[i];
            fputc((int)(v & 0xFF), out);
            fputc((int)(v >> 8), out);
        }
    }
    ymMusicDestroy(music);
    return fclose(out) == 0 ? 0 : 1;
}

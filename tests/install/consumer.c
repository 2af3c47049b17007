/* An outside C99 program built against the installed library: it creates a music, renders a
 * little silence and reports what an empty music reports. */
#include <stdio.h>
#include <string.h>

#include <ymMusic.h>

int main(void)
{
    YmMusic* music = ymMusicCreate();
    int16_t buffer[441];
    YmMusicInfo info;
    if (!music)
        return 1;
    memset(buffer, 0x55, sizeof(buffer));
    if (ymMusicCompute(music, buffer, 441) != 1 || buffer[0] != 0 || buffer[440] != 0)
        return 2;
    if (ymMusicLoadMemory(music, "nothing", 7) != 0 || ymMusicGetLastError(music)[0] == '\0')
        return 3;
    ymMusicGetInfo(music, &info);
    if (info.durationMs != 0 || ymMusicGetRegister(music, 7) < 0 || ymMusicGetRegister(music, 14) != -1)
        return 4;
    ymMusicSetLoopMode(music, 1);
    ymMusicSetLowpassFiler(music, 0);
    ymMusicPlay(music);
    ymMusicPause(music);
    ymMusicStop(music);
    ymMusicRestart(music);
    (void)ymMusicSeek(music, 0);
    (void)ymMusicGetPos(music);
    (void)ymMusicIsSeekable(music);
    (void)ymMusicLoad;
    (void)ymMusicSoundServerStart;
    (void)ymMusicSoundServerStop;
    ymMusicDestroy(music);
    puts("consumer ok");
    return 0;
}

/* A program with names of its own that an engine could also use (crc16, fileLength, the
 * wave-output calls of another system's layer, ...), linked with the static library: it must
 * link, and each call must reach the program's own function. */
#include <stdio.h>

#include <ymMusic.h>

int crc16(int x) { return x + 1; }
int fileLength(int x) { return x + 2; }
int volumeTable = 3;
int soundServer = 4;
int serverMusic = 5;
int waveOutOpen(int x) { return x + 6; }
int checkHeaderCall(int x) { return x + 7; }
int showMessageBox(int x) { return x + 8; }
int readBe32(int x) { return x + 9; }
int dupString(int x) { return x + 10; }

int main(void)
{
    YmMusic* music = ymMusicCreate();
    int16_t samples[441];
    int sum;
    if (!music || ymMusicCompute(music, samples, 441) != 1)
        return 1;
    ymMusicDestroy(music);
    sum = crc16(0) + fileLength(0) + volumeTable + soundServer + serverMusic + waveOutOpen(0) +
        checkHeaderCall(0) + showMessageBox(0) + readBe32(0) + dupString(0);
    if (sum != 55) {
        printf("a name of the program reached the library's (sum %d)\n", sum);
        return 2;
    }
    printf("neighbour ok\n");
    return 0;
}

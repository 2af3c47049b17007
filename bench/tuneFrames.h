// The frames of the made-up tune the load and render benchmarks play (and the web benchmarks,
// through web/native/webReference): register-frame rows of 16 bytes; and the five-minute song
// of it that the native and the web load-and-render benchmarks both time.
#ifndef YM_BENCH_TUNE_FRAMES_H
#define YM_BENCH_TUNE_FRAMES_H

#include <algorithm>
#include <random>
#include <vector>

#include "formats/songWriter.h"
#include "ymTypes.h"

// Frames of a made-up tune: patterns of 64 frames (a bass, a melody and an arpeggio, the
// envelope restarted on the beat, noise on the off-beats), played in an order that comes back.
inline std::vector<ymu8> tuneFrames(size_t frameCount, int patternCount, ymu32 seed)
{
    std::mt19937 rng(seed);
    std::vector<std::vector<ymu8>> patterns(patternCount, std::vector<ymu8>(64 * 16));
    for (std::vector<ymu8>& p : patterns) {
        ymu16 bass = ymu16(600 + rng() % 600), lead = ymu16(150 + rng() % 250);
        for (size_t f = 0; f < 64; f++) {
            ymu8* row = &p[f * 16];
            if (f % 8 == 0)
                lead = ymu16(100 + rng() % 400);
            const ymu16 arp = ymu16(lead / (1 + f % 3));
            row[0] = ymu8(bass), row[1] = ymu8(bass >> 8);
            row[2] = ymu8(lead), row[3] = ymu8(lead >> 8);
            row[4] = ymu8(arp), row[5] = ymu8(arp >> 8);
            row[6] = ymu8(3 + f % 8);
            row[7] = f % 4 == 2 ? 0x30 : 0x38;   // tones on; noise on A on the off-beats
            row[8] = ymu8(15 - f % 8);
            row[9] = 0x10;                        // B follows the envelope
            row[10] = ymu8(12 - f % 4);
            row[11] = ymu8(0x20 + f % 16), row[12] = 0;
            row[13] = f % 16 == 0 ? 0x0E : 0xFF; // restart the triangle on the beat
        }
    }
    std::vector<ymu8> frames(frameCount * 16);
    for (size_t f = 0; f < frameCount; f += 64) {
        const size_t pattern = (f / 64) % 16 < 12 ? (f / 64) % patternCount : rng() % patternCount;
        const std::vector<ymu8>& p = patterns[pattern];
        for (size_t k = 0; k < 64 && f + k < frameCount; k++)
            std::copy(&p[k * 16], &p[k * 16 + 16], &frames[(f + k) * 16]);
    }
    return frames;
}

// Five minutes of the tune at 50 frames a second, as a YM5 file.
inline std::vector<ymu8> fiveMinuteTuneSong()
{
    ym::RegisterSong song;
    song.format = ym::RegisterFormat::ym5;
    song.frames = tuneFrames(300 * 50, 12, 300);
    return ym::writeRegisterSong(song);
}

#endif

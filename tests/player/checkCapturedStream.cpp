// Checks a stream that ymplayer wrote through SDL's disk audio driver (signed 16-bit mono,
// native byte order):
//
//   checkCapturedStream FILE MIN_SONG_SAMPLES
//
// The stream must begin with exactly 22,050 zero samples (the server's two silent buffers),
// continue with the built-in song as ymMusicCompute gives it in requests of 11,025 samples (at
// least MIN_SONG_SAMPLES of it), and hold nothing but silence after the song stops. Exit code 0
// when it does; otherwise 1, with the first difference on stderr. Exit code 3 when the stream
// would match but for more silence at its start: SDL opens devices paused and its own thread may
// write a chunk of silence before the device is unpaused, which the caller may retry.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: checkCapturedStream FILE MIN_SONG_SAMPLES\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<int16_t> stream;
    int16_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, sizeof chunk[0], 4096, in)) > 0)
        stream.insert(stream.end(), chunk, chunk + n);
    std::fclose(in);
    const size_t minSong = size_t(std::strtoul(argv[2], nullptr, 10));

    const size_t silent = 22050;
    if (stream.size() < silent + minSong) {
        std::fprintf(stderr, "only %zu samples captured, %zu wanted\n", stream.size(), silent + minSong);
        return 1;
    }
    for (size_t i = 0; i < silent; ++i) {
        if (stream[i] != 0) {
            std::fprintf(stderr, "sample %zu of the silent start is %d\n", i, stream[i]);
            return 1;
        }
    }

    YmMusic* music = ymMusicCreate();
    if (!music || !ymMusicLoadMemory(music, embeddedSong, embeddedSongSize)) {
        std::fprintf(stderr, "the built-in song does not load\n");
        return 1;
    }
    ymMusicSetLoopMode(music, 1);
    std::vector<int16_t> expected;
    const size_t songPart = stream.size() - silent;
    while (expected.size() < songPart) {
        size_t at = expected.size();
        expected.resize(at + 11025);
        ymMusicCompute(music, expected.data() + at, 11025);
    }
    ymMusicDestroy(music);

    size_t leadingStream = 0;
    while (leadingStream < stream.size() && stream[leadingStream] == 0)
        ++leadingStream;
    size_t leadingSong = 0;
    while (leadingSong < expected.size() && expected[leadingSong] == 0)
        ++leadingSong;
    if (leadingStream > silent + leadingSong) {
        std::fprintf(stderr, "%zu silent samples before the song, %zu expected\n", leadingStream,
                     silent + leadingSong);
        return 3;
    }

    size_t same = 0;
    while (same < songPart && stream[silent + same] == expected[same])
        ++same;
    if (same < minSong) {
        std::fprintf(stderr, "song sample %zu (stream sample %zu) is %d, the song gives %d\n", same,
                     silent + same, stream[silent + same], expected[same]);
        return 1;
    }
    for (size_t i = silent + same; i < stream.size(); ++i) {
        if (stream[i] != 0) {
            std::fprintf(stderr, "the song departs at song sample %zu, and stream sample %zu after it is %d, "
                                 "not silence\n", same, i, stream[i]);
            return 1;
        }
    }
    std::printf("22050 silent samples, then %zu samples of the song, then %zu of silence\n", same,
                songPart - same);
    return 0;
}

// checkCapture CAPTURE: compares the sound the program played with what the engine renders.
//
// CAPTURE holds signed 16-bit mono samples at 44,100 Hz, as recorded from the audio server
// while the program ran: silence until the program's stream starts, the sound server's 500 ms
// of silence, the built-in song from its first sample, and silence again once the box was
// closed. The reference is rendered here the way the sound server asks for it: the built-in
// song loaded from memory, loop mode on, requests of 11,025 samples.
//
// The song is found in the capture by its first non-zero sample; every sample from there on
// must equal the reference until the stream stops, and nothing but silence may follow.
// Prints what it found and exits 0 when the capture is right, 1 when not, 2 on usage errors.
#include <cstdio>
#include <vector>

#include "api/ymMusic.h"
#include "data/embeddedSong.h"

namespace {

constexpr long sampleRate = 44100;
constexpr long requestSamples = 11025;
constexpr long serverSilence = 22050; // the two silent buffers queued at start
constexpr long minimumSong = sampleRate; // at least one second of the song must be heard

bool readSamples(const char* path, std::vector<int16_t>& samples)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    int16_t block[4096];
    size_t got;
    while ((got = std::fread(block, sizeof block[0], 4096, file)) > 0)
        samples.insert(samples.end(), block, block + got);
    std::fclose(file);
    return true;
}

std::vector<int16_t> renderReference(long samples)
{
    std::vector<int16_t> reference;
    YmMusic* music = ymMusicCreate();
    if (!music)
        return reference;
    if (ymMusicLoadMemory(music, embeddedSong, embeddedSongSize)) {
        ymMusicSetLoopMode(music, 1);
        reference.resize((samples + requestSamples - 1) / requestSamples * requestSamples);
        for (size_t at = 0; at < reference.size(); at += requestSamples)
            ymMusicCompute(music, reference.data() + at, requestSamples);
    } else {
        std::printf("the built-in song does not load: %s\n", ymMusicGetLastError(music));
    }
    ymMusicDestroy(music);
    return reference;
}

long firstSound(const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0)
            return static_cast<long>(i);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: checkCapture CAPTURE\n");
        return 2;
    }
    std::vector<int16_t> capture;
    if (!readSamples(argv[1], capture)) {
        std::fprintf(stderr, "checkCapture: cannot read %s\n", argv[1]);
        return 2;
    }
    const long captured = static_cast<long>(capture.size());
    std::printf("captured %ld samples (%ld ms)\n", captured, captured * 1000 / sampleRate);

    const std::vector<int16_t> reference = renderReference(captured);
    const long soundInCapture = firstSound(capture);
    const long soundInReference = firstSound(reference);
    if (soundInReference < 0) {
        std::printf("FAIL: the engine renders only silence for the built-in song\n");
        return 1;
    }
    if (soundInCapture < 0) {
        std::printf("FAIL: the capture is silent\n");
        return 1;
    }
    const long songStart = soundInCapture - soundInReference;
    std::printf("the song starts at sample %ld of the capture\n", songStart);
    if (songStart < serverSilence) {
        std::printf("FAIL: less than 500 ms of silence before the song\n");
        return 1;
    }

    long matched = 0;
    while (songStart + matched < captured && capture[songStart + matched] == reference[matched])
        ++matched;
    std::printf("%ld samples (%ld ms) of the song equal the reference\n", matched,
                matched * 1000 / sampleRate);
    if (matched < minimumSong) {
        std::printf("FAIL: less than a second of the song was heard intact\n");
        return 1;
    }
    for (long i = songStart + matched; i < captured; ++i) {
        if (capture[i] != 0) {
            std::printf("FAIL: sample %ld of the song differs (%d, expected %d) and sound "
                        "goes on after it\n",
                        matched, capture[songStart + matched], reference[matched]);
            return 1;
        }
    }
    std::printf("the stream stops after %ld ms of the song and silence follows\n",
                matched * 1000 / sampleRate);
    return 0;
}

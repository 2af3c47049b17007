// Where ymtool play sends its samples: an SDL2 audio device that pulls them in its callback,
// or, muted, a thread that pulls them at the same pace from a clock and drops them.
#ifndef YM_TOOLS_AUDIO_OUTPUT_H
#define YM_TOOLS_AUDIO_OUTPUT_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <SDL.h>

#include "api/ymMusic.h"

class AudioOutput {
public:
    // Fills count samples (pairs of samples, left then right, on a stereo output); runs on the
    // output's own thread.
    using Pull = std::function<void(int16_t* samples, int count)>;

    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device at rate samples per second, signed 16-bit, mono or stereo
    // (channels 2), and starts pulling. False with SDL's message when no device opens.
    bool openDevice(Pull pull, std::string& error, int rate = YMMUSIC_SAMPLE_RATE, int channels = 1);
    // Starts pulling in real time, rate samples per second, without a device.
    void startMuted(Pull pull, int rate = YMMUSIC_SAMPLE_RATE, int channels = 1);
    // Stops pulling; when it returns no pull runs any more.
    void close();

private:
    static void SDLCALL deviceCallback(void* self, Uint8* stream, int bytes);
    void mutedLoop();

    Pull pull;
    int rate = YMMUSIC_SAMPLE_RATE;
    int channels = 1;
    SDL_AudioDeviceID device = 0;
    bool sdlStarted = false;
    std::thread mutedThread;
    std::atomic<bool> mutedRunning{false};
};

#endif

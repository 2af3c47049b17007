// Where ymtool play sends its samples: an SDL2 audio device that pulls them in its callback
// (on Windows, winmm's wave output fed by a thread of its own: waveOutput.cpp), or,
// muted, a thread that pulls them at the same pace from a clock and drops them.
#ifndef YM_TOOLS_AUDIO_OUTPUT_H
#define YM_TOOLS_AUDIO_OUTPUT_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#ifndef _WIN32
#include <SDL.h>
#endif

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
    // (channels 2), and starts pulling. False with the system's message when no device opens.
    bool openDevice(Pull pull, std::string& error, int rate = YMMUSIC_SAMPLE_RATE, int channels = 1);
    // Starts pulling in real time, rate samples per second, without a device.
    void startMuted(Pull pull, int rate = YMMUSIC_SAMPLE_RATE, int channels = 1);
    // Stops pulling; when it returns no pull runs any more.
    void close();

private:
    void mutedLoop();
    void closeDevice();

    Pull pull;
    int rate = YMMUSIC_SAMPLE_RATE;
    int channels = 1;
#ifdef _WIN32
    void waveLoop();

    void* waveDevice = nullptr; // HWAVEOUT
    void* waveDone = nullptr;   // the event the device sets when a buffer is played
    std::thread waveThread;
    std::atomic<bool> waveRunning{false};
#else
    static void SDLCALL deviceCallback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device = 0;
    bool sdlStarted = false;
#endif
    std::thread mutedThread;
    std::atomic<bool> mutedRunning{false};
};

#endif

#include "audioOutput.h"

#include <chrono>
#include <cstdio>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "commands.h"
#ifndef _WIN32
#include "libraries/audioDevice.h"
#endif

// 1024 samples (23 ms) per device request keep the view's levels and the keys close to what
// is heard.
const int deviceSamples = 1024;
// The muted clock wakes every 10 ms and pulls what the time since the start asks for.
const auto mutedTick = std::chrono::milliseconds(10);

#ifndef _WIN32
namespace {

// Some audio back ends (ALSA's library) write their own complaints to stderr while SDL probes
// them; SDL's error text says what matters in one line. While it lives, stderr goes nowhere.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

} // namespace

bool AudioOutput::openDevice(Pull p, std::string& error, int samplesPerSecond, int channelCount)
{
    channels = channelCount;
    QuietStderr quiet;
    if (audioLibrary().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = audioLibrary().SDL_GetError();
        return false;
    }
    sdlStarted = true;
    pull = std::move(p);
    SDL_AudioSpec want{};
    rate = samplesPerSecond;
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channelCount);
    want.samples = deviceSamples;
    want.callback = deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device plays.
    device = audioLibrary().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = audioLibrary().SDL_GetError();
        audioLibrary().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlStarted = false;
        return false;
    }
    audioLibrary().SDL_PauseAudioDevice(device, 0);
    return true;
}
#endif


void AudioOutput::startMuted(Pull p, int samplesPerSecond, int channelCount)
{
    rate = samplesPerSecond;
    channels = channelCount;
    pull = std::move(p);
    mutedRunning = true;
    mutedThread = std::thread([this] { mutedLoop(); });
}

void AudioOutput::close()
{
    closeDevice();
    if (mutedThread.joinable()) {
        mutedRunning = false;
        mutedThread.join();
    }
}

#ifndef _WIN32
void AudioOutput::closeDevice()
{
    if (device != 0) {
        audioLibrary().SDL_CloseAudioDevice(device); // waits for a callback in progress
        device = 0;
    }
    if (sdlStarted) {
        audioLibrary().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlStarted = false;
    }
}

void SDLCALL AudioOutput::deviceCallback(void* self, Uint8* stream, int bytes)
{
    AudioOutput* output = static_cast<AudioOutput*>(self);
    output->pull(reinterpret_cast<int16_t*>(stream), bytes / (2 * output->channels));
}

#endif

void AudioOutput::mutedLoop()
{
    std::vector<int16_t> scratch(size_t(deviceSamples) * size_t(channels));
    auto start = std::chrono::steady_clock::now();
    uint64_t pulled = 0;
    while (mutedRunning) {
        std::this_thread::sleep_for(mutedTick);
        auto elapsed = std::chrono::steady_clock::now() - start;
        uint64_t due = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
                       uint64_t(rate) / 1000000;
        while (pulled < due && mutedRunning) {
            int n = int(std::min<uint64_t>(due - pulled, uint64_t(deviceSamples)));
            pull(scratch.data(), n);
            pulled += uint64_t(n);
        }
    }
}

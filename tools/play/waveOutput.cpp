// ymtool play's audio device on Windows: winmm's wave output, as the Windows program plays.
// A thread of the output's own keeps a few buffers queued at the device and fills each one
// again, by pulling, as the device gives it back.
#include "audioOutput.h"

#include <vector>

#include <windows.h>
#include <mmsystem.h>

namespace {

// Four buffers of 1024 samples or pairs (23 ms each): the levels and keys stay close to what is heard,
// and a busy machine has 70 ms to fill the next one.
const int bufferSamples = 1024;
const int bufferCount = 4;

std::string waveError(MMRESULT code)
{
    char text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextA(code, text, sizeof text) != MMSYSERR_NOERROR || !text[0])
        return "the wave output failed (" + std::to_string(code) + ")";
    return text;
}

} // namespace

bool AudioOutput::openDevice(Pull p, std::string& error, int samplesPerSecond, int channelCount)
{
    pull = std::move(p);
    rate = samplesPerSecond;
    channels = channelCount;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(2 * channels);
    format.nAvgBytesPerSec = DWORD(rate) * format.nBlockAlign;
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!done) {
        error = "cannot make an event for the wave output";
        return false;
    }
    HWAVEOUT device = nullptr;
    MMRESULT code = waveOutOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(done), 0, CALLBACK_EVENT);
    if (code != MMSYSERR_NOERROR) {
        CloseHandle(done);
        error = waveError(code);
        return false;
    }
    waveDevice = device;
    waveDone = done;
    waveRunning = true;
    waveThread = std::thread([this] { waveLoop(); });
    return true;
}

void AudioOutput::waveLoop()
{
    HWAVEOUT device = HWAVEOUT(waveDevice);
    const size_t values = size_t(bufferSamples) * size_t(channels);
    std::vector<std::vector<int16_t>> buffers(bufferCount, std::vector<int16_t>(values));
    std::vector<WAVEHDR> headers(bufferCount);
    for (int i = 0; i < bufferCount; ++i) {
        headers[size_t(i)].lpData = reinterpret_cast<LPSTR>(buffers[size_t(i)].data());
        headers[size_t(i)].dwBufferLength = DWORD(values * sizeof(int16_t));
        waveOutPrepareHeader(device, &headers[size_t(i)], sizeof(WAVEHDR));
        headers[size_t(i)].dwFlags |= WHDR_DONE; // free to fill
    }
    while (waveRunning) {
        for (int i = 0; i < bufferCount && waveRunning; ++i) {
            WAVEHDR& header = headers[size_t(i)];
            if (!(header.dwFlags & WHDR_DONE))
                continue;
            pull(buffers[size_t(i)].data(), bufferSamples);
            header.dwFlags &= ~DWORD(WHDR_DONE);
            waveOutWrite(device, &header, sizeof(WAVEHDR));
        }
        WaitForSingleObject(HANDLE(waveDone), 50);
    }
    // Every buffer comes back at once, played or not, and none is queued any more.
    waveOutReset(device);
    for (WAVEHDR& header : headers)
        waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
}

void AudioOutput::closeDevice()
{
    if (!waveDevice)
        return;
    waveRunning = false;
    if (waveThread.joinable())
        waveThread.join();
    waveOutClose(HWAVEOUT(waveDevice));
    CloseHandle(HANDLE(waveDone));
    waveDevice = nullptr;
    waveDone = nullptr;
}

#include "sound/SoundServer.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "api/ymMusic.h"

namespace ym {

SoundServer soundServer;

namespace {

const DWORD outputRate = YMMUSIC_SAMPLE_RATE; // samples per second, mono, 16 bits

} // namespace

yms32 SoundServer::start(SoundFillFunction fill, yms32 totalMs)
{
    if (!fill || running())
        return 0;

    // Both buffers together hold totalMs: outputRate * totalMs / 1000 samples of 2 bytes, half of
    // them in each. An odd byte count is cut to a whole sample, so the stream never splits one.
    yms64 samples = yms64(outputRate) * totalMs / 1000;
    yms64 bytes = (samples * 2 / 2) & ~yms64(1);
    if (bytes < 2 || bytes > 0x7ffffffe)
        return 0;
    bufferBytes = yms32(bytes);

    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = outputRate;
    format.nAvgBytesPerSec = outputRate * 2;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&SoundServer::deviceCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
        != MMSYSERR_NOERROR) {
        device = nullptr;
        return 0;
    }

    for (int i = 0; i < 2; ++i) {
        buffers[i] = static_cast<ymsample*>(std::malloc(size_t(bufferBytes)));
        if (!buffers[i]) {
            freeBuffers();
            waveOutClose(device);
            device = nullptr;
            return 0;
        }
        std::memset(&headers[i], 0, sizeof headers[i]);
        std::memset(buffers[i], 0, size_t(bufferBytes));
    }
    fillFunction.store(fill);

    // Both buffers are filled and queued here, before the refill thread exists, so that it alone
    // queues from then on; buffers that come back meanwhile are counted for it.
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        doneCount = 0;
        quitRefill = false;
    }
    currentBuffer = 0;
    queueNextBuffer();
    queueNextBuffer();
    try {
        refillThread = std::thread(&SoundServer::refillLoop, this);
    } catch (const std::system_error&) {
        fillFunction.store(nullptr);
        releaseDevice();
        return 0;
    }
    return 1;
}

void SoundServer::queueNextBuffer()
{
    WAVEHDR* h = &headers[currentBuffer];
    if (h->dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(device, h, sizeof(WAVEHDR));
    SoundFillFunction fill = fillFunction.load();
    if (fill)
        fill(buffers[currentBuffer], bufferBytes);
    h->lpData = reinterpret_cast<LPSTR>(buffers[currentBuffer]);
    h->dwBufferLength = DWORD(bufferBytes);
    waveOutPrepareHeader(device, h, sizeof(WAVEHDR));
    waveOutWrite(device, h, sizeof(WAVEHDR));
    currentBuffer = (currentBuffer + 1) % 2;
}

MMRESULT SoundServer::stop()
{
    if (!running())
        return 0;
    // From here on the callback ignores the buffers that come back and the refill thread queues
    // none; a refill already under way finishes before the join returns.
    fillFunction.store(nullptr);
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        quitRefill = true;
    }
    wake.notify_one();
    refillThread.join();
    return releaseDevice();
}

void CALLBACK SoundServer::deviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message != WOM_DONE || !instance)
        return;
    SoundServer* server = reinterpret_cast<SoundServer*>(instance);
    if (server->running())
        server->bufferDone();
}

void SoundServer::bufferDone()
{
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        ++doneCount;
    }
    wake.notify_one();
}

void SoundServer::refillLoop()
{
    std::unique_lock<std::mutex> hold(wakeLock);
    for (;;) {
        wake.wait(hold, [this] { return quitRefill || doneCount > 0; });
        if (quitRefill)
            return;
        --doneCount;
        hold.unlock();
        if (running())
            queueNextBuffer();
        hold.lock();
    }
}

void SoundServer::freeBuffers()
{
    for (int i = 0; i < 2; ++i) {
        std::free(buffers[i]);
        buffers[i] = nullptr;
    }
}

// Stop's device steps, in order: reset (every buffer comes back), unprepare and free buffer 0
// then buffer 1, close.
MMRESULT SoundServer::releaseDevice()
{
    waveOutReset(device);
    for (int i = 0; i < 2; ++i) {
        if (headers[i].dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(device, &headers[i], sizeof(WAVEHDR));
        std::free(buffers[i]);
        buffers[i] = nullptr;
    }
    MMRESULT result = waveOutClose(device);
    device = nullptr;
    return result;
}

} // namespace ym

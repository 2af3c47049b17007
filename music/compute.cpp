// Sample computation and song time.
//
// A register-frame song is rendered by the chip in chunks between frame steps: every
// outputRate / frameRate samples (the frame period, 882 at 50 frames per second) stepFrame
// writes the next frame into the chip. samplesIntoFrame carries the phase from one request to
// the next, so the average frame lasts exactly one period whatever the request sizes; a frame's
// registers take effect from the start of the chunk that completes the previous period.
//
// Times are unsigned 32-bit milliseconds computed in 32-bit arithmetic from frame counts and
// the frame rate; they wrap as the song format's own players do.
#include "music/YmMusic.h"

#include "chip/outputRate.h"

#include <string.h>

yms32 YmMusic::compute(ymsample* buffer, yms32 count)
{
    if (count < 0)
        count = 0;
    if (!ready || paused || finished) {
        fillSilence(buffer, count);
        return finished ? 0 : 1;
    }
    if (isMixKind(songKind)) {
        renderMix(buffer, count);
        return 1;
    }
    if (isTrackerKind(songKind)) {
        renderTracker(buffer, count);
        return 1;
    }

    // The loaders refuse a frame rate whose period is 0; a music whose fields say otherwise
    // plays silence rather than divide by zero.
    yms32 period = frameRate > 0 ? ym::outputRate / frameRate : 0;
    if (period <= 0) {
        fillSilence(buffer, count);
        return 1;
    }
    do {
        if (samplesIntoFrame >= period) {
            // Left over from a song with a longer period: this pass renders nothing, plays the
            // next frame and starts the period afresh.
            stepFrame();
            samplesIntoFrame = 0;
            continue;
        }
        yms32 n = period - samplesIntoFrame;
        if (n > count)
            n = count;
        samplesIntoFrame += n;
        if (samplesIntoFrame >= period) {
            stepFrame();
            samplesIntoFrame -= period;
        }
        if (n > 0) {
            chip.render(buffer, n);
            buffer += n;
        }
        count -= n;
    } while (count > 0);
    return 1;
}

void YmMusic::fillSilence(ymsample* buffer, yms32 count)
{
    if (count > 0)
        memset(buffer, 0, size_t(count) * sizeof(ymsample));
}

ymu32 YmMusic::getDurationMs() const
{
    if (isMixKind(songKind))
        return mixDurationMs;
    if (frameCount <= 0 || frameRate <= 0)
        return 0;
    return ymu32(frameCount) * 1000u / ymu32(frameRate);
}

ymu32 YmMusic::getPosMs() const
{
    if (!isSeekable())
        return 0;
    if (frameCount <= 0 || frameRate <= 0)
        return 0;
    return ymu32(framePos) * 1000u / ymu32(frameRate);
}

ymu32 YmMusic::seek(ymu32 timeMs)
{
    if (!isSeekable())
        return 0;
    if (isRegisterFrameKind(songKind) || isTrackerKind(songKind)) {
        if (timeMs >= getDurationMs())
            timeMs = 0;
        framePos = yms32(ymu32(frameRate) * timeMs / 1000u);
        return timeMs;
    }
    if (isMixKind(songKind))
        seekMix(timeMs);
    return 0;
}

void YmMusic::restart()
{
    seek(0);
    finished = 0;
}

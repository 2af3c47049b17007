// The tracker player: mixes up to 8 sample voices of a "YMT1" or "YMT2" song straight into
// the output buffer, without the chip.
//
// A frame lasts a fixed 882 output samples and gives each voice a sample, a volume, a loop
// flag and a replay rate. Sample bytes are unsigned with 128 as the zero level; positions are
// 16.16 (bits 31..16 the byte index, 15..0 the fraction). Volume costs no multiplication per
// sample: trackerVolumeTable holds every sample byte scaled by every volume, and its scale
// also divides the output among the voices so that their sum stays within 16 bits.
//
// What a song cannot make the player do: a frame that starts a sample the song does not have,
// or one of size 0, switches the voice off; so does a step of 2^31 or more (32,768 bytes or more
// per output sample) and, for a looping voice, a step longer than its repeating tail, after
// which a rewound position would still lie past the end of the sample.
#include "music/YmMusic.h"

#include "chip/outputRate.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Output samples per tracker frame (20 ms), whatever the header's frame rate says.
const yms32 trackerFrameSamples = ym::outputRate / 50;
const yms32 maxTrackerVoices = 8;
const ymu32 maxTrackerStep = 0x80000000u;

yms32 usedVoices(yms32 voiceCount)
{
    if (voiceCount < 0)
        return 0;
    return voiceCount > maxTrackerVoices ? maxTrackerVoices : voiceCount;
}

} // namespace

// Stops the voices, builds the volume table for volume percent and puts interleaved frames in
// frame order. Row r, column b holds (r * scale * (b - 128)) / 64 with
// scale = volume * 256 / (voices * 100): with volume 100, 256 for one voice, 64 for four.
yms32 YmMusic::initTracker(yms32 volume)
{
    for (TrackerVoice& v : trackerVoices)
        v.running = 0;
    trackerSamplesLeft = 0;
    const yms32 voices = usedVoices(trackerVoiceCount);
    // The loader refuses songs without voices; the guard keeps the division safe on its own.
    const yms64 scale = voices ? (yms64(volume) * 256) / (yms64(voices) * 100) : 0;
    for (yms32 r = 0; r < 64; r++)
        for (yms32 b = 0; b < 256; b++)
            trackerVolumeTable[r][b] = yms16((r * scale * (b - 128)) / 64);
    return deInterleaveTracker();
}

// Interleaved songs store byte 0 of every frame, then byte 1 of every frame, and so on;
// this turns them into whole frames in place and clears the interleaved bit.
yms32 YmMusic::deInterleaveTracker()
{
    if (!(attributes & attrInterleaved))
        return 1;
    const size_t bytesPerFrame = size_t(usedVoices(trackerVoiceCount)) * 4;
    const size_t frames = frameCount > 0 ? size_t(frameCount) : 0;
    const size_t total = bytesPerFrame * frames;
    if (total > 0) {
        ymu8* work = static_cast<ymu8*>(malloc(total));
        if (!work) {
            setLastError("Malloc error in deInterleaveTracker()");
            return 0;
        }
        const ymu8* in = frameData;
        for (size_t c = 0; c < bytesPerFrame; c++)
            for (size_t f = 0; f < frames; f++)
                work[f * bytesPerFrame + c] = *in++;
        memcpy(frameData, work, total);
        free(work);
    }
    attributes &= ~ymu32(attrInterleaved);
    return 1;
}

// Reads frame framePos into the voices and moves on. A voice with frequency 0 goes off; a
// sample number of 255 keeps the voice's sample, position and running state.
void YmMusic::readTrackerFrame(TrackerVoice* voices)
{
    const yms32 voiceCount = usedVoices(trackerVoiceCount);
    if (frameCount <= 0 || !frameData) {
        for (yms32 v = 0; v < voiceCount; v++)
            voices[v].running = 0;
        if (!loopMode)
            finished = 1;
        framePos = 0;
        return;
    }
    if (framePos < 0 || framePos >= frameCount)
        framePos = 0;
    const ymu8* frame = frameData + size_t(framePos) * size_t(voiceCount) * 4;
    for (yms32 v = 0; v < voiceCount; v++) {
        const ymu8* b = frame + v * 4;
        TrackerVoice& voice = voices[v];
        voice.frequency = b[2] * 256 + b[3];
        if (voice.frequency == 0) {
            voice.running = 0;
            continue;
        }
        voice.volume = b[1] & 0x3F;
        voice.loop = b[1] & 0x40;
        if (b[0] == 255)
            continue;
        const bool playable = b[0] < drumCount && drums && drums[b[0]].size > 0 && drums[b[0]].data;
        if (!playable) {
            voice.running = 0;
            continue;
        }
        const DrumSample& sample = drums[b[0]];
        voice.running = 1;
        voice.sampleData = sample.data;
        voice.sampleSize = sample.size;
        voice.repeatLength = sample.repeatLength <= sample.size ? sample.repeatLength : sample.size;
        voice.samplePos = 0;
    }
    framePos += 1;
    if (framePos >= frameCount) {
        if (!loopMode)
            finished = 1;
        framePos = 0;
    }
}

// Adds count samples of one voice to the buffer, 16-bit additions that wrap.
void YmMusic::mixTrackerVoice(TrackerVoice& voice, ymsample* buffer, yms32 count)
{
    if (!voice.running)
        return;
    if (!voice.sampleData || voice.sampleSize == 0) {
        voice.running = 0;
        return;
    }
    const yms16* row = trackerVolumeTable[voice.volume & 63];
    const yms32 shift = trackerFreqShift & 15;
    const ymu64 wideStep = (ymu64(ymu32(voice.frequency) & 0xFFFF) << (16 + shift)) / ymu32(ym::outputRate);
    const ymu32 end = voice.sampleSize << 16;
    const ymu32 rewind = voice.repeatLength << 16;
    if (wideStep >= maxTrackerStep || (voice.loop && wideStep > rewind)) {
        voice.running = 0;
        return;
    }
    const ymu32 step = ymu32(wideStep);
    ymu32 pos = voice.samplePos;
    if (pos >= end) {
        voice.running = 0;
        return;
    }
    for (yms32 n = 0; n < count; n++) {
        const ymu8 b = voice.sampleData[pos >> 16];
        buffer[n] = ymsample(ymu16(ymu16(buffer[n]) + ymu16(row[b])));
        // pos is below end here; comparing the room left keeps a position near the top of a
        // long sample from wrapping back into it instead of reaching its end.
        const bool pastEnd = step >= end - pos;
        pos += step;
        if (pastEnd) {
            if (voice.loop) {
                pos -= rewind;
            } else {
                voice.running = 0;
                break;
            }
        }
    }
    voice.samplePos = pos;
}

// Writes count samples: silence, with the running voices added on top, reading a new frame
// every 882 samples. The frame that ends a song without loop is read but never heard.
void YmMusic::renderTracker(ymsample* buffer, yms32 count)
{
    fillSilence(buffer, count);
    if (finished)
        return;
    const yms32 voiceCount = usedVoices(trackerVoiceCount);
    do {
        if (trackerSamplesLeft <= 0) {
            readTrackerFrame(trackerVoices);
            if (finished)
                return;
            trackerSamplesLeft = trackerFrameSamples;
        }
        const yms32 n = trackerSamplesLeft < count ? trackerSamplesLeft : count;
        trackerSamplesLeft -= n;
        if (n > 0) {
            for (yms32 v = 0; v < voiceCount; v++)
                mixTrackerVoice(trackerVoices[v], buffer, n);
            buffer += n;
            count -= n;
        }
    } while (count > 0);
}

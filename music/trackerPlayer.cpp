// The tracker player (music/trackerPlayer.h) and its volume table.
#include "music/trackerPlayer.h"

#include "music/silence.h"
#include "music/songTime.h"

namespace ym {

namespace {

// Plays tracker songs by mixing sample voices in software. Both render calls go through
// renderVoices, which cuts a request into pieces that never cross a frame boundary: when
// trackerSamplesLeft runs out, readFrame has applyTrackerFrame decode the next frame into
// trackerVoices, and mixVoice then adds each voice's piece to the output. Voices, frame position
// and samples left persist between calls, so a request may stop in mid-frame and the next one
// carries on there. start has to run first, because it sets the song pointer and the volume table
// that the mix reads.
const ymu32 maxTrackerStep = 0x80000000u;

} // namespace

yms32 usedTrackerVoices(yms32 voiceCount)
{
    if (voiceCount < 0)
        return 0;
    return voiceCount > maxTrackerVoices ? maxTrackerVoices : voiceCount;
}

void buildTrackerVolumeTable(TrackerVolumeTable& table, yms32 voiceCount, yms32 volume)
{
    const yms32 voices = usedTrackerVoices(voiceCount);
    // The parser refuses songs without voices; the guard keeps the division safe on its own.
    const yms64 scale = voices ? (yms64(volume) * 256) / (yms64(voices) * 100) : 0;
    // Four voices give scale 64, so row 63 runs from -8064 at byte 0 to 8001 at byte 255, and four
    // voices at their lowest sum to -32256.
    for (yms32 r = 0; r < 64; r++)
        for (yms32 b = 0; b < 256; b++)
            table[r][b] = yms16((r * scale * (b - 128)) / 64);
}

void applyTrackerFrame(const Song& song, yms32 frame, TrackerVoice* voices)
{
    const yms32 voiceCount = usedTrackerVoices(song.trackerVoiceCount);
    // A frame is four bytes per voice, voice after voice: with 4 voices, frame 10 starts at byte
    // 160.
    const ymu8* bytes = song.frameData + size_t(frame) * size_t(voiceCount) * 4;
    for (yms32 v = 0; v < voiceCount; v++) {
        const ymu8* b = bytes + v * 4;
        TrackerVoice& voice = voices[v];
        voice.frequency = b[2] * 256 + b[3];
        if (voice.frequency == 0) {
            voice.running = 0;
            continue;
        }
        // Volume is the low six bits and bit 6 the loop flag: 0x7F means volume 63, looping. Both
        // are stored before the test for 255, so a held note still follows the frame's rate,
        // volume and loop.
        voice.volume = b[1] & 0x3F;
        voice.loop = b[1] & 0x40;
        if (b[0] == 255)
            continue;
        const DrumSample* drums = song.drums;
        // The number is checked against drumCount before drums is indexed with it.
        const bool playable =
            b[0] < song.drumCount && drums && drums[b[0]].size > 0 && drums[b[0]].data;
        if (!playable) {
            voice.running = 0;
            continue;
        }
        const DrumSample& sample = drums[b[0]];
        voice.running = 1;
        voice.sampleData = sample.data;
        voice.sampleSize = sample.size;
        // The repeat length is capped at the sample size, so rewinding from the end cannot go
        // below position 0.
        voice.repeatLength = sample.repeatLength <= sample.size ? sample.repeatLength : sample.size;
        voice.samplePos = 0;
    }
}

void TrackerPlayer::start(const Song& next)
{
    // Only the address is kept: the song must outlive its playback.
    song = &next;
    buildTrackerVolumeTable(trackerVolumeTable, next.trackerVoiceCount, 100);
    for (TrackerVoice& v : trackerVoices)
        v.running = 0;
    trackerSamplesLeft = 0;
    frameRate = countedFrameRate(next);
    framePos = 0;
    ended = false;
}

void TrackerPlayer::readFrame()
{
    const yms32 frameCount = song->frameCount;
    // Without frames a looping song stays silent but never ends.
    if (frameCount <= 0 || !song->frameData) {
        const yms32 voiceCount = usedTrackerVoices(song->trackerVoiceCount);
        for (yms32 v = 0; v < voiceCount; v++)
            trackerVoices[v].running = 0;
        if (!loop)
            ended = true;
        framePos = 0;
        return;
    }
    if (framePos < 0 || framePos >= frameCount)
        framePos = 0;
    applyTrackerFrame(*song, framePos, trackerVoices);
    framePos += 1;
    if (framePos >= frameCount) {
        if (!loop)
            ended = true;
        framePos = 0;
    }
}

void TrackerPlayer::mixVoice(TrackerVoice& voice, ymsample* buffer, yms32 count) const
{
    if (!voice.running)
        return;
    if (!voice.sampleData || voice.sampleSize == 0) {
        voice.running = 0;
        return;
    }
    const yms16* row = trackerVolumeTable[voice.volume & 63];
    const yms32 shift = song->trackerFreqShift & 15;
    // The shift needs 64 bits, as a large frequency moved up by as many as 31 bits overflows 32.
    // At 44,100 Hz output, frequency 22050 with shift 0 gives 32768, half a byte per sample.
    const ymu64 wideStep = (ymu64(ymu32(voice.frequency) & 0xFFFF) << (16 + shift)) / ymu32(outputRate);
    const ymu32 end = voice.sampleSize << 16;
    const ymu32 rewind = voice.repeatLength << 16;
    // A looping voice with repeat length 0 goes off here for any step above 0.
    if (wideStep >= maxTrackerStep || (voice.loop && wideStep > rewind)) {
        voice.running = 0;
        return;
    }
    const ymu32 step = ymu32(wideStep);
    ymu32 pos = voice.samplePos;
    // This also keeps end - pos - 1 below from wrapping.
    if (pos >= end) {
        voice.running = 0;
        return;
    }
    yms32 n = 0;
    // The samples before the first that reaches the end: no test each (a division per call).
    const ymu32 free = step == 0 ? ymu32(count) : (end - pos - 1) / step;
    // With 10 units of room and step 3, free is 3: offsets 0, 3 and 6 are read here, and offset 9
    // is left to the tested loop.
    const yms32 quiet = free < ymu32(count) ? yms32(free) : count;
    const ymu8* data = voice.sampleData;
#pragma GCC unroll 4
    for (; n < quiet; n++) {
        buffer[n] = ymsample(ymu16(ymu16(buffer[n]) + ymu16(row[data[pos >> 16]])));
        pos += step;
    }
    for (; n < count; n++) {
        const ymu8 b = voice.sampleData[pos >> 16];
        buffer[n] = ymsample(ymu16(ymu16(buffer[n]) + ymu16(row[b])));
        // pos is below end here; comparing the room left keeps a position near the top of a
        // long sample from wrapping back into it instead of reaching its end.
        const bool pastEnd = step >= end - pos;
        pos += step;
        if (pastEnd) {
            if (voice.loop) {
                // The overshoot survives the rewind: with size 100 and repeat length 40, position
                // 100.5 becomes 60.5.
                pos -= rewind;
            } else {
                voice.running = 0;
                break;
            }
        }
    }
    voice.samplePos = pos;
}

void TrackerPlayer::render(ymsample* buffer, yms32 count)
{
    renderVoices(buffer, count, nullptr);
}

void TrackerPlayer::renderStereo(ymsample* pairs, yms32 count)
{
    // One frame's length is enough, since renderVoices never mixes more than trackerSamplesLeft at
    // a time.
    ymsample left[trackerFrameSamples];
    ymsample right[trackerFrameSamples];
    ymsample* const sides[2] = {left, right};
    renderVoices(pairs, count, sides);
}

void TrackerPlayer::renderVoices(ymsample* buffer, yms32 count, ymsample* const* sides)
{
    const yms32 channels = sides ? 2 : 1;
    // Clearing the whole request first leaves silence behind when the song ends partway through.
    fillSilence(buffer, count * channels);
    if (ended)
        return;
    // A muted voice is mixed into this and dropped, so that it plays on exactly as heard.
    ymsample unheard[trackerFrameSamples];
    const yms32 voiceCount = usedTrackerVoices(song->trackerVoiceCount);
    do {
        if (trackerSamplesLeft <= 0) {
            readFrame();
            if (ended)
                return;
            trackerSamplesLeft = trackerFrameSamples;
        }
        // A request for 1000 samples at a frame's start takes 882, then 118, leaving 764 for the
        // next call.
        const yms32 n = trackerSamplesLeft < count ? trackerSamplesLeft : count;
        trackerSamplesLeft -= n;
        if (n > 0) {
            if (sides) {
                fillSilence(sides[0], n);
                fillSilence(sides[1], n);
            }
            for (yms32 v = 0; v < voiceCount; v++) {
                ymsample* into = buffer;
                if (!((voiceMask >> v) & 1))
                    into = unheard;
                else if (sides)
                    into = sides[(v & 3) == 0 || (v & 3) == 3 ? 0 : 1];
                mixVoice(trackerVoices[v], into, n);
            }
            if (sides)
                placePairs(sides[0], sides[1], buffer, n);
            buffer += n * channels;
            count -= n;
        }
    } while (count > 0);
}

// The mono output is the sum of both sides' voices (16-bit, wrapping as the mono mix wraps);
// each side adds or takes its weighted share of their difference, toward minus infinity, so
// that at weight 0 both sides are the mono output.
void TrackerPlayer::placePairs(const ymsample* left, const ymsample* right, ymsample* pairs,
                               yms32 count) const
{
    // At weight 256, left 1000 and right 200 give mono 1200 and difference 800, so the pair is
    // 2000 and 400; at weight 128 it is 1600 and 800.
    const yms32 weight = panWeight;
    for (yms32 i = 0; i < count; i++) {
        const yms32 mono = ymsample(ymu16(ymu16(left[i]) + ymu16(right[i])));
        const yms32 diff = yms32(left[i]) - yms32(right[i]);
        const yms32 l = mono + ((weight * diff) >> 8);
        const yms32 r = mono + ((-weight * diff) >> 8);
        pairs[2 * i] = ymsample(l < -32768 ? -32768 : l > 32767 ? 32767 : l);
        pairs[2 * i + 1] = ymsample(r < -32768 ? -32768 : r > 32767 ? 32767 : r);
    }
}

} // namespace ym

// The register-frame player: one step writes the frame at framePos into the chip and starts
// its effects, then moves on.
//
// A frame is frameSize bytes (14 or 16); byte r of 0..13 is the value for chip register r.
// Bytes 0..10 reach the chip unchanged, so the bits that the chip masks off in registers 1, 3,
// 6 and 8..10 carry the effect controls of "YM5!" and "YM6!" frames, and the drum bit of a
// "YM2!" frame. Effect timers run at 2,457,600 / (predivisor x count) Hz.
//
// Where a song file lies, the player stays inside its tables: a loop start outside the frames
// loops to frame 0, a "YM2!" drum number past the 40 built-in drums starts no drum, a "YM5!" or
// "YM6!" drum number not below drumCount starts none either, and a song without frames ends at
// its first step.

#include "music/framePlayer.h"

#include "data/builtinDrums.h"
#include "music/silence.h"
#include "music/songTime.h"

namespace ym {

namespace {

// The timer frequency in Hz of a timer byte (predivisor index in bits 7-5) and a count, or 0
// when the timer is stopped.
yms32 effectFrequency(ymu8 timerByte, ymu8 count)
{
    yms32 product = timerPredivisors[timerByte >> 5] * count;
    return product ? effectTimerHz / product : 0;
}

// One "YM6!" effect slot: the code byte's bits 5-4 give channel + 1 (0: empty slot) and bits
// 7-6 the effect type; the timer byte's bits 7-5 and the count byte give the timer frequency.
bool readEffectSlot(const ymu8* row, yms32 codeByte, yms32 timerByte, yms32 countByte, FrameEffect& e)
{
    yms32 code = row[codeByte] & 0xF0;
    if (!(code & 0x30))
        return false;
    e.channel = ((code >> 4) & 3) - 1;
    e.frequencyHz = effectFrequency(row[timerByte], row[countByte]);
    static const EffectType types[4] = {EffectType::sid, EffectType::drum, EffectType::sidSine,
                                        EffectType::syncBuzzer};
    e.type = types[code >> 6];
    e.value = row[8 + e.channel] & (e.type == EffectType::drum ? 31 : 15);
    return e.frequencyHz != 0;
}

} // namespace

yms32 frameEffects(const ymu8* row, yms32 songKind, FrameEffect* out)
{
    yms32 n = 0;
    if (songKind == songYm2) {
        if ((row[10] & 0x80) && row[12] != 0)
            out[n++] = {EffectType::drum, 2, effectTimerHz / row[12], row[10] & 0x7F};
    } else if (songKind == songYm5) {
        yms32 sid = (row[1] >> 4) & 3;
        if (sid) {
            yms32 channel = sid - 1;
            yms32 f = effectFrequency(row[6], row[14]);
            if (f)
                out[n++] = {EffectType::sid, channel, f, row[8 + channel] & 15};
        }
        yms32 drum = (row[3] >> 4) & 3;
        if (drum) {
            yms32 channel = drum - 1;
            yms32 f = effectFrequency(row[8], row[15]);
            if (f)
                out[n++] = {EffectType::drum, channel, f, row[8 + channel] & 31};
        }
    } else if (songKind == songYm6) {
        n += readEffectSlot(row, 1, 6, 14, out[n]);
        n += readEffectSlot(row, 3, 8, 15, out[n]);
    }
    return n;
}

void FramePlayer::start(const Song& next)
{
    song = &next;
    frameRate = countedFrameRate(next);
    framePos = 0;
    ended = false;
}

void FramePlayer::render(ymsample* buffer, yms32 count)
{
    renderFrames(buffer, count, false);
}

void FramePlayer::renderStereo(ymsample* pairs, yms32 count)
{
    renderFrames(pairs, count, true);
}

void FramePlayer::renderFrames(ymsample* buffer, yms32 count, bool stereo)
{
    // The loaders refuse a frame rate whose period is 0; a song whose fields say otherwise
    // plays silence rather than divide by zero.
    const yms32 period = framePeriod(song->frameRate);
    if (period <= 0) {
        fillSilence(buffer, stereo ? 2 * count : count);
        return;
    }
    do {
        if (intoFrame >= period) {
            // Left over from a song with a longer period: this pass renders nothing, plays the
            // next frame and starts the period afresh.
            stepFrame();
            intoFrame = 0;
            continue;
        }
        yms32 n = period - intoFrame;
        if (n > count)
            n = count;
        intoFrame += n;
        if (intoFrame >= period) {
            stepFrame();
            intoFrame -= period;
        }
        if (n > 0) {
            if (stereo) {
                chip.renderStereo(buffer, n);
                buffer += 2 * n;
            } else {
                chip.render(buffer, n);
                buffer += n;
            }
        }
        count -= n;
    } while (count > 0);
}

void FramePlayer::stepFrame()
{
    const yms32 frameCount = song->frameCount;
    const yms32 songKind = song->songKind;
    if (framePos < 0)
        framePos = 0;
    if (framePos >= frameCount) {
        if (!loop || frameCount <= 0) {
            ended = true;
            chip.reset();
            return;
        }
        framePos = playedLoopFrame(*song);
    }
    const ymu8* row = song->frameData + yms64(framePos) * song->frameSize;

    for (yms32 r = 0; r <= 10; r++)
        chip.setRegister(r, row[r]);
    chip.stopSid(0);
    chip.stopSid(1);
    chip.stopSid(2);
    chip.stopSyncBuzzer();

    if (songKind == songYm2) {
        // The envelope shape is always 10 and its period at most 255.
        if (row[13] != 255) {
            chip.setRegister(11, row[11]);
            chip.setRegister(12, 0);
            chip.setRegister(13, 10);
        }
        // A drum frame silences tone and noise of channel C whether or not a drum starts.
        if (row[10] & 0x80)
            chip.setRegister(7, chip.getRegister(7) | 0x24);
    } else {
        chip.setRegister(11, row[11]);
        chip.setRegister(12, row[12]);
        if (row[13] != 255)
            chip.setRegister(13, row[13]);
    }
    FrameEffect effects[2];
    yms32 count = frameEffects(row, songKind, effects);
    for (yms32 i = 0; i < count; i++)
        startEffect(effects[i]);
    framePos += 1;
}

void FramePlayer::startEffect(const FrameEffect& e)
{
    switch (e.type) {
    case EffectType::sid:
        chip.startSid(e.channel, e.frequencyHz, e.value);
        break;
    case EffectType::drum:
        if (song->songKind == songYm2) {
            if (e.value < builtinDrumCount)
                chip.startDrum(e.channel, builtinDrums[e.value].data, builtinDrums[e.value].size,
                               e.frequencyHz);
        } else if (e.value < song->drumCount) {
            const DrumSample& drum = song->drums[e.value];
            chip.startDrum(e.channel, drum.data, drum.size, e.frequencyHz);
        }
        break;
    case EffectType::sidSine:
        chip.startSidSine(e.channel, e.frequencyHz, e.value);
        break;
    case EffectType::syncBuzzer:
        // The channel only names the byte with the envelope shape: the sync-buzzer acts on the
        // whole envelope.
        chip.startSyncBuzzer(e.frequencyHz, e.value);
        break;
    }
}

} // namespace ym

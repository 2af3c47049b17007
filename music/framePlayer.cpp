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
#include "music/YmMusic.h"

#include "data/builtinDrums.h"
#include "music/framePlayer.h"

// Timer predivisors by the 3-bit index of a timer byte; index 0 stops the timer.
const yms32 timerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

namespace {

constexpr yms32 effectTimerHz = 2457600;

// The timer frequency in Hz of a timer byte (predivisor index in bits 7-5) and a count, or 0
// when the timer is stopped.
yms32 effectFrequency(ymu8 timerByte, ymu8 count)
{
    yms32 product = timerPredivisors[timerByte >> 5] * count;
    return product ? effectTimerHz / product : 0;
}

} // namespace

void YmMusic::stepFrame()
{
    if (framePos < 0)
        framePos = 0;
    if (framePos >= frameCount) {
        if (!loopMode || frameCount <= 0) {
            finished = 1;
            chip.reset();
            return;
        }
        framePos = loopStartFrame >= 0 && loopStartFrame < frameCount ? loopStartFrame : 0;
    }
    const ymu8* row = frameData + yms64(framePos) * frameSize;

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
        if (row[10] & 0x80) {
            // A drum frame silences tone and noise of channel C whether or not a drum starts.
            chip.setRegister(7, chip.getRegister(7) | 0x24);
            yms32 drum = row[10] & 0x7F;
            if (row[12] != 0 && drum < builtinDrumCount)
                chip.startDrum(2, builtinDrums[drum].data, builtinDrums[drum].size,
                               effectTimerHz / row[12]);
        }
    } else {
        chip.setRegister(11, row[11]);
        chip.setRegister(12, row[12]);
        if (row[13] != 255)
            chip.setRegister(13, row[13]);

        if (songKind == songYm5) {
            yms32 sid = (row[1] >> 4) & 3;
            if (sid) {
                yms32 channel = sid - 1;
                yms32 f = effectFrequency(row[6], row[14]);
                if (f)
                    chip.startSid(channel, f, row[8 + channel] & 15);
            }
            yms32 drum = (row[3] >> 4) & 3;
            if (drum) {
                yms32 channel = drum - 1;
                yms32 n = row[8 + channel] & 31;
                if (n < drumCount) {
                    yms32 f = effectFrequency(row[8], row[15]);
                    if (f)
                        chip.startDrum(channel, drums[n].data, drums[n].size, f);
                }
            }
        } else if (songKind == songYm6) {
            applyEffectSlot(row, 1, 6, 14);
            applyEffectSlot(row, 3, 8, 15);
        }
    }
    framePos += 1;
}

// One "YM6!" effect slot: the code byte's bits 5-4 give channel + 1 (0: empty slot) and bits
// 7-6 the effect type; the timer byte's bits 7-5 and the count byte give the timer frequency;
// byte 8 + channel gives the volume, envelope shape or drum number.
void YmMusic::applyEffectSlot(const ymu8* row, yms32 codeByte, yms32 timerByte, yms32 countByte)
{
    yms32 code = row[codeByte] & 0xF0;
    if (!(code & 0x30))
        return;
    yms32 channel = ((code >> 4) & 3) - 1;
    yms32 f = effectFrequency(row[timerByte], row[countByte]);
    if (!f)
        return;
    ymu8 control = row[8 + channel];
    switch (code >> 6) {
    case 0:
        chip.startSid(channel, f, control & 15);
        break;
    case 1: {
        yms32 n = control & 31;
        if (n < drumCount)
            chip.startDrum(channel, drums[n].data, drums[n].size, f);
        break;
    }
    case 2:
        chip.startSidSine(channel, f, control & 15);
        break;
    default:
        // The channel only names the byte with the envelope shape: the sync-buzzer acts on the
        // whole envelope.
        chip.startSyncBuzzer(f, control & 15);
        break;
    }
}

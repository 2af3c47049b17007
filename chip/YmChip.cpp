// Placeholder: the chip model is being written.
#include "chip/YmChip.h"

#include <string.h>

YmChip::YmChip(ymu32 masterClock, ymu32 prescale, yms32 rate)
{
    memset(this, 0, sizeof(*this));
    internalClock = masterClock / prescale;
    outputRate = rate;
    lowpassOn = 1;
    for (int i = 0; i < 3; i++)
        volumeSource[i] = &fixedVolume[i];
}
void YmChip::reset() {}
void YmChip::setRegister(yms32, yms32) {}
yms32 YmChip::getRegister(yms32 reg) const { return reg < 0 || reg > 13 ? -1 : registers[reg]; }
void YmChip::setInternalClock(ymu32 hz) { internalClock = hz; }
void YmChip::render(ymsample* out, yms32 count) { if (count > 0) memset(out, 0, count * 2); }
void YmChip::startDrum(yms32, const ymu8*, ymu32, yms32) {}
void YmChip::startSid(yms32, yms32, yms32) {}
void YmChip::stopSid(yms32) {}
void YmChip::startSidSine(yms32, yms32, yms32) {}
void YmChip::startSyncBuzzer(yms32, yms32) {}
void YmChip::stopSyncBuzzer() {}
ymu32 YmChip::computeToneStep(yms32, yms32) const { return 0; }
ymu32 YmChip::computeNoiseStep(yms32) const { return 0; }
ymu32 YmChip::computeEnvStep(yms32, yms32) const { return 0; }
ymu32 YmChip::noiseClock() { return 0; }
void YmChip::processEffectVoice(yms32) {}

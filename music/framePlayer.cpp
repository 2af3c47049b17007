// Placeholder: the register-frame player is being written.
#include "music/YmMusic.h"

void YmMusic::stepFrame() {}
void YmMusic::applyEffectSlot(const ymu8*, yms32, yms32, yms32) {}

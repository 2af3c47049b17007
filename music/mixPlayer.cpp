// Placeholder: the digi-mix player is being written.
#include "music/YmMusic.h"

void YmMusic::buildMixTimeKeys() {}
void YmMusic::nextMixBlock() {}
void YmMusic::renderMix(ymsample*, yms32) {}
void YmMusic::seekMix(ymu32) {}

// Placeholder: the tracker player is being written.
#include "music/YmMusic.h"

yms32 YmMusic::initTracker(yms32) { return 1; }
yms32 YmMusic::deInterleaveTracker() { return 1; }
void YmMusic::readTrackerFrame(TrackerVoice*) {}
void YmMusic::mixTrackerVoice(TrackerVoice&, ymsample*, yms32) {}
void YmMusic::renderTracker(ymsample*, yms32) {}

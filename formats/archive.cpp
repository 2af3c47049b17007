// Placeholder: archive unwrapping is being written.
#include "music/YmMusic.h"

ymu8* YmMusic::unwrapArchive(yms32) { return fileBuffer; }

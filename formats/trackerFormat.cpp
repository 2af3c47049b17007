// Placeholder: the tracker formats are being written.
#include "music/YmMusic.h"

const char* YmMusic::parseTracker()
{
    setLastError("Tracker songs are not supported yet");
    return nullptr;
}

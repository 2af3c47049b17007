// Placeholder: the digi-mix format is being written.
#include "music/YmMusic.h"

const char* YmMusic::parseMix()
{
    setLastError("MIX1 songs are not supported yet");
    return nullptr;
}

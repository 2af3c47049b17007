// Placeholder: loading is being written.
#include "music/YmMusic.h"

yms32 YmMusic::load(const char*)
{
    stop();
    unload();
    setLastError("Loading is not available yet");
    return 0;
}
yms32 YmMusic::loadMemory(const void*, yms32)
{
    stop();
    unload();
    setLastError("Loading is not available yet");
    return 0;
}
yms32 YmMusic::checkTypeSizes()
{
    setLastError("");
    return 1;
}

// Placeholder: the song parser is being written.
#include "music/YmMusic.h"

yms32 YmMusic::parseSong()
{
    setLastError("Unknow YM format !");
    return 0;
}
yms32 YmMusic::deInterleave() { return 1; }

// The module that links SDL (libraries/audioDevice.h).
#include "audioDevice.h"

YMTOOL_CALLS_MODULE(AudioDeviceCalls, YMTOOL_SDL_CALLS)

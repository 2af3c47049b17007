// SDL's audio, loaded when ymtool play first opens a device (libraries/loadedLibrary.h).
#ifndef YM_TOOLS_AUDIO_DEVICE_H
#define YM_TOOLS_AUDIO_DEVICE_H

#include <SDL.h>

#include "loadedLibrary.h"

#define YMTOOL_SDL_CALLS(call) \
    call(SDL_InitSubSystem) call(SDL_QuitSubSystem) call(SDL_OpenAudioDevice) \
    call(SDL_CloseAudioDevice) call(SDL_PauseAudioDevice) call(SDL_GetError)
YMTOOL_CALLS_TABLE(AudioDeviceCalls, YMTOOL_SDL_CALLS, audioLibrary, "audio")

#endif

// libsndfile, loaded when a command first writes a sound file through it
// (libraries/loadedLibrary.h).
#ifndef YM_TOOLS_SOUND_FILES_H
#define YM_TOOLS_SOUND_FILES_H

#include <sndfile.h>

#include "loadedLibrary.h"

#define YMTOOL_SNDFILE_CALLS(call) \
    call(sf_open_virtual) call(sf_close) call(sf_command) call(sf_error) \
    call(sf_error_number) call(sf_format_check) call(sf_set_string) call(sf_strerror) \
    call(sf_version_string) call(sf_write_short)
YMTOOL_CALLS_TABLE(SoundFileCalls, YMTOOL_SNDFILE_CALLS, soundFileLibrary, "soundfile")

#endif

// The module that links libsndfile (libraries/soundFiles.h).
#include "soundFiles.h"

YMTOOL_CALLS_MODULE(SoundFileCalls, YMTOOL_SNDFILE_CALLS)

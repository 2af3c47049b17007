// The module that links cairo and fontconfig (libraries/pictures.h).
#include "pictures.h"

YMTOOL_CALLS_MODULE(PictureCalls, YMTOOL_CAIRO_CALLS)

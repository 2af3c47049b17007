// Loading helpers that are not operations of the music object.
#ifndef YM_FORMATS_LOADER_H
#define YM_FORMATS_LOADER_H

#include <stdio.h>

#include "ymTypes.h"

// The length in bytes of an open file, found by seeking to its end; the file's position is the
// same afterwards. -1 when the file cannot tell its position (ftell or fseek fails).
yms64 fileLength(FILE* file);

#endif

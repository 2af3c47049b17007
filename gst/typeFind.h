// The type finder of audio/x-ym: songs by their tag at offset 0, and level-0 -lh5- archives
// (the way songs are distributed) by the first bytes of their member, or else its name.
#ifndef YM_GST_TYPE_FIND_H
#define YM_GST_TYPE_FIND_H

#include <gst/gst.h>

gboolean ymTypeFindRegister(GstPlugin* plugin);

#endif

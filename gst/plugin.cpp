// The ymmusic plugin: the decoder element ymmusicdec and the type finder of audio/x-ym.
#include <gst/gst.h>

#include "api/ymMusic.h"
#include "typeFind.h"
#include "ymMusicDec.h"

static gboolean initPlugin(GstPlugin* plugin)
{
    return ymTypeFindRegister(plugin) && ymMusicDecRegister(plugin);
}

#define PACKAGE "ymmusic"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, ymmusic,
                  "Plays YM2149 chip-music songs: decoder and type finder", initPlugin, YMMUSIC_VERSION_STRING,
                  "MIT/X11", "ymmusic", "ymmusic")

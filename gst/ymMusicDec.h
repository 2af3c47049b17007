// ymmusicdec: the decoder element. It collects a whole file from its sink pad, as upstream
// pushes it, until the end of the stream or the size upstream reports (never more than the song
// layer's input limit); then reads its songs through the song layer, plays the one the "song"
// property names through the layer's playback object and pushes mono 16-bit samples at 44,100
// Hz from a task on its source pad, with duration, position, seeking, tags and a table of the
// file's songs.
//
// The sink pad works in push mode only. Pulling the song at activation would start the task
// while decodebin is still exposing the source pad (an always pad), and a buffer pushed before
// decodebin blocks the pad comes back not-linked; pushed data arrive only once decodebin has
// set the element up.
#ifndef YM_GST_YM_MUSIC_DEC_H
#define YM_GST_YM_MUSIC_DEC_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define YM_TYPE_MUSIC_DEC (ym_music_dec_get_type())
G_DECLARE_FINAL_TYPE(YmMusicDec, ym_music_dec, YM, MUSIC_DEC, GstElement)

gboolean ymMusicDecRegister(GstPlugin* plugin);

G_END_DECLS

#endif

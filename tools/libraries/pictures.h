// cairo and fontconfig, loaded when ymtool show first draws (libraries/loadedLibrary.h).
#ifndef YM_TOOLS_PICTURES_H
#define YM_TOOLS_PICTURES_H

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "loadedLibrary.h"

// The one list behind both the table's fields and the addresses that fill it. The addresses are
// matched by position, so ymtool and the module must be built from the same list; a function
// missing here cannot be called through pictureLibrary().
#define YMTOOL_CAIRO_CALLS(call) \
    call(FcFini) call(cairo_clip) call(cairo_close_path) call(cairo_create) \
    call(cairo_debug_reset_static_data) call(cairo_destroy) call(cairo_fill) \
    call(cairo_image_surface_create) call(cairo_line_to) call(cairo_move_to) \
    call(cairo_rectangle) call(cairo_restore) call(cairo_save) call(cairo_select_font_face) \
    call(cairo_set_font_size) call(cairo_set_line_width) call(cairo_set_source_rgba) \
    call(cairo_show_text) call(cairo_status_to_string) call(cairo_stroke) \
    call(cairo_surface_destroy) call(cairo_surface_write_to_png_stream) \
    call(cairo_text_extents)
// Names the module file ymtool-picture.so.
YMTOOL_CALLS_TABLE(PictureCalls, YMTOOL_CAIRO_CALLS, pictureLibrary, "picture")

#endif

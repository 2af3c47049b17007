#include "showDraw.h"

void setColour(cairo_t* cr, ShowColour c, double alpha)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void fillBox(cairo_t* cr, const ShowBox& b, ShowColour c, double alpha)
{
    setColour(cr, c, alpha);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
}

double drawText(cairo_t* cr, double x, double y, const std::string& text, double size, ShowColour c,
                Align align, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    double start = align == Align::left ? x : align == Align::centre ? x - e.x_advance / 2 : x - e.x_advance;
    setColour(cr, c);
    cairo_move_to(cr, start, y);
    cairo_show_text(cr, text.c_str());
    return e.x_advance;
}

void clipTo(cairo_t* cr, const ShowBox& b)
{
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
}

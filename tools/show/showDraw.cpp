/*
 * Passes boxes, text and clips unchanged to whichever canvas is given, so callers draw the same
 * way for both picture formats.
 */
#include "showDraw.h"

void fillBox(ShowCanvas& canvas, const ShowBox& b, ShowColour c, double alpha)
{
    canvas.fillBox(b, c, alpha);
}

double drawText(ShowCanvas& canvas, double x, double y, const std::string& text, double size, ShowColour c,
                Align align, bool bold)
{
    return canvas.text(x, y, text, size, c, align, bold);
}

void clipTo(ShowCanvas& canvas, const ShowBox& b)
{
    canvas.clip(b);
}

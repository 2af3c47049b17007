/*
 * Draws either straight onto a cairo context or into SVG text. The cairo canvas hands its calls on
 * at once. The SVG canvas holds a box back in case the next one extends it, then gathers boxes
 * into one path per paint, and collects lines as points that become path data. Whatever goes into
 * the body directly, such as text, a clip group or a finished path, first writes out the waiting
 * boxes, so that the order in the document stays the order of the calls. document() comes last and
 * joins head, style sheet and body.
 */
#include "showCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "libraries/pictures.h"

namespace {

// A number as the document writes it: to a tenth of a pixel, no trailing zeros (an opacity
// has two decimals).
std::string number(double v, int decimals = 1)
{
    char b[32];
    // Values closer to zero than 0.05 become a plain 0, so a tiny negative coordinate does not
    // come out as "-0.0".
    std::snprintf(b, sizeof b, "%.*f", decimals, std::abs(v) < 0.05 ? 0.0 : v);
    std::string s = b;
    // Zeros are cut only behind a decimal point, so "100" would keep its own. 12.50 becomes
    // "12.5"; 3.0 becomes "3." and then loses the point as well.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string colour(ShowColour c)
{
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
    return b;
}

// The result starts with a space so that it can be appended straight to an element. Opacity is
// left out at 1, which is SVG's default.
std::string paint(const char* what, ShowColour c, double alpha)
{
    std::string s = std::string(" ") + what + "=\"" + colour(c) + "\"";
    if (alpha < 1)
        s += std::string(" ") + what + "-opacity=\"" + number(alpha, 2) + "\"";
    return s;
}

// Quotes stay as they are, because the result is used as element content and not inside an
// attribute.
std::string escaped(const std::string& text)
{
    std::string s;
    for (char c : text) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        default: s += c;
        }
    }
    return s;
}

const char* const fontFamily = "DejaVu Sans";
// The document's list: the font the PNG picture is drawn with, then ones of about its width, then
// the generic family.
const char* const fontFamilies = "'DejaVu Sans', Verdana, 'Bitstream Vera Sans', sans-serif";

// Edges reached by different sums may differ in their last bits, so coordinates are compared with
// a tolerance far below the tenth of a pixel that is written.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

void ShowCanvas::selectFont(cairo_t* cr, double size, bool bold)
{
    pictureLibrary().cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    pictureLibrary().cairo_set_font_size(cr, size);
}

// The result is the advance of the pen, not the extent of the ink, so spaces at the end count too.
// The font stays selected on the measuring context afterwards.
double ShowCanvas::textWidth(const std::string& text, double size, bool bold)
{
    cairo_t* cr = measuring();
    selectFont(cr, size, bold);
    cairo_text_extents_t e;
    pictureLibrary().cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void CairoCanvas::setColour(ShowColour c, double alpha)
{
    pictureLibrary().cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// cairo_rectangle adds to the current path, so call this between paths: an unfinished figure would
// be filled along with the box.
void CairoCanvas::fillBox(const ShowBox& b, ShowColour c, double alpha)
{
    setColour(c, alpha);
    pictureLibrary().cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    pictureLibrary().cairo_fill(cr);
}

double CairoCanvas::text(double x, double y, const std::string& text, double size, ShowColour c, Align align, bool bold)
{
    // This also selects the font for cairo_show_text below, since the measuring context is the
    // drawing context here.
    double width = textWidth(text, size, bold);
    // With x at 100 and a width of 40, the text starts at 100, 80 or 60 for left, centre and
    // right.
    double start = align == Align::left ? x : align == Align::centre ? x - width / 2 : x - width;
    setColour(c, 1);
    pictureLibrary().cairo_move_to(cr, start, y);
    pictureLibrary().cairo_show_text(cr, text.c_str());
    return width;
}

// The save is undone by the restore in unclip, so the two must come in pairs. A clip inside
// another one narrows it further.
void CairoCanvas::clip(const ShowBox& b)
{
    pictureLibrary().cairo_save(cr);
    pictureLibrary().cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    pictureLibrary().cairo_clip(cr);
}

void CairoCanvas::unclip()
{
    pictureLibrary().cairo_restore(cr);
}

void CairoCanvas::moveTo(double x, double y)
{
    pictureLibrary().cairo_move_to(cr, x, y);
}

void CairoCanvas::lineTo(double x, double y)
{
    pictureLibrary().cairo_line_to(cr, x, y);
}

void CairoCanvas::closePath()
{
    pictureLibrary().cairo_close_path(cr);
}

void CairoCanvas::rectangle(const ShowBox& b)
{
    pictureLibrary().cairo_rectangle(cr, b.x, b.y, b.w, b.h);
}

void CairoCanvas::fillPath(ShowColour c, double alpha)
{
    setColour(c, alpha);
    pictureLibrary().cairo_fill(cr);
}

void CairoCanvas::strokePath(ShowColour c, double alpha, double width)
{
    setColour(c, alpha);
    pictureLibrary().cairo_set_line_width(cr, width);
    pictureLibrary().cairo_stroke(cr);
}

// Text is measured on a surface of one pixel, as nothing is drawn there. The surface is declared
// before the context in the class and so exists when the context is created from it.
SvgCanvas::SvgCanvas(double width, double height)
    : measureSurface(pictureLibrary().cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), measure(pictureLibrary().cairo_create(measureSurface))
{
    head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           number(width) + "px\" height=\"" + number(height) + "px\" viewBox=\"0 0 " + number(width) + " " +
           number(height) + "\" font-family=\"" + fontFamilies + "\" xml:space=\"preserve\">\n";
}

SvgCanvas::~SvgCanvas()
{
    pictureLibrary().cairo_destroy(measure);
    pictureLibrary().cairo_surface_destroy(measureSurface);
}

// Opacity enters the key with two decimals, so 0.501 and 0.504 share one class. Entries stay in
// the map, which keeps names made from its size (p0, p1 and so on) unique.
std::string SvgCanvas::classOf(ShowColour c, double alpha)
{
    // The boxes' paints are classes of the style sheet: a picture has a few dozen of them.
    std::string key = colour(c) + "/" + number(alpha, 2);
    auto known = boxClasses.find(key);
    if (known == boxClasses.end()) {
        known = boxClasses.emplace(key, "p" + std::to_string(boxClasses.size())).first;
        style += "." + known->second + "{fill:" + colour(c) + (alpha < 1 ? ";fill-opacity:" + number(alpha, 2) : std::string()) +
                 "}\n";
    }
    return known->second;
}

// Boxes one after the other are written as one path of each paint, in the order the paints
// came. A box that covers one of the last ones drawn must come after it: where its paint's path
// comes earlier, or is the same path and the paint lets through what lies below (a path paints
// where its boxes overlap once), what the batch holds is written first.
void SvgCanvas::flushBox()
{
    if (!haveBox)
        return;
    haveBox = false;
    const std::string paint = classOf(boxColour, boxAlpha);
    // Gives the place of the paint in the batch, or batch.size() for a paint not there yet. A new
    // paint goes last, above the boxes already held, so it never forces a write.
    auto find = [&] {
        return size_t(std::find_if(batch.begin(), batch.end(), [&](const auto& e) { return e.first == paint; }) -
                      batch.begin());
    };
    size_t index = find();
    // Say paint A has path 0 and B path 1. A new A box over a recent B box would end up below it
    // (0 < 1), so the batch is written first; a B box over an A box just joins path 1. Boxes that
    // merely touch do not count as overlapping.
    for (const auto& [r, drawn] : recent)
        if ((index < drawn || (index == drawn && boxAlpha < 1)) && box.x < r.right() - 1e-6 && r.x < box.right() - 1e-6 && box.y < r.bottom() - 1e-6 &&
            r.y < box.bottom() - 1e-6) {
            // Writing empties both batch and recent. The loop must therefore stop here, and index
            // 0 now equals batch.size(), so the box opens a new path.
            writeBatch();
            index = 0;
            break;
        }
    if (index == batch.size())
        batch.push_back({paint, std::string()});
    // A box at 10, 20 of 30 by 5 becomes "M10 20h30v5h-30z". Boxes all run the same way round, so
    // under SVG's default nonzero rule an overlap is filled, not cut out.
    batch[index].second += "M" + number(box.x) + " " + number(box.y) + "h" + number(box.w) + "v" + number(box.h) + "h" +
                           number(-box.w) + "z";
    // The overlap test looks back over eight boxes at most, which bounds its cost per box; a ninth
    // drops the oldest.
    recent.push_back({box, index});
    if (recent.size() > 8)
        recent.erase(recent.begin());
}

void SvgCanvas::writeBatch()
{
    for (const auto& [paint, d] : batch)
        out += "<path class=\"" + paint + "\" d=\"" + d + "\"/>\n";
    // The two are cleared together because recent holds indexes into batch.
    batch.clear();
    recent.clear();
}

void SvgCanvas::flushBatch()
{
    // The held box has to join the batch before the batch is written, or it would land above what
    // is drawn next.
    flushBox();
    writeBatch();
}

void SvgCanvas::fillBox(const ShowBox& b, ShowColour c, double alpha)
{
    // An empty box is dropped before it can disturb the held one, which may still grow with the
    // next call.
    if (b.w <= 0 || b.h <= 0)
        return;
    // A box that goes on where the last one ended, in its colour: one box.
    if (haveBox && boxColour == c && near(boxAlpha, alpha) && near(box.y, b.y) && near(box.h, b.h) &&
        near(box.right(), b.x)) {
        // The width is taken from the new right edge instead of adding widths, so small gaps
        // within the tolerance do not add up. A box from 0 to 10 followed by one from 10 to 15
        // becomes one of width 15.
        box.w = b.right() - box.x;
        return;
    }
    flushBox();
    haveBox = true;
    box = b;
    boxColour = c;
    boxAlpha = alpha;
}

double SvgCanvas::text(double x, double y, const std::string& text, double size, ShowColour c, Align align, bool bold)
{
    flushBatch();
    double width = textWidth(text, size, bold);
    // Alignment is left to the viewer, whose font may have other widths than the one measured
    // here; the returned width is cairo's.
    const char* anchor = align == Align::left ? "" : align == Align::centre ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) + "\"" +
           (bold ? " font-weight=\"bold\"" : "") + anchor + paint("fill", c, 1) + ">" + escaped(text) + "</text>\n";
    return width;
}

void SvgCanvas::clip(const ShowBox& b)
{
    flushBatch();
    // The counter does not go back in unclip, so ids stay unique in the document.
    std::string id = "c" + std::to_string(clips++);
    out += "<clipPath id=\"" + id + "\"><rect x=\"" + number(b.x) + "\" y=\"" + number(b.y) + "\" width=\"" +
           number(b.w) + "\" height=\"" + number(b.h) + "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
    openGroups++;
}

void SvgCanvas::unclip()
{
    // Boxes drawn under the clip must be written before its group closes. An unclip without an
    // open group writes no tag.
    flushBatch();
    if (openGroups > 0) {
        out += "</g>\n";
        openGroups--;
    }
}

void SvgCanvas::moveTo(double x, double y)
{
    endPath("");
    run = {{x, y}};
}

void SvgCanvas::lineTo(double x, double y)
{
    // With 0,5 and 10,5 in the run, a line to 20,5 replaces the second point. With no open figure,
    // the point starts one.
    size_t n = run.size();
    // A line that goes on in the direction of the last one (a run of equal levels): one line.
    if (n >= 2 && ((near(run[n - 2].y, run[n - 1].y) && near(run[n - 1].y, y)) ||
                   (near(run[n - 2].x, run[n - 1].x) && near(run[n - 1].x, x)))) {
        run.back() = {x, y};
        return;
    }
    run.push_back({x, y});
}

void SvgCanvas::closePath()
{
    endPath("Z");
}

void SvgCanvas::rectangle(const ShowBox& b)
{
    // An open figure is ended first, so that its commands do not mix with the rectangle's.
    endPath("");
    path += "M" + number(b.x) + " " + number(b.y) + "h" + number(b.w) + "v" + number(b.h) + "h" + number(-b.w) + "Z";
}

// Writes the open figure into the path, ended by end ("Z" closes it).
void SvgCanvas::endPath(const std::string& end)
{
    // The points 0,5 then 20,5 then 20,9 become "M0 5H20V9": level and upright lines need one
    // coordinate.
    for (size_t i = 0; i < run.size(); i++) {
        if (i > 0 && near(run[i].y, run[i - 1].y))
            path += "H" + number(run[i].x);
        else if (i > 0 && near(run[i].x, run[i - 1].x))
            path += "V" + number(run[i].y);
        else
            path += (i == 0 ? "M" : "L") + number(run[i].x) + " " + number(run[i].y);
    }
    // An empty run adds nothing, so ending a path twice is harmless and leaves no stray "Z".
    if (!run.empty())
        path += end;
    run.clear();
}

void SvgCanvas::fillPath(ShowColour c, double alpha)
{
    endPath("");
    // Boxes drawn before the path go out first and so lie below it.
    flushBatch();
    if (!path.empty())
        out += "<path d=\"" + path + "\"" + paint("fill", c, alpha) + "/>\n";
    path.clear();
}

void SvgCanvas::strokePath(ShowColour c, double alpha, double width)
{
    endPath("");
    flushBatch();
    // Without fill="none" SVG would fill the outline in black.
    if (!path.empty())
        out += "<path d=\"" + path + "\" fill=\"none\"" + paint("stroke", c, alpha) + " stroke-width=\"" +
               number(width) + "\"/>\n";
    path.clear();
}

// Call this after all drawing: the first call completes the text, and later ones return it
// unchanged.
const std::string& SvgCanvas::document()
{
    if (!finished) {
        // The last boxes may still add classes, so this comes before the style sheet is put in.
        flushBatch();
        // Clips left open are closed here to keep the XML well formed.
        while (openGroups > 0)
            unclip();
        out = head + "<style>\n" + style + "</style>\n" + out + "</svg>\n";
        finished = true;
    }
    return out;
}

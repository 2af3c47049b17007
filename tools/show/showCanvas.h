// Where ymtool show draws: a cairo context (the PNG picture) or an SVG document written element
// by element from the same calls (text as text, equal boxes side by side as one). Both take
// the same calls at the same coordinates, so that the two pictures hold the same elements at
// the same places; text is measured with the same font in both.
#ifndef YM_TOOLS_SHOW_CANVAS_H
#define YM_TOOLS_SHOW_CANVAS_H

#include <map>
#include <string>
#include <vector>

#include <cairo.h>

#include "showLayout.h"
#include "showPalette.h"

enum class Align { left, centre, right };

class ShowCanvas {
public:
    virtual ~ShowCanvas() = default;
    virtual void fillBox(const ShowBox& b, ShowColour c, double alpha) = 0;
    // A line of text whose baseline starts (or centres, or ends) at x, y; returns its width.
    virtual double text(double x, double y, const std::string& text, double size, ShowColour c, Align align,
                        bool bold) = 0;
    double textWidth(const std::string& text, double size, bool bold = false);
    // Restricts drawing to b until the matching unclip.
    virtual void clip(const ShowBox& b) = 0;
    virtual void unclip() = 0;
    // A path of straight lines and boxes, then filled or stroked (and forgotten).
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void closePath() = 0;
    virtual void rectangle(const ShowBox& b) = 0;
    virtual void fillPath(ShowColour c, double alpha) = 0;
    virtual void strokePath(ShowColour c, double alpha, double width) = 0;

protected:
    // Sets the font of text of this size on cr: the one font of both pictures.
    static void selectFont(cairo_t* cr, double size, bool bold);
    // Where text is measured (for the SVG document, a context of its own).
    virtual cairo_t* measuring() = 0;
};

class CairoCanvas : public ShowCanvas {
public:
    explicit CairoCanvas(cairo_t* cr) : cr(cr) {}
    void fillBox(const ShowBox& b, ShowColour c, double alpha) override;
    double text(double x, double y, const std::string& text, double size, ShowColour c, Align align,
                bool bold) override;
    void clip(const ShowBox& b) override;
    void unclip() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void closePath() override;
    void rectangle(const ShowBox& b) override;
    void fillPath(ShowColour c, double alpha) override;
    void strokePath(ShowColour c, double alpha, double width) override;

private:
    cairo_t* measuring() override { return cr; }
    void setColour(ShowColour c, double alpha);
    cairo_t* cr;
};

// The document of width by height pixels; document() gives it once everything is drawn.
class SvgCanvas : public ShowCanvas {
public:
    SvgCanvas(double width, double height);
    ~SvgCanvas() override;
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;
    void fillBox(const ShowBox& b, ShowColour c, double alpha) override;
    double text(double x, double y, const std::string& text, double size, ShowColour c, Align align,
                bool bold) override;
    void clip(const ShowBox& b) override;
    void unclip() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void closePath() override;
    void rectangle(const ShowBox& b) override;
    void fillPath(ShowColour c, double alpha) override;
    void strokePath(ShowColour c, double alpha, double width) override;
    const std::string& document();

private:
    struct Point {
        double x, y;
    };
    cairo_t* measuring() override { return measure; }
    std::string classOf(ShowColour c, double alpha);
    void flushBox();
    void flushBatch();
    void writeBatch();
    void endPath(const std::string& paint);
    cairo_surface_t* measureSurface;
    cairo_t* measure;
    std::string head, style, out;
    std::map<std::string, std::string> boxClasses; // "#rrggbb/alpha" to its class
    bool haveBox = false;
    ShowBox box;
    ShowColour boxColour{};
    double boxAlpha = 1;
    std::vector<std::pair<std::string, std::string>> batch; // paths of boxes, by paint in order
    std::vector<std::pair<ShowBox, size_t>> recent;         // the last boxes, with their path
    std::string path;
    std::vector<Point> run; // the points of the path's open figure, last two kept to merge lines
    int clips = 0, openGroups = 0;
    bool finished = false;
};

#endif

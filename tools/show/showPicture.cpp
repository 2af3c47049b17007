/*
 * Draws a whole picture of a song and writes it as SVG or PNG. Both formats go through the same
 * drawing sequence on a ShowCanvas: background, lanes for the kind of song, then header, strips,
 * time axis, marks and legend, with positions taken from the finished layout. An SVG is built as a
 * document and written in one piece, while cairo hands over a PNG in parts through a callback.
 * Either way the output counts only once it is committed, after drawing and writing have
 * succeeded.
 */
#include "showPicture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "libraries/pictures.h"
#include "outputFile.h"
#include "showDraw.h"
#include "timeText.h"

namespace {

std::string clockText(uint32_t hz)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.3f MHz", hz / 1e6);
    return b;
}

void drawHeader(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const double s = l.scale, x = 12 * s;
    drawText(canvas, x, 26 * s, song.title.empty() ? "(untitled)" : song.title, l.textSize(21), palette::text, Align::left, true);
    std::string facts = (song.author.empty() ? "unknown author" : song.author) + "   \u00b7   " + song.format +
                        "   \u00b7   " + formatTimeMs(song.durationMs, true);
    // A mix has no frame or loop facts to show. The others use the song's own frame numbers and
    // rate, not the shown ones that drawMarks uses: loop frame 100 at 50 frames/s reads as 2000
    // ms.
    if (song.kind != ShowKind::mix) {
        facts += "   \u00b7   " + std::to_string(song.songFrameRate) + " frames/s, " + std::to_string(song.songFrames) +
                 " frames";
        facts += "   \u00b7   loop at " + formatTimeMs(uint64_t(song.songLoopFrame * 1000.0 / song.songFrameRate), true) +
                 " (frame " + std::to_string(song.songLoopFrame) + ")";
    }
    if (song.kind == ShowKind::registers)
        facts += "   \u00b7   chip clock " + clockText(song.chipClock);
    drawText(canvas, x, 48 * s, facts, l.textSize(13), palette::dimText);
    std::string view = "view " + formatTimeMs(uint64_t(l.fromMs), true) + " \u2013 " + formatTimeMs(uint64_t(l.toMs), true);
    drawText(canvas, l.width - 12 * s, 26 * s, view, l.textSize(12), palette::dimText, Align::right);
}

// The height of a level (0..1 of full scale) in the loudness strip: decibels from -60 to 0.
double levelHeight(float level)
{
    const double floorDb = -60;
    // Silence has no logarithm and takes the floor directly. A level of 0.1 is -20 dB and reaches
    // two thirds of the height; levels above 1 are held at the top.
    double db = level > 0 ? 20 * std::log10(double(level)) : floorDb;
    return std::clamp((db - floorDb) / -floorDb, 0.0, 1.0);
}

// Peak and RMS of each frame as two filled outlines, RMS over peak.
void drawLoudness(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const ShowBox& b = l.loudness;
    const double s = l.scale;
    fillBox(canvas, b, palette::laneGround);
    // laneLabelSize gives 0 for a label that would be too small, and the condition then skips it.
    if (double size = l.laneLabelSize(11))
        drawText(canvas, b.x - 4 * s, b.y + 14 * s, "level", size, palette::text, Align::right);
    if (double size = l.laneLabelSize(8))
        drawText(canvas, b.x - 4 * s, b.y + 26 * s, "-60..0 dB", size, palette::dimText, Align::right);
    // Cut to the length of peak only, so rms must hold at least as many frames.
    uint32_t first = l.firstFrame(), end = std::min<uint32_t>(l.endFrame(song), uint32_t(song.peak.size()));
    // Returns before the clip is set, so that clipTo and unclip stay paired.
    if (first >= end)
        return;
    clipTo(canvas, b);
    // Each frame is a flat step from its left to its right edge, and the outline starts and ends
    // on the foot of the strip so that it closes into an area. RMS must come second, or the peak
    // fill would hide it.
    for (int pass = 0; pass < 2; pass++) {
        const std::vector<float>& v = pass == 0 ? song.peak : song.rms;
        canvas.moveTo(l.xOfFrame(first), b.bottom());
        for (uint32_t f = first; f < end; f++) {
            double y = b.bottom() - levelHeight(v[f]) * (b.h - 2);
            canvas.lineTo(l.xOfFrame(f), y);
            canvas.lineTo(l.xOfFrame(f + 1), y);
        }
        canvas.lineTo(l.xOfFrame(end), b.bottom());
        canvas.closePath();
        canvas.fillPath(pass == 0 ? palette::peak : palette::rms, 1);
    }
    canvas.unclip();
}

// Ticks every 0.1 s to 30 days, the first step that leaves room for the labels.
void drawTimeAxis(ShowCanvas& canvas, const ShowLayout& l)
{
    const ShowBox& b = l.axis;
    const double s = l.scale;
    static const double stepsMs[] = {100,     200,     500,      1000,     2000,     5000,      10000,     15000,
                                     30000,   60000,   120000,   300000,   600000,   1800000,   3600000,   7200000,
                                     21600000, 43200000, 86400000, 172800000, 604800000, 1209600000, 2592000000};
    // The longest step stands when even that one leaves too little room.
    double step = stepsMs[sizeof stepsMs / sizeof stepsMs[0] - 1];
    // The width of a step is a difference of two positions, because xOfMs also contains the offset
    // of the view. For 60 s over 1528 pixels at scale 1, 2 s gives 51 pixels and is too narrow; 5
    // s gives 127 and is taken.
    for (double candidate : stepsMs)
        if ((l.xOfMs(candidate) - l.xOfMs(0)) >= 70 * s) {
            step = candidate;
            break;
        }
    fillBox(canvas, {b.x, b.y, b.w, 1}, palette::grid);
    // Ticks lie on whole multiples of the step, not at the start of the view: from 1200 ms in
    // steps of 500 the first is at 1500.
    for (double t = std::ceil(l.fromMs / step) * step; t <= l.toMs; t += step) {
        double x = l.xOfMs(t);
        fillBox(canvas, {x - 0.5, b.y, 1, 5 * s}, palette::dimText);
        drawText(canvas, x, b.y + 17 * s, formatTimeMs(uint64_t(t), step < 1000), l.textSize(11), palette::text, Align::centre);
    }
}

// The loop and end lines, across every lane from the first to the loudness strip.
void drawMarks(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const double s = l.scale, top = l.lanes.front().y, bottom = l.loudness.bottom();
    // One pixel wider on each side, so that a 2-pixel line on the very edge stays whole, and
    // higher by the room for the labels. Marks outside the view fall outside this box and vanish.
    ShowBox plot{l.left() - 1, top - 16 * s, l.right() - l.left() + 2, bottom - top + 16 * s};
    clipTo(canvas, plot);
    // The label stands right of its line, or left of it near the right edge.
    auto mark = [&](double x, ShowColour c, const char* label) {
        fillBox(canvas, {std::round(x) - 1, top, 2, bottom - top}, c);
        bool nearEdge = x > l.right() - 40 * s;
        drawText(canvas, nearEdge ? x - 3 : x + 3, top - 4 * s, label, l.textSize(11), c, nearEdge ? Align::right : Align::left);
    };
    // A mix is placed by its duration in milliseconds and has no loop line; the other kinds are
    // placed by shown frames.
    if (song.kind == ShowKind::mix) {
        mark(l.xOfMs(song.durationMs), palette::endLine, "end");
    } else {
        mark(l.xOfFrame(song.loopFrame), palette::loopLine, "loop");
        mark(l.xOfFrame(song.frameCount), palette::endLine, "end");
    }
    canvas.unclip();
}

// The swatch imitates how the picture uses the colour: filled areas, the hatching of noise, or an
// upright line.
enum class Swatch { box, hatched, line };

// The label is only pointed to, so its text must outlive the item; string literals do.
struct LegendItem {
    ShowColour colour;
    const char* label;
    Swatch swatch = Swatch::box;
};

void drawLegend(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const ShowBox& b = l.legend;
    const double s = l.scale;
    std::vector<LegendItem> items;
    items.reserve(16);
    if (song.kind == ShowKind::registers) {
        items.insert(items.end(), {{palette::channels[0], "channel A"}, {palette::channels[1], "channel B"},
                 {palette::channels[2], "channel C"}, {palette::envelopeMode, "envelope mode"},
                 {palette::noise, "noise", Swatch::hatched},             {palette::drum, "drum"},
                 {palette::sid, "SID"},                {palette::sidSine, "sine SID"},
                 {palette::syncBuzzer, "sync-buzzer"}});
    } else if (song.kind == ShowKind::mix) {
        items.insert(items.end(), {{palette::skyBlue, "waveform"}, {palette::blockLine, "block start", Swatch::line}});
    } else {
        // One colour per sample number, the seven taken again from sample 7 on.
        int samples = 0;
        // Takes in the whole song and not just the view, so pictures of different parts have the
        // same legend. Silent voices have a negative sample and add nothing.
        for (const ShowVoice& v : song.voices)
            samples = std::max(samples, v.sample + 1);
        static const char* const names[7] = {"sample 0", "sample 1", "sample 2", "sample 3",
                                             "sample 4", "sample 5", "sample 6"};
        for (int i = 0; i < std::min(samples, 7); i++)
            items.push_back({palette::samples[i], names[i]});
    }
    items.push_back({palette::peak, "peak"});
    items.push_back({palette::rms, "RMS"});
    if (song.kind != ShowKind::mix)
        items.push_back({palette::loopLine, "loop", Swatch::line});
    items.push_back({palette::endLine, "end", Swatch::line});
    double x = 12 * s, y = b.y + b.h / 2;
    for (const LegendItem& item : items) {
        // The 21 is the swatch and its gap, 16 + 5. The room is checked before anything of the
        // item is drawn, so none is cut off halfway.
        if (x + 21 * s + canvas.textWidth(item.label, l.textSize(13)) > l.width)
            break;  // a narrow picture shows the items that fit
        ShowBox swatch{x, y - 6 * s, 16 * s, 11 * s};
        fillBox(canvas, swatch, palette::laneGround);
        if (item.swatch == Swatch::line) {
            fillBox(canvas, {swatch.x + swatch.w / 2 - 1, swatch.y - 2 * s, 2, swatch.h + 4 * s}, item.colour);
        } else if (item.swatch == Swatch::hatched) {
            clipTo(canvas, swatch);
            // Lines start a swatch height to the left and run on past the right edge, so that both
            // corners are covered; the clip trims them.
            for (double d = 0; d < swatch.w + swatch.h; d += 4 * s) {
                canvas.moveTo(swatch.x + d - swatch.h, swatch.bottom());
                canvas.lineTo(swatch.x + d, swatch.y);
            }
            canvas.strokePath(item.colour, 1, 1);
            canvas.unclip();
        } else {
            fillBox(canvas, swatch, item.colour);
        }
        x += swatch.w + 5 * s;
        x += drawText(canvas, x, y + 4.5 * s, item.label, l.textSize(13), palette::text) + 18 * s;
    }
    const char* note = song.kind == ShowKind::registers ? "opacity: volume"
                       : song.kind == ShowKind::tracker  ? "height: volume; from sample 7 on the colours repeat"
                                                         : "";
    // The note at the right gives way when the items have used up its room.
    if (x < l.width - 24 * s - canvas.textWidth(note, l.textSize(12)))
        drawText(canvas, l.width - 12 * s, y + 4.5 * s, note, l.textSize(12), palette::dimText, Align::right);
}

void drawAll(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    // Later steps paint over earlier ones, so the ground comes first, and the loop and end lines
    // come after the lanes and the loudness strip that they cross.
    fillBox(canvas, {0, 0, l.width, l.height}, palette::ground);
    if (song.kind == ShowKind::registers)
        drawPianoRolls(canvas, song, l);
    else if (song.kind == ShowKind::mix)
        drawWaveform(canvas, song, l);
    else
        drawTrackerVoices(canvas, song, l);
    // A thumbnail's layout leaves the boxes of the header, strips and legend empty, so nothing
    // after this point could be placed.
    if (l.thumbnail)
        return;
    drawHeader(canvas, song, l);
    if (song.kind == ShowKind::registers) {
        drawEnvelopeLane(canvas, song, l);
        drawEffectsLane(canvas, song, l);
    }
    drawLoudness(canvas, song, l);
    drawTimeAxis(canvas, l);
    drawMarks(canvas, song, l);
    drawLegend(canvas, song, l);
}

// Called by cairo for each piece of the PNG; closure is the OutputFile given to
// cairo_surface_write_to_png_stream. An error status makes cairo stop, and the message is read
// afterwards from firstError.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length)
{
    std::string error; // kept by the output as its first error
    return static_cast<OutputFile*>(closure)->write(data, length, error) ? CAIRO_STATUS_SUCCESS
                                                                         : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

bool writeShowPicture(const ShowSong& song, const ShowLayout& layout, const OutputPlace& place,
                      PictureFormat format, bool force, std::string& error)
{
    // Written under a temporary name and renamed when complete, as every output of ymtool.
    OutputFile out;
    if (!out.open(place, force, error))
        return false;
    if (format == PictureFormat::svg) {
        SvgCanvas canvas(layout.width, layout.height);
        drawAll(canvas, song, layout);
        const std::string& document = canvas.document();
        if (!out.write(document.data(), document.size(), error))
            return false;
        return out.commit(error);
    }
    // Cairo returns no null on failure but a surface that carries an error, which the PNG writer
    // then reports as its status, so no check is needed here.
    cairo_surface_t* surface = pictureLibrary().cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(layout.width), int(layout.height));
    cairo_t* cr = pictureLibrary().cairo_create(surface);
    CairoCanvas canvas(cr);
    drawAll(canvas, song, layout);
    // The canvas still refers to this context, so nothing may be drawn through it from here on.
    pictureLibrary().cairo_destroy(cr);
    cairo_status_t status = pictureLibrary().cairo_surface_write_to_png_stream(surface, writeToFile, &out);
    // Released before the results are looked at, so that each return below leaves no surface
    // behind.
    pictureLibrary().cairo_surface_destroy(surface);
    // The file's own message comes first, because cairo knows a failed write only as a general
    // write error.
    if (!out.firstError().empty()) {
        error = out.firstError();
        return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error = pictureLibrary().cairo_status_to_string(status);
        return false;
    }
    return out.commit(error);
}

void releasePictureCaches()
{
    // Cairo's font caches can hold fontconfig objects, so they are emptied before fontconfig shuts
    // down. No cairo object may still be in use when this is called.
    pictureLibrary().cairo_debug_reset_static_data();
    pictureLibrary().FcFini();
}

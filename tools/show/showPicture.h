// The picture of ymtool show, drawn once by the same code onto a PNG image or an SVG page.
#ifndef YM_TOOLS_SHOW_PICTURE_H
#define YM_TOOLS_SHOW_PICTURE_H

#include <string>

#include "outputFile.h"
#include "showLayout.h"
#include "showSong.h"

enum class PictureFormat { png, svg };

// Draws the song and writes the picture to place; an existing file is refused unless force is
// set. False with a message when the file cannot be written (nothing is left behind then).
bool writeShowPicture(const ShowSong& song, const ShowLayout& layout, const OutputPlace& place,
                      PictureFormat format, bool force, std::string& error);

// Gives back the font and glyph caches that drawing keeps, once no picture is being drawn any
// more, so that a leak checker sees only real leaks.
void releasePictureCaches();

#endif

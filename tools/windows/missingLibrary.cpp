#include "commands.h"
#include "showPicture.h"

std::string missingLibrary(const std::string& what, const char* library)
{
    return what + " needs " + library + ", which this build for Windows does not have";
}

// show draws with cairo (runShow refuses at once); these stand for the drawing.
bool writeShowPicture(const ShowSong&, const ShowLayout&, const OutputPlace&, PictureFormat, bool, std::string& error)
{
    error = missingLibrary("show", "cairo");
    return false;
}

void releasePictureCaches() {}

// Preloaded into ymtool by its output suite: libsndfile as a build without MPEG support would
// answer, so that the run-time check of what the library can write is seen to refuse MP3.
#include <dlfcn.h>
#include <sndfile.h>

extern "C" int sf_format_check(const SF_INFO* info)
{
    if ((info->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
        return 0;
    using Check = int (*)(const SF_INFO*);
    static Check real = reinterpret_cast<Check>(dlsym(RTLD_NEXT, "sf_format_check"));
    return real ? real(info) : 0;
}

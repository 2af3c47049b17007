// Preloaded into ymtool by its output suite: libsndfile as a build without MPEG support would
// answer, so that the run-time check of what the library can write is seen to refuse MP3.
#include <dlfcn.h>
#include <sndfile.h>

extern "C" int sf_format_check(const SF_INFO* info)
{
    if ((info->format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
        return 0;
    using Check = int (*)(const SF_INFO*);
    // ymtool loads the library with a module of its own, when it first writes a sound file:
    // then the library is no longer next after the preload, but it is loaded by then.
    static Check real = [] {
        void* next = dlsym(RTLD_NEXT, "sf_format_check");
        if (!next) {
            void* library = dlopen("libsndfile.so.1", RTLD_LAZY | RTLD_NOLOAD);
            next = library ? dlsym(library, "sf_format_check") : nullptr;
        }
        return reinterpret_cast<Check>(next);
    }();
    return real ? real(info) : 0;
}

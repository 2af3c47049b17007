// The libraries that only some commands need (the resampler, the sound-file library, the audio
// device and the drawing library) are loaded when a command first calls them, so that every
// other command starts without them. Each is reached through a small module of ymtool's own
// (libraries/*Module.cpp), linked against its library as any program is, so that the
// packages' dependencies still name it; the module hands over a table of the library's
// functions that ymtool calls.
//
// A table lists its functions once (the X list of its header); the module fills it with
// their addresses, and ymtool calls them through it: resamplerLibrary().soxr_create(...).
#ifndef YM_TOOLS_LOADED_LIBRARY_H
#define YM_TOOLS_LOADED_LIBRARY_H

// The table of the module named name (ymtool-NAME.so in ymtool's module folder), loaded at
// the first call. A module that cannot be loaded ends the program with exit status 1 and the
// reason.
const void* loadedLibraryCalls(const char* name);

template <class Calls>
const Calls& callsOf(const char* name)
{
    static const Calls* calls = static_cast<const Calls*>(loadedLibraryCalls(name));
    return *calls;
}

// Declares the table type Calls with one field for each function of the X list calls, of the
// function's own type, and access(), the table of the module named module.
#define YMTOOL_CALLS_FIELD(name) decltype(&::name) name;
#define YMTOOL_CALLS_TABLE(Calls, calls, access, module)                       \
    struct Calls {                                                            \
        calls(YMTOOL_CALLS_FIELD)                                             \
    };                                                                        \
    inline const Calls& access() { return callsOf<Calls>(module); }

// In a module: the exported function that hands over the table, filled with the addresses.
#define YMTOOL_CALLS_ENTRY(name) &::name,
#define YMTOOL_CALLS_MODULE(Calls, calls)                                                  \
    extern "C" __attribute__((visibility("default"))) const void* ymtoolLibraryCalls()    \
    {                                                                                      \
        static const Calls table = {calls(YMTOOL_CALLS_ENTRY)};                           \
        return &table;                                                                     \
    }

#endif

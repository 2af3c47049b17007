#include "loadedLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// ymtool's module folder, YMTOOL_MODULE_DIR relative to the folder of the program itself: the
// same in the build tree as once installed.
std::string moduleFolder()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    return dir + "/" YMTOOL_MODULE_DIR;
}

} // namespace

const void* loadedLibraryCalls(const char* name)
{
    const std::string path = moduleFolder() + "/ymtool-" + name + ".so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = const void* (*)();
    Entry entry = module ? reinterpret_cast<Entry>(dlsym(module, "ymtoolLibraryCalls")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "ymtool: cannot load %s: %s\n", path.c_str(), dlerror());
        std::exit(1);
    }
    return entry();
}

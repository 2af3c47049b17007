// Where the benchmarks that run ymtool find it and put what it writes.
#ifndef YM_BENCH_TOOL_PATHS_H
#define YM_BENCH_TOOL_PATHS_H

#include <unistd.h>

#include <cstdlib>
#include <string>

// The ymtool of the same build tree: bench/NAME beside tools/ymtool.
inline std::string ymtoolOfThisBuild()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : "";
    return exe.substr(0, exe.rfind('/')) + "/../tools/ymtool";
}

// $TMPDIR, or /tmp when it is unset: a tmpfs there measures the tool apart from the disk.
inline std::string scratchRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

#endif

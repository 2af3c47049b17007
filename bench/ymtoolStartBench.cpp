// How soon ymtool starts: whole process runs of `ymtool info` and `ymtool render -o -` (its
// output to /dev/null) of a song of one frame, where starting is nearly all there is, and of
// `/bin/true` for the floor of starting any process here. Each run is timed from the spawn to
// the end of the wait; the repetitions report the median (the goal: 1.5 ms for both ymtool
// commands). $YMTOOL names another ymtool to time (an older build, say) instead of this
// build's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/toolPaths.h"
#include "formats/songWriter.h"

extern char** environ;

using namespace ym;

namespace {

const std::string& oneFrameSong()
{
    static const std::string path = [] {
        RegisterSong song;
        song.format = RegisterFormat::ym6;
        song.frames.assign(16, 0);
        song.frames[7] = 0x3F;
        const std::vector<ymu8> bytes = writeRegisterSong(song);
        const std::string p = scratchRoot() + "/ymtoolStartBench.ym";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    return path;
}

// One run of args with standard output and error to /dev/null; false if it did not exit 0.
bool runOnce(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return !failed && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void timeRuns(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runOnce(args)) {
            state.SkipWithError(("the run failed: " + args[0]).c_str());
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

std::string ymtool()
{
    const char* other = std::getenv("YMTOOL");
    return other && *other ? other : ymtoolOfThisBuild();
}

void BM_Info(benchmark::State& state)
{
    timeRuns(state, {ymtool(), "info", oneFrameSong()});
}

void BM_RenderToStandardOutput(benchmark::State& state)
{
    timeRuns(state, {ymtool(), "render", oneFrameSong(), "-o", "-"});
}

void BM_True(benchmark::State& state)
{
    timeRuns(state, {"/bin/true"});
}

} // namespace

BENCHMARK(BM_Info)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderToStandardOutput)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_True)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);

// ymtool render: songs to sound files, several at once on worker threads.
//
// Each output is the first samples of ymMusicCompute called on a fresh music in requests of
// renderRequest samples, the size the sound server asks for: the engine steps frames at
// request boundaries, so the request size is part of what the output is.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "api/ymMusic.h"
#include "commands.h"
#include "inputList.h"
#include "songBytes.h"
#include "songFacts.h"
#include "soundFileWriter.h"
#include "timeText.h"

namespace fs = std::filesystem;

namespace {

const int renderRequest = 11025;

// One output to make. planJobs fills it in; afterwards only the worker that drew its index touches
// it, so it needs no lock.
struct RenderJob {
    ListedFile input;
    std::string output;
    std::string error; // set before rendering when the job cannot run
    std::string notes; // said on stderr once the job is done
};

struct RenderSettings {
    OutputFormat format = OutputFormat::wav;
    std::optional<uint32_t> lengthMs;
    int loop = 0;
    uint32_t fadeMs = 0;
    bool filter = true;
    bool force = false;
};

// Progress of every job in thousandths, for the bar on a terminal.
class Progress {
public:
    // The vector gets its final size here, since atomics cannot be moved; each job starts at 0.
    explicit Progress(size_t jobs) : permille(jobs) {}
    // Relaxed order is enough: the values only feed the bar, and no other data is handed over
    // through them.
    void set(size_t job, uint32_t value) { permille[job].store(value, std::memory_order_relaxed); }
    uint32_t total() const
    {
        uint64_t sum = 0;
        for (const auto& p : permille)
            sum += p.load(std::memory_order_relaxed);
        // The mean over the jobs, whatever their lengths: one done and one at 500 give 750. An
        // empty list counts as complete and avoids dividing by zero.
        return permille.empty() ? 1000 : uint32_t(sum / permille.size());
    }
    size_t finished() const
    {
        return size_t(std::count_if(permille.begin(), permille.end(),
                                    [](const std::atomic<uint32_t>& p) { return p.load() >= 1000; }));
    }
    size_t size() const { return permille.size(); }

private:
    std::vector<std::atomic<uint32_t>> permille;
};

// A linear fade to silence over the last fade samples of total; block starts at sample at.
void applyFade(int16_t* block, uint64_t count, uint64_t at, uint64_t total, uint64_t fade)
{
    if (fade == 0)
        return;
    // Needs fade <= total, or the subtraction wraps around; renderOne clamps it.
    uint64_t fadeStart = total - fade;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t pos = at + i;
        // With total 1000 and fade 100, sample 900 keeps its full level, 950 is halved and 999
        // keeps a hundredth. The product is taken in 64 bits before dividing, so it neither
        // overflows nor loses the fraction early.
        if (pos >= fadeStart)
            block[i] = int16_t(int64_t(block[i]) * int64_t(total - pos) / int64_t(fade));
    }
}

// Renders one job from loading to the finished file; false leaves the reason in error. Each call
// creates its own music, so workers share no engine state here.
bool renderOne(RenderJob& job, const RenderSettings& s, Progress& progress, size_t index,
               std::string& error)
{
    YmMusic* music = ymMusicCreate();
    if (!music) {
        error = "out of memory";
        return false;
    }
    // Destroys the music on each return below. It is declared before the writer, so the writer
    // goes first.
    struct Destroy {
        YmMusic* m;
        ~Destroy() { ymMusicDestroy(m); }
    } destroy{music};
    SongFacts facts;
    if (!loadSong(music, job.input, facts, error))
        return false;
    // Without loop mode the song ends at its duration, whatever length was asked for.
    uint64_t songMs = s.loop >= 0 ? loopedLengthMs(facts, s.loop) : UINT64_MAX;
    // A given length wins over the song's. A negative loop has no length of its own, which is why
    // runRender insists on --length for it.
    uint64_t lengthMs = s.lengthMs ? *s.lengthMs : songMs;
    if (s.loop == 0 && lengthMs > songMs) {
        lengthMs = songMs;
        job.notes = "--length is longer than the song (" + formatTimeMs(facts.durationMs, true) +
                    "), cut at its end: --loop repeats it";
    }
    uint64_t total = msToSamples(lengthMs, outputRate);
    // A fade longer than the output is shortened to cover all of it, as applyFade requires.
    uint64_t fade = std::min<uint64_t>(msToSamples(s.fadeMs, outputRate), total);
    ymMusicSetLoopMode(music, s.loop != 0);
    ymMusicSetLowpassFiler(music, s.filter);

    // A folder of the output is made only now that there is something to write into it.
    fs::path folder = fs::path(job.output).parent_path();
    std::error_code ec;
    // Another worker may make the same folder between the test and the creation.
    // create_directories then returns false without an error code, so only a set ec is a failure.
    if (job.output != "-" && !folder.empty() && !fs::is_directory(folder, ec) &&
        !fs::create_directories(folder, ec) && ec) {
        error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    SoundFileWriter writer;
    if (!writer.open(job.output, s.format, s.force, error)) {
        error = (job.output == "-" ? "standard output" : job.output) + ": " + error;
        return false;
    }
    std::vector<int16_t> block(renderRequest);
    uint64_t written = 0;
    while (written < total) {
        // A whole request is computed even for the last block, and only n samples of it are kept:
        // a total of 30,000 is written as 11025, 11025 and 7950.
        if (!ymMusicCompute(music, block.data(), renderRequest))
            break; // the song has ended (loop mode off)
        uint64_t n = std::min<uint64_t>(renderRequest, total - written);
        applyFade(block.data(), n, written, total, fade);
        if (!writer.write(block.data(), size_t(n), error)) {
            writer.discard();
            error = job.output + ": " + error;
            return false;
        }
        written += n;
        progress.set(index, uint32_t(written * 1000 / total));
    }
    // The song may have ended before total, which would leave the last value short of 1000.
    progress.set(index, 1000);
    // No discard is needed on failure: close removes the file itself.
    if (!writer.close(error)) {
        error = job.output + ": " + error;
        return false;
    }
    return true;
}

void drawProgress(const Progress& progress)
{
    const int width = 30;
    uint32_t p = progress.total();
    // At 500 thousandths 15 of the 30 places are filled. The percentage is rounded down, so 100%
    // appears only once the mean reaches 1000.
    int filled = int(p * width / 1000);
    std::fprintf(stderr, "\r[%s%s] %3u%%  %zu/%zu files", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), '.').c_str(), p / 10, progress.finished(),
                 progress.size());
    std::fflush(stderr);
}

std::optional<OutputFormat> formatByName(const std::string& name)
{
    static const std::map<std::string, OutputFormat> names = {
        {"wav", OutputFormat::wav}, {"flac", OutputFormat::flac}, {"raw", OutputFormat::raw}};
    auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

const char* extensionOf(OutputFormat f)
{
    return f == OutputFormat::wav ? ".wav" : f == OutputFormat::flac ? ".flac" : ".raw";
}

// Works out the output of every file and the format; false after a usage message. Into a
// folder, each output lies where its input lies under the folder it was found in.
bool planJobs(const RenderOptions& o, const std::vector<ListedFile>& inputs, std::vector<RenderJob>& jobs,
              OutputFormat& format)
{
    auto usage = [](const std::string& text) {
        std::fprintf(stderr, "ymtool render: %s\n", text.c_str());
        return false;
    };
    std::optional<OutputFormat> chosen;
    if (!o.format.empty())
        chosen = formatByName(o.format);
    if (o.output.empty())
        return usage("the output name is empty");
    std::error_code ec;
    // A trailing slash means a folder even if it does not exist yet; without one, the folder must
    // exist. back() relies on the empty name having been refused above. The ec overload reports an
    // error as false and does not throw.
    bool toDirectory = o.output != "-" && (o.output.back() == '/' || fs::is_directory(o.output, ec));
    if (o.output == "-") {
        if (inputs.size() != 1)
            return usage("only one file can be rendered to standard output");
        if (chosen && *chosen != OutputFormat::raw)
            return usage("standard output takes raw samples only");
        format = OutputFormat::raw;
        jobs.push_back({inputs[0], "-", "", ""});
        return true;
    }
    if (!toDirectory) {
        if (inputs.size() != 1)
            return usage("several files render into a directory: give -o DIR/");
        if (!chosen) {
            std::string ext = fs::path(o.output).extension().string();
            // Lets a name such as TUNE.FLAC be recognised; substr(1) below then drops the dot.
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            chosen = ext.empty() ? std::nullopt : formatByName(ext.substr(1));
            if (!chosen)
                return usage("cannot tell the format of " + o.output + " from its extension: use --format");
        }
        format = *chosen;
        jobs.push_back({inputs[0], o.output, "", ""});
        return true;
    }
    format = chosen ? *chosen : OutputFormat::wav;
    std::map<std::string, std::string> taken;
    for (const ListedFile& input : inputs) {
        // Input a/b.ym with -o out/ and raw output gives out/a/b.raw.
        fs::path relative = fs::path(input.relative).replace_extension(extensionOf(format));
        RenderJob job{input, (fs::path(o.output) / relative).string(), "", ""};
        auto [it, isNew] = taken.emplace(job.output, input.name());
        // Inputs that differ only in extension, such as tune.ym and tune.bin, would write the same
        // file. The first keeps the name; the later one stays in the list with an error, so a
        // worker reports it and the others still render.
        if (!isNew)
            job.error = job.output + ": also the output of " + it->second;
        jobs.push_back(job);
    }
    return true;
}

} // namespace

// Checks the options, plans the jobs, then lets the main thread and the workers draw from one
// list. A failed file does not stop the others; it only changes the exit code.
int runRender(const RenderOptions& o)
{
    RenderSettings s;
    if (!o.length.empty())
        s.lengthMs = parseTimeMs(o.length);
    else if (o.loop < 0) {
        std::fprintf(stderr, "ymtool render: --loop -1 needs --length\n");
        return exitUsage;
    }
    s.loop = o.loop;
    s.fadeMs = parseTimeMs(o.fade).value_or(0);
    s.filter = !o.noFilter;
    s.force = o.force;
    std::vector<InputFailure> listFailures;
    std::vector<ListedFile> inputs = listFiles(o.files, listFailures);
    for (const InputFailure& f : listFailures)
        std::fprintf(stderr, "%s: %s\n", f.name.c_str(), f.message.c_str());
    if (inputs.empty())
        return exitFailure;
    std::vector<RenderJob> jobs;
    if (!planJobs(o, inputs, jobs, s.format))
        return exitUsage;

    Progress progress(jobs.size());
    std::atomic<size_t> next{0};
    // Inputs that could not be listed already make the run a failure, even if all the others
    // succeed.
    std::atomic<bool> failed{!listFailures.empty()};
    // Held for each message and each drawing of the bar, so that they do not mix on stderr.
    std::mutex messages;
    auto work = [&] {
        // fetch_add hands out each index once, so no two threads get the same job; a thread stops
        // when its index passes the end.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            std::string error = jobs[i].error;
            // An error from planning skips the rendering, and a failure without a text still gets
            // one, because the empty string means success below.
            if (error.empty() && !renderOne(jobs[i], s, progress, i, error) && error.empty())
                error = "failed";
            // Failed and skipped jobs count as finished too, or the bar would never reach its end.
            progress.set(i, 1000);
            if (error.empty() && !jobs[i].notes.empty()) {
                std::lock_guard<std::mutex> guard(messages);
                // On a terminal the bar's line is erased first; the next drawing puts it back
                // below the message.
                std::fprintf(stderr, "%s%s: %s\n", isatty(STDERR_FILENO) ? "\r\x1b[K" : "",
                             jobs[i].input.name().c_str(), jobs[i].notes.c_str());
            }
            if (!error.empty()) {
                failed = true;
                std::lock_guard<std::mutex> guard(messages);
                std::fprintf(stderr, "%s%s: %s\n", isatty(STDERR_FILENO) ? "\r\x1b[K" : "",
                             jobs[i].input.name().c_str(), error.c_str());
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown.
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    size_t threads = std::min<size_t>(o.jobs ? o.jobs : cores, jobs.size());
    std::vector<std::thread> workers;
    // Starts at 1 because the main thread is one of the renderers: with one job no worker is
    // created.
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);

    // The bar is drawn by a thread of its own while the main thread renders too.
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread bar;
    if (isatty(STDERR_FILENO)) {
        bar = std::thread([&] {
            std::unique_lock<std::mutex> lock(doneLock);
            // Wakes every 100 ms to draw, and returns true as soon as done is set, so the end does
            // not wait for a full interval.
            while (!doneSignal.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
                std::lock_guard<std::mutex> guard(messages);
                drawProgress(progress);
            }
        });
    }
    // Returns when no job is left to draw, but workers may still be rendering theirs; they are
    // joined before done is set, and they use locals of this function by reference.
    work();
    for (std::thread& w : workers)
        w.join();
    {
        // done changes under the lock so that the bar thread cannot miss the signal between
        // testing it and going to sleep.
        std::lock_guard<std::mutex> lock(doneLock);
        done = true;
    }
    doneSignal.notify_all();
    if (bar.joinable()) {
        bar.join();
        // Shows the final state, which the last timed drawing may have missed. The other threads
        // have been joined, so messages need not be locked.
        drawProgress(progress);
        std::fprintf(stderr, "\n");
    }
    return failed ? exitFailure : exitOk;
}

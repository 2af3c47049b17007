// ymtool show: plans one picture per song, then gathers, lays out and draws them on worker
// threads, several songs at once.
#include "showCommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "commandOptions.h"
#include "commands.h"
#include "inputList.h"
#include "messages.h"
#include "outputFile.h"
#include "songInput.h"
#include "showPicture.h"
#include "timeText.h"

namespace fs = std::filesystem;

namespace {

// One song and the place of its picture. A job planned with an error stays in the list, so that it
// is reported and counted while the others are drawn.
struct ShowJob {
    ListedFile input;
    OutputPlace output;
    std::string error;  // set when the job cannot run
};

// The name is lowered first, so an extension such as ".PNG" counts too. Other names give nullopt,
// and the caller decides what that means.
std::optional<PictureFormat> pictureFormat(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (name == "png")
        return PictureFormat::png;
    if (name == "svg")
        return PictureFormat::svg;
    return std::nullopt;
}

// Returns false every time, so that a planning step can report and give up in one statement.
bool usage(const std::string& text)
{
    std::fprintf(stderr, "ymtool show: %s\n", text.c_str());
    return false;
}

// One output per song, in a folder when there are several; false after a usage message. Into a
// folder, each picture lies where its song lies under the folder it was found in, as render's
// outputs do.
bool planShow(const ShowOptions& o, const std::vector<ListedFile>& inputs, std::vector<ShowJob>& jobs,
              PictureFormat& format)
{
    // Stays empty without --format; the output's extension or the folder's default then decides.
    std::optional<PictureFormat> chosen;
    if (!o.format.empty())
        chosen = pictureFormat(o.format);
    if (o.output.empty())
        return usage("the output name is empty");
    std::error_code ec;
    // "out/" counts as a folder even before it exists, "out" only if it is one already. The error
    // code keeps is_directory from throwing when the path cannot be examined.
    if (!endsInFolderSeparator(o.output) && !fs::is_directory(fs::u8path(o.output), ec)) {
        if (inputs.size() != 1)
            return usage("several files draw into a directory: give -o DIR/");
        if (!chosen) {
            std::string ext = fs::u8path(o.output).extension().u8string();
            // The leading dot is cut off, so ".svg" is looked up as "svg". An empty extension is
            // handled apart because substr(1) would throw on it.
            chosen = ext.empty() ? std::nullopt : pictureFormat(ext.substr(1));
            if (!chosen)
                return usage("cannot tell the format of " + o.output + " from its extension (png or svg): "
                             "use --format");
        }
        format = *chosen;
        jobs.push_back({inputs[0], {o.output, "", ""}, ""});
        return true;
    }
    format = chosen.value_or(PictureFormat::png);
    std::vector<FolderOutput> outputs =
        folderOutputs(inputs, o.output, format == PictureFormat::svg ? ".svg" : ".png");
    // outputs[i] belongs to inputs[i]. An error found for one song goes into its job and does not
    // stop the plan.
    for (size_t i = 0; i < inputs.size(); ++i)
        jobs.push_back({inputs[i], {outputs[i].path, o.output, outputs[i].below}, outputs[i].error});
    return true;
}

// What a thumbnail shows of a song: its first minute, whatever length it declares, so that a
// file manager drawing every file it lists waits a bounded time for each.
const uint32_t thumbnailMs = 60000;

// The settings common to all jobs, read by the workers and not changed once they run. An empty
// time means that end of the song; a thumbnail of 0 means that width and height apply.
struct ShowView {
    std::optional<uint32_t> fromMs, toMs;
    int width, height;
    int thumbnail;
    PictureFormat format;
    bool force;
};

// Reads, lays out and writes one song, on a worker thread. On false, error says why, and the steps
// after the failed one are not tried.
bool showOne(const ShowJob& job, const ShowView& v, std::string& error)
{
    ShowSong song;
    // The song's length is not known before it is read, so a missing end is passed as the largest
    // value.
    const ShowSpan span{v.fromMs.value_or(0), v.toMs.value_or(UINT32_MAX), v.thumbnail ? v.thumbnail : v.width};
    if (!readShowSong(job.input, span, song, error))
        return false;
    // A song with a duration of 0 gets an end of 1 ms, so that its default view is not empty.
    uint32_t end = uint32_t(std::clamp<uint64_t>(song.durationMs, 1, UINT32_MAX));
    // The view stops at the song's end: for a song of 90000 ms, an end of 120000 becomes 90000,
    // while a thumbnail's 60000 stays.
    uint32_t from = v.fromMs.value_or(0), to = std::min(v.toMs.value_or(end), end);
    // runShow can compare the two options but does not know the songs. A start of 100000 in a song
    // of 90000 ms is caught here, for that song alone.
    if (from >= to) {
        error = "--from " + formatTimeMs(from, true) + " is not before the end of the view, " +
                formatTimeMs(to, true);
        return false;
    }
    ShowLayout layout = v.thumbnail ? layoutThumbnail(song, v.thumbnail, from, to)
                                    : layoutShow(song, v.width, v.height, from, to);
    // A folder of the output is made only now that there is something to draw into it.
    if (!makeFolderOf(job.output, error))
        return false;
    if (!writeShowPicture(song, layout, job.output, v.format, v.force, error)) {
        error = job.output.path + ": " + error;
        return false;
    }
    return true;
}

} // namespace

// The options are bound by reference and filled when the command line is parsed, so o must live
// until then. The defaults shown in the help are taken from o now.
void addShow(CLI::App& app, ShowOptions& o)
{
    CLI::App* c = app.add_subcommand("show", "Draw a picture of each song as PNG or SVG");
    c->footer("Draws a header (title, author, format, duration, frame rate, chip clock, loop point), "
              "a piano roll of channels A, B and C with note names (A4 = 440 Hz, cents where a tone "
              "lies between notes; opacity is the volume, orange the envelope mode, hatching the "
              "noise), the envelope and noise lane, the drum, SID and sync-buzzer effects by "
              "channel, the peak and RMS loudness, the loop and end lines and a time axis. A "
              "digi-mix song shows its waveform and block starts, a tracker song one lane per "
              "voice. Several files, or a folder, draw in parallel into a folder given as -o DIR/, "
              "which mirrors the folders of the inputs.");
    c->add_option("files", o.files, "Song files, folders or playlists")->required();
    c->add_option("-o,--output", o.output, "Output file (.png or .svg), or a directory (ending in / or "
                                           "existing) for one picture per song")
        ->required();
    // This check compares case as well, so "PNG" is refused here although it is accepted as an
    // extension.
    c->add_option("--format", o.format, "Picture format; by default the output's extension decides, "
                                        "png inside a directory")
        ->check(CLI::IsMember({"png", "svg"}));
    c->add_option("--width", o.width, "Picture width in pixels")->capture_default_str()->check(CLI::Range(400, 20000));
    c->add_option("--height", o.height, "Picture height in pixels")->capture_default_str()->check(CLI::Range(300, 20000));
    c->add_option("--from", o.from, "Start of the view (default: the song's start)")->check(timeText);
    c->add_option("--to", o.to, "End of the view (default: the song's end)")->check(timeText);
    // A thumbnail sets its own size and end, hence the options it excludes.
    c->add_option("--thumbnail", o.thumbnail, "Draw a square thumbnail of SIZE pixels instead: the lanes of "
                                              "the first minute alone, without text; of an archive of several "
                                              "songs given alone, its first song")
        ->type_name("SIZE")
        ->check(CLI::Range(16, 2048))
        ->excludes("--width")
        ->excludes("--height")
        ->excludes("--from")
        ->excludes("--to");
    c->add_flag("-f,--force", o.force, "Overwrite pictures that exist");
    addMaxSize(*c, o.maxSize, "Largest file to read, and largest song an archive may declare");
    addJobs(*c, o.jobs, "Pictures drawn");
}

// Checks the options, lists the inputs and plans the outputs before a picture is started, so a
// usage error leaves nothing half done. One failed song does not stop the others, but it does
// decide the exit code.
int runShow(const ShowOptions& o)
{
#ifdef _WIN32
    std::fprintf(stderr, "ymtool: %s\n", missingLibrary("show", "cairo").c_str());
    return exitFailure;
#endif
    // Set before the inputs are listed and read, so that the limit holds from the first file on.
    setInputLimit(o.maxSize);
    ShowView view{};
    if (!o.from.empty())
        view.fromMs = parseTimeMs(o.from);
    if (!o.to.empty())
        view.toMs = parseTimeMs(o.to);
    // Equal times are refused too, as the view would be empty. With just one of them given,
    // showOne compares it with the song's own start or end.
    if (view.fromMs && view.toMs && *view.fromMs >= *view.toMs) {
        usage("--from must come before --to");
        return exitUsage;
    }
    view.width = o.width;
    view.height = o.height;
    view.thumbnail = o.thumbnail;
    view.force = o.force;
    // The start stays unset, because --from cannot be given along with --thumbnail.
    if (o.thumbnail)
        view.toMs = thumbnailMs;
    bool listFailed;
    std::vector<ListedFile> inputs = listFilesSayingFailures(o.files, listFailed);
    if (inputs.empty())
        return exitFailure;
    // A thumbnail of an archive of several songs is its first song's.
    if (o.thumbnail && !inputs[0].member.empty() &&
        std::all_of(inputs.begin(), inputs.end(), [&](const ListedFile& f) { return f.path == inputs[0].path; }))
        inputs.resize(1);
    std::vector<ShowJob> jobs;
    // This also sets view.format, which has to be known before the workers start.
    if (!planShow(o, inputs, jobs, view.format))
        return exitUsage;

    // The progress line and its control codes are for a terminal; a redirected error output gets
    // plain messages.
    const bool terminal = isatty(STDERR_FILENO) && verbosity() != Verbosity::quiet;
    std::atomic<size_t> failures{0};
    std::atomic<size_t> done{0};
    // Kept apart from the count of failures: an input that could not be listed has no job, yet it
    // must still make the command fail.
    std::atomic<bool> failed{listFailed};
    std::mutex messages;
    // Runs on several threads at once. Drawing happens outside the lock, so that just the
    // reporting waits.
    auto work = [&](size_t i) {
        std::string error = jobs[i].error;
        // A job that already has an error from planning is not drawn, only reported below.
        if (error.empty())
            runCaught([&](std::string& e) { return showOne(jobs[i], view, e); }, error);
        // Held to the end of the function, so that messages do not mix and the progress count is
        // printed in rising order.
        std::lock_guard<std::mutex> guard(messages);
        if (!error.empty()) {
            failed = true;
            failures++;
            // On a terminal, "\r\x1b[K" goes back to the line's start and clears the progress
            // text, which is then printed anew below the message.
            std::fprintf(stderr, "%s%s: %s\n", terminal ? "\r\x1b[K" : "", jobs[i].input.name().c_str(), error.c_str());
        } else if (verbosity() == Verbosity::verbose) {
            std::fprintf(stderr, "%s%s -> %s\n", terminal ? "\r\x1b[K" : "", jobs[i].input.name().c_str(),
                         jobs[i].output.path.c_str());
        }
        if (terminal)
            std::fprintf(stderr, "\rshow: %zu/%zu pictures", ++done, jobs.size());
    };
    // work refers to local variables, and the totals are read below, so all jobs must have ended
    // when this returns.
    runOnWorkers(o.jobs, jobs.size(), work);
    // The progress text has no line end of its own.
    if (terminal)
        std::fprintf(stderr, "\n");
    releasePictureCaches();
    // With 10 jobs and 3 failures the tally is 7 and 3.
    verboseTally(jobs.size() - failures, failures);
    // Can be a failure even when all the planned pictures were drawn, if the listing failed in
    // part.
    return failed ? exitFailure : exitOk;
}

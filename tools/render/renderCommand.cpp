// ymtool render: songs to sound files, several at once on worker threads.
//
// Each output is the first samples of the song layer's playback (songs/songPlayback.h), which
// computes a fresh music in requests of the size the sound server asks for: the engine steps
// frames at request boundaries, so the request size is part of what the output is. Without
// --rate and --gain those samples are written as they come; a fade changes only the end.
#include "renderCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "api/ymMusic.h"
#include "commandOptions.h"
#include "commands.h"
#include "inputList.h"
#include "messages.h"
#include "outputFile.h"
#include "outputName.h"
#include "outputTags.h"
#include "sampleConverter.h"
#include "songInput.h"
#include "soundFileWriter.h"
#include "timeText.h"
#include "voiceOptions.h"

namespace fs = std::filesystem;

namespace {

const uint32_t renderRequest = ym::playbackRequest;

// The longest render that needs no --length: 24 hours of sound.
const uint64_t longestUnaskedMs = uint64_t(24) * 3600 * 1000;

// Jobs are built by position in planJobs and planStems, so the order of these fields matters.
// While rendering, a worker changes only its own job, and there only the notes.
struct RenderJob {
    ListedFile input;
    OutputPlace output;
    std::string error; // set before rendering when the job cannot run
    std::string notes; // said on stderr once the job is done
    int voice = -1;    // a stem: the one voice heard; -1 for the voices the options give
    std::pair<std::string, std::string> albumTrack = {}; // of a song of an archive of several
};

// Shared by all the workers, which only read it. runRender fills in what comes straight from the
// options; planJobs adds the format, rate and quality, which depend on the output.
struct RenderSettings {
    OutputFormat format = OutputFormat::wav;
    // Without a value, the song and its loops decide the length.
    std::optional<uint32_t> lengthMs;
    // Repeats after the first play; -1 repeats without end.
    int loop = 0;
    uint32_t fadeMs = 0;
    bool filter = true;
    bool force = false;
    int rate = outputRate;
    double gainDb = 0;
    double quality = defaultQuality;
    VoiceOptions voices;
    int32_t layout = YMMUSIC_STEREO_MONO;
};

// Progress of every job in thousandths, for the bar on a terminal.
class Progress {
public:
    // The vector gets its final size here, because atomics can be neither copied nor moved as a
    // resize would need.
    explicit Progress(size_t jobs) : permille(jobs) {}
    // Relaxed order is enough, as the value is only shown and no other data is read on the
    // strength of it.
    void set(size_t job, uint32_t value) { permille[job].store(value, std::memory_order_relaxed); }
    uint32_t total() const
    {
        // The mean over the jobs: 1000, 500 and 0 give 500. Files count alike, however long they
        // are. No jobs at all counts as complete, which also avoids dividing by zero.
        uint64_t sum = 0;
        for (const auto& p : permille)
            sum += p.load(std::memory_order_relaxed);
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

// Messages go to stderr one line at a time, over the progress bar on a terminal.
std::mutex messageLock;

void report(const std::string& line)
{
    // The bar's thread holds the same lock while it draws, so a message never lands in the middle
    // of a bar. On a terminal the line is cleared first; elsewhere the escape codes would only
    // litter the log.
    std::lock_guard<std::mutex> guard(messageLock);
    std::fprintf(stderr, "%s%s\n", isatty(STDERR_FILENO) ? "\r\x1b[K" : "", line.c_str());
}

// How an input is named in messages.
std::string shownName(const ListedFile& input)
{
    return input.path == "-" ? "standard input" : input.name();
}

// Writes samples through the converter when there is one; stops at limit output samples.
// Counts are of samples, or of pairs in stereo.
class SampleSink {
public:
    // The sink keeps references, so the writer and the converter must outlive it. The limit is
    // counted at the output's rate, not the song's.
    SampleSink(SoundFileWriter& writer, SampleConverter& converter, uint64_t limit, size_t channels)
        : writer(writer), converter(converter), limit(limit), channels(channels) {}

    bool put(const int16_t* samples, size_t count, std::string& error)
    {
        // Without conversion the samples go to the writer untouched and uncopied.
        if (!converter.active())
            return send(samples, count, error);
        converted.clear();
        converter.convert(samples, count, converted);
        // The vector holds single samples, while send counts pairs in stereo: 200 values in two
        // channels are 100.
        return send(converted.data(), converted.size() / channels, error);
    }

    // The converter's last samples, then silence up to the limit when a song ended early.
    bool finish(std::string& error)
    {
        // Without a converter nothing is held back and no silence is added, so a song that ends
        // early simply gives a shorter file.
        if (!converter.active())
            return true;
        converted.clear();
        converter.finish(converted);
        if (!send(converted.data(), converted.size() / channels, error))
            return false;
        // One block of silence, at most a request long, is written again and again until the limit
        // is reached. When nothing is missing, the block is empty and the loop does not run.
        const size_t gap = size_t(std::min<uint64_t>(limit - sent, renderRequest));
        converted.assign(gap * channels, 0);
        while (sent < limit)
            if (!send(converted.data(), size_t(std::min<uint64_t>(gap, limit - sent)), error))
                return false;
        return true;
    }

private:
    bool send(const int16_t* samples, size_t count, std::string& error)
    {
        // Whatever lies past the limit is dropped: with a limit of 1000 and 990 sent, a block of
        // 64 writes 10. A block cut to nothing counts as success without calling the writer.
        count = size_t(std::min<uint64_t>(count, limit - sent));
        sent += count;
        return count == 0 || writer.write(samples, count, error);
    }

    SoundFileWriter& writer;
    SampleConverter& converter;
    uint64_t limit;
    size_t channels;
    uint64_t sent = 0;
    std::vector<int16_t> converted;
};

// Renders one job from loading to the closed file, and on failure returns false with a message. It
// runs on several threads at once, so playback, converter and writer are locals; what it shares is
// the read-only settings and the progress. The playback is set up completely before its channels
// and its end are asked for, as both depend on those settings.
bool renderOne(RenderJob& job, const RenderSettings& s, Progress& progress, size_t index,
               std::string& error)
{
    ym::SongPlayback playback;
    if (!loadInput(playback, job.input, error))
        return false;
    const ym::SongFacts& facts = playback.facts();
    // Without loop mode the song ends at its duration, whatever length was asked for; with it
    // a length given is the output's, however many loops it takes.
    if (s.lengthMs) {
        // With a length given, any --loop but 0 repeats without end and the length alone stops it.
        // A 60-second song with --length 150 s fills the 150 seconds with --loop 1; without --loop
        // it stops at 60 and the note tells the user why.
        playback.setLoops(s.loop == 0 ? 0 : ym::noEnd);
        playback.setLength(ym::samplesOfMs(*s.lengthMs));
        if (s.loop == 0 && *s.lengthMs > facts.durationMs)
            job.notes = "--length is longer than the song (" +
                        formatTimeMs(facts.durationMs, true) +
                        "), cut at its end: --loop repeats it";
    } else {
        playback.setLoops(s.loop < 0 ? ym::noEnd : uint64_t(s.loop));
    }
    playback.setFade(ym::samplesOfMs(s.fadeMs));
    playback.setFilter(s.filter);
    // A stem hears a single voice, so voice 2 gives the mask 4. Otherwise the options decide, and
    // they can only be checked now, because the number of voices is not known before the song is
    // loaded.
    uint32_t mask = job.voice >= 0 ? 1u << job.voice : 0;
    if (job.voice < 0 && !voiceMaskOf(s.voices, playback.voiceCount(), facts.chipClock != 0, mask, error))
        return false;
    playback.setVoiceMask(mask);
    playback.setStereo(s.layout, s.voices.separation);
    const size_t channels = playback.channels();
    const uint64_t total = playback.endOfRender();
    // A song can declare days, or years, of sound: a day of it is rendered only when asked for.
    if (!s.lengthMs && total > ym::samplesOfMs(longestUnaskedMs)) {
        error = "the song with its loops lasts " + formatTimeMs(ym::msOfSamples(total)) +
                ", more than 24 hours: give --length to render that much (or less)";
        return false;
    }

    // A folder of the output is made only now that there is something to write into it.
    if (!makeFolderOf(job.output, error))
        return false;
    SampleConverter converter;
    if (!converter.init(outputRate, s.rate, s.gainDb, error, int(channels)))
        return false;
    OutputSettings settings;
    settings.format = s.format;
    settings.rate = s.rate;
    settings.channels = int(channels);
    // The same stretch of sound counted at the output's rate. The writer is told this figure
    // before the first sample, and the sink below stops at it, so both must use the same one.
    settings.samples = SampleConverter::outputCount(total, outputRate, s.rate);
    settings.quality = s.quality;
    settings.tags = tagsOf(facts);
    // tagsOf knows only the song itself; the album and track come from the job, where runRender
    // put them.
    std::tie(settings.tags.album, settings.tags.track) = job.albumTrack;
    std::string shownOutput = job.output.path == "-" ? "standard output" : job.output.path;
    SoundFileWriter writer;
    if (!writer.open(job.output, settings, s.force, error)) {
        error = shownOutput + ": " + error;
        return false;
    }
    SampleSink sink(writer, converter, settings.samples, channels);
    // Sized in samples, while render and put count pairs in stereo, hence the factor.
    std::vector<int16_t> block(renderRequest * channels);
    uint64_t written = 0;
    while (written < total) {
        // Each request has the full size but the last, which takes what remains: a total of one
        // and a half requests ends with a half.
        uint32_t n = playback.render(block.data(), uint32_t(std::min<uint64_t>(renderRequest, total - written)));
        if (n == 0)
            break; // the song has ended
        // After a failed write the output is discarded, so that no partial file is left as if it
        // were complete.
        if (!sink.put(block.data(), size_t(n), error)) {
            writer.discard();
            error = shownOutput + ": " + error;
            return false;
        }
        written += n;
        // total cannot be zero here, since the loop would not have been entered.
        progress.set(index, uint32_t(written * 1000 / total));
    }
    // A song that ended before its total, or had nothing to render, would otherwise leave the bar
    // short.
    progress.set(index, 1000);
    // The order matters: the converter still holds samples that must reach the writer before it
    // closes. If finishing fails, close is not tried, and either failure discards the output.
    if (!sink.finish(error) || !writer.close(error)) {
        writer.discard();
        error = shownOutput + ": " + error;
        return false;
    }
    // Clipping does not fail the job. The count joins any note about the length after a semicolon.
    if (converter.clipped() > 0)
        job.notes += (job.notes.empty() ? "" : "; ") + std::to_string(converter.clipped()) +
                     " samples clipped at full scale";
    return true;
}

// At 455 thousandths, 13 of the 30 places are filled and 45% is shown, both rounded down. No
// newline is written, so the next bar or message overwrites this one. The function takes no lock:
// the caller must hold messageLock while other threads can still report.
void drawProgress(const Progress& progress)
{
    const int width = 30;
    uint32_t p = progress.total();
    int filled = int(p * width / 1000);
    std::fprintf(stderr, "\r[%s%s] %3u%%  %zu/%zu files", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), '.').c_str(), p / 10, progress.finished(),
                 progress.size());
    std::fflush(stderr);
}

// NAME.EXT as NAME.VOICE.EXT: the output of one stem.
std::string stemPath(const std::string& path, const std::string& voice)
{
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "out/song.wav" becomes "out/song.A.wav",
    // but "v1.0/song" becomes "v1.0/song.A".
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "." + voice;
    return path.substr(0, dot) + "." + voice + path.substr(dot);
}

// One job per voice of every input (an input that cannot be read: one job that says so).
void planStems(const std::vector<ListedFile>& inputs, const std::vector<FolderOutput>& outputs,
               const std::string& folder, std::vector<RenderJob>& jobs)
{
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The song is loaded here only to learn how many voices it has and how they are named;
        // renderOne loads it again for each stem.
        ym::SongPlayback probe;
        std::string error = outputs[i].error;
        // A failure without a message gets one, because an empty error means success to the test
        // below and to the workers.
        if (error.empty() && !loadInput(probe, inputs[i], error))
            error = error.empty() ? "cannot be read" : error;
        if (!error.empty()) {
            jobs.push_back({inputs[i], {outputs[i].path, folder, outputs[i].below}, error, ""});
            continue;
        }
        // Songs with a chip clock name their voices by letter, the others by number.
        const bool lettered = probe.facts().chipClock != 0;
        for (int v = 0; v < probe.voiceCount(); v++) {
            const std::string name = voiceName(v, lettered);
            // Both paths get the voice's name, so the full path and the one below the folder stay
            // in step.
            jobs.push_back({inputs[i],
                            {stemPath(outputs[i].path, name), folder, stemPath(outputs[i].below, name)},
                            "", "", v});
        }
    }
}

// The fields of --name for every input, and the name each gives under the folder its input
// lies in; an input whose name cannot be made has its error instead.
void namedOutputs(const std::string& pattern, const std::vector<ListedFile>& inputs,
                  std::vector<std::string>& names, std::vector<std::string>& errors)
{
    const auto albums = albumTracks(inputs);
    // Title and author can only be had by opening each song, so that cost is paid only when the
    // template uses them.
    const bool needsFacts = pattern.find("{title}") != std::string::npos ||
                            pattern.find("{author}") != std::string::npos;
    // Both lists keep one entry per input, at its index. An input that fails below leaves its name
    // empty and its message in errors, and the rest go on.
    names.assign(inputs.size(), "");
    errors.assign(inputs.size(), "");
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ListedFile& input = inputs[i];
        NameFields f;
        splitFileName(input.path == "-" ? "standard input" : input.path, f.stem, f.ext);
        std::string memberExt;
        if (!input.member.empty())
            splitFileName(input.member, f.member, memberExt);
        const std::string& track = albums[i].second;
        if (!track.empty()) {
            // A song of an archive is numbered within that archive: "2/12" gives "02". Other
            // inputs are numbered by their place in the whole list.
            const size_t slash = track.find('/');
            f.track = trackField(std::stoul(track.substr(0, slash)), std::stoul(track.substr(slash + 1)));
        } else {
            f.track = trackField(i + 1, inputs.size());
        }
        if (needsFacts) {
            ym::SongFacts facts;
            if (!describeInput(input, facts, errors[i]))
                continue;
            f.title = facts.displayTitle;
            f.author = facts.author;
        }
        std::string name;
        if (!expandNameTemplate(pattern, f, name, errors[i]))
            continue;
        // Under the folder the input lies in, as the mirrored outputs are.
        const size_t slash = input.relative.find_last_of('/');
        // An input found at "sub/a.ym" and named "x" gives "sub/x". The format's extension is not
        // part of the name yet.
        names[i] = slash == std::string::npos ? name : input.relative.substr(0, slash + 1) + name;
    }
}

// Works out the output of every file and the settings they share; exitOk, or the exit code
// after a message. Into a folder, each output lies where its input lies under the folder it
// was found in.
int planJobs(const RenderOptions& o, const std::vector<ListedFile>& inputs, std::vector<RenderJob>& jobs,
             RenderSettings& s)
{
    // Prints the message and passes the code through, so that each refusal is a single return.
    auto stop = [](int code, const std::string& text) {
        std::fprintf(stderr, "ymtool render: %s\n", text.c_str());
        return code;
    };
    std::optional<OutputFormat> chosen;
    if (!o.format.empty())
        chosen = formatByName(o.format);
    if (o.output.empty())
        return stop(exitUsage, "the output name is empty");
    // The songs of an archive on standard input are read from what it held.
    auto fromInput = [](const ListedFile& input) { return input.path == "-" && input.member.empty(); };
    if (std::count_if(inputs.begin(), inputs.end(), fromInput) > 1)
        return stop(exitUsage, "standard input can be read once only");
    std::error_code ec;
    bool toStandardOutput = o.output == "-";
    // A trailing separator is enough, so the folder need not exist yet. The error code keeps
    // is_directory from throwing when the path cannot be examined.
    bool toDirectory = !toStandardOutput && (endsInFolderSeparator(o.output) || fs::is_directory(fs::u8path(o.output), ec));
    if (o.stems && !toDirectory)
        return stop(exitUsage, "--stems writes one file per voice into a directory: give -o DIR/");
    if (!o.name.empty() && !toDirectory)
        return stop(exitUsage, "--name names the outputs in a directory: give -o DIR/");
    if (toStandardOutput) {
        if (inputs.size() != 1)
            return stop(exitUsage, "only one file can be rendered to standard output");
        // Without --format, standard output gets raw samples, not the wav that a directory gets.
        if (chosen && *chosen != OutputFormat::raw && *chosen != OutputFormat::wav)
            return stop(exitUsage, "standard output takes raw samples or wav only");
        if (isTerminal(STDOUT_FILENO))
            return stop(exitFailure, terminalRefusal("sound data"));
        s.format = chosen.value_or(OutputFormat::raw);
        // The empty folder fields mark an output that does not lie under an output directory.
        jobs.push_back({inputs[0], {"-", "", ""}, "", ""});
    } else if (!toDirectory) {
        if (inputs.size() != 1)
            return stop(exitUsage, "several files render into a directory: give -o DIR/");
        if (!chosen) {
            // The extension comes with its dot, so "song.WAV" gives ".wav" and then "wav". An
            // explicit --format skips this, and the file name may then end in anything.
            std::string ext = fs::u8path(o.output).extension().u8string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            chosen = ext.empty() ? std::nullopt : formatByName(ext.substr(1));
            if (!chosen)
                return stop(exitUsage, "cannot tell the format of " + o.output + " from its extension "
                                       "(wav, flac, ogg, opus, mp3 or raw): use --format");
        }
        s.format = *chosen;
        jobs.push_back({inputs[0], {o.output, "", ""}, "", ""});
    } else {
        if (std::any_of(inputs.begin(), inputs.end(), fromInput))
            return stop(exitUsage, "a song from standard input needs an output file: give -o FILE or -o -");
        s.format = chosen.value_or(OutputFormat::wav);
    }
    // Opus knows a few rates, 48,000 the highest: its outputs are resampled unless told.
    s.rate = o.rate ? int(o.rate) : s.format == OutputFormat::opus ? 48000 : outputRate;
    // This and the checks below wait until the format is settled, which each of the three branches
    // above does in its own way.
    if (o.quality && !isLossy(s.format))
        return stop(exitUsage, "--quality is for the lossy formats ogg, opus and mp3");
    s.quality = o.quality.value_or(defaultQuality);
    std::string why;
    // Needs both format and rate, and comes before any job starts, so an impossible pair is
    // refused once and not once per file.
    if (!canWrite(s.format, s.rate, why))
        return stop(exitFailure, why);
    if (!toDirectory)
        return exitOk;

    // Both stay empty without --name, hence the test for an empty nameErrors in the loop.
    std::vector<std::string> names, nameErrors;
    if (!o.name.empty())
        namedOutputs(o.name, inputs, names, nameErrors);
    std::vector<FolderOutput> outputs = folderOutputs(inputs, o.output, extensionOf(s.format), names);
    for (size_t i = 0; i < outputs.size(); ++i) {
        // A name that could not be made is the real cause, so its message replaces whatever
        // folderOutputs said. Errors from folderOutputs itself get advice on --name added.
        if (!nameErrors.empty() && !nameErrors[i].empty())
            outputs[i].error = nameErrors[i];
        else if (!outputs[i].error.empty())
            outputs[i].error += o.name.empty() ? ": to keep both, name the outputs with --name, e.g. "
                                                 "--name '{stem}.{ext}'"
                                               : ": to keep both, add a field that tells them apart to --name";
    }
    if (o.stems) {
        planStems(inputs, outputs, o.output, jobs);
        return exitOk;
    }
    // An input with an error becomes a job as well, so that it is reported and counted as a
    // failure while the others still render.
    for (size_t i = 0; i < inputs.size(); ++i)
        jobs.push_back({inputs[i], {outputs[i].path, o.output, outputs[i].below}, outputs[i].error, ""});
    return exitOk;
}

} // namespace

// The options are bound to the fields of o by reference, so o must live until the command line has
// been parsed. The checks attached here run during parsing, before runRender sees any value.
void addRender(CLI::App& app, RenderOptions& o)
{
    CLI::App* c = app.add_subcommand("render", "Render songs to sound files or standard output");
    c->footer("Renders 44,100 samples per second, mono or with --stereo stereo (48,000 for Opus), "
              "to WAV, FLAC, Ogg Vorbis, "
              "Opus or MP3 files tagged with the song's texts, or raw signed 16-bit little-endian "
              "samples. Several files, or a folder, render in parallel into a folder given as "
              "-o DIR/, which mirrors the folders of the inputs. Each file is written under a "
              "temporary name and renamed when complete; WAV past 4 GiB is RF64.");
    c->add_option("files", o.files, "Song files, folders or playlists; - reads one song from "
                                    "standard input")
        ->required();
    c->add_option("-o,--output", o.output, "Output file, - for standard output (raw samples, or "
                                           "--format wav with a streamed header; never a terminal), "
                                           "or a directory (ending in / or existing) for one file per song")
        ->required();
    c->add_option("--format", o.format, "Output format; by default the output's extension "
                                        "decides, wav inside a directory. ogg, opus and mp3 where "
                                        "the sound-file library can write them")
        ->check(CLI::IsMember({"wav", "flac", "ogg", "opus", "mp3", "raw"}));
    c->add_option("--length", o.length, "Length of each output; by default the song with its "
                                        "loops. Without --loop the song's end comes first")
        ->check(timeText);
    c->add_option("--loop", o.loop, "Times to play the song's loop again after its first play, "
                                    "-1 forever (with --length)")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--fade", o.fade, "Fade out over this time at the end of each output")
        ->capture_default_str()
        ->check(timeText);
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    c->add_flag("-f,--force", o.force, "Overwrite output files that exist");
    addMaxSize(*c, o.maxSize, "Largest file to read, and largest song an archive may declare");
    addJobs(*c, o.jobs, "Files rendered");
    addRateAndGain(*c, o.rate, o.gainDb, "Samples per second of the output, resampled from 44,100 at "
                                         "very high quality; by default 44,100 untouched (48,000 for Opus)");
    addVoiceOptions(*c, o.voices);
    c->add_option("--name", o.name, "Name of each output in -o DIR/, from the fields {stem} (the "
                                    "file's name without extension), {ext}, {member} (of an archive of "
                                    "several), {title}, {author} and {track}, each made safe as a "
                                    "file name; the format's extension follows. By default the "
                                    "input's name, its extension replaced")
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty string tells CLI11 that the value is good. Only the braces and field
                // names can be checked this early; whether the name comes out empty or leaves the
                // folder depends on each song.
                std::string error;
                return checkNameTemplate(text, error) ? std::string() : error;
            },
            "TEMPLATE"));
    // excludes looks the other options up by name, so addVoiceOptions has to come first.
    c->add_flag("--stems", o.stems, "One file per voice into -o DIR/, each the song with that voice "
                                    "alone: NAME.A.wav, NAME.B.wav, NAME.C.wav (NAME.1.wav ... for "
                                    "tracker and digi-mix songs)")
        ->excludes("--voices")
        ->excludes("--solo");
    c->add_option("--quality", o.quality, "Quality of ogg, opus and mp3, 0 (smallest) to 10 (best); "
                                          "default " + std::to_string(int(defaultQuality)))
        ->check(CLI::Range(0.0, 10.0));
}

// Runs in stages: settings from the options, the list of inputs, the jobs, then the rendering on
// workers. Usage errors end it before any output is opened; after that a failing job does not stop
// the others, and only the exit code tells that something failed.
int runRender(const RenderOptions& o)
{
    // The limit has to be in place before the inputs are listed and read.
    setInputLimit(o.maxSize);
    RenderSettings s;
    // A song repeated forever has no end of its own, so -1 is refused unless a length bounds it.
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
    s.gainDb = o.gainDb;
    s.voices = o.voices;
    s.layout = stereoLayoutOf(o.voices.stereo);
    // Inputs that could not be listed do not stop the rest, but the flag still makes the exit code
    // a failure.
    bool listFailed;
    std::vector<ListedFile> inputs = listFilesSayingFailures(o.files, listFailed);
    if (inputs.empty())
        return exitFailure;
    std::vector<RenderJob> jobs;
    if (int code = planJobs(o, inputs, jobs, s); code != exitOk)
        return code;
    {
        // With --stems there are more jobs than inputs, so a job finds its album and track through
        // its input's name and not through its own index. emplace keeps the first index when a
        // name occurs twice.
        const auto tags = albumTracks(inputs);
        std::map<std::string, size_t> byName;
        for (size_t i = 0; i < inputs.size(); ++i)
            byName.emplace(inputs[i].name(), i);
        for (RenderJob& job : jobs)
            job.albumTrack = tags[byName[job.input.name()]];
    }

    Progress progress(jobs.size());
    // Starts from the listing's result, while failures counts jobs only, so the exit code can be a
    // failure with a tally of none.
    std::atomic<bool> failed{listFailed};
    std::atomic<size_t> failures{0};
    // Runs once per job, on any of the threads. A job that failed in planning skips the rendering
    // but is reported in the same way.
    auto work = [&](size_t i) {
        std::string error = jobs[i].error;
        if (error.empty())
            runCaught([&](std::string& e) { return renderOne(jobs[i], s, progress, i, e); }, error);
        // Failed jobs are set to full as well; otherwise the bar could never reach 100%.
        progress.set(i, 1000);
        // Notes are said only for a job that succeeded; after a failure the error alone is shown.
        if (error.empty() && !jobs[i].notes.empty() && verbosity() != Verbosity::quiet)
            report(shownName(jobs[i].input) + ": " + jobs[i].notes);
        if (!error.empty()) {
            failed = true;
            failures++;
            report(shownName(jobs[i].input) + ": " + error);
        } else if (verbosity() == Verbosity::verbose) {
            report(shownName(jobs[i].input) + " -> " +
                   (jobs[i].output.path == "-" ? "standard output" : jobs[i].output.path));
        }
    };
    // The bar is drawn by a thread of its own while the main thread renders too.
    std::mutex doneLock;
    // Lets the bar sleep between draws and still wake at once when the work is over.
    std::condition_variable doneSignal;
    bool done = false;
    std::thread bar;
    if (isatty(STDERR_FILENO) && verbosity() != Verbosity::quiet) {
        bar = std::thread([&] {
            std::unique_lock<std::mutex> lock(doneLock);
            // wait_for returns false after 100 ms without done, which draws the bar, and true once
            // done is set, which ends the loop. messageLock is taken while doneLock is held; no
            // other place takes both, so the two cannot deadlock.
            while (!doneSignal.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
                std::lock_guard<std::mutex> guard(messageLock);
                drawProgress(progress);
            }
        });
    }
    // What follows relies on every job having finished when this returns, since it ends the bar
    // and reads the counts.
    runOnWorkers(o.jobs, jobs.size(), work);
    {
        // Set under the lock, so that the change cannot fall between the bar's test of done and
        // its going to sleep, where the signal would be missed.
        std::lock_guard<std::mutex> lock(doneLock);
        done = true;
    }
    doneSignal.notify_all();
    // There is no thread to join when stderr is not a terminal or the output is quiet. Once it is
    // joined nobody else writes, so the last bar needs no lock; it shows the final state, which
    // the thread may have missed.
    if (bar.joinable()) {
        bar.join();
        drawProgress(progress);
        std::fprintf(stderr, "\n");
    }
    verboseTally(jobs.size() - failures, failures);
    return failed ? exitFailure : exitOk;
}

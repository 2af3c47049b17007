// ymtool play: plays files in turn on an SDL2 audio device, or muted in real time, with a
// live view and keys on a terminal.
//
// The device is SDL2's, opened here, not the engine's sound server: the server queues two
// buffers of 250 ms behind 500 ms of silence, so the levels, pauses and seeks would trail what
// is heard by up to half a second, and since a load must not overlap it, every change of file
// would stop and restart it with another 500 ms of silence. A device of our own asks for 1024
// samples (23 ms) at a time, and a load simply happens between two of its requests.
//
// The device pulls samples on its own thread through Player::pull, which takes them from the
// song layer's playback (songs/songPlayback.h), as every front does. Player::lock is held
// around each pull and around every change of song, seek and loop setting on the caller's
// thread, so a pull never meets half a change; the per-sample work inside the pull takes no
// lock.
#include "playCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <CLI/CLI.hpp>

#include "api/ymMusic.h"
#include "audioOutput.h"
#include "commandOptions.h"
#include "commands.h"
#include "data/embeddedSong.h"
#include "inputList.h"
#include "messages.h"
#include "playerView.h"
#include "sampleConverter.h"
#include "songInput.h"
#include "terminal.h"
#include "textCodec.h"
#include "timeText.h"
#include "voiceOptions.h"

namespace {

const uint32_t shortSeekMs = 5000;
const uint32_t longSeekMs = 60000;
const int viewPeriodMs = 100;

// The volumes of the tracker voices in the frame that sounds at sample (the frames play at
// the counted rate, whatever the song's header says); empty for the other songs.
std::vector<int> voiceVolumesAt(const ym::SongFacts& facts, const std::vector<ym::TrackerVoiceState>& voices,
                                uint64_t sample)
{
    std::vector<int> volumes;
    const size_t n = size_t(facts.trackerVoices);
    const size_t at = size_t(ym::frameAtSample(facts, sample)) * n;
    if (n && at + n <= voices.size())
        for (size_t v = 0; v < n; v++)
            volumes.push_back(voices[at + v].volume);
    return volumes;
}

class Player {
public:
    explicit Player(const VoiceOptions& voiceOptions) : voiceOptions(voiceOptions)
    {
        layout = stereoLayoutOf(voiceOptions.stereo);
        separation = voiceOptions.separation;
        playback.setStereo(layout, separation);
    }

    // Runs on the output's thread: count samples, or pairs on a stereo output. While the
    // playback's channels and the output's differ (the output is being opened anew for a new
    // layout), pairs are heard as their mean or a sample on both sides.
    void pull(int16_t* samples, int count)
    {
        std::lock_guard<std::mutex> guard(lock);
        const size_t out = size_t(outputChannels), have = playback.channels();
        int16_t* to = have == out ? samples : (scratch.resize(size_t(count) * have), scratch.data());
        uint32_t heard = 0;
        if (loaded && !ended && !paused)
            heard = playback.render(to, uint32_t(count));
        if (have == 2 && out == 1) {
            for (uint32_t i = 0; i < heard; ++i)
                samples[i] = int16_t((int32_t(to[2 * i]) + to[2 * i + 1]) / 2);
        } else if (have == 1 && out == 2) {
            for (uint32_t i = 0; i < heard; ++i)
                samples[2 * i] = samples[2 * i + 1] = to[i];
        }
        // Past the end, and while paused: silence.
        std::memset(samples + heard * out, 0, (size_t(count) - heard) * out * sizeof(int16_t));
        int peak = 0;
        for (uint32_t i = 0; i < heard * out; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        outputPeak.store(std::max(outputPeak.load(std::memory_order_relaxed), peak), std::memory_order_relaxed);
        if (loaded && !paused && playback.ended())
            ended = true;
    }

    // Loads a song (a file or an archive's member), or the built-in song when its path is
    // empty; false with the message. The file is read before the lock is taken.
    bool load(const ListedFile& input, std::string& error)
    {
        InputSong song;
        if (input.path.empty()) {
            song.song.bytes.assign(embeddedSong, embeddedSong + embeddedSongSize);
            song.fileSize = song.song.packedSize = song.song.unpackedSize = song.song.bytes.size();
        } else if (!readSong(input, song, error)) {
            return false;
        }
        std::vector<ym::TrackerVoiceState> voices = ym::trackerVoiceStates(song.song.bytes);
        std::lock_guard<std::mutex> guard(lock);
        loaded = playback.load(song.song, input.path, song.fileSize, error);
        if (!loaded)
            return false;
        lettered = playback.facts().chipClock != 0;
        if (!voiceMaskOf(voiceOptions, playback.voiceCount(), lettered, voiceMask, error)) {
            playback.unload();
            loaded = false;
            return false;
        }
        playback.setVoiceMask(voiceMask);
        playback.setFilter(filterOn);
        trackerVoices = std::move(voices);
        ended = false;
        paused = false;
        jumps.fetch_add(1);
        return true;
    }

    // Repeats after the first play: -1 forever, 0 none. A repeat plays from the loop frame
    // to the end (the whole song for tracker and digi-mix songs), so the song ends after the
    // length a render with --loop repeats has, counted from the start of the song.
    // With a length (--length) loop mode plays on until the length, as render does.
    void setLoop(int repeats)
    {
        std::lock_guard<std::mutex> guard(lock);
        loopOn = repeats != 0;
        playback.setLoops(repeats < 0 || (repeats > 0 && lengthSet) ? ym::noEnd : uint64_t(repeats));
    }

    // The most each song plays (ym::noEnd for no limit) and its fade out, in samples.
    void setLengthAndFade(uint64_t length, uint64_t fade)
    {
        std::lock_guard<std::mutex> guard(lock);
        lengthSet = length != ym::noEnd;
        playback.setLength(length);
        playback.setFade(fade);
    }

    // Beyond the end every song goes to its start, as the engine's seek does. The repeats of
    // --loop count again from the place sought, as from a first pass.
    void seekTo(uint64_t ms)
    {
        std::lock_guard<std::mutex> guard(lock);
        const ym::SongFacts& facts = playback.facts();
        if (!loaded || !facts.seekable)
            return;
        playback.seekToMs(ms >= facts.durationMs ? 0 : ms);
        ended = false;
        jumps.fetch_add(1);
    }

    void seekBy(int64_t deltaMs)
    {
        const uint64_t duration = playback.facts().durationMs;
        int64_t target = int64_t(positionMs()) + deltaMs;
        int64_t last = duration ? int64_t(duration) - 1 : 0;
        seekTo(uint64_t(std::clamp<int64_t>(target, 0, last)));
    }

    void togglePause()
    {
        std::lock_guard<std::mutex> guard(lock);
        paused = !paused;
    }

    void toggleFilter() { setFilter(!filterOn); }

    void setFilter(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        filterOn = on;
        playback.setFilter(on);
    }

    // Keys 1 to 8: a voice of the song on or off; others do nothing.
    void toggleVoice(int voice)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loaded || voice >= playback.voiceCount())
            return;
        voiceMask ^= 1u << voice;
        playback.setVoiceMask(voiceMask);
    }

    // The next layout: mono, abc, acb ... cba, mono again.
    void stepLayout()
    {
        std::lock_guard<std::mutex> guard(lock);
        layout = (layout + 1) % 7;
        playback.setStereo(layout, separation);
    }

    // What the playback gives, and what the output takes: 1 or 2.
    int channels() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(playback.channels());
    }
    void setOutputChannels(int n)
    {
        std::lock_guard<std::mutex> guard(lock);
        outputChannels = n;
    }

    uint64_t positionMs() const { return playback.positionMs(); }

    bool hasEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        return ended;
    }

    void fillView(ViewState& view)
    {
        std::lock_guard<std::mutex> guard(lock);
        const ym::SongFacts& facts = playback.facts();
        view.title = facts.displayTitle;
        view.author = facts.author;
        view.format = facts.format;
        view.driver = facts.driver;
        // A render's end (loops, a length) is the total, and the time played towards it the
        // position; playing on for ever, the song's own.
        const uint64_t end = playback.endOfRender();
        view.durationMs = facts.durationMs;
        view.posMs = playback.positionMs();
        if (end != ym::noEnd) {
            view.durationMs = ym::msOfSamples(end);
            view.posMs = ym::msOfSamples(playback.played());
        }
        view.paused = paused;
        view.loop = loopOn;
        view.filter = filterOn;
        view.chipChannels = facts.family == ym::SongFamily::registerFrames;
        for (int c = 0; c < 3; ++c)
            view.volume[c] = std::max(0, playback.chipRegister(8 + c));
        view.outputLevel = outputPeak.exchange(0, std::memory_order_relaxed) * 1000 / 32768;
        view.voiceVolumes = voiceVolumesAt(facts, trackerVoices, playback.position());
        view.voices.clear();
        for (int v = 0; v < playback.voiceCount(); ++v)
            view.voices.emplace_back(voiceName(v, lettered), ((voiceMask >> v) & 1) != 0);
        view.layout = stereoLayoutNames[layout];
        view.separation = separation;
    }

    const ym::SongFacts& songFacts() const { return playback.facts(); }

    // Whether a song is loaded: a load that failed reading its file leaves the one before.
    bool holdsSong()
    {
        std::lock_guard<std::mutex> guard(lock);
        return loaded;
    }

    // Counts the loads and seeks: what a converter still holds from before one is not heard.
    unsigned jumpCount() const { return jumps.load(); }

private:
    ym::SongPlayback playback;
    const VoiceOptions& voiceOptions;
    uint32_t voiceMask = YMMUSIC_ALL_VOICES;
    bool lettered = true;   // a register song: voices named A, B, C
    int32_t layout = YMMUSIC_STEREO_MONO;
    int32_t separation = 50;
    int outputChannels = 1;
    std::vector<int16_t> scratch;   // a pull while the channels change
    mutable std::mutex lock;
    bool loaded = false;
    bool ended = false;
    bool paused = false;
    bool loopOn = false;
    bool lengthSet = false;
    bool filterOn = true;
    std::vector<ym::TrackerVoiceState> trackerVoices; // every frame's, for the view
    std::atomic<int> outputPeak{0};    // the largest sample magnitude since the view last looked
    std::atomic<unsigned> jumps{0};
};

// ended: the song came to its end; next, previous, quit: a key said so.
enum class Step { ended, next, previous, quit };

// What the keys set that holds for the songs after: loop (l, the --loop repeats until pressed,
// then on for ever or off) and the gain in dB (+ and -, from --gain). The filter (f), the
// voices' layout (s) are kept by the player itself; voices (1 to 8) are each song's.
struct KeySettings {
    int loop = 0;
    double gainDb = 0;
};

const double gainStepDb = 1;

// Plays the loaded song until it ends or a key moves on. The view is drawn and keys are read
// only while the program is the terminal's foreground job; in the background it plays on.
Step playLoaded(Player& player, RawTerminal* terminal, ViewState& view, int& drawn,
               const int& outputChannels, const std::function<void(int)>& reopen,
               KeySettings& settings, const std::function<void(double)>& setGain)
{
    for (;;) {
        Key key = Key::none;
        bool shown = terminal && terminal->claim();
        if (shown)
            key = terminal->readKey(viewPeriodMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(viewPeriodMs));
        switch (key) {
        case Key::space: player.togglePause(); break;
        case Key::left: player.seekBy(-int64_t(shortSeekMs)); break;
        case Key::right: player.seekBy(shortSeekMs); break;
        case Key::down: player.seekBy(-int64_t(longSeekMs)); break;
        case Key::up: player.seekBy(longSeekMs); break;
        case Key::loop:
            settings.loop = settings.loop != 0 ? 0 : -1;
            player.setLoop(settings.loop);
            break;
        case Key::louder: case Key::softer:
            settings.gainDb = std::clamp(settings.gainDb + (key == Key::louder ? gainStepDb : -gainStepDb), -60.0, 60.0);
            setGain(settings.gainDb);
            break;
        case Key::filter: player.toggleFilter(); break;
        case Key::stereo: player.stepLayout(); break;
        case Key::voice1: case Key::voice2: case Key::voice3: case Key::voice4:
        case Key::voice5: case Key::voice6: case Key::voice7: case Key::voice8:
            player.toggleVoice(int(key) - int(Key::voice1));
            break;
        case Key::next: return Step::next;
        case Key::previous: return Step::previous;
        case Key::quit: return Step::quit;
        case Key::none: case Key::other: break;
        }
        if (player.channels() != outputChannels)
            reopen(player.channels());
        if (player.hasEnded())
            return Step::ended;
        // Asked again: a stop may have come meanwhile, and a background job draws nothing.
        if (terminal && terminal->claim()) {
            if (terminal->takeFresh())
                drawn = 0; // taken anew after a stop: the old view is no longer below the cursor
            player.fillView(view);
            view.gainDb = settings.gainDb;
            drawn = drawView(viewLines(view, terminalWidth(), terminalHeight()), drawn);
        }
    }
}

// The order of the songs: as listed, or shuffled by a generator of the given seed (a fresh
// one without). The shuffle is written here so that a seed gives the same order everywhere.
void shuffleFiles(std::vector<ListedFile>& inputs, std::optional<uint64_t> seed)
{
    std::mt19937_64 random(seed ? *seed : std::random_device{}());
    for (size_t i = inputs.size(); i > 1; --i) {
        size_t j = size_t(random() % i);
        std::swap(inputs[i - 1], inputs[j]);
    }
}

// "now playing" on standard error, for a player without its view.
void tellNowPlaying(size_t index, size_t count, const std::string& name, const ym::SongFacts& facts)
{
    std::string line = "now playing [" + std::to_string(index + 1) + "/" + std::to_string(count) + "] " + name;
    if (!facts.displayTitle.empty())
        line += ": " + printable(facts.displayTitle);
    if (!facts.author.empty())
        line += " by " + printable(facts.author);
    line += " (" + formatTimeMs(facts.durationMs) + ")";
    notice(line);
}

} // namespace

void addPlay(CLI::App& app, PlayOptions& o)
{
    CLI::App* c = app.add_subcommand("play", "Play songs in turn, with a live view in a terminal");
    c->footer("Plays the songs in turn, the built-in song when none is given. In a terminal a "
              "live view shows the song, its progress and levels. Keys: space pause, left/right "
              "5 s, up/down 60 s, l loop, f filter, 1 to 8 a voice on or off, s the next stereo "
              "layout, +/- gain by 1 dB, n/p next/previous file, q or Escape quit. l and the "
              "gain keys hold for the songs after, as f and s do. "
              "Without a terminal one \"now playing\" line per file goes to standard error.");
    c->add_option("files", o.files, "Song files, folders (every song under them) or .m3u/.m3u8 "
                                    "playlists");
    c->add_option("--loop", o.loop, "Times to play each song's loop again after its first play, "
                                    "-1 forever")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--seek", o.seek, "Start each song at this time")->capture_default_str()->check(timeText);
    c->add_option("--length", o.length, "Play each song for this time at most; with --loop it "
                                        "repeats until then")
        ->check(timeText);
    c->add_option("--fade", o.fade, "Fade out over this time at the end of each song")
        ->capture_default_str()
        ->check(timeText);
    c->add_flag("--repeat", o.repeat, "Start the list again at its end");
    c->add_flag("--shuffle", o.shuffle, "Play the songs in a random order");
    c->add_option("--seed", o.seed, "Seed of the --shuffle order, for an order that repeats; "
                                    "by default a new order each time");
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    addMaxSize(*c, o.maxSize, "Largest file to read, and largest song an archive may declare");
    c->add_flag("--muted", o.muted, "Play in real time without opening an audio device");
    c->add_flag("--require-audio", o.requireAudio, "Fail when no audio device can be opened "
                                                   "instead of playing muted");
    addRateAndGain(*c, o.rate, o.gainDb, "Samples per second of the device, resampled from 44,100 at "
                                         "very high quality; by default 44,100 untouched");
    addVoiceOptions(*c, o.voices);
}

int runPlay(const PlayOptions& o)
{
    setInputLimit(o.maxSize);
    // The built-in song is the empty name.
    bool listFailed;
    std::vector<ListedFile> inputs = listFilesSayingFailures(o.files, listFailed);
    if (o.files.empty())
        inputs.push_back({"", "", ""});
    if (inputs.empty())
        return exitFailure;
    if (o.shuffle)
        shuffleFiles(inputs, o.seed);
    uint32_t seekMs = parseTimeMs(o.seek).value_or(0);

    Player player(o.voices);
    player.setFilter(!o.noFilter);
    player.setLengthAndFade(o.length.empty() ? ym::noEnd : ym::samplesOfMs(parseTimeMs(o.length).value_or(0)),
                            ym::samplesOfMs(parseTimeMs(o.fade).value_or(0)));
    KeySettings settings{o.loop, o.gainDb};
    AudioOutput output;
    // --rate and the gain convert what the player gives on the output's thread; the gain keys
    // change the converter's gain as it plays. The output is opened anew, with a converter of
    // its own, when a layout changes the channel count.
    int rate = o.rate ? int(o.rate) : outputRate;
    std::unique_ptr<SampleConverter> converter;
    std::unique_ptr<ConvertingPull> converted;
    uint64_t clipped = 0;
    bool muted = o.muted;
    int channels = 0;
    auto openOutput = [&](int n, std::string& error) {
        output.close();
        if (converter)
            clipped += converter->clipped();
        converter = std::make_unique<SampleConverter>();
        if (!converter->init(outputRate, rate, settings.gainDb, error, n))
            return false;
        converted = std::make_unique<ConvertingPull>(
            *converter, [&player](int16_t* s, int count) { player.pull(s, count); },
            [&player] { return player.jumpCount(); });
        AudioOutput::Pull pull = [&converted](int16_t* s, int count) { converted->pull(s, count); };
        channels = n;
        player.setOutputChannels(n);
        if (!muted) {
            std::string deviceError;
            if (output.openDevice(pull, deviceError, rate, n))
                return true;
            if (o.requireAudio) {
                error = "no audio device: " + deviceError;
                return false;
            }
            // Said once, on one line, what it means first: the view is drawn below it, and
            // on a terminal the line is cut to its width.
            std::string line = "ymtool: no audio device, playing muted (" + deviceError + ")";
            notice(haveTerminal() ? cutToColumns(line, std::max(1, terminalWidth() - 1)) : line);
            muted = true;
        }
        output.startMuted(pull, rate, n);
        return true;
    };
    {
        std::string error;
        if (!openOutput(player.channels(), error)) {
            std::fprintf(stderr, "ymtool: %s\n", error.c_str());
            return exitFailure;
        }
    }
    auto reopen = [&](int n) {
        std::string error;
        if (!openOutput(n, error))
            std::fprintf(stderr, "ymtool: %s\n", error.c_str());
    };
    auto setGain = [&](double db) { converter->setGain(db); };

    std::optional<RawTerminal> terminal;
    if (haveTerminal())
        terminal.emplace();
    // Under the view the messages of files that fail wait for the end, each once however
    // often the file was visited.
    std::map<size_t, std::string> failures;
    ViewState view;
    view.count = inputs.size();
    view.muted = muted;
    int drawn = 0;
    bool failed = listFailed;
    int direction = 1;
    size_t played = 0;
    // The last song that loaded, to come back to when a key moved onto a file that fails and
    // nothing lies beyond it; the pass of --repeat that loaded none ends the list.
    std::optional<size_t> lastLoaded;
    bool byKey = false, loadedThisPass = false, resume = false;
    std::set<size_t> failedFiles;
    for (size_t i = 0; i < inputs.size();) {
        std::string error;
        const std::string name = inputs[i].path.empty() ? "(built-in song)" : inputs[i].name();
        if (!resume && !player.load(inputs[i], error)) {
            failed = true;
            failedFiles.insert(i);
            std::string line = name + ": " + error;
            if (terminal)
                failures.emplace(i, line);
            else
                std::fprintf(stderr, "%s\n", line.c_str());
            view.status = line;
            // Skip it in the direction of travel; going back past the first goes forward.
            if (direction < 0 && i > 0) {
                --i;
            } else if (i + 1 < inputs.size()) {
                ++i, direction = 1;
            } else if (o.repeat && loadedThisPass) {
                i = 0, direction = 1, loadedThisPass = false;
            } else if (terminal && byKey && lastLoaded) {
                // A key moved onto it: the song before plays on (or again when the failed
                // load let it go), the message on the view.
                i = *lastLoaded;
                resume = player.holdsSong();
            } else {
                break;
            }
            continue;
        }
        if (!resume) {
            lastLoaded = i;
            loadedThisPass = true;
            player.setLoop(settings.loop);
            if (seekMs)
                player.seekTo(seekMs);
            if (!terminal)
                tellNowPlaying(i, inputs.size(), name, player.songFacts());
            played++;
        }
        resume = false;
        view.index = i;
        view.name = name;
        Step step = playLoaded(player, terminal ? &*terminal : nullptr, view, drawn, channels, reopen, settings,
                               setGain);
        view.status.clear();
        byKey = step != Step::ended;
        if (step == Step::quit)
            break;
        if (step == Step::previous && i > 0) {
            --i;
            direction = -1;
        } else if (step == Step::previous) {
            direction = 1; // the first file again
        } else {
            ++i;
            direction = 1;
            if (i == inputs.size() && o.repeat)
                i = 0, loadedThisPass = false;
        }
    }
    output.close();
    terminal.reset();
    for (const auto& [index, line] : failures)
        std::fprintf(stderr, "%s\n", line.c_str());
    clipped += converter->clipped();
    if (clipped > 0)
        notice("ymtool: " + std::to_string(clipped) + " samples clipped at full scale");
    verboseTally(played, failedFiles.size(), "played");
    return failed ? exitFailure : exitOk;
}

// ymtool play: plays files in turn on an SDL2 audio device, or muted in real time, with a
// live view and keys on a terminal.
//
// The device is SDL2's, opened here, not the engine's sound server: the server queues two
// buffers of 250 ms behind 500 ms of silence, so the levels, pauses and seeks would trail what
// is heard by up to half a second, and since a load must not overlap it, every change of file
// would stop and restart it with another 500 ms of silence. A device of our own asks for 1024
// samples (23 ms) at a time, and a load simply happens between two of its requests.
//
// The device pulls samples on its own thread through Player::pull, which calls ymMusicCompute
// exactly as an outside program would. Player::lock is held around each pull and around every
// change of song, seek and loop setting on the caller's thread, so a pull never meets half a
// change; the per-sample work inside the pull takes no lock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "api/ymMusic.h"
#include "audioOutput.h"
#include "commands.h"
#include "data/embeddedSong.h"
#include "playerView.h"
#include "songFacts.h"
#include "terminal.h"
#include "timeText.h"

namespace {

const uint32_t shortSeekMs = 5000;
const uint32_t longSeekMs = 60000;
const int viewPeriodMs = 100;

class Player {
public:
    explicit Player(YmMusic* music) : music(music) {}

    // Runs on the output's thread.
    void pull(int16_t* samples, int count)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loaded || ended) {
            std::memset(samples, 0, size_t(count) * sizeof(int16_t));
            return;
        }
        int32_t goesOn = ymMusicCompute(music, samples, count);
        if (paused)
            return;
        played += uint64_t(count);
        sinceSeek += uint64_t(count);
        if (!goesOn || (playLimit && played >= *playLimit))
            ended = true;
    }

    // Loads a file, or the built-in song when file is empty; false with the loader's message.
    bool load(const std::string& file, std::string& error)
    {
        std::lock_guard<std::mutex> guard(lock);
        loaded = file.empty() ? ymMusicLoadMemory(music, embeddedSong, embeddedSongSize)
                              : ymMusicLoad(music, file.c_str());
        if (!loaded) {
            error = ymMusicGetLastError(music);
            return false;
        }
        facts = SongFacts();
        readMusicFacts(music, facts);
        // The interface reports no position for digi-mix songs: their time is counted here.
        ownClock = !facts.seekable || facts.driver == "Digi-Mix driver";
        ended = false;
        paused = false;
        played = 0;
        sinceSeek = 0;
        seekBaseMs = 0;
        return true;
    }

    // Repeats after the first play: -1 forever, 0 none. The interface tells of no loop, so a
    // repeat is counted as one more duration played.
    void setLoop(int repeats)
    {
        std::lock_guard<std::mutex> guard(lock);
        loopOn = repeats != 0;
        ymMusicSetLoopMode(music, loopOn);
        playLimit.reset();
        if (repeats > 0)
            playLimit = played + uint64_t(repeats + 1) * msToSamples(facts.durationMs, outputRate);
    }

    void toggleLoop() { setLoop(loopOn ? 0 : -1); }

    void seekTo(uint32_t ms)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!facts.seekable)
            return;
        uint32_t set = ymMusicSeek(music, ms);
        // Digi-mix songs seek but answer 0; beyond the end every song goes to 0.
        seekBaseMs = ms >= facts.durationMs ? 0 : ownClock ? ms : set;
        sinceSeek = 0;
    }

    void seekBy(int64_t deltaMs)
    {
        int64_t target = int64_t(positionMs()) + deltaMs;
        int64_t last = facts.durationMs ? int64_t(facts.durationMs) - 1 : 0;
        seekTo(uint32_t(std::clamp<int64_t>(target, 0, last)));
    }

    void togglePause()
    {
        std::lock_guard<std::mutex> guard(lock);
        paused = !paused;
        if (paused)
            ymMusicPause(music);
        else
            ymMusicPlay(music);
    }

    void toggleFilter()
    {
        filterOn = !filterOn;
        ymMusicSetLowpassFiler(music, filterOn);
    }

    void setFilter(bool on)
    {
        filterOn = on;
        ymMusicSetLowpassFiler(music, on);
    }

    uint32_t positionMs()
    {
        if (!ownClock)
            return ymMusicGetPos(music);
        std::lock_guard<std::mutex> guard(lock);
        uint64_t ms = seekBaseMs + sinceSeek * 1000 / outputRate;
        return uint32_t(facts.durationMs ? ms % facts.durationMs : 0);
    }

    bool hasEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        return ended;
    }

    void fillView(ViewState& view)
    {
        view.title = facts.title;
        view.author = facts.author;
        view.format = facts.format;
        view.driver = facts.driver;
        view.durationMs = facts.durationMs;
        view.posMs = positionMs();
        view.paused = paused;
        view.loop = loopOn;
        view.filter = filterOn;
        for (int c = 0; c < 3; ++c)
            view.volume[c] = std::max(0, int(ymMusicGetRegister(music, 8 + c)));
    }

private:
    YmMusic* music;
    std::mutex lock;
    bool loaded = false;
    bool ended = false;
    bool paused = false;
    bool loopOn = false;
    bool filterOn = true;
    bool ownClock = false;
    uint64_t played = 0;       // samples heard since the load, pauses left out
    uint64_t sinceSeek = 0;    // samples heard since the last seek or load
    uint32_t seekBaseMs = 0;
    std::optional<uint64_t> playLimit;
    SongFacts facts;
};

enum class Step { next, previous, quit };

// Plays the loaded song until it ends or a key moves on.
Step playLoaded(Player& player, RawTerminal* terminal, ViewState& view, int& drawn)
{
    for (;;) {
        Key key = Key::none;
        if (terminal)
            key = terminal->readKey(viewPeriodMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(viewPeriodMs));
        if (quitRequested())
            return Step::quit;
        switch (key) {
        case Key::space: player.togglePause(); break;
        case Key::left: player.seekBy(-int64_t(shortSeekMs)); break;
        case Key::right: player.seekBy(shortSeekMs); break;
        case Key::down: player.seekBy(-int64_t(longSeekMs)); break;
        case Key::up: player.seekBy(longSeekMs); break;
        case Key::loop: player.toggleLoop(); break;
        case Key::filter: player.toggleFilter(); break;
        case Key::next: return Step::next;
        case Key::previous: return Step::previous;
        case Key::quit: return Step::quit;
        case Key::none: case Key::other: break;
        }
        if (player.hasEnded())
            return Step::next;
        if (terminal) {
            player.fillView(view);
            drawn = drawView(viewLines(view, terminalWidth()), drawn);
        }
    }
}

} // namespace

int runPlay(const PlayOptions& o)
{
    // The built-in song is the empty name.
    std::vector<std::string> files = o.files;
    if (files.empty())
        files.push_back("");
    uint32_t seekMs = parseTimeMs(o.seek).value_or(0);

    YmMusic* music = ymMusicCreate();
    if (!music) {
        std::fprintf(stderr, "ymtool: out of memory\n");
        return exitFailure;
    }
    Player player(music);
    player.setFilter(!o.noFilter);
    AudioOutput output;
    auto pull = [&player](int16_t* s, int n) { player.pull(s, n); };
    bool muted = o.muted;
    if (!muted) {
        std::string error;
        if (!output.openDevice(pull, error)) {
            if (o.requireAudio) {
                std::fprintf(stderr, "ymtool: no audio device: %s\n", error.c_str());
                ymMusicDestroy(music);
                return exitFailure;
            }
            std::fprintf(stderr, "ymtool: no audio device (%s), playing muted\n", error.c_str());
            muted = true;
        }
    }
    if (muted)
        output.startMuted(pull);

    std::optional<RawTerminal> terminal;
    if (haveTerminal())
        terminal.emplace();
    std::vector<std::string> failures;
    ViewState view;
    view.count = files.size();
    view.muted = muted;
    int drawn = 0;
    bool failed = false;
    int direction = 1;
    for (size_t i = 0; i < files.size();) {
        std::string error;
        const std::string& name = files[i].empty() ? "(built-in song)" : files[i];
        if (!player.load(files[i], error)) {
            failed = true;
            std::string line = name + ": " + error;
            if (terminal)
                failures.push_back(line); // printed below the view at the end
            else
                std::fprintf(stderr, "%s\n", line.c_str());
            view.status = line;
            // Skip it in the direction of travel; going back past the first goes forward.
            if (direction < 0 && i > 0)
                --i;
            else
                ++i, direction = 1;
            continue;
        }
        player.setLoop(o.loop);
        if (seekMs)
            player.seekTo(seekMs);
        view.index = i;
        view.name = name;
        Step step = playLoaded(player, terminal ? &*terminal : nullptr, view, drawn);
        view.status.clear();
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
        }
    }
    output.close();
    terminal.reset();
    for (const std::string& line : failures)
        std::fprintf(stderr, "%s\n", line.c_str());
    ymMusicDestroy(music);
    return failed ? exitFailure : exitOk;
}

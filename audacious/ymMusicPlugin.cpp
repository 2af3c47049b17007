// ymmusic: the Audacious input plugin. It reads the whole file through Audacious's VFS (up to
// the song layer's input limit), takes its songs from the layer and plays one through the
// layer's playback object: mono, 16 bits, 44,100 samples a second, the samples `ymtool render`
// gives, with seeks that land on the millisecond asked for.
//
// A file of several songs (an archive) is a file of subtunes, FILE?1 to FILE?N in the order of
// the archive; each is titled with the song's display title and its member's path.
//
// Settings (section "ymmusic" of Audacious's configuration), read when a song starts: "loop",
// off by default (on, a song plays on from its loop point at its end instead of ending);
// "stereo", a layout (YMMUSIC_STEREO_MONO, the default, to YMMUSIC_STEREO_CBA) with
// "separation" (0 to 100 %, 50 by default); "voice1" to "voice8", each voice on unless set off.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <libaudcore/audstrings.h>
#include <libaudcore/i18n.h>
#include <libaudcore/plugin.h>
#include <libaudcore/preferences.h>
#include <libaudcore/runtime.h>

#include "api/ymMusic.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"

namespace {

const char configSection[] = "ymmusic";

// What a file holds, read whole; error set when it cannot be read (its songs may still be
// read up to a broken member).
ym::FileSongs readSongs(VFSFile& file)
{
    ym::FileSongs none;
    // A size the file system knows is checked before anything is held.
    int64_t size = file.fsize();
    if (size > int64_t(ym::defaultInputLimit)) {
        none.error = ym::inputTooLargeMessage(ym::defaultInputLimit);
        return none;
    }
    std::vector<uint8_t> bytes;
    if (size > 0)
        bytes.reserve(size_t(size));
    uint8_t chunk[65536];
    for (;;) {
        int64_t got = file.fread(chunk, 1, sizeof chunk);
        if (got <= 0)
            break;
        if (bytes.size() + uint64_t(got) > ym::defaultInputLimit) {
            none.error = ym::inputTooLargeMessage(ym::defaultInputLimit);
            return none;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return ym::readFileSongs(std::move(bytes));
}

// The file's URI without the subtune.
std::string fileUri(const char* filename)
{
    const char* sub = nullptr;
    uri_parse(filename, nullptr, nullptr, &sub, nullptr);
    return std::string(filename, size_t(sub - filename));
}

// The songs of the last file of several read: Audacious asks for the tags of each subtune in
// turn, and each would otherwise read and unpack the whole archive again. The file counts as
// the same while its URI and size are.
class LastFile {
public:
    std::shared_ptr<const ym::FileSongs> songsOf(const char* filename, VFSFile& file)
    {
        std::string uri = fileUri(filename);
        int64_t size = file.fsize();
        {
            std::lock_guard<std::mutex> guard(lock);
            if (songs && uri == lastUri && size >= 0 && size == lastSize)
                return songs;
        }
        auto read = std::make_shared<const ym::FileSongs>(readSongs(file));
        if (read->songs.size() > 1) {
            std::lock_guard<std::mutex> guard(lock);
            lastUri = uri;
            lastSize = size;
            songs = read;
        }
        return read;
    }

private:
    std::mutex lock;
    std::string lastUri;
    int64_t lastSize = -1;
    std::shared_ptr<const ym::FileSongs> songs;
};

LastFile lastFile;

// The song that filename names in songs: FILE?N the Nth, FILE the first. Null (with why) when
// there is none.
const ym::FileSong* pickSong(const char* filename, const ym::FileSongs& songs, std::string& error)
{
    int subtune = 0;
    uri_parse(filename, nullptr, nullptr, nullptr, &subtune);
    size_t index = subtune > 0 ? size_t(subtune - 1) : 0;
    if (index >= songs.songs.size()) {
        error = songs.error.empty() ? "no such song in the file" : songs.error;
        return nullptr;
    }
    const ym::FileSong& song = songs.songs[index];
    if (!song.error.empty()) {
        error = song.error;
        return nullptr;
    }
    return &song;
}

std::string fileNameOf(const char* filename)
{
    const char* base = nullptr;
    const char* ext = nullptr;
    const char* sub = nullptr;
    uri_parse(filename, &base, &ext, &sub, nullptr);
    return std::string(str_decode_percent(base, sub - base));
}

void report(const char* filename, const std::string& error)
{
    AUDERR("%s: %s\n", filename, error.c_str());
}

const int voiceSettings = 8;

// The voice mask of the settings "voice1" to "voice8".
uint32_t voiceMask()
{
    uint32_t mask = YMMUSIC_ALL_VOICES;
    for (int v = 0; v < voiceSettings; ++v) {
        std::string name = "voice" + std::to_string(v + 1);
        if (!aud_get_bool(configSection, name.c_str()))
            mask &= ~(1u << v);
    }
    return mask;
}

// The output's channels by the settings: 2 for a stereo layout.
int channelsOfSettings()
{
    return aud_get_int(configSection, "stereo") == YMMUSIC_STEREO_MONO ? 1 : 2;
}

} // namespace

class YmMusicPlugin : public InputPlugin {
public:
    static const char about[];
    static const char* const exts[];
    static const char* const defaults[];
    static const PreferencesWidget widgets[];
    static const PluginPreferences prefs;

    static constexpr PluginInfo info = {N_("YM Chip Music"), "ymmusic", about, &prefs, 0};

    constexpr YmMusicPlugin() : InputPlugin(info, InputInfo(FlagSubtunes).with_exts(exts)) {}

    bool init() override
    {
        aud_config_set_defaults(configSection, defaults);
        return true;
    }

    bool is_our_file(const char*, VFSFile& file) override
    {
        uint8_t head[64];
        int64_t got = file.fread(head, 1, sizeof head);
        return got > 0 && ym::holdsSong(head, size_t(got));
    }

    bool read_tag(const char* filename, VFSFile& file, Tuple& tuple, Index<char>*) override
    {
        std::shared_ptr<const ym::FileSongs> read = lastFile.songsOf(filename, file);
        const ym::FileSongs& songs = *read;
        int subtune = 0;
        uri_parse(filename, nullptr, nullptr, nullptr, &subtune);
        if (subtune <= 0 && songs.songs.size() > 1) {
            // The file as a whole: Audacious then asks for each subtune.
            tuple.set_subtunes(short(std::min<size_t>(songs.songs.size(), SHRT_MAX)), nullptr);
            return true;
        }
        std::string error;
        const ym::FileSong* song = pickSong(filename, songs, error);
        ym::SongFacts facts;
        if (!song || !ym::describeSong(*song, fileNameOf(filename), songs.fileSize, facts, error)) {
            report(filename, error);
            return false;
        }
        std::string title = facts.displayTitle;
        if (songs.songs.size() > 1)
            title += " (" + song->member + ")";
        tuple.set_str(Tuple::Title, title.c_str());
        if (!facts.author.empty())
            tuple.set_str(Tuple::Artist, facts.author.c_str());
        if (!facts.comment.empty())
            tuple.set_str(Tuple::Comment, facts.comment.c_str());
        tuple.set_int(Tuple::Length, int(std::min<uint64_t>(facts.durationMs, INT_MAX)));
        int channels = channelsOfSettings();
        tuple.set_format(facts.format.c_str(), channels, ym::playbackRate,
                         channels * ym::playbackRate * 16 / 1000);
        return true;
    }

    bool play(const char* filename, VFSFile& file) override
    {
        std::shared_ptr<const ym::FileSongs> read = lastFile.songsOf(filename, file);
        const ym::FileSongs& songs = *read;
        std::string error;
        const ym::FileSong* song = pickSong(filename, songs, error);
        ym::SongPlayback playback;
        if (!song || !playback.load(*song, fileNameOf(filename), songs.fileSize, error)) {
            report(filename, error);
            return false;
        }
        playback.setLoops(aud_get_bool(configSection, "loop") ? ym::noEnd : 0);
        playback.setVoiceMask(voiceMask());
        playback.setStereo(aud_get_int(configSection, "stereo"), aud_get_int(configSection, "separation"));
        int channels = int(playback.channels());
        set_stream_bitrate(channels * int(ym::playbackRate * 16));
        open_audio(FMT_S16_NE, int(ym::playbackRate), channels);
        std::vector<int16_t> block(size_t(channels) * ym::playbackRequest);
        while (!check_stop()) {
            int seek = check_seek();
            // A seek at or past the end ends the song.
            if (seek >= 0 && !playback.seekToMs(uint64_t(seek)))
                break;
            uint32_t n = playback.render(block.data(), ym::playbackRequest);
            if (n == 0)
                break;
            write_audio(block.data(), int(n * channels * sizeof(int16_t)));
        }
        return true;
    }
};

#define EXPORT __attribute__((visibility("default")))
EXPORT YmMusicPlugin aud_plugin_instance;

const char YmMusicPlugin::about[] =
    N_("Plays songs of the YM2149 sound chip: register dumps, digital mixes and sample-tracker "
       "songs, raw or in LHA archives (the songs of an archive of several as subtunes).");

const char* const YmMusicPlugin::exts[] = {"ym", "lzh", "lha", nullptr};

const char* const YmMusicPlugin::defaults[] = {
    "loop", "FALSE", "stereo", "0", "separation", "50",
    "voice1", "TRUE", "voice2", "TRUE", "voice3", "TRUE", "voice4", "TRUE",
    "voice5", "TRUE", "voice6", "TRUE", "voice7", "TRUE", "voice8", "TRUE",
    nullptr};

namespace {

const ComboItem stereoLayouts[] = {
    ComboItem(N_("Mono"), YMMUSIC_STEREO_MONO), ComboItem("A B C", YMMUSIC_STEREO_ABC),
    ComboItem("A C B", YMMUSIC_STEREO_ACB),     ComboItem("B A C", YMMUSIC_STEREO_BAC),
    ComboItem("B C A", YMMUSIC_STEREO_BCA),     ComboItem("C A B", YMMUSIC_STEREO_CAB),
    ComboItem("C B A", YMMUSIC_STEREO_CBA),
};

} // namespace

const PreferencesWidget YmMusicPlugin::widgets[] = {
    WidgetCheck(N_("Loop: at its end a song plays on from its loop point"),
                WidgetBool(configSection, "loop")),
    WidgetCombo(N_("Stereo, channels from left to right:"), WidgetInt(configSection, "stereo"),
                {{stereoLayouts}, nullptr}),
    WidgetSpin(N_("Separation:"), WidgetInt(configSection, "separation"), {0, 100, 1, N_("%")}),
    WidgetLabel(N_("<b>Voices</b> (channels A, B and C of a register song; a tracker song's voices)")),
    WidgetCheck(N_("1 (A)"), WidgetBool(configSection, "voice1")),
    WidgetCheck(N_("2 (B)"), WidgetBool(configSection, "voice2")),
    WidgetCheck(N_("3 (C)"), WidgetBool(configSection, "voice3")),
    WidgetCheck(N_("4"), WidgetBool(configSection, "voice4")),
    WidgetCheck(N_("5"), WidgetBool(configSection, "voice5")),
    WidgetCheck(N_("6"), WidgetBool(configSection, "voice6")),
    WidgetCheck(N_("7"), WidgetBool(configSection, "voice7")),
    WidgetCheck(N_("8"), WidgetBool(configSection, "voice8")),
};

const PluginPreferences YmMusicPlugin::prefs = {{widgets}, nullptr, nullptr, nullptr};

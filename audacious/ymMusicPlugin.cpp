// ymmusic: the Audacious input plugin. It reads the whole file through Audacious's VFS, lets
// the engine load it from memory and writes the engine's samples (mono, 16 bits, 44,100 a
// second) to Audacious's output, as `ymtool render` computes them: requests of 11,025 samples,
// the song cut at its duration.
//
// Settings (section "ymmusic" of Audacious's configuration): "loop", off by default; on, a song
// plays on from its loop point at its end instead of ending.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <libaudcore/i18n.h>
#include <libaudcore/plugin.h>
#include <libaudcore/preferences.h>
#include <libaudcore/runtime.h>

#include "ymMusic.h"

namespace {

const char configSection[] = "ymmusic";
const int32_t request = 11025;

// The file's bytes, or false (with why) when it cannot be read whole.
bool readWhole(VFSFile& file, std::vector<char>& bytes, std::string& error)
{
    bytes.clear();
    char chunk[65536];
    for (;;) {
        int64_t got = file.fread(chunk, 1, sizeof chunk);
        if (got <= 0)
            break;
        if (bytes.size() + size_t(got) > size_t(INT32_MAX)) {
            error = "File is too large !";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return true;
}

// A music holding the song of file, or null (with the engine's message).
YmMusic* loadSong(VFSFile& file, std::string& error)
{
    std::vector<char> bytes;
    if (!readWhole(file, bytes, error))
        return nullptr;
    YmMusic* music = ymMusicCreate();
    if (!music) {
        error = "MALLOC Error";
        return nullptr;
    }
    static const char none = 0;
    if (!ymMusicLoadMemory(music, bytes.empty() ? &none : bytes.data(), int32_t(bytes.size()))) {
        error = ymMusicGetLastError(music);
        ymMusicDestroy(music);
        return nullptr;
    }
    return music;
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
        std::string error;
        YmMusic* music = loadSong(file, error);
        ymMusicDestroy(music);
        return music != nullptr;
    }

    bool read_tag(const char*, VFSFile& file, Tuple& tuple, Index<char>*) override
    {
        std::string error;
        YmMusic* music = loadSong(file, error);
        if (!music) {
            AUDERR("%s: %s\n", file.filename(), error.c_str());
            return false;
        }
        YmMusicInfo i{};
        ymMusicGetInfo(music, &i);
        if (i.title && *i.title)
            tuple.set_str(Tuple::Title, i.title);
        if (i.author && *i.author)
            tuple.set_str(Tuple::Artist, i.author);
        if (i.comment && *i.comment)
            tuple.set_str(Tuple::Comment, i.comment);
        tuple.set_int(Tuple::Length, int(std::min<uint32_t>(i.durationMs, INT32_MAX)));
        tuple.set_format(i.formatName, 1, YMMUSIC_SAMPLE_RATE, YMMUSIC_SAMPLE_RATE * 16 / 1000);
        ymMusicDestroy(music);
        return true;
    }

    bool play(const char*, VFSFile& file) override
    {
        std::string error;
        YmMusic* music = loadSong(file, error);
        if (!music) {
            AUDERR("%s: %s\n", file.filename(), error.c_str());
            return false;
        }
        ymMusicSetLoopMode(music, aud_get_bool(configSection, "loop"));
        YmMusicInfo i{};
        ymMusicGetInfo(music, &i);
        uint64_t end = uint64_t(i.durationMs) * YMMUSIC_SAMPLE_RATE / 1000;
        bool loop = aud_get_bool(configSection, "loop");
        set_stream_bitrate(YMMUSIC_SAMPLE_RATE * 16);
        open_audio(FMT_S16_NE, YMMUSIC_SAMPLE_RATE, 1);
        std::vector<int16_t> block(request);
        uint64_t at = 0;
        while (!check_stop()) {
            int seek = check_seek();
            if (seek >= 0)
                at = uint64_t(ymMusicSeek(music, uint32_t(seek))) * YMMUSIC_SAMPLE_RATE / 1000;
            if (!ymMusicCompute(music, block.data(), request))
                break;
            uint64_t n = request;
            if (!loop && at + n > end)
                n = end > at ? end - at : 0;
            if (n == 0)
                break;
            write_audio(block.data(), int(n * sizeof(int16_t)));
            at += n;
        }
        ymMusicDestroy(music);
        return true;
    }
};

#define EXPORT __attribute__((visibility("default")))
EXPORT YmMusicPlugin aud_plugin_instance;

const char YmMusicPlugin::about[] =
    N_("Plays songs of the YM2149 sound chip: register dumps, digital mixes and sample-tracker "
       "songs, raw or in LHA archives (several songs of one archive as subtunes).");

const char* const YmMusicPlugin::exts[] = {"ym", "lzh", "lha", nullptr};

const char* const YmMusicPlugin::defaults[] = {"loop", "FALSE", nullptr};

const PreferencesWidget YmMusicPlugin::widgets[] = {
    WidgetCheck(N_("Loop: at its end a song plays on from its loop point"),
                WidgetBool(configSection, "loop")),
};

const PluginPreferences YmMusicPlugin::prefs = {{widgets}, nullptr, nullptr, nullptr};

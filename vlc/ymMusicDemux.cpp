// The VLC demux module ymmusic: every file the song layer reads, played through the engine.
//
// A file is read whole and split by the song layer into its songs; each song is a VLC title
// (named by its title and its archive member), and at the end of one the next plays, so that
// an archive plays through as one item. The samples are the engine's, signed 16-bit mono at
// its output rate, computed by the layer's SongPlayback exactly as `ymtool render` computes
// them; seeks land on the sample asked for.
//
// Two ways in: the "demux" capability reads VLC's byte stream (any access), and the
// "access_demux" capability takes a local file by its name before VLC looks at the stream,
// since VLC would otherwise open an LHA archive itself and list its members as a folder. A
// local archive without a song is left to VLC.
//
// Threads: VLC calls the demux and control callbacks on its input thread only.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vlc_common.h>
#include <vlc_plugin.h>
#include <vlc_demux.h>
#include <vlc_dialog.h>
#include <vlc_input.h>
#include <vlc_meta.h>

#include "songInput.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"

namespace {

// Samples sent in one demux call: about 46 ms.
constexpr uint32_t blockSamples = 2048;

// One song of the file as VLC shows it.
struct Title {
    size_t song = 0; // in the file's songs
    ym::SongFacts facts;
};

int64_t ticksOfSamples(uint64_t samples)
{
    return int64_t(samples / ym::playbackRate * CLOCK_FREQ +
                   samples % ym::playbackRate * CLOCK_FREQ / ym::playbackRate);
}

// A song's length as every front states it: the layer's milliseconds (its samples can end up
// to a millisecond before, and VLC's list of titles cuts a length to whole milliseconds).
int64_t lengthTicks(const ym::SongFacts& facts)
{
    return int64_t(facts.durationMs) * (CLOCK_FREQ / 1000);
}

uint64_t samplesOfTicks(int64_t ticks)
{
    uint64_t t = uint64_t(std::max<int64_t>(ticks, 0));
    return t / CLOCK_FREQ * ym::playbackRate + t % CLOCK_FREQ * ym::playbackRate / CLOCK_FREQ;
}

// The last part of a path: what names a song without a title.
std::string lastPart(const char* path)
{
    if (!path)
        return std::string();
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

struct demux_sys_t {
    std::string fileName;
    ym::FileSongs file;
    std::vector<Title> titles;
    size_t current = 0;
    ym::SongPlayback playback;
    es_out_id_t* es = nullptr;
    // The songs of an archive follow each other in one stream: a song's time starts again at
    // 0, but the timestamps go on from where the song before ended (its samples counted here),
    // so that nothing in VLC drops or waits at the change.
    uint64_t streamBase = 0;
    bool discontinuity = true;
    // Why nothing plays: the first demux call reports it and stops.
    std::string failure;
    unsigned updates = 0; // INPUT_UPDATE_* not yet taken by the input
};

namespace {

// A title's name, as the other players name a song of an archive: "Title (songs/tune.ym)".
std::string titleName(const Title& t)
{
    return t.facts.member.empty() ? t.facts.displayTitle : t.facts.displayTitle + " (" + t.facts.member + ")";
}

bool startTitle(demux_t* demux, size_t index)
{
    demux_sys_t* sys = demux->p_sys;
    const Title& t = sys->titles[index];
    std::string error;
    if (!sys->playback.load(sys->file.songs[t.song], sys->fileName, sys->file.fileSize, error)) {
        msg_Err(demux, "%s: %s", titleName(t).c_str(), error.c_str());
        return false;
    }
    if (index != sys->current)
        sys->updates |= INPUT_UPDATE_TITLE | INPUT_UPDATE_META;
    sys->current = index;
    demux->info.i_title = int(index);
    return true;
}

// Reads the songs of bytes and readies the first. False when the file is left to another
// module (an archive without a song member); a file that holds a song the engine refuses is
// kept, and the first demux call reports why it does not play.
bool openSongs(demux_t* demux, std::vector<uint8_t> bytes, const std::string& readError)
{
    demux_sys_t* sys = demux->p_sys;
    sys->fileName = lastPart(demux->psz_file ? demux->psz_file : demux->psz_location);
    std::string error = readError;
    if (error.empty()) {
        sys->file = ym::readFileSongs(std::move(bytes));
        if (sys->file.archive && sys->file.songs.empty())
            return false;
        error = sys->file.error;
    }
    for (size_t i = 0; i < sys->file.songs.size(); i++) {
        const ym::FileSong& song = sys->file.songs[i];
        Title t;
        t.song = i;
        std::string songError = song.error;
        if (songError.empty() &&
            ym::describeSong(song, sys->fileName, sys->file.fileSize, t.facts, songError)) {
            sys->titles.push_back(std::move(t));
            continue;
        }
        msg_Warn(demux, "%s: %s", song.member.empty() ? sys->fileName.c_str() : song.member.c_str(),
                 songError.c_str());
        if (error.empty())
            error = songError;
    }
    if (!sys->titles.empty() && startTitle(demux, 0)) {
        sys->updates = 0;
        return true;
    }
    sys->failure = error.empty() ? "the file holds no song that plays" : error;
    return true;
}

es_out_id_t* addStream(demux_t* demux)
{
    es_format_t fmt;
    es_format_Init(&fmt, AUDIO_ES, VLC_CODEC_S16N);
    fmt.audio.i_rate = ym::playbackRate;
    fmt.audio.i_channels = 1;
    fmt.audio.i_physical_channels = AOUT_CHAN_CENTER;
    fmt.audio.i_bitspersample = 16;
    fmt.audio.i_blockalign = 2;
    fmt.i_bitrate = ym::playbackRate * 16;
    es_out_id_t* es = es_out_Add(demux->out, &fmt);
    es_format_Clean(&fmt);
    return es;
}

int demuxBlock(demux_t* demux)
{
    demux_sys_t* sys = demux->p_sys;
    if (!sys->failure.empty()) {
        msg_Err(demux, "%s: %s", sys->fileName.c_str(), sys->failure.c_str());
        if (!demux->b_preparsing)
            vlc_dialog_display_error(demux, "YM song", "%s: %s", sys->fileName.c_str(),
                                     sys->failure.c_str());
        return VLC_DEMUXER_EGENERIC;
    }
    block_t* block = block_Alloc(blockSamples * sizeof(int16_t));
    if (!block)
        return VLC_DEMUXER_EGENERIC;
    uint64_t at = sys->playback.position();
    uint32_t n = sys->playback.render(reinterpret_cast<int16_t*>(block->p_buffer), blockSamples);
    if (n == 0) {
        block_Release(block);
        // The next song of an archive follows without a break.
        if (sys->current + 1 < sys->titles.size() && startTitle(demux, sys->current + 1)) {
            sys->streamBase += at;
            return VLC_DEMUXER_SUCCESS;
        }
        return VLC_DEMUXER_EOF;
    }
    block->i_buffer = n * sizeof(int16_t);
    block->i_nb_samples = n;
    uint64_t sent = sys->streamBase + at;
    block->i_pts = block->i_dts = VLC_TS_0 + ticksOfSamples(sent);
    block->i_length = ticksOfSamples(sent + n) - ticksOfSamples(sent);
    if (sys->discontinuity)
        block->i_flags |= BLOCK_FLAG_DISCONTINUITY;
    sys->discontinuity = false;
    es_out_SetPCR(demux->out, block->i_pts);
    es_out_Send(demux->out, sys->es, block);
    return VLC_DEMUXER_SUCCESS;
}

bool seekSample(demux_sys_t* sys, uint64_t sample)
{
    if (!sys->playback.seekTo(sample))
        return false;
    sys->discontinuity = true;
    return true;
}

input_title_t** titleList(const demux_sys_t* sys)
{
    auto list = static_cast<input_title_t**>(std::calloc(sys->titles.size(), sizeof(input_title_t*)));
    for (size_t i = 0; list && i < sys->titles.size(); i++) {
        list[i] = vlc_input_title_New();
        if (!list[i])
            continue; // VLC skips none: the list is then shorter by the missing ones
        list[i]->psz_name = strdup(titleName(sys->titles[i]).c_str());
        list[i]->i_length = lengthTicks(sys->titles[i].facts);
    }
    return list;
}

int control(demux_t* demux, int query, va_list args)
{
    demux_sys_t* sys = demux->p_sys;
    bool playing = sys->failure.empty();
    const ym::SongFacts* facts = playing ? &sys->titles[sys->current].facts : nullptr;
    switch (query) {
    case DEMUX_CAN_SEEK:
        *va_arg(args, bool*) = facts && facts->seekable;
        return VLC_SUCCESS;
    case DEMUX_CAN_PAUSE:
    case DEMUX_CAN_CONTROL_PACE:
        *va_arg(args, bool*) = true;
        return VLC_SUCCESS;
    case DEMUX_SET_PAUSE_STATE:
        return VLC_SUCCESS;
    case DEMUX_GET_PTS_DELAY:
        *va_arg(args, int64_t*) = var_InheritInteger(demux, "file-caching") * 1000;
        return VLC_SUCCESS;
    case DEMUX_GET_LENGTH:
        *va_arg(args, int64_t*) = facts ? lengthTicks(*facts) : 0;
        return VLC_SUCCESS;
    case DEMUX_GET_TIME:
        *va_arg(args, int64_t*) = facts ? ticksOfSamples(sys->playback.position()) : 0;
        return VLC_SUCCESS;
    case DEMUX_SET_TIME:
        return facts && seekSample(sys, samplesOfTicks(va_arg(args, int64_t))) ? VLC_SUCCESS
                                                                              : VLC_EGENERIC;
    case DEMUX_GET_POSITION: {
        double* at = va_arg(args, double*);
        *at = facts && facts->durationSamples
                  ? double(sys->playback.position()) / double(facts->durationSamples)
                  : 0.0;
        return VLC_SUCCESS;
    }
    case DEMUX_SET_POSITION: {
        double at = va_arg(args, double);
        return facts && at >= 0.0 && at < 1.0 &&
                       seekSample(sys, uint64_t(at * double(facts->durationSamples)))
                   ? VLC_SUCCESS
                   : VLC_EGENERIC;
    }
    case DEMUX_GET_META: {
        vlc_meta_t* meta = va_arg(args, vlc_meta_t*);
        if (!facts)
            return VLC_EGENERIC;
        vlc_meta_SetTitle(meta, facts->displayTitle.c_str());
        if (!facts->author.empty())
            vlc_meta_SetArtist(meta, facts->author.c_str());
        if (!facts->comment.empty())
            vlc_meta_Set(meta, vlc_meta_Description, facts->comment.c_str());
        return VLC_SUCCESS;
    }
    case DEMUX_GET_TITLE_INFO: {
        // A raw song, or an archive of one song, has no titles to choose from.
        if (sys->titles.size() < 2)
            return VLC_EGENERIC;
        input_title_t*** list = va_arg(args, input_title_t***);
        int* count = va_arg(args, int*);
        *va_arg(args, int*) = 0; // title offset
        *va_arg(args, int*) = 0; // seekpoint offset
        *list = titleList(sys);
        if (!*list)
            return VLC_ENOMEM;
        *count = int(sys->titles.size());
        return VLC_SUCCESS;
    }
    case DEMUX_SET_TITLE: {
        int index = va_arg(args, int);
        if (index < 0 || size_t(index) >= sys->titles.size() || !startTitle(demux, size_t(index)))
            return VLC_EGENERIC;
        sys->discontinuity = true;
        // The input asked for this title: it knows, and needs no update.
        sys->updates &= ~unsigned(INPUT_UPDATE_TITLE);
        sys->updates |= INPUT_UPDATE_META;
        return VLC_SUCCESS;
    }
    case DEMUX_GET_TITLE:
        *va_arg(args, int*) = int(sys->current);
        return VLC_SUCCESS;
    case DEMUX_GET_SEEKPOINT:
        *va_arg(args, int*) = 0;
        return VLC_SUCCESS;
    case DEMUX_TEST_AND_CLEAR_FLAGS: {
        unsigned* flags = va_arg(args, unsigned*);
        *flags &= sys->updates;
        sys->updates &= ~*flags;
        return VLC_SUCCESS;
    }
    default:
        return VLC_EGENERIC;
    }
}

int openDemux(demux_t* demux, std::vector<uint8_t> bytes, const std::string& readError)
{
    demux->p_sys = new (std::nothrow) demux_sys_t;
    if (!demux->p_sys)
        return VLC_ENOMEM;
    if (!openSongs(demux, std::move(bytes), readError)) {
        delete demux->p_sys;
        demux->p_sys = nullptr;
        return VLC_EGENERIC;
    }
    demux->p_sys->es = addStream(demux);
    demux->pf_demux = demuxBlock;
    demux->pf_control = control;
    return VLC_SUCCESS;
}

// Opens the demux when its input holds a song: VLC's byte stream, or the local file by name.
int openInput(vlc_object_t* object, bool localFile)
{
    demux_t* demux = reinterpret_cast<demux_t*>(object);
    bool ours = localFile ? demux->psz_file && fileHoldsSong(demux->psz_file) : streamHoldsSong(demux->s);
    if (!ours)
        return VLC_EGENERIC;
    std::vector<uint8_t> bytes;
    std::string error;
    if (localFile)
        readFile(demux->psz_file, ym::defaultInputLimit, bytes, error);
    else
        readStream(demux->s, ym::defaultInputLimit, bytes, error);
    return openDemux(demux, std::move(bytes), error);
}

int openStream(vlc_object_t* object)
{
    return openInput(object, false);
}

int openLocalFile(vlc_object_t* object)
{
    return openInput(object, true);
}

void closeDemux(vlc_object_t* object)
{
    demux_t* demux = reinterpret_cast<demux_t*>(object);
    delete demux->p_sys;
}

} // namespace

vlc_module_begin()
    set_shortname("YM songs")
    set_description("YM2149 chip-music songs, raw or in LHA archives")
    set_category(CAT_INPUT)
    set_subcategory(SUBCAT_INPUT_DEMUX)
    set_capability("demux", 155)
    set_callbacks(openStream, closeDemux)
    add_shortcut("ymmusic")
    add_submodule()
        set_capability("access_demux", 1)
        set_callbacks(openLocalFile, closeDemux)
        add_shortcut("file")
vlc_module_end()

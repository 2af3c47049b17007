#include "ymMusicDec.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"

GST_DEBUG_CATEGORY_STATIC(ymMusicDecDebug);
#define GST_CAT_DEFAULT ymMusicDecDebug

namespace {

// A seek as the event asked it.
struct SeekRequest {
    bool due = false;
    gdouble rate = 1.0;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE, stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0, stop = -1;
    guint32 seqnum = GST_SEQNUM_INVALID;
};

// Everything of the element that is not a pad: the song, the collect and the stream's events.
struct DecoderState {
    ym::SongPlayback stream;
    // The collect: the bytes so far, and the size upstream reported (-1 when it does not).
    std::vector<uint8_t> collected;
    int64_t expectedSize = -1;
    bool collecting = true;
    // Why the song cannot play (the song layer's or the engine's message); empty when it can.
    std::string failure;
    // The file's songs, one entry each with its title and duration; null before the load.
    GstToc* toc = nullptr;
    uint32_t songCount = 0;
    // Set once the song is loaded and can play: queries and seeks come from any thread.
    std::atomic<bool> playable{false};
    GstSegment segment;
    guint32 seqnum = GST_SEQNUM_INVALID;
    bool needStreamStart = true, needCaps = true, needSegment = true, needTags = true;
    bool discont = true;
    // The properties, kept here as well for reading them back (under the object lock).
    bool loop = false, filter = true;
    guint song = 0;
    // The voices and stereo properties (under the object lock), which the task gives the
    // stream before each buffer, and the channels of the caps sent last.
    gint stereo = YMMUSIC_STEREO_MONO;
    guint separation = 50;
    guint voiceMask = YMMUSIC_ALL_VOICES;
    uint32_t channels = 1;
    // A seek without flush that the task takes up next. Under taskLock, which also holds while
    // the task decides to pause and while the seek handler starts it again (see pauseTask).
    SeekRequest pendingSeek;
    std::mutex taskLock;

    ~DecoderState()
    {
        if (toc)
            gst_toc_unref(toc);
    }

    void reset()
    {
        stream.unload();
        collected.clear();
        collected.shrink_to_fit();
        if (toc)
            gst_toc_unref(toc);
        toc = nullptr;
        songCount = 0;
        expectedSize = -1;
        collecting = true;
        failure.clear();
        playable = false;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        seqnum = gst_util_seqnum_next();
        needStreamStart = needCaps = needSegment = needTags = true;
        channels = 1;
        discont = true;
        pendingSeek = SeekRequest();
    }
};

enum { propZero, propLoop, propFilter, propSong, propStereo, propSeparation, propVoiceMask };

// The stereo property's values, in the order of the interface's layouts.
GType stereoType()
{
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        static const GEnumValue values[] = {
            {YMMUSIC_STEREO_MONO, "Mono, the engine's own output", "mono"},
            {YMMUSIC_STEREO_ABC, "A left, B middle, C right", "abc"},
            {YMMUSIC_STEREO_ACB, "A left, C middle, B right", "acb"},
            {YMMUSIC_STEREO_BAC, "B left, A middle, C right", "bac"},
            {YMMUSIC_STEREO_BCA, "B left, C middle, A right", "bca"},
            {YMMUSIC_STEREO_CAB, "C left, A middle, B right", "cab"},
            {YMMUSIC_STEREO_CBA, "C left, B middle, A right", "cba"},
            {0, nullptr, nullptr},
        };
        g_once_init_leave(&type, g_enum_register_static("YmMusicStereo", values));
    }
    return type;
}

GstClockTime sampleTime(uint64_t sample)
{
    return gst_util_uint64_scale_int(sample, GST_SECOND, ym::playbackRate);
}

// The first sample at or after time.
uint64_t sampleAt(GstClockTime time)
{
    return gst_util_uint64_scale_int_ceil(time, ym::playbackRate, GST_SECOND);
}

GstClockTime msTime(uint64_t ms)
{
    return gst_util_uint64_scale_int(ms, GST_MSECOND, 1);
}

GstStaticPadTemplate sinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-ym"));

GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) S16LE, layout = (string) interleaved, "
                    "rate = (int) " G_STRINGIFY(YMMUSIC_SAMPLE_RATE) ", channels = (int) 1; "
                    "audio/x-raw, format = (string) S16LE, layout = (string) interleaved, "
                    "rate = (int) " G_STRINGIFY(YMMUSIC_SAMPLE_RATE) ", channels = (int) 2, "
                    "channel-mask = (bitmask) 0x3"));

} // namespace

// GObject allocates this as plain zeroed memory and runs no C++ constructors, so the members that
// need them live in DecoderState, created in ym_music_dec_init and deleted in finalize.
struct _YmMusicDec {
    // Must stay first: GObject casts the instance pointer to its parent type.
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    DecoderState* state;
};

// Defines ym_music_dec_get_type and the ym_music_dec_parent_class pointer that changeState and
// finalize chain up through, and expects the class_init and init functions below by name.
G_DEFINE_TYPE(YmMusicDec, ym_music_dec, GST_TYPE_ELEMENT)

namespace {

YmMusicDec* decoderOf(GstObject* parent)
{
    return YM_MUSIC_DEC(parent);
}

// Hands the same event back so that calls can be nested inside a push. An invalid number leaves
// the event with the one it was created with.
template <class Event> Event* withSeqnum(Event* event, guint32 seqnum)
{
    if (seqnum != GST_SEQNUM_INVALID)
        gst_event_set_seqnum(event, seqnum);
    return event;
}

// ---- The stream on the source pad -------------------------------------------------------

void pushStreamStart(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    if (!st.needStreamStart)
        return;
    // Reached only when upstream sent no stream-start of its own: sinkEvent forwards one that
    // arrives and clears the flag.
    gchar* id = gst_pad_create_stream_id(self->srcpad, GST_ELEMENT(self), nullptr);
    GstEvent* event = gst_event_new_stream_start(id);
    g_free(id);
    gst_event_set_group_id(event, gst_util_group_id_next());
    gst_pad_push_event(self->srcpad, event);
    st.needStreamStart = false;
}

// The tags of the song playing (its texts in UTF-8 from the song layer, its display title as
// the title), the song count and, once, the file's table of songs.
void pushTags(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    const ym::SongFacts& f = st.stream.facts();
    GstTagList* tags = gst_tag_list_new_empty();
    auto addText = [&](const char* tag, const std::string& text) {
        if (!text.empty())
            gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, tag, text.c_str(), nullptr);
    };
    addText(GST_TAG_TITLE, f.displayTitle);
    addText(GST_TAG_ARTIST, f.author);
    addText(GST_TAG_COMMENT, f.comment);
    addText(GST_TAG_AUDIO_CODEC, f.format);
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_DURATION, msTime(f.durationMs),
                     GST_TAG_TRACK_COUNT, st.songCount, nullptr);
    gst_pad_push_event(self->srcpad, gst_event_new_tag(tags));
    if (st.toc) {
        gst_pad_push_event(self->srcpad, gst_event_new_toc(st.toc, FALSE));
        gst_element_post_message(GST_ELEMENT(self), gst_message_new_toc(GST_OBJECT(self), st.toc, FALSE));
    }
}

// One entry per song of the file, in its order: the song's display title and duration (its
// position in the stream has none: the songs are chosen by the "song" property).
GstToc* tableOfSongs(const ym::FileSongs& file, const std::string& fileName)
{
    GstToc* toc = gst_toc_new(GST_TOC_SCOPE_GLOBAL);
    for (size_t i = 0; i < file.songs.size(); ++i) {
        std::string id = "song-" + std::to_string(i);
        GstTocEntry* entry = gst_toc_entry_new(GST_TOC_ENTRY_TYPE_TRACK, id.c_str());
        ym::SongFacts f;
        std::string error;
        GstTagList* tags = gst_tag_list_new(GST_TAG_TRACK_NUMBER, guint(i + 1), nullptr);
        if (ym::describeSong(file.songs[i], fileName, file.fileSize, f, error))
            gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, f.displayTitle.c_str(),
                             GST_TAG_DURATION, msTime(f.durationMs), nullptr);
        gst_toc_entry_set_tags(entry, tags);
        gst_toc_append_entry(toc, entry);
    }
    return toc;
}

// The events due before the next buffer, in the order sticky events go.
void pushPendingEvents(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    pushStreamStart(self);
    if (st.needCaps) {
        // The template's first structure is mono, its second stereo.
        GstCaps* all = gst_static_pad_template_get_caps(&srcTemplate);
        GstCaps* caps = gst_caps_copy_nth(all, st.channels == 2 ? 1 : 0);
        gst_caps_unref(all);
        gst_pad_push_event(self->srcpad, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        st.needCaps = false;
    }
    if (st.needSegment) {
        gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_segment(&st.segment), st.seqnum));
        st.needSegment = false;
    }
    if (st.needTags) {
        pushTags(self);
        st.needTags = false;
    }
}

// Pauses the task, from the task, unless a seek without flush has come meanwhile: the seek
// handler stores its request and starts the task under the same lock, so a seek that comes as
// the task reaches an end (a segment-done message is posted before the task pauses) is never
// left waiting on a paused task.
void pauseTask(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    std::lock_guard<std::mutex> guard(st.taskLock);
    if (!st.pendingSeek.due)
        gst_pad_pause_task(self->srcpad);
}

// The end of the song or of the segment: EOS, or segment-done for a segment seek.
void endStream(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    if (st.segment.flags & GST_SEGMENT_FLAG_SEGMENT) {
        gint64 stop = GST_CLOCK_TIME_IS_VALID(st.segment.stop) ? gint64(st.segment.stop)
                                                                : gint64(st.segment.position);
        GstMessage* message = gst_message_new_segment_done(GST_OBJECT(self), GST_FORMAT_TIME, stop);
        gst_message_set_seqnum(message, st.seqnum);
        gst_element_post_message(GST_ELEMENT(self), message);
        gst_pad_push_event(self->srcpad,
                           withSeqnum(gst_event_new_segment_done(GST_FORMAT_TIME, stop), st.seqnum));
    } else {
        gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_eos(), st.seqnum));
    }
    pauseTask(self);
}

// With loop on, at the song's end the stream time goes back to the loop point in a new
// segment whose running time carries on from the old one's.
void wrapToLoop(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    const ym::SongFacts& f = st.stream.facts();
    GstClockTime end = sampleTime(f.durationSamples);
    st.segment.base = gst_segment_to_running_time(&st.segment, GST_FORMAT_TIME, end);
    GstClockTime loopTime = sampleTime(f.loopStartSample);
    st.segment.start = st.segment.time = st.segment.position = loopTime;
    st.segment.stop = GST_CLOCK_TIME_NONE;
    st.needSegment = true;
    pushPendingEvents(self);
}

// Whether the stream goes on from the loop point at the song's end: loop on, and a loop point
// before the end.
bool loopsAtEnd(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    GST_OBJECT_LOCK(self);
    bool loop = st.loop;
    GST_OBJECT_UNLOCK(self);
    return loop && st.stream.facts().loopStartSample < st.stream.facts().durationSamples;
}

// Moves the stream to where a seek asks; with the stream lock held. False when the seek cannot
// be done.
bool applySeek(YmMusicDec* self, SeekRequest r)
{
    DecoderState& st = *self->state;
    GstSegment segment = st.segment;
    // A new start past the stop of the segment before, with the stop left as it was, would
    // make an empty segment: the stop goes instead.
    if (r.stopType == GST_SEEK_TYPE_NONE && r.startType == GST_SEEK_TYPE_SET &&
        GST_CLOCK_TIME_IS_VALID(segment.stop) && guint64(r.start) > segment.stop) {
        r.stopType = GST_SEEK_TYPE_SET;
        r.stop = -1;
    }
    gboolean update;
    bool ok = gst_segment_do_seek(&segment, r.rate, GST_FORMAT_TIME, r.flags, r.startType, r.start,
                                  r.stopType, r.stop, &update);
    if (ok) {
        ym::SongPlayback& stream = st.stream;
        const ym::SongFacts& f = stream.facts();
        uint64_t target = sampleAt(segment.position);
        if (target >= f.durationSamples && loopsAtEnd(self)) {
            // Past the end of a looping song: where the loops would have brought it.
            target = f.loopStartSample +
                     (target - f.durationSamples) % (f.durationSamples - f.loopStartSample);
            segment.start = segment.time = segment.position = sampleTime(target);
            segment.stop = GST_CLOCK_TIME_NONE;
        }
        // A time at or past the end leaves the stream at its end: the task sends EOS.
        if (target < f.durationSamples)
            ok = stream.seekTo(target);
    }
    if (!ok)
        return false;
    st.segment = segment;
    st.seqnum = r.seqnum;
    st.needSegment = true;
    st.discont = true;
    if (segment.flags & GST_SEGMENT_FLAG_SEGMENT) {
        GstMessage* message =
            gst_message_new_segment_start(GST_OBJECT(self), GST_FORMAT_TIME, segment.position);
        gst_message_set_seqnum(message, r.seqnum);
        gst_element_post_message(GST_ELEMENT(self), message);
    }
    return true;
}

// A seek without the flush flag is taken up by the task before its next buffer: the data sent
// before it play out first, and the caller does not wait for the stream lock, which the task
// holds for as long as a sink keeps it waiting (in preroll, until the pipeline plays).
void takePendingSeek(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    SeekRequest r;
    {
        std::lock_guard<std::mutex> guard(st.taskLock);
        r = st.pendingSeek;
        st.pendingSeek.due = false;
    }
    if (r.due && !applySeek(self, r))
        GST_DEBUG_OBJECT(self, "the seek without flush failed");
}

// The voices and stereo properties as they are now go to the stream, on the streaming thread
// before a buffer, so that a buffer and its caps always agree: a change of the channel count
// sends new caps ahead of the next buffer.
void takeVoiceSettings(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    GST_OBJECT_LOCK(self);
    const gint stereo = st.stereo;
    const guint separation = st.separation, mask = st.voiceMask;
    GST_OBJECT_UNLOCK(self);
    st.stream.setVoiceMask(mask);
    st.stream.setStereo(stereo, gint(separation));
    const uint32_t channels = st.stream.channels();
    if (channels != st.channels) {
        st.channels = channels;
        st.needCaps = true;
    }
}

void pushLoop(gpointer data)
{
    YmMusicDec* self = YM_MUSIC_DEC(data);
    DecoderState& st = *self->state;
    if (!st.failure.empty()) {
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("%s", st.failure.c_str()),
                          ("the song cannot be played"));
        pushStreamStart(self);
        gst_pad_push_event(self->srcpad, gst_event_new_eos());
        pauseTask(self);
        return;
    }
    takePendingSeek(self);
    takeVoiceSettings(self);
    pushPendingEvents(self);

    ym::SongPlayback& stream = st.stream;
    const uint32_t channels = st.channels;
    const uint64_t songEnd = stream.facts().durationSamples;
    uint64_t first = stream.position();
    // With loop on the playback goes back to the loop point by itself at the song's end; each
    // buffer stops there, and the next one starts a new segment.
    if (first >= songEnd && loopsAtEnd(self)) {
        wrapToLoop(self);
        first = stream.facts().loopStartSample;
    }
    uint64_t count = std::min<uint64_t>(ym::playbackRequest, songEnd > first ? songEnd - first : 0);
    if (GST_CLOCK_TIME_IS_VALID(st.segment.stop)) {
        uint64_t stop = sampleAt(st.segment.stop);
        count = stop > first ? std::min<uint64_t>(count, stop - first) : 0;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, count * channels * sizeof(int16_t), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    int16_t* samples = reinterpret_cast<int16_t*>(map.data);
    uint32_t n = count ? stream.render(samples, uint32_t(count)) : 0;
#if G_BYTE_ORDER == G_BIG_ENDIAN
    for (uint32_t i = 0; i < n * channels; ++i)
        samples[i] = GUINT16_SWAP_LE_BE(samples[i]);
#endif
    gst_buffer_unmap(buffer, &map);
    if (n == 0) {
        gst_buffer_unref(buffer);
        endStream(self);
        return;
    }
    gst_buffer_set_size(buffer, n * channels * sizeof(int16_t));
    GST_BUFFER_PTS(buffer) = sampleTime(first);
    GST_BUFFER_DURATION(buffer) = sampleTime(first + n) - sampleTime(first);
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = first + n;
    if (st.discont) {
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        st.discont = false;
    }
    st.segment.position = sampleTime(first + n);

    GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
    if (ret == GST_FLOW_OK)
        return;
    GST_DEBUG_OBJECT(self, "pausing: %s", gst_flow_get_name(ret));
    pauseTask(self);
    if (ret == GST_FLOW_EOS) {
        gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_eos(), st.seqnum));
    } else if (ret == GST_FLOW_NOT_LINKED || ret < GST_FLOW_EOS) {
        GST_ELEMENT_FLOW_ERROR(self, ret);
        gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_eos(), st.seqnum));
    }
}

// ---- The collect on the sink pad --------------------------------------------------------

// The last part of the file name upstream reads from (a display title where the song has
// none), or "" when upstream names no file.
std::string upstreamFileName(YmMusicDec* self)
{
    std::string name;
    GstQuery* query = gst_query_new_uri();
    gchar* uri = nullptr;
    if (gst_pad_peer_query(self->sinkpad, query))
        gst_query_parse_uri(query, &uri);
    gst_query_unref(query);
    if (uri) {
        if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
            gchar* base = g_path_get_basename(path);
            name = base;
            g_free(base);
            g_free(path);
        }
        g_free(uri);
    }
    return name;
}

// The whole file is in: read its songs, load the one the "song" property names and start
// pushing (or reporting why it cannot play).
void finishCollect(YmMusicDec* self)
{
    DecoderState& st = *self->state;
    st.collecting = false;
    if (st.failure.empty()) {
        // The stream has the loop and filter settings already: the properties set them there.
        GST_OBJECT_LOCK(self);
        guint index = st.song;
        GST_OBJECT_UNLOCK(self);
        std::string name = upstreamFileName(self);
        ym::FileSongs file = ym::readFileSongs(std::move(st.collected), ym::defaultInputLimit);
        st.collected = std::vector<uint8_t>();
        std::string error;
        if (index >= file.songs.size()) {
            error = file.error.empty() ? "no song " + std::to_string(index) + ": the file holds " +
                                             std::to_string(file.songs.size())
                                       : file.error;
        } else if (file.songs[index].error.empty()) {
            st.stream.load(file.songs[index], name, file.fileSize, error);
        } else {
            error = file.songs[index].error;
        }
        st.failure = error;
        st.songCount = uint32_t(file.songs.size());
        if (error.empty())
            st.toc = tableOfSongs(file, name);
        st.playable = st.failure.empty();
    }
    gst_pad_start_task(self->srcpad, pushLoop, self, nullptr);
}

// False (with the failure set) when size bytes are more than the song layer reads: the element
// refuses such a stream before it holds it.
bool withinLimit(DecoderState& st, int64_t size)
{
    if (size <= int64_t(ym::defaultInputLimit))
        return true;
    st.failure = ym::inputTooLargeMessage(ym::defaultInputLimit);
    return false;
}

GstFlowReturn sinkChain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    YmMusicDec* self = decoderOf(parent);
    DecoderState& st = *self->state;
    if (!st.collecting) {
        gst_buffer_unref(buffer);
        return GST_FLOW_EOS;
    }
    if (st.collected.empty() && st.expectedSize < 0) {
        gint64 size = -1;
        if (gst_pad_peer_query_duration(self->sinkpad, GST_FORMAT_BYTES, &size) && size > 0)
            st.expectedSize = size;
    }
    gsize got = gst_buffer_get_size(buffer);
    gsize at = st.collected.size();
    bool fits = withinLimit(st, st.expectedSize) && withinLimit(st, int64_t(at + got));
    if (fits) {
        st.collected.resize(at + got);
        gst_buffer_extract(buffer, 0, st.collected.data() + at, got);
    }
    gst_buffer_unref(buffer);
    if (!fits) {
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("%s", st.failure.c_str()),
                          ("the stream is larger than the song layer reads"));
        st.collecting = false;
        return GST_FLOW_ERROR;
    }
    if (st.expectedSize > 0 && int64_t(st.collected.size()) >= st.expectedSize)
        finishCollect(self);
    return GST_FLOW_OK;
}

gboolean sinkEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    YmMusicDec* self = decoderOf(parent);
    DecoderState& st = *self->state;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START:
        // The upstream event is forwarded and takes the place of the one pushStreamStart would
        // make.
        st.needStreamStart = false;
        return gst_pad_event_default(pad, parent, event);
    case GST_EVENT_EOS:
        // The song is complete; the stream's own end comes from the task.
        if (st.collecting)
            finishCollect(self);
        // Forwarding this would end the output before any sample had been played.
        gst_event_unref(event);
        return TRUE;
    case GST_EVENT_CAPS:
    case GST_EVENT_SEGMENT:
    case GST_EVENT_TAG:
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
        // Byte-stream events of the input: the output has caps, segments and tags of its own,
        // and seeks are answered here, never upstream.
        gst_event_unref(event);
        return TRUE;
    default:
        return gst_pad_event_default(pad, parent, event);
    }
}

// ---- Seeking and queries on the source pad ----------------------------------------------

bool playable(DecoderState& st)
{
    return st.playable;
}

gboolean handleSeek(YmMusicDec* self, GstEvent* event)
{
    DecoderState& st = *self->state;
    SeekRequest r;
    GstFormat format;
    gst_event_parse_seek(event, &r.rate, &format, &r.flags, &r.startType, &r.start, &r.stopType,
                         &r.stop);
    if (format != GST_FORMAT_TIME || r.rate <= 0 || !playable(st) || !st.stream.facts().seekable) {
        GST_DEBUG_OBJECT(self, "refusing the seek");
        return FALSE;
    }
    r.seqnum = gst_event_get_seqnum(event);
    r.due = true;
    if (!(r.flags & GST_SEEK_FLAG_FLUSH)) {
        std::lock_guard<std::mutex> guard(st.taskLock);
        st.pendingSeek = r;
        // The task may have paused at the end of the song or of a segment.
        gst_pad_start_task(self->srcpad, pushLoop, self, nullptr);
        return TRUE;
    }
    gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_flush_start(), r.seqnum));
    GST_PAD_STREAM_LOCK(self->srcpad);
    gst_pad_push_event(self->srcpad, withSeqnum(gst_event_new_flush_stop(TRUE), r.seqnum));
    {
        std::lock_guard<std::mutex> guard(st.taskLock);
        st.pendingSeek.due = false; // a flushing seek replaces one still waiting
    }
    bool ok = applySeek(self, r);
    gst_pad_start_task(self->srcpad, pushLoop, self, nullptr);
    GST_PAD_STREAM_UNLOCK(self->srcpad);
    return ok;
}

gboolean srcEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    YmMusicDec* self = decoderOf(parent);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
        gboolean ok = handleSeek(self, event);
        // handleSeek only reads the event; the reference passed to this function is released here.
        gst_event_unref(event);
        return ok;
    }
    return gst_pad_event_default(pad, parent, event);
}

gboolean srcQuery(GstPad* pad, GstObject* parent, GstQuery* query)
{
    YmMusicDec* self = decoderOf(parent);
    DecoderState& st = *self->state;
    GstFormat format;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_DURATION:
        gst_query_parse_duration(query, &format, nullptr);
        if (format != GST_FORMAT_TIME || !playable(st))
            return FALSE;
        gst_query_set_duration(query, format, gint64(msTime(st.stream.facts().durationMs)));
        return TRUE;
    case GST_QUERY_POSITION:
        gst_query_parse_position(query, &format, nullptr);
        if (!playable(st))
            return FALSE;
        if (format == GST_FORMAT_TIME)
            gst_query_set_position(query, format, gint64(sampleTime(st.stream.position())));
        else if (format == GST_FORMAT_DEFAULT)
            gst_query_set_position(query, format, gint64(st.stream.position()));
        else
            return FALSE;
        return TRUE;
    case GST_QUERY_SEEKING:
        gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
        if (format != GST_FORMAT_TIME || !playable(st))
            return FALSE;
        gst_query_set_seeking(query, format, st.stream.facts().seekable, 0,
                              gint64(msTime(st.stream.facts().durationMs)));
        return TRUE;
    default:
        return gst_pad_query_default(pad, parent, query);
    }
}

gboolean srcActivateMode(GstPad* pad, GstObject*, GstPadMode mode, gboolean active)
{
    // Stopping waits for a running pushLoop to return. Activation has nothing to start, as
    // finishCollect starts the task once the song is in.
    if (mode == GST_PAD_MODE_PUSH && !active)
        return gst_pad_stop_task(pad);
    return TRUE;
}

// ---- The object -------------------------------------------------------------------------

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* param)
{
    YmMusicDec* self = YM_MUSIC_DEC(object);
    DecoderState& st = *self->state;
    switch (id) {
    case propLoop: {
        bool on = g_value_get_boolean(value);
        GST_OBJECT_LOCK(self);
        st.loop = on;
        GST_OBJECT_UNLOCK(self);
        st.stream.setLoops(on ? ym::noEnd : 0);
        break;
    }
    case propFilter: {
        bool on = g_value_get_boolean(value);
        GST_OBJECT_LOCK(self);
        st.filter = on;
        GST_OBJECT_UNLOCK(self);
        st.stream.setFilter(on);
        break;
    }
    case propSong:
        GST_OBJECT_LOCK(self);
        st.song = g_value_get_uint(value);
        GST_OBJECT_UNLOCK(self);
        break;
    case propStereo:
        GST_OBJECT_LOCK(self);
        st.stereo = g_value_get_enum(value);
        GST_OBJECT_UNLOCK(self);
        break;
    case propSeparation:
        GST_OBJECT_LOCK(self);
        st.separation = g_value_get_uint(value);
        GST_OBJECT_UNLOCK(self);
        break;
    case propVoiceMask:
        GST_OBJECT_LOCK(self);
        st.voiceMask = g_value_get_uint(value);
        GST_OBJECT_UNLOCK(self);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
        break;
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* param)
{
    YmMusicDec* self = YM_MUSIC_DEC(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
    case propLoop:
        g_value_set_boolean(value, self->state->loop);
        break;
    case propFilter:
        g_value_set_boolean(value, self->state->filter);
        break;
    case propSong:
        g_value_set_uint(value, self->state->song);
        break;
    case propStereo:
        g_value_set_enum(value, self->state->stereo);
        break;
    case propSeparation:
        g_value_set_uint(value, self->state->separation);
        break;
    case propVoiceMask:
        g_value_set_uint(value, self->state->voiceMask);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
        break;
    }
    GST_OBJECT_UNLOCK(self);
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition)
{
    YmMusicDec* self = YM_MUSIC_DEC(element);
    // Going up, the reset comes before the parent class activates the pads, so no data can arrive
    // in a stale state. Going down it comes after, when the pads are inactive and the task no
    // longer uses the stream.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        self->state->reset();
    GstStateChangeReturn ret =
        GST_ELEMENT_CLASS(ym_music_dec_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
        self->state->reset();
    return ret;
}

void finalize(GObject* object)
{
    // The state goes before chaining up, as the parent's finalize takes the rest of the object
    // apart.
    delete YM_MUSIC_DEC(object)->state;
    G_OBJECT_CLASS(ym_music_dec_parent_class)->finalize(object);
}

} // namespace

static void ym_music_dec_class_init(YmMusicDecClass* klass)
{
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;
    elementClass->change_state = changeState;

    g_object_class_install_property(
        objectClass, propLoop,
        g_param_spec_boolean("loop", "Loop",
                             "At its end the song plays on from its loop point, forever", FALSE,
                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        objectClass, propFilter,
        g_param_spec_boolean("filter", "Filter", "The sound chip's low-pass filter", TRUE,
                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        objectClass, propSong,
        g_param_spec_uint("song", "Song",
                          "Which song of a file of several (an archive) plays, counted from 0; "
                          "read when the stream starts",
                          0, G_MAXUINT, 0,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                      GST_PARAM_MUTABLE_READY)));

    g_object_class_install_property(
        objectClass, propStereo,
        g_param_spec_enum("stereo", "Stereo",
                          "Stereo layout: the chip's channels from left to right, or mono; a change "
                          "while playing takes effect from the next buffer, with new caps when "
                          "the channel count changes",
                          stereoType(), YMMUSIC_STEREO_MONO,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                      GST_PARAM_MUTABLE_PLAYING)));
    g_object_class_install_property(
        objectClass, propSeparation,
        g_param_spec_uint("separation", "Separation",
                          "Stereo separation in percent: 0 gives the mono output on both sides",
                          0, 100, 50,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                      GST_PARAM_MUTABLE_PLAYING)));
    g_object_class_install_property(
        objectClass, propVoiceMask,
        g_param_spec_uint("voice-mask", "Voice mask",
                          "The voices that sound, bit v for voice v: channels A, B, C of a "
                          "register song (bits 0 to 2), a tracker song's voices (0 to 7)",
                          0, 0xFF, YMMUSIC_ALL_VOICES,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                      GST_PARAM_MUTABLE_PLAYING)));

    gst_element_class_add_static_pad_template(elementClass, &sinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(
        elementClass, "YM chip-music decoder", "Codec/Decoder/Audio",
        "Plays YM2149 register-dump, digital-mix and sample-tracker songs",
        "the ymmusic developers");
    GST_DEBUG_CATEGORY_INIT(ymMusicDecDebug, "ymmusicdec", 0, "YM chip-music decoder");
}

static void ym_music_dec_init(YmMusicDec* self)
{
    // Must exist before the pads are added, since their functions and the property setters all go
    // through it.
    self->state = new DecoderState();
    self->state->reset();

    self->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sinkpad, sinkChain);
    gst_pad_set_event_function(self->sinkpad, sinkEvent);
    // The element takes ownership of its pads, so finalize does not release them.
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&srcTemplate, "src");
    gst_pad_set_activatemode_function(self->srcpad, srcActivateMode);
    gst_pad_set_event_function(self->srcpad, srcEvent);
    gst_pad_set_query_function(self->srcpad, srcQuery);
    gst_pad_use_fixed_caps(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}

gboolean ymMusicDecRegister(GstPlugin* plugin)
{
    // The primary rank lets automatic pipelines choose this element for audio/x-ym.
    return gst_element_register(plugin, "ymmusicdec", GST_RANK_PRIMARY, YM_TYPE_MUSIC_DEC);
}

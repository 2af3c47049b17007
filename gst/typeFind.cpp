#include "typeFind.h"

#include <algorithm>
#include <string>
#include <vector>

#include "songs/lhaArchive.h"
#include "songs/songFile.h"
#include "songs/songHead.h"

namespace {

const char songCaps[] = "audio/x-ym";
const GstTypeFindProbability notOurs = GstTypeFindProbability(0);

// The first bytes of a song: MAXIMUM for a tag with its check string, LIKELY for a tag of a
// format that has none, POSSIBLE for one whose check string is missing (the engine refuses such
// a file, and the decoder then says so with the engine's message).
GstTypeFindProbability songHeadProbability(const uint8_t* head, size_t size)
{
    switch (ym::matchSongHead(head, size)) {
    case ym::SongHead::checked:
        return GST_TYPE_FIND_MAXIMUM;
    case ym::SongHead::tagOnly:
        return GST_TYPE_FIND_LIKELY;
    case ym::SongHead::checkMissing:
        return GST_TYPE_FIND_POSSIBLE;
    case ym::SongHead::none:
        break;
    }
    return notOurs;
}

GstTypeFindProbability songProbability(GstTypeFind* tf)
{
    const guint8* head = gst_type_find_peek(tf, 0, ym::songHeadSize);
    if (head)
        return songHeadProbability(head, ym::songHeadSize);
    head = gst_type_find_peek(tf, 0, 4);
    return head ? songHeadProbability(head, 4) : notOurs;
}

// The start of the stream, as much of it as can be peeked up to this many bytes: enough for
// the headers and the first window of unpacked bytes of a member in all but unusual archives.
const guint archivePeek = 256 * 1024;

std::vector<uint8_t> peekStart(GstTypeFind* tf)
{
    guint64 length = gst_type_find_get_length(tf);
    guint want = length > 0 ? guint(std::min<guint64>(length, archivePeek)) : archivePeek;
    // A stream pushed to the type finder holds only what has come so far: try less.
    for (; want >= ym::lhaSignatureSize; want /= 4) {
        if (const guint8* data = gst_type_find_peek(tf, 0, want))
            return std::vector<uint8_t>(data, data + want);
    }
    return {};
}

bool namedAsSong(const std::string& path)
{
    size_t n = path.size();
    return n >= 3 && path[n - 3] == '.' && g_ascii_tolower(path[n - 2]) == 'y' &&
           g_ascii_tolower(path[n - 1]) == 'm';
}

// What unpacking the first bytes of a member from what could be peeked shows.
enum class MemberHead { song, other, unknown };

MemberHead memberHead(const std::vector<uint8_t>& start, ym::ArchiveMember member,
                      GstTypeFindProbability& probability)
{
    // The packed data as far as they were peeked: a member cut there unpacks as far as it goes,
    // and its first bytes are all that is wanted.
    size_t from = member.offset + member.dataOffset;
    if (from >= start.size())
        return MemberHead::unknown;
    member.packedSize = std::min<uint64_t>(member.packedSize, start.size() - from);
    if (member.method == "-lh0-")
        member.unpackedSize = std::min(member.unpackedSize, member.packedSize);
    std::vector<uint8_t> head;
    std::string error;
    ym::unpackMember(start, member, ym::defaultInputLimit,
                     [&](const uint8_t* data, size_t size) {
                         head.insert(head.end(), data, data + std::min(size, ym::songHeadSize - head.size()));
                         return head.size() < ym::songHeadSize;
                     },
                     error);
    if (head.size() < std::min<uint64_t>(member.unpackedSize, ym::songHeadSize))
        return MemberHead::unknown;
    probability = songHeadProbability(head.data(), head.size());
    return probability ? MemberHead::song : MemberHead::other;
}

// An archive the song layer reads, by its first song member: the member's first bytes decide
// as a song's would. Where they cannot be unpacked from what can be peeked, a level-0 -lh5-
// archive (what the engine itself loads) is still claimed by the member's name: LIKELY when it
// ends in ".ym", POSSIBLE otherwise.
GstTypeFindProbability archiveProbability(GstTypeFind* tf)
{
    const guint8* fixed = gst_type_find_peek(tf, 0, ym::lhaSignatureSize);
    if (!fixed || !ym::isLhaArchive(fixed, ym::lhaSignatureSize))
        return notOurs;
    std::vector<uint8_t> start = peekStart(tf);
    std::vector<ym::ArchiveMember> members;
    std::string error;
    ym::listArchive(start, members, error);
    for (const ym::ArchiveMember& m : members) {
        if (m.method == "-lhd-" || !ym::isSupportedMethod(m.method))
            continue;
        GstTypeFindProbability p = notOurs;
        switch (memberHead(start, m, p)) {
        case MemberHead::song:
            return p;
        case MemberHead::other:
            continue;  // a text beside the songs
        case MemberHead::unknown:
            if (m.level == 0 && m.method == "-lh5-" && m.offset == 0)
                return namedAsSong(m.path) ? GST_TYPE_FIND_LIKELY : GST_TYPE_FIND_POSSIBLE;
            return notOurs;
        }
    }
    return notOurs;
}

void findType(GstTypeFind* tf, gpointer)
{
    GstTypeFindProbability p = songProbability(tf);
    if (!p)
        p = archiveProbability(tf);
    if (p)
        gst_type_find_suggest_empty_simple(tf, p, songCaps);
}

} // namespace

gboolean ymTypeFindRegister(GstPlugin* plugin)
{
    GstCaps* caps = gst_caps_new_empty_simple(songCaps);
    gboolean ok = gst_type_find_register(plugin, "audio/x-ym", GST_RANK_PRIMARY, findType,
                                         "ym,lzh,lha", caps, nullptr, nullptr);
    gst_caps_unref(caps);
    return ok;
}

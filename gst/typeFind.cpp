#include "typeFind.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "formats/fieldReaders.h"
#include "formats/songTags.h"
#include "lh5/Lh5Depacker.h"
#include "lh5/lhaHeader.h"

namespace {

const char songCaps[] = "audio/x-ym";
const GstTypeFindProbability notOurs = GstTypeFindProbability(0);
// The tag and the check string after it.
const guint songHeadSize = 4 + sizeof ym::checkString;

// The first size bytes of a file as a song: MAXIMUM for a tag with its check string, LIKELY for
// a tag that has none, POSSIBLE for one whose check string is missing (the engine refuses such
// a file, and the decoder then says so with the engine's message).
GstTypeFindProbability songHeadProbability(const guint8* head, guint size)
{
    if (size < 4)
        return notOurs;
    ymu32 tag = ym::peekBe32(head);
    if (std::find(std::begin(ym::songTags), std::end(ym::songTags), tag) == std::end(ym::songTags))
        return notOurs;
    if (!ym::tagHasCheckString(tag))
        return GST_TYPE_FIND_LIKELY;
    bool checked = size >= songHeadSize &&
                   std::memcmp(head + 4, ym::checkString, sizeof ym::checkString) == 0;
    return checked ? GST_TYPE_FIND_MAXIMUM : GST_TYPE_FIND_POSSIBLE;
}

GstTypeFindProbability songProbability(GstTypeFind* tf)
{
    const guint8* head = gst_type_find_peek(tf, 0, songHeadSize);
    if (head)
        return songHeadProbability(head, songHeadSize);
    head = gst_type_find_peek(tf, 0, 4);
    return head ? songHeadProbability(head, 4) : notOurs;
}

bool namedAsSong(const ym::LhaHeader& h)
{
    size_t n = h.nameLength;
    return n >= 3 && h.name[n - 3] == '.' && g_ascii_tolower(h.name[n - 2]) == 'y' &&
           g_ascii_tolower(h.name[n - 1]) == 'm';
}

// The first bytes of the member are unpacked from at most this many packed ones: a block's
// code tables and the first symbols fit well within them.
const guint packedPeek = 4096;

// An archive as the engine loads one (a level-0 header, its first member packed with -lh5-).
// The member's first bytes decide as a song's would; where they cannot be unpacked from what
// can be peeked, its name does: LIKELY when it ends in ".ym", POSSIBLE otherwise.
GstTypeFindProbability archiveProbability(GstTypeFind* tf)
{
    const guint8* fixed = gst_type_find_peek(tf, 0, ym::lhaFixedHeaderSize);
    if (!fixed || !ym::startsLhaMember(fixed, ym::lhaFixedHeaderSize, "-lh5-"))
        return notOurs;
    // A level-0 header ends by byte s + 2, s its first byte.
    guint size = guint(fixed[0]) + 2;
    const guint8* whole = gst_type_find_peek(tf, 0, size);
    ym::LhaHeader header;
    if (!whole || ym::readLhaHeader(whole, size, 0, header) != ym::LhaRead::ok)
        return notOurs;
    GstTypeFindProbability byName = namedAsSong(header) ? GST_TYPE_FIND_LIKELY : GST_TYPE_FIND_POSSIBLE;

    guint want = std::min<guint>(header.packedSize, packedPeek);
    guint headSize = std::min<guint>(header.unpackedSize, songHeadSize);
    const guint8* packed = want ? gst_type_find_peek(tf, header.dataOffset, want) : nullptr;
    if (!packed || headSize < 4)
        return byName;
    auto depacker = std::make_unique<ym::Lh5Depacker>();
    depacker->start(packed, yms32(want));
    const ymu8* head = depacker->nextChunk(yms32(headSize));
    return head ? songHeadProbability(head, headSize) : byName;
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
    gboolean ok = gst_type_find_register(plugin, "audio/x-ym", GST_RANK_PRIMARY, findType, "ym,lzh",
                                         caps, nullptr, nullptr);
    gst_caps_unref(caps);
    return ok;
}

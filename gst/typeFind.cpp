#include "typeFind.h"

#include <cstring>

#include "formats/fieldReaders.h"
#include "formats/songTags.h"
#include "lh5/lhaHeader.h"

namespace {

const char songCaps[] = "audio/x-ym";

// A song's tag at offset 0: MAXIMUM with its check string after it, LIKELY for a tag that has
// none, POSSIBLE for one whose check string is missing (the engine refuses such a file, and
// the decoder then says so with the engine's message).
GstTypeFindProbability songProbability(GstTypeFind* tf)
{
    const guint8* head = gst_type_find_peek(tf, 0, 4);
    if (!head)
        return GstTypeFindProbability(0);
    ymu32 tag = ym::peekBe32(head);
    for (ymu32 known : ym::songTags) {
        if (tag != known)
            continue;
        if (!ym::tagHasCheckString(tag))
            return GST_TYPE_FIND_LIKELY;
        const guint8* check = gst_type_find_peek(tf, 4, sizeof ym::checkString);
        return check && std::memcmp(check, ym::checkString, sizeof ym::checkString) == 0
                   ? GST_TYPE_FIND_MAXIMUM
                   : GST_TYPE_FIND_POSSIBLE;
    }
    return GstTypeFindProbability(0);
}

bool namedAsSong(const ym::LhaHeader& h)
{
    size_t n = h.nameLength;
    return n >= 3 && h.name[n - 3] == '.' && g_ascii_tolower(h.name[n - 2]) == 'y' &&
           g_ascii_tolower(h.name[n - 1]) == 'm';
}

// An archive as the engine loads one (a level-0 header, its first member packed with -lh5-):
// LIKELY when the member is named as a song ("*.ym"), POSSIBLE otherwise.
GstTypeFindProbability archiveProbability(GstTypeFind* tf)
{
    const guint8* fixed = gst_type_find_peek(tf, 0, ym::lhaFixedHeaderSize);
    if (!fixed || !ym::startsLhaMember(fixed, ym::lhaFixedHeaderSize, "-lh5-"))
        return GstTypeFindProbability(0);
    // A level-0 header ends by byte s + 2, s its first byte.
    guint size = guint(fixed[0]) + 2;
    const guint8* whole = gst_type_find_peek(tf, 0, size);
    ym::LhaHeader header;
    if (!whole || ym::readLhaHeader(whole, size, 0, header) != ym::LhaRead::ok)
        return GstTypeFindProbability(0);
    return namedAsSong(header) ? GST_TYPE_FIND_LIKELY : GST_TYPE_FIND_POSSIBLE;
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

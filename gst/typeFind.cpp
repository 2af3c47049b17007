#include "typeFind.h"

#include <cstring>

namespace {

const char songCaps[] = "audio/x-ym";

struct Tag {
    const char* text;
    // The tag is followed by the check string "TuRbInE!".
    bool checked;
};

// The nine tags the engine tells apart (it refuses "YM4!" with a message of its own).
const Tag tags[] = {
    {"YM2!", false}, {"YM3!", false}, {"YM3b", false}, {"YM4!", false}, {"YM5!", true},
    {"YM6!", true},  {"MIX1", true},  {"YMT1", true},  {"YMT2", true},
};
const char checkString[] = "TuRbInE!";

// A song's tag: MAXIMUM with its check string, LIKELY for a tag that has none, POSSIBLE for
// one whose check string is missing (the engine refuses such a file, with its message).
GstTypeFindProbability songProbability(GstTypeFind* tf)
{
    const guint8* head = gst_type_find_peek(tf, 0, 4);
    if (!head)
        return GstTypeFindProbability(0);
    for (const Tag& tag : tags) {
        if (std::memcmp(head, tag.text, 4) != 0)
            continue;
        if (!tag.checked)
            return GST_TYPE_FIND_LIKELY;
        const guint8* check = gst_type_find_peek(tf, 4, 8);
        return check && std::memcmp(check, checkString, 8) == 0 ? GST_TYPE_FIND_MAXIMUM
                                                                : GST_TYPE_FIND_POSSIBLE;
    }
    return GstTypeFindProbability(0);
}

// A level-0 archive whose first member is packed with -lh5-: LIKELY when the member is named
// as a song ("*.ym"), POSSIBLE otherwise.
GstTypeFindProbability archiveProbability(GstTypeFind* tf)
{
    const guint nameOffset = 22;
    const guint8* header = gst_type_find_peek(tf, 0, nameOffset);
    if (!header || header[0] == 0 || std::memcmp(header + 2, "-lh5-", 5) != 0 || header[20] != 0)
        return GstTypeFindProbability(0);
    guint nameLength = header[21];
    const guint8* name = gst_type_find_peek(tf, nameOffset, nameLength);
    if (name && nameLength >= 3 && name[nameLength - 3] == '.' &&
        g_ascii_tolower(name[nameLength - 2]) == 'y' && g_ascii_tolower(name[nameLength - 1]) == 'm')
        return GST_TYPE_FIND_LIKELY;
    return GST_TYPE_FIND_POSSIBLE;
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

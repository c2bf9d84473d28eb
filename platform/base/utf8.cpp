/*
 * Encodes code points as UTF-8, counts and finds characters by skipping continuation bytes, and
 * caps the marks one character carries. PvHasOverlongCluster and PvLimitClusters share one walk,
 * keptClusters, which decodes with the library's U8_NEXT, asks PvContinuesCluster about each code
 * point and hands over the byte ranges to keep. The first only wants to know whether any mark was
 * left out; the second joins the ranges.
 */
#include "platform/base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>

int PvEncodeUtf8(uint32_t cp, char out[4])
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    // Surrogates all lie past U+07FF, so they are tested only here, and get 0 with nothing
    // written.
    if (cp >= 0xD800 && cp < 0xE000) return 0;
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp > 0x10FFFF) return 0;
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

bool PvAppendUtf8(std::string& s, uint32_t cp)
{
    char buf[4];
    const int n = PvEncodeUtf8(cp, buf);
    s.append(buf, size_t(n));
    return n > 0;
}

int PvUtf8CharCount(const char* p, size_t n)
{
    int k = 0;
    for (size_t i = 0; i < n; ++i) k += !PvIsUtf8Cont(p[i]);
    return k;
}

int PvUtf8ByteOffset(const char* p, int nChar)
{
    int i = 0;
    // The loop ends at the NUL, so an nChar past the last character yields the text's byte length.
    for (int n = 0; p[i]; ++i) {
        if (!PvIsUtf8Cont(p[i])) {
            if (n == nChar) return i;
            ++n;
        }
    }
    return i;
}

bool PvContinuesCluster(uint32_t cp)
{
    if (cp < 0x300) return false;  // the first combining mark
    const int kind = u_getIntPropertyValue(UChar32(cp), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_EXTEND || kind == U_GCB_SPACING_MARK || kind == U_GCB_ZWJ;
}

bool PvIsNonspacingMark(uint32_t cp)
{
    if (cp < 0x300) return false;
    const int8_t type = u_charType(UChar32(cp));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

namespace {

// Calls keep(from, to) for each piece of the text to keep, in order; answers whether marks were
// left out. Text of no character past U+02FF has no marks and is kept whole at once.
template <class Keep> bool keptClusters(std::string_view text, Keep&& keep)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t n = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    bool any = false;
    for (int32_t i = 0; i < n && !any; ++i) any = s[i] >= 0xCC;  // U+0300 and up start at 0xCC
    // Each mark takes at least two bytes, so a text under kMaxClusterMarks bytes cannot carry too
    // many and is kept whole too.
    if (!any || n < int32_t(kMaxClusterMarks)) {
        keep(0, text.size());
        return false;
    }
    bool dropped = false;
    size_t marks = 0, from = 0;
    for (int32_t i = 0; i < n;) {
        const int32_t at = i;
        UChar32 cp;
        U8_NEXT(s, i, n, cp);
        // A base character or a bad byte (cp below 0) starts the count over.
        if (cp < 0 || !PvContinuesCluster(uint32_t(cp))) {
            marks = 0;
        } else if (++marks > kMaxClusterMarks) {
            // With 32 marks after one letter, the 31st closes the kept piece before it and the
            // 32nd finds from equal to at, so both are skipped and keeping resumes after them.
            if (from < size_t(at)) keep(from, size_t(at));
            from = size_t(i);
            dropped = true;
        }
    }
    if (from < text.size()) keep(from, text.size());
    return dropped;
}

}  // namespace

bool PvHasOverlongCluster(std::string_view text)
{
    return keptClusters(text, [](size_t, size_t) {});
}

std::string PvLimitClusters(std::string_view text)
{
    std::string kept;
    keptClusters(text, [&](size_t from, size_t to) { kept.append(text.substr(from, to - from)); });
    return kept;
}

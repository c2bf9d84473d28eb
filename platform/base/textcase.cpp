#include "platform/base/textcase.h"
#include "platform/base/utf8.h"

#include <algorithm>
#include <cstdint>

#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace {

// Code point of a two-byte UTF-8 sequence, or -1.
int decode2(unsigned char b0, unsigned char b1)
{
    if ((b0 & 0xE0) != 0xC0 || !PvIsUtf8Cont(b1)) return -1;
    return ((b0 & 0x1F) << 6) | (b1 & 0x3F);
}

void encode2(int cp, char* out)
{
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
}

int upperCodePoint(int cp)
{
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    if (cp == 0xFF) return 0x178;
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp : cp - 1;
    return cp;
}

int lowerCodePoint(int cp)
{
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp == 0x178) return 0xFF;
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    return cp;
}

template <typename Ascii, typename Wide> void mapInPlace(char* s, size_t n, Ascii ascii, Wide wide)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            s[i] = ascii(s[i]);
            continue;
        }
        if (i + 1 < n) {
            int cp = decode2(c, (unsigned char)s[i + 1]);
            if (cp >= 0) {
                int mapped = wide(cp);
                if (mapped != cp && mapped >= 0x80 && mapped < 0x800) encode2(mapped, s + i);
                ++i;
            }
        }
    }
}

}  // namespace

void PvUpperCaseInPlace(char* text, size_t length) { mapInPlace(text, length, PvUpperAscii, upperCodePoint); }

void PvLowerCaseInPlace(char* text, size_t length) { mapInPlace(text, length, PvLowerAscii, lowerCodePoint); }

std::string PvUpperCase(std::string_view text)
{
    std::string s(text);
    PvUpperCaseInPlace(s.data(), s.size());
    return s;
}

std::string PvLowerCase(std::string_view text)
{
    std::string s(text);
    PvLowerCaseInPlace(s.data(), s.size());
    return s;
}

int PvCompareNoCase(std::string_view a, std::string_view b)
{
    int r = PvUpperCase(a).compare(PvUpperCase(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// Base letters of U+00C0..U+017F for the primary ordering key; "" keeps the character itself.
// clang-format off
const char* const kBaseLetters[0x180 - 0xC0] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // U+00C0
    "D", "N", "O", "O", "O", "O", "O", "", "O", "U", "U", "U", "U", "Y", "TH", "SS",  // U+00D0
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // U+00E0
    "D", "N", "O", "O", "O", "O", "O", "", "O", "U", "U", "U", "U", "Y", "TH", "Y",  // U+00F0
    "A", "A", "A", "A", "A", "A", "C", "C", "C", "C", "C", "C", "C", "C", "D", "D",  // U+0100
    "D", "D", "E", "E", "E", "E", "E", "E", "E", "E", "E", "E", "G", "G", "G", "G",  // U+0110
    "G", "G", "G", "G", "H", "H", "H", "H", "I", "I", "I", "I", "I", "I", "I", "I",  // U+0120
    "I", "I", "IJ", "IJ", "J", "J", "K", "K", "K", "L", "L", "L", "L", "L", "L", "L",  // U+0130
    "L", "L", "L", "N", "N", "N", "N", "N", "N", "N", "N", "N", "O", "O", "O", "O",  // U+0140
    "O", "O", "OE", "OE", "R", "R", "R", "R", "R", "R", "S", "S", "S", "S", "S", "S",  // U+0150
    "S", "S", "T", "T", "T", "T", "T", "T", "U", "U", "U", "U", "U", "U", "U", "U",  // U+0160
    "U", "U", "U", "U", "W", "W", "Y", "Y", "Y", "Z", "Z", "Z", "Z", "Z", "Z", "S",  // U+0170
};
// clang-format on

// Next code point of a UTF-8 text; a byte that starts no valid sequence stands for itself
// (as U+DC00 + byte, outside every real letter) so that broken text still orders stably.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    unsigned char c = (unsigned char)s[i];
    int len = c < 0x80                   ? 1
              : (c >= 0xC2 && c <= 0xDF) ? 2
              : (c >= 0xE0 && c <= 0xEF) ? 3
              : (c >= 0xF0 && c <= 0xF4) ? 4
                                         : 0;
    if (len == 1) {
        ++i;
        return c;
    }
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xDC00 + c;
    }
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char t = (unsigned char)s[i + k];
        if (!PvIsUtf8Cont(t)) {
            ++i;
            return 0xDC00 + c;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xDC00 + c;
    }
    i += len;
    return cp;
}

// Appends the primary key of one code point: its base letter(s), upper-cased.
void appendPrimary(char32_t cp, std::u32string& out)
{
    if (cp < 0x80) {
        out.push_back((char32_t)(unsigned char)PvUpperAscii((char)cp));
        return;
    }
    if (cp >= 0xC0 && cp < 0x180 && *kBaseLetters[cp - 0xC0]) {
        for (const char* p = kBaseLetters[cp - 0xC0]; *p; ++p) out.push_back((char32_t)*p);
        return;
    }
    out.push_back((char32_t)upperCodePoint((int)cp));
}

std::u32string primaryKey(std::string_view s)
{
    std::u32string key;
    key.reserve(s.size());
    for (size_t i = 0; i < s.size();) appendPrimary(nextCodePoint(s, i), key);
    return key;
}

// Secondary key: the upper-cased code points, so accents order after their plain letter.
std::u32string secondaryKey(std::string_view s)
{
    std::u32string key;
    key.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = nextCodePoint(s, i);
        key.push_back(cp < 0x80 ? (char32_t)(unsigned char)PvUpperAscii((char)cp) : (char32_t)upperCodePoint((int)cp));
    }
    return key;
}

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

}  // namespace

int PvLegacyCollateNoCase(std::string_view a, std::string_view b)
{
    if (int r = sign(primaryKey(a).compare(primaryKey(b)))) return r;
    return sign(secondaryKey(a).compare(secondaryKey(b)));
}

namespace {

// One collator per thread: a collator's state is not shared between threads. Null when the
// library's data cannot be loaded; the legacy rule then stands in rather than failing.
UCollator* rootCollator()
{
    struct Holder {
        UCollator* collator = nullptr;
        Holder()
        {
            UErrorCode status = U_ZERO_ERROR;
            collator = ucol_open("", &status);
            if (U_FAILURE(status)) {
                ucol_close(collator);
                collator = nullptr;
                return;
            }
            ucol_setStrength(collator, UCOL_PRIMARY);
        }
        ~Holder() { ucol_close(collator); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };
    thread_local Holder holder;
    return holder.collator;
}

// The legacy rule's key, where the collation library cannot be loaded: code points as three
// big-endian bytes each keep the order of the keys compared above; the zero triple after the
// primary part sorts a shorter primary first.
std::string legacyKey(std::string_view text)
{
    std::string out;
    auto append = [&out](const std::u32string& key) {
        for (char32_t cp : key) {
            out.push_back(char((cp >> 16) & 0xFF));
            out.push_back(char((cp >> 8) & 0xFF));
            out.push_back(char(cp & 0xFF));
        }
    };
    const std::u32string primary = primaryKey(text);
    out.reserve(primary.size() * 6 + 3);
    append(primary);
    out.append(3, '\0');
    append(secondaryKey(text));
    return out;
}

// The primary sort key without its closing zero byte; invalid UTF-8 reads as U+FFFD.
std::string rootKey(UCollator* collator, std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharIterator it;
    uiter_setUTF8(&it, text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX)));
    std::string key;
    uint32_t state[2] = {0, 0};
    char buffer[256];
    for (;;) {
        const int32_t n = ucol_nextSortKeyPart(collator, &it, state, reinterpret_cast<uint8_t*>(buffer),
                                               int32_t(sizeof buffer), &status);
        if (U_FAILURE(status) || n <= 0) break;
        key.append(buffer, size_t(n));
        if (n < int32_t(sizeof buffer)) break;
    }
    while (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

}  // namespace

int PvCollateNoCase(std::string_view a, std::string_view b)
{
    UCollator* collator = rootCollator();
    if (!collator) return PvLegacyCollateNoCase(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator, a.data(), int32_t(std::min<size_t>(a.size(), INT32_MAX)),
                                                b.data(), int32_t(std::min<size_t>(b.size(), INT32_MAX)), &status);
    if (U_FAILURE(status)) return sign(rootKey(collator, a).compare(rootKey(collator, b)));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string PvCollationKeyNoCase(std::string_view text)
{
    if (UCollator* collator = rootCollator()) return rootKey(collator, text);
    return legacyKey(text);
}

int PvCollatePrefixNoCase(std::string_view text, std::string_view prefix)
{
    // Primary keys are sequences of letter weights, so a text starting with the prefix has a
    // key starting with the prefix's key, and cutting keys keeps their order.
    const std::string prefixKey = PvCollationKeyNoCase(prefix);
    const std::string textKey = PvCollationKeyNoCase(text);
    return sign(std::string_view(textKey).substr(0, prefixKey.size()).compare(prefixKey));
}

std::string PvWithoutNameMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\'' && c != '-') out.push_back(c);
    return out;
}

std::string PvRankKey(std::string_view text) { return PvCollationKeyNoCase(PvWithoutNameMarks(text)); }

int PvCompareInOrder(PvTextOrder order, std::string_view a, std::string_view b)
{
    if (order == PvTextOrder::Collated) return PvCollateNoCase(PvWithoutNameMarks(a), PvWithoutNameMarks(b));
    if (order == PvTextOrder::CollatedWithMarks) return PvCollateNoCase(a, b);
    return sign(PvUpperCase(a).compare(PvUpperCase(b)));
}

int PvComparePrefixInOrder(PvTextOrder order, std::string_view text, std::string_view prefix)
{
    if (order == PvTextOrder::Collated)
        return PvCollatePrefixNoCase(PvWithoutNameMarks(text), PvWithoutNameMarks(prefix));
    if (order == PvTextOrder::CollatedWithMarks) return PvCollatePrefixNoCase(text, prefix);
    const std::string upper = PvUpperCase(text), upperPrefix = PvUpperCase(prefix);
    return sign(std::string_view(upper).substr(0, upperPrefix.size()).compare(upperPrefix));
}

/*
 * Converts between the UTF-8 in CString and UTF-32 strings, so that each element is one whole
 * character.
 */
#pragma once
// UTF-8 text as whole characters for the widgets that count positions in characters.

#include "platform/base/CString.h"
#include "platform/base/utf8.h"
#include "platform/gdi/fonts.h"

#include <string>

namespace gxb {

inline std::u32string ToChars(const CString& s)
{
    std::u32string out;
    const char* p = s.GetString();
    const int n = s.GetLength();
    out.reserve(size_t(n));
    for (int i = 0; i < n;) {
        uint32_t cp = 0;
        // DecodeUtf8 answers the bytes it consumed, and the loop advances by that count, so each
        // decoded sequence becomes exactly one char32_t.
        i += pvgdi::DecodeUtf8(p, n, i, cp);
        out.push_back(char32_t(cp));
    }
    return out;
}

inline CString FromChars(const std::u32string& s)
{
    std::string out;
    out.reserve(s.size());
    // Each code point is appended as its UTF-8 bytes. The reserve covers only the all-ASCII case;
    // longer output simply grows.
    for (char32_t ch : s) PvAppendUtf8(out, uint32_t(ch));
    return CString(std::move(out));
}

inline CString FromChar(UINT ch) { return FromChars(std::u32string(1, char32_t(ch))); }

inline bool IsDigit(char32_t ch) { return ch >= '0' && ch <= '9'; }

}  // namespace gxb

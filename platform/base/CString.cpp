/*
 * Implements CString's out-of-line members over its single std::string, plus the %1..%9 resource
 * formatting helpers. Most index and count arguments are clamped into the text rather than
 * rejected, and null C-string arguments are read as empty text, so most calls give a shorter
 * result instead of failing. Case changes and no-case comparisons go to the Pv helpers, while
 * reversal walks the UTF-8 sequences itself. AfxFormatString1 and AfxFormatString2 load a resource
 * with LoadString and hand it to AfxFormatStrings, which does the substitution.
 */
#include "platform/base/CString.h"

#include "platform/base/stringtable.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Default set for TrimLeft() and TrimRight(): the ASCII whitespace bytes only, so whitespace
// encoded in several UTF-8 bytes is kept.
const char kWhiteSpace[] = " \t\n\r\v\f";

// Pins n into 0..size, so the result can go to substr, insert or erase without throwing
// out_of_range; e.g. clampIndex(-3, 5) is 0 and clampIndex(9, 5) is 5.
int clampIndex(int n, int size) { return n < 0 ? 0 : (n > size ? size : n); }

}  // namespace

// Copies exactly nLength bytes, zero bytes included, so pch need not be terminated; a null pointer
// or a non-positive length leaves the string empty.
CString::CString(LPCTSTR pch, int nLength)
{
    if (pch && nLength > 0) m_str.assign(pch, size_t(nLength));
}

TCHAR CString::GetAt(int nIndex) const
{
    // The assertion admits nIndex == GetLength(), the terminator's place, and the check below
    // returns 0 for it as for any other index outside the text.
    ASSERT(nIndex >= 0 && nIndex <= GetLength());
    if (nIndex < 0 || nIndex >= GetLength()) return 0;
    return m_str[size_t(nIndex)];
}

void CString::SetAt(int nIndex, TCHAR ch)
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    // Writes outside the text are dropped, so SetAt never changes the length.
    if (nIndex >= 0 && nIndex < GetLength()) m_str[size_t(nIndex)] = ch;
}

int CString::Compare(LPCTSTR psz) const
{
    // strcmp reads both sides only up to their first zero byte, and its result is folded to -1, 0
    // or 1 so callers can test for exact values.
    int r = std::strcmp(m_str.c_str(), psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCTSTR psz) const { return PvCompareNoCase(m_str, psz ? psz : ""); }

int CString::CollateNoCase(LPCTSTR psz) const { return PvCollateNoCase(m_str, psz ? psz : ""); }

// Passing the whole length as the count takes everything from nFirst on; the two-argument form
// cuts it to what remains.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    int first = clampIndex(nFirst, GetLength());
    // The count is capped at what remains after first; e.g. "hello".Mid(3, 10) gives first 3 and
    // count min(10, 2) = 2, so "lo", and a negative nFirst starts at 0.
    int count = nCount < 0 ? 0 : std::min(nCount, GetLength() - first);
    return CString(m_str.substr(size_t(first), size_t(count)));
}

CString CString::Left(int nCount) const { return CString(m_str.substr(0, size_t(clampIndex(nCount, GetLength())))); }

CString CString::Right(int nCount) const
{
    // With n clamped, m_str.size() - n cannot wrap; e.g. "hello".Right(2) starts at 3 giving "lo",
    // and Right(9) returns the whole string.
    int n = clampIndex(nCount, GetLength());
    return CString(m_str.substr(m_str.size() - size_t(n)));
}

CString CString::SpanIncluding(LPCTSTR pszCharSet) const
{
    // strspn counts the leading bytes found in the set, stopping at m_str's first zero byte; a
    // null set matches nothing, so the result is empty.
    size_t n = std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(LPCTSTR pszCharSet) const
{
    // strcspn counts the leading bytes not in the set; a null set stops nothing, so the result
    // runs to the end of the text or its first zero byte.
    size_t n = std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString& CString::MakeUpper()
{
    PvUpperCaseInPlace(m_str.data(), m_str.size());
    return *this;
}

CString& CString::MakeLower()
{
    PvLowerCaseInPlace(m_str.data(), m_str.size());
    return *this;
}

CString& CString::MakeReverse()
{
    // Reverse by characters so that multi-byte sequences stay intact.
    std::vector<std::string_view> chars;
    // Splits the text into character slices: a byte of 0xC0 or above starts a sequence that takes
    // the continuation bytes after it, and any other byte stands alone.
    for (size_t i = 0; i < m_str.size();) {
        size_t len = 1;
        unsigned char c = (unsigned char)m_str[i];
        if (c >= 0xC0) {
            while (i + len < m_str.size() && PvIsUtf8Cont(m_str[i + len])) ++len;
        }
        // The views point into m_str, which stays untouched until the reversed copy replaces it at
        // the end.
        chars.emplace_back(m_str.data() + i, len);
        i += len;
    }
    std::string out;
    out.reserve(m_str.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    m_str = std::move(out);
    return *this;
}

int CString::Replace(TCHAR chOld, TCHAR chNew)
{
    // Compares single bytes, so only single-byte characters can be replaced; returns how many
    // bytes were changed.
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
    // An empty pattern is refused: find would match it at pos every time and pos would never
    // advance.
    if (!pszOld || !*pszOld) return 0;
    std::string_view oldText(pszOld);
    std::string_view newText(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    // Matches are found left to right without overlap, and the search resumes after each match, so
    // inserted text is never searched again; e.g. "aaa" with "aa" replaced by "b" matches once at
    // 0 and gives "ba".
    for (;;) {
        size_t hit = m_str.find(oldText, pos);
        if (hit == std::string::npos) break;
        out.append(m_str, pos, hit - pos);
        out += newText;
        pos = hit + oldText.size();
        ++n;
    }
    // Without a match out is discarded and m_str is left as it was.
    if (n) {
        out.append(m_str, pos, std::string::npos);
        m_str = std::move(out);
    }
    return n;
}

int CString::Remove(TCHAR ch)
{
    size_t before = m_str.size();
    // Erase-remove keeps the order of the remaining bytes; the return is how many were removed.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return int(before - m_str.size());
}

int CString::Insert(int nIndex, TCHAR ch)
{
    // The index is clamped, so positions past the end append and negative ones prepend; the new
    // length is returned.
    m_str.insert(size_t(clampIndex(nIndex, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR psz)
{
    if (psz) m_str.insert(size_t(clampIndex(nIndex, GetLength())), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int first = clampIndex(nIndex, GetLength());
    // The count is capped at the bytes after first; e.g. "hello".Delete(3, 5) erases 2 bytes and
    // returns 3. A count of zero or less changes nothing.
    if (nCount > 0) m_str.erase(size_t(first), size_t(std::min(nCount, GetLength() - first)));
    return GetLength();
}

void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
    // A null format clears the string rather than reaching vsnprintf.
    if (!pszFormat) {
        m_str.clear();
        return;
    }
    va_list copy;
    // The measuring vsnprintf call consumes the va_list it gets, so it works on a copy and args
    // stays usable for the writing call.
    va_copy(copy, args);
    // With a null buffer and size 0 vsnprintf writes nothing and returns the length the output
    // needs; a negative value is an encoding error and clears the string.
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // One extra byte takes the terminator vsnprintf writes, and resize then drops it; e.g.
    // Format("%d", 42) sizes the buffer at 3 and leaves length 2.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), pszFormat, args);
    out.resize(size_t(n));
    m_str = std::move(out);
}

void CString::Format(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCTSTR pszFormat, ...)
{
    // Formatting into a separate CString keeps the existing text when the format is null or fails,
    // since FormatV clears only tail.
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }

CString& CString::TrimLeft(TCHAR chTarget)
{
    size_t n = 0;
    while (n < m_str.size() && m_str[n] == chTarget) ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(LPCTSTR pszTargets)
{
    // find_first_not_of returns npos when every byte is a target, and then the whole text goes; a
    // null set removes nothing.
    size_t n = m_str.find_first_not_of(pszTargets ? pszTargets : "");
    m_str.erase(0, n == std::string::npos ? m_str.size() : n);
    return *this;
}

CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimRight(TCHAR chTarget)
{
    size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == chTarget) --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(LPCTSTR pszTargets)
{
    // npos from find_last_not_of means every byte is a target, giving length 0; otherwise the last
    // kept byte is at n, so the length is n + 1.
    size_t n = m_str.find_last_not_of(pszTargets ? pszTargets : "");
    m_str.resize(n == std::string::npos ? 0 : n + 1);
    return *this;
}

int CString::Find(TCHAR ch, int nStart) const
{
    // nStart must name a byte of the text; a start at the end or beyond finds nothing.
    if (nStart < 0 || nStart >= GetLength()) return -1;
    size_t pos = m_str.find(ch, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    // Unlike the character form, nStart may equal the length, so an empty substring is found
    // there; e.g. Find("", 5) on a five-byte string returns 5.
    if (!pszSub || nStart < 0 || nStart > GetLength()) return -1;
    size_t pos = m_str.find(pszSub, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(TCHAR ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::FindOneOf(LPCTSTR pszCharSet) const
{
    // An empty or null set has nothing to find and returns -1 at once.
    if (!pszCharSet || !*pszCharSet) return -1;
    size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::string::npos ? -1 : int(pos);
}

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    // Grows with zero bytes to at least nMinBufLength and never shrinks; std::string keeps a zero
    // after its last byte, which gives the room for the terminator.
    if (nMinBufLength > GetLength()) m_str.resize(size_t(nMinBufLength));
    return m_str.data();
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    // Unlike GetBuffer this also shrinks: the length becomes exactly nNewLength, with negative
    // values meaning 0.
    m_str.resize(size_t(nNewLength < 0 ? 0 : nNewLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // With -1 the length runs to the first zero byte, bounded by the current size; e.g.
    // GetBuffer(16), writing "abc" and its terminator, then ReleaseBuffer() leaves length 3.
    if (nNewLength < 0) nNewLength = int(strnlen(m_str.c_str(), m_str.size()));
    // The new length is capped at the current one, so ReleaseBuffer can cut the text but never
    // lengthen it.
    m_str.resize(size_t(std::min(nNewLength, GetLength())));
}

BOOL CString::LoadString(UINT nID)
{
    CString text;
    // The resource is loaded into a temporary first, so on failure *this keeps its text.
    if (!AfxLoadStringResource(nID, text)) return FALSE;
    *this = std::move(text);
    return TRUE;
}

void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    std::string out;
    // One pass: "%" followed by 1 to 9 is a placeholder, and any other "%" is copied as it is
    // while the byte after it is handled normally.
    for (const char* p = lpszFormat ? lpszFormat : ""; *p; ++p) {
        if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
            // Placeholder %k takes rglpsz[k-1]; one beyond nString or with a null entry is
            // dropped. Only one digit is read, so "%12" is %1 followed by a literal 2.
            int i = p[1] - '1';
            if (i < nString && rglpsz[i]) out += rglpsz[i];
            ++p;
        } else {
            out += *p;
        }
    }
    rString = CString(std::move(out));
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    CString format;
    // LoadString's result is not checked; when the resource is missing, format stays empty and so
    // does rString.
    format.LoadString(nIDS);
    AfxFormatStrings(rString, format, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString format;
    format.LoadString(nIDS);
    LPCTSTR args[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, format, args, 2);
}

/*
 * Declares CString around one std::string, with construction, assignment, concatenation and access
 * inline and the rest defined in CString.cpp. Null LPCTSTR arguments are read as empty text
 * throughout, and the implicit LPCTSTR and TCHAR constructors let C strings and single characters
 * mix with CString in operator+ and the comparisons. The free comparison operators and the
 * std::hash specialization let CString serve as a key in standard containers, and the Afx helpers
 * at the end fill %1..%9 placeholders in loaded resources.
 */
#pragma once
// The framework's string: a value type over UTF-8 bytes. Lengths and indexes are byte counts;
// case changes work on whole UTF-8 characters (see textcase.h).

#include "platform/base/pvdefs.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // A null pointer gives an empty string.
    CString(LPCTSTR psz) : m_str(psz ? psz : "") {}
    CString(LPCTSTR pch, int nLength);
    // A repeat count of zero or less gives an empty string.
    CString(TCHAR ch, int nRepeat = 1) : m_str(nRepeat > 0 ? size_t(nRepeat) : 0, ch) {}
    // Explicit, so a std::string or std::string_view becomes a CString only where the conversion
    // is written out.
    explicit CString(std::string s) : m_str(std::move(s)) {}
    explicit CString(std::string_view s) : m_str(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCTSTR psz)
    {
        m_str = psz ? psz : "";
        return *this;
    }
    CString& operator=(TCHAR ch)
    {
        m_str.assign(1, ch);
        return *this;
    }
    // Replaces the text with nLength characters from pch, in the room the string has.
    void SetString(LPCTSTR pch, int nLength)
    {
        // Zero bytes within the first nLength are copied too; a null pointer or non-positive
        // length empties the string.
        if (pch && nLength > 0)
            m_str.assign(pch, size_t(nLength));
        else
            m_str.clear();
    }

    // Length and access
    int GetLength() const { return int(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    TCHAR GetAt(int nIndex) const;
    // Goes through GetAt, so its bounds check applies to reads by index as well.
    TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, TCHAR ch);
    // The pointer comes from c_str and stays valid only until the next change to the string.
    operator LPCTSTR() const { return m_str.c_str(); }
    LPCTSTR GetString() const { return m_str.c_str(); }
    // str() and view() expose m_str without copying; a view is invalidated by the same changes as
    // the LPCTSTR pointer.
    const std::string& str() const { return m_str; }
    std::string_view view() const { return m_str; }

    // Concatenation
    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(LPCTSTR psz)
    {
        if (psz) m_str += psz;
        return *this;
    }
    CString& operator+=(TCHAR ch)
    {
        m_str += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, LPCTSTR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    // A null left operand gives a copy of b alone.
    friend CString operator+(LPCTSTR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, TCHAR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(TCHAR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    // Comparison
    int Compare(LPCTSTR psz) const;
    int CompareNoCase(LPCTSTR psz) const;
    // Collate is the plain byte-order Compare, while CollateNoCase has its own helper.
    int Collate(LPCTSTR psz) const { return Compare(psz); }
    int CollateNoCase(LPCTSTR psz) const;

    // Extraction
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCTSTR pszCharSet) const;
    CString SpanExcluding(LPCTSTR pszCharSet) const;

    // Changes
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
    int Remove(TCHAR ch);
    int Insert(int nIndex, TCHAR ch);
    int Insert(int nIndex, LPCTSTR psz);
    int Delete(int nIndex, int nCount = 1);
    void Format(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR pszFormat, va_list args);
    CString& TrimLeft();
    CString& TrimLeft(TCHAR chTarget);
    CString& TrimLeft(LPCTSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(TCHAR chTarget);
    CString& TrimRight(LPCTSTR pszTargets);
    // Trims the end first and then the start, each with the default whitespace set.
    CString& Trim()
    {
        TrimRight();
        return TrimLeft();
    }

    // Searching; each returns -1 when nothing is found
    int Find(TCHAR ch) const { return Find(ch, 0); }
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCTSTR pszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR pszCharSet) const;

    // Direct buffer access: GetBuffer(n) gives room for n characters plus the terminator;
    // ReleaseBuffer(-1) takes the length up to the first zero byte.
    LPTSTR GetBuffer(int nMinBufLength);
    // With 0 the size never changes, so this just returns the current bytes for writing.
    LPTSTR GetBuffer() { return GetBuffer(0); }
    LPTSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    // shrink_to_fit is only a request, so capacity may stay as it was.
    void FreeExtra() { m_str.shrink_to_fit(); }
    void Preallocate(int nLength)
    {
        // Reserves capacity only; the length stays as it was.
        if (nLength > 0) m_str.reserve(size_t(nLength));
    }

    // Loads string resource nID; FALSE (and the string unchanged) when there is none.
    BOOL LoadString(UINT nID);

private:
    // The only state. It may hold zero bytes: GetLength counts them, but calls that go through
    // c_str, such as Compare and the LPCTSTR conversion, stop at the first.
    std::string m_str;
};

// Two CStrings compare as whole std::strings, zero bytes included; the LPCTSTR forms go through
// Compare and so stop at a zero byte.
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
inline bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return b < a; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return !(b < a); }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }

// Hashes the same bytes operator== compares for two CStrings, so equal strings hash alike.
template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};

// Framework helpers for formatting string resources with %1..%9 placeholders.
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
// AfxFormatStrings reads nString entries from rglpsz; AfxFormatString1 and AfxFormatString2 pass
// one and two.
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);

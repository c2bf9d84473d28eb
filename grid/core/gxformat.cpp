/*
 * Provides the grid's formatting services: two date-time parsers and formatters, a number
 * formatter and a rotated-text drawer. One date-time service uses COleDateTime in the user's
 * default locale. The other reads the short-date pattern and the time separator itself. The number
 * formatter applies a style's Format and Places, and can guess them back from typed text. Each
 * Implement function puts its object in a library-state slot only when that slot is empty and adds
 * it to the delete list. The GXGet functions return what is in the slot, or null. The locale-based
 * date service keeps what it read in process-wide settings until a caller asks for a recompute.
 */
#include "grid/core/gxformat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "grid/core/gxlibdata.h"
#include "grid/core/gxstyle.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/locale.h"
#include "platform/sys/ole.h"

// ---- Installers ----

void CGXOleDateTimeImp::ImplementDateTime()
{
    CGXGridLibraryState& state = GXGetLibraryState();
    // Both date-time variants share this one slot, so whichever installer runs first stays; later
    // calls of either installer do nothing.
    if (state.m_pDateTimeImp) return;
    auto* p = new CGXOleDateTimeImp;
    state.m_pDateTimeImp = p;
    state.AddImpToDeleteList(p);
}

void CGXNoOleDateTimeImp::ImplementNoOleDateTime()
{
    CGXGridLibraryState& state = GXGetLibraryState();
    if (state.m_pDateTimeImp) return;
    auto* p = new CGXNoOleDateTimeImp;
    state.m_pDateTimeImp = p;
    state.AddImpToDeleteList(p);
}

void CGXNumberFormattingImp::ImplementNumberFormatting()
{
    CGXGridLibraryState& state = GXGetLibraryState();
    // An early return here also leaves the app data slot untouched, so both slots keep pointing to
    // the first object.
    if (state.m_pNumberFormattingImp) return;
    auto* p = new CGXNumberFormattingImp;
    state.m_pNumberFormattingImp = p;
    // The cell data store tells numbers from text through the core's slot.
    GXGetAppData()->m_pNumberFormattingImp = p;
    state.AddImpToDeleteList(p);
}

void CGXDrawRotatedTextImp::ImplementDrawRotatedText()
{
    CGXGridLibraryState& state = GXGetLibraryState();
    if (state.m_pDrawRotatedTextImp) return;
    auto* p = new CGXDrawRotatedTextImp;
    state.m_pDrawRotatedTextImp = p;
    state.AddImpToDeleteList(p);
}

CGXAbstractDateTimeImp* GXGetDateTimeImp() { return GXGetLibraryState().m_pDateTimeImp; }
CGXNumberFormattingImp* GXGetNumberFormattingImp() { return GXGetLibraryState().m_pNumberFormattingImp; }
CGXAbstractDrawRotatedTextImp* GXGetDrawRotatedTextImp() { return GXGetLibraryState().m_pDrawRotatedTextImp; }

int GXGetDateOrder(BOOL bRecompute, BOOL* pbFourDigitYear, TCHAR* pcSeparator)
{
    CGXAbstractDateTimeImp* p = GXGetDateTimeImp();
    // Without an installed service the out-parameters are left as the caller set them.
    return p ? p->GetDateOrder(bRecompute, pbFourDigitYear, pcSeparator) : gxDateOrderUnknown;
}

TCHAR GXGetTimeSeparator(BOOL bRecompute)
{
    CGXAbstractDateTimeImp* p = GXGetDateTimeImp();
    // The OLE variant returns 0 for the separator, just as a missing service does, so both end up
    // as ':'.
    TCHAR c = p ? p->GetTimeSeparator(bRecompute) : 0;
    return c ? c : ':';
}

// ---- Shared helpers ----

namespace {

// Index 0 is January; DaysInMonth adds February's leap day.
const int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year)
{
    // A month outside 1..12 gives 0, so any day checked against it fails.
    if (month < 1 || month > 12) return 0;
    return kDaysPerMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void FormatLocalTime(CString& strResult, time_t t)
{
    struct tm local {};
    // If the conversion to local time fails, the result is empty text.
    if (!localtime_r(&t, &local)) {
        strResult.Empty();
        return;
    }
    COleDateTime dt(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Exactly midnight is shown as a date alone ("%x"); any other time is shown as date and time
    // ("%c").
    bool bDateOnly = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    strResult = dt.Format(bDateOnly ? "%x" : "%c");
}

}  // namespace

// ---- COleDateTime variant ----

BOOL CGXOleDateTimeImp::ParseToCalendar(GXCALENDAR& cal, LPCTSTR pszText)
{
    // The record is zeroed first, so a failed parse leaves every field 0 and the reserved words
    // stay 0 on success.
    memset(&cal, 0, sizeof(cal));
    COleDateTime dt;
    // Flags 0 accept a date, a time or both; a null text, a failed parse or an invalid result
    // gives FALSE.
    if (!pszText || !dt.ParseDateTime(pszText, 0, LOCALE_USER_DEFAULT) || dt.GetStatus() != COleDateTime::valid)
        return FALSE;
    cal.wYear = WORD(dt.GetYear());
    cal.wMonth = WORD(dt.GetMonth());
    cal.wDay = WORD(dt.GetDay());
    cal.wHour = WORD(dt.GetHour());
    cal.wMinute = WORD(dt.GetMinute());
    cal.wSecond = WORD(dt.GetSecond());
    return TRUE;
}

BOOL CGXOleDateTimeImp::ParseToTm(struct tm& t, LPCTSTR pszText)
{
    memset(&t, 0, sizeof(t));
    COleDateTime dt;
    if (!pszText || !dt.ParseDateTime(pszText, 0, LOCALE_USER_DEFAULT) || dt.GetStatus() != COleDateTime::valid)
        return FALSE;
    // C conventions: tm_year counts from 1900 and tm_mon counts from 0.
    t.tm_year = dt.GetYear() - 1900;
    t.tm_mon = dt.GetMonth() - 1;
    t.tm_mday = dt.GetDay();
    t.tm_hour = dt.GetHour();
    t.tm_min = dt.GetMinute();
    t.tm_sec = dt.GetSecond();
    return TRUE;
}

void CGXOleDateTimeImp::FormatCalendar(CString& strResult, const GXCALENDAR& cal)
{
    bool bTime = cal.wHour || cal.wMinute || cal.wSecond;
    // A time with month 0 is taken as time-only, which matches what the locale variant's Parse
    // gives for a time alone. Otherwise the date is shown, with the time only when one of the
    // three time fields is non-zero.
    if (bTime && cal.wMonth == 0) {
        COleDateTime dt;
        dt.SetTime(cal.wHour, cal.wMinute, cal.wSecond);
        strResult = dt.Format("%X");
        return;
    }
    COleDateTime dt(cal.wYear, cal.wMonth, cal.wDay, cal.wHour, cal.wMinute, cal.wSecond);
    strResult = dt.Format(bTime ? "%c" : "%x");
}

void CGXOleDateTimeImp::FormatTime(CString& strResult, time_t t) { FormatLocalTime(strResult, t); }

// ---- Locale-settings variant ----

namespace {

// Process-wide, as every grid reads the same user settings.
struct NoOleSettings {
    // gxDateOrderUnknown marks the pattern as not yet read; the first GetDateOrder call replaces
    // it.
    int nOrder = gxDateOrderUnknown;
    BOOL bFourDigitYear = FALSE;
    TCHAR cDateSep = '/';
    TCHAR cTimeSep = ':';
    // A separate flag is needed because cTimeSep already holds a usable default before the locale
    // is read.
    bool bTimeSepRead = false;
};

NoOleSettings& Settings()
{
    // A function-local static, created on first use and shared by every caller in the process.
    static NoOleSettings s;
    return s;
}

}  // namespace

void CGXNoOleDateTimeImp::RefreshSettings()
{
    // Forces both cached values to be read again from the locale.
    GetDateOrder(TRUE, nullptr, nullptr);
    GetTimeSeparator(TRUE);
}

int CGXNoOleDateTimeImp::GetDateOrder(BOOL bRecompute, BOOL* pbFourDigitYear, TCHAR* pcSeparator)
{
    NoOleSettings& s = Settings();
    if (s.nOrder == gxDateOrderUnknown || bRecompute) {
        char buf[128] = {};
        GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buf, int(sizeof(buf)));
        // Keeps the buffer terminated even if the locale call filled it completely.
        buf[sizeof(buf) - 1] = 0;
        // An empty pattern leaves MDY and two-digit years; cDateSep is not reset, so it keeps its
        // last value.
        s.nOrder = gxDateMDY;
        s.bFourDigitYear = FALSE;
        if (buf[0]) {
            // ASCII upper-casing, so "dd/MM/yyyy" and "DD/MM/YYYY" are read alike.
            for (char* p = buf; *p; ++p)
                if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
            // Only the first character decides: "dd.MM.yyyy" gives DMY and "yyyy-MM-dd" gives YMD;
            // any other first character keeps MDY.
            if (buf[0] == 'M')
                s.nOrder = gxDateMDY;
            else if (buf[0] == 'D')
                s.nOrder = gxDateDMY;
            else if (buf[0] == 'Y')
                s.nOrder = gxDateYMD;
            // "yyyy" gives four-digit years and "yy" gives two.
            s.bFourDigitYear = strstr(buf, "YYYY") != nullptr;
            // The separator is the first character after the leading run of letters and digits, so
            // "DD.MM.YYYY" gives '.'. A blank ends the run and becomes the separator; a pattern
            // with no other character keeps the previous one.
            const char* p = buf;
            while (*p && *p != ' ' && ((*p >= 'A' && *p <= 'Z') || IsDigit(*p))) ++p;
            if (*p) s.cDateSep = *p;
        }
    }
    // The out-parameters are optional and get the cached values whether or not they were just read
    // again.
    if (pbFourDigitYear) *pbFourDigitYear = s.bFourDigitYear;
    if (pcSeparator) *pcSeparator = s.cDateSep;
    return s.nOrder;
}

TCHAR CGXNoOleDateTimeImp::GetTimeSeparator(BOOL bRecompute)
{
    NoOleSettings& s = Settings();
    if (!s.bTimeSepRead || bRecompute) {
        char buf[16] = {};
        GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STIME, buf, int(sizeof(buf)));
        // Only the first character of the locale's separator is used; an empty answer falls back
        // to ':'.
        s.cTimeSep = buf[0] ? buf[0] : ':';
        s.bTimeSepRead = true;
    }
    return s.cTimeSep;
}

namespace {

// Reads up to nMaxDigits digits after leading blanks and one separator; false without a digit.
bool ReadDateNumber(const char*& p, const char* end, int nMaxDigits, int& value)
{
    while (p < end && *p == ' ') ++p;
    // Skips exactly one non-digit, the separator between fields: "12/05" reads 12, then 5 from
    // "/05". Two separators in a row make the next read fail.
    if (p < end && !IsDigit(*p)) ++p;
    int n = 0;
    value = 0;
    while (p < end && n < nMaxDigits && IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n > 0;
}

// Up to two digit characters of a minute or second field; absent gives 0.
bool ReadTimePair(const char*& p, const char* end, int& value)
{
    value = 0;
    int n = 0;
    while (p < end && n < 2 && IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        ++p;
        ++n;
    }
    // Succeeds without digits only at the end or before a blank, so "12: PM" gives 0 minutes while
    // "12:x" fails.
    return n > 0 || p == end || *p == ' ';
}

bool EndsWithNoCase(const CString& text, const char* suffix)
{
    int n = int(strlen(suffix));
    // A text shorter than the suffix never matches.
    if (text.GetLength() < n) return false;
    return strcasecmp(LPCTSTR(text) + text.GetLength() - n, suffix) == 0;
}

CString TrimLeft(const char* begin, const char* end)
{
    while (begin < end && *begin == ' ') ++begin;
    // Only leading blanks are removed; callers strip trailing blanks with TrimRight.
    return CString(begin, int(end - begin));
}

}  // namespace

BOOL CGXNoOleDateTimeImp::Parse(LPCTSTR pszText, GXCALENDAR* pCal, struct tm* pTm)
{
    // Both outputs are zeroed first, so any FALSE leaves them all 0.
    if (pCal) memset(pCal, 0, sizeof(*pCal));
    if (pTm) memset(pTm, 0, sizeof(*pTm));
    if (!pszText) return FALSE;

    const char cTimeSep = GetTimeSeparator(FALSE);
    const char* text = pszText;
    const char* textEnd = text + strlen(text);
    const char* sep = strchr(text, cTimeSep);
    const char* blank = strchr(text, ' ');

    CString strDate, strTime;
    // A blank before the first time separator splits date from time: "5/3/24 10:15" gives date
    // "5/3/24" and time "10:15". With no separator the whole text is a date. Otherwise the whole
    // text is a time, so "10:15 5/3/24" is rejected for its trailing text.
    if (blank && sep && blank < sep) {
        strDate = TrimLeft(text, blank);
        strTime = TrimLeft(blank + 1, textEnd);
    } else if (!sep) {
        strDate = TrimLeft(text, textEnd);
    } else {
        strTime = TrimLeft(text, textEnd);
    }

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    if (!strTime.IsEmpty()) {
        // A time with no date gets year 70, month 0 and day 1. FormatCalendar treats month 0 as
        // time-only.
        year = 70;
        month = 0;
        day = 1;
        CString t = strTime;
        t.TrimRight();
        const char* p = t;
        const char* end = p + t.GetLength();
        int nHourDigits = 0;
        while (p < end && IsDigit(*p) && nHourDigits < 3) {
            hour = hour * 10 + (*p - '0');
            ++p;
            ++nHourDigits;
        }
        // Digits must be followed directly by the separator: "10:30" passes, while "10 :30" and
        // ":30" fail.
        if (nHourDigits == 0 || p >= end || *p != cTimeSep) return FALSE;
        ++p;
        // "12:" has nothing after the separator: the minutes are 0, nothing is read beyond it.
        if (!ReadTimePair(p, end, minute) || minute > 59) return FALSE;
        // Seconds are optional and follow a second separator.
        if (p < end && *p == cTimeSep) {
            ++p;
            if (!ReadTimePair(p, end, second) || second > 59) return FALSE;
        }
        // What may follow: blanks and an AM/PM marker.
        while (p < end && *p == ' ') ++p;
        CString strRest(p, int(end - p));
        // The marker is checked on the whole trimmed text, and what follows the seconds must be
        // that marker alone. For "1:05 PM", hour 1 becomes 13. "12:00 PM" gives 24, which is set
        // back to 12.
        if (EndsWithNoCase(t, "PM") || EndsWithNoCase(t, "P")) {
            if (strRest.CompareNoCase("PM") != 0 && strRest.CompareNoCase("P") != 0) return FALSE;
            hour += 12;
            if (hour == 24) hour = 12;
        } else if (EndsWithNoCase(t, "AM") || EndsWithNoCase(t, "A")) {
            if (strRest.CompareNoCase("AM") != 0 && strRest.CompareNoCase("A") != 0) return FALSE;
            // With AM, "12:xx" becomes hour 0 and hours from 13 are rejected.
            if (hour >= 13) return FALSE;
            if (hour == 12) hour = 0;
        } else if (!strRest.IsEmpty()) {
            return FALSE;
        }
        // Without a marker, hours 0..24 are accepted, so "24:00" passes.
        if (hour < 0 || hour > 24) return FALSE;
    }

    if (!strDate.IsEmpty()) {
        // Only digits, '/', '-', '.' and blanks may appear, so month names fail.
        for (const char* q = strDate; *q; ++q)
            if (!strchr("0123456789/-. ", *q)) return FALSE;
        CString d = strDate;
        d.TrimRight();
        // Six bare digits are read as three two-digit fields in the locale order: "050324" becomes
        // "05/03/24".
        if (d.GetLength() == 6) {
            bool bAllDigits = true;
            for (int i = 0; i < 6; ++i) bAllDigits = bAllDigits && IsDigit(d[i]);
            if (bAllDigits) d = d.Left(2) + "/" + d.Mid(2, 2) + "/" + d.Mid(4, 2);
        }
        int nOrder = GetDateOrder(FALSE, nullptr, nullptr);
        const char* p = d;
        const char* end = p + d.GetLength();
        int nYearDigits = 0;
        // readYear counts the digits actually read, so that a two-digit year can be told from one
        // written with four digits.
        auto readDay = [&] { return ReadDateNumber(p, end, 2, day) && day >= 1 && day <= 31; };
        auto readMonth = [&] { return ReadDateNumber(p, end, 2, month) && month >= 1 && month <= 12; };
        auto readYear = [&] {
            const char* start = p;
            if (!ReadDateNumber(p, end, 4, year)) return false;
            nYearDigits = 0;
            for (const char* q = start; q < p; ++q) nYearDigits += IsDigit(*q) ? 1 : 0;
            return true;
        };
        bool ok;
        // Fields are read in the locale order; MDY is also used when the order is unknown.
        if (nOrder == gxDateDMY)
            ok = readDay() && readMonth() && readYear();
        else if (nOrder == gxDateYMD)
            ok = readYear() && readMonth() && readDay();
        else
            ok = readMonth() && readDay() && readYear();
        if (!ok) return FALSE;
        while (p < end && *p == ' ') ++p;
        // Anything other than blanks after the last field fails.
        if (p != end) return FALSE;
        // Only a year written with at most two digits moves into the 1900s: "24" becomes 1924,
        // "0024" stays 24, and "00" stays 0.
        if (nYearDigits <= 2 && year >= 1 && year <= 99) year += 1900;
        // The day is checked against the real month length after the century is settled:
        // "02/29/23" in MDY has year 1923 and fails.
        if (day > DaysInMonth(month, year)) return FALSE;
    }

    if (pCal) {
        pCal->wYear = WORD(year);
        pCal->wMonth = WORD(month);
        pCal->wDay = WORD(day);
        pCal->wHour = WORD(hour);
        pCal->wMinute = WORD(minute);
        pCal->wSecond = WORD(second);
    }
    if (pTm) {
        // Month 0, as for a time alone, maps to tm_mon 0.
        pTm->tm_mon = month > 0 ? month - 1 : 0;
        // Two-digit years are already in the 1900s here. The middle branch only sees "00" or years
        // written with more digits: year 0 gives tm_year 100, and year 37 gives 137.
        if (year >= 1900)
            pTm->tm_year = year - 1900;
        else if (year <= 37)
            pTm->tm_year = year + 100;
        else
            pTm->tm_year = year - 1900;
        // Without this line, the year 70 set for a time alone would map to tm_year -1830. A time
        // alone therefore falls on 1 January 1970.
        if (!strTime.IsEmpty() && strDate.IsEmpty()) pTm->tm_year = 70;
        pTm->tm_mday = day;
        pTm->tm_hour = hour;
        pTm->tm_min = minute;
        pTm->tm_sec = second;
    }
    return TRUE;
}

// Each wrapper fills only its own output; Parse leaves the other pointer null.
BOOL CGXNoOleDateTimeImp::ParseToCalendar(GXCALENDAR& cal, LPCTSTR pszText) { return Parse(pszText, &cal, nullptr); }

BOOL CGXNoOleDateTimeImp::ParseToTm(struct tm& t, LPCTSTR pszText) { return Parse(pszText, nullptr, &t); }

void CGXNoOleDateTimeImp::FormatCalendar(CString& strResult, const GXCALENDAR& cal)
{
    BOOL bFour = FALSE;
    TCHAR cSep = '/';
    int nOrder = GetDateOrder(FALSE, &bFour, &cSep);
    TCHAR cTimeSep = GetTimeSeparator(FALSE);
    CString strDate, strTime;
    // Month 0 means there is no date part; with no time fields either, the result is empty.
    if (cal.wMonth != 0) {
        // The two-digit form keeps the last two digits, so 1924 gives 24.
        int y = bFour ? cal.wYear : cal.wYear % 100;
        if (nOrder == gxDateYMD)
            strDate.Format(bFour ? "%04d%c%02d%c%02d" : "%02d%c%02d%c%02d", y, cSep, cal.wMonth, cSep, cal.wDay);
        else if (nOrder == gxDateDMY)
            strDate.Format(bFour ? "%02d%c%02d%c%04d" : "%02d%c%02d%c%02d", cal.wDay, cSep, cal.wMonth, cSep, y);
        else
            strDate.Format(bFour ? "%02d%c%02d%c%04d" : "%02d%c%02d%c%02d", cal.wMonth, cSep, cal.wDay, cSep, y);
    }
    // The time is shown only when a field is non-zero, so a date at midnight shows alone; when
    // shown, the seconds are always included.
    if (cal.wHour || cal.wMinute || cal.wSecond)
        strTime.Format("%02d%c%02d%c%02d", cal.wHour, cTimeSep, cal.wMinute, cTimeSep, cal.wSecond);
    if (!strDate.IsEmpty() && !strTime.IsEmpty())
        strResult = strDate + " " + strTime;
    else
        strResult = strDate.IsEmpty() ? strTime : strDate;
}

void CGXNoOleDateTimeImp::FormatTime(CString& strResult, time_t t) { FormatLocalTime(strResult, t); }

// ---- Number formats ----

namespace {

// printf of a double with the C library's decimal point turned into '.'.
CString PrintDouble(const char* fmt, int places, double v)
{
    char buf[512];
    snprintf(buf, sizeof(buf), fmt, places, v);
    const char* dp = localeconv()->decimal_point;
    // snprintf follows the C locale's decimal point. A single-character point other than '.' is
    // replaced so that later code can find '.'; longer points are left as they are.
    if (dp && dp[0] && dp[0] != '.' && !dp[1])
        for (char* p = buf; *p; ++p)
            if (*p == dp[0]) *p = '.';
    return CString(buf);
}

// Fixed notation of |v| with a ',' before every three digits of the integer part.
CString Grouped(double v, unsigned places)
{
    CString digits = PrintDouble("%.*f", int(places), std::fabs(v));
    int point = digits.Find('.');
    int intLen = point < 0 ? digits.GetLength() : point;
    CString out;
    for (int i = 0; i < intLen; ++i) {
        // A comma goes before a digit when a multiple of three digits remains: "1234567.50" gives
        // "1,234,567.50". The sign is dropped and callers add parentheses.
        if (i > 0 && (intLen - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out += digits.Mid(intLen);
    return out;
}

CString FormatOleDate(double v, const char* fmt)
{
    COleDateTime dt(v);
    // Values that COleDateTime rejects give empty text.
    if (dt.GetStatus() != COleDateTime::valid) return CString();
    return dt.Format(fmt);
}

CString FormatFraction(double v, unsigned places)
{
    // Places 1..6 are used as given and anything else becomes 3. The denominator is 10 to the
    // power of places+2, so 3 places give 100000.
    int q = (places >= 1 && places <= 6) ? int(places) : 3;
    long long denominator = 1;
    for (int i = 0; i < q + 2; ++i) denominator *= 10;
    double a = std::fabs(v);
    double whole = std::floor(a);
    // Example: -1.75 with 3 places gives whole 1 and numerator 75000/100000. Reducing by 2 and
    // then by 5 gives 3/4, so the result is "-1 3/4".
    long long numerator = (long long)std::llround((a - whole) * double(denominator));
    if (numerator >= denominator) {
        numerator -= denominator;
        whole += 1;
    }
    // The denominator is a power of ten: 2 and 5 are the only primes that can reduce it.
    static const int kPrimes[] = {2, 5};
    for (int prime : kPrimes)
        while (numerator > 0 && numerator % prime == 0 && denominator % prime == 0) {
            numerator /= prime;
            denominator /= prime;
        }
    // The first character is a sign column. The whole part is shown only when |v| is at least 1,
    // so 0.5 gives a blank followed by " 1/2".
    CString out(v < 0 ? "-" : " ");
    if (a >= 1) {
        CString s;
        s.Format("%.0f", whole);
        out += s;
    }
    CString s;
    s.Format(" %lld/%lld", numerator, denominator);
    return out + s;
}

}  // namespace

CString CGXNumberFormattingImp::FormatValue(double v, unsigned nFormat, unsigned p)
{
    CString s;
    switch (nFormat) {
    case GX_FMT_SCIENTIFIC: return PrintDouble("%.*le", int(p), v);
    case GX_FMT_FIXED: return PrintDouble("%.*lf", int(p), v);
    case GX_FMT_GEN: return PrintDouble("%.*lg", int(p), v);
    // Negative amounts go in parentheses without a minus. Positive ones get a trailing blank that
    // lines up with the ')'. For example, -1234.5 with 2 places gives "($1,234.50)".
    case GX_FMT_DOLLARS: s.Format(v < 0 ? "($%s)" : "$%s ", LPCTSTR(Grouped(v, p))); return s;
    case GX_FMT_COMMA: s.Format(v < 0 ? "(%s)" : "%s ", LPCTSTR(Grouped(v, p))); return s;
    case GX_FMT_COMMA_BLANK: s.Format(v < 0 ? "(%s)" : " %s ", LPCTSTR(Grouped(v, p))); return s;
    case GX_FMT_HEX: {
        // The sign is dropped and the fraction truncated, so -255.9 gives "0xFF".
        double a = std::trunc(std::fabs(v));
        // Beyond 64 bits there is no integer to show.
        if (!(a < 18446744073709551616.0)) return CString("?");
        s.Format("0x%llX", (unsigned long long)a);
        return s;
    }
    case GX_FMT_LOGIC:
        // Only 0 <= v < 2 gives a digit: 0.7 gives "0" and 1.2 gives "1", while -1 or 2 give "?".
        if (v >= 0 && v < 2) return CString(v < 1 ? "0" : "1");
        return CString("?");
    case GX_FMT_DAY_MONTH_YEAR: return FormatOleDate(v, "%d-%b-%y");
    case GX_FMT_DAY_MONTH: return FormatOleDate(v, "%d-%b");
    case GX_FMT_MONTH_YEAR: return FormatOleDate(v, "%b-%y");
    case GX_FMT_DATE: {
        // DATE keeps only the whole days; TIME below uses the absolute value of the fractional
        // part.
        COleDateTime dt(std::trunc(v));
        return dt.GetStatus() == COleDateTime::valid ? dt.Format(VAR_DATEVALUEONLY, LOCALE_USER_DEFAULT) : CString();
    }
    case GX_FMT_HIDDEN: return CString();
    case GX_FMT_TIME: {
        COleDateTime dt(std::fabs(v - std::trunc(v)));
        return dt.GetStatus() == COleDateTime::valid ? dt.Format(VAR_TIMEVALUEONLY, LOCALE_USER_DEFAULT) : CString();
    }
    case GX_FMT_PERCENT:
        if (v >= 1.7976931348623156e306) return CString(" Percent! ");
        // The value is multiplied by 100 and "%%" prints one '%', so 0.125 with 1 place gives
        // "12.5%".
        return PrintDouble("%.*lf%%", int(p), v * 100);
    case GX_FMT_INTL_DATE: return FormatOleDate(v, "%d.%m.%Y");
    case GX_FMT_ISO8061_DATE: return FormatOleDate(v, "%Y-%m-%d");
    case GX_FMT_DATETIME: {
        COleDateTime dt(v);
        return dt.GetStatus() == COleDateTime::valid ? dt.Format(0, LOCALE_USER_DEFAULT) : CString();
    }
    case GX_FMT_FRACTION: return FormatFraction(v, p);
    case GX_FMT_TIME_AMPM: return FormatOleDate(v, "%I:%M %p");
    case GX_FMT_TIME_AMPM_SECONDS: return FormatOleDate(v, "%I:%M:%S %p");
    case GX_FMT_TIME_24: return FormatOleDate(v, "%H:%M");
    case GX_FMT_NUMBERFORMAT: {
        // The number is printed with 14 significant digits and passed to the locale's number
        // formatting. A result ending in a digit gets a trailing blank; if the call fails, the
        // plain text is returned.
        CString plain = PrintDouble("%.*g", 14, v);
        char buf[256];
        if (GetNumberFormat(LOCALE_USER_DEFAULT, 0, plain, nullptr, buf, int(sizeof(buf))) > 0) {
            buf[sizeof(buf) - 1] = 0;
            CString out(buf);
            if (!out.IsEmpty() && IsDigit(out[out.GetLength() - 1])) out += ' ';
            return out;
        }
        return plain;
    }
    default:
        if (nFormat > GX_FMT_NUMBERFORMAT) return CString(" Format? ");
        return CString();  // the formats that show the text unchanged are handled by the caller
    }
}

void CGXNumberFormattingImp::FormatNumber(CString& strResult, const CGXStyle& style, LPCTSTR pszValue,
                                          unsigned nValueType, unsigned nFormat, unsigned nPlaces)
{
    CString strValue;
    // When a value text is given, the caller's value type is used; otherwise both the value and
    // its type come from the style.
    if (pszValue) {
        strValue = pszValue;
    } else {
        strValue = style.GetValueRef();
        nValueType = style.GetValueType();
    }
    // A style without a Format shows its value text as it is, whatever nPlaces was.
    if (nFormat == GX_FMT_FROM_STYLE) {
        if (!style.GetIncludeFormat()) {
            strResult = strValue;
            return;
        }
        nFormat = style.GetFormat();
    }
    if (nPlaces == GX_FMT_FROM_STYLE) nPlaces = style.GetPlaces();

    // HIDDEN is checked first, so it blanks text values as well.
    if (nFormat == GX_FMT_HIDDEN) {
        strResult.Empty();
        return;
    }
    // Only GX_VT_NUMBER values with a real format are converted; all other cases pass the text
    // through unchanged.
    bool bAsText = nValueType != GX_VT_NUMBER || nFormat == GX_FMT_DEFAULT || nFormat == GX_FMT_TEXT ||
                   (nFormat >= GX_FMT_USER1 && nFormat <= GX_FMT_USER4);
    if (bAsText) {
        strResult = strValue;
        return;
    }
    // atof reads the leading number of the text; a text with no leading number gives 0.
    strResult = FormatValue(atof(strValue), nFormat, nPlaces);
}

BOOL CGXNumberFormattingImp::ParseNumber(LPCTSTR pszText, double& value, unsigned& nFormat, unsigned& nPlaces)
{
    value = 0;
    nFormat = GX_FMT_DEFAULT;
    nPlaces = 0;
    // Rejecting texts longer than 256 characters keeps clean[260] big enough for the copied
    // characters and the terminator.
    if (!pszText || strlen(pszText) > 256) return FALSE;

    const char* p = pszText;
    while (*p == ' ') ++p;
    bool bParen = false, bDollar = false;
    // '(' must come before '$', so "($12)" is read but "$(12)" fails.
    if (*p == '(') {
        bParen = true;
        ++p;
    }
    if (*p == '$') {
        bDollar = true;
        ++p;
    }

    const char* start = p;
    int commas[20];
    int nCommas = 0;
    int pointPos = -1, expPos = -1, closePos = -1, endPos = -1;
    int nDigits = 0, nDecimals = 0;
    char clean[260];
    int nClean = 0;
    for (; *p; ++p) {
        char c = *p;
        // Positions are counted from after the '(' and '$' prefix.
        int pos = int(p - start);
        if (closePos >= 0 || endPos >= 0) {
            // Only blanks may follow the closing parenthesis or the first trailing blank.
            if (c != ' ') return FALSE;
            continue;
        }
        // Signs are kept in the cleaned text and strtod decides whether they are well placed;
        // "1-2" fails later.
        if (c == '+' || c == '-') {
            if (bParen) return FALSE;
        } else if (c == ',') {
            // Commas are allowed only in the integer part, and at most 20 of them.
            if (nCommas >= 20 || pointPos >= 0 || expPos >= 0) return FALSE;
            commas[nCommas++] = pos;
            continue;
        } else if (c == '.') {
            if (pointPos >= 0 || expPos >= 0) return FALSE;
            pointPos = pos;
        } else if (c == 'E' || c == 'e') {
            if (expPos >= 0 || bParen) return FALSE;
            expPos = pos;
        } else if (IsDigit(c)) {
            // Exponent digits do not count toward the digits or the places.
            if (expPos < 0) {
                nDigits++;
                if (pointPos >= 0) nDecimals++;
            }
        } else if (c == ')') {
            if (!bParen) return FALSE;
            closePos = pos;
            continue;
        } else if (c == ' ') {
            endPos = pos;
            continue;
        } else {
            return FALSE;
        }
        clean[nClean++] = c;
    }
    clean[nClean] = 0;
    if (bParen && closePos < 0) return FALSE;

    // The anchor is the point, the ')', the exponent, the first trailing blank or the end. Each
    // comma must sit a multiple of 4 characters before it: in "1,234,567.5" the point is at 9 and
    // the commas are 8 and 4 away, while "1,23" fails.
    int anchor = pointPos >= 0   ? pointPos
                 : closePos >= 0 ? closePos
                 : expPos >= 0   ? expPos
                 : endPos >= 0   ? endPos
                                 : int(p - start);
    // The exponent and the end mark positions in the text without the trailing blanks.
    if (pointPos < 0 && closePos < 0 && expPos < 0 && endPos < 0) anchor = int(strlen(start));
    for (int i = 0; i < nCommas; ++i) {
        int dist = anchor - commas[i];
        if (dist <= 0 || dist % 4 != 0) return FALSE;
    }

    // A text with nothing numeric, such as "$" or "()", fails here.
    if (nClean == 0) return FALSE;
    errno = 0;
    char* stop = nullptr;
    double v = strtod(clean, &stop);
    // The whole cleaned text must be consumed and the result must be finite, so "1e", "--1" and
    // out-of-range values fail.
    if (stop != clean + nClean || errno == ERANGE || !std::isfinite(v)) return FALSE;
    // Parentheses negate: "(1,234)" gives -1234 with COMMA format and 0 places.
    value = bParen ? -v : v;

    if (nDigits > 16) nDigits = 16;
    if (expPos >= 0) {
        nFormat = GX_FMT_SCIENTIFIC;
        // Example: "1.25e3" has 3 mantissa digits, giving SCIENTIFIC with 2 places.
        nPlaces = nDigits > 0 ? unsigned(nDigits - 1) : 0;
    } else {
        // A dollar sign takes precedence over commas: "$1,000.5" gives DOLLARS with 1 place.
        if (bDollar)
            nFormat = GX_FMT_DOLLARS;
        else if (nCommas > 0 || bParen)
            nFormat = GX_FMT_COMMA;
        else
            nFormat = GX_FMT_FIXED;
        nPlaces = unsigned(nDecimals);
    }
    if (nPlaces > 15) nPlaces = 15;
    return TRUE;
}

BOOL CGXNumberFormattingImp::ParseNumber(const char* pszText, double& value)
{
    // A convenience overload that drops the guessed format and places.
    unsigned nFormat = 0, nPlaces = 0;
    return ParseNumber(pszText, value, nFormat, nPlaces);
}

// ---- Rotated text ----

CPoint CGXDrawRotatedTextImp::ComputeOrigin(const CSize& extent, const CRect& rect, double degrees, UINT nFormat)
{
    const double rad = degrees * 0.017453292519444445;
    const double c = std::cos(rad), s = std::sin(rad);
    const double w = extent.cx, h = extent.cy;
    // Corners of the text box relative to the start point (y grows downward; the text runs
    // along (cos, -sin) and its cell height along (sin, cos)).
    const double xs[4] = {0, w * c, w * c + h * s, h * s};
    const double ys[4] = {0, -w * s, -w * s + h * c, h * c};
    double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    // The bounding box of the rotated text. For 90 degrees and an extent of 40x10, x runs 0..10
    // and y runs -40..0. In a rect at (0,0), the origin becomes (0,40), so the text starts
    // bottom-left and runs upward.
    const double boxW = maxX - minX, boxH = maxY - minY;
    double left = rect.left, top = rect.top;
    // Center takes precedence over right, and vertical center over bottom; with no flag the box
    // sits at the top-left.
    if (nFormat & DT_CENTER)
        left = rect.left + (rect.Width() - boxW) / 2;
    else if (nFormat & DT_RIGHT)
        left = rect.right - boxW;
    if (nFormat & DT_VCENTER)
        top = rect.top + (rect.Height() - boxH) / 2;
    else if (nFormat & DT_BOTTOM)
        top = rect.bottom - boxH;
    return CPoint(int(std::lround(left - minX)), int(std::lround(top - minY)));
}

BOOL CGXDrawRotatedTextImp::DrawRotated(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, int nAngle,
                                        UINT nFormat, const CRect* pClipRect)
{
    if (!pDC || !pszText) return FALSE;
    // A negative length means the text runs to its terminating zero.
    if (nLength < 0) nLength = int(strlen(pszText));
    // The unrotated size in the currently selected font; ComputeOrigin rotates it.
    CSize extent = pDC->GetTextExtent(pszText, nLength);
    // Tenths of a degree are wrapped into 0..360: 900 gives 90 and -900 gives 270.
    double degrees = std::fmod(nAngle * 0.1, 360.0);
    if (degrees < 0) degrees += 360.0;
    CPoint pt = ComputeOrigin(extent, rect, degrees, nFormat);
    CDCClipGuard clip(pDC);
    // Clipping is narrowed to pClipRect, or to rect when none is given, so text that overflows is
    // cut.
    pDC->IntersectClipRect(pClipRect ? pClipRect : &rect);
    return pDC->TextOut(pt.x, pt.y, pszText, nLength);
}

/*
 * Implements a date/time edit control whose text is a row of gadgets: numeric fields, name-list
 * fields and literal text built from a locale or custom format picture, plus an optional drop-down
 * button and spin pair packed at the right edge. The control owns the single value m_dt, and each
 * field only shows a number derived from it. Every edit travels from gadget to Event to
 * FieldEvent, which rebuilds the value from its parts and checks it with CheckValue; unless it is
 * only checking, it commits the value through StoreValue, which refreshes the changed fields and
 * notifies the parent. Handlers can rebuild the gadgets or destroy the control, so callers keep a
 * shared alive flag or the generation counter and test it after such calls. Gadget timers go
 * through one static map from timer id to gadget, and the pop-up calendar is owned here from
 * DropCalendar until destroyCalendar.
 */
#include "grid/widgets/gxbdatetime.h"

#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "grid/widgets/gxbcalendar.h"
#include "grid/widgets/gxbpaint.h"
#include "grid/widgets/gxbres.h"
#include "grid/widgets/gxbtext.h"
#include "platform/base/textcase.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/locale.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Colours come from the application's cached table, which Create and OnSysColorChange refresh.
COLORREF sysColor(int nIndex) { return GXGetAppData()->m_sysColors.LookupColor(DWORD(nIndex)); }

// A list's typed prefix is forgotten this long after its last character.
constexpr UINT kPrefixTimeout = 2000;
// The spin repeats after the first delay, then at the repeat rate; its step grows with the
// count of repeats.
constexpr UINT kSpinFirstDelay = 500;
constexpr UINT kSpinRepeat = 100;
// With these counts a held spin button steps by 1 for repeats 1-20, by 2 for repeats 21-50 and by
// 5 from the 51st on (see OnTimer).
constexpr int kSpinStep1Repeats = 20;
constexpr int kSpinStep2Repeats = 50;
// An hour spins by at most this many hours a step.
constexpr int kMaxHourStep = 2;
// Fixed pixel width of the spin gadget; its height comes from the layout.
constexpr int kSpinWidth = 15;
// Extra pixels added to the measured text width of each numeric and list field.
constexpr int kFieldMargin = 2;
// The validation range counts a value this close to a bound as inside (under a second).
constexpr double kOneSecond = 1.0 / 86400.0;
// Default validation bounds. They matter only once a validation mode is set, except that Home and
// End on a year field read their years whenever the mode is not 1.
const DATE kMinDate = -657434.0;  // 100-01-01
const DATE kMaxDate = 2958465.0;  // 9999-12-31

// The calendar parts of a value, edited one at a time by FieldEvent and put back together by
// makeValue.
struct Parts {
    int y, mo, d, h, mi, s;
};

Parts split(const COleDateTime& dt)
{
    return {dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), dt.GetMinute(), dt.GetSecond()};
}

// True when the date is real, since SetDateTime answers 0 on success: exists(2023, 2, 29) is false
// and exists(2024, 2, 29) is true.
bool exists(int y, int mo, int d)
{
    COleDateTime t;
    return t.SetDateTime(y, mo, d, 0, 0, 0) == 0;
}

// Counts down from 31 until the date exists, never below 28: February 2024 tries 31 and 30, then
// stops at 29.
int daysInMonth(int y, int mo)
{
    int d = 31;
    while (d > 28 && !exists(y, mo, d)) --d;
    return d;
}

// Cyclic range whose double modulo wraps negative offsets too: wrap(-1, 0, 59) gives ((-1 % 60) +
// 60) % 60 = 59, and wrap(13, 1, 12) gives 1.
int wrap(int v, int lo, int hi)
{
    const int n = hi - lo + 1;
    return lo + (((v - lo) % n) + n) % n;
}

// The moment of a value: negative serials count whole days back but their fraction forward.
double moment(const COleDateTime& dt)
{
    // Orders negative serials by time. -1.25 (one day back, a quarter of a day on) gives ceil -1
    // and -1 + 0.25 = -0.75, which lies between -1 and 0 as its moment does; the raw -1.25 would
    // sort before -1.
    const double x = dt.m_dt;
    if (x >= 0) return x;
    const double whole = std::ceil(x);
    return whole + (whole - x);
}

// Parts that SetDateTime refuses give a value marked invalid, so callers test GetStatus.
COleDateTime makeValue(int y, int mo, int d, int h, int mi, int s)
{
    COleDateTime t;
    if (t.SetDateTime(y, mo, d, h, mi, s) != 0) t.SetStatus(COleDateTime::invalid);
    return t;
}

// The value of a field of the given kind.
int shownValue(int nKind, const COleDateTime& dt)
{
    const Parts p = split(dt);
    switch (nKind) {
    // Hour 0 shows as 12 and hours 13-23 as 1-11: 0 gives 12, 12 gives 12, 15 gives 3.
    case GXBDT_HOUR12: return p.h == 0 ? 12 : (p.h <= 12 ? p.h : p.h - 12);
    case GXBDT_HOUR24: return p.h;
    case GXBDT_MINUTE: return p.mi;
    case GXBDT_SECOND: return p.s;
    // AM/PM, weekday and month name are list indexes from 0, that is, the entry to show.
    case GXBDT_AMPM: return p.h < 12 ? 0 : 1;
    case GXBDT_DAY: return p.d;
    // GetDayOfWeek counts Sunday as 1, while the list index starts at 0.
    case GXBDT_WEEKDAY: return dt.GetDayOfWeek() - 1;
    case GXBDT_MONTH: return p.mo;
    case GXBDT_MONTHNAME: return p.mo - 1;
    // Only the last two digits are shown: 2024 gives 24.
    case GXBDT_YEAR2: return p.y % 100;
    case GXBDT_YEAR4: return p.y;
    default: return 0;
    }
}

// A mask of the field kinds whose shown value differs between two values.
int changedKinds(const COleDateTime& a, const COleDateTime& b)
{
    int mask = 0;
    // Walks each single-bit kind up to GXBDT_YEAR4. A change from 09:59 to 10:00 flags the minute
    // and both hour kinds, and flags AM/PM only when noon is crossed.
    for (int k = 1; k <= GXBDT_YEAR4; k <<= 1)
        if (shownValue(k, a) != shownValue(k, b)) mask |= k;
    return mask;
}

// The field kinds a no-edit group covers.
constexpr struct {
    // nGroup is the bit in the no-edit mask; nKinds are the field kinds that bit locks.
    int nGroup;
    int nKinds;
} kGroups[] = {
    {GXBDT_FIX_YEAR, GXBDT_YEAR2 | GXBDT_YEAR4},
    {GXBDT_FIX_MONTH, GXBDT_MONTH | GXBDT_MONTHNAME},
    {GXBDT_FIX_DAY, GXBDT_DAY | GXBDT_WEEKDAY},
    {GXBDT_FIX_HOUR, GXBDT_HOUR12 | GXBDT_HOUR24 | GXBDT_AMPM},
    {GXBDT_FIX_MINUTE, GXBDT_MINUTE},
    {GXBDT_FIX_SECOND, GXBDT_SECOND},
};

// All kinds sharing a group with nKind, or 0 when none does. An edit of any hour field thus
// approves every hour kind and AM/PM as well.
int groupKinds(int nKind)
{
    for (const auto& g : kGroups)
        if (g.nKinds & nKind) return g.nKinds;
    return 0;
}

// True when a group covering nKind is set in the no-edit mask; buildFromFormat and SetNoEditFields
// use this to lock such fields.
bool isFixedKind(int nKind, int nNoEdit)
{
    for (const auto& g : kGroups)
        if ((g.nKinds & nKind) && (nNoEdit & g.nGroup)) return true;
    return false;
}

CString localeText(LCTYPE item)
{
    // A locale string read through a fixed 256-byte buffer; empty when the call fails.
    char buf[256] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, item, buf, int(sizeof buf)) <= 0) return CString();
    return CString(buf);
}

// SetTimer without a window hands the callback only the timer id, so this map, shared by all
// gadgets, leads from the id back to its gadget. StartTimer adds entries and StopTimer removes
// them.
std::map<UINT_PTR, CGXBDTGadget*>& timerMap()
{
    static std::map<UINT_PTR, CGXBDTGadget*> map;
    return map;
}

// The focused field is filled with the highlight colour and drawn in highlight text. Text is
// centred on one line, with '&' shown as is.
void drawFieldText(CDC* pDC, const CRect& rc, const CString& text, BOOL bFocus)
{
    CDCStateGuard guard(pDC);
    if (bFocus) {
        pDC->FillSolidRect(&rc, sysColor(COLOR_HIGHLIGHT));
        guard.SetTextColor(sysColor(COLOR_HIGHLIGHTTEXT));
    }
    guard.SetBkMode(TRANSPARENT);
    CRect r = rc;
    pDC->DrawText(text, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

// A two-level frame, raised or (pressed) sunken; rc becomes what it encloses.
void draw3dFrame(CDC* pDC, CRect& rc, BOOL bPressed)
{
    // Pressed draws shadow over highlight (sunken) and released draws the reverse (raised), one
    // pixel ring each.
    if (bPressed) {
        pDC->Draw3dRect(&rc, sysColor(COLOR_BTNSHADOW), sysColor(COLOR_BTNHIGHLIGHT));
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, sysColor(COLOR_3DDKSHADOW), sysColor(COLOR_3DLIGHT));
    } else {
        pDC->Draw3dRect(&rc, sysColor(COLOR_3DLIGHT), sysColor(COLOR_3DDKSHADOW));
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, sysColor(COLOR_BTNHIGHLIGHT), sysColor(COLOR_BTNSHADOW));
    }
    // Together the rectangle shrinks two pixels on each side: a 15 by 10 button leaves 11 by 6 for
    // its face.
    rc.DeflateRect(1, 1);
}

}  // namespace

// ---- CGXBDTGadget ----

CGXBDTGadget::~CGXBDTGadget()
{
    *m_pAlive = false;
    // Without removing the map entry, a later tick would reach TimerProc and call this destroyed
    // gadget.
    StopTimer();
}

void CGXBDTGadget::SetFocus(BOOL bFocus)
{
    // Repaints only on a real change of focus.
    if (m_bFocus != bFocus) {
        m_bFocus = bFocus;
        Invalidate();
    }
}

// Gadgets that take no keys or mouse input keep these empty defaults.
void CGXBDTGadget::OnKeyDown(UINT) {}
void CGXBDTGadget::OnChar(UINT) {}
void CGXBDTGadget::OnLButtonDown(UINT, CPoint) {}
void CGXBDTGadget::OnLButtonUp(UINT, CPoint) {}
void CGXBDTGadget::OnMouseMove(UINT, CPoint) {}

// A tick whose id is no longer in the map, because its timer was already stopped, is ignored.
void CGXBDTGadget::TimerProc(HWND, UINT, UINT_PTR nID, DWORD)
{
    const auto it = timerMap().find(nID);
    if (it != timerMap().end()) it->second->OnTimer();
}

void CGXBDTGadget::StartTimer(UINT nElapse)
{
    // Each gadget has at most one timer, so the old one goes first. The window-less SetTimer
    // returns a fresh id, or 0 on failure, in which case nothing is entered.
    StopTimer();
    m_nTimerId = ::SetTimer(nullptr, 0, nElapse, &CGXBDTGadget::TimerProc);
    if (m_nTimerId) timerMap()[m_nTimerId] = this;
}

void CGXBDTGadget::StopTimer()
{
    if (!m_nTimerId) return;
    const auto it = timerMap().find(m_nTimerId);
    // Only an entry that belongs to this gadget is killed and erased; the id is cleared either
    // way.
    if (it != timerMap().end() && it->second == this) {
        ::KillTimer(nullptr, m_nTimerId);
        timerMap().erase(it);
    }
    m_nTimerId = 0;
}

BOOL CGXBDTGadget::Event(int nEvent, int nValue, BOOL bBeep)
{
    // The control is read into a local before the call, because FieldEvent can lead to the gadgets
    // being rebuilt and this one freed; the beep then no longer touches the gadget.
    CGXBDateTimeCtrl* pCtrl = m_pCtrl;
    const BOOL bResult = pCtrl->FieldEvent(nEvent, m_nKind, nValue);
    if (!bResult && bBeep) pCtrl->Beep();
    return bResult;
}

// The control turns the field-space rectangle into window coordinates.
void CGXBDTGadget::Invalidate() { m_pCtrl->InvalidateGadget(this); }

// ---- CGXBDTNumericGadget ----

CGXBDTNumericGadget::CGXBDTNumericGadget(CGXBDateTimeCtrl* pCtrl, int nKind, int nMin, int nMax, BOOL bLeadZero)
    : CGXBDTGadget(pCtrl, nKind, Editable | WantMouse), m_nMin(nMin), m_nMax(nMax), m_bLeadZero(bLeadZero),
      m_nWidth(nMax <= 9     ? 1
               : nMax < 100  ? 2
               : nMax < 1000 ? 3
                             : 4)
{}

CString CGXBDTNumericGadget::GetText() const
{
    // While typing, the digits entered so far show instead of the value.
    const int v = m_bTyping ? m_nNewValue : m_nValue;
    CString s;
    // With leading zeros the format is built as "%0<width>d", so a two-wide field holding 7 shows
    // "07".
    if (m_bLeadZero) {
        CString fmt;
        fmt.Format("%%0%dd", m_nWidth);
        s.Format(fmt, v);
    } else {
        s.Format("%d", v);
    }
    return s;
}

void CGXBDTNumericGadget::Measure(CDC* pDC)
{
    // The width of m_nWidth zeros plus the margin, the same whatever the value, so typing does not
    // shift the line.
    const CSize size = pDC->GetTextExtent(CString("00000").Left(m_nWidth));
    m_rect.right = m_rect.left + size.cx + kFieldMargin;
    m_rect.bottom = m_rect.top + size.cy;
}

void CGXBDTNumericGadget::Draw(CDC* pDC) { drawFieldText(pDC, m_rect, GetText(), m_bFocus); }

void CGXBDTNumericGadget::SetFocus(BOOL bFocus)
{
    // Losing the focus first commits typed digits. That commit can free this gadget, so the alive
    // flag is tested before touching it again.
    if (!bFocus) {
        const auto alive = m_pAlive;
        Commit();
        if (!*alive) return;
    }
    CGXBDTGadget::SetFocus(bFocus);
}

// Leaves typing mode and drops the partial number.
void CGXBDTNumericGadget::endTyping()
{
    m_bTyping = FALSE;
    m_nDigits = 0;
    m_nNewValue = 0;
}

void CGXBDTNumericGadget::Commit()
{
    if (!m_bTyping) return;
    const auto alive = m_pAlive;
    const int v = m_nNewValue;
    // Typing ends before the events are sent, so a commit re-entered from them finds nothing left
    // to store.
    endTyping();
    // A silent check comes first; a refused number only beeps and never reaches STORE.
    if (Event(GXBDT_EV_CHECK, v, FALSE))
        Event(GXBDT_EV_STORE, v);
    else
        m_pCtrl->Beep();
    if (!*alive) return;
    // Clears the control's typing flag, unless the store freed this gadget.
    Event(GXBDT_EV_TYPING, 0, FALSE);
    if (*alive) Invalidate();
}

void CGXBDTNumericGadget::OnChar(UINT nChar)
{
    // Any non-digit beeps and abandons the digits typed so far; the value stays as it was.
    if (!gxb::IsDigit(char32_t(nChar))) {
        m_pCtrl->Beep();
        if (m_bTyping) {
            endTyping();
            Event(GXBDT_EV_TYPING, 0, FALSE);
            Invalidate();
        }
        return;
    }
    const auto alive = m_pAlive;
    // The first digit starts typing and sets the control's typing flag.
    if (!m_bTyping) {
        m_bTyping = TRUE;
        m_nNewValue = 0;
        m_nDigits = 0;
        Event(GXBDT_EV_TYPING, 1, FALSE);
        if (!*alive) return;
    }
    Invalidate();
    // A leading zero adds nothing: the field waits for the digits that count.
    if (nChar == '0' && m_nNewValue == 0) return;
    // After "0" then "5" in a two-wide field, the value is 5 with one digit counted, so the field
    // still waits for a second digit.
    m_nNewValue = m_nNewValue * 10 + int(nChar - '0');
    ++m_nDigits;
    // Once as many digits as the widest value have been typed, the number is checked and
    // committed. In a minute field "4" waits, while "45" commits 45.
    if (m_nDigits < m_nWidth) return;
    // The check result is kept before Commit, because Commit clears the typed number. Only an
    // accepted number moves on, and only when fast input lets GXBDT_EV_NEXT act.
    const bool bAccepted = Event(GXBDT_EV_CHECK, m_nNewValue, FALSE);
    Commit();
    if (*alive && bAccepted) Event(GXBDT_EV_NEXT, 0, FALSE);
}

void CGXBDTNumericGadget::OnKeyDown(UINT nChar)
{
    int nEvent = 0;
    // End, Home and the arrow or keypad keys become range events; other keys are left alone.
    switch (nChar) {
    case VK_END: nEvent = GXBDT_EV_LAST; break;
    case VK_HOME: nEvent = GXBDT_EV_FIRST; break;
    case VK_UP:
    case VK_ADD: nEvent = GXBDT_EV_UP; break;
    case VK_DOWN:
    case VK_SUBTRACT: nEvent = GXBDT_EV_DOWN; break;
    default: return;
    }
    const auto alive = m_pAlive;
    // Typed digits are stored before stepping, so the step starts from them.
    Commit();
    if (*alive) Event(nEvent, 0);
}

// ---- CGXBDTListGadget ----

CGXBDTListGadget::CGXBDTListGadget(CGXBDateTimeCtrl* pCtrl, int nKind, std::vector<CString> entries)
    : CGXBDTGadget(pCtrl, nKind, Editable | WantMouse), m_entries(std::move(entries))
{}

CString CGXBDTListGadget::GetText() const
{
    // A value outside the list shows nothing.
    return m_nValue >= 0 && size_t(m_nValue) < m_entries.size() ? m_entries[size_t(m_nValue)] : CString();
}

void CGXBDTListGadget::Measure(CDC* pDC)
{
    // As wide as the name it shows (a long date reads "Thursday, March 15", not padded to the
    // widest name); as tall as the tallest, so that the line does not move.
    CSize size(0, pDC->GetTextExtent("0", 1).cy);
    for (const CString& s : m_entries) size.cy = std::max(size.cy, pDC->GetTextExtent(s).cy);
    const CString sText = GetText();
    // An empty name still takes one digit's width, so the field keeps room to be seen and clicked.
    size.cx = sText.IsEmpty() ? pDC->GetTextExtent("0", 1).cx : pDC->GetTextExtent(sText).cx;
    m_rect.right = m_rect.left + size.cx + kFieldMargin;
    m_rect.bottom = m_rect.top + size.cy;
}

void CGXBDTListGadget::Draw(CDC* pDC) { drawFieldText(pDC, m_rect, GetText(), m_bFocus); }

void CGXBDTListGadget::SetFocus(BOOL bFocus)
{
    // Losing the focus forgets the typed prefix.
    if (!bFocus) ResetTimer();
    CGXBDTGadget::SetFocus(bFocus);
}

int CGXBDTListGadget::FindEntryByPrefix(const CString& strPrefix, int nStart)
{
    // Finds the first entry from nStart on, wrapping round, whose start matches the prefix without
    // regard to case and whose index the control accepts; -1 otherwise.
    const int n = int(m_entries.size());
    const std::u32string prefix = gxb::ToChars(strPrefix);
    if (n == 0 || prefix.empty()) return -1;
    const std::string upperPrefix = PvUpperCase(strPrefix.str());
    const auto alive = m_pAlive;
    for (int k = 0; k < n; ++k) {
        // With 12 entries and nStart 13, the search runs 1, 2, ..., 11, then 0.
        const int i = wrap(nStart + k, 0, n - 1);
        const std::u32string entry = gxb::ToChars(m_entries[size_t(i)]);
        // Comparison is by characters, not bytes, so the prefix takes as many code points from the
        // entry.
        if (entry.size() < prefix.size()) continue;
        const CString head = gxb::FromChars(entry.substr(0, prefix.size()));
        if (PvUpperCase(head.str()) != upperPrefix) continue;
        // The entry must pass a silent check, so a name that would break the range is skipped.
        // That check can free this gadget, hence the alive test.
        if (m_pCtrl->FieldEvent(GXBDT_EV_CHECK, m_nKind, i)) return i;
        if (!*alive) return -1;
    }
    return -1;
}

void CGXBDTListGadget::OnChar(UINT nChar)
{
    // Control characters never join the prefix.
    if (nChar < 0x20) return;
    const CString typed = gxb::FromChar(nChar);
    // The same single letter typed twice cycles: the search restarts after the current entry with
    // that letter alone.
    const bool bSameAgain =
        gxb::ToChars(m_strPrefix).size() == 1 && PvCompareNoCase(m_strPrefix.str(), typed.str()) == 0;
    int nFound;
    // With an empty prefix or a repeat, the search starts after the current entry. A longer prefix
    // searches from the current entry itself, so the value stays while it still matches.
    if (m_strPrefix.IsEmpty() || bSameAgain) {
        m_strPrefix = typed;
        nFound = FindEntryByPrefix(m_strPrefix, m_nValue + 1);
    } else {
        m_strPrefix += typed;
        nFound = FindEntryByPrefix(m_strPrefix, m_nValue);
    }
    // No match beeps and forgets the prefix.
    if (nFound < 0) {
        m_pCtrl->Beep();
        ResetTimer();
        return;
    }
    // Each match restarts the two-second timer that forgets the prefix, then stores the entry's
    // index.
    StartTimer(kPrefixTimeout);
    Event(GXBDT_EV_STORE, nFound);
}

// The prefix timed out.
void CGXBDTListGadget::OnTimer() { ResetTimer(); }

void CGXBDTListGadget::ResetTimer()
{
    StopTimer();
    m_strPrefix.Empty();
}

void CGXBDTListGadget::OnKeyDown(UINT nChar)
{
    int nEvent = 0;
    switch (nChar) {
    case VK_END: nEvent = GXBDT_EV_LAST; break;
    case VK_HOME: nEvent = GXBDT_EV_FIRST; break;
    case VK_UP:
    case VK_ADD: nEvent = GXBDT_EV_UP; break;
    case VK_DOWN:
    case VK_SUBTRACT: nEvent = GXBDT_EV_DOWN; break;
    default: return;
    }
    // An arrow or Home/End starts a new prefix.
    ResetTimer();
    Event(nEvent, 0);
}

// ---- CGXBDTStaticGadget ----

void CGXBDTStaticGadget::Measure(CDC* pDC)
{
    // Literal text takes exactly its text size, with no field margin.
    const CSize size = pDC->GetTextExtent(m_strText);
    m_rect.right = m_rect.left + size.cx;
    m_rect.bottom = m_rect.top + size.cy;
}

void CGXBDTStaticGadget::Draw(CDC* pDC)
{
    CRect rc = m_rect;
    CDCStateGuard guard(pDC);
    guard.SetBkMode(TRANSPARENT);
    pDC->DrawText(m_strText, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

// ---- CGXBDTButtonGadget ----

CGXBDTButtonGadget::CGXBDTButtonGadget(CGXBDateTimeCtrl* pCtrl) : CGXBDTGadget(pCtrl, -1, WantMouse | Fixed)
{
    // The bitmap's colours follow the system; OnSysColorChange loads it again.
    GXBLoadSysColorMappedBitmap(m_bitmap, GXB_IDB_DROPDOWN);
}

void CGXBDTButtonGadget::OnSysColorChange() { GXBLoadSysColorMappedBitmap(m_bitmap, GXB_IDB_DROPDOWN); }

void CGXBDTButtonGadget::Measure(CDC*)
{
    BITMAP bm{};
    // Bitmap width plus 8, but never narrower than a vertical scroll bar; the height is set later
    // by LayoutGadgets.
    const int cx = m_bitmap.GetSafeHandle() && m_bitmap.GetBitmap(&bm) ? bm.bmWidth + 8 : 0;
    m_rect.right = m_rect.left + std::max(cx, GetSystemMetrics(SM_CXVSCROLL));
}

void CGXBDTButtonGadget::Draw(CDC* pDC)
{
    CRect rc = m_rect;
    draw3dFrame(pDC, rc, m_bPressed);
    pDC->FillSolidRect(&rc, sysColor(COLOR_BTNFACE));
    BITMAP bm{};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm)) return;
    CDC dcBitmap;
    if (!dcBitmap.CreateCompatibleDC(pDC)) return;
    CDCStateGuard guard(&dcBitmap);
    guard.SelectBitmap(&m_bitmap);
    const int shift = m_bPressed ? 1 : 0;
    // The glyph is centred and moves one pixel right and down while pressed; the copy is clipped
    // to the face.
    const int x = rc.left + (rc.Width() - bm.bmWidth) / 2 + shift, y = rc.top + (rc.Height() - bm.bmHeight) / 2 + shift;
    pDC->BitBlt(x, y, std::min<int>(bm.bmWidth, rc.right - x), std::min<int>(bm.bmHeight, rc.bottom - y), &dcBitmap, 0,
                0, SRCCOPY);
}

void CGXBDTButtonGadget::OnLButtonDown(UINT, CPoint)
{
    // Capturing the mouse lets the release be seen even off the button.
    m_bPressed = TRUE;
    m_bCaptured = TRUE;
    m_pCtrl->SetCaptureGadget(this);
    Invalidate();
}

void CGXBDTButtonGadget::OnMouseMove(UINT, CPoint point)
{
    if (!m_bCaptured) return;
    // The button looks pressed only while the pointer is over it.
    const BOOL bOver = m_rect.PtInRect(point);
    if (bOver != m_bPressed) {
        m_bPressed = bOver;
        Invalidate();
    }
}

void CGXBDTButtonGadget::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bCaptured) return;
    // Only a release over the pressed button drops the calendar. CancelMode releases the capture
    // before the calendar opens.
    const bool bDrop = m_bPressed && m_rect.PtInRect(point);
    CancelMode();
    if (bDrop) Event(GXBDT_EV_DROP, 0, FALSE);
}

void CGXBDTButtonGadget::CancelMode()
{
    m_bCaptured = FALSE;
    m_bPressed = FALSE;
    m_pCtrl->ReleaseCaptureGadget(this);
    Invalidate();
}

// ---- CGXBDTSpinGadget ----

void CGXBDTSpinGadget::Measure(CDC*) { m_rect.right = m_rect.left + kSpinWidth; }

CRect CGXBDTSpinGadget::GetUpRect() const
{
    // With an odd height the lower half gets the extra row: height 21 gives 10 rows above and 11
    // below.
    return CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_rect.Height() / 2);
}

CRect CGXBDTSpinGadget::GetDownRect() const
{
    return CRect(m_rect.left, m_rect.top + m_rect.Height() / 2, m_rect.right, m_rect.bottom);
}

void CGXBDTSpinGadget::DrawArrowButton(CDC* pDC, const CRect& rect, BOOL bUp, BOOL bPressed)
{
    CRect rc = rect;
    draw3dFrame(pDC, rc, bPressed);
    if (rc.IsRectEmpty()) return;
    const COLORREF black = RGB(0, 0, 0);
    // The triangle height k grows with the face, at most 4: an inner height of 8 gives k = 3, with
    // rows 1, 3 and 5 pixels wide.
    const int k = std::min(rc.Height() / 4 + 1, 4);
    const int shift = bPressed ? 1 : 0;
    const int cx = rc.left + rc.Width() / 2 + shift;
    // A face under 4 pixels high shows a single dot.
    if (k < 2) {
        pDC->FillSolidRect(cx, rc.top + rc.Height() / 2 + shift, 1, 1, black);
        return;
    }
    // Row i of the triangle, counted from its point, is 2i + 1 pixels wide; the base 2k - 1.
    const int top = rc.top + (rc.Height() - k) / 2 + shift;
    for (int i = 0; i < k; ++i) {
        // Up arrows widen downward from their point, down arrows widen upward.
        const int row = bUp ? top + i : top + k - 1 - i;
        pDC->FillSolidRect(cx - i, row, 2 * i + 1, 1, black);
    }
}

void CGXBDTSpinGadget::Draw(CDC* pDC)
{
    pDC->FillSolidRect(&m_rect, sysColor(COLOR_BTNFACE));
    DrawArrowButton(pDC, GetUpRect(), TRUE, (m_nState & UpPressed) != 0);
    DrawArrowButton(pDC, GetDownRect(), FALSE, (m_nState & DownPressed) != 0);
}

void CGXBDTSpinGadget::OnLButtonDown(UINT, CPoint point)
{
    const bool bUp = GetUpRect().PtInRect(point) != FALSE;
    // A press outside both halves does nothing.
    if (!bUp && !GetDownRect().PtInRect(point)) return;
    // Sets only the pressed and captured bits of the pressed half; the repeat count starts over.
    m_nState = bUp ? (UpPressed | UpCaptured) : (DownPressed | DownCaptured);
    m_nRepeat = 0;
    m_pCtrl->SetCaptureGadget(this);
    Invalidate();
    const auto alive = m_pAlive;
    // One step is taken at once. The repeat timer starts only if the press survived it, that is,
    // the gadget is alive and its capture was not cancelled.
    m_pCtrl->StepCurrentField(bUp ? GXBDT_EV_SPINUP : GXBDT_EV_SPINDOWN, 1);
    if (!*alive || !(m_nState & (UpCaptured | DownCaptured))) return;
    m_nState |= TimerRunning | FirstDelay;
    StartTimer(kSpinFirstDelay);
}

void CGXBDTSpinGadget::OnTimer()
{
    // The first tick ends the initial delay and switches to the faster repeat rate.
    if (m_nState & FirstDelay) {
        m_nState &= ~FirstDelay;
        StartTimer(kSpinRepeat);
    }
    const bool bUp = (m_nState & UpCaptured) != 0;
    // Off the pressed half the repetition pauses.
    if (!(m_nState & (bUp ? UpPressed : DownPressed))) return;
    ++m_nRepeat;
    // Repeat 20 steps by 1, repeat 21 by 2 and repeat 51 by 5.
    const int nStep = m_nRepeat <= kSpinStep1Repeats ? 1 : m_nRepeat <= kSpinStep2Repeats ? 2 : 5;
    m_pCtrl->StepCurrentField(bUp ? GXBDT_EV_SPINUP : GXBDT_EV_SPINDOWN, nStep);
}

void CGXBDTSpinGadget::OnMouseMove(UINT, CPoint point)
{
    if (!(m_nState & (UpCaptured | DownCaptured))) return;
    const bool bUp = (m_nState & UpCaptured) != 0;
    const bool bOver = (bUp ? GetUpRect() : GetDownRect()).PtInRect(point) != FALSE;
    const int nBit = bUp ? UpPressed : DownPressed;
    // Leaving or re-entering the captured half flips its pressed bit; the timer keeps ticking
    // meanwhile.
    if (bOver != ((m_nState & nBit) != 0)) {
        m_nState ^= nBit;
        Invalidate();
    }
}

void CGXBDTSpinGadget::OnLButtonUp(UINT, CPoint) { stop(); }

void CGXBDTSpinGadget::CancelMode() { stop(); }

void CGXBDTSpinGadget::stop()
{
    StopTimer();
    // Repaints only if something was pressed or captured.
    const bool bWas = m_nState != 0;
    m_nState = 0;
    m_nRepeat = 0;
    m_pCtrl->ReleaseCaptureGadget(this);
    if (bWas) Invalidate();
}

// ---- CGXBDateTimeCtrl ----

IMPLEMENT_DYNAMIC(CGXBDateTimeCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGXBDateTimeCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_SIZE()
    ON_WM_ENABLE()
    ON_WM_SETTINGCHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(WM_GETFONT, OnGetFont)
    ON_MESSAGE(GXB_WM_CALCHOSEN, OnCalendarChosen)
    ON_MESSAGE(GXB_WM_CALCLOSED, OnCalendarClosed)
END_MESSAGE_MAP()

CGXBDateTimeCtrl::CGXBDateTimeCtrl() : m_dt(COleDateTime::GetCurrentTime()), m_dtMin(kMinDate), m_dtMax(kMaxDate) {}

CGXBDateTimeCtrl::~CGXBDateTimeCtrl()
{
    *m_pAlive = false;
    // Closes the calendar first. DestroyWindow then runs OnDestroy while the gadgets still exist;
    // they are freed last.
    destroyCalendar();
    if (m_hWnd) DestroyWindow();
    m_pCapture = nullptr;
    m_gadgets.clear();
}

BOOL CGXBDateTimeCtrl::RegisterWindowClass()
{
    WNDCLASS wc{};
    // Registered once; later calls find the class and succeed.
    if (GetClassInfo(nullptr, GXB_DATETIMECTRL_CLASS, &wc)) return TRUE;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = GXB_DATETIMECTRL_CLASS;
    return RegisterClass(&wc) != 0;
}

BOOL CGXBDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (m_hWnd || !RegisterWindowClass()) return FALSE;
    GXBRegisterWidgetResources();
    GXGetAppData()->m_sysColors.Refresh();
    // The low word holds the control's own styles, such as GXBDT_DROPDOWN and GXBDT_SPIN. Only the
    // high word, with WS_CHILD added, goes to the window.
    m_dwCtrlStyle = dwStyle & 0xFFFF;
    if (!CWnd::Create(GXB_DATETIMECTRL_CLASS, nullptr, (dwStyle & ~0xFFFFu) | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    // The parent's font becomes the field font.
    if (pParentWnd && pParentWnd->GetSafeHwnd()) m_pFont = pParentWnd->GetFont();
    RebuildGadgets();
    return TRUE;
}

CString CGXBDateTimeCtrl::GetFormatText() const
{
    // The picture: the locale time, long date or short date; short date and time joined by a
    // blank; or the custom string.
    switch (m_nFormatType) {
    case FormatTime: return localeText(LOCALE_STIMEFORMAT);
    case FormatLongDate: return localeText(LOCALE_SLONGDATE);
    case FormatCustom: return m_strCustomFormat;
    case FormatDateTime: return localeText(LOCALE_SSHORTDATE) + " " + localeText(LOCALE_STIMEFORMAT);
    default: return localeText(LOCALE_SSHORTDATE);
    }
}

void CGXBDateTimeCtrl::SetFormatType(int nType)
{
    // Choosing a stock type drops any custom picture.
    m_strCustomFormat.Empty();
    m_nFormatType = nType;
    RebuildGadgets();
}

void CGXBDateTimeCtrl::SetCustomFormat(LPCTSTR lpszFormat)
{
    // A null picture is taken as empty.
    m_strCustomFormat = lpszFormat ? lpszFormat : "";
    m_nFormatType = FormatCustom;
    RebuildGadgets();
}

void CGXBDateTimeCtrl::buildFromFormat(const CString& strFormat)
{
    // Splits the picture into runs of one repeated character; each run becomes a field or literal
    // text.
    const std::string f = strFormat.str();
    CGXBDTStaticGadget* pStatic = nullptr;
    // Adjacent literal pieces are merged into one static gadget.
    auto addStatic = [&](const std::string& text) {
        if (text.empty()) return;
        if (!pStatic) {
            auto g = std::make_unique<CGXBDTStaticGadget>(this, CString(text));
            pStatic = g.get();
            m_gadgets.push_back(std::move(g));
        } else {
            pStatic->AppendText(CString(text));
        }
    };
    auto addField = [&](std::unique_ptr<CGXBDTGadget> g) {
        // A field ends the current literal, so text after it starts a new static gadget. Its kind
        // is recorded in m_nFieldKinds, and it is locked when a no-edit group covers it.
        pStatic = nullptr;
        m_nFieldKinds |= g->GetKind();
        if (isFixedKind(g->GetKind(), m_nNoEditFields)) g->SetEditable(FALSE);
        m_gadgets.push_back(std::move(g));
    };
    auto numeric = [&](int nKind, int nMin, int nMax, bool bZero) {
        addField(std::make_unique<CGXBDTNumericGadget>(this, nKind, nMin, nMax, bZero));
    };
    auto list = [&](int nKind, std::vector<CString> entries) {
        addField(std::make_unique<CGXBDTListGadget>(this, nKind, std::move(entries)));
    };
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        size_t n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        switch (c) {
        // One letter shows no leading zero, two or more do: "h" shows 9, "hh" shows 09.
        case 'h': numeric(GXBDT_HOUR12, 1, 12, n >= 2); break;
        case 'H': numeric(GXBDT_HOUR24, 0, 23, n >= 2); break;
        case 'm': numeric(GXBDT_MINUTE, 0, 59, n >= 2); break;
        case 's': numeric(GXBDT_SECOND, 0, 59, n >= 2); break;
        case 't': {
            std::vector<CString> marks = {localeText(LOCALE_S1159), localeText(LOCALE_S2359)};
            if (n == 1)
                for (CString& m : marks) m = gxb::FromChars(gxb::ToChars(m).substr(0, 1));
            list(GXBDT_AMPM, std::move(marks));
            break;
        }
        case 'd':
            // "d" and "dd" are the day number, "ddd" the abbreviated weekday name, and "dddd" or
            // longer the full name.
            if (n <= 2) {
                numeric(GXBDT_DAY, 1, 31, n == 2);
            } else {
                std::vector<CString> names(7);
                for (int d = 0; d < 7; ++d) CGXBCalendar::GetDayName(d + 1, n >= 4, names[size_t(d)]);
                list(GXBDT_WEEKDAY, std::move(names));
            }
            break;
        case 'M':
            if (n <= 2) {
                numeric(GXBDT_MONTH, 1, 12, n == 2);
            } else {
                std::vector<CString> names(12);
                for (int m = 0; m < 12; ++m) CGXBCalendar::GetMonthName(m + 1, n >= 4, names[size_t(m)]);
                list(GXBDT_MONTHNAME, std::move(names));
            }
            break;
        case 'y':
            // "y" and "yy" give a two-digit year (only "yy" zero-padded); three or more give a
            // zero-padded four-digit year.
            if (n <= 2)
                numeric(GXBDT_YEAR2, 0, 99, n == 2);
            else
                numeric(GXBDT_YEAR4, 0, 9999, true);
            break;
        // Era runs add nothing.
        case 'g': break;
        case '\'':
        case '"': {
            // Quoted text is literal up to the matching quote, and an unclosed quote runs to the
            // end. "''" yields nothing.
            const size_t end = f.find(c, i + 1);
            addStatic(f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1));
            n = (end == std::string::npos ? f.size() : end + 1) - i;
            break;
        }
        // Any other run is literal: "h:mm tt" yields hour, ":", minute, " " and AM/PM.
        default: addStatic(f.substr(i, n)); break;
        }
        // n is the run length or, for quotes, the length through the closing quote.
        i += n;
    }
}

void CGXBDateTimeCtrl::RebuildGadgets()
{
    // Remembers the current field's kind, so the new row lands on the same kind.
    const int nOldKind = current() ? current()->GetKind() : -1;
    // The capturing gadget is about to be freed, so the capture is dropped.
    if (m_pCapture) {
        m_pCapture = nullptr;
        if (m_hWnd && GetCapture() == this) ReleaseCapture();
    }
    // Callers holding a gadget pointer compare this counter to learn that their gadgets were
    // freed.
    ++m_nGeneration;
    m_gadgets.clear();
    m_nCurGadget = -1;
    m_nXOffset = 0;
    m_nFieldKinds = 0;
    // Fixed gadgets come first, button before spin, so indexes below m_nFixed are never fields.
    if (m_dwCtrlStyle & GXBDT_DROPDOWN) m_gadgets.push_back(std::make_unique<CGXBDTButtonGadget>(this));
    if (m_dwCtrlStyle & GXBDT_SPIN) m_gadgets.push_back(std::make_unique<CGXBDTSpinGadget>(this));
    m_nFixed = int(m_gadgets.size());
    buildFromFormat(GetFormatText());
    // The new fields show the current value.
    UpdateGadgetValues(GXBDT_ALLKINDS);
    for (size_t i = 0; i < m_gadgets.size(); ++i)
        if (m_gadgets[i]->IsEditable() && m_gadgets[i]->GetKind() == nOldKind) m_nCurGadget = int(i);
    // Otherwise the first editable field becomes current.
    if (m_nCurGadget < 0) m_nCurGadget = editableFrom(m_nFixed, 1);
    if (!m_hWnd) return;
    // A focused control gives the new current field the focus look.
    if (GetFocus() == this && current()) current()->SetFocus(TRUE);
    LayoutGadgets(nullptr);
    Invalidate(FALSE);
}

CGXBDTGadget* CGXBDateTimeCtrl::GetGadget(int i) const
{
    return i >= 0 && size_t(i) < m_gadgets.size() ? m_gadgets[size_t(i)].get() : nullptr;
}

CGXBDTGadget* CGXBDateTimeCtrl::current() const { return GetGadget(m_nCurGadget); }

BOOL CGXBDateTimeCtrl::SetDateTime(const COleDateTime& dt)
{
    // Invalid values and negative years are refused and leave the value unchanged.
    if (dt.GetStatus() != COleDateTime::valid || dt.GetYear() < 0) return FALSE;
    m_dt = dt;
    // m_bPM follows each stored value.
    m_bPM = dt.GetHour() >= 12;
    UpdateGadgetValues(GXBDT_ALLKINDS);
    return TRUE;
}

void CGXBDateTimeCtrl::UpdateGadgetValues(int nKinds)
{
    BOOL bNameChanged = FALSE;
    for (const auto& g : m_gadgets) {
        // Updates only fields (positive kinds) of the requested kinds; the button's kind -1 is
        // skipped.
        if (g->GetKind() > 0 && (g->GetKind() & nKinds)) {
            const int nValue = shownValue(g->GetKind(), m_dt);
            // A list field whose index changes may change width.
            bNameChanged = bNameChanged || (g->GetValue() != nValue && dynamic_cast<CGXBDTListGadget*>(g.get()));
            g->SetValue(nValue);
            InvalidateGadget(g.get());
        }
    }
    // A name field takes the width of its name: the fields after it move.
    if (bNameChanged && m_hWnd) {
        LayoutGadgets(nullptr);
        Invalidate(FALSE);
    }
}

namespace {
COleDateTime reduced(const COleDateTime& dt, int nMode)
{
    const Parts p = split(dt);
    // Mode 1 keeps only the time, on the serial's day zero (1899-12-30); mode 2 keeps only the
    // date, at midnight; other modes keep the whole value.
    if (nMode == 1) return makeValue(1899, 12, 30, p.h, p.mi, p.s);
    if (nMode == 2) return makeValue(p.y, p.mo, p.d, 0, 0, 0);
    return dt;
}

// The bound in place of the value: only the checked part of the value is replaced.
COleDateTime clampedTo(const COleDateTime& bound, const COleDateTime& dt, int nMode)
{
    const Parts b = split(bound), v = split(dt);
    // Mode 2, for example, puts the bound's date under the value's time.
    if (nMode == 1) return makeValue(v.y, v.mo, v.d, b.h, b.mi, b.s);
    if (nMode == 2) return makeValue(b.y, b.mo, b.d, v.h, v.mi, v.s);
    return bound;
}
}  // namespace

BOOL CGXBDateTimeCtrl::SetValidationRange(const COleDateTime& dtMin, const COleDateTime& dtMax, int nMode)
{
    // Both bounds must be valid and in order. The reduced bounds are checked again because
    // reducing can reorder them: in mode 1, a range from 23:00 one day to 01:00 the next fails.
    if (dtMin.GetStatus() != COleDateTime::valid || dtMax.GetStatus() != COleDateTime::valid ||
        moment(dtMin) > moment(dtMax))
        return FALSE;
    const COleDateTime lo = reduced(dtMin, nMode), hi = reduced(dtMax, nMode);
    if (lo.GetStatus() != COleDateTime::valid || hi.GetStatus() != COleDateTime::valid || moment(lo) > moment(hi))
        return FALSE;
    m_dtMin = lo;
    m_dtMax = hi;
    m_nValidationMode = nMode;
    COleDateTime v = m_dt;
    // The current value is pulled into the new range; level -1 always clamps. In mode 2 with range
    // 2024-01-01 to 2024-12-31, the value 2023-06-15 10:30 becomes 2024-01-01 10:30.
    if (CheckValue(v, -1) && v != m_dt) {
        m_dt = v;
        m_bPM = v.GetHour() >= 12;
    }
    UpdateGadgetValues(GXBDT_ALLKINDS);
    if (m_hWnd) Invalidate(FALSE);
    return TRUE;
}

void CGXBDateTimeCtrl::GetValidationRange(COleDateTime& dtMin, COleDateTime& dtMax, int& nMode) const
{
    dtMin = m_dtMin;
    dtMax = m_dtMax;
    nMode = m_nValidationMode;
}

void CGXBDateTimeCtrl::SetNoEditFields(int nMask)
{
    m_nNoEditFields = nMask;
    // With a window the row is rebuilt; without one, each field's editable flag is set in place.
    if (m_hWnd)
        RebuildGadgets();
    else
        for (const auto& g : m_gadgets)
            if (g->GetKind() > 0) g->SetEditable(!isFixedKind(g->GetKind(), nMask));
}

void CGXBDateTimeCtrl::ResetState()
{
    // Clears the state flags (typing, modified) and the current field's typed prefix.
    m_nState = 0;
    if (CGXBDTGadget* g = current()) g->ResetTimer();
}

BOOL CGXBDateTimeCtrl::CheckValue(COleDateTime& dt, int nClampLevel)
{
    // Answers whether dt may be stored, clamping it to a bound when nClampLevel allows.
    if (dt.GetStatus() != COleDateTime::valid) return FALSE;
    // Mode 0 accepts any valid value.
    if (m_nValidationMode == 0) return TRUE;
    const COleDateTime v = reduced(dt, m_nValidationMode);
    if (v.GetStatus() != COleDateTime::valid) return FALSE;
    // A value less than a second past a bound still counts as inside.
    const bool bBelow = moment(v) <= moment(m_dtMin) - kOneSecond;
    const bool bAbove = moment(v) >= moment(m_dtMax) + kOneSecond;
    if (!bBelow && !bAbove) return TRUE;
    const COleDateTime& bound = bBelow ? m_dtMin : m_dtMax;
    // Level -1 always clamps; level 0 never does.
    bool bClamp = nClampLevel == -1;
    if (nClampLevel >= 1) {
        const Parts a = split(v), b = split(bound);
        // The named part and every larger one must be the bound's.
        const int larger[5][2] = {{a.mi, b.mi}, {a.h, b.h}, {a.d, b.d}, {a.mo, b.mo}, {a.y, b.y}};
        bClamp = true;
        for (int level = std::min(nClampLevel, 5); level <= 5; ++level)
            if (larger[level - 1][0] != larger[level - 1][1]) bClamp = false;
    }
    if (!bClamp) return FALSE;
    const COleDateTime c = clampedTo(bound, dt, m_nValidationMode);
    if (c.GetStatus() != COleDateTime::valid) return FALSE;
    dt = c;
    return TRUE;
}

// Hook whose default approves every change.
BOOL CGXBDateTimeCtrl::BeginFieldChange(int) { return TRUE; }

// Hook called after a stored change, with the kinds changed or approved.
void CGXBDateTimeCtrl::EndFieldChange(int) {}

int CGXBDateTimeCtrl::TwoDigitYearWindow(int nTyped)
{
    // The system's date parser decides the century: 1999-01-01 written the locale's way, with
    // the typed number in place of its year, read back.
    CString s = COleDateTime(1999, 1, 1, 0, 0, 0).Format(VAR_DATEVALUEONLY);
    CString typed;
    typed.Format("%02d", nTyped);
    std::string text = s.str();
    // Prefers the four-digit year in the formatted date, then a two-digit one.
    size_t at = text.find("1999");
    size_t len = 4;
    if (at == std::string::npos) {
        at = text.find("99");
        len = 2;
    }
    if (at != std::string::npos) {
        text.replace(at, len, typed.str());
        COleDateTime back;
        // The century the parser picks decides: if it reads "05" as 2005, 2005 is returned.
        if (back.ParseDateTime(text.c_str(), VAR_DATEVALUEONLY)) return 1999 + (back.GetYear() - 1999);
    }
    // Without a usable picture, values below 30 fall in the 2000s and the rest in the 1900s: 29
    // gives 2029, 30 gives 1930.
    return nTyped < 30 ? 2000 + nTyped : 1900 + nTyped;
}

BOOL CGXBDateTimeCtrl::FieldEvent(int nEvent, int nKind, int nValue)
{
    // Control events answer at once. Value events change one part of m_dt, choose a clamp level,
    // lower the day if the month got shorter, check the result and, unless only checking, store
    // it.
    switch (nEvent) {
    case GXBDT_EV_DROP: return DropCalendar();
    case GXBDT_EV_TYPING: m_nState = nValue ? (m_nState | StateTyping) : (m_nState & ~StateTyping); return TRUE;
    // Moving on after a full field happens only with fast input.
    case GXBDT_EV_NEXT: return m_bFastInput && MoveToNextField(1);
    default: break;
    }
    Parts p = split(m_dt);
    const bool bHomeEnd = nEvent == GXBDT_EV_FIRST || nEvent == GXBDT_EV_LAST;
    // CHECK and STORE carry a typed value in nValue.
    const bool bTyped = nEvent == GXBDT_EV_CHECK || nEvent == GXBDT_EV_STORE;
    const int nDir = (nEvent == GXBDT_EV_UP || nEvent == GXBDT_EV_SPINUP)       ? 1
                     : (nEvent == GXBDT_EV_DOWN || nEvent == GXBDT_EV_SPINDOWN) ? -1
                                                                                : 0;
    const bool bSpin = nEvent == GXBDT_EV_SPINUP || nEvent == GXBDT_EV_SPINDOWN;
    // A spin carries its step in nValue; every other event steps by 1.
    const int nStep = bSpin ? std::max(1, nValue) : 1;
    // nLevel is the CheckValue clamp level. Home/End take one level higher, so they may clamp even
    // when the field itself differs from the bound.
    int nLevel = 0;
    bool bLowerDay = false;
    COleDateTime nd;
    // Arrows wrap the field by the step; Home and End set the given first or last value.
    auto stepWrap = [&](int& field, int lo, int hi, int nFirst, int nLast) {
        if (nDir)
            field = wrap(field + nDir * nStep, lo, hi);
        else if (nEvent == GXBDT_EV_FIRST)
            field = nFirst;
        else if (nEvent == GXBDT_EV_LAST)
            field = nLast;
    };
    switch (nKind) {
    case GXBDT_HOUR12:
    case GXBDT_HOUR24:
        nLevel = bHomeEnd ? 3 : 2;
        if (nDir) {
            // A spin moves hours by at most two per step. Hour 23 up by one wraps to 0 without
            // changing the day.
            p.h = wrap(p.h + nDir * (bSpin ? std::min(nStep, kMaxHourStep) : 1), 0, 23);
        } else if (bTyped && nKind == GXBDT_HOUR12) {
            if (nValue < 1 || nValue > 12) return FALSE;
            // A typed 12-hour value keeps the half of the day: 12 in the morning gives 0, and 3 at
            // 15:00 gives 15.
            p.h = nValue % 12 + (p.h >= 12 ? 12 : 0);
        } else if (bTyped) {
            if (nValue < 0 || nValue > 23) return FALSE;
            p.h = nValue;
        } else {
            stepWrap(p.h, 0, 23, 0, 23);
        }
        break;
    case GXBDT_AMPM:
        nLevel = 2;
        // Arrows flip between AM and PM by 12 hours. Home is AM, End is PM, and a chosen index 0
        // or 1 picks the half.
        if (nDir)
            p.h = (p.h + 12) % 24;
        else if (nEvent == GXBDT_EV_FIRST)
            p.h %= 12;
        else if (nEvent == GXBDT_EV_LAST)
            p.h = p.h % 12 + 12;
        else if (nValue == 0 || nValue == 1)
            p.h = p.h % 12 + 12 * nValue;
        else
            return FALSE;
        break;
    case GXBDT_MINUTE:
    case GXBDT_SECOND: {
        int& field = nKind == GXBDT_MINUTE ? p.mi : p.s;
        // Minutes clamp at level 1 and seconds at level 0, one level higher for Home/End.
        nLevel = nKind == GXBDT_MINUTE ? (bHomeEnd ? 2 : 1) : (bHomeEnd ? 1 : 0);
        if (bTyped) {
            if (nValue < 0 || nValue > 59) return FALSE;
            field = nValue;
        } else {
            stepWrap(field, 0, 59, 0, 59);
        }
        break;
    }
    case GXBDT_DAY:
        nLevel = bHomeEnd ? 4 : 3;
        if (nDir) {
            // Stepping past the month's end starts again at 1. Stepping below 1 goes to 31, which
            // bLowerDay then lowers: day 1 of February 2023 stepped down becomes 31, then 28.
            p.d += nDir * nStep;
            if (p.d > daysInMonth(p.y, p.mo))
                p.d = 1;
            else if (p.d < 1)
                p.d = 31, bLowerDay = true;
        } else if (bTyped) {
            // A typed day must exist in the current month and year.
            if (!exists(p.y, p.mo, nValue)) return FALSE;
            p.d = nValue;
        } else {
            // Home is day 1; End is day 31, lowered to the month's last day.
            p.d = nEvent == GXBDT_EV_FIRST ? 1 : 31;
            bLowerDay = true;
        }
        break;
    case GXBDT_WEEKDAY: {
        nLevel = bHomeEnd ? 4 : 3;
        const int wd = m_dt.GetDayOfWeek() - 1;
        int target = wd;
        if (bTyped) {
            if (nValue < 0 || nValue > 6) return FALSE;
            target = nValue;
        } else {
            stepWrap(target, 0, 6, 0, 6);
        }
        // Weekday edits move the date within its week by the difference of indexes. Wednesday (3)
        // to Monday (1) is two days back, which may change the month or year.
        nd = m_dt + COleDateTimeSpan(double(target - wd));
        p = split(nd);
        break;
    }
    case GXBDT_MONTH:
    case GXBDT_MONTHNAME:
        nLevel = bHomeEnd ? 5 : 4;
        // Month and year edits lower the day as needed: 31 January stepped up a month becomes 28
        // or 29 February.
        bLowerDay = true;
        if (bTyped) {
            const int m = nKind == GXBDT_MONTHNAME ? nValue + 1 : nValue;
            if (m < 1 || m > 12) return FALSE;
            p.mo = m;
        } else {
            stepWrap(p.mo, 1, 12, 1, 12);
        }
        break;
    case GXBDT_YEAR2:
    case GXBDT_YEAR4:
        nLevel = 5;
        bLowerDay = true;
        if (nDir) {
            // Arrows stay within years 100-9999; a step that cannot move is refused.
            const int y = std::clamp(p.y + nDir * nStep, 100, 9999);
            if (y == p.y) return FALSE;
            p.y = y;
        } else if (nEvent == GXBDT_EV_FIRST) {
            // Home/End go to the range's bound years. In mode 1, where the bounds hold only a
            // time, they go to the widest years.
            p.y = m_nValidationMode == 1 ? 100 : m_dtMin.GetYear();
        } else if (nEvent == GXBDT_EV_LAST) {
            p.y = m_nValidationMode == 1 ? 9999 : m_dtMax.GetYear();
        } else if (nKind == GXBDT_YEAR4) {
            // A four-digit year is taken as typed; makeValue and CheckValue judge it.
            p.y = nValue;
        } else {
            if (nValue < 0 || nValue > 99) return FALSE;
            // With IsYearCentury the current century stays, so 5 typed in 2024 gives 2005;
            // otherwise TwoDigitYearWindow picks the century.
            if (IsYearCentury()) {
                const int y = m_dt.GetStatus() == COleDateTime::valid ? p.y : COleDateTime::GetCurrentTime().GetYear();
                p.y = y - y % 100 + nValue;
            } else {
                p.y = TwoDigitYearWindow(nValue);
            }
        }
        break;
    default: return FALSE;
    }
    if (bLowerDay)
        while (p.d > 28 && !exists(p.y, p.mo, p.d)) --p.d;
    nd = makeValue(p.y, p.mo, p.d, p.h, p.mi, p.s);
    if (!CheckValue(nd, nLevel)) return FALSE;
    if (nEvent == GXBDT_EV_CHECK) return TRUE;
    // Approves the edited field's whole group and every kind that changed.
    return StoreValue(nd, groupKinds(nKind) | changedKinds(m_dt, nd));
}

BOOL CGXBDateTimeCtrl::StoreValue(const COleDateTime& dt, int nApproveKinds)
{
    // A refusal from BeginFieldChange leaves everything unchanged.
    if (!BeginFieldChange(nApproveKinds)) return FALSE;
    // Changed kinds are taken before m_dt is overwritten.
    const int nChanged = changedKinds(m_dt, dt);
    m_dt = dt;
    m_bPM = dt.GetHour() >= 12;
    UpdateGadgetValues(nChanged);
    m_nState |= StateModified;
    const auto alive = m_pAlive;
    // The parent can destroy the control while handling the notification, hence the alive test
    // before EndFieldChange.
    NotifyParent(GXB_DTN_CHANGED);
    if (*alive) EndFieldChange(nChanged | nApproveKinds);
    return TRUE;
}

void CGXBDateTimeCtrl::NotifyParent(WORD nCode)
{
    if (!m_hWnd) return;
    // Sends WM_COMMAND with the control id and code in wParam and the window handle in lParam.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CGXBDateTimeCtrl::StepCurrentField(int nEvent, int nStep)
{
    CGXBDTGadget* g = current();
    // Only an editable field can be stepped.
    if (!g || g->GetKind() <= 0 || !g->IsEditable()) return FALSE;
    const int nGeneration = m_nGeneration;
    g->CancelMode();  // typed digits commit first
    // Committing can rebuild the gadgets; g is then stale and the step is refused.
    if (nGeneration != m_nGeneration || !(g = current())) return FALSE;
    const BOOL bResult = FieldEvent(nEvent, g->GetKind(), nStep);
    if (!bResult) Beep();
    return bResult;
}

// ---- Fields and focus ----

int CGXBDateTimeCtrl::editableFrom(int nStart, int nDirection) const
{
    // Walks from nStart by nDirection within the field indexes and answers the first editable
    // field, or -1.
    for (int i = nStart; i >= m_nFixed && i < int(m_gadgets.size()); i += nDirection)
        if (m_gadgets[size_t(i)]->IsEditable() && m_gadgets[size_t(i)]->GetKind() > 0) return i;
    return -1;
}

BOOL CGXBDateTimeCtrl::SetCurrentGadget(int i)
{
    CGXBDTGadget* pNew = GetGadget(i);
    // Fixed gadgets and locked fields cannot become current.
    if (!pNew || !pNew->IsEditable() || pNew->IsFixed()) return FALSE;
    if (i == m_nCurGadget) {
        if (m_hWnd && GetFocus() == this) pNew->SetFocus(TRUE);
        return TRUE;
    }
    const int nGeneration = m_nGeneration;
    // The old field commits its typed digits as it loses focus. If that rebuilt the row, i no
    // longer names the same gadget, so nothing changes.
    if (CGXBDTGadget* pOld = current()) pOld->SetFocus(FALSE);  // commits typed digits
    if (nGeneration != m_nGeneration) return FALSE;
    m_nCurGadget = i;
    if (m_hWnd && GetFocus() == this) pNew->SetFocus(TRUE);
    // Scrolls so the new field shows.
    ensureVisible();
    return TRUE;
}

BOOL CGXBDateTimeCtrl::FirstEditableGadget() { return SetCurrentGadget(editableFrom(m_nFixed, 1)); }

BOOL CGXBDateTimeCtrl::LastEditableGadget() { return SetCurrentGadget(editableFrom(int(m_gadgets.size()) - 1, -1)); }

BOOL CGXBDateTimeCtrl::IsAtFirstEditableGadget() const
{
    // No current field counts as being at both ends.
    return m_nCurGadget < 0 || editableFrom(m_nCurGadget - 1, -1) < 0;
}

BOOL CGXBDateTimeCtrl::IsAtLastEditableGadget() const
{
    return m_nCurGadget < 0 || editableFrom(m_nCurGadget + 1, 1) < 0;
}

BOOL CGXBDateTimeCtrl::MoveToNextField(int nDirection)
{
    const int i = editableFrom(m_nCurGadget + nDirection, nDirection);
    return i >= 0 && SetCurrentGadget(i);
}

int CGXBDateTimeCtrl::GadgetFromPoint(CPoint point) const
{
    // Fixed gadgets are hit-tested in window coordinates, since they do not scroll.
    for (int i = 0; i < m_nFixed; ++i)
        if (m_gadgets[size_t(i)]->GetRect().PtInRect(point)) return i;
    for (int i = m_nFixed; i < int(m_gadgets.size()); ++i)
        if (m_gadgets[size_t(i)]->GetRect().right > point.x + m_nXOffset) return i;
    return -1;
}

void CGXBDateTimeCtrl::SetCaptureGadget(CGXBDTGadget* pGadget)
{
    m_pCapture = pGadget;
    // The control window takes the mouse capture and forwards the mouse to m_pCapture.
    if (m_hWnd) SetCapture();
}

void CGXBDateTimeCtrl::ReleaseCaptureGadget(CGXBDTGadget* pGadget)
{
    // Only the capturing gadget may release.
    if (m_pCapture != pGadget) return;
    m_pCapture = nullptr;
    if (m_hWnd && GetCapture() == this) ReleaseCapture();
}

void CGXBDateTimeCtrl::InvalidateGadget(const CGXBDTGadget* pGadget)
{
    if (!m_hWnd) return;
    CRect rc = pGadget->GetRect();
    // Gadget rectangles are in field coordinates and are shifted by ScrollOffsetOf into the
    // window.
    rc.OffsetRect(-ScrollOffsetOf(pGadget), 0);
    InvalidateRect(&rc, FALSE);
}

// ---- Layout and drawing ----

void CGXBDateTimeCtrl::MeasureGadgets(CDC* pDC)
{
    for (const auto& g : m_gadgets) {
        // Each gadget measures from an empty rectangle at the origin, so its width and height are
        // what Measure sets.
        g->SetRect(CRect(0, 0, 0, 0));
        g->Measure(pDC);
    }
}

void CGXBDateTimeCtrl::LayoutGadgets(CDC* pDC, const CRect* pRect)
{
    CRect rc;
    // Without a given rectangle or a window, the rectangle stays empty.
    if (pRect)
        rc = *pRect;
    else if (m_hWnd)
        GetClientRect(&rc);
    CDC dcScreen;
    if (!pDC) {
        // With no DC given, measuring uses a memory DC with the field font.
        dcScreen.CreateCompatibleDC(nullptr);
        pDC = &dcScreen;
    }
    CDCStateGuard guard(pDC);
    guard.SelectFont(m_pFont);
    MeasureGadgets(pDC);
    m_nFixedWidth = 0;
    for (int i = 0; i < m_nFixed; ++i) m_nFixedWidth += m_gadgets[size_t(i)]->GetRect().Width();
    // Fixed gadgets pack against the right edge at full height. A client width of 100 with a
    // 17-wide button and a 15-wide spin puts the button at 68-85 and the spin at 85-100.
    int x = rc.right - m_nFixedWidth;
    for (int i = 0; i < m_nFixed; ++i) {
        CGXBDTGadget* g = m_gadgets[size_t(i)].get();
        const int w = g->GetRect().Width();
        g->SetRect(CRect(x, rc.top, x + w, rc.bottom));
        x += w;
    }
    // Fields run left to right from x = 1, each centred vertically.
    x = rc.left + 1;
    for (size_t i = size_t(m_nFixed); i < m_gadgets.size(); ++i) {
        CGXBDTGadget* g = m_gadgets[i].get();
        const int w = g->GetRect().Width(), h = g->GetRect().Height();
        const int top = rc.top + (rc.Height() - h) / 2;
        g->SetRect(CRect(x, top, x + w, top + h));
        x += w;
    }
    ensureVisible();
}

void CGXBDateTimeCtrl::ensureVisible()
{
    const CGXBDTGadget* g = current();
    if (!g || !m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    const int nArea = rc.Width() - m_nFixedWidth;
    // Scrolls right until the current field's right edge fits in the area left of the fixed
    // gadgets, or left until its left edge shows: with area 80, a right edge at 120 and offset 0,
    // the offset becomes 40.
    if (g->GetRect().right - m_nXOffset > nArea) m_nXOffset = g->GetRect().right - nArea;
    if (g->GetRect().left - m_nXOffset < rc.left) m_nXOffset = g->GetRect().left - rc.left;
    // Never further than the fields overflow: a window laid out narrow (a cell's window parked
    // at zero width) shows every field again once it is wide enough.
    int nFieldsRight = rc.left;
    for (size_t i = size_t(m_nFixed); i < m_gadgets.size(); ++i)
        nFieldsRight = std::max(nFieldsRight, m_gadgets[i]->GetRect().right);
    // The offset stays between 0 and how far the fields overflow the area.
    m_nXOffset = std::clamp(m_nXOffset, 0, std::max(0, nFieldsRight - nArea));
}

COLORREF CGXBDateTimeCtrl::GetTextColor() const { return m_bTextColor ? m_crText : sysColor(COLOR_WINDOWTEXT); }

COLORREF CGXBDateTimeCtrl::GetBackgroundColor() const
{
    // A disabled control uses the system colour at m_nBkColorIndex and ignores a set background.
    if (m_hWnd && !IsWindowEnabled()) return sysColor(m_nBkColorIndex);
    return m_bBackColor ? m_crBack : sysColor(COLOR_WINDOW);
}

void CGXBDateTimeCtrl::DrawGadgets(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    CDCStateGuard guard(pDC);
    guard.SelectFont(m_pFont);
    guard.SetTextColor(GetTextColor());
    guard.SetBkColor(GetBackgroundColor());
    {
        // Fields scroll under the fixed gadgets' area, which they never cover.
        CDCClipGuard clip(pDC);
        pDC->IntersectClipRect(rc.left, rc.top, rc.right - m_nFixedWidth, rc.bottom);
        // Moving the viewport origin draws the fields at their scrolled place without changing
        // their rectangles.
        pDC->SetViewportOrg(-m_nXOffset, 0);
        for (size_t i = size_t(m_nFixed); i < m_gadgets.size(); ++i) m_gadgets[i]->Draw(pDC);
    }
    // Fixed gadgets are drawn afterwards, unscrolled and outside the field clip.
    for (int i = 0; i < m_nFixed; ++i) m_gadgets[size_t(i)]->Draw(pDC);
}

void CGXBDateTimeCtrl::OnPaint()
{
    // Painting goes through a buffer and fills the whole client area, so the erase message does
    // nothing.
    GXBPaintBuffered(this, [this](CDC* pDC) {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, GetBackgroundColor());
        DrawGadgets(pDC);
    });
}

BOOL CGXBDateTimeCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGXBDateTimeCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A new size re-lays out and re-scrolls the fields.
    LayoutGadgets(nullptr);
    Invalidate(FALSE);
}

void CGXBDateTimeCtrl::OnEnable(BOOL) { Invalidate(FALSE); }

LRESULT CGXBDateTimeCtrl::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    // A null handle leaves no font for the control to select; the redraw flag is the low word of
    // lParam.
    m_pFont = wParam ? CFont::FromHandle(reinterpret_cast<HFONT>(wParam)) : nullptr;
    LayoutGadgets(nullptr);
    if (LOWORD(lParam)) Invalidate(FALSE);
    return 0;
}

LRESULT CGXBDateTimeCtrl::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_pFont ? m_pFont->GetSafeHandle() : nullptr);
}

// The locale pictures and names may have changed, so the row is rebuilt.
void CGXBDateTimeCtrl::OnSettingChange(UINT, LPCTSTR) { RebuildGadgets(); }

void CGXBDateTimeCtrl::OnSysColorChange()
{
    GXGetAppData()->m_sysColors.Refresh();
    // Each gadget reloads its colours; the button reloads its bitmap.
    for (const auto& g : m_gadgets) g->OnSysColorChange();
    Invalidate(FALSE);
}

// ---- Keys and mouse ----

UINT CGXBDateTimeCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }

void CGXBDateTimeCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // Entering by Tab starts at the first field and by Shift+Tab at the last; otherwise the last
    // current field stays.
    if (GetKeyState(VK_TAB) < 0) {
        if (GetKeyState(VK_SHIFT) < 0)
            m_nCurGadget = editableFrom(int(m_gadgets.size()) - 1, -1);
        else
            m_nCurGadget = editableFrom(m_nFixed, 1);
    }
    // Falls back to the first editable field when there is no usable current one.
    if (!current() || !current()->IsEditable()) m_nCurGadget = editableFrom(m_nFixed, 1);
    if (CGXBDTGadget* g = current()) g->SetFocus(TRUE);
    ensureVisible();
    Invalidate(FALSE);
}

void CGXBDateTimeCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    // Losing focus commits typed digits through the field's SetFocus.
    if (CGXBDTGadget* g = current()) g->SetFocus(FALSE);
}

void CGXBDateTimeCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    // Arrows move between fields; at either end nothing happens.
    case VK_LEFT: MoveToNextField(-1); return;
    case VK_RIGHT: MoveToNextField(1); return;
    case VK_TAB: {
        const bool bBack = GetKeyState(VK_SHIFT) < 0;
        // Past the first or last field Tab leaves the control, as in any dialog.
        if (!MoveToNextField(bBack ? -1 : 1) && (GetStyle() & WS_CHILD))
            if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_NEXTDLGCTL, bBack ? 1 : 0, 0);
        return;
    }
    case VK_F4:
        if (m_dwCtrlStyle & GXBDT_DROPDOWN) DropCalendar();
        return;
    case VK_ADD:
    // The same key's WM_CHAR ('+' or '-') would reach the field, where a numeric field would beep
    // at it, so it is swallowed once.
    case VK_SUBTRACT: m_bSwallowChar = TRUE; break;
    default: break;
    }
    if (CGXBDTGadget* g = current())
        g->OnKeyDown(nChar);
    else
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBDateTimeCtrl::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_DOWN && (m_dwCtrlStyle & GXBDT_DROPDOWN)) {
        DropCalendar();
        return;
    }
    CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBDateTimeCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_bSwallowChar) {
        m_bSwallowChar = FALSE;
        // The swallow flag is spent on the next character either way, but only a sign is dropped.
        if (nChar == '+' || nChar == '-') return;
    }
    // Tab and control characters are not field input.
    if (nChar == '\t' || nChar < 0x20) return;
    CGXBDTGadget* g = current();
    if (!g) {
        CWnd::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    // The separator after the field (or a blank for a blank one) moves on.
    if (auto* pNext = dynamic_cast<CGXBDTStaticGadget*>(GetGadget(m_nCurGadget + 1))) {
        const std::u32string chars = gxb::ToChars(pNext->GetText());
        CString trimmed = pNext->GetText();
        trimmed.Trim();
        // Typing the separator that follows the field moves on: with "MM/dd", typing "1/" commits
        // month 1 and goes to the day. A blank separator answers the space key.
        if ((chars.size() == 1 && chars[0] == char32_t(nChar)) || (nChar == ' ' && trimmed.IsEmpty())) {
            MoveToNextField(1);
            return;
        }
    }
    g->OnChar(nChar);
}

void CGXBDateTimeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Taking the focus can run other windows' handlers, so the window may be gone afterwards;
    // hence the handle test.
    if (GetFocus() != this) SetFocus();
    if (!m_hWnd) return;
    CGXBDTGadget* g = GetGadget(GadgetFromPoint(point));
    if (!g) return;
    if (!g->IsFixed() && g->IsEditable()) {
        const int nGeneration = m_nGeneration;
        // Selecting the field commits the old one, which can rebuild the gadgets and free g.
        SetCurrentGadget(GadgetFromPoint(point));
        if (nGeneration != m_nGeneration) return;
        InvalidateGadget(g);
    }
    // The point is passed in the gadget's own coordinates.
    if (g->GetStyle() & CGXBDTGadget::WantMouse) g->OnLButtonDown(nFlags, CPoint(point.x + ScrollOffsetOf(g), point.y));
}

void CGXBDateTimeCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Only the capturing gadget hears the release.
    if (CGXBDTGadget* g = m_pCapture) g->OnLButtonUp(nFlags, CPoint(point.x + ScrollOffsetOf(g), point.y));
}

void CGXBDateTimeCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CGXBDTGadget* g = m_pCapture) g->OnMouseMove(nFlags, CPoint(point.x + ScrollOffsetOf(g), point.y));
}

void CGXBDateTimeCtrl::OnCancelMode()
{
    // Ends the capturing gadget's press or spin.
    if (CGXBDTGadget* g = m_pCapture) g->CancelMode();
    CWnd::OnCancelMode();
}

void CGXBDateTimeCtrl::OnDestroy()
{
    if (m_pCapture) {
        CGXBDTGadget* g = m_pCapture;
        g->CancelMode();
        m_pCapture = nullptr;
    }
    if (GetCapture() == this) ReleaseCapture();
    destroyCalendar();
    if (CGXBDTGadget* g = current()) g->ResetTimer();
    // Resets so that a re-created window starts at the first field, unscrolled.
    m_nCurGadget = editableFrom(m_nFixed, 1);
    m_nXOffset = 0;
    CWnd::OnDestroy();
}

// ---- The calendar ----

CGXBPopupCalendar* CGXBDateTimeCtrl::CreatePopupCalendar() { return new CGXBPopupCalendar; }

BOOL CGXBDateTimeCtrl::DropCalendar()
{
    // Works only with the drop-down style, with a window, and while no calendar is open.
    if (!(m_dwCtrlStyle & GXBDT_DROPDOWN) || m_pCalendar || !m_hWnd) return FALSE;
    const int nGeneration = m_nGeneration;
    // Committing can rebuild the gadgets or destroy the window, hence the checks that follow.
    if (CGXBDTGadget* g = current()) g->CancelMode();  // typed digits commit
    if (nGeneration != m_nGeneration || !m_hWnd) return FALSE;
    // The calendar takes the focus; a grid that hears of it must not end the cell's editing
    // while it is open.
    m_bOldPopupActive = GetGridPopupActive();
    SetGridPopupActive(TRUE);
    CGXBPopupCalendar* p = CreatePopupCalendar();
    if (!p) {
        SetGridPopupActive(m_bOldPopupActive);
        return FALSE;
    }
    m_pCalendar = p;
    const COleDateTime day = CGXBCalendar::AtNoon(m_dt);
    // The calendar opens on the current date and selects it.
    if (p->SetCurrentDate(day, FALSE)) p->SelectDate(day, TRUE);
    CRect rc;
    GetWindowRect(&rc);
    // The calendar is placed from this control's screen rectangle. A failed create undoes
    // everything, the grid's pop-up flag included.
    if (!p->Create(0, rc, this)) {
        destroyCalendar();
        return FALSE;
    }
    return TRUE;
}

void CGXBDateTimeCtrl::destroyCalendar()
{
    CGXBPopupCalendar* p = m_pCalendar;
    if (!p) return;
    // The member is cleared first, so a calendar message handled while the calendar is destroyed
    // finds none and returns.
    m_pCalendar = nullptr;
    if (p->GetSafeHwnd()) p->DestroyWindow();
    delete p;
    // Restores the grid's pop-up flag saved by DropCalendar.
    SetGridPopupActive(m_bOldPopupActive);
}

namespace {
// After the calendar closed from the keyboard or a click in it, the control takes the keyboard
// back; a click elsewhere keeps it where it went.
bool focusCameBack(CWnd* pCtrl, CWnd* pCalendar)
{
    const HWND f = ::GetFocus();
    // No focus, the calendar or the top-level window all count as the focus coming back.
    if (!f || (pCalendar && f == pCalendar->GetSafeHwnd())) return true;
    CWnd* pTop = pCtrl->GetTopLevelParent();
    return pTop && f == pTop->GetSafeHwnd();
}
}  // namespace

LRESULT CGXBDateTimeCtrl::OnCalendarChosen(WPARAM, LPARAM)
{
    if (!m_pCalendar) return 0;
    COleDateTime picked;
    // The selection is read before the calendar is destroyed.
    const BOOL bPicked = m_pCalendar->GetSelectedDate(picked);
    const bool bFocus = focusCameBack(this, m_pCalendar);
    destroyCalendar();
    if (bFocus && m_hWnd) SetFocus();
    if (!bPicked || !m_hWnd) return 0;
    // A picked day keeps the current time of day.
    COleDateTime dt = makeValue(picked.GetYear(), picked.GetMonth(), picked.GetDay(), m_dt.GetHour(), m_dt.GetMinute(),
                                m_dt.GetSecond());
    // Level 0 never clamps, so a day outside the range is dropped, as is a pick equal to the
    // current value.
    if (dt.GetStatus() != COleDateTime::valid || dt == m_dt || !CheckValue(dt, 0)) return 0;
    // A pick is a change of the date's fields like any other: approved first, told after.
    StoreValue(dt, GXBDT_DATEKINDS);
    return 0;
}

LRESULT CGXBDateTimeCtrl::OnCalendarClosed(WPARAM, LPARAM)
{
    if (!m_pCalendar) return 0;
    const bool bFocus = focusCameBack(this, m_pCalendar);
    destroyCalendar();
    if (bFocus && m_hWnd) SetFocus();
    return 0;
}

// ---- CGXCaptiveDateTimeCtrl ----

IMPLEMENT_DYNAMIC(CGXCaptiveDateTimeCtrl, CGXBDateTimeCtrl)

BEGIN_MESSAGE_MAP(CGXCaptiveDateTimeCtrl, CGXBDateTimeCtrl)
END_MESSAGE_MAP()

CGXCaptiveDateTimeCtrl::~CGXCaptiveDateTimeCtrl() = default;

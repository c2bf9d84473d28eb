/*
 * Draws a month calendar as a set of panels: a title panel with optional navigation buttons, a bar
 * of day names, and 42 day boxes in six rows of seven. CGXBPanel paints a frame, a 3-D edge, a
 * fill, text and an inner frame in that order, and the title, bar and day-box classes override
 * parts of it. CGXBCalendar keeps the shown month (the current date), an optional selected anchor
 * date, a focus date and a sorted list of marked dates; FillDays refills the boxes whenever the
 * current date changes. Create runs PrepareCreate (colours, fonts), then CreateEx, then
 * FinishCreate (panels, date, layout, font fitting), and mouse and key handlers act through
 * SelectDate, MarkDate and MoveTo, which post notifications to the owner. CGXBPopupCalendar is a
 * pop-up placed beside a rectangle that reports "chosen" or "closed" at most once per showing,
 * deactivation included.
 */
#include "grid/widgets/gxbcalendar.h"

#include "grid/core/gxstate.h"
#include "grid/widgets/gxbpaint.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/locale.h"
#include "platform/sys/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Reads the application's cached system colours; PrepareCreate and OnSysColorChange refresh that
// cache before the colours are read again.
COLORREF sysColor(int nIndex) { return GXGetAppData()->m_sysColors.LookupColor(DWORD(nIndex)); }

// Column boundaries in thousandths of the width; row boundaries in eighths of the height
// (title 0..0.175, bar ..0.25, six rows of 0.125).
constexpr int kColumnEdges[8] = {0, 143, 286, 429, 572, 715, 858, 1000};
// Worked example for a client height of 200: the title spans 0..35, the bar 35..50, and each of
// the six rows is 25 high. The rows end at 0.25 + 6 × 0.125 = 1.0, so they fill the window to the
// bottom.
constexpr double kTitleBottom = 0.175;
constexpr double kBarBottom = 0.25;
constexpr double kRowHeight = 0.125;
// Title buttons: an inset of a fifth of the title's height; spans in 200ths of its width.
constexpr int kButtonUnits = 200;

// Dates are kept at noon, so stepping by whole days keeps the time well away from midnight and
// GetDay always reads the intended day.
const COleDateTimeSpan kOneDay(1, 0, 0, 0);

bool sameMonth(const COleDateTime& a, const COleDateTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}

// The guard restores the DC's font on return. The height is raised to the font's line height, so
// short or empty text still measures a full line.
CSize textSize(CDC& dc, CFont* pFont, const CString& text)
{
    CDCStateGuard guard(&dc);
    guard.SelectFont(pFont);
    CSize size = dc.GetTextExtent(text);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    size.cy = std::max<LONG>(size.cy, tm.tmHeight);
    return size;
}

// Grows the font until the sample reaches the box in one direction, then shrinks it by at least
// one unit at a time until it fits in both, or it reaches a height of 1.
void fitFont(LOGFONT& lf, CFont& font, const CString& sample, CSize box)
{
    // An empty or negative box leaves the font untouched.
    if (box.cx <= 0 || box.cy <= 0) return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    auto measure = [&](const LOGFONT& l) {
        CFont f;
        f.CreateFontIndirect(&l);
        return textSize(dc, &f, sample);
    };
    // Starts from a height of at least 1 and keeps the sign, because in GDI a negative lfHeight
    // means character height rather than cell height. A zero lfWidth stays zero through the
    // doubling, so the face keeps its default aspect.
    LONG h = std::max<LONG>(1, std::labs(lf.lfHeight));
    LONG w = std::labs(lf.lfWidth);
    const LONG sign = lf.lfHeight < 0 ? -1 : 1;
    LOGFONT l = lf;
    // Doubles the size up to 16 times until the sample reaches the box in either direction. For
    // example, h = 16 with a box of 100x40 tries 16 and 32, then stops at 64 once 64 is too big.
    for (int i = 0; i < 16; ++i) {
        l.lfHeight = sign * h;
        l.lfWidth = w;
        const CSize s = measure(l);
        if (s.cx >= box.cx || s.cy >= box.cy) break;
        h *= 2;
        w *= 2;
    }
    for (int i = 0; i < 200 && h > 1; ++i) {
        l.lfHeight = sign * h;
        l.lfWidth = w;
        const CSize s = measure(l);
        if (s.cx <= box.cx && s.cy <= box.cy) break;
        // Shrinks by 5% but always by at least one unit. For example, 64 becomes min(63, 60) = 60,
        // and 10 becomes min(9, 9) = 9. The loop stops at the first size that fits both ways,
        // after 200 steps, or at height 1.
        h = std::min<LONG>(h - 1, LONG(h * 0.95));
        if (w > 1) w = std::min<LONG>(w - 1, LONG(w * 0.95));
    }
    l.lfHeight = sign * std::max<LONG>(1, h);
    l.lfWidth = w;
    // Writes the fitted LOGFONT back to the caller, so the next refit starts from the fitted size
    // rather than the original.
    lf = l;
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

}  // namespace

// ---- CGXBPanel ----

CRect CGXBPanel::innerRect() const
{
    // Peels 1 px for the outer frame and 2 px for a raised or sunken edge. For example, a 100x20
    // panel with both styles has a 94x14 inner rectangle.
    CRect rc = m_rect;
    if (m_dwStyle & GXBPS_OUTERFRAME) rc.DeflateRect(1, 1);
    if ((m_dwStyle & GXBPS_EDGE) || m_bSunken) rc.DeflateRect(2, 2);
    return rc;
}

void CGXBPanel::Draw(CDC* pDC)
{
    // Invisible or empty panels draw nothing. The fill comes after the edge and only covers the
    // inner rectangle, the text goes over the fill, and the inner frame is drawn last on top.
    if (!m_bVisible || m_rect.IsRectEmpty()) return;
    DrawOuterFrame(pDC);
    Draw3dEdge(pDC);
    FillBackground(pDC);
    DrawText(pDC);
    DrawInnerFrame(pDC);
}

void CGXBPanel::DrawOuterFrame(CDC* pDC)
{
    if (m_dwStyle & GXBPS_OUTERFRAME) pDC->Draw3dRect(&m_rect, m_crFrame, m_crFrame);
}

void CGXBPanel::Draw3dEdge(CDC* pDC)
{
    // Draws two one-pixel rings. A sunken edge puts the shadow colours at the top-left and a
    // raised edge puts the highlights there, so the same rectangle reads as pressed or raised.
    if (!(m_dwStyle & GXBPS_EDGE) && !m_bSunken) return;
    CRect rc = m_rect;
    if (m_dwStyle & GXBPS_OUTERFRAME) rc.DeflateRect(1, 1);
    const COLORREF hi = sysColor(COLOR_BTNHIGHLIGHT), sh = sysColor(COLOR_BTNSHADOW);
    const COLORREF dk = sysColor(COLOR_3DDKSHADOW), lt = sysColor(COLOR_3DLIGHT);
    if (m_bSunken) {
        pDC->Draw3dRect(&rc, sh, hi);
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, dk, lt);
    } else {
        pDC->Draw3dRect(&rc, hi, dk);
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, lt, sh);
    }
}

void CGXBPanel::FillBackground(CDC* pDC)
{
    if (m_dwStyle & GXBPS_FILL) {
        const CRect rc = innerRect();
        pDC->FillSolidRect(&rc, m_crBack);
    }
}

void CGXBPanel::DrawText(CDC* pDC)
{
    if (m_strText.IsEmpty()) return;
    CRect rc = innerRect();
    // The guard restores font, colour and background mode after drawing.
    CDCStateGuard guard(pDC);
    guard.SelectFont(m_pFont);
    guard.SetTextColor(m_crText);
    guard.SetBkMode(TRANSPARENT);
    UINT nFormat = DT_SINGLELINE | DT_NOPREFIX;
    if (m_dwStyle & GXBPS_CENTER) {
        nFormat |= DT_CENTER | DT_VCENTER;
    } else {
        // Left-aligned text is offset by a tenth of the whole panel. For example, a 70x30 panel
        // starts its text 7 px right and 3 px down of the inner rectangle.
        rc.left += m_rect.Width() / 10;
        rc.top += m_rect.Height() / 10;
    }
    pDC->DrawText(m_strText, &rc, nFormat);
}

void CGXBPanel::DrawInnerFrame(CDC* pDC)
{
    if (m_dwStyle & GXBPS_INNERFRAME) {
        CRect rc = innerRect();
        pDC->Draw3dRect(&rc, m_crFrame, m_crFrame);
    }
}

// ---- CGXBCalTitle ----

void CGXBCalTitle::Create(CGXBCalendar* pCalendar, DWORD dwFlags)
{
    // The buttons are children of the calendar, so their clicks reach CGXBCalendar::OnCommand by
    // these IDs. They start with empty rectangles and SetRect places them; buttons whose flags are
    // off get no window at all.
    m_pCalendar = pCalendar;
    m_bMonthButtons = (dwFlags & GXBCAL_MONTHBUTTONS) != 0;
    m_bYearButtons = (dwFlags & GXBCAL_YEARBUTTONS) != 0;
    const CRect rcNone(0, 0, 0, 0);
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    if (m_bYearButtons) {
        m_btnPrevYear.Create("<<", dwStyle, rcNone, pCalendar, GXB_IDC_CAL_PREVYEAR);
        m_btnNextYear.Create(">>", dwStyle, rcNone, pCalendar, GXB_IDC_CAL_NEXTYEAR);
    }
    if (m_bMonthButtons) {
        m_btnPrevMonth.Create("<", dwStyle, rcNone, pCalendar, GXB_IDC_CAL_PREVMONTH);
        m_btnNextMonth.Create(">", dwStyle, rcNone, pCalendar, GXB_IDC_CAL_NEXTMONTH);
    }
}

CButton* CGXBCalTitle::GetButton(UINT nID)
{
    // Only buttons that have a window can match, so IDs of buttons that were never created give
    // null.
    CButton* const buttons[] = {&m_btnPrevYear, &m_btnPrevMonth, &m_btnNextMonth, &m_btnNextYear};
    for (CButton* b : buttons)
        if (b->GetSafeHwnd() && UINT(b->GetDlgCtrlID()) == nID) return b;
    return nullptr;
}

void CGXBCalTitle::SetRect(const CRect& rc)
{
    CGXBPanel::SetRect(rc);
    // The buttons sit a fifth of the title height from its top and bottom, with spans in 200ths of
    // the width. For example, in a 200 px wide title with year buttons, "<<" covers x 10..30 and
    // "<" covers 30..50, mirrored from the right edge. Without year buttons the month buttons take
    // 10..30.
    const int inset = rc.Height() / 5;
    const int top = rc.top + inset, bottom = rc.bottom - inset;
    auto place = [&](CButton& b, int from, int to, bool bRight) {
        if (!b.GetSafeHwnd()) return;
        const int x1 = MulDiv(rc.Width(), from, kButtonUnits), x2 = MulDiv(rc.Width(), to, kButtonUnits);
        const CRect r =
            bRight ? CRect(rc.right - x2, top, rc.right - x1, bottom) : CRect(rc.left + x1, top, rc.left + x2, bottom);
        // Moves without repainting; the calendar's next paint covers it.
        b.MoveWindow(&r, FALSE);
    };
    if (m_bYearButtons) {
        place(m_btnPrevYear, 10, 30, false);
        place(m_btnNextYear, 10, 30, true);
        place(m_btnPrevMonth, 30, 50, false);
        place(m_btnNextMonth, 30, 50, true);
    } else {
        place(m_btnPrevMonth, 10, 30, false);
        place(m_btnNextMonth, 10, 30, true);
    }
}

void CGXBCalTitle::ShowDate(const COleDateTime& date)
{
    CString strMonth;
    CGXBCalendar::GetMonthName(date.GetMonth(), (m_dwStyle & GXBPS_LONGMONTH) != 0, strMonth);
    // The title reads as the locale's month name followed by the year.
    m_strText.Format("%s %d", static_cast<LPCTSTR>(strMonth), date.GetYear());
}

void CGXBCalTitle::Draw(CDC* pDC)
{
    CGXBPanel::Draw(pDC);
    CButton* const buttons[] = {&m_btnPrevYear, &m_btnPrevMonth, &m_btnNextMonth, &m_btnNextYear};
    for (CButton* b : buttons) {
        // Keeps every created button on the title's font, resetting it with a redraw whenever the
        // font differs.
        if (b->GetSafeHwnd() && m_pFont && b->GetFont() != m_pFont) b->SetFont(m_pFont, TRUE);
    }
}

// ---- CGXBDayBar ----

void CGXBDayBar::DrawText(CDC* pDC)
{
    const CRect rc = innerRect();
    CDCStateGuard guard(pDC);
    guard.SelectFont(m_pFont);
    guard.SetTextColor(m_crText);
    guard.SetBkMode(TRANSPARENT);
    for (int i = 0; i < 7; ++i) {
        CString strName;
        // Rotates the names so the first column shows m_nFirstDay. With Monday (2) first, column 0
        // gives 2 and column 6 gives (1 + 6) % 7 + 1 = 1, Sunday.
        CGXBCalendar::GetDayName((m_nFirstDay - 1 + i) % 7 + 1, (m_dwStyle & GXBPS_LONGDAY) != 0, strName);
        CRect cell(rc.left + MulDiv(rc.Width(), i, 7), rc.top, rc.left + MulDiv(rc.Width(), i + 1, 7), rc.bottom);
        pDC->DrawText(strName, &cell, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
    }
}

// ---- CGXBDayBox ----

void CGXBDayBox::Draw(CDC* pDC)
{
    // A selected box is drawn with the sunken edge.
    m_bSunken = m_bSelected;
    CGXBPanel::Draw(pDC);
    if (m_bMarked) {
        CRect rc = innerRect();
        rc.DeflateRect(1, 1);
        // The mark is a frame one pixel inside the box's inner area.
        pDC->Draw3dRect(&rc, m_crMark, m_crMark);
    }
}

void CGXBDayBox::DrawText(CDC* pDC)
{
    // The text is always rebuilt from the box's date as its day number.
    m_strText.Format("%d", m_date.GetDay());
    const COLORREF crText = m_crText;
    // A marked day of the shown month is lettered in the mark colour only for this draw. The saved
    // colour is put back afterwards, so LoadColors' choice stands.
    if (m_bMarked && !m_bOtherMonth) m_crText = m_crMark;
    CGXBPanel::DrawText(pDC);
    m_crText = crText;
}

// ---- CGXBCalendar ----

IMPLEMENT_DYNAMIC(CGXBCalendar, CWnd)

BEGIN_MESSAGE_MAP(CGXBCalendar, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SHOWWINDOW()
    ON_WM_NCHITTEST()
    ON_MESSAGE(GXB_WM_CALCHOSEN, OnChosen)
    ON_MESSAGE(GXB_WM_CALCLOSED, OnClosed)
END_MESSAGE_MAP()

CGXBCalendar::CGXBCalendar() : m_dtCurrent(1970, 1, 1, 12, 0, 0), m_dtFocus(1970, 1, 1, 12, 0, 0) {}

CGXBCalendar::~CGXBCalendar()
{
    // Destroys a window that still exists when the object goes away.
    if (m_hWnd) DestroyWindow();
}

COleDateTime CGXBCalendar::AtNoon(const COleDateTime& date)
{
    // Returns the same calendar day at 12:00. An invalid input, or a date SetDateTime rejects (it
    // returns nonzero on failure), gives a result marked invalid.
    COleDateTime d;
    if (date.GetStatus() != COleDateTime::valid ||
        d.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0))
        d.SetStatus(COleDateTime::invalid);
    return d;
}

BOOL CGXBCalendar::IsValidDate(int nYear, int nMonth, int)
{
    // The day is ignored. Accepts February of year 100 through November of 9999, keeping a month's
    // margin inside COleDateTime's range. For example, (100, 1) and (9999, 12) are rejected, while
    // (100, 2) is accepted.
    return (nYear > 100 || (nYear == 100 && nMonth > 1)) && (nYear < 9999 || (nYear == 9999 && nMonth < 12));
}

namespace {
BOOL isValid(const COleDateTime& d)
{
    // Requires both a valid status and the month range above.
    return d.GetStatus() == COleDateTime::valid && CGXBCalendar::IsValidDate(d.GetYear(), d.GetMonth(), d.GetDay());
}

// Locale item numbers count Monday as day 1; ours count Sunday.
LCTYPE dayItem(int nDay, BOOL bLong)
{
    // Worked examples: Monday (2) gives (2 + 5) % 7 = 0, the first locale item, and Saturday (7)
    // gives 5.
    const int nMondayBased = (nDay + 5) % 7;  // Sunday (1) is the seventh item
    return LCTYPE((bLong ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1) + nMondayBased);
}
}  // namespace

void CGXBCalendar::GetDayName(int nDay, BOOL bLong, CString& strName)
{
    strName.Empty();
    // Out-of-range days, and failed locale lookups, leave the name empty.
    if (nDay < 1 || nDay > 7) return;
    char buf[256] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, dayItem(nDay, bLong), buf, int(sizeof buf)) > 0) strName = buf;
}

void CGXBCalendar::GetMonthName(int nMonth, BOOL bLong, CString& strName)
{
    strName.Empty();
    if (nMonth < 1 || nMonth > 12) return;
    char buf[256] = {};
    // Month items are consecutive, so month n is the first item plus n - 1.
    const LCTYPE item = LCTYPE((bLong ? LOCALE_SMONTHNAME1 : LOCALE_SABBREVMONTHNAME1) + nMonth - 1);
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, item, buf, int(sizeof buf)) > 0) strName = buf;
}

void CGXBCalendar::Beep() { MessageBeep(MB_ICONEXCLAMATION); }

void CGXBCalendar::LoadColors()
{
    // Other-month boxes get the grey text colour, and all boxes use the window colour as
    // background and the caption colour for marks.
    m_crText = sysColor(COLOR_WINDOWTEXT);
    m_crGrey = sysColor(COLOR_GRAYTEXT);
    m_crBtnText = sysColor(COLOR_BTNTEXT);
    m_crBtnFace = sysColor(COLOR_BTNFACE);
    m_crCaption = sysColor(COLOR_ACTIVECAPTION);
    m_crCaptionText = sysColor(COLOR_CAPTIONTEXT);
    m_title.SetColors(m_crCaptionText, m_crCaption, m_crBtnText);
    m_dayBar.SetColors(m_crBtnText, m_crBtnFace, m_crBtnText);
    for (CGXBDayBox& box : m_days) {
        box.SetColors(box.m_bOtherMonth ? m_crGrey : m_crText, sysColor(COLOR_WINDOW), sysColor(COLOR_BTNSHADOW));
        box.m_crMark = m_crCaption;
    }
}

void CGXBCalendar::CreateFonts()
{
    LOGFONT lf{};
    // Starts from the stock system font's metrics, then switches the face to Arial at normal
    // weight.
    CFont* pSystem = CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    if (pSystem) pSystem->GetLogFont(&lf);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    lf.lfWeight = FW_NORMAL;
    m_lfBar = lf;
    m_lfDays = lf;
    m_lfTitle = lf;
    // The title font is twice the height and width of the others, and bold.
    m_lfTitle.lfHeight *= 2;
    m_lfTitle.lfWidth *= 2;
    m_lfTitle.lfWeight = FW_BOLD;
    // Deletes the existing font objects before recreating them, so calling this again replaces the
    // fonts.
    m_fontTitle.DeleteObject();
    m_fontBar.DeleteObject();
    m_fontDays.DeleteObject();
    m_fontTitle.CreateFontIndirect(&m_lfTitle);
    m_fontBar.CreateFontIndirect(&m_lfBar);
    m_fontDays.CreateFontIndirect(&m_lfDays);
}

CSize CGXBCalendar::ComputeSize()
{
    // Creates the fonts on first use, so the size can be computed before Create.
    if (!m_fontDays.GetSafeHandle()) CreateFonts();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A day box is the extent of "88" plus 12x8 of padding.
    const CSize box = textSize(dc, &m_fontDays, "88") + CSize(12, 8);
    CString strWednesday;
    // Day 4 is Wednesday in this class's Sunday-based numbering. Each of the seven columns gets
    // the width of its name plus 6, and the bar gets its height plus 4.
    GetDayName(4, (m_dwMonthStyle & GXBPS_LONGDAY) != 0, strWednesday);
    CSize bar = textSize(dc, &m_fontBar, strWednesday);
    bar.cx = 7 * (bar.cx + 6);
    bar.cy += 4;
    const BOOL bLong = ((m_dwMonthStyle | GXBPS_CENTER) & GXBPS_LONGMONTH) != 0;
    CSize title = textSize(dc, &m_fontTitle, bLong ? "September, 2000" : "Sep, 2000");
    const bool bButtons = (m_dwFlags & (GXBCAL_MONTHBUTTONS | GXBCAL_YEARBUTTONS)) != 0;
    // The title height is scaled to leave room for the buttons. For example, a text height of 20
    // becomes 44 with buttons and 24 without.
    title.cy = LONG(std::lround(title.cy * (bButtons ? 2.2 : 1.2)));
    const int cx = std::max<int>({title.cx, bar.cx, 7 * box.cx});
    // The width is the widest of the title, the bar and seven boxes; the height stacks the title,
    // the bar and six box rows.
    const int cy = title.cy + bar.cy + 6 * box.cy;
    return CSize(cx, cy);
}

void CGXBCalendar::SetupPanels()
{
    const DWORD dwTitle = m_dwMonthStyle | GXBPS_CENTER;
    m_title.m_dwStyle = dwTitle;
    m_title.m_pFont = &m_fontTitle;
    // The buttons need the calendar's window and are created only once, since Create sets
    // m_pCalendar.
    if (m_hWnd && !m_title.m_pCalendar) m_title.Create(this, m_dwFlags);
    m_dayBar.m_dwStyle = m_dwMonthStyle | GXBPS_CENTER;
    m_dayBar.m_pFont = &m_fontBar;
    for (CGXBDayBox& box : m_days) box.m_pFont = &m_fontDays;
}

void CGXBCalendar::Layout()
{
    if (!m_hWnd) return;
    CRect rc;
    GetClientRect(&rc);
    // Lays out the title, then the bar, then the 6x7 grid, all from the client size.
    const int W = rc.Width(), H = rc.Height();
    auto y = [&](double f) { return int(std::lround(H * f)); };
    m_title.SetRect(CRect(0, 0, W, y(kTitleBottom)));
    m_dayBar.SetRect(CRect(0, y(kTitleBottom), W, y(kBarBottom)));
    for (int r = 0; r < 6; ++r) {
        const int top = y(kBarBottom + kRowHeight * r), bottom = y(kBarBottom + kRowHeight * (r + 1));
        for (int c = 0; c < 7; ++c) {
            // Worked example for W = 700: the column edges fall at 0, 100, 200, …, 700
            // (MulDiv(700, 143, 1000) = 100).
            const int left = MulDiv(W, kColumnEdges[c], 1000), right = MulDiv(W, kColumnEdges[c + 1], 1000);
            // Stores the boxes row-major, matching FillDays' day order. Trimming a pixel from the
            // right and bottom leaves a gap between boxes, and HitTestDay finds no box in that
            // gap.
            m_days[size_t(r * 7 + c)].SetRect(CRect(left, top, right - 1, bottom - 1));
        }
    }
}

void CGXBCalendar::FitFonts()
{
    // Only runs when GXBCAL_FITFONTS is set and the window exists, because it reads the rectangles
    // Layout sets.
    if (!(m_dwFlags & GXBCAL_FITFONTS) || !m_hWnd) return;
    const CRect& rcTitle = m_title.GetRect();
    // The title's text stands between the month buttons.
    const int nButtonSpan = !m_title.m_pCalendar ? 0 : m_title.m_bYearButtons ? 50 : m_title.m_bMonthButtons ? 30 : 0;
    // For example, a 200 px title with year buttons loses 50 px on each side, giving a text box 96
    // px wide and three fifths of the title high.
    const int nSide = MulDiv(rcTitle.Width(), nButtonSpan, kButtonUnits);
    const BOOL bLong = (m_title.m_dwStyle & GXBPS_LONGMONTH) != 0;
    fitFont(m_lfTitle, m_fontTitle, bLong ? "September, 2000" : "Sep, 2000",
            CSize(rcTitle.Width() - 2 * nSide - 4, rcTitle.Height() * 3 / 5));
    CString strWednesday;
    GetDayName(4, (m_dayBar.m_dwStyle & GXBPS_LONGDAY) != 0, strWednesday);
    const CRect& rcBar = m_dayBar.GetRect();
    // The day name must fit one seventh of the bar, less 4 px.
    fitFont(m_lfBar, m_fontBar, strWednesday, CSize(rcBar.Width() / 7 - 4, rcBar.Height() - 2));
    const CRect& rcBox = m_days[0].GetRect();
    // The first box stands for all boxes when fitting the day-number font.
    fitFont(m_lfDays, m_fontDays, "88", CSize(rcBox.Width() - 8, rcBox.Height() - 6));
}

BOOL CGXBCalendar::PrepareCreate(DWORD&)
{
    // Refreshes the cached system colours, then loads colours and builds fonts before the window
    // exists. The style argument is not used.
    GXGetAppData()->m_sysColors.Refresh();
    LoadColors();
    CreateFonts();
    return TRUE;
}

BOOL CGXBCalendar::Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID, CCreateContext*)
{
    // Refuses a second Create on the same object.
    if (m_hWnd || !PrepareCreate(dwStyle)) return FALSE;
    CRect rc(rect);
    // WS_CLIPCHILDREN keeps the calendar's painting off the title buttons.
    dwStyle |= WS_CHILD | WS_CLIPCHILDREN;
    if (m_dwFlags & GXBCAL_SIZETOCONTENT) {
        const CSize size = ComputeSize();
        CRect rcWnd(0, 0, size.cx, size.cy);
        // With size-to-content, the computed client size is grown to a window size for this style.
        // The given rectangle's top-left is kept.
        AdjustWindowRectEx(&rcWnd, dwStyle, FALSE, 0);
        rc.right = rc.left + rcWnd.Width();
        rc.bottom = rc.top + rcWnd.Height();
    }
    LPCTSTR cls = AfxRegisterWndClass(GetClassStyle(), LoadCursor(nullptr, IDC_ARROW));
    // The owner's handle is both the parent and the target for posted notifications.
    m_hWndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    if (!CreateEx(0, cls, "CGXBCalendar", dwStyle, rc.left, rc.top, rc.Width(), rc.Height(), m_hWndOwner,
                  reinterpret_cast<HMENU>(uintptr_t(nID))))
        return FALSE;
    FinishCreate();
    return TRUE;
}

void CGXBCalendar::FinishCreate()
{
    // The order matters. The panels must exist first (the buttons need the window), the days are
    // filled before Layout, and FitFonts reads Layout's rectangles. LoadColors runs after the
    // fill, because box colours depend on which boxes belong to another month.
    SetupPanels();
    // A current date of zero is replaced by today at noon.
    if (m_dtCurrent.m_dt == 0) m_dtCurrent = AtNoon(COleDateTime::GetCurrentTime());
    SetCurrentDate(m_dtCurrent, FALSE);
    Layout();
    FitFonts();
    LoadColors();
    // m_bCreated is set only after the first SetCurrentDate. This means GXBCAL_FIXEDDATE does not
    // block the initial date, and no selection notifications go out before this point.
    m_bCreated = TRUE;
    if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOW);
    // Re-arms reporting for this showing; the focus then moves to the calendar.
    m_bReported = FALSE;
    Invalidate(FALSE);
    UpdateWindow();
    SetFocus();
}

BOOL CGXBCalendar::SetCurrentDate(const COleDateTime& date, BOOL bRedraw)
{
    // Once the window is created, GXBCAL_FIXEDDATE refuses any change of month. Out-of-range dates
    // are refused too; both cases beep and return FALSE.
    if ((m_bCreated && (m_dwFlags & GXBCAL_FIXEDDATE)) || !isValid(date)) {
        Beep();
        return FALSE;
    }
    m_dtCurrent = AtNoon(date);
    m_title.ShowDate(m_dtCurrent);
    FillDays();
    if (bRedraw && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    return TRUE;
}

void CGXBCalendar::FillDays()
{
    COleDateTime first;
    // Works from the first of the shown month.
    first.SetDateTime(m_dtCurrent.GetYear(), m_dtCurrent.GetMonth(), 1, 12, 0, 0);
    // At least one day back, so that a month starting on the week's first day shows the last
    // week of the one before in the first row.
    COleDateTime d = first;
    // Goes back to the configured first weekday. For example, with Sunday (1) first, a month
    // starting on Wednesday steps back 3 days, and one starting on Sunday steps back a full 7.
    do {
        d -= kOneDay;
    } while (d.GetStatus() == COleDateTime::valid && d.GetDayOfWeek() != m_dayBar.m_nFirstDay);
    if (d.GetStatus() != COleDateTime::valid) d = first;  // the range's first month: start on its first day
    // The selection pointer is rebuilt below and stays null unless the anchor date appears among
    // the 42 days.
    m_pSelected = nullptr;
    for (CGXBDayBox& box : m_days) {
        box.m_date = d;
        box.m_bOtherMonth = !sameMonth(d, m_dtCurrent);
        // Each box gets consecutive days, with its style and text colour chosen by whether it
        // belongs to the shown month.
        box.m_dwStyle = box.m_bOtherMonth ? m_dwOtherStyle : m_dwMonthStyle;
        box.m_crText = box.m_bOtherMonth ? m_crGrey : m_crText;
        box.m_bMarked = IsMarked(d);
        box.m_bSelected = m_bAnchorSet && d == m_dtAnchor;
        if (box.m_bSelected) m_pSelected = &box;
        d += kOneDay;
    }
}

BOOL CGXBCalendar::GetSelectedDate(COleDateTime& date) const
{
    // FALSE and an untouched date when there is no selection.
    if (!m_bAnchorSet) return FALSE;
    date = m_dtAnchor;
    return TRUE;
}

BOOL CGXBCalendar::IsMarked(const COleDateTime& date) const
{
    const COleDateTime d = AtNoon(date);
    // Relies on m_marked being sorted, which MarkDate keeps by inserting at lower_bound.
    return std::binary_search(m_marked.begin(), m_marked.end(), d);
}

void CGXBCalendar::Post(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Posts asynchronously, and only while both windows still exist.
    if (m_hWnd && m_hWndOwner && ::IsWindow(m_hWndOwner)) ::PostMessage(m_hWndOwner, nMessage, wParam, lParam);
}

void CGXBCalendar::Report(UINT nMessage)
{
    // Hiding an active pop-up deactivates it, and deactivation reports too: one report per
    // showing, whichever comes first.
    if (m_bReported || !m_hWnd) return;
    m_bReported = TRUE;
    // Posts before hiding, and m_bReported blocks any further report until OnShowWindow re-arms
    // it.
    Post(nMessage, 0, 0);
    ShowWindow(SW_HIDE);
}

LRESULT CGXBCalendar::OnChosen(WPARAM, LPARAM)
{
    Report(GXB_WM_CALCHOSEN);
    return 0;
}

LRESULT CGXBCalendar::OnClosed(WPARAM, LPARAM)
{
    Report(GXB_WM_CALCLOSED);
    return 0;
}

void CGXBCalendar::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    // Each new showing allows one more report.
    if (bShow) m_bReported = FALSE;
}

// ---- Selecting and marking ----

CGXBDayBox* CGXBCalendar::HitTestDay(CPoint point)
{
    // Returns the first box whose rectangle holds the point; the gaps between boxes give null.
    for (CGXBDayBox& box : m_days)
        if (box.GetRect().PtInRect(point)) return &box;
    return nullptr;
}

void CGXBCalendar::SelectDate(DATE date, BOOL bSelect) { SelectDate(COleDateTime(date), bSelect); }

void CGXBCalendar::SelectDate(const COleDateTime& date, BOOL bSelect)
{
    const COleDateTime d = AtNoon(date);
    if (!isValid(d)) {
        Beep();
        return;
    }
    CGXBDayBox* pBox = nullptr;
    // pBox stays null when the date is not shown in the current grid; the anchor is still set
    // below.
    for (CGXBDayBox& box : m_days)
        if (box.m_date == d) pBox = &box;
    if (bSelect) {
        // Selecting the anchor again does nothing and sends no notification.
        if (m_bAnchorSet && m_dtAnchor == d) return;
        if (m_pSelected) {
            m_pSelected->m_bSelected = FALSE;
            if (m_hWnd) InvalidateRect(&m_pSelected->GetRect(), FALSE);
        }
        m_dtAnchor = d;
        m_bAnchorSet = TRUE;
        // The keyboard focus date follows the selection.
        m_dtFocus = d;
        m_pSelected = pBox;
        if (pBox) {
            pBox->m_bSelected = TRUE;
            if (m_hWnd) InvalidateRect(&pBox->GetRect(), FALSE);
        }
        // wParam 1 means selected, and lParam is the box or null. Notifications start only once
        // the window has been created.
        if (m_bCreated) Post(GXB_WM_CALDAYSELECT, 1, reinterpret_cast<LPARAM>(pBox));
        return;
    }
    // Deselecting affects only the anchor date; any other date is ignored.
    if (!m_bAnchorSet || m_dtAnchor != d) return;
    m_bAnchorSet = FALSE;
    if (m_pSelected) {
        m_pSelected->m_bSelected = FALSE;
        if (m_hWnd) InvalidateRect(&m_pSelected->GetRect(), FALSE);
    }
    m_pSelected = nullptr;
    if (m_bCreated) Post(GXB_WM_CALDAYSELECT, 0, reinterpret_cast<LPARAM>(pBox));
}

void CGXBCalendar::ToggleSelection(DATE date) { ToggleSelection(COleDateTime(date)); }

void CGXBCalendar::ToggleSelection(const COleDateTime& date)
{
    const COleDateTime d = AtNoon(date);
    // Selects the date unless it is already the anchor, in which case it deselects it.
    SelectDate(d, !(m_bAnchorSet && m_dtAnchor == d));
}

void CGXBCalendar::MarkDate(DATE date, BOOL bMark) { MarkDate(COleDateTime(date), bMark); }

void CGXBCalendar::MarkDate(const COleDateTime& date, BOOL bMark)
{
    const COleDateTime d = AtNoon(date);
    // Only the date's status is checked here, not the month range isValid uses.
    if (d.GetStatus() != COleDateTime::valid) return;
    const auto at = std::lower_bound(m_marked.begin(), m_marked.end(), d);
    const bool bWas = at != m_marked.end() && *at == d;
    // Inserting at lower_bound keeps the vector sorted. Marking an already-marked date, or
    // unmarking an unmarked one, returns with no redraw or notification.
    if (bMark && !bWas)
        m_marked.insert(at, d);
    else if (!bMark && bWas)
        m_marked.erase(std::remove(m_marked.begin(), m_marked.end(), d), m_marked.end());
    else
        return;
    // Updates, redraws and reports each box that shows the date. A date outside the grid is stored
    // but not reported.
    for (CGXBDayBox& box : m_days) {
        if (box.m_date != d) continue;
        box.m_bMarked = bMark;
        if (m_hWnd) InvalidateRect(&box.GetRect(), FALSE);
        if (m_bCreated) Post(GXB_WM_CALDAYMARK, bMark ? 1 : 0, reinterpret_cast<LPARAM>(&box));
    }
}

void CGXBCalendar::ToggleMark(DATE date) { ToggleMark(COleDateTime(date)); }

void CGXBCalendar::ToggleMark(const COleDateTime& date) { MarkDate(date, !IsMarked(date)); }

// ---- Navigation ----

BOOL CGXBCalendar::Reference(BOOL bSelection, COleDateTime& ref)
{
    // Moving the selection needs an anchor; otherwise the reference is the shown month's date.
    if (bSelection && !m_bAnchorSet) {
        Beep();
        return FALSE;
    }
    ref = bSelection ? m_dtAnchor : m_dtCurrent;
    return TRUE;
}

BOOL CGXBCalendar::MoveTo(const COleDateTime& target, BOOL bSelection)
{
    if (!isValid(target)) {
        Beep();
        return FALSE;
    }
    // A plain move only changes the shown month.
    if (!bSelection) return SetCurrentDate(target, TRUE);
    if (!m_bAnchorSet) {
        Beep();
        return FALSE;
    }
    // The month switches first when the target lies outside it, then the target becomes the
    // selection.
    if (!sameMonth(target, m_dtCurrent) && !SetCurrentDate(target, FALSE)) return FALSE;
    SelectDate(target, TRUE);
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    return TRUE;
}

// Seconds become days at 86400 per day, and AtNoon in MoveSelection then keeps only the date
// reached.
BOOL CGXBCalendar::MoveSelection(long nSeconds) { return MoveSelection(COleDateTimeSpan(nSeconds / 86400.0)); }

BOOL CGXBCalendar::MoveSelection(const COleDateTimeSpan& span)
{
    COleDateTime ref;
    return Reference(TRUE, ref) && MoveTo(AtNoon(ref + span), TRUE);
}

BOOL CGXBCalendar::MoveDate(long nSeconds) { return MoveDate(COleDateTimeSpan(nSeconds / 86400.0)); }

BOOL CGXBCalendar::MoveDate(const COleDateTimeSpan& span) { return MoveTo(AtNoon(m_dtCurrent + span), FALSE); }

BOOL CGXBCalendar::StepDays(BOOL bSelection, int nDays)
{
    COleDateTime ref;
    // For example, nDays = 7 from the anchor selects the same weekday a week later, switching
    // months if needed.
    return Reference(bSelection, ref) && MoveTo(AtNoon(ref + COleDateTimeSpan(double(nDays))), bSelection);
}

BOOL CGXBCalendar::NextDay(BOOL bSelection) { return StepDays(bSelection, 1); }
BOOL CGXBCalendar::PrevDay(BOOL bSelection) { return StepDays(bSelection, -1); }
BOOL CGXBCalendar::NextWeek(BOOL bSelection) { return StepDays(bSelection, 7); }
BOOL CGXBCalendar::PrevWeek(BOOL bSelection) { return StepDays(bSelection, -7); }

BOOL CGXBCalendar::NextMonth(BOOL bSelection)
{
    COleDateTime ref;
    if (!Reference(bSelection, ref)) return FALSE;
    COleDateTime d(ref.GetYear(), ref.GetMonth(), 1, 12, 0, 0);
    // Goes from the first of the month plus 27 days to the next first. For example, Jan 1 + 27 is
    // Jan 28, then 4 steps reach Feb 1. The target is always the first of the next month.
    d += COleDateTimeSpan(27, 0, 0, 0);
    while (d.GetStatus() == COleDateTime::valid && d.GetDay() != 1) d += kOneDay;
    return MoveTo(d, bSelection);
}

BOOL CGXBCalendar::PrevMonth(BOOL bSelection)
{
    COleDateTime ref;
    if (!Reference(bSelection, ref)) return FALSE;
    COleDateTime d(ref.GetYear(), ref.GetMonth(), 1, 12, 0, 0);
    // For example, in a non-leap year Mar 1 − 27 is Feb 2, then one step back reaches Feb 1.
    d -= COleDateTimeSpan(27, 0, 0, 0);
    while (d.GetStatus() == COleDateTime::valid && d.GetDay() != 1) d -= kOneDay;
    return MoveTo(d, bSelection);
}

namespace {
COleDateTime sameDayOfYear(int nYear, int nMonth, int nDay)
{
    COleDateTime d;
    // February 29 in a year without one is rejected by SetDateTime (nonzero), so day 28 is used.
    // For example, 2024-02-29 moved a year gives 2025-02-28.
    if (nMonth == 2 && nDay == 29 && d.SetDateTime(nYear, 2, 29, 12, 0, 0) != 0) nDay = 28;
    d.SetDateTime(nYear, nMonth, nDay, 12, 0, 0);
    return d;
}
}  // namespace

BOOL CGXBCalendar::NextYear(BOOL bSelection)
{
    COleDateTime ref;
    if (!Reference(bSelection, ref)) return FALSE;
    // Refuses to step past year 9999, since month 12 of 9999 is out of range. MoveTo checks the
    // target again.
    if (!IsValidDate(ref.GetYear(), 12, 31)) {
        Beep();
        return FALSE;
    }
    return MoveTo(sameDayOfYear(ref.GetYear() + 1, ref.GetMonth(), ref.GetDay()), bSelection);
}

BOOL CGXBCalendar::PrevYear(BOOL bSelection)
{
    COleDateTime ref;
    if (!Reference(bSelection, ref)) return FALSE;
    // For example, from year 100 the check on year 99 fails, so it beeps and stays put.
    if (!IsValidDate(ref.GetYear() - 1, 12, 31)) {
        Beep();
        return FALSE;
    }
    return MoveTo(sameDayOfYear(ref.GetYear() - 1, ref.GetMonth(), ref.GetDay()), bSelection);
}

// ---- Window ----

void CGXBCalendar::Draw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    // Draw covers the whole client area, which is why OnEraseBkgnd skips erasing.
    pDC->FillSolidRect(&rc, sysColor(COLOR_WINDOW));
    m_title.Draw(pDC);
    m_dayBar.Draw(pDC);
    for (CGXBDayBox& box : m_days) box.Draw(pDC);
}

void CGXBCalendar::OnPaint()
{
    GXBPaintBuffered(this, [this](CDC* pDC) { Draw(pDC); });
}

BOOL CGXBCalendar::OnEraseBkgnd(CDC*) { return TRUE; }

void CGXBCalendar::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Resizes before FinishCreate are ignored; FinishCreate lays out itself.
    if (!m_bCreated) return;
    Layout();
    FitFonts();
    Invalidate(FALSE);
}

// Asks a dialog to pass arrow keys and characters to the calendar.
UINT CGXBCalendar::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT CGXBCalendar::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CWnd::OnNcHitTest(point);
    // Without GXBCAL_RESIZABLE, the sizing-border hits HTLEFT through HTBOTTOMRIGHT become client
    // hits, so the border cannot be dragged.
    if (!(m_dwFlags & GXBCAL_RESIZABLE) && hit >= HTLEFT && hit <= HTBOTTOMRIGHT) return HTCLIENT;
    return hit;
}

void CGXBCalendar::OnSysColorChange()
{
    GXGetAppData()->m_sysColors.Refresh();
    LoadColors();
    Invalidate(FALSE);
}

BOOL CGXBCalendar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    BOOL bHandled = TRUE;
    // The title buttons always move the shown month or year, never the selection.
    switch (nID) {
    case GXB_IDC_CAL_NEXTMONTH: NextMonth(FALSE); break;
    case GXB_IDC_CAL_PREVMONTH: PrevMonth(FALSE); break;
    case GXB_IDC_CAL_NEXTYEAR: NextYear(FALSE); break;
    case GXB_IDC_CAL_PREVYEAR: PrevYear(FALSE); break;
    default: bHandled = FALSE; break;
    }
    if (!bHandled) return CWnd::OnCommand(wParam, lParam);
    // A pressed button took the keyboard; the days keep it.
    if (m_hWnd && IsWindowVisible()) SetFocus();
    return TRUE;
}

void CGXBCalendar::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Without GXBCAL_KEYBOARD, every key goes to the default handler.
    if (!(m_dwFlags & GXBCAL_KEYBOARD)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    switch (nChar) {
    case VK_ESCAPE:
    // SendMessage runs OnClosed at once, which reports and hides.
    case VK_CANCEL: SendMessage(GXB_WM_CALCLOSED); return;
    // Return reports "chosen" only when a date is selected, and "closed" otherwise.
    case VK_RETURN: SendMessage(m_bAnchorSet ? GXB_WM_CALCHOSEN : GXB_WM_CALCLOSED); return;
    case VK_SPACE:
        ToggleSelection(m_dtFocus);
        // Space chooses at once only when it left a date selected and GXBCAL_NOTIFYSELECT is on.
        if (m_bAnchorSet && (m_dwFlags & GXBCAL_NOTIFYSELECT)) SendMessage(GXB_WM_CALCHOSEN);
        return;
    case VK_END: {
        COleDateTime d(m_dtCurrent.GetYear(), m_dtCurrent.GetMonth(), 1, 12, 0, 0);
        // Steps from the first day until the next day leaves the month, reaching its last day.
        while (true) {
            const COleDateTime next = d + kOneDay;
            if (next.GetStatus() != COleDateTime::valid || !sameMonth(next, m_dtCurrent)) break;
            d = next;
        }
        SelectDate(d, TRUE);
        UpdateWindow();
        return;
    }
    case VK_HOME:
        SelectDate(COleDateTime(m_dtCurrent.GetYear(), m_dtCurrent.GetMonth(), 1, 12, 0, 0), TRUE);
        UpdateWindow();
        return;
    default: break;
    }
    struct KeyMove {
        UINT vk;
        BOOL (CGXBCalendar::*plain)(BOOL);
        BOOL (CGXBCalendar::*ctrl)(BOOL);
    };
    static const KeyMove kMoves[] = {
        {VK_LEFT, &CGXBCalendar::PrevDay, &CGXBCalendar::PrevMonth},
        {VK_NUMPAD4, &CGXBCalendar::PrevDay, &CGXBCalendar::PrevMonth},
        {VK_RIGHT, &CGXBCalendar::NextDay, &CGXBCalendar::NextMonth},
        {VK_NUMPAD6, &CGXBCalendar::NextDay, &CGXBCalendar::NextMonth},
        {VK_UP, &CGXBCalendar::PrevWeek, &CGXBCalendar::PrevYear},
        {VK_NUMPAD8, &CGXBCalendar::PrevWeek, &CGXBCalendar::PrevYear},
        {VK_DOWN, &CGXBCalendar::NextWeek, &CGXBCalendar::NextYear},
        {VK_NUMPAD2, &CGXBCalendar::NextWeek, &CGXBCalendar::NextYear},
        {VK_PRIOR, &CGXBCalendar::PrevMonth, &CGXBCalendar::PrevYear},
        {VK_NEXT, &CGXBCalendar::NextMonth, &CGXBCalendar::NextYear},
    };
    // Every table entry moves the selection, so these keys beep when nothing is selected. With
    // Ctrl held, the month and year moves replace the day and week moves.
    for (const KeyMove& m : kMoves) {
        if (m.vk == nChar) {
            (this->*(bCtrl ? m.ctrl : m.plain))(TRUE);
            return;
        }
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBCalendar::SwitchToMonthOf(CGXBDayBox*& pBox)
{
    // Only days of another month switch, and only without GXBCAL_NOMONTHSWITCH.
    if (!pBox->m_bOtherMonth || (m_dwFlags & GXBCAL_NOMONTHSWITCH)) return;
    const COleDateTime d = pBox->m_date;
    if (!SetCurrentDate(d, TRUE)) return;
    // FillDays gave the boxes new dates, so the pointer is moved to the box that now shows the
    // clicked day.
    for (CGXBDayBox& box : m_days)
        if (box.m_date == d) pBox = &box;
}

void CGXBCalendar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Takes the keyboard focus on any click.
    if (GetFocus() != this) SetFocus();
    CGXBDayBox* pBox = HitTestDay(point);
    if (!pBox || !m_hWnd) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // Records whether the focus date was in the shown month before the click can switch months.
    m_bFocusInMonth = sameMonth(m_dtFocus, m_dtCurrent);
    SwitchToMonthOf(pBox);
    const COleDateTime d = pBox->m_date;
    m_bPressed = TRUE;
    // With drag selection, the press selects the day. While that day is the anchor, the mouse is
    // captured and the day is kept as the restore point for drags that leave the window.
    if (m_dwFlags & GXBCAL_DRAGSELECT) {
        SelectDate(d, TRUE);
        if (m_bAnchorSet && m_dtAnchor == d) {
            m_dtRestore = d;
            m_bRestoreSet = TRUE;
            m_bCapture = TRUE;
            SetCapture();
        }
    } else {
        ToggleSelection(d);
    }
    m_dtFocus = d;
    UpdateWindow();
    // Without a drag, GXBCAL_NOTIFYSELECT chooses at the press, but only when the press left the
    // day selected.
    if (!m_bCapture && (m_dwFlags & GXBCAL_NOTIFYSELECT) && m_bAnchorSet && m_dtAnchor == d)
        SendMessage(GXB_WM_CALCHOSEN);
}

void CGXBCalendar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bCapture) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    // Over a box the selection follows the pointer. Outside the client area it returns to the
    // pressed day, and over gaps inside the client area it stays as it was.
    CGXBDayBox* pBox = rc.PtInRect(point) ? HitTestDay(point) : nullptr;
    if (pBox)
        SelectDate(pBox->m_date, TRUE);
    else if (!rc.PtInRect(point) && m_bRestoreSet)
        SelectDate(m_dtRestore, TRUE);
    UpdateWindow();
}

void CGXBCalendar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Read and cleared first, so a release is paired with at most one press.
    const BOOL bPressed = m_bPressed;
    m_bPressed = FALSE;
    CRect rc;
    GetClientRect(&rc);
    CGXBDayBox* pBox = rc.PtInRect(point) ? HitTestDay(point) : nullptr;
    if (m_bCapture) {
        m_bCapture = FALSE;
        if (GetCapture() == this) ReleaseCapture();
        if (pBox)
            SelectDate(pBox->m_date, TRUE);
        else if (m_bRestoreSet)
            SelectDate(m_dtRestore, TRUE);
        UpdateWindow();
    } else if (!bPressed) {
        CWnd::OnLButtonUp(nFlags, point);
        return;
    }
    // Without dragging, GXBCAL_NOTIFYSELECT chose at the press already.
    const bool bChoose =
        (m_dwFlags & GXBCAL_CHOOSEONRELEASE) || ((m_dwFlags & GXBCAL_DRAGSELECT) && (m_dwFlags & GXBCAL_NOTIFYSELECT));
    // Choosing needs the release over a day box and a selection.
    if (pBox && m_bAnchorSet && bChoose) SendMessage(GXB_WM_CALCHOSEN);
}

void CGXBCalendar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CGXBDayBox* pBox = HitTestDay(point);
    if (!pBox) {
        CWnd::OnLButtonDblClk(nFlags, point);
        return;
    }
    // A double click selects the day and chooses it at once, switching month first for a grey day.
    SwitchToMonthOf(pBox);
    SelectDate(pBox->m_date, TRUE);
    m_bPressed = FALSE;
    SendMessage(GXB_WM_CALCHOSEN);
}

void CGXBCalendar::OnRButtonDown(UINT nFlags, CPoint point)
{
    CGXBDayBox* pBox = HitTestDay(point);
    if (!pBox) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    // A right click toggles the mark on the day, switching month first for a grey day.
    SwitchToMonthOf(pBox);
    ToggleMark(pBox->m_date);
    UpdateWindow();
}

// A quick second right click marks or unmarks again.
void CGXBCalendar::OnRButtonDblClk(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }

void CGXBCalendar::OnCancelMode()
{
    // Losing the mouse mid-drag releases capture and selects the pressed day again.
    if (m_bCapture) {
        m_bCapture = FALSE;
        if (GetCapture() == this) ReleaseCapture();
        if (m_bRestoreSet) SelectDate(m_dtRestore, TRUE);
    }
    m_bPressed = FALSE;
    CWnd::OnCancelMode();
}

// ---- CGXBPopupCalendar ----

IMPLEMENT_DYNAMIC(CGXBPopupCalendar, CGXBCalendar)

BEGIN_MESSAGE_MAP(CGXBPopupCalendar, CGXBCalendar)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CGXBPopupCalendar::CGXBPopupCalendar()
{
    // Pop-ups start with GXBCAL_POPUPFLAGS and their own panel styles instead of the base class's.
    m_dwFlags = GXBCAL_POPUPFLAGS;
    m_dwOtherStyle = 0x181;
    m_dwMonthStyle = 0x83;
}

int CGXBPopupCalendar::SetChooseOnDeactivate(BOOL bChoose)
{
    // Returns the previous setting as 2 when it was on and 1 when it was off.
    const int nOld = m_bChooseOnDeactivate ? 2 : 1;
    m_bChooseOnDeactivate = bChoose;
    return nOld;
}

CPoint CGXBPopupCalendar::PlaceBeside(const CRect& rect, CSize size, const CRect& rcWork, BOOL bAboveRight)
{
    CPoint pt;
    // Above-right places the pop-up above the rectangle, right-aligned with it. It falls back
    // below the rectangle when the top would leave the work area, and left-aligned when the left
    // would.
    if (bAboveRight) {
        pt.y = rect.top - size.cy;
        if (pt.y < rcWork.top) pt.y = rect.bottom;
        pt.x = rect.right - size.cx;
        if (pt.x < rcWork.left) pt.x = rect.left;
    } else {
        pt.y = rect.bottom;
        // For example, a rectangle (100, 200, 180, 220) and a 150x120 pop-up in a work area ending
        // at y 300: below would reach 340, so the pop-up goes above at y 80.
        if (pt.y + size.cy > rcWork.bottom) pt.y = rect.top - size.cy;
        pt.x = rect.left;
        if (pt.x + size.cx > rcWork.right) pt.x = rect.right - size.cx;
    }
    return pt;
}

BOOL CGXBPopupCalendar::Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner)
{
    if (m_hWnd || !PrepareCreate(dwStyle)) return FALSE;
    // A pop-up always sizes itself to its contents.
    m_dwFlags |= GXBCAL_SIZETOCONTENT;
    // Bit 0 of dwStyle picks above-right placement, and only the high word is kept as window
    // styles, with WS_CHILD removed.
    const BOOL bAboveRight = (dwStyle & 0x1) != 0;
    const DWORD dwWndStyle = (dwStyle & 0xFFFF0000u & ~DWORD(WS_CHILD)) | WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
    const CSize client = ComputeSize();
    CRect rcWnd(0, 0, client.cx, client.cy);
    AdjustWindowRectEx(&rcWnd, dwWndStyle, FALSE, 0);
    CRect rcWork;
    // Falls back to the full screen when the work area cannot be read.
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0))
        rcWork.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const CPoint pt = PlaceBeside(CRect(rect), rcWnd.Size(), rcWork, bAboveRight);
    LPCTSTR cls = AfxRegisterWndClass(GetClassStyle(), LoadCursor(nullptr, IDC_ARROW));
    m_hWndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    // Created hidden with no control ID; FinishCreate shows it, then takes the focus.
    if (!CreateEx(0, cls, "CGXBCalendar", dwWndStyle & ~DWORD(WS_VISIBLE), pt.x, pt.y, rcWnd.Width(), rcWnd.Height(),
                  m_hWndOwner, nullptr))
        return FALSE;
    FinishCreate();
    return TRUE;
}

void CGXBPopupCalendar::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CGXBCalendar::OnActivate(nState, pWndOther, bMinimized);
    // Losing activation reports "chosen" if choosing on deactivation is on and a date is selected,
    // and "closed" otherwise. Report keeps this to one report per showing.
    if (nState == WA_INACTIVE && m_bCreated)
        Report(m_bChooseOnDeactivate && m_bAnchorSet ? GXB_WM_CALCHOSEN : GXB_WM_CALCLOSED);
}

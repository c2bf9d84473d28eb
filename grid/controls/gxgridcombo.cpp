/*
 * Implements a pop-up list window for a grid combo control, a pop-up header that titles its
 * columns, and helpers that measure and draw tab-separated list items. Each text is split into
 * fields at tabs by NthField. A field that starts with "#BMP(" is drawn from the shared DIB pool;
 * any other field is drawn as text. The combo sends the list's commands on to the owner control's
 * window and hands owner-draw requests to the list object. Once SetColors has run, it answers
 * colour requests with its own brush.
 */
#include "grid/controls/gxgridcombo.h"

#include <algorithm>
#include <cstring>

#include "grid/core/gxctrl.h"
#include "grid/core/gxdib.h"
#include "grid/core/gxstate.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/system.h"

namespace {

CString PopupClassName() { return GXGetLibraryState().m_strPopupClassName; }

// The bytes of field n of a tab-separated text, without copying.
struct Field {
    const char* p;
    int n;
};

// Skips nField tabs and returns the text up to the next tab or the end. For "a\tbc\td" with nField
// 1, the result is "bc" with n 2. If there are fewer tabs than asked for, or psz is null, it
// returns an empty field.
Field NthField(const char* psz, int nField)
{
    const char* p = psz ? psz : "";
    for (int i = 0; i < nField && p; ++i) {
        p = std::strchr(p, '\t');
        if (p) ++p;
    }
    if (!p) return {"", 0};
    const char* e = std::strchr(p, '\t');
    return {p, e ? int(e - p) : int(std::strlen(p))};
}

// The pool's picture of a field that names one.
HGLOBAL FieldDIB(const Field& f, LONG& cx, LONG& cy)
{
    // The field needs at least five bytes and the bitmap prefix. The whole field, prefix included,
    // is the key looked up in the pool.
    if (f.n < 5 || std::strncmp(f.p, "#BMP(", 5) != 0) return nullptr;
    HGLOBAL h = CGXDIBPool::GetPool()->GetDIB(CString(f.p, f.n));
    DWORD nColors = 0;
    if (!h || !GXInspectDIB(h, cx, cy, nColors)) return nullptr;
    // A negative height is made positive, so callers can use cy directly as a size.
    cy = cy < 0 ? -cy : cy;
    return h;
}

// A field as its pool bitmap, or as text; nFormat places it.
void DrawField(CDC* pDC, const CRect& rect, const Field& f, UINT nFormat)
{
    LONG cx = 0, cy = 0;
    if (HGLOBAL h = FieldDIB(f, cx, cy)) {
        UINT nPlace = 4;  // vertically centred
        // The picture is centred horizontally only when the caller asks for DT_CENTER; otherwise
        // only the vertical placement applies.
        if (nFormat & DT_CENTER) nPlace |= 1;
        DrawDIB(pDC->GetSafeHdc(), h, rect, 0, nPlace);
        return;
    }
    // DrawText takes a writable rectangle, so the const rect is copied first.
    CRect r = rect;
    pDC->DrawText(f.p, f.n, &r, nFormat | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// ---- CGXGridCombo ----

CGXGridCombo::CGXGridCombo(CGXControl* pOwner, const CRect& rect) : m_pOwner(pOwner)
{
    s_bCreating = TRUE;
    // The pop-up starts one pixel left of rect and is one pixel wider, so its right edge stays
    // where rect's does. Its parent is the desktop, not the grid.
    CreateEx(WS_EX_TOOLWINDOW, PopupClassName(), "", WS_POPUP | WS_VISIBLE, rect.left - 1, rect.top, rect.Width() + 1,
             rect.Height(), ::GetDesktopWindow(), nullptr);
    s_bCreating = FALSE;
}

CGXGridCombo::~CGXGridCombo()
{
    // The list's window goes with the pop-up's; the objects go here.
    if (m_pListBox && m_pListBox->GetSafeHwnd()) m_pListBox->DestroyWindow();
    m_pListBox.reset();
    if (GetSafeHwnd()) DestroyWindow();
}

void CGXGridCombo::SetColors(COLORREF rgbText, COLORREF rgbBack)
{
    // The old brush is deleted first, so SetColors can be called again without leaking one.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(rgbBack);
    m_rgbText = rgbText;
    m_rgbBack = rgbBack;
    m_bColorsSet = TRUE;
}

LRESULT CGXGridCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hList = m_pListBox ? m_pListBox->GetSafeHwnd() : nullptr;
    switch (message) {
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
        // Until SetColors has run, colour messages get the default handling.
        if (!m_bColorsSet) break;
        if (CDC* pDC = CDC::FromHandle(HDC(wParam))) {
            pDC->SetBkColor(m_rgbBack);
            pDC->SetTextColor(m_rgbText);
        }
        return LRESULT(HBRUSH(m_brush));
    case WM_COMMAND:
        // Only notifications from the list are sent to the owner's window. They are dropped,
        // returning 0, when there is no such window.
        if (hList && HWND(lParam) == hList) {
            CWnd* pTarget = m_pOwner ? m_pOwner->GetWindow() : nullptr;
            if (pTarget && pTarget->GetSafeHwnd()) return pTarget->SendMessage(WM_COMMAND, wParam, lParam);
            return 0;
        }
        break;
    // The list is owner-drawn by its own object.
    case WM_DRAWITEM: {
        auto* pDis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // Draw requests are handled only for the list's own handle. Measure requests, below, go to
        // the list object whenever it exists, whichever control sent them.
        if (pDis && hList && pDis->hwndItem == hList) {
            m_pListBox->DrawItem(pDis);
            return TRUE;
        }
        break;
    }
    case WM_MEASUREITEM: {
        auto* pMis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (pMis && m_pListBox) {
            m_pListBox->MeasureItem(pMis);
            return TRUE;
        }
        break;
    }
    // System commands such as move or close are swallowed, so the pop-up cannot be moved or closed
    // through them.
    case WM_SYSCOMMAND: return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CGXTabbedLBoxHeader ----

BOOL CGXTabbedLBoxHeader::Create(CWnd*)
{
    // A window of the desktop's own is a top-level window here: as a pop-up it takes neither
    // the activation nor the keyboard from the list it titles.
    const DWORD dwExStyle = s_bNoToolWindow ? 0 : WS_EX_TOOLWINDOW;
    // The header is created hidden and zero-sized.
    return CreateEx(dwExStyle, PopupClassName(), "", WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(), nullptr);
}

LRESULT CGXTabbedLBoxHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    // The background is not erased, because OnPaint fills the whole client area itself.
    if (message == WM_ERASEBKGND) return TRUE;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CGXTabbedLBoxHeader::OnPaint()
{
    PAINTSTRUCT ps{};
    CDC* pDC = CDC::FromHandle(::BeginPaint(GetSafeHwnd(), &ps));
    if (pDC) {
        CRect rectClient;
        GetClientRect(&rectClient);
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        pDC->FillSolidRect(&rectClient, face);
        CDCStateGuard guard(pDC);
        guard.SetBkColor(face);
        guard.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        guard.SetBkMode(TRANSPARENT);
        guard.SelectFont(m_pFont);
        const char* p = m_strHeader;
        // With a display offset, the first tab field of the header is skipped.
        if (m_bTabbed && m_nDisplayOffset > 0) {
            p = std::strchr(p, '\t');
            p = p ? p + 1 : "";
        }
        int left = rectClient.left;
        // Without tabs, a single cell covers the client area. With tabs, there are m_nTabStops + 1
        // cells, and the last one reaches the right edge. Stops {50,120} in a width of 200 give
        // cells 0-49, 50-119 and 120-200.
        for (int i = 0; i == 0 || (m_bTabbed && i <= m_nTabStops); ++i) {
            const int right = i < m_nTabStops && m_pTabStops ? m_pTabStops[i] - 1 : rectClient.right;
            CRect rectCol(left, rectClient.top, right, rectClient.bottom);
            // Cells of no width are not drawn, but p still advances past their field.
            if (rectCol.Width() > 0) {
                CRect edge = rectCol;
                pDC->DrawEdge(&edge, BDR_RAISEDINNER, BF_RECT);
                const Field f = NthField(p, 0);
                CRect inner = rectCol;
                inner.DeflateRect(1, 1);
                DrawField(pDC, inner, f, DT_CENTER | DT_VCENTER);
            }
            left = right + 1;
            const char* next = p ? std::strchr(p, '\t') : nullptr;
            // Once the tabs run out, p becomes "", so any remaining cells are drawn empty.
            p = next ? next + 1 : "";
        }
    }
    ::EndPaint(GetSafeHwnd(), &ps);
}

// Fills the list's client area with the brush its parent returns for list colours. It returns
// FALSE, and does no drawing, when there is no parent or no brush.
BOOL GXEraseListWithParentBrush(CWnd* pList, HDC hdc)
{
    CWnd* pParent = pList ? pList->GetParent() : nullptr;
    if (!pParent) return FALSE;
    auto hBrush = HBRUSH(pParent->SendMessage(WM_CTLCOLORLISTBOX, WPARAM(hdc), LPARAM(pList->GetSafeHwnd())));
    if (!hBrush) return FALSE;
    CRect rect;
    pList->GetClientRect(&rect);
    ::FillRect(hdc, &rect, hBrush);
    return TRUE;
}

// ---- Tabbed items ----

void MeasureTabbedColumns(CDC* pDC, LPCTSTR pszText, int nCount, int* pWidths)
{
    // pWidths must hold nCount entries. The widths only grow, so they can be accumulated over many
    // rows.
    if (!pDC || !pWidths) return;
    const char* p = pszText ? pszText : "";
    for (int i = 0; i < nCount; ++i) {
        const Field f = NthField(p, 0);
        LONG cx = 0, cy = 0;
        // A picture field is as wide as its bitmap; a text field is as wide as its text extent.
        const int w = FieldDIB(f, cx, cy) ? int(cx) : pDC->GetTextExtent(f.p, f.n).cx;
        pWidths[i] = std::max(pWidths[i], w);
        const char* next = std::strchr(p, '\t');
        if (!next) break;
        p = next + 1;
    }
}

// Tab stops here are offsets from rect.left, not absolute positions. Text is inset 2 pixels. With
// stops {40}, a rect from 10 to 200 and nCount 1, the columns are 12-50 and 52-200.
void DrawTabbedItem(CDC* pDC, const CRect& rect, LPCTSTR pszText, BOOL bHeader, int nDisplayOffset, int nCount,
                    const int* pTabStops, COLORREF rgbBack, COLORREF rgbText)
{
    if (!pDC) return;
    const char* p = pszText ? pszText : "";
    if (!bHeader && nDisplayOffset > 0) {
        const char* t = std::strchr(p, '\t');
        p = t ? t + 1 : "";
    }
    // A header row is drawn as a single field across the whole rect.
    if (bHeader) nCount = 0;
    pDC->FillSolidRect(&rect, rgbBack);
    CDCStateGuard guard(pDC);
    guard.SetBkColor(rgbBack);
    guard.SetTextColor(rgbText);
    guard.SetBkMode(TRANSPARENT);
    int left = rect.left;
    for (int i = 0; i <= nCount; ++i) {
        const int right = i < nCount && pTabStops ? rect.left + pTabStops[i] : rect.right;
        const Field f = NthField(p, 0);
        if (right > left) {
            CRect r(left + 2, rect.top, right, rect.bottom);
            DrawField(pDC, r, f, DT_VCENTER);
        }
        left = right;
        const char* next = std::strchr(p, '\t');
        // Columns after the last field keep only the background fill.
        if (!next) break;
        p = next + 1;
    }
}

// Only picture fields can raise nHeight; the height of text fields is left to the caller.
void MeasureTabbedItemHeight(LPCTSTR pszText, BOOL bHeader, int nDisplayOffset, int nCount, int& nHeight)
{
    const char* p = pszText ? pszText : "";
    if (!bHeader && nDisplayOffset > 0) {
        const char* t = std::strchr(p, '\t');
        p = t ? t + 1 : "";
    }
    for (int i = 0; i <= nCount; ++i) {
        LONG cx = 0, cy = 0;
        if (FieldDIB(NthField(p, 0), cx, cy)) nHeight = std::max(nHeight, int(cy));
        const char* next = std::strchr(p, '\t');
        if (!next) break;
        p = next + 1;
    }
}

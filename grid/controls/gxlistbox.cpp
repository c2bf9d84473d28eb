/*
 * A grid cell that shows its choice list as a list box. For the bound, current cell on screen,
 * Draw lays a real child list-box window over the cell, fills it and gives it the focus; that
 * window's messages reach OnWindowMessage first through CGXListBoxWnd. Every other cell, and
 * printing, gets the list painted as text lines with the value's line inverted. An LBN_SELCHANGE
 * from the window marks the cell modified, and CommitValue then stores the selected entry's text
 * as the cell's value. Clicks and key presses on an inactive cell start editing and are replayed
 * to the window.
 */
#include "grid/controls/gxlistbox.h"

#include <algorithm>

#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxparam.h"
#include "platform/gdi/dcguard.h"

// The owning control gets each message first; when OnWindowMessage reports it handled, its result
// is returned and the list box's own handling is skipped.
LRESULT CGXListBoxWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (m_pControl && m_pControl->OnWindowMessage(message, wParam, lParam, result)) return result;
    return CListBox::WindowProc(message, wParam, lParam);
}

int GXListBoxFirstDrawnLine(int nMarked, int nVisible)
{
    if (nMarked < 0 || nVisible <= 0 || nMarked < nVisible) return 0;
    return nMarked - nVisible + 1;
}

CGXListBox::CGXListBox(CGXGridCore* pGrid, UINT nID) : CGXControl(pGrid), m_nID(nID) {}

CGXListBox::~CGXListBox()
{
    if (HasWindow()) m_pWnd->DestroyWindow();
}

// GX_LISTBOXCLASS is registered once per instance as a copy of the system list-box class, marked
// CS_GLOBALCLASS. The window is then created as a hidden, zero-sized child of the grid window with
// this control's ID, and Draw later moves it over the cell. FALSE when the grid has no window yet.
BOOL CGXListBox::CreateControl()
{
    WNDCLASS wc{};
    const HINSTANCE hInstance = AfxGetInstanceHandle();
    if (!GetClassInfo(hInstance, GX_LISTBOXCLASS, &wc)) {
        PvRegisterStandardControls();
        if (GetClassInfo(nullptr, "listbox", &wc)) {
            wc.style |= CS_GLOBALCLASS;
            wc.hInstance = hInstance;
            wc.lpszClassName = GX_LISTBOXCLASS;
            RegisterClass(&wc);
        }
    }
    CWnd* pGridWnd = GetGridWnd();
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    // The window object is made once and reused across later creations.
    if (!m_pWnd) m_pWnd = std::make_unique<CGXListBoxWnd>(this);
    return m_pWnd->CreateEx(0, GX_LISTBOXCLASS, "", WS_CHILD | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, CRect(0, 0, 0, 0),
                            pGridWnd, m_nID);
}

void CGXListBox::SetActive(BOOL bActive) { SetActiveWithWindow(m_bActive, bActive, HasWindow()); }

void CGXListBox::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    CGXControl::InitForCell(nRow, nCol);
    if (!HasWindow()) CreateControl();
    ResetCellStyle();
    SetActive(FALSE);
    // The list is filled at once, so that the value's entry is known before the cell is drawn.
    FillListBox();
    SetModified(FALSE);
}

// Refills the window with one entry per choice-list line. LB_FINDSTRING matches the first entry
// that begins with the value text, ignoring case, so the selected entry may be longer than the
// value. A value with no match gives SetCurSel(-1), which leaves nothing selected; an empty value
// leaves the list as filled, with no selection.
void CGXListBox::FillListBox()
{
    if (!HasWindow()) return;
    m_pWnd->ResetContent();
    CGXChoiceListReader lines(GetCellStyle().GetChoiceList());
    CString sLine;
    while (lines.Next(sLine)) m_pWnd->AddString(sLine);
    CString sText;
    CGXControl::GetCellValueText(sText);
    if (!sText.IsEmpty()) m_pWnd->SetCurSel(m_pWnd->FindString(-1, sText));
}

// Stores the selected entry only when the cell is modified, a style is bound and the text can be
// read. The control is deactivated in every case. A stored value replaces the cell's value through
// gxOverride and invalidates the cell.
BOOL CGXListBox::CommitValue()
{
    // Rebinding a read-only cell refills the list from the stored value and clears the modified
    // flag, so the check below finds nothing to store.
    if (m_bInit && IsCellReadOnly()) {
        InitForCell(m_nRow, m_nCol);
        SetModified(FALSE);
        Refresh();
    }
    CString sText;
    const BOOL bModified = IsModified() && m_pStyle && GetEditText(sText);
    SetActive(FALSE);
    if (!bModified) return TRUE;
    SetModified(FALSE);
    ResetCellStyle();
    return m_pGrid->SetRangeValueText(CGXCellRange(m_nRow, m_nCol), sText, gxOverride, 0, GX_INVALIDATE);
}

BOOL CGXListBox::GetEditText(CString& sText)
{
    // While inactive, the text is the cell's stored value. While active, it is the selected
    // entry's text, or empty with TRUE when nothing is selected.
    if (!m_bActive || !HasWindow()) return CGXControl::GetCellValueText(sText);
    const int nSel = m_pWnd->GetCurSel();
    sText.Empty();
    if (nSel >= 0) m_pWnd->GetText(nSel, sText);
    return TRUE;
}

void CGXListBox::SetEditText(LPCTSTR pszText)
{
    // Only a bound control with a window takes text. Text that ValidateText refuses leaves the
    // selection as it was. Otherwise the cell is marked modified even when no entry matches and
    // the selection is cleared.
    if (!m_bInit || !HasWindow()) return;
    SetActive(TRUE);
    const CString sText = pszText ? pszText : "";
    if (!ValidateText(sText)) return;
    // The window's text is its selected entry: the one the text names, exactly or as a prefix.
    int i = sText.IsEmpty() ? -1 : m_pWnd->FindStringExact(-1, sText);
    if (i < 0 && !sText.IsEmpty()) i = m_pWnd->FindString(-1, sText);
    m_pWnd->SetCurSel(i);
    SetModified(TRUE);
    NotifyModified();
}

CSize CGXListBox::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    // Adds one and a half text margins to the width before the base border; for example, a margin
    // of 5 gives 3*5/2 = 7 pixels.
    size.cx += 3 * CGXStatic::TextMargin() / 2;
    return CGXControl::AddBorderToSize(size, nRow, nCol, style);
}

// The width is the widest choice line plus 4, and the height is one text line (tmHeight +
// tmExternalLeading) per choice; for example, three choices at 16 pixels give cy 48. Without a DC
// or a choice list, only the border is measured.
CSize CGXListBox::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL)
{
    CSize size(0, 0);
    if (pDC && style.GetIncludeChoiceList()) {
        CDCStateGuard guard(pDC);
        guard.SelectFont(m_pGrid->LookupFont(style.GetFont()));
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        const int nLine = tm.tmHeight + tm.tmExternalLeading;
        CGXChoiceListReader lines(style.GetChoiceList());
        const char* p = nullptr;
        int nWidest = 0;
        for (int n = 0; lines.Next(p, n);) {
            nWidest = std::max<int>(nWidest, pDC->GetTextExtent(p, n).cx);
            size.cy += nLine;
        }
        size.cx = nWidest + 4;
    }
    return AddBorderToSize(size, nRow, nCol, style);
}

// Starts editing when needed, then refreshes so that Draw places and shows the window, and paints
// at once so the window is in place. It then posts a down/up pair at the click point translated
// into the window's client coordinates, so the list selects the entry under the mouse. FALSE when
// editing cannot start.
BOOL CGXListBox::ActivateAndClick(ROWCOL nRow, ROWCOL nCol, CPoint point)
{
    if (!m_bActive) {
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
    }
    Refresh();
    // The window is laid over the cell before the click reaches it.
    if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
    const CRect inner = ComputeInnerRect(nRow, nCol);
    // The window's origin is the inner rectangle's top left; a click at (105,42) with an inner
    // rectangle starting at (100,30) reaches the list at (5,12).
    const CPoint pt(point.x - inner.left, point.y - inner.top);
    const HWND h = m_pWnd->GetSafeHwnd();
    ::PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    return TRUE;
}

BOOL CGXListBox::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // The click is replayed only with GX_ACTIVATE_ANYCLICK and while the right button is not held;
    // the base handler runs after the replay as well.
    if (HasWindow() && IsInitializedFor(nRow, nCol) && (ActivateFlags() & GX_ACTIVATE_ANYCLICK) &&
        GetKeyState(VK_RBUTTON) >= 0) {
        if (!ActivateAndClick(nRow, nCol, point)) return FALSE;
        CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
}

BOOL CGXListBox::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A double click activates only an inactive cell; once the cell is active, its window takes
    // double clicks itself.
    if (HasWindow() && IsInitializedFor(nRow, nCol) && !m_bActive && (ActivateFlags() & GX_ACTIVATE_ONDBLCLICK)) {
        if (!ActivateAndClick(nRow, nCol, point)) return FALSE;
        CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

BOOL CGXListBox::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    // Any key down on a bound cell with a window activates the cell and goes to the list box.
    // Other key messages, and unbound cells, go to the base.
    if (message != WM_KEYDOWN || !HasWindow() || !m_bInit)
        return CGXControl::HandleKeyMessage(message, wParam, lParam, flags);
    if (!m_bActive) {
        if (!StartEditing()) return FALSE;
        SetActive(TRUE);
    }
    // The list box takes the key as if it had the focus (it sends the grid's keys on).
    m_pWnd->SendMessage(WM_KEYDOWN, wParam, lParam);
    // After the key, the cell is scrolled into view; when ScrollToCell returns FALSE the cell is
    // refreshed instead.
    if (m_bInit && !m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
    return TRUE;
}

void CGXListBox::Hide()
{
    if (HasWindow()) HideCellWindow(m_pWnd.get());
}

void CGXListBox::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                      const CGXStyle* pStandardStyle)
{
    CRect inner = ComputeInnerRect(nRow, nCol, &rect, &style);
    CFont* pFont = m_pGrid->LookupFont(style.GetFont());
    // The live window is used only for the bound, current cell on screen; printing and other cells
    // take the painted path below.
    if (IsInitializedFor(nRow, nCol) && HasWindow() && !m_pGrid->IsPrinting() && m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        // A visit alone stores nothing: only a change of the selection marks the cell modified.
        Hide();
        Draw3dBackground(pDC, rect, style, TRUE);
        // A right-aligned cell gives the window one more pixel on the right.
        if (style.GetIncludeHorizontalAlignment() && style.GetHorizontalAlignment() == GX_ALIGN_RIGHT) inner.right += 1;
        m_pWnd->MoveWindow(inner, FALSE);
        if (pFont) m_pWnd->SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);
        SetActive(TRUE);
        // A repaint keeps the entry the user picked.
        if (!IsModified()) FillListBox();
        m_pWnd->MoveWindow(inner, FALSE);
        m_pWnd->ShowWindow(SW_SHOW);
        FocusCellWindow(m_pWnd.get());
        m_pWnd->UpdateWindow();
        CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        AddInvalidRect(inner);
        return;
    }
    // A cell one pixel wide or high, or less, draws nothing, not even the base frame.
    if (rect.Width() <= 1 || rect.Height() <= 1) return;
    CDCStateGuard guard(pDC);
    guard.SelectFont(pFont);
    Draw3dBackground(pDC, rect, style, TRUE);
    pDC->SetTextColor(style.GetTextColor());
    guard.SetBkMode(TRANSPARENT);
    inner.OffsetRect(2, 0);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // The line height is at least 1, so the division for nVisible below never divides by zero.
    const int nLine = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);

    const CString sValue = style.GetIncludeValue() ? style.GetValue() : CString();
    CGXChoiceListReader reader(style.GetChoiceList());
    CString sLine;
    std::vector<CString> lines;
    int nMarked = -1;
    while (reader.Next(sLine)) {
        // Only the first line equal to the value, compared with case, is marked; later duplicates
        // are drawn plain.
        if (nMarked < 0 && sLine == sValue) nMarked = int(lines.size());
        lines.push_back(sLine);
    }
    // Only whole lines count as visible: the marked line is never cut at the bottom.
    const int nVisible = std::max(1, inner.Height() / nLine);
    UINT nFormat = DT_SINGLELINE | DT_NOPREFIX;
    if (style.GetIncludeHorizontalAlignment())
        nFormat |= style.GetHorizontalAlignment() == GX_ALIGN_CENTER  ? DT_CENTER
                   : style.GetHorizontalAlignment() == GX_ALIGN_RIGHT ? DT_RIGHT
                                                                      : 0;
    CGXDrawingAndFormatting* pDraw = GetDrawingAndFormatting();
    int y = inner.top;
    for (int i = GXListBoxFirstDrawnLine(nMarked, nVisible); i < int(lines.size()); ++i) {
        // The last row is clipped to the inner bottom, so a partial row can follow the whole ones.
        // With 50 pixels and 16-pixel lines, rows start at 0, 16, 32 and 48, and the marked line
        // always sits in a whole row.
        CRect r(inner.left, y, inner.right, std::min<int>(y + nLine, inner.bottom));
        pDraw->DrawTextLines(pDC, lines[size_t(i)], -1, r, nFormat, &inner);
        // Inverting after the text is drawn highlights the marked row's text and background
        // together.
        if (i == nMarked) pDC->InvertRect(&r);
        y += nLine;
        if (y >= inner.bottom) break;
    }
    guard.Restore();
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

BOOL CGXListBox::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // Only an LBN_SELCHANGE from this control's ID on a writable cell marks the cell modified;
    // every command still goes on to the base.
    if (LOWORD(wParam) == m_nID && HIWORD(wParam) == LBN_SELCHANGE && !IsCellReadOnly()) {
        SetModified(TRUE);
        NotifyModified();
    }
    return CGXControl::HandleCommandMessage(wParam, lParam);
}

BOOL CGXListBox::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // WM_GETDLGCODE adds arrows, Tab and characters to the default answer, so dialog navigation
    // leaves those keys to the window.
    switch (message) {
    case WM_GETDLGCODE:
        result = m_pWnd->DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        return TRUE;
    case WM_KEYDOWN: {
        const BOOL bCtrl = GetKeyState(VK_CONTROL) < 0;
        // Ctrl combinations, Tab, Return, Escape, Left, Right, Delete and the function keys move
        // between cells or act on the grid, so they go to the grid and are swallowed; Up, Down and
        // other keys stay with the list box.
        const BOOL bGrid = bCtrl || wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE ||
                           wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE ||
                           (wParam >= VK_F1 && wParam <= VK_F24);
        if (bGrid) {
            m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // Other key messages are swallowed only when the grid reports it handled them.
        if (m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        return FALSE;
    case WM_KILLFOCUS:
        // The default handling runs first; the grid is then told which window is taking the focus.
        result = m_pWnd->DefWindowProc(message, wParam, lParam);
        NotifyGridKillFocus(CWnd::FromHandle(HWND(wParam)));
        return TRUE;
    default: return FALSE;
    }
}

/*
 * Implements a grid cell control that edits text, shows a drop-down button at the cell's right
 * edge and opens a pop-up list of the style's choices. CGXComboBox binds to a cell, lays out its
 * button and, on Alt+Down or a button click, builds a top-most CGXGridCombo holding a
 * CGXComboListBox that is filled from the choice list and fitted to the desktop. The list reports
 * back only through the WM_GX_* messages sent or posted to the edit window, and
 * OnEditWindowMessage routes them to the four list handlers. m_pDropDown is set while a pop-up
 * exists and is cleared before each destruction. The flag word decides whether text, fitted entry
 * text or an index is stored, and the text methods convert between these forms.
 */
#include "grid/controls/gxcombo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstyle.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"
#include "platform/win/win.h"
#include "platform/base/scopedvalue.h"

// Pairs this control's class name with CGXEditControl's class record as its base.
const CGXControlClass CGXComboBox::classCGXComboBox = {"CGXComboBox", &CGXEditControl::classCGXEditControl};

namespace {

// A stored index as a number: -1 for an empty value or one that is not wholly a number.
int ParseIndex(const CString& sValue, BOOL bOneBased)
{
    if (sValue.IsEmpty()) return -1;
    const char* p = sValue;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(p, &end, 10);
    // Rejects text with no digits, trailing characters, overflow, or a value outside -1 to the int
    // maximum; e.g. "3x" and "-2" both give -1.
    if (end == p || *end || errno == ERANGE || n < -1 || n > 0x7FFFFFFF) return -1;
    if (n == -1) return -1;
    // A one-based store counts from 1: "3" gives index 2, and "0" gives -1, the same as no entry.
    return bOneBased ? int(n) - 1 : int(n);
}

// Decimal text of an index, which ParseIndex reads back unchanged when zero-based.
CString IndexText(int nIndex)
{
    CString s;
    s.Format("%d", nIndex);
    return s;
}

}  // namespace

// ---- The list ----

LRESULT CGXComboListBox::SendToEdit(UINT message, WPARAM wParam)
{
    // Gives 0 without an owner; a send runs the owner's handler before it returns, so this list
    // may no longer exist afterwards.
    return m_pOwner ? m_pOwner->SendToEditWnd(message, wParam) : 0;
}

BOOL CGXComboListBox::PostToEdit(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A post is queued, so the owner's handler runs after this message is done and the list is
    // still alive when the call returns.
    return m_pOwner && m_pOwner->PostToEditWnd(message, wParam, lParam);
}

// Turns raw input into the owner's four messages. m_bKeyUsed lets key releases act only after a
// key press reached this list, so a release whose press went to another window is ignored.
LRESULT CGXComboListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        m_bKeyUsed = TRUE;
        // The selection before the first key press is kept, so a later key release reports only a
        // real change.
        if (m_nKeys++ == 0) m_nOldSel = GetCurSel();
        break;
    case WM_LBUTTONDOWN:
        m_bMousePressed = TRUE;
        m_nOldSel = GetCurSel();
        break;
    case WM_LBUTTONUP: {
        // The list box moves its selection first, so the selection read next is the one under the
        // release.
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // A release counts only after a press in this list and over an entry; the flag is cleared
        // before the send, which may delete the list.
        if (m_bMousePressed && GetCurSel() >= 0) {
            m_bMousePressed = FALSE;
            SendToEdit(WM_GX_CHOICEMADE);  // may delete this list: nothing follows
        }
        return r;
    }
    case WM_KEYUP: {
        if (!m_bKeyUsed) break;
        switch (wParam) {
        case VK_TAB:
            // Tab is replayed to the edit window as a posted press and release with repeat count
            // 1, so its own Tab handling runs after this list is done.
            PostToEdit(WM_KEYDOWN, VK_TAB, 1);
            PostToEdit(WM_KEYUP, VK_TAB, 1);
            return 0;
        case VK_RETURN: SendToEdit(WM_GX_CHOICEMADE); return 0;
        // Escape closes without keeping focus, so OnCloseList restores the stored value unless a
        // grid warning holds the focus.
        case VK_ESCAPE: SendToEdit(WM_GX_CLOSELIST, FALSE); return 0;
        default: {
            // Any other key reports only when it moved the selection.
            const int nSel = GetCurSel();
            if (nSel != m_nOldSel) {
                m_nOldSel = nSel;
                SendToEdit(WM_GX_LISTSELCHANGE);
            }
            return 0;
        }
        }
    }
    // Alt-key presses are swallowed here; they only arm m_bKeyUsed for the matching release.
    case WM_SYSKEYDOWN: m_bKeyUsed = TRUE; return 0;
    case WM_SYSKEYUP:
        // Alt+Down released here closes the list; other Alt-key releases are dropped.
        if (wParam == VK_DOWN && m_bKeyUsed) {
            SendToEdit(WM_GX_CLOSELIST, FALSE);
            return 0;
        }
        return 0;
    case WM_KILLFOCUS: {
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // Posted rather than sent, so by the time OnListKillFocus reads GetFocus the new focus
        // window has it.
        PostToEdit(WM_GX_LISTKILLFOCUS, wParam);
        return r;
    }
    case WM_ERASEBKGND:
        // Falls back to the list box's own erasing when the parent's brush cannot be used.
        if (GXEraseListWithParentBrush(this, HDC(wParam))) return TRUE;
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// ---- Construction ----

CGXComboBox::CGXComboBox(CGXGridCore* pGrid, UINT nEditID, UINT nListBoxID, UINT nFlags)
    : CGXEditControl(pGrid, nEditID), m_nComboFlags(nFlags), m_pButton(new CGXComboBoxButton(this)),
      m_nListBoxID(nListBoxID)
{
    // The button is registered as a child, which the header notes makes the control its owner, so
    // it is not deleted here.
    m_pButtonOwner = m_pButton;
    AddChildObject(m_pButton);
}

CGXComboBox::~CGXComboBox()
{
    // m_pDropDown is cleared before destruction so nothing reached during it sees an open list;
    // this class's DestroyDropDown is called directly.
    if (CGXGridCombo* p = m_pDropDown) {
        m_pDropDown = nullptr;
        CGXComboBox::DestroyDropDown(p);
    }
}

LRESULT CGXComboBox::SendToEditWnd(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Gives 0 when the edit window does not exist, so a list outliving it sends nowhere.
    return HasWindow() ? m_pWnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL CGXComboBox::PostToEditWnd(UINT message, WPARAM wParam, LPARAM lParam)
{
    return HasWindow() && ::PostMessage(m_pWnd->GetSafeHwnd(), message, wParam, lParam);
}

// ---- Focus and pop-up guards ----

void CGXComboBox::WithPopupActive(const std::function<void()>& fn)
{
    // Restores the previous value rather than FALSE, so a call nested in another keeps the outer
    // setting.
    const BOOL bOld = GetGridPopupActive();
    SetGridPopupActive(TRUE);
    fn();
    SetGridPopupActive(bOld);
}

void CGXComboBox::MoveFocus(CWnd* pWnd)
{
    // The focus change runs with the control's focus handling ignoring it; a window without a
    // handle is skipped.
    if (pWnd && pWnd->GetSafeHwnd()) WithFocusChangesIgnored([&] { pWnd->SetFocus(); });
}

BOOL CGXComboBox::IsInside(HWND hWnd, HWND hParent) const
{
    // TRUE for the parent itself or any descendant; a null handle on either side gives FALSE, as
    // when no window has focus.
    return hWnd && hParent && (hWnd == hParent || ::IsChild(hParent, hWnd));
}

// ---- Binding ----

void CGXComboBox::SetActive(BOOL bActive)
{
    // The close is posted, so it runs after the base class has deactivated; wParam FALSE lets
    // OnCloseList restore the stored value.
    if (!bActive && m_pDropDown && HasWindow()) ::PostMessage(m_pWnd->GetSafeHwnd(), WM_GX_CLOSELIST, FALSE, 0);
    CGXEditControl::SetActive(bActive);
}

void CGXComboBox::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // A list still open belongs to the cell bound before.
    if (m_pDropDown) OnCloseList(FALSE);
    CGXEditControl::InitForCell(nRow, nCol);
    // Refreshed after the base has bound the new row and column.
    m_pButton->Refresh();
}

void CGXComboBox::ReleaseCell()
{
    // Closed before the base releases, while the cell is still bound for OnCloseList to reset its
    // value.
    if (m_pDropDown) OnCloseList(FALSE);
    CGXEditControl::ReleaseCell();
}

// ---- Geometry ----

CRect CGXComboBox::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    CRect rect = CGXEditControl::ComputeInnerRect(nRow, nCol, pRect, pStyle);
    // The text area loses the button's width unless the button shows only in the current cell and
    // this is not it; then other cells keep their full width.
    if (!m_bButtonInCurrentCellOnly || m_bShowButtonAlways || m_pGrid->IsCurrentCellAt(nRow, nCol))
        rect.right -= kButtonWidth;
    return rect;
}

CSize CGXComboBox::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    // Room for the button is added before the base adds its borders, matching the cut in
    // ComputeInnerRect.
    size.cx += kButtonWidth;
    return CGXEditControl::AddBorderToSize(size, nRow, nCol, style);
}

CSize CGXComboBox::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL bVert)
{
    CSize size = CGXEditControl::ComputeContentSize(pDC, nRow, nCol, style, bVert);
    // Without a DC nothing can be measured, so the base size stands.
    if (!pDC) return size;
    CFont* pFont = m_pGrid->LookupFont(style.GetFont());
    CSize extra(0, 0);
    CDCStateGuard guard(pDC);
    guard.SelectFont(pFont);
    if (bVert) {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // One line plus leading and a pixel; e.g. height 16 and leading 2 give 19.
        extra.cy = tm.tmExternalLeading + tm.tmHeight + 1;
    } else if (m_bUseChoiceList && style.GetIncludeChoiceList()) {
        CGXChoiceListReader lines(style.GetChoiceList());
        const char* p = nullptr;
        // The widest entry sets the width, so every choice fits beside the button.
        for (int n = 0; lines.Next(p, n);) extra.cx = std::max<int>(extra.cx, pDC->GetTextExtent(p, n).cx);
    }
    guard.Restore();
    extra = AddBorderToSize(extra, nRow, nCol, style);
    // Each axis takes the larger of the base size and the measured one.
    return CSize(std::max(size.cx, extra.cx), std::max(size.cy, extra.cy));
}

void CGXComboBox::MeasureTextHeight(const CGXStyle& style)
{
    CDC* pDC = m_pGrid->GetMeasureDC();
    if (!pDC) return;
    CFont* pFont = m_pGrid->LookupFont(style.GetFont());
    CDCStateGuard guard(pDC);
    guard.SelectFont(pFont);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // At least 1, since 0 means not yet measured to LayoutChildren and ListLineHeight.
    m_nTextHeight = std::max<int>(1, tm.tmHeight);
    guard.Restore();
    m_pGrid->ReleaseMeasureDC();
}

// The button rectangle keeps a pixel inside the right and bottom edges; e.g. a cell from 0 to 100
// gets a button from 84 to 99, and a 10-pixel cell one from 1 to 9.
void CGXComboBox::LayoutChildren(CDC*, const CRect& rect, const CGXStyle* pStyle)
{
    // The button's width, and a pixel between it and the cell's right edge.
    CRect button(std::max<int>(rect.left + 1, rect.right - kButtonWidth - 1), rect.top, rect.right - 1,
                 rect.bottom - 1);
    // The grid lays out the bound cell's button (its style composed) and, when the button
    // shows everywhere, any cell's.
    const CGXStyle* pUse = pStyle;
    // Without a given style the bound cell's style is used, but only once a cell is bound.
    if (!pUse && m_bInit) pUse = &GetCellStyle();
    // The current cell counts only when this rectangle is the bound cell's, tested by its center
    // lying in the cell's spanned rectangle.
    const BOOL bCurrent = m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol) &&
                          m_pGrid->SpannedCellToRect(m_nRow, m_nCol).PtInRect(rect.CenterPoint());
    if (pUse && (bCurrent || m_bShowButtonAlways)) {
        // Measured once and kept; later layouts reuse m_nTextHeight.
        if (m_nTextHeight == 0) MeasureTextHeight(*pUse);
        if (m_bFitButtonHeight) CGXComboBoxButton::FitToText(button, rect, m_nTextHeight, m_nButtonMargin, *pUse);
    }
    // Without a style, or outside the bound cell when not shown always, the button keeps its
    // full-height rectangle.
    m_pButton->SetRect(button);
}

// ---- Texts and values ----

int CGXComboBox::FindEntry(const CGXStyle& style, const CString& sText, CString& sEntry)
{
    // sEntry is emptied first, so the early -1 returns leave it empty.
    sEntry.Empty();
    if (sText.IsEmpty() || !style.GetIncludeChoiceList()) return -1;
    return FindChoiceListItem(sEntry, sText, style.GetChoiceList(), FALSE);
}

BOOL CGXComboBox::GetEditText(CString& sText)
{
    if (!CGXEditControl::GetEditText(sText)) return FALSE;
    // Conversion applies only while bound, using choices, with TEXTFIT or DISPLAYCHOICE set;
    // otherwise the edit text passes unchanged.
    if (!m_bInit || !m_bUseChoiceList || !(m_nComboFlags & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE))) return TRUE;
    return ConvertDisplayText(sText, m_nRow, m_nCol, GetCellStyle());
}

BOOL CGXComboBox::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    if (!m_bUseChoiceList || !style.GetIncludeChoiceList()) return TRUE;
    CString sEntry;
    if (m_nComboFlags & GXCOMBO_DISPLAYCHOICE) {
        const int i = FindEntry(style, sText, sEntry);
        // The entry text becomes its index text: the third entry gives "3" with ONEBASED and "2"
        // without; no match gives empty text.
        sText = i < 0 ? CString() : IndexText(i + ((m_nComboFlags & GXCOMBO_ONEBASED) ? 1 : 0));
    } else if (m_nComboFlags & GXCOMBO_TEXTFIT) {
        // A text that begins an entry becomes the entry's full text; no match leaves the typed
        // text.
        if (FindEntry(style, sText, sEntry) >= 0) sText = sEntry;
    }
    // Always TRUE: a text fitting no entry is left for ValidateText to reject.
    return TRUE;
}

BOOL CGXComboBox::GetDisplayText(CString& sResult, ROWCOL nRow, ROWCOL nCol, LPCTSTR pszValue, const CGXStyle& style)
{
    if (!(m_nComboFlags & GXCOMBO_DISPLAYCHOICE) || !style.GetIncludeChoiceList())
        return CGXEditControl::GetDisplayText(sResult, nRow, nCol, pszValue, style);
    // The value is pszValue, else the style's own value, else empty.
    const CString sValue = pszValue ? CString(pszValue) : style.GetIncludeValue() ? style.GetValue() : CString();
    sResult.Empty();
    const int i = ParseIndex(sValue, (m_nComboFlags & GXCOMBO_ONEBASED) != 0);
    // An empty or unparsable value shows nothing and gives FALSE; e.g. "abc" or "-1" leaves
    // sResult empty.
    if (i < 0) return FALSE;
    return GetChoiceListItem(sResult, style.GetChoiceList(), i);
}

BOOL CGXComboBox::ValidateText(const CString& sText)
{
    if (sText.IsEmpty() || !m_bUseChoiceList || !(m_nComboFlags & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE)))
        return TRUE;
    if (!m_bInit) return TRUE;
    const CGXStyle& style = GetCellStyle();
    if (!style.GetIncludeChoiceList()) return TRUE;
    CString sEntry;
    // With TEXTFIT or DISPLAYCHOICE only a text that names or begins an entry passes.
    return FindEntry(style, sText, sEntry) >= 0;
}

void CGXComboBox::ReplaceSelection(LPCTSTR pszText)
{
    // Outside an active edit window the base class handles the replacement.
    if (!m_bActive || !HasWindow()) {
        CGXEditControl::ReplaceSelection(pszText);
        return;
    }
    if (IsCellReadOnly()) return;
    // TRUE lets the replacement be undone in the edit window.
    m_pWnd->ReplaceSel(pszText ? pszText : "", TRUE);
    SetModified(TRUE);
    NotifyModified();
}

// ---- Mouse, keys and scrolling ----

BOOL CGXComboBox::OnMouseActivate(CWnd*, UINT, UINT, int& nResult)
{
    // A click while the list is open closes it keeping focus, and MA_ACTIVATEANDEAT discards the
    // click so it does not also act on the grid.
    if (!m_pDropDown) return FALSE;
    OnCloseList(TRUE);
    nResult = MA_ACTIVATEANDEAT;
    return TRUE;
}

BOOL CGXComboBox::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Only Alt+Down on a bound cell with an edit window opens the list; other keys go to the base.
    if (nChar != VK_DOWN || !HasWindow() || !m_bInit) return CGXEditControl::OnSysKeyDown(nChar, nRepCnt, flags);
    // When StartEditing refuses, the key is consumed without opening.
    if (!m_bActive && !StartEditing()) return TRUE;
    SetActive(TRUE);
    // The cell is scrolled into view and painted first, so CellScreenRect places the list under
    // where the cell is now.
    m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    Refresh();
    if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
    DropDown(TRUE);
    return TRUE;
}

void CGXComboBox::OnChildButtonClicked(CGXChild* pChild)
{
    if (pChild == m_pButton && HasWindow() && m_bInit) {
        if (!m_bActive) {
            if (!StartEditing()) return;
            SetActive(TRUE);
        }
        if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
        // The button toggles: an open list closes through WM_GX_CLOSELIST with focus kept.
        DropDown(!m_pDropDown);
    }
    // The base class hears of every child's click, the button's included.
    CGXEditControl::OnChildButtonClicked(pChild);
}

void CGXComboBox::HandleScrollMessage(UINT message)
{
    // Scrolling moves the cell away from the list, so the list closes, keeping focus.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && m_pDropDown) OnCloseList(TRUE);
    CGXEditControl::HandleScrollMessage(message);
}

// ---- The list's window ----

CGXGridCombo* CGXComboBox::CreateDropDownWindow(CWnd*, const CRect& rect) { return new CGXGridCombo(this, rect); }

CListBox* CGXComboBox::AttachListBox(CWnd* pParent, std::unique_ptr<CListBox> pList,
                                     const std::function<BOOL(CListBox*, const CRect&)>& create)
{
    // pParent must be a CGXGridCombo; the pop-up takes the list object before its window exists.
    auto* pDropDown = static_cast<CGXGridCombo*>(pParent);
    CListBox* p = pList.get();
    pDropDown->AttachListBox(std::move(pList));
    CRect rect;
    pParent->GetClientRect(&rect);
    rect.DeflateRect(1, 0);
    if (!create(p, rect)) {
        // On failure the pop-up's list is reset to null and the caller gets null.
        pDropDown->AttachListBox(nullptr);
        return nullptr;
    }
    return p;
}

CListBox* CGXComboBox::CreateListBox(CWnd* pParent, UINT nID)
{
    return AttachListBox(pParent, std::make_unique<CGXComboListBox>(this), [&](CListBox* p, const CRect& rect) {
        // WC_COMBOLBOX is the system's combo list class; the window starts at the rectangle
        // AttachListBox passes.
        return p->CreateEx(0, WC_COMBOLBOX, "", ListStyle() | WS_CHILD | WS_VISIBLE | WS_BORDER, rect, pParent, nID);
    });
}

CRect CGXComboBox::CellScreenRect()
{
    // The spanned rectangle is in grid client coordinates; screen ones are needed because the
    // pop-up is top-level.
    CRect rect = m_pGrid->SpannedCellToRect(m_nRow, m_nCol);
    if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->ClientToScreen(&rect);
    return rect;
}

void CGXComboBox::ComputeListRect(CRect& rect, const CRect& rectCell)
{
    CGXGridParam* pParam = m_pGrid->GetParam();
    // The grid's drop-down height, or 100 without parameters, capped at 0x7FFF before conversion;
    // e.g. 40000 becomes 32767.
    const int nHeight = int(std::min<DWORD>(pParam ? pParam->GetDropDownHeight() : 100, 0x7FFF));
    rect.SetRect(rectCell.left, rectCell.bottom, rectCell.right, rectCell.bottom + nHeight);
}

CRect CGXComboBox::FitListRect(CRect rect, const CRect& rectCell, int nEntries, int nItemHeight, int nLineHeight,
                               int nExtraBelow, BOOL& bAbove)
{
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    // As tall as the entries need; an empty list keeps half an item.
    const long long nNeeded = (long long)nLineHeight * nEntries + nItemHeight / 2;
    // The list only shrinks: 5 entries of 16-pixel lines with item height 16 need 88 pixels, so a
    // 100-pixel rectangle ends 88 below its top; 10 entries need 168 and 100 stands. Computed in
    // 64 bits so large counts cannot overflow.
    if (nNeeded < rect.Height()) rect.bottom = rect.top + int(nNeeded);
    // Past the desktop's right edge the list shifts left until its right edge meets the cell's,
    // never rightward.
    if (rect.right > desktop.right) rect.OffsetRect(std::min<int>(0, rectCell.right - rect.right), 0);
    // Above when the list plus the header's room would cross the desktop's bottom; then its bottom
    // meets the cell's top. Below, it moves down by the header's height, leaving room for the
    // header between cell and list.
    bAbove = rect.bottom + nExtraBelow > desktop.bottom;
    if (bAbove)
        rect.OffsetRect(0, rectCell.top - rect.bottom);
    else
        rect.OffsetRect(0, nExtraBelow);
    CRect clipped;
    // Clipped to the desktop, so part of a list that still does not fit is cut off.
    clipped.IntersectRect(&rect, &desktop);
    return clipped;
}

int CGXComboBox::ListLineHeight(CListBox* pList)
{
    // The list's own line height: the cell's text height may be a pixel less.
    if (m_nTextHeight == 0 && m_bInit) MeasureTextHeight(GetCellStyle());
    // The larger of text height and the first item's height; e.g. text 15 and item 16 give 16, so
    // fitting does not cut off the last entry.
    return std::max(m_nTextHeight, pList ? pList->GetItemHeight(0) : 0);
}

void CGXComboBox::DropDown(BOOL bShow)
{
    if (!bShow) {
        // Closing goes through the edit window's message with focus kept.
        if (m_pDropDown && HasWindow()) m_pWnd->SendMessage(WM_GX_CLOSELIST, TRUE, 0);
        return;
    }
    // An open list, an unbound cell or a missing edit window makes this do nothing.
    if (m_pDropDown || !m_bInit || !HasWindow()) return;
    m_pGrid->SetDropDownOpen(TRUE);
    const CGXStyle& style = GetCellStyle();
    const CRect rectCell = CellScreenRect();

    CListBox* pList = nullptr;
    WithFocusChangesIgnored([&] {
        WithPopupActive([&] {
            // Made under the cell one pixel high (no native window has no height), then placed.
            const CRect rectFirst(rectCell.left, rectCell.bottom, rectCell.right, rectCell.bottom + 1);
            // The desktop as parent makes the pop-up top-level, so it can extend past the grid
            // window.
            m_pDropDown = CreateDropDownWindow(CWnd::GetDesktopWindow(), rectFirst);
            if (m_pDropDown && m_pDropDown->GetSafeHwnd()) pList = CreateListBox(m_pDropDown, m_nListBoxID);
        });
    });
    // A failure at either step tears down any half-made pop-up and clears the open flag.
    if (!pList) {
        if (CGXGridCombo* p = m_pDropDown) {
            m_pDropDown = nullptr;
            DestroyDropDown(p);
        }
        m_pGrid->SetDropDownOpen(FALSE);
        return;
    }

    // The cell's font at the grid's zoom.
    auto pFont = std::make_unique<CFont>();
    // The list gets its own copy of the cell's font; when the lookup fails the list keeps its
    // default font.
    if (CFont* pCellFont = m_pGrid->LookupFont(style.GetFont())) {
        LOGFONT lf{};
        pCellFont->GetLogFont(&lf);
        pFont->CreateFontIndirect(&lf);
        pList->SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);
    }
    m_pListFont = std::move(pFont);  // the former one is no longer the list's
    m_pDropDown->SetColors(style.ResolveTextColor(), style.GetInterior().ResolveBrushColor());

    // Filled before sizing, since fitting counts the entries.
    FillListBox(pList);
    CRect rect;
    ComputeListRect(rect, rectCell);
    BOOL bAbove = FALSE;
    const int nHeader = HeaderHeight();
    rect =
        FitListRect(rect, rectCell, pList->GetCount(), pList->GetItemHeight(0), ListLineHeight(pList), nHeader, bAbove);

    WithFocusChangesIgnored([&] {
        WithPopupActive([&] {
            // Shown top-most a pixel left of the rectangle and a pixel wider; the list then fills
            // the client area less a pixel at each side, as at creation.
            m_pDropDown->SetWindowPos(&CWnd::wndTopMost, rect.left - 1, rect.top, rect.Width() + 1, rect.Height(),
                                      SWP_SHOWWINDOW);
            CRect client;
            m_pDropDown->GetClientRect(&client);
            client.DeflateRect(1, 0);
            pList->MoveWindow(&client, TRUE);
            if (nHeader > 0) PlaceHeader(CRect(rect.left, rect.top - nHeader, rect.right, rect.top));
            // The list takes focus inside both guards, so the edit window's loss of it is ignored.
            pList->SetFocus();
        });
    });
    // With no match the first entry is selected, and the selection is scrolled to the top.
    if (pList->GetCurSel() < 0 && pList->GetCount() > 0) pList->SetCurSel(0);
    if (pList->GetCurSel() >= 0) pList->SetTopIndex(pList->GetCurSel());
}

void CGXComboBox::FillListBox(CListBox* pList)
{
    if (!pList || !m_bInit) return;
    const CGXStyle& style = GetCellStyle();
    if (!m_bUseChoiceList || !style.GetIncludeChoiceList()) return;
    CGXChoiceListReader lines(style.GetChoiceList());
    // Entries are added in choice-list order, so a list index matches the choice index that
    // FindEntry and the index stores use.
    for (CString sLine; lines.Next(sLine);) pList->AddString(sLine);
    CString sText;
    BOOL bByText = FALSE;  // an index cell whose text names its entry
    // While editing, the window's text is matched, and a display-choice cell shows entry text
    // there; inactive, the stored value is matched, which such a cell holds as an index.
    if (m_bActive) {
        GetWindowTextOf(sText);
        bByText = (m_nComboFlags & (GXCOMBO_TEXTFIT | GXCOMBO_DISPLAYCHOICE)) != 0;
    } else {
        sText = m_pGrid->StoredCellValueText(m_nRow, m_nCol);
        bByText = (m_nComboFlags & GXCOMBO_TEXTFIT) != 0;
    }
    // A text selects the entry it names, else the first it begins; an index its entry.
    int nSel = -1;
    // Index cells parse their text; e.g. ONEBASED stored "2" selects entry 1.
    if (!bByText && (m_nComboFlags & (GXCOMBO_ZEROBASED | GXCOMBO_ONEBASED))) {
        nSel = ParseIndex(sText, (m_nComboFlags & GXCOMBO_ONEBASED) != 0);
    } else if (!sText.IsEmpty()) {
        nSel = pList->FindStringExact(-1, sText);
        // An exact match first, then the first entry the text begins.
        if (nSel < 0) nSel = pList->FindString(-1, sText);
    }
    // An index past the entries selects nothing; e.g. 7 among 5 entries.
    pList->SetCurSel(nSel >= 0 && nSel < pList->GetCount() ? nSel : -1);
}

void CGXComboBox::TakeListSelection(CListBox* pList)
{
    const int nSel = pList ? pList->GetCurSel() : -1;
    if (nSel < 0 || !HasWindow()) return;
    // A display-choice cell edits the entry's text; GetEditText makes the index of it.
    CString sText;
    // Index cells put index text in the edit: entry 2 gives "2" zero-based and "3" one-based;
    // other cells put the entry's text.
    if ((m_nComboFlags & GXCOMBO_ZEROBASED) && !(m_nComboFlags & GXCOMBO_DISPLAYCHOICE))
        sText = IndexText(nSel);
    else if ((m_nComboFlags & GXCOMBO_ONEBASED) && !(m_nComboFlags & GXCOMBO_DISPLAYCHOICE))
        sText = IndexText(nSel + 1);
    else
        pList->GetText(nSel, sText);
    PutChoiceText(sText);
}

void CGXComboBox::SetEditWindowText(const CString& sText)
{
    if (!HasWindow()) return;
    // m_bReplacing is TRUE only while the text is set and returns to its old value at scope end.
    PvScopedValue replacing(m_bReplacing, TRUE);
    m_pWnd->SetWindowText(sText);
}

void CGXComboBox::PutChoiceText(const CString& sText)
{
    if (!HasWindow()) return;
    // Activated first, since the text goes into the edit window.
    if (!m_bActive) SetActive(TRUE);
    SetEditWindowText(sText);
    // The whole text is selected, so typing replaces the chosen entry.
    m_pWnd->SetSel(0, -1);
    SetModified(TRUE);
    if (m_bRefreshOnChoice)
        Refresh();
    else
        m_pWnd->Invalidate();
}

void CGXComboBox::DestroyDropDown(CGXGridCombo* pDropDown)
{
    if (!pDropDown) return;
    // The pop-up is deleted under the same two guards it was made under.
    WithFocusChangesIgnored([&] { WithPopupActive([&] { delete pDropDown; }); });
    // The list's font is freed only after the list using it is gone.
    m_pListFont.reset();
}

// ---- The list's messages ----

BOOL CGXComboBox::CloseWithChoice(BOOL& bFocusInside, BOOL& bFocusOnGrid)
{
    // The open flag is cleared even when no list was open.
    m_pGrid->SetDropDownOpen(FALSE);
    CGXGridCombo* p = m_pDropDown;
    if (!p) return FALSE;
    // The selection is taken while the list still exists.
    if (!IsCellReadOnly()) TakeListSelection(p->GetListBox());
    m_pDropDown = nullptr;
    // Focus is read before destruction, which takes the focus away from the pop-up.
    const HWND hFocus = ::GetFocus();
    CWnd* pGridWnd = GetGridWnd();
    bFocusInside = IsInside(hFocus, p->GetSafeHwnd());
    bFocusOnGrid = pGridWnd && hFocus == pGridWnd->GetSafeHwnd();
    DestroyDropDown(p);
    NotifyModified();
    return TRUE;
}

void CGXComboBox::OnChoiceMade()
{
    BOOL bFocusInside = FALSE, bOnGrid = FALSE;
    // Focus moves back only if it was in the pop-up or on the grid: to the edit window when
    // active, else the grid; focus taken by another window stays there.
    if (CloseWithChoice(bFocusInside, bOnGrid) && (bFocusInside || bOnGrid))
        MoveFocus(m_bActive ? static_cast<CWnd*>(m_pWnd.get()) : GetGridWnd());
}

void CGXComboBox::OnCloseList(BOOL bKeepFocus)
{
    m_pGrid->SetDropDownOpen(FALSE);
    CGXGridCombo* p = m_pDropDown;
    if (!p) return;
    const HWND hFocus = ::GetFocus();
    const BOOL bFocusInside = IsInside(hFocus, p->GetSafeHwnd());
    CListBox* pList = p->GetListBox();
    // Focus is kept when asked, or when the list still has it while the grid shows a warning.
    const BOOL bKeep = bKeepFocus || (pList && hFocus == pList->GetSafeHwnd() && m_pGrid->IsWarningShown());
    m_pDropDown = nullptr;
    DestroyDropDown(p);
    CWnd* pGridWnd = GetGridWnd();
    // The kept path leaves the typed or chosen text in place and reports it if modified.
    if (bKeep && m_bActive && HasWindow()) {
        MoveFocus(m_pWnd.get());
        if (IsModified()) NotifyModified();
        return;
    }
    // The user left the list without a choice: the cell keeps its stored value.
    if (bFocusInside) MoveFocus(pGridWnd);
    SetActive(FALSE);
    SetModified(FALSE);
    if (m_bInit) SetCellValue(nullptr);
    Refresh();
}

void CGXComboBox::OnListSelChange()
{
    // A read-only cell does not follow the list's selection.
    if (!m_pDropDown || IsCellReadOnly()) return;
    TakeListSelection(m_pDropDown->GetListBox());
    NotifyModified();
}

void CGXComboBox::OnListKillFocus()
{
    if (!m_pDropDown) return;
    const HWND hFocus = ::GetFocus();
    CWnd* pGridWnd = GetGridWnd();
    const HWND hGrid = pGridWnd ? pGridWnd->GetSafeHwnd() : nullptr;
    // Focus moving within the pop-up leaves the list open.
    if (IsInside(hFocus, m_pDropDown->GetSafeHwnd())) return;
    if (!hFocus) {
        OnCloseList(FALSE);
        return;
    }
    // Focus on the grid or any of its children, the edit window among them, also leaves the list
    // open.
    if (IsInside(hFocus, hGrid)) return;
    // Focus went elsewhere: the grid hears of it as the grid's own loss of focus.
    MoveFocus(pGridWnd);
    OnCloseList(FALSE);
    // Focus returns to the window that took it, if that window still exists after closing.
    if (::IsWindow(hFocus)) ::SetFocus(hFocus);
}

BOOL CGXComboBox::OnEditWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    // Each of the four list messages is handled here with result 0.
    case WM_GX_CHOICEMADE: OnChoiceMade(); return TRUE;
    case WM_GX_CLOSELIST: OnCloseList(BOOL(wParam)); return TRUE;
    case WM_GX_LISTSELCHANGE: OnListSelChange(); return TRUE;
    case WM_GX_LISTKILLFOCUS: OnListKillFocus(); return TRUE;
    case WM_SYSKEYDOWN:
        // The grid passes no key of the edit back to its control.
        if (wParam == VK_DOWN) {
            // Repeat count and key flags come from lParam's low and high words.
            OnSysKeyDown(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
        // The edit taking focus while the list is open closes it, keeping focus.
        if (m_pDropDown) OnCloseList(TRUE);
        break;
    default: break;
    }
    return CGXEditControl::OnEditWindowMessage(message, wParam, lParam, result);
}

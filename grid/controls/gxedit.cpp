/*
 * Binds an edit window to the current cell and keeps it in step with the grid. When the cell is
 * active, Draw lays the window over the cell's inner rectangle; otherwise CGXStatic draws it.
 * InitForCell loads the stored value into the window through SetCellValue, and CommitValue stores
 * the edited text back. Keys arrive either from the grid before the cell is active (OnKeyDown,
 * OnChar, OnCharText) or through the window's WindowProc into OnEditWindowMessage, which decides
 * whether the edit or the grid gets each one. UpdateEditStyle recreates the window when its
 * computed style changes, carrying over text, selection, modify flag, read-only state and focus.
 * Selections are counted in characters and texts in UTF-8 bytes, so offsets are converted before
 * each cut.
 */
#include "grid/controls/gxedit.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxuattr.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "platform/base/scopedvalue.h"

// The class record names CGXStatic's record as its base.
const CGXControlClass CGXEditControl::classCGXEditControl = {"CGXEditControl", &CGXStatic::classCGXStatic};
// Shared by all edit controls: TRUE from an edit window's IME composition start until its end.
// While it is set, Draw returns early; InitForCell clears it.
BOOL CGXEditControl::s_bImeComposition = FALSE;

namespace {

// The high bit of GetKeyState is set while the key is down as of the message being processed.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Window positions count characters; texts are UTF-8.
int CharCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// Maps a character index to its byte offset. For "aéb" (é takes two bytes), character 2 maps to
// byte 3.
int ByteOffsetOfChar(const CString& s, int nChar) { return PvUtf8ByteOffset(s, nChar); }

// An upper-cased copy through PvUpperCase; FindInCell compares with it when case does not matter.
CString UpperOf(const CString& s) { return CString(PvUpperCase(std::string_view(s, size_t(s.GetLength()))).c_str()); }

}  // namespace

// ---- The window ----

LRESULT CGXEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The control sees each message first. When it handles one, its result is returned and the
    // edit's own processing is skipped.
    if (m_pControl && m_pControl->OnEditWindowMessage(message, wParam, lParam, result)) return result;
    return CEdit::WindowProc(message, wParam, lParam);
}

CGXEditControl::CGXEditControl(CGXGridCore* pGrid, UINT nID) : CGXStatic(pGrid), m_nID(nID) {}

CGXEditControl::~CGXEditControl()
{
    // The window exists only once CreateEditWindow has succeeded.
    if (HasWindow()) m_pWnd->DestroyWindow();
}

// The library copies the system edit class as "GXEDIT" when it starts; where the standard
// controls were not registered yet then, the copy is made here on first use.
static void EnsureEditClass()
{
    WNDCLASS wc{};
    const HINSTANCE hInstance = AfxGetInstanceHandle();
    // Already registered: nothing to do.
    if (GetClassInfo(hInstance, GX_EDITCLASS, &wc)) return;
    // Registers the standard controls so that the system "edit" class can be found below.
    PvRegisterStandardControls();
    // Without the system class, nothing is registered, and CreateEx in CreateEditWindow then
    // fails.
    if (!GetClassInfo(nullptr, "edit", &wc)) return;
    // The copy is a global class owned by this module, under the library's class name.
    wc.style |= CS_GLOBALCLASS;
    wc.hInstance = hInstance;
    wc.lpszClassName = GX_EDITCLASS;
    RegisterClass(&wc);
}

BOOL CGXEditControl::CreateEditWindow(DWORD dwStyle, const CRect& rect)
{
    EnsureEditClass();
    CWnd* pGridWnd = GetGridWnd();
    // Creation needs the grid window as parent; without it the control stays windowless.
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    // The window object is kept across recreations; only its HWND is destroyed and made again.
    if (!m_pWnd) m_pWnd = std::make_unique<CGXEditWnd>(this);
    const DWORD dwExStyle = m_bRTL ? WS_EX_RTLREADING : 0;
    if (!m_pWnd->CreateEx(dwExStyle, GX_EDITCLASS, "", dwStyle | WS_CHILD, rect, pGridWnd, m_nID)) return FALSE;
    // The style the window was made with. UpdateEditStyle compares against it to decide on
    // recreation.
    m_dwEditStyle = dwStyle | WS_CHILD;
    return TRUE;
}

// ---- Binding, activity and values ----

void CGXEditControl::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // A new cell starts with no composition in progress.
    s_bImeComposition = FALSE;
    CGXStatic::InitForCell(nRow, nCol);
    if (!HasWindow()) {
        CRect rectFormat;
        int nNeeded = 0;
        // The window is made hidden and empty-sized; Draw later moves and shows it.
        CreateEditWindow(ComputeEditStyle(rectFormat, nNeeded) & ~WS_VISIBLE, CRect(0, 0, 0, 0));
    }
    const CGXStyle& style = GetCellStyle();
    const CString sValue = m_pGrid->StoredCellValueText(nRow, nCol);
    // Without an auto-size entry in the style, the setting from the previous cell stays.
    if (style.GetIncludeAutoSize()) m_bAutoSize = style.GetAutoSize();
    // 0 means the cell sets no limit of its own.
    m_nMaxLength = style.GetIncludeMaxLength() ? style.GetMaxLength() : 0;
    SetCellValue(sValue);
    if (HasWindow()) {
        // The whole text starts selected. An active cell is scrolled down by up to 255 lines so
        // its last lines are in view.
        m_pWnd->SetSel(0, -1);
        if (m_bActive) m_pWnd->LineScroll(255);
    }
    // Loading the value is not an edit.
    SetModified(FALSE);
}

void CGXEditControl::SetActive(BOOL bActive)
{
    SetActiveWithWindow(m_bActive, bActive, HasWindow());
    // Activity changes how the cell is drawn, so its floating with neighbouring cells is worked
    // out again.
    if (HasWindow()) Refloat();
}

void CGXEditControl::SetModified(BOOL bModified)
{
    // The modified flag lives in the window's own modify flag. Without a window, the setting is
    // lost and IsModified reports FALSE.
    if (HasWindow()) m_pWnd->SetModify(bModified);
}

BOOL CGXEditControl::IsModified() { return HasWindow() && m_pWnd->GetModify(); }

void CGXEditControl::Refloat()
{
    // Only a control bound to a cell has a range to float.
    if (!m_bInit) return;
    // The cell is queued first, then resolved at once.
    m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    m_pGrid->ResolveFloatCells(CGXCellRange(m_nRow, m_nCol), TRUE, FALSE, FALSE);
}

void CGXEditControl::GetWindowTextOf(CString& sText)
{
    sText.Empty();
    if (HasWindow()) m_pWnd->GetWindowText(sText);
}

void CGXEditControl::SetCellValue(LPCTSTR pszText)
{
    // Needs both a window and a bound cell.
    if (!HasWindow() || !m_bInit) return;
    CString sText;
    CGXGridParam* pParam = m_pGrid->GetParam();
    // With option bit 0x01 set, the window gets the raw text (the stored value when pszText is
    // null); otherwise it gets the cell's display text for pszText.
    if (pParam && (pParam->GetOption1() & 0x01))
        sText = pszText ? CString(pszText) : m_pGrid->StoredCellValueText(m_nRow, m_nCol);
    else
        GetDisplayText(sText, m_nRow, m_nCol, pszText, GetCellStyle());
    // m_bReplacing is TRUE while the text is set, marking the change as made by the control.
    PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(sText); });
    // Only an active cell shows the window, so only then is the cell refloated and redrawn.
    if (m_bActive) {
        Refloat();
        m_pGrid->RedrawCells(m_nRow, m_nCol, m_nRow, m_nCol, GX_INVALIDATE);
    }
}

BOOL CGXEditControl::GetCellValueText(CString& sText)
{
    // While active, the value is whatever the window holds.
    if (m_bActive) {
        GetWindowTextOf(sText);
        return TRUE;
    }
    // A bound cell reports its display text and always TRUE. An unbound control reports an empty
    // text and FALSE.
    if (m_bInit) return GetDisplayText(sText, m_nRow, m_nCol, nullptr, GetCellStyle()) || TRUE;
    sText.Empty();
    return FALSE;
}

BOOL CGXEditControl::GetEditText(CString& sText)
{
    // Unbound: sText is left untouched, yet TRUE is returned.
    if (m_bInit) GetCellValueText(sText);
    return TRUE;
}

void CGXEditControl::SetEditText(LPCTSTR pszText)
{
    // Setting an edit text activates the cell first.
    if (!m_bInit || !HasWindow()) return;
    if (!m_bActive) SetActive(TRUE);
    const CString sText = pszText ? pszText : "";
    // A text that fails validation leaves the window unchanged, but the cell is still refloated.
    if (ValidateText(sText)) {
        PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(sText); });
        SetModified(TRUE);
        NotifyModified();
    }
    Refloat();
}

BOOL CGXEditControl::CommitValue() { return StoreEditTextAsValue(); }

BOOL CGXEditControl::EndEditing()
{
    // The float range is queued only when the base ended editing.
    if (!CGXStatic::EndEditing()) return FALSE;
    if (m_bInit) m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    return TRUE;
}

BOOL CGXEditControl::CanFloatCell(ROWCOL, ROWCOL, const CGXStyle& style, BOOL bFlood)
{
    // A cell counts as empty without a value entry or with an empty value. With bFlood the answer
    // is TRUE for a cell with a value; without it, TRUE for an empty cell.
    const BOOL bEmpty = !style.GetIncludeValue() || style.GetValue().IsEmpty();
    return bFlood ? !bEmpty : bEmpty;
}

void CGXEditControl::Hide()
{
    if (HasWindow()) HideCellWindow(m_pWnd.get());
}

// ---- Drawing ----

void CGXEditControl::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle)
{
    // The static look is drawn unless this control is bound to this cell, active, not printing and
    // has a window.
    if (!IsInitializedFor(nRow, nCol) || !m_bActive || m_pGrid->IsPrinting() || !HasWindow()) {
        CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    // During IME composition nothing is drawn, and the window keeps its place and style.
    if (s_bImeComposition) return;
    CRect rectInner = ComputeInnerRect(nRow, nCol, &rect, &style);
    // Set by HandleCommandMessage when a text change altered the floating. The visible window is
    // only moved to the new rectangle, and the flag is reset.
    if (m_bMoveOnly && m_pWnd->IsWindowVisible()) {
        m_pWnd->MoveWindow(rectInner, TRUE);
        Draw3dBackground(pDC, rect, style, TRUE);
        AddInvalidRect(rectInner);
        CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        m_bMoveOnly = FALSE;
        return;
    }

    // The window is hidden while its font, rectangle and style are set again.
    Hide();
    const CGXStyle* pFontStyle = &style;
    // A cell without its own font takes the standard style's font.
    if (!style.GetIncludeFont() && pStandardStyle && pStandardStyle->GetIncludeFont()) pFontStyle = pStandardStyle;
    m_pFont = m_pGrid->LookupFont(pFontStyle->GetFont());
    m_rgbText = style.GetTextColor();
    if (m_pFont) {
        CDCStateGuard guard(pDC);
        guard.SelectFont(m_pFont);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // Line height is height plus external leading, e.g. 16 + 2 = 18 pixels.
        m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
        m_nMaxCharWidth = tm.tmMaxCharWidth;
    }

    m_bWrapText = style.GetIncludeWrapText() && style.GetWrapText();
    m_bAllowEnter = style.GetIncludeAllowEnter() && style.GetAllowEnter();
    if (style.GetIncludeAutoSize()) m_bAutoSize = style.GetAutoSize();
    // Right-to-left reading is on when the user attribute holds a non-zero number.
    m_bRTL = style.HasUserAttribute(GX_IDS_UA_RTLREADING) &&
             std::atol(style.GetUserAttribute(GX_IDS_UA_RTLREADING).GetValueText()) != 0;
    m_nAlign = style.GetIncludeHorizontalAlignment() ? style.GetHorizontalAlignment() : 0;
    m_nMaxLength = style.GetIncludeMaxLength() ? style.GetMaxLength() : 0;

    // A single line sits where the alignment puts it.
    if (!m_bWrapText && m_nLineHeight > 0) {
        const DWORD nVert = style.GetIncludeVerticalAlignment() ? style.GetVerticalAlignment() : 0;
        // With an inner height of 40 and a line height of 18, centring (1) moves the top down by
        // 11; bottom alignment (2) puts the top 18 above the bottom.
        if (nVert == 1 && rectInner.Height() > m_nLineHeight)
            rectInner.top += (rectInner.Height() - m_nLineHeight) / 2;
        else if (nVert == 2 && rectInner.bottom - m_nLineHeight > rectInner.top)
            rectInner.top = rectInner.bottom - m_nLineHeight;
        // The window is then cut to a single line's height.
        rectInner.bottom = std::min<int>(rectInner.bottom, rectInner.top + m_nLineHeight);
    }
    // Right-aligned cells get one extra pixel on the right.
    if (m_nAlign == 2) rectInner.right += 1;

    Draw3dBackground(pDC, rect, style, TRUE);
    // Font and position are set without repainting; UpdateWindow below paints once.
    if (m_pFont) m_pWnd->SendMessage(WM_SETFONT, WPARAM(m_pFont->GetSafeHandle()), FALSE);
    m_pWnd->MoveWindow(rectInner, FALSE);

    // The cell is marked active before the window takes focus and is shown.
    SetActive(TRUE);
    FocusCellWindow(m_pWnd.get());
    m_pWnd->LimitText(m_nMaxLength);
    m_pWnd->ShowWindow(SW_SHOW);
    // Runs after ShowWindow so the style is computed for a visible window, which may be recreated
    // here.
    UpdateEditStyle();
    m_pWnd->SetReadOnly(IsCellReadOnly());
    m_pWnd->UpdateWindow();
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
    AddInvalidRect(rectInner);
}

DWORD CGXEditControl::ComputeEditStyle(CRect& rectFormat, int& nNeededHeight)
{
    // Always multiline, even for single-line cells; the format rectangle and auto-scroll flags
    // decide the look.
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (m_bAllowEnter) dwStyle |= ES_WANTRETURN;
    // Alignment flags are left off when a button owner is set.
    if (!m_pButtonOwner) dwStyle |= m_nAlign == 1 ? ES_CENTER : m_nAlign == 2 ? ES_RIGHT : 0;
    rectFormat.SetRectEmpty();
    // Without a window, only the flags decide: auto-horizontal scroll unless text wraps.
    if (!HasWindow()) return dwStyle | (m_bWrapText ? 0 : ES_AUTOHSCROLL);
    CRect rectClient;
    m_pWnd->GetClientRect(&rectClient);
    rectFormat = rectClient;
    CString sText;
    GetWindowTextOf(sText);
    const int nLines = std::max(1, m_pWnd->GetLineCount());
    // A wrapped cell needs one line height per line; otherwise one line. E.g. 3 lines of 18 give
    // 54.
    nNeededHeight = std::max(m_nLineHeight, 1) * (m_bWrapText ? nLines : 1);
    // With a client height of 80, 54 < 80 − 18 keeps wrapping without horizontal scroll, but 72 <
    // 80 − 24 fails, so auto-horizontal scroll is added.
    if (m_bWrapText && (m_bVScroll || nNeededHeight < rectClient.Height() - nNeededHeight / 3)) {
        if (m_bVScroll) dwStyle |= WS_VSCROLL;
    } else {
        dwStyle |= ES_AUTOHSCROLL;
    }
    // The format rectangle is at least the needed height plus one pixel.
    rectFormat.bottom = std::max<int>(rectFormat.bottom, rectFormat.top + nNeededHeight + 1);
    return dwStyle;
}

void CGXEditControl::UpdateEditStyle()
{
    // Destroying and creating the window sends show and focus messages that call back here;
    // m_bRecreating stops that recursion.
    if (m_bRecreating || !HasWindow()) return;
    CRect rectFormat;
    int nNeeded = 0;
    const DWORD dwStyle = ComputeEditStyle(rectFormat, nNeeded);
    const BOOL bRTL = (m_pWnd->GetExStyle() & WS_EX_RTLREADING) != 0;
    // Visibility is not part of the layout the window was made for.
    if ((dwStyle & ~WS_VISIBLE) != (m_dwEditStyle & ~WS_VISIBLE) || bRTL != m_bRTL) {
        // Everything the new window must keep is read before the old one is destroyed.
        PvScopedValue recreating(m_bRecreating, TRUE);
        const BOOL bModified = IsModified();
        const BOOL bReadOnly = (m_pWnd->GetStyle() & ES_READONLY) != 0;
        int nStart = 0, nEnd = 0;
        m_pWnd->GetSel(nStart, nEnd);
        CString sText;
        GetWindowTextOf(sText);
        CRect rect;
        m_pWnd->GetWindowRect(&rect);
        GetGridWnd()->ScreenToClient(&rect);
        const BOOL bFocus = ::GetFocus() == m_pWnd->GetSafeHwnd();
        const BOOL bVisible = m_pWnd->IsWindowVisible();
        CGXCurrentCellLock lock(*m_pGrid, TRUE);
        m_pWnd->DestroyWindow();
        // The new window is visible only if the old one was.
        CreateEditWindow(bVisible ? dwStyle : (dwStyle & ~WS_VISIBLE), rect);
        if (HasWindow()) {
            m_pWnd->SetRect(rectFormat);
            if (m_pFont) m_pWnd->SendMessage(WM_SETFONT, WPARAM(m_pFont->GetSafeHandle()), FALSE);
            // The text is restored under m_bReplacing, then selection, modify flag, read-only
            // state and limit, in that order after the text.
            PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(sText); });
            m_pWnd->SetSel(nStart, nEnd);
            m_pWnd->SetModify(bModified);
            m_pWnd->SetReadOnly(bReadOnly);
            m_pWnd->LimitText(m_nMaxLength);
            m_pWnd->Invalidate();
            if (bFocus) m_pWnd->SetFocus();
        }
    } else {
        // Same style: only the format rectangle is updated, without redrawing.
        m_pWnd->SetRectNP(rectFormat);
    }
}

// ---- Keys the grid passes before the control is active ----

void CGXEditControl::ScrollIntoViewOrRefresh()
{
    // ScrollToCell returns FALSE when it did not scroll, so the cell is refreshed instead.
    if (!m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
}

BOOL CGXEditControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    if (!HasWindow()) return FALSE;
    // Ctrl combinations go straight to the base.
    if (!IsKeyDown(VK_CONTROL)) {
        switch (nChar) {
        case VK_END:
        case VK_HOME:
            if (StartEditing()) {
                SetActive(TRUE);
                // End places the caret after the last character, counted in characters: "héllo"
                // gives 5, not 6.
                const int nPos = nChar == VK_END ? CharCount([&] {
                    CString s;
                    GetWindowTextOf(s);
                    return s;
                }())
                                                 : 0;
                m_pWnd->SetSel(nPos, nPos);
                UpdateEditStyle();
                ScrollIntoViewOrRefresh();
                return TRUE;
            }
            break;
        case VK_DELETE: {
            CGXGridParam* pParam = m_pGrid->GetParam();
            // Delete empties the cell only with no grid selection, a writable deletable cell, no
            // Shift and editing allowed to start.
            if (pParam && !pParam->HasSelection() && !IsCellReadOnly() && !IsKeyDown(VK_SHIFT) && CanDeleteCell() &&
                StartEditing()) {
                SetActive(TRUE);
                SetModified(TRUE);
                // Emptied through SetEditText, so validation and the modify notice apply.
                SetEditText("");
                UpdateEditStyle();
                ScrollIntoViewOrRefresh();
                return TRUE;
            }
            break;
        }
        default: break;
        }
    }
    return CGXStatic::OnKeyDown(nChar, nRepCnt, flags);
}

BOOL CGXEditControl::OnChar(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Control characters and DEL go to the base; others are passed on as UTF-8.
    if (nChar < 32 || nChar == 127) return CGXStatic::OnChar(nChar, nRepCnt, flags);
    return OnCharText(GXCodePointToUtf8(nChar), nRepCnt, flags);
}

BOOL CGXEditControl::OnCharText(LPCTSTR pszText, UINT, UINT)
{
    // A read-only cell returns FALSE, leaving the character to the grid.
    if (!HasWindow() || IsCellReadOnly()) return FALSE;
    const CString sText = pszText ? pszText : "";
    if (!m_bActive) {
        // Typing into a cell replaces its whole value.
        if ((m_nMaxLength && CharCount(sText) > m_nMaxLength) || !ValidateText(sText) || !StartEditing()) return TRUE;
        SetActive(TRUE);
        SetEditText(sText);
        // The caret goes after the typed text.
        const int nPos = CharCount(sText);
        m_pWnd->SetSel(nPos, nPos);
        Refresh();
        return TRUE;
    }
    // While active, the text as it would be after replacing the selection is checked, and a
    // refused result is swallowed.
    const CString sResult = TextWithSelectionReplaced(sText);
    if ((m_nMaxLength && CharCount(sResult) > m_nMaxLength) || !ValidateText(sResult)) return TRUE;
    PvScopedValue replacing(m_bReplacing, TRUE);
    ReplaceSelection(sText);
    return TRUE;
}

CString CGXEditControl::TextWithSelectionReplaced(LPCTSTR pszText)
{
    CString sText;
    GetWindowTextOf(sText);
    int nStart = 0, nEnd = 0;
    if (HasWindow()) m_pWnd->GetSel(nStart, nEnd);
    // The selection may run backwards.
    if (nEnd < nStart) std::swap(nStart, nEnd);
    // For "aéb" with characters 1 to 2 selected and "x" typed, the byte offsets 1 and 3 give
    // "axb".
    const int a = ByteOffsetOfChar(sText, nStart), b = ByteOffsetOfChar(sText, nEnd);
    return sText.Left(a) + (pszText ? pszText : "") + sText.Mid(b);
}

void CGXEditControl::ReplaceSelection(LPCTSTR pszText)
{
    // Inactive or windowless: the base handles it.
    if (!m_bActive || !HasWindow()) {
        CGXStatic::ReplaceSelection(pszText);
        return;
    }
    if (IsCellReadOnly()) return;
    SetModified(TRUE);
    // The replacement can be undone in the edit window.
    m_pWnd->ReplaceSel(pszText ? pszText : "", TRUE);
}

BOOL CGXEditControl::CanPasteText(LPCTSTR pszText) { return ValidateText(TextWithSelectionReplaced(pszText)); }

BOOL CGXEditControl::GetSelectionText(CString& sText)
{
    // Inactive: the whole value is returned, with FALSE.
    if (!m_bActive || !HasWindow()) {
        GetCellValueText(sText);
        return FALSE;
    }
    GetWindowTextOf(sText);
    int nStart = 0, nEnd = 0;
    m_pWnd->GetSel(nStart, nEnd);
    // An empty selection leaves the whole window text in sText and returns FALSE.
    if (nStart == nEnd) return FALSE;
    if (nEnd < nStart) std::swap(nStart, nEnd);
    const int a = ByteOffsetOfChar(sText, nStart), b = ByteOffsetOfChar(sText, nEnd);
    sText = sText.Mid(a, b - a);
    return TRUE;
}

// ---- Mouse ----

// The character under a point of the grid's client area, laid out as the cell draws its text
// (lines split at line breaks, each aligned in the inner rectangle); -1 off the text. Cells
// with soft-wrapped lines are laid out by their hard lines only.
int CGXEditControl::CharUnderPoint(ROWCOL nRow, ROWCOL nCol, CPoint point)
{
    CString sText;
    GetWindowTextOf(sText);
    if (sText.IsEmpty()) return -1;
    const CRect rectInner = ComputeInnerRect(nRow, nCol);
    // A point outside the inner rectangle hits nothing.
    if (!rectInner.PtInRect(point)) return -1;
    const CGXStyle& style = m_pGrid->GetCellStyleCached(nRow, nCol);
    CFont* pFont = m_pGrid->LookupFont(style.GetFont());
    CDC* pDC = m_pGrid->GetMeasureDC();
    if (!pDC) return -1;
    CDCStateGuard guard(pDC);
    guard.SelectFont(pFont);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // At least 1, so the line division below cannot divide by zero.
    const int nLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const DWORD nAlign = style.GetIncludeHorizontalAlignment() ? style.GetHorizontalAlignment() : 0;

    const char* p = sText;
    const int nLine = (point.y - rectInner.top) / nLineHeight;
    int nChar = 0;
    // Walks to the start of that line, counting each lead byte (line breaks included) as one
    // character.
    for (int i = 0; i < nLine && *p; ++p) {
        if (!PvIsUtf8Cont(*p)) ++nChar;
        if (*p == '\n') ++i;
    }
    int nHit = -1;
    // When the text has fewer lines than the point's line, p is at the end and no hit is found.
    if (*p || nLine == 0) {
        int nBytes = 0;
        while (p[nBytes] && p[nBytes] != '\n' && p[nBytes] != '\r') ++nBytes;
        const int nWidth = pDC->GetTextExtent(p, nBytes).cx;
        int x = rectInner.left;
        // Centred text starts half the free width in; right-aligned text ends at the right edge.
        if (nAlign == 1)
            x += (rectInner.Width() - nWidth) / 2;
        else if (nAlign == 2)
            x = rectInner.right - nWidth;
        // The caret goes before the character whose left half holds the point.
        for (int b = 0, prev = 0; point.x >= x && b < nBytes;) {
            // next is the byte after the current character, skipping its continuation bytes.
            int next = b + 1;
            while (next < nBytes && PvIsUtf8Cont(p[next])) ++next;
            // A character's right edge is the width of the line up to and including it.
            const int right = x + pDC->GetTextExtent(p, next).cx;
            if (point.x < right) {
                // A character spanning x+20 to x+30: a point at x+24 (48 < 50) hits before it, and
                // one at x+26 hits after it. Points past the line end or left of x give -1.
                nHit = nChar + (2 * point.x >= x + prev + right ? 1 : 0);  // nearer its right edge: after it
                break;
            }
            prev = right - x;
            b = next;
            ++nChar;
        }
    }
    // The font is restored before the measuring DC is released.
    guard.Restore();
    m_pGrid->ReleaseMeasureDC();
    return nHit;
}

BOOL CGXEditControl::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (HasWindow()) {
        const WORD w = ActivateFlags();
        // The character under the point is looked up only when text clicks may activate.
        const int nHit = (w & GX_ACTIVATE_ONTEXTCLICK) ? CharUnderPoint(nRow, nCol, point) : -1;
        if ((nHit >= 0 && (w & GX_ACTIVATE_ONTEXTCLICK)) || (w & GX_ACTIVATE_ONCLICK) || (w & GX_ACTIVATE_ONINIT)) {
            // The comma expression activates the cell only when editing may start.
            if (m_bActive || (StartEditing() && (SetActive(TRUE), true))) {
                // A click on text sets the caret there; any other activating click selects all.
                if (nHit >= 0)
                    m_pWnd->SetSel(nHit, nHit);
                else
                    m_pWnd->SetSel(0, -1);
            }
        }
        // An active cell whose window lacks focus is refreshed.
        if (m_bActive && ::GetFocus() != m_pWnd->GetSafeHwnd()) Refresh();
        // TRUE is returned whatever the base reports.
        CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXControl::OnLeftButtonUp(nRow, nCol, flags, point);
}

BOOL CGXEditControl::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A double click activates only an inactive cell whose flags allow it, and puts the caret at
    // the end.
    if (HasWindow() && !m_bActive && (ActivateFlags() & GX_ACTIVATE_ONDBLCLICK) && StartEditing()) {
        SetActive(TRUE);
        CString sText;
        GetWindowTextOf(sText);
        const int nPos = CharCount(sText);
        m_pWnd->SetSel(nPos, nPos);
        Refresh();
        CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

// ---- Text changes ----

BOOL CGXEditControl::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // Only EN_CHANGE from this control's own window, while bound, is handled here.
    if (HIWORD(wParam) != EN_CHANGE || !HasWindow() || HWND(lParam) != m_pWnd->GetSafeHwnd() || !m_bInit)
        return CGXStatic::HandleCommandMessage(wParam, lParam);
    NotifyModified();
    m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    // When floating changed, the next Draw only moves the window.
    if (m_pGrid->ResolveFloatCells(CGXCellRange(m_nRow, m_nCol), TRUE, FALSE, FALSE)) {
        m_bMoveOnly = TRUE;
    } else if (m_bAutoSize) {
        CGXCellRange span(m_nRow, m_nCol);
        m_pGrid->SpanOfCell(m_nRow, m_nCol, span);
        if (m_bWrapText)
            m_pGrid->ResizeRowHeightsToFit(span, GX_UPDATENOW, 0);
        else
            m_pGrid->ResizeColWidthsToFit(span, GX_UPDATENOW, 0);
        m_pWnd->LineScroll(255);
    }
    return TRUE;
}

// ---- Find and replace ----

int CGXEditControl::ReplaceAll(CString& sText, int nFrom, const CString& sFind, const CString& sReplace,
                               BOOL bMatchCase)
{
    // An empty search text changes nothing and counts 0.
    if (sFind.IsEmpty()) return 0;
    // The result grows as it needs: a cell of any length is stored whole.
    const int nFindChars = CharCount(sFind);
    const std::string_view find(sFind, size_t(sFind.GetLength()));
    const char* p = sText;
    const int n = sText.GetLength();
    auto nextChar = [&](int i) {
        ++i;
        while (i < n && PvIsUtf8Cont(p[i])) ++i;
        return i;
    };
    // nFrom is a byte offset; text before it is copied unchanged.
    CString sResult = sText.Left(nFrom);
    int nCount = 0, nCopied = nFrom;
    for (int i = nFrom; i < n;) {
        int j = i;
        // Near the end the candidate may be shorter, and then it cannot match.
        for (int k = 0; k < nFindChars && j < n; ++k) j = nextChar(j);
        const std::string_view candidate(p + i, size_t(j - i));
        const bool bMatch = bMatchCase ? candidate == find : PvCompareNoCase(candidate, find) == 0;
        if (!bMatch) {
            // No match: move on one character.
            i = nextChar(i);
            continue;
        }
        sResult += sText.Mid(nCopied, i - nCopied);
        sResult += sReplace;
        // Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba" and a count of 1.
        i = nCopied = j;
        ++nCount;
    }
    // With no match the text is left as it was.
    if (nCount) {
        sResult += sText.Mid(nCopied);
        sText = sResult;
    }
    return nCount;
}

BOOL CGXEditControl::ReplaceInCell(const void* pFindParams, ROWCOL nRow, ROWCOL nCol)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    if (!p) return FALSE;
    // An active bound cell is searched in its window text from the selection start; any other cell
    // in its display text.
    const BOOL bBoundActive = IsInitializedFor(nRow, nCol) && m_bActive && HasWindow();
    CString sText;
    int nFrom = 0;
    std::unique_ptr<CGXStyle> pComposed;
    const CGXStyle* pStyle = p->pStyle;
    if (bBoundActive) {
        GetWindowTextOf(sText);
        int nStart = 0, nEnd = 0;
        m_pWnd->GetSel(nStart, nEnd);
        nFrom = ByteOffsetOfChar(sText, std::min(nStart, nEnd));
    } else {
        // Without a style from the caller, one is composed and owned here for the call.
        if (!pStyle) {
            pComposed = std::make_unique<CGXStyle>();
            m_pGrid->ComposeCellStyle(nRow, nCol, *pComposed, TRUE);
            pStyle = pComposed.get();
        }
        GetDisplayText(sText, nRow, nCol, nullptr, *pStyle);
    }
    // No replacement: FALSE, and the cell is untouched.
    if (!ReplaceAll(sText, nFrom, p->strFind, p->strReplace, p->bMatchCase)) return FALSE;
    if (bBoundActive) {
        PvWithValue(m_bReplacing, TRUE, [&] { m_pWnd->SetWindowText(sText); });
        SetModified(TRUE);
        return TRUE;
    }
    // Only the value changes; the cell keeps the rest of its style.
    return m_pGrid->SetValueRange(CGXCellRange(nRow, nCol), sText, gxOverride, 0, GX_INVALIDATE);
}

BOOL CGXEditControl::FindInCell(const void* pFindParams, ROWCOL nRow, ROWCOL nCol, BOOL bCurrentPos, BOOL bSelect)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    // An empty search text never matches.
    if (!p || p->strFind.IsEmpty()) return FALSE;
    if (IsInitializedFor(nRow, nCol) && m_bActive && HasWindow()) {
        CString sText;
        GetWindowTextOf(sText);
        // Only the cell text is upper-cased; the search text is used as given.
        if (!p->bMatchCase) sText = UpperOf(sText);
        int nStart = 0, nEnd = 0;
        m_pWnd->GetSel(nStart, nEnd);
        // From the selection start, or one character past it when not searching at the current
        // position, so repeated finds move on.
        const int nFromChar = std::min(nStart, nEnd) + (bCurrentPos ? 0 : 1);
        const int j = sText.Find(p->strFind, ByteOffsetOfChar(sText, nFromChar));
        if (j < 0) return FALSE;
        if (bSelect) {
            m_pGrid->ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE);
            // The byte offset of the match is turned back into characters for the selection.
            const int a = CharCount(sText.Left(j));
            m_pWnd->SetSel(a, a + CharCount(p->strFind));
        }
        return TRUE;
    }
    // Any other cell is searched in its display text.
    return FindInDisplayText(pFindParams, nRow, nCol, bSelect);
}

// ---- Messages of the edit window ----

BOOL CGXEditControl::OnEditKeyDown(UINT nChar, UINT, UINT, LRESULT& result)
{
    result = 0;
    CGXGridCore* pGrid = m_pGrid;
    const MSG* pMsg = CWnd::GetCurrentMessage();
    // The repeat count and flags come from the current message when it is a key-down; otherwise 1.
    const LPARAM lParam = pMsg && pMsg->message == WM_KEYDOWN ? pMsg->lParam : 1;
    // Shift or Ctrl alone, or an inactive cell, is left to the edit.
    if (nChar == VK_SHIFT || nChar == VK_CONTROL || !m_bActive) return FALSE;
    if (m_bInit) pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    auto toGrid = [&] { return pGrid->ProcessKeyMessage(WM_KEYDOWN, nChar, lParam, GX_KEY_FROMCONTROL); };
    // Ctrl combinations go to the grid.
    if (IsKeyDown(VK_CONTROL)) return toGrid();

    CString sText;
    GetWindowTextOf(sText);
    const int nLen = CharCount(sText);
    int nStart = 0, nEnd = 0;
    m_pWnd->GetSel(nStart, nEnd);
    const BOOL bRTL = m_bRTL;
    BOOL bEdit = TRUE;
    // bEdit TRUE leaves the key to the edit; FALSE sends it to the grid.
    switch (nChar) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT: bEdit = FALSE; break;
    case VK_RETURN: bEdit = (m_pWnd->GetStyle() & ES_WANTRETURN) != 0; break;
    // Left stays in the edit while the selection ends after the start; with the caret at 0, the
    // grid gets it. RTL swaps Left and Right.
    case VK_LEFT: bEdit = bRTL ? nStart < nLen : nEnd > 0; break;
    case VK_RIGHT: bEdit = bRTL ? nEnd > 0 : nStart < nLen; break;
    // Up and Down stay in the edit except on the first or last line.
    case VK_UP: bEdit = m_pWnd->LineFromChar(nStart) != 0; break;
    case VK_DOWN: bEdit = m_pWnd->LineFromChar(nEnd) + 1 < m_pWnd->GetLineCount(); break;
    case VK_INSERT:
        // Shift+Insert pastes.
        if (IsKeyDown(VK_SHIFT)) {
            PasteFromKey();
            return TRUE;
        }
        break;
    case VK_DELETE:
        // Cutting puts text on the clipboard; CopyText empties it only when it does.
        if (IsKeyDown(VK_SHIFT) && nStart != nEnd) {
            CutText();
            return TRUE;
        }
        break;
    default:
        // Function keys go to the grid.
        if (nChar >= VK_F1 && nChar <= VK_F24) bEdit = FALSE;
        break;
    }
    if (bEdit) return FALSE;
    // TRUE whatever the grid does with the key.
    toGrid();
    return TRUE;
}

BOOL CGXEditControl::OnEditChar(UINT nChar, UINT nRepCnt, UINT, LRESULT& result)
{
    result = 0;
    // Pending text from an earlier character never carries over.
    m_strPendingText.Empty();
    const BOOL bReadOnlyWnd = HasWindow() && (m_pWnd->GetStyle() & ES_READONLY);
    // Characters are swallowed unless the cell is bound, active and writable. A zero repeat count
    // is swallowed except for backspace (8).
    if (!m_bInit || !m_bActive || IsCellReadOnly() || bReadOnlyWnd || (nChar != 8 && nRepCnt == 0))
        return TRUE;  // swallowed

    if (IsKeyDown(VK_CONTROL)) {
        switch (nChar) {
        case GX_CHAR_COPY: CopyText(); return TRUE;
        case GX_CHAR_PASTE: PasteFromKey(); return TRUE;
        case GX_CHAR_CUT: CutText(); return TRUE;
        // Ctrl with 13 or 10 inserts a line break: 13 only when the window wants Return, 10 only
        // in wrapping cells.
        case 13:
            if (!(m_pWnd->GetStyle() & ES_WANTRETURN)) return TRUE;
            m_strPendingText = "\r\n";
            break;
        case 10:
            if (!m_bWrapText) return TRUE;
            m_strPendingText = "\r\n";
            break;
        // Other Ctrl characters pass to the edit and then the grid.
        default: return FALSE;  // passes
        }
    } else if (nChar == 13) {
        if (!(m_pWnd->GetStyle() & ES_WANTRETURN)) return TRUE;
        m_strPendingText = "\r\n";
    } else if (nChar < 32) {
        // Other control characters, such as backspace, pass on.
        return FALSE;  // passes
    } else if (nChar <= 0xFF && nChar >= 0x80) {
        CString sText;
        // Bytes 0x80–0xFF are collected through m_strPendingLead; TRUE with an empty text means
        // more bytes are awaited.
        if (GXCollectCharMessage(m_strPendingLead, nChar, sText) && sText.IsEmpty())
            return TRUE;  // a lead byte waits for its trail byte
        m_strPendingText = sText.IsEmpty() ? GXCodePointToUtf8(nChar) : sText;
    } else {
        m_strPendingText = GXCodePointToUtf8(nChar);
    }

    const CString sResult = TextWithSelectionReplaced(m_strPendingText);
    // The limit is the cell's maximum length, else the window's own limit.
    const UINT nLimit = m_nMaxLength ? m_nMaxLength : m_pWnd->GetLimitText();
    if ((nLimit && UINT(CharCount(sResult)) > nLimit) || !ValidateText(sResult)) {
        // A refused text is handed to SetRefusedText and nothing is inserted.
        SetRefusedText(m_strPendingText);
        m_strPendingText.Empty();
        return TRUE;
    }
    PvWithValue(m_bReplacing, TRUE, [&] { ReplaceSelection(m_strPendingText); });
    m_strPendingText.Empty();
    return TRUE;
}

BOOL CGXEditControl::OnEditWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GETDLGCODE:
        // The edit also asks for arrows, tabs and characters, so dialog navigation does not take
        // them.
        result = m_pWnd->DefaultProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        return TRUE;
    case WM_KEYDOWN: return OnEditKeyDown(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)), result);
    case WM_CHAR:
        if (OnEditChar(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)), result)) return TRUE;
        // Passed: the edit's own processing, then the grid's.
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        // Both the edit's result and the grid's processing apply; the message counts as handled.
        m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    case WM_SHOWWINDOW:
        // On show the style is recomputed; FALSE lets the edit's own processing run too.
        if (wParam) UpdateEditStyle();
        return FALSE;
    case WM_SETFOCUS:
        // Focus changes run the edit's default processing first.
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        UpdateEditStyle();
        return TRUE;
    case WM_KILLFOCUS:
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        NotifyGridKillFocus(CWnd::FromHandle(HWND(wParam)));
        return TRUE;
    case WM_KEYUP:
        // The grid gets key-up first; only when it does not handle it does the edit run, and the
        // style is recomputed except after Shift, End, Home, Up or Down.
        if (m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL)) return TRUE;
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        if (wParam != VK_SHIFT && wParam != VK_END && wParam != VK_HOME && wParam != VK_UP && wParam != VK_DOWN)
            UpdateEditStyle();
        return TRUE;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    // System keys go to the grid; a FALSE result lets the edit process them.
    case WM_SYSCHAR: return m_pGrid->ProcessKeyMessage(message, wParam, lParam, GX_KEY_FROMCONTROL);
    // The edit's context menu is suppressed.
    case WM_CONTEXTMENU: return TRUE;
    case WM_IME_STARTCOMPOSITION:
    // The flag follows composition start and end; FALSE lets the edit process both messages.
    case WM_IME_ENDCOMPOSITION: s_bImeComposition = message == WM_IME_STARTCOMPOSITION; return FALSE;
    default: return FALSE;
    }
}

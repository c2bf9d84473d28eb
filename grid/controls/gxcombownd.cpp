/*
 * A grid cell control that draws its value as static text and, for the active current cell, lays a
 * real combo box window over the cell. CGXComboWndPart subclasses the combo and CGXComboEditPart
 * its edit child. Both send key-downs and focus loss back to CGXComboBoxWnd, which decides which
 * keys go to the grid and when the grid hears that focus has left. InitForCell binds the control
 * to a cell, fills the list and loads the stored value. Draw sizes, places and shows the window
 * only while the bound cell is current and active. A value is stored as entry text or, when
 * m_nIndexBase is not -1, as a list index offset by that base; the conversions are in
 * SetCellValue, GetEditText, GetDisplayText and ConvertDisplayText.
 */
#include "grid/controls/gxcombownd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "grid/controls/gxedit.h"
#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstyle.h"
#include "platform/base/scopedvalue.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

// Descriptor naming this control class and linking it to CGXStatic's descriptor as its base.
const CGXControlClass CGXComboBoxWnd::classCGXComboBoxWnd = {"CGXComboBoxWnd", &CGXStatic::classCGXStatic};

namespace {

// GetKeyState sets the high bit while the key is held down.
BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Window positions count characters; texts are UTF-8.
int CharCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// CString's Find, Left and Mid count bytes, so character positions from the window are turned into
// byte offsets first.
int ByteOffsetOfChar(const CString& s, int nChar) { return PvUtf8ByteOffset(s, nChar); }

// Used for case-insensitive find. Only the cell text is upper-cased here; the search string is
// used as given.
CString UpperOf(const CString& s) { return CString(PvUpperCase(std::string_view(s, size_t(s.GetLength()))).c_str()); }

// Decimal text of an index, e.g. 3 gives "3"; 16 bytes hold any int with its sign.
CString IndexText(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// A whole number, or FALSE.
BOOL ParseNumber(const CString& s, int& n)
{
    // Empty text is not a number.
    if (s.IsEmpty()) return FALSE;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // Any trailing character rejects the text: "12" gives 12, but "12a" fails. strtol skips
    // leading white space, so " 12" is accepted.
    if (!end || *end) return FALSE;
    n = int(v);
    return TRUE;
}

// The library copies the system combo box class as "GXCOMBOBOX"; where the standard controls
// were not registered when it started, the copy is made here on first use.
void EnsureComboClass()
{
    // If the class already exists in the application instance, nothing more is done. Otherwise the
    // system combo class is copied under this instance and marked global. If even the system class
    // cannot be found, nothing is registered, and CreateControl's CreateEx then fails.
    WNDCLASS wc{};
    const HINSTANCE hInstance = AfxGetInstanceHandle();
    if (GetClassInfo(hInstance, GX_COMBOBOXCLASS, &wc)) return;
    PvRegisterStandardControls();
    if (!GetClassInfo(nullptr, WC_COMBOBOX, &wc)) return;
    wc.style |= CS_GLOBALCLASS;
    wc.hInstance = hInstance;
    wc.lpszClassName = GX_COMBOBOXCLASS;
    RegisterClass(&wc);
}

}  // namespace

// ---- The windows ----

LRESULT CGXComboEditPart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a bound control, every message goes straight to the edit's default handling.
    if (m_pControl) {
        switch (message) {
        case WM_KEYDOWN:
            // A key that FilterKeyDown takes (sent to the grid or handled) never reaches the edit.
            if (m_pControl->FilterKeyDown(UINT(wParam), lParam)) return 0;
            break;
        case WM_KILLFOCUS: {
            // Default kill-focus handling runs first. Only then does the control decide, from the
            // new focus window, whether focus really left the combo.
            const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
            m_pControl->OnEditPartKillFocus(HWND(wParam));
            return r;
        }
        case WM_GETDLGCODE:
            // Asking for arrows, tab and characters stops dialog-style navigation from taking
            // these keys before FilterKeyDown sees them.
            return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        default: break;
        }
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

LRESULT CGXComboWndPart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The control gets first say. When OnWindowMessage returns TRUE, its result is returned and
    // the combo's default handling is skipped.
    if (m_pControl && m_pControl->OnWindowMessage(message, wParam, lParam, result)) return result;
    return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CGXComboWndPart::PreTranslateMessage(MSG* pMsg)
{
    // Key-downs for the combo or any of its children are filtered before they are translated and
    // dispatched.
    if (m_pControl && pMsg && pMsg->message == WM_KEYDOWN && GetSafeHwnd() &&
        (pMsg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), pMsg->hwnd)) &&
        m_pControl->FilterKeyDown(UINT(pMsg->wParam), pMsg->lParam))
        return TRUE;
    return CComboBox::PreTranslateMessage(pMsg);
}

// Owner-draw requests from the window are drawn by the control, so the window and
// DrawOwnerDrawnCell share one drawing routine.
void CGXComboWndPart::DrawItem(LPDRAWITEMSTRUCT p)
{
    if (m_pControl) m_pControl->DrawItem(p);
}

void CGXComboWndPart::MeasureItem(LPMEASUREITEMSTRUCT p)
{
    if (m_pControl) m_pControl->MeasureItem(p);
}

// ---- Construction ----

CGXComboBoxWnd::CGXComboBoxWnd(CGXGridCore* pGrid)
    : CGXStatic(pGrid), m_nButtonMargin(IsNewLook() ? 3 : 2), m_rgbHighlightText(::GetSysColor(COLOR_HIGHLIGHTTEXT))
{
    // The drop button is a child object of the cell control. Its rectangle is set by
    // LayoutChildren and emptied by Draw while the window is shown.
    m_pButton = new CGXComboBoxWndButton(this);
    AddChildObject(m_pButton);
}

CGXComboBoxWnd::~CGXComboBoxWnd()
{
    // Destroying the combo also destroys its edit child. Only after that is the object that
    // subclassed the edit released.
    if (HasWindow()) m_pWnd->DestroyWindow();
    m_pEditPart.reset();
}

BOOL CGXComboBoxWnd::IsNewLook() { return GXGetLibraryState().m_bNewLook != 0; }

BOOL CGXComboBoxWnd::CreateControl(DWORD dwStyle, UINT nID)
{
    // Style and ID are stored before the early return, so InitForCell can recreate the window from
    // them later. Owner-drawn combos are excluded from find and replace.
    m_dwStyle = dwStyle;
    m_nID = nID;
    m_bFindable = !IsOwnerDrawn();
    if (HasWindow()) return TRUE;
    EnsureComboClass();
    CWnd* pGridWnd = GetGridWnd();
    if (!pGridWnd || !pGridWnd->GetSafeHwnd()) return FALSE;
    if (!m_pWnd) m_pWnd = std::make_unique<CGXComboWndPart>(this);
    // The window starts hidden and zero-sized; Draw later moves, sizes and shows it.
    if (!m_pWnd->CreateEx(0, GX_COMBOBOXCLASS, "", (dwStyle & ~WS_VISIBLE) | WS_CHILD, CRect(0, 0, 0, 0), pGridWnd,
                          nID))
        return FALSE;
    // Only a combo with an edit field has a child window. A drop-down list has none, so no edit
    // part is made for it and its key-downs reach FilterKeyDown through OnWindowMessage.
    if (HWND hEdit = ::GetWindow(m_pWnd->GetSafeHwnd(), GW_CHILD)) {
        m_pEditPart = MakeEditPart();
        m_pEditPart->SubclassWindow(hEdit);
    }
    return TRUE;
}

// Reports FALSE when there is no window.
BOOL CGXComboBoxWnd::IsListOpen() const { return HasWindow() && m_pWnd->GetDroppedState(); }

HWND CGXComboBoxWnd::GetListWnd() const
{
    if (!HasWindow()) return nullptr;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // Yields the combo's list window, or null when there is no window or the query fails. Focus
    // handlers use it to tell a move into the combo's own list from a real loss of focus.
    return GetComboBoxInfo(m_pWnd->GetSafeHwnd(), &info) ? info.hwndList : nullptr;
}

// ---- Binding and activity ----

void CGXComboBoxWnd::SetActive(BOOL bActive) { SetActiveWithWindow(m_bActive, bActive, HasWindow()); }

// An already active control succeeds at once. Otherwise StartEditing must agree. The result reads
// m_bActive again rather than assuming that SetActive set it.
BOOL CGXComboBoxWnd::EnsureActive()
{
    if (m_bActive) return TRUE;
    if (!StartEditing()) return FALSE;
    SetActive(TRUE);
    return m_bActive;
}

// The list is rebuilt from the cell style's choice list. When the style has none, the empty text
// leaves the list empty.
void CGXComboBoxWnd::FillFromChoiceList()
{
    m_pWnd->ResetContent();
    CGXChoiceListReader lines(GetCellStyle().GetIncludeChoiceList() ? LPCTSTR(GetCellStyle().GetChoiceList()) : "");
    CString sLine;
    while (lines.Next(sLine)) m_pWnd->AddString(sLine);
}

void CGXComboBoxWnd::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // Zero marks the text height as not yet measured, so it is measured again in the new cell's
    // font.
    m_nTextHeight = 0;
    // Recreates a window that is missing, using the style and ID stored by CreateControl.
    if (!HasWindow()) CreateControl(m_dwStyle, m_nID);
    // A window still up belongs to the cell bound before (or to an edit now cancelled).
    Hide();
    CGXStatic::InitForCell(nRow, nCol);
    // Start 0 and end -1 select the whole text once the window is shown.
    m_nSelStart = 0;
    m_nSelEnd = -1;
    SetActive(FALSE);
    if (HasWindow()) {
        if (m_bUseChoiceList) FillFromChoiceList();
        // A null text loads the cell's stored value. The text and selection are then saved, so
        // HandleCommandMessage can put them back if the cell is read-only.
        SetCellValue(nullptr);
        m_strSavedText = GetWindowTextOf();
        m_nSavedSel = m_pWnd->GetCurSel();
    }
    // Cells whose activation flags include GX_ACTIVATE_ONINIT become active as soon as they are
    // bound.
    if ((ActivateFlags() & GX_ACTIVATE_ONINIT) && StartEditing()) SetActive(TRUE);
    SetModified(FALSE);
    if (!m_bActive) m_pButton->Refresh();
}

BOOL CGXComboBoxWnd::CommitValue()
{
    // On a read-only cell nothing is stored. Rebinding the cell throws away whatever the window
    // holds, and the commit still reports success.
    if (m_bInit && IsCellReadOnly()) {
        InitForCell(m_nRow, m_nCol);
        SetModified(FALSE);
        Refresh();
        return TRUE;
    }
    return StoreEditTextAsValue();
}

void CGXComboBoxWnd::Hide()
{
    // Does nothing when the window is already hidden.
    if (!HasWindow() || !m_pWnd->IsWindowVisible()) return;
    WithFocusChangesIgnored([&] {
        if (IsListOpen()) m_pWnd->ShowDropDown(FALSE);
        const HWND hFocus = ::GetFocus();
        const HWND hCombo = m_pWnd->GetSafeHwnd();
        ::HideCaret(hFocus == hCombo || ::IsChild(hCombo, hFocus) ? hFocus : hCombo);
        m_pWnd->ShowWindow(SW_HIDE);
        // Focus held inside the combo returns to the grid window, so keyboard input is not left in
        // a hidden window.
        if (hFocus && (hFocus == hCombo || ::IsChild(hCombo, hFocus)))
            if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->SetFocus();
    });
}

// ---- Geometry ----

CRect CGXComboBoxWnd::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    // Room for the button is taken from the right unless the window itself is shown here. A
    // non-current cell keeps its full width only when the button appears in the current cell alone
    // and is not always shown.
    CRect rect = CGXStatic::ComputeInnerRect(nRow, nCol, pRect, pStyle);
    const BOOL bCurrent = m_pGrid->IsCurrentCellAt(nRow, nCol);
    const BOOL bActiveHere = bCurrent && m_bActive && IsInitializedFor(nRow, nCol);
    if (bCurrent ? !bActiveHere : (!m_bButtonInCurrentCellOnly || m_bShowButtonAlways)) rect.right -= kButtonWidth;
    // The 2-pixel left margin applies only while static text is drawn, not under the active
    // window.
    if (!bActiveHere) rect.left += 2;
    return rect;
}

CSize CGXComboBoxWnd::AddBorderToSize(CSize size, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    size = CGXStatic::AddBorderToSize(size, nRow, nCol, style);
    // Adds 19 pixels of width for the drop button.
    size.cx += 19;
    return size;
}

CSize CGXComboBoxWnd::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL bVert)
{
    // An owner-drawn combo asks for no size of its own.
    if (IsOwnerDrawn()) return CSize(0, 0);
    CSize size = CGXStatic::ComputeContentSize(pDC, nRow, nCol, style, bVert);
    if (!pDC) return size;
    CDCStateGuard guard(pDC);
    guard.SelectFont(m_pGrid->LookupFont(style.GetFont()));
    CSize extra(0, 0);
    if (bVert) {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // One text line plus 2 pixels, plus a margin above and below when full-height selection is
        // on.
        extra.cy = tm.tmExternalLeading + tm.tmHeight + 2 + (m_bFullHeightSelection ? 2 * m_nButtonMargin : 0);
    } else if (style.GetIncludeChoiceList()) {
        CGXChoiceListReader lines(style.GetChoiceList());
        const char* p = nullptr;
        // The width needed is that of the widest choice-list entry. Border and button are added
        // below, and the larger of this and the static-text size is returned.
        for (int n = 0; lines.Next(p, n);) extra.cx = std::max<int>(extra.cx, pDC->GetTextExtent(p, n).cx);
    }
    extra = AddBorderToSize(extra, nRow, nCol, style);
    return CSize(std::max(size.cx, extra.cx), std::max(size.cy, extra.cy));
}

void CGXComboBoxWnd::MeasureTextHeight(const CGXStyle& style)
{
    CDC* pDC = m_pGrid->GetMeasureDC();
    if (!pDC) return;
    {
        CDCStateGuard guard(pDC);
        guard.SelectFont(m_pGrid->LookupFont(style.GetFont()));
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // At least 1, so zero always means "not measured".
        m_nTextHeight = std::max<int>(1, tm.tmHeight);
    }
    // The DC state is restored when the scoped guard ends, before the DC is released.
    m_pGrid->ReleaseMeasureDC();
}

CRect CGXComboBoxWnd::FitField(const CRect& rect, const CGXStyle& style)
{
    CRect field = rect;
    // Without m_bFitButtonHeight, the field fills the whole rectangle.
    if (!m_bFitButtonHeight) return field;
    if (m_nTextHeight == 0) MeasureTextHeight(style);
    // The field is the text height plus 2, capped at the rectangle's height. For example, a
    // 30-pixel rectangle with 16-pixel text gives an 18-pixel field. Centred, that field starts 6
    // pixels lower.
    const int h = std::min(m_nTextHeight + 2, rect.Height());
    const DWORD nVert = style.GetIncludeVerticalAlignment() ? style.GetVerticalAlignment() : 0;
    // An alignment value of 1 centres the field and 2 puts it at the bottom. Any other value keeps
    // it at the top.
    if (nVert == 1)
        field.top += (rect.Height() - h) / 2;
    else if (nVert == 2)
        field.top = rect.bottom - h;
    field.bottom = field.top + h;
    return field;
}

void CGXComboBoxWnd::LayoutChildren(CDC*, const CRect& rect, const CGXStyle* pStyle)
{
    // The button: at the right, a pixel off the cell's edge.
    CRect button(std::max<int>(rect.left + 1, rect.right - kButtonWidth - 1), rect.top, rect.right - 1,
                 rect.bottom - 1);
    const CGXStyle* pUse = pStyle;
    // Without a style given, the bound cell's style is used. Without either, the button keeps the
    // full height.
    if (!pUse && m_bInit) pUse = &GetCellStyle();
    // Requiring the rectangle's centre to lie in the current cell's spanned area limits the
    // current-cell layout to drawing of that cell.
    const BOOL bCurrent = m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol) &&
                          m_pGrid->SpannedCellToRect(m_nRow, m_nCol).PtInRect(rect.CenterPoint());
    // The button is fitted to the text height only where it is actually shown: the current cell,
    // or any cell when it is always shown.
    if (pUse && (bCurrent || m_bShowButtonAlways) && m_bFitButtonHeight) {
        if (m_nTextHeight == 0) MeasureTextHeight(*pUse);
        CGXComboBoxButton::FitToText(button, rect, m_nTextHeight, m_nButtonMargin, *pUse);
    }
    m_pButton->SetRect(button);
}

// ---- Drawing ----

void CGXComboBoxWnd::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                          const CGXStyle* pStandardStyle)
{
    if (!pDC) return;
    // The window is used only for the bound, active current cell, and never when printing.
    const BOOL bActiveHere = IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && !m_pGrid->IsPrinting() &&
                             m_pGrid->IsCurrentCellAt(nRow, nCol);
    if (!bActiveHere) {
        // An owner-drawn combo draws its selected item through DrawItem instead of as text.
        if (IsOwnerDrawn() && HasWindow())
            DrawOwnerDrawnCell(pDC, rect, nRow, nCol, style, pStandardStyle);
        else
            CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }

    // 1. The selection is kept across the window's move; the button is the window's own now.
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // The combo's own button takes over from the child button, so the child's rectangle is
    // emptied.
    m_pButton->SetRect(CRect(0, 0, 0, 0));
    const BOOL bOpen = IsListOpen();
    // The window is hidden during the move only while the list is closed, so an open list is not
    // shut by the redraw.
    if (!bOpen) {
        CGXCurrentCellLock lock(*m_pGrid, TRUE);
        m_pWnd->ShowWindow(SW_HIDE);
    }

    // 2. The window font and the background colour of the cell.
    const CGXStyle* pFontStyle = &style;
    // Falls back to the standard style's font when the cell style sets none.
    if (!style.GetIncludeFont() && pStandardStyle && pStandardStyle->GetIncludeFont()) pFontStyle = pStandardStyle;
    CFont* pFont = m_pGrid->LookupFont(pFontStyle->GetFont());
    // Saved for WM_ERASEBKGND in OnWindowMessage.
    m_rgbBack = style.GetInterior().ResolveBrushColor();

    // 3. Background, inner rectangle, the font's height.
    Draw3dBackground(pDC, rect, style, TRUE);
    CRect inner = ComputeInnerRect(nRow, nCol, &rect, &style);
    // Measured on every draw, since the font can change between cells.
    MeasureTextHeight(*pFontStyle);

    // 4. Colour and font into the window.
    if (pFont) m_pWnd->SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), FALSE);

    // 5.-6. The selection field.
    CRect field = FitField(inner, style);
    int nFieldHeight = field.Height();
    // In the new look, or when the field is shorter than text plus two margins, the field is
    // adjusted. Full-height selection shrinks the item height: a 20-pixel field with margin 3
    // gives 14. Otherwise the field grows by one margin above and one below.
    if (IsNewLook() || nFieldHeight < m_nTextHeight + 2 * m_nButtonMargin) {
        if (m_bFullHeightSelection)
            nFieldHeight = std::max(1, field.Height() - 2 * m_nButtonMargin);
        else
            field.InflateRect(0, m_nButtonMargin);
    }

    // 7. Room below for the list's lines; the field's height into the window. The entries keep
    // the list's own line height, as every other combo list of the grid does: the room is
    // counted in those lines.
    const int nLines = std::max(1, std::min(m_pWnd->GetCount(), int(kMaxListLines)));
    // Item -1 is the selection field. In the old look, one more margin is added to its height.
    m_pWnd->SetItemHeight(-1, UINT(std::max(1, IsNewLook() ? nFieldHeight : nFieldHeight + m_nButtonMargin)));
    // The list line height: computed for owner-drawn combos, otherwise taken from entry 0.
    const int nLine = IsOwnerDrawn() ? m_nTextHeight + 2 * m_nButtonMargin + 2 : std::max(1, m_pWnd->GetItemHeight(0));
    CRect rectWnd = field;
    // A combo's window height includes its dropped list. Room is made for up to kMaxListLines
    // lines, and for at least one line when the list is empty. For example, 3 entries of 16 pixels
    // add 48 pixels.
    rectWnd.bottom += nLines * nLine;
    // Moved without repainting; the window is invalidated and updated in step 9.
    m_pWnd->MoveWindow(rectWnd, FALSE);
    SetActive(TRUE);

    // 8. The focus follows into the window; the style's length limit.
    CWnd* pGridWnd = GetGridWnd();
    // Focus is moved only when the grid window holds it, so focus elsewhere is not taken away.
    if (pGridWnd && ::GetFocus() == pGridWnd->GetSafeHwnd()) WithFocusChangesIgnored([&] { m_pWnd->SetFocus(); });
    // Only an editable combo takes a length limit; a drop-down list has no edit field to limit.
    if (style.GetIncludeMaxLength() && style.GetMaxLength() > 0 && !IsDropDownList())
        m_pWnd->LimitText(int(style.GetMaxLength()));

    // 9. The selection back, shown, painted.
    SetSel(nStart, nEnd);
    // SW_SHOWNA shows the window without activating it.
    if (!m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_SHOWNA);
    m_pWnd->Invalidate();
    m_pWnd->UpdateWindow();
    // Calls CGXControl::Draw directly, bypassing CGXStatic::Draw, for the remaining drawing.
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

void CGXComboBoxWnd::DrawOwnerDrawnCell(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                                        const CGXStyle* pStandardStyle)
{
    Draw3dBackground(pDC, rect, style);
    CRect inner = FitField(ComputeInnerRect(nRow, nCol, &rect, &style), style);
    int nIndex = 0;
    // The value is read as a list index. It stays 0 when the value is missing or not a whole
    // number.
    if (style.GetIncludeValue()) ParseNumber(style.GetValue(), nIndex);
    const BOOL bOwnFrame = style.GetIncludeDraw3dFrame() && style.GetDraw3dFrame() != gxFrameNone;
    // A thin frame is drawn, and the content shrunk by 2 pixels, only on screen, when the style
    // sets no 3D frame of its own and m_bFrame3d is on.
    if (!m_pGrid->IsPrinting() && !bOwnFrame && m_bFrame3d) {
        GetDrawingAndFormatting()->Draw3dFrame(pDC, inner.left, inner.top, inner.right, inner.bottom, 1, RGB(0, 0, 0),
                                               RGB(255, 255, 255));
        inner.DeflateRect(2, 2);
    }
    // The request is built as the window would build it for a selected item, so DrawItem draws
    // cells and list entries alike.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = m_nID;
    dis.itemID = UINT(nIndex);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_SELECTED;
    dis.hwndItem = m_pWnd->GetSafeHwnd();
    dis.hDC = pDC->GetSafeHdc();
    dis.rcItem = inner;
    dis.itemData = ULONG_PTR(m_pWnd->GetItemData(nIndex));
    DrawItem(&dis);
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

// ---- Texts and values ----

void CGXComboBoxWnd::GetSel(int& nStart, int& nEnd)
{
    // A drop-down list has no edit selection, so the cached pair is returned. The same happens
    // when there is no window.
    if (IsDropDownList() || !HasWindow()) {
        nStart = m_nSelStart;
        nEnd = m_nSelEnd;
        return;
    }
    const DWORD dw = m_pWnd->GetEditSel();
    // The casts to short turn a 0xFFFF half back into -1.
    nStart = int(short(LOWORD(dw)));
    nEnd = int(short(HIWORD(dw)));
}

void CGXComboBoxWnd::SetSel(int nStart, int nEnd)
{
    // Always cached, so the selection survives for drop-down lists and while the window is
    // missing.
    m_nSelStart = nStart;
    m_nSelEnd = nEnd;
    if (!IsDropDownList() && HasWindow()) m_pWnd->SetEditSel(nStart, nEnd);
}

CString CGXComboBoxWnd::GetWindowTextOf()
{
    CString s;
    if (HasWindow()) m_pWnd->GetWindowText(s);
    return s;
}

BOOL CGXComboBoxWnd::GetCellValueText(CString& sText)
{
    sText.Empty();
    if (!m_bInit || !HasWindow()) return CGXStatic::GetCellValueText(sText);
    // For an editable combo, non-empty window text wins.
    if (!IsDropDownList()) {
        sText = GetWindowTextOf();
        if (!sText.IsEmpty()) return TRUE;
    }
    // Otherwise the selected entry's text is used; with no selection the result is empty, yet
    // still TRUE.
    const int nSel = m_pWnd->GetCurSel();
    if (nSel >= 0) m_pWnd->GetLBText(nSel, sText);
    return TRUE;
}

BOOL CGXComboBoxWnd::GetEditText(CString& sText)
{
    if (!m_bInit || !HasWindow()) return CGXStatic::GetEditText(sText);
    // Base -1 means values are stored as text.
    if (m_nIndexBase == -1) return GetCellValueText(sText);
    const int nSel = m_pWnd->GetCurSel();
    // The selected position plus the base, e.g. entry 2 with base 1 gives "3". With nothing
    // selected the text is empty.
    sText = nSel >= 0 ? IndexText(nSel + m_nIndexBase) : CString();
    return TRUE;
}

void CGXComboBoxWnd::SetEditText(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    SetActive(TRUE);
    const CString sText = pszText ? pszText : "";
    // Text rejected by ValidateText leaves the window untouched and the cell unmodified.
    if (!ValidateText(sText)) return;
    if (IsDropDownList())
        m_pWnd->SetCurSel(sText.IsEmpty() ? -1 : m_pWnd->FindString(-1, sText));
    else
        m_pWnd->SetWindowText(sText);
    SetModified(TRUE);
    NotifyModified();
}

void CGXComboBoxWnd::SetCellValue(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    // A null text loads the value stored in the cell.
    const CString sText = pszText ? CString(pszText) : m_pGrid->StoredCellValueText(m_nRow, m_nCol);
    int nSel = -1;
    if (m_nIndexBase == -1) {
        // Text mode selects the first entry beginning with the text, ignoring case; empty text
        // selects nothing.
        if (!sText.IsEmpty()) nSel = m_pWnd->FindString(-1, sText);
    } else {
        int n = 0;
        // Index mode checks the range. For example, base 1 with value "3" and 5 entries selects
        // entry 2, while "0" or "6" selects nothing.
        if (ParseNumber(sText, n) && n - m_nIndexBase >= 0 && n - m_nIndexBase < m_pWnd->GetCount())
            nSel = n - m_nIndexBase;
    }
    m_pWnd->SetCurSel(nSel);
    // An editable combo with no matching entry still shows the text, fully selected.
    if (nSel < 0 && !IsDropDownList()) {
        m_pWnd->SetWindowText(sText);
        m_pWnd->SetEditSel(0, -1);
    }
}

BOOL CGXComboBoxWnd::GetDisplayText(CString& sResult, ROWCOL nRow, ROWCOL nCol, LPCTSTR pszValue, const CGXStyle& style)
{
    // Only index-stored choice lists with a value are translated here; every other case shows the
    // value as the base class does.
    if (m_nIndexBase == -1 || !m_bStoreIndex || !m_bUseChoiceList || !(pszValue || style.GetIncludeValue()))
        return CGXStatic::GetDisplayText(sResult, nRow, nCol, pszValue, style);
    const CString sValue = pszValue ? CString(pszValue) : style.GetValue();
    sResult.Empty();
    int n = 0;
    // An empty value, non-numeric text or a missing choice list shows as empty text.
    if (sValue.IsEmpty() || !ParseNumber(sValue, n) || !style.GetIncludeChoiceList()) return TRUE;
    // The stored number minus the base gives the entry, e.g. value 2 with base 1 shows entry 1. A
    // stored -1 is passed on unchanged.
    GetChoiceListItem(sResult, style.GetChoiceList(), n == -1 ? -1 : n - m_nIndexBase);
    return TRUE;
}

BOOL CGXComboBoxWnd::StoreDisplayText(ROWCOL nRow, ROWCOL nCol, LPCTSTR pszText, UINT flags, const CGXStyle* pStyle)
{
    // A drop-down list has no empty entry to take.
    if (IsDropDownList() && (!pszText || !*pszText)) return FALSE;
    return CGXStatic::StoreDisplayText(nRow, nCol, pszText, flags, pStyle);
}

BOOL CGXComboBoxWnd::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    // Text is converted only for choice lists that store an index or use a base; otherwise it is
    // kept as typed.
    if (!m_bUseChoiceList || (m_nIndexBase == -1 && !m_bStoreIndex) || !style.GetIncludeChoiceList()) return TRUE;
    CString sEntry;
    const int i = FindChoiceListItem(sEntry, sText, style.GetChoiceList(), FALSE);
    if (!m_bStoreIndex) {
        // Without index storage, a match is replaced by the entry's own text; text that matches no
        // entry is kept.
        if (i >= 0) sText = sEntry;
    } else {
        // With index storage, the result is the entry position plus the base, counted from 0 when
        // the base is -1. Text matching no entry becomes empty.
        sText = i < 0 ? CString() : IndexText(i + std::max(0, m_nIndexBase));
    }
    return TRUE;
}

BOOL CGXComboBoxWnd::ValidateText(const CString& sText)
{
    // Only index-stored choice lists with a base constrain input; empty text always passes.
    if (sText.IsEmpty() || !m_bUseChoiceList || m_nIndexBase == -1 || !m_bStoreIndex || !m_bInit) return TRUE;
    const CGXStyle& style = GetCellStyle();
    // A missing or empty choice list rejects every non-empty text.
    if (!style.GetIncludeChoiceList() || style.GetChoiceList().IsEmpty()) return FALSE;
    CString sEntry;
    return FindChoiceListItem(sEntry, sText, style.GetChoiceList(), FALSE) >= 0;
}

int CGXComboBoxWnd::SelectNextBeginning(const CString& sText)
{
    // The search starts after the current entry and wraps around, so typing the same letter again
    // steps through the entries that begin with it. The result is the selected index, or -1 with
    // the selection left unchanged.
    const int nCur = m_pWnd->GetCurSel();
    int i = m_pWnd->FindString(nCur, sText);
    if (i >= 0 && i == nCur) i = m_pWnd->FindString(-1, sText);
    if (i >= 0) m_pWnd->SetCurSel(i);
    return i;
}

// ---- Mouse ----

void CGXComboBoxWnd::PostClickToCombo(CPoint point)
{
    if (!HasWindow()) return;
    // Posted rather than sent, so the click runs after the current message and after any pending
    // repaint of the grid.
    const HWND h = m_pWnd->GetSafeHwnd();
    ::PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

void CGXComboBoxWnd::OpenListOnClick()
{
    // A newly activated control is refreshed, so the window is drawn before the list opens.
    const BOOL bWasActive = m_bActive;
    if (!EnsureActive()) return;
    if (!bWasActive) Refresh();
    // Only drop-down lists with m_bDropOnClick open on a click. In the old look, the list opens
    // once the combo gets focus (CBN_SETFOCUS).
    if (!IsDropDownList() || IsListOpen() || !m_bDropOnClick) return;
    if (IsNewLook()) {
        if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
        PostClickToCombo(CPoint(0, 0));
    } else {
        m_bDropPending = TRUE;
    }
}

BOOL CGXComboBoxWnd::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A click while the right button is held does not open the list.
    if (HasWindow() && (ActivateFlags() & GX_ACTIVATE_ANYCLICK) && !IsKeyDown(VK_RBUTTON)) {
        OpenListOnClick();
        CGXStatic::OnLeftButtonUp(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXStatic::OnLeftButtonUp(nRow, nCol, flags, point);
}

BOOL CGXComboBoxWnd::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // A double click opens the list only in a cell not already active.
    if (HasWindow() && !m_bActive && (ActivateFlags() & GX_ACTIVATE_ONDBLCLICK)) {
        OpenListOnClick();
        CGXStatic::OnLeftButtonDblClk(nRow, nCol, flags, point);
        return TRUE;
    }
    return CGXStatic::OnLeftButtonDblClk(nRow, nCol, flags, point);
}

void CGXComboBoxWnd::OnChildButtonClicked(CGXChild* pChild)
{
    // Only the control's own button, on a bound cell with a window, opens the list.
    if (pChild == m_pButton && HasWindow() && m_bInit) {
        if (!m_bActive) {
            if (!StartEditing()) return;
            SetActive(TRUE);
            Refresh();
        }
        if (!IsListOpen() && m_bDropOnClick) {
            if (IsNewLook()) {
                const CRect rectButton = m_pButton->GetRect();
                if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
                const CRect inner = ComputeInnerRect(m_nRow, m_nCol);
                // The click is placed 5 pixels inside the button, relative to the inner
                // rectangle's origin. For example, a button at left 100 with the inner rectangle
                // at left 20 gives x = 85.
                PostClickToCombo(CPoint(rectButton.left - inner.left + 5, rectButton.top - inner.top + 5));
            } else {
                m_bDropPending = TRUE;
            }
        }
    }
    CGXStatic::OnChildButtonClicked(pChild);
}

// ---- Keys the grid passes before the control is active ----

void CGXComboBoxWnd::ScrollIntoViewOrRefresh()
{
    // Refreshes the cell when ScrollToCell reports FALSE.
    if (!m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, FALSE)) Refresh();
}

BOOL CGXComboBoxWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Only Home and End without Ctrl are handled here; every other key is left to the base class.
    if (!HasWindow() || !m_bInit || IsKeyDown(VK_CONTROL) || (nChar != VK_END && nChar != VK_HOME))
        return CGXStatic::OnKeyDown(nChar, nRepCnt, flags);
    if (!EnsureActive()) return FALSE;
    // Positions count characters: End on "héllo" puts the caret at 5, though the text is 6 bytes.
    const int nPos = nChar == VK_END ? CharCount(GetWindowTextOf()) : 0;
    SetSel(nPos, nPos);
    ScrollIntoViewOrRefresh();
    return TRUE;
}

BOOL CGXComboBoxWnd::OnChar(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Control characters and DEL are not typed into the cell.
    if (nChar < 32 || nChar == 127) return FALSE;
    return OnCharText(GXCodePointToUtf8(nChar), nRepCnt, flags);
}

BOOL CGXComboBoxWnd::OnCharText(LPCTSTR pszText, UINT, UINT)
{
    if (!HasWindow() || !m_bInit || IsCellReadOnly()) return FALSE;
    const CString sText = pszText ? pszText : "";
    // The first character typed into an inactive cell starts editing. A drop-down list jumps to an
    // entry beginning with it; an editable combo's text is replaced by it, with the caret after
    // it.
    if (!m_bActive) {
        if (!StartEditing()) return TRUE;
        SetActive(TRUE);
        if (IsDropDownList()) {
            SelectNextBeginning(sText);
        } else {
            m_pWnd->SetWindowText(sText);
            const int nPos = CharCount(sText);
            SetSel(nPos, nPos);
        }
        SetModified(TRUE);
        NotifyModified();
        Refresh();
        return TRUE;
    }
    // In an active drop-down list, the cell counts as modified only when some entry matches.
    if (IsDropDownList()) {
        if (SelectNextBeginning(sText) >= 0) {
            SetModified(TRUE);
            NotifyModified();
        }
        return TRUE;
    }
    if (CEdit* pEdit = GetEditPart()) {
        pEdit->ReplaceSel(sText, TRUE);
        int nStart = 0, nEnd = 0;
        GetSel(nStart, nEnd);
        // The typed text replaces the selection, and the selection then collapses to its end.
        SetSel(std::max(nStart, nEnd), std::max(nStart, nEnd));
    }
    return TRUE;
}

BOOL CGXComboBoxWnd::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    if (nChar != VK_DOWN || !HasWindow() || !m_bInit) return CGXStatic::OnSysKeyDown(nChar, nRepCnt, flags);
    // The key is consumed even when activation is refused.
    if (!EnsureActive()) return TRUE;
    ScrollIntoViewOrRefresh();
    if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
    // Alt+Down opens the list after the cell is scrolled into view and the grid repainted.
    m_pWnd->ShowDropDown(TRUE);
    return TRUE;
}

// ---- Find and replace ----

BOOL CGXComboBoxWnd::FindInCell(const void* pFindParams, ROWCOL nRow, ROWCOL nCol, BOOL bCurrentPos, BOOL bSelect)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    if (!m_bFindable || !p || p->strFind.IsEmpty()) return FALSE;
    if (IsInitializedFor(nRow, nCol) && m_bActive && HasWindow()) {
        CString sText = GetWindowTextOf();
        if (!p->bMatchCase) sText = UpperOf(sText);
        int nStart = 0, nEnd = 0;
        GetSel(nStart, nEnd);
        // The search starts at the selection start. A search not from the current position starts
        // one character later, to move past the previous hit.
        const int nFromChar = std::max(0, std::min(nStart, nEnd)) + (bCurrentPos ? 0 : 1);
        const int j = sText.Find(p->strFind, ByteOffsetOfChar(sText, nFromChar));
        if (j < 0) return FALSE;
        if (bSelect) {
            m_pGrid->ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE);
            // The byte position of the hit is turned back into characters for the selection.
            const int a = CharCount(sText.Left(j));
            SetSel(a, a + CharCount(p->strFind));
        }
        return TRUE;
    }
    // Inactive or other cells are searched in their display text.
    return FindInDisplayText(pFindParams, nRow, nCol, bSelect);
}

void CGXComboBoxWnd::ReplaceSelection(LPCTSTR pszText)
{
    if (!m_bFindable) return;
    // Inactive cells and drop-down lists use the base class replacement. A read-only cell is left
    // unchanged.
    if (!m_bActive || !HasWindow() || IsDropDownList()) {
        CGXStatic::ReplaceSelection(pszText);
        return;
    }
    if (IsCellReadOnly()) return;
    if (CEdit* pEdit = GetEditPart()) pEdit->ReplaceSel(pszText ? pszText : "", TRUE);
    SetModified(TRUE);
}

BOOL CGXComboBoxWnd::ReplaceInCell(const void* pFindParams, ROWCOL nRow, ROWCOL nCol)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    if (!m_bFindable || !p) return FALSE;
    const BOOL bBoundActive = IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && !IsDropDownList();
    CString sText;
    int nFrom = 0;
    if (bBoundActive) {
        sText = GetWindowTextOf();
        int nStart = 0, nEnd = 0;
        GetSel(nStart, nEnd);
        // Replacing starts at the selection start, converted to a byte offset.
        nFrom = ByteOffsetOfChar(sText, std::max(0, std::min(nStart, nEnd)));
    } else {
        CGXStyle composed;
        const CGXStyle* pStyle = p->pStyle;
        if (!pStyle) {
            m_pGrid->ComposeCellStyle(nRow, nCol, composed, TRUE);
            pStyle = &composed;
        }
        // Other cells are searched in their display text, built from the given style or from a
        // freshly composed one.
        GetDisplayText(sText, nRow, nCol, nullptr, *pStyle);
    }
    if (!CGXEditControl::ReplaceAll(sText, nFrom, p->strFind, p->strReplace, p->bMatchCase)) return FALSE;
    if (bBoundActive) {
        // The active window gets the new text. Other cells store it as a new value through
        // SetValueRange.
        m_pWnd->SetWindowText(sText);
        SetModified(TRUE);
        return TRUE;
    }
    return m_pGrid->SetValueRange(CGXCellRange(nRow, nCol), sText, gxOverride, 0, GX_INVALIDATE);
}

BOOL CGXComboBoxWnd::GetSelectionText(CString& sText)
{
    // Without an active, findable window, the whole value text is returned, and FALSE reports that
    // there is no selection.
    if (!m_bFindable || !m_bActive || !HasWindow()) {
        GetCellValueText(sText);
        return FALSE;
    }
    sText = GetWindowTextOf();
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // An end of -1 means the end of the text. An empty selection gives FALSE; a reversed one is
    // put in order before the bytes are cut out.
    if (nEnd < 0) nEnd = CharCount(sText);
    if (nStart == nEnd) return FALSE;
    if (nEnd < nStart) std::swap(nStart, nEnd);
    const int a = ByteOffsetOfChar(sText, nStart), b = ByteOffsetOfChar(sText, nEnd);
    sText = sText.Mid(a, b - a);
    return TRUE;
}

// ---- The window's messages ----

BOOL CGXComboBoxWnd::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // Only notifications from this control's own combo window, while bound, are handled here.
    if (!HasWindow() || HWND(lParam) != m_pWnd->GetSafeHwnd() || !m_bInit)
        return CGXStatic::HandleCommandMessage(wParam, lParam);
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
        // Notifications are ignored while inactive, and while m_bRestoring is set, so putting back
        // the saved state does not handle its own notifications again.
        if (!m_bActive || m_bRestoring) return TRUE;
        if (!IsCellReadOnly()) {
            SetModified(TRUE);
            NotifyModified();
        } else {
            // A read-only cell shows again what it had when the list opened.
            PvScopedValue restoring(m_bRestoring, TRUE);
            if (IsDropDownList()) {
                m_pWnd->SetCurSel(m_nSavedSel);
            } else {
                m_pWnd->SetWindowText(m_strSavedText);
                m_pWnd->SetEditSel(0, -1);
            }
        }
        return TRUE;
    case CBN_SETFOCUS:
        // A drop set pending by a click in the old look happens once focus arrives. The flag is
        // cleared either way.
        if (m_bDropPending && !IsListOpen()) m_pWnd->ShowDropDown(TRUE);
        m_bDropPending = FALSE;
        return TRUE;
    case CBN_DROPDOWN:
        m_pGrid->SetDropDownOpen(TRUE);
        // The snapshot taken when the list opens is what a read-only cell returns to.
        m_nSavedSel = m_pWnd->GetCurSel();
        m_strSavedText = GetWindowTextOf();
        return TRUE;
    case CBN_CLOSEUP:
        m_pGrid->SetDropDownOpen(FALSE);
        // A modified cell is reported once more when its list closes.
        if (m_bActive && !IsCellReadOnly() && IsModified()) NotifyModified();
        return TRUE;
    // All other notifications from the window are swallowed.
    default: return TRUE;
    }
}

BOOL CGXComboBoxWnd::FilterKeyDown(UINT nChar, LPARAM lParam)
{
    // TRUE means the key was taken (sent to the grid or handled); FALSE lets the window process
    // it. Modifier keys alone always pass through.
    if (!m_bInit || !m_bActive || nChar == VK_SHIFT || nChar == VK_CONTROL || nChar == VK_MENU) return FALSE;
    CGXGridCore* pGrid = m_pGrid;
    // Every other key first scrolls the bound cell into view.
    pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    auto toGrid = [&] {
        pGrid->ProcessKeyMessage(WM_KEYDOWN, nChar, lParam, GX_KEY_FROMCONTROL);
        return TRUE;
    };
    if (IsKeyDown(VK_CONTROL)) return toGrid();
    const BOOL bOpen = IsListOpen();
    switch (nChar) {
    case VK_TAB:
    case VK_ESCAPE: return toGrid();
    case VK_RETURN:
        // Return closes an open list without reaching the grid; otherwise the grid receives it.
        if (bOpen) {
            m_pWnd->ShowDropDown(FALSE);
            return TRUE;
        }
        return toGrid();
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // Vertical keys stay in the window while the list is open or m_bKeepArrowKeys is set.
        if (m_bKeepArrowKeys || bOpen) return FALSE;
        return toGrid();
    case VK_LEFT:
    case VK_RIGHT: {
        if (m_bKeepArrowKeys || bOpen) return FALSE;
        if (IsDropDownList()) return toGrid();
        int nStart = 0, nEnd = 0;
        GetSel(nStart, nEnd);
        if (nEnd < 0) nEnd = CharCount(GetWindowTextOf());
        // In an editable combo, Left and Right go to the grid only at the text's edges. For
        // example, with "abc" and the caret at 3, Right moves to the grid, but at 1 it stays in
        // the text.
        if (nChar == VK_LEFT ? std::min(nStart, nEnd) <= 0 : std::max(nStart, nEnd) >= CharCount(GetWindowTextOf()))
            return toGrid();
        return FALSE;
    }
    default:
        // Function keys always go to the grid.
        if (nChar >= VK_F1 && nChar <= VK_F24) return toGrid();
        return FALSE;
    }
}

void CGXComboBoxWnd::OnEditPartKillFocus(HWND hNewFocus)
{
    if (!HasWindow()) return;
    const HWND hCombo = m_pWnd->GetSafeHwnd();
    // Focus moving inside the combo or into its list is not a loss of focus for the cell.
    if (hNewFocus && (hNewFocus == hCombo || ::IsChild(hCombo, hNewFocus) || hNewFocus == GetListWnd())) return;
    // Forwarded to the combo window, whose WM_KILLFOCUS handling in OnWindowMessage tells the
    // grid.
    m_pWnd->SendMessage(WM_KILLFOCUS, WPARAM(hNewFocus), 0);
}

BOOL CGXComboBoxWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CRect rect;
        m_pWnd->GetClientRect(&rect);
        // The client area is filled with the cell's background colour saved by Draw. TRUE tells
        // the system the background is erased.
        CDC* pDC = CDC::FromHandle(HDC(wParam));
        if (pDC) {
            pDC->FillSolidRect(&rect, RGB(255, 255, 255));
            pDC->FillSolidRect(&rect, m_rgbBack);
        }
        result = TRUE;
        return TRUE;
    }
    case WM_KILLFOCUS: {
        // Default processing runs first. The grid is told only when focus leaves the combo, its
        // children and its list. A null new focus counts as leaving.
        result = m_pWnd->DefaultProc(message, wParam, lParam);
        const HWND hNew = HWND(wParam);
        const HWND hCombo = m_pWnd->GetSafeHwnd();
        if (!hNew || (hNew != hCombo && !::IsChild(hCombo, hNew) && hNew != GetListWnd()))
            NotifyGridKillFocus(CWnd::FromHandle(hNew));
        return TRUE;
    }
    case WM_KEYDOWN:
        // A drop-down list has no edit part: its own key-downs pass the filter.
        if (FilterKeyDown(UINT(wParam), lParam)) {
            result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_GETDLGCODE:
        // The same dialog code as the edit part, so the arrow, tab and character keys of a
        // drop-down list also reach FilterKeyDown.
        result = m_pWnd->DefaultProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        return TRUE;
    default: return FALSE;
    }
}

/*
 * Implements the base behaviour of a cell editor that is bound to one grid cell at a time.
 * InitForCell sets m_nRow, m_nCol and m_bInit, and ReleaseCell clears them; most other members do
 * nothing, or return FALSE, while unbound. The cell's style is cloned lazily into m_pStyle and
 * serves as the working copy until ResetCellStyle drops it. Mouse and key input goes to the owned
 * child objects first, with a captured child taking moves, button-ups and keys, and then to the
 * grid's notification hooks. Values, validation, find/replace and clipboard work all store through
 * m_pGrid.
 */
#include "grid/core/gxctrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxnumtext.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"
#include "platform/base/textcase.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/globalmem.h"
#include "platform/win/win.h"
#include "platform/base/utf8.h"

// The root class record has a null base, so the m_pBase walk in IsControlKindOf ends here.
const CGXControlClass CGXControl::classCGXControl = {"CGXControl", nullptr};

// ---- Children ----

BOOL CGXChild::IsCapturedChild() const { return m_pOwner && m_pOwner->GetCapturedChild() == this; }

// Invalidates only this child's rectangle, with erase, and only when the owner's grid window
// exists.
void CGXChild::Refresh()
{
    CWnd* pWnd = m_pOwner ? m_pOwner->GetGridWnd() : nullptr;
    if (pWnd && pWnd->GetSafeHwnd()) pWnd->InvalidateRect(&m_rect, TRUE);
}

namespace {

// The key dispatch shared by controls and their children.
template <class T>
BOOL DispatchKey(T& target, CString& strPending, UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    // wParam is the key or character code, and lParam is narrowed to UINT and passed on as the
    // second argument. Messages not listed return FALSE, so the caller can pass them on.
    const UINT n = UINT(wParam), rep = UINT(lParam);
    switch (message) {
    case WM_KEYDOWN: return target.OnKeyDown(n, rep, flags);
    case WM_KEYUP: return target.OnKeyUp(n, rep, flags);
    case WM_DEADCHAR: return target.OnDeadChar(n, rep, flags);
    case WM_SYSKEYDOWN: return target.OnSysKeyDown(n, rep, flags);
    case WM_SYSKEYUP: return target.OnSysKeyUp(n, rep, flags);
    case WM_SYSCHAR: return target.OnSysChar(n, rep, flags);
    case WM_SYSDEADCHAR: return target.OnSysDeadChar(n, rep, flags);
    // A nonzero result from GXCollectCharMessage means the character was composed. An empty
    // strText then counts as handled with nothing to deliver yet, and a nonempty one reaches
    // OnCharText as a whole. A zero result falls back to OnChar with the raw code.
    case WM_CHAR: {
        CString strText;
        if (GXCollectCharMessage(strPending, n, strText))
            return strText.IsEmpty() ? TRUE : target.OnCharText(strText, rep, flags);
        return target.OnChar(n, rep, flags);
    }
    default: return FALSE;
    }
}

// Characters, not bytes, of a UTF-8 text.
int PvTextCharCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// The CString(s, n) constructor takes the first n bytes. n is the byte offset PvUtf8ByteOffset
// reports for nChars characters, so the cut is counted in characters, not bytes.
CString PvTextLeftChars(const CString& s, int nChars) { return CString(s, PvUtf8ByteOffset(s, nChars)); }

}  // namespace

// strPending is unused. Codes above 0xFF clear strText and return 0, which sends them to OnChar.
// Byte codes go to ComposeDbcsChar, whose result is returned as it stands.
int GXCollectCharMessage(CString& strPending, UINT nChar, CString& strText)
{
    (void)strPending;
    if (nChar > 0xFF) {
        strText.Empty();
        return 0;
    }
    return ComposeDbcsChar(BYTE(nChar), strText);
}

// Each child keeps its own pending-character buffer, separate from the owning control's.
BOOL CGXChild::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    return DispatchKey(*this, m_strPendingChar, message, wParam, lParam, flags);
}

// ---- Construction and class records ----

CGXControl::CGXControl(CGXGridCore* pGrid) : m_pGrid(pGrid) {}

CGXControl::~CGXControl() = default;

// Walks the class chain from this control's record upward and matches either the same record or
// one with an equal name. A null pClass never matches.
BOOL CGXControl::IsControlKindOf(const CGXControlClass* pClass) const
{
    if (!pClass) return FALSE;
    for (const CGXControlClass* p = GetControlClass(); p; p = p->m_pBase)
        if (p == pClass || std::strcmp(p->m_pszName, pClass->m_pszName) == 0) return TRUE;
    return FALSE;
}

// FALSE when the control has no window or pClass is null.
BOOL CGXControl::IsWindowKindOf(CRuntimeClass* pClass)
{
    CWnd* pWnd = GetWindow();
    return pWnd && pClass && pWnd->IsKindOf(pClass);
}

CWnd* CGXControl::GetGridWnd() const { return m_pGrid ? m_pGrid->GetGridWnd() : nullptr; }

// On the first call, clones the grid's cached style for the bound cell and keeps it until
// ResetCellStyle. Writes through m_pStyle, as in SetCellValue, change only this copy. m_pGrid is
// dereferenced without a check.
const CGXStyle& CGXControl::GetCellStyle()
{
    if (!m_pStyle) m_pStyle.reset(m_pGrid->GetCellStyleCached(m_nRow, m_nCol).Clone());
    return *m_pStyle;
}

// With bResetGrid, the grid's own current-cell style is reset as well as the local clone.
void CGXControl::ResetCellStyle(BOOL bResetGrid)
{
    m_pStyle.reset();
    if (bResetGrid && m_pGrid) m_pGrid->ResetCurrentCellStyle();
}

CFont* CGXControl::SelectCellFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pStandardStyle)
{
    return m_pGrid ? m_pGrid->SelectStyleFont(pDC, style, pStandardStyle) : nullptr;
}

// Forwards WM_KILLFOCUS to the grid window only when focus goes to some other window and the grid
// is not in the middle of changing its current cell.
void CGXControl::NotifyGridKillFocus(CWnd* pNewWnd)
{
    CWnd* pGridWnd = GetGridWnd();
    if (pGridWnd && pNewWnd != pGridWnd && !m_pGrid->IsChangingCurrentCell())
        pGridWnd->SendMessage(WM_KILLFOCUS, WPARAM(pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr), 0);
}

// Invalidates without erasing the background, and only when the grid window exists.
void CGXControl::AddInvalidRect(const CRect& rect)
{
    if (CWnd* pWnd = GetGridWnd(); pWnd && pWnd->GetSafeHwnd()) pWnd->InvalidateRect(&rect, FALSE);
}

// ---- Binding ----

void CGXControl::LayoutChildrenForCell(ROWCOL nRow, ROWCOL nCol)
{
    // The qualified call bypasses any override of ComputeInnerRect, so children always lie in the
    // border-less cell rectangle. Nothing is done when there are no children.
    if (!m_children.empty()) LayoutChildren(nullptr, CGXControl::ComputeInnerRect(nRow, nCol));
}

// The cell is bound first, so that every later step, including StartEditing, works on the new
// cell. Flags, the cached style and any child capture are all cleared before the grid is told.
void CGXControl::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    m_nRow = nRow;
    m_nCol = nCol;
    m_bInit = TRUE;
    SetActive(FALSE);
    SetModified(FALSE);
    m_pStyle.reset();
    m_pCapturedChild = nullptr;
    LayoutChildrenForCell(nRow, nCol);
    m_pGrid->OnControlInitialized(nRow, nCol);
    // Under GX_ACTIVATE_ONINIT the control becomes active at once, but only if StartEditing
    // succeeds.
    if (ActivateFlags() == GX_ACTIVATE_ONINIT && StartEditing()) SetActive(TRUE);
}

// 0 when there is no grid or no grid parameter object.
WORD CGXControl::ActivateFlags() const
{
    const CGXGridParam* pParam = m_pGrid ? m_pGrid->GetParam() : nullptr;
    return pParam ? pParam->GetActivateFlags() : 0;
}

// A modified or active control queues its cell through QueueFloatCellsRange before hiding. All
// state is then cleared, including the grid's current-cell style, and the control is unbound last.
void CGXControl::ReleaseCell()
{
    if (IsModified() || IsActive()) m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    Hide();
    SetModified(FALSE);
    SetActive(FALSE);
    ResetCellStyle(TRUE);
    m_bInit = FALSE;
}

// Only an active, modified edit is checked against the bounds and ValidateText. The grid's
// OnValidateCell runs in every other case too, and has the final say.
BOOL CGXControl::Validate()
{
    if (IsActive() && IsModified()) {
        CString sText;
        GetCellValueText(sText);
        // Empty text skips the range test but still goes through ValidateText.
        if (!sText.IsEmpty()) {
            const CGXStyle& style = m_pGrid->GetCellStyleCached(m_nRow, m_nCol);
            // A bound set only accepts a number, by the rule the fields store by; an empty bound
            // is no bound.
            auto outside = [&](WORD nAttr, bool bMin) {
                const CString sBound = style.GetUserAttribute(nAttr).GetValueText();
                if (sBound.IsEmpty()) return false;
                double value = 0;
                // Text that is not a number fails any nonempty bound. For example, "abc" against a
                // maximum of "100" counts as outside.
                if (!GXTextIsNumber(sText, value)) return true;
                // std::atof reads a non-numeric bound as 0, so a bound of "x" acts as 0.
                const double bound = std::atof(sBound);
                return bMin ? value < bound : value > bound;
            };
            // The minimum is tested first. For example, text "7" with a minimum of "10" gives 7 <
            // 10, so the warning text is taken from GX_IDS_UA_VALID_MSG and FALSE is returned.
            if (outside(GX_IDS_UA_VALID_MIN, true) || outside(GX_IDS_UA_VALID_MAX, false)) {
                m_pGrid->SetWarningText(style.GetUserAttribute(GX_IDS_UA_VALID_MSG).GetValueText());
                return FALSE;
            }
        }
        if (!ValidateText(sText)) return FALSE;
    }
    return m_pGrid->OnValidateCell(m_nRow, m_nCol);
}

// Refuses when unbound or when the grid's OnStartEditing declines. Otherwise it scrolls the cell
// into view at once.
BOOL CGXControl::StartEditing()
{
    if (!m_bInit || !m_pGrid->OnStartEditing(m_nRow, m_nCol)) return FALSE;
    m_pGrid->ScrollToCell(m_nRow, m_nCol, GX_UPDATENOW, TRUE);
    return TRUE;
}

// An unmodified control answers FALSE without asking the grid.
BOOL CGXControl::NotifyModified() { return IsModified() ? m_pGrid->OnModifyCell(m_nRow, m_nCol) : FALSE; }

// The cell is queued for float-cell handling only when the grid agrees to the cancel.
BOOL CGXControl::CancelEditing()
{
    if (!m_pGrid->OnCancelEditing(m_nRow, m_nCol)) return FALSE;
    m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    return TRUE;
}

// The grid is notified first, then the cell's float cells are resolved. The result comes from
// ResolveFloatCells.
BOOL CGXControl::AfterCancelEditing()
{
    m_pGrid->OnCanceledEditing(m_nRow, m_nCol);
    return m_pGrid->ResolveFloatCells(CGXCellRange(m_nRow, m_nCol), TRUE, FALSE, FALSE);
}

BOOL CGXControl::EndEditing() { return m_pGrid->OnEndEditing(m_nRow, m_nCol); }

BOOL CGXControl::LeaveCell(ROWCOL nNewRow, ROWCOL nNewCol)
{
    return m_pGrid->OnLeftCell(m_nRow, m_nCol, nNewRow, nNewCol);
}

BOOL CGXControl::CanDeleteCell() { return m_pGrid->OnDeleteCell(m_nRow, m_nCol); }

// ---- Geometry and drawing ----

CRect CGXControl::ComputeInnerRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    // The rectangle defaults to the cell's rectangle and the style to the grid's cached style. The
    // grid first removes the borders, then one pixel may come off an edge at the frozen boundary.
    CRect rect = pRect ? *pRect : m_pGrid->CellToRect(nRow, nCol);
    if (!pStyle) pStyle = &m_pGrid->GetCellStyleCached(nRow, nCol);
    rect = m_pGrid->CellInnerRect(rect, *pStyle, TRUE);
    CGXProperties* pProps = m_pGrid->GetProperties();
    if (pProps) {
        const BOOL bPrinting = m_pGrid->IsPrinting();
        const BOOL bHorz = bPrinting ? pProps->m_bPrintHorzLines : pProps->GetDisplayHorzLines();
        const BOOL bVert = bPrinting ? pProps->m_bPrintVertLines : pProps->GetDisplayVertLines();
        const ROWCOL nFrozenCols = m_pGrid->FrozenCols(), nFrozenRows = m_pGrid->FrozenRows();
        // With the matching lines shown or printed, the last frozen column, if it is past the
        // header columns and its style lacks a right border, loses one pixel on the right. For
        // example, with FrozenCols 2 and HeaderCols 0, column 2 shrinks.
        if (bHorz && nCol == nFrozenCols && nCol > m_pGrid->HeaderCols() && !pStyle->GetIncludeBorders(gxBorderRight))
            rect.right -= 1;
        // The same one-pixel trim applies to the bottom edge of the last frozen row past the
        // header rows.
        if (bVert && nRow == nFrozenRows && nRow > m_pGrid->HeaderRows() && !pStyle->GetIncludeBorders(gxBorderBottom))
            rect.bottom -= 1;
    }
    return rect;
}

CSize CGXControl::AddBorderToSize(CSize size, ROWCOL, ROWCOL, const CGXStyle& style)
{
    return m_pGrid->AddBorderSize(size, style);
}

// Base defaults: no content size, no floating, merging is allowed, equality compares only the
// values, and PrepareForCell does nothing.
CSize CGXControl::ComputeContentSize(CDC*, ROWCOL, ROWCOL, const CGXStyle&, BOOL) { return CSize(0, 0); }

BOOL CGXControl::CanFloatCell(ROWCOL, ROWCOL, const CGXStyle&, BOOL) { return FALSE; }

BOOL CGXControl::CanMergeCell(ROWCOL, ROWCOL, const CGXStyle&) { return TRUE; }

BOOL CGXControl::IsEqualCellValue(ROWCOL, ROWCOL, const CGXStyle& style, const CGXStyle& other)
{
    return style.GetValue() == other.GetValue();
}

void CGXControl::PrepareForCell(ROWCOL, ROWCOL, const CGXStyle&) {}

CRect CGXControl::GetCellTextRect(ROWCOL nRow, ROWCOL nCol, const CRect* pRect, const CGXStyle* pStyle)
{
    return ComputeInnerRect(nRow, nCol, pRect, pStyle);
}

BOOL CGXControl::HasValueText(const CGXStyle& style) { return !style.GetValue().IsEmpty(); }

// Marks the current cell according to the GX_IDS_UP_CURRENTCELL property string. That string is
// compared with resource strings loaded by the is lambda, which reloads sText on every call.
void CGXControl::DrawSelectionMarks(CDC* pDC, const CRect& rect)
{
    CGXGridParam* pParam = m_pGrid->GetParam();
    CGXProperties* pProps = m_pGrid->GetProperties();
    if (!pDC || !pParam || !pProps) return;
    // Nothing is drawn when controls activate on init and this control has a window.
    if (pParam->GetActivateFlags() == GX_ACTIVATE_ONINIT && GetWindow()) return;
    const CString sMode = pProps->GetUserPropertyStyle(GX_IDS_UP_CURRENTCELL).GetValue();
    CString sText;
    auto is = [&](UINT nId) { return sText.LoadString(nId) && sMode == sText; };
    if (is(GX_IDS_CURRENTCELL_NOBORDER)) return;
    // The thick and invert-thick modes use a width of 2; every other mode uses 1.
    const int nWidth = is(GX_IDS_CURRENTCELL_INVERTTHICK) || is(GX_IDS_CURRENTCELL_THICKBORDER) ? 2 : 1;
    // The border modes draw four solid black lines through the grid. Every other mode string,
    // including unknown ones, falls through to inverting.
    if (is(GX_IDS_CURRENTCELL_THINBORDER) || is(GX_IDS_CURRENTCELL_THICKBORDER)) {
        const CGXPackedPen pen(PS_SOLID, nWidth, RGB(0, 0, 0));
        for (int nBorder : {gxBorderTop, gxBorderBottom, gxBorderLeft, gxBorderRight})
            m_pGrid->DrawBorderLine(pDC, rect, nBorder, pen);
        return;
    }
    // The left and right strips take the full height, and the top and bottom strips fit between
    // them, so no corner is inverted twice and thereby restored. For example, with rect
    // (0,0,100,20) and width 2, the top strip is (2,0,98,2).
    const CRect r = rect;
    InvertRectClipped(pDC, CRect(r.left, r.top, r.left + nWidth, r.bottom), r);
    InvertRectClipped(pDC, CRect(r.right - nWidth, r.top, r.right, r.bottom), r);
    InvertRectClipped(pDC, CRect(r.left + nWidth, r.top, r.right - nWidth, r.top + nWidth), r);
    InvertRectClipped(pDC, CRect(r.left + nWidth, r.bottom - nWidth, r.right - nWidth, r.bottom), r);
}

// The base control draws only its children, which are laid out in the border-less rectangle.
void CGXControl::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, const CGXStyle*)
{
    if (m_children.empty()) return;
    // Children lie in the cell less its borders, whatever room a control leaves its text.
    const CRect inner = CGXControl::ComputeInnerRect(nRow, nCol, &rect, &style);
    LayoutChildren(pDC, inner, &style);
    CWnd* pWnd = GetGridWnd();
    // Children draw as active only when the grid window has focus, the grid is not printing, and
    // the cell drawn is the current cell.
    const BOOL bFocus = pWnd && pWnd->GetSafeHwnd() && ::GetFocus() == pWnd->GetSafeHwnd();
    const BOOL bActive = bFocus && !m_pGrid->IsPrinting() && m_pGrid->IsCurrentCellAt(nRow, nCol);
    for (auto& p : m_children) p->Draw(pDC, bActive, &style);
}

// ---- Values and texts ----

BOOL CGXControl::GetCellValueText(CString& sText)
{
    // A value held in the cached style, such as one set by SetCellValue, wins over the stored
    // value. Otherwise the formatted display text of the bound cell is returned, and an unbound
    // control gives empty text and FALSE.
    if (m_pStyle && m_pStyle->GetIncludeValue()) {
        sText = m_pStyle->GetValue();
        return TRUE;
    }
    if (m_bInit) return GetDisplayText(sText, m_nRow, m_nCol, nullptr, GetCellStyle());
    sText.Empty();
    return FALSE;
}

// Writes the text as the cell's value with gxCopy and immediate update. Ignored when unbound.
void CGXControl::SetEditText(LPCTSTR pszText)
{
    if (m_bInit) m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), pszText, gxCopy, 0, GX_UPDATENOW);
}

// Returns the raw value from the working style, unformatted. FALSE when unbound or when the style
// carries no value.
BOOL CGXControl::GetEditText(CString& sText)
{
    if (!m_bInit) return FALSE;
    const CGXStyle& style = GetCellStyle();
    if (!style.GetIncludeValue()) return FALSE;
    sText = style.GetValue();
    return TRUE;
}

// Changes only the working copy of the style, not the grid's stored value. The cell's float cells
// are then queued and resolved so the new text shows.
void CGXControl::SetCellValue(LPCTSTR pszText)
{
    if (!m_bInit) return;
    // Called for its side effect: it makes sure m_pStyle exists before the write below.
    GetCellStyle();
    m_pStyle->SetValue(pszText);
    m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    m_pGrid->ResolveFloatCells(CGXCellRange(m_nRow, m_nCol), TRUE, FALSE, FALSE);
}

// An explicit pszValue takes precedence over the style's value. Formatting applies only when the
// style includes a nonzero format, and FALSE means neither a value nor pszValue was given.
BOOL CGXControl::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    if (!pszValue && !style.GetIncludeValue()) return FALSE;
    const LPCTSTR pszText = pszValue ? pszValue : LPCTSTR(style.GetValue());
    if (style.GetIncludeFormat() && style.GetFormat() != 0)
        FormatValueForDisplay(sResult, style, pszText);
    else
        sResult = pszText;
    return TRUE;
}

// Without a caller style, a scratch style is composed from the grid and recycled at the end.
// RecycleStyle receives null when the caller supplied the style.
BOOL CGXControl::StoreDisplayText(ROWCOL nRow, ROWCOL nCol, LPCTSTR pszText, UINT flags, const CGXStyle* pStyle)
{
    CGXStyle* pScratch = nullptr;
    if (!pStyle) {
        pScratch = m_pGrid->NewScratchStyle();
        m_pGrid->ComposeCellStyle(nRow, nCol, *pScratch, TRUE);
        pStyle = pScratch;
    }
    BOOL bResult = FALSE;
    {
        // The inner block ends the override before the scratch style it refers to is recycled.
        CGXStyleOverride styleOverride(*m_pGrid, pStyle);
        CString sText = pszText ? pszText : "";
        CGXGridParam* pParam = m_pGrid->GetParam();
        if (ConvertDisplayText(sText, nRow, nCol, *pStyle) &&
            !(pParam && pParam->IsEnforceReadOnly() && (m_pGrid->IsReadOnly() || pStyle->GetReadOnly()))) {
            // Truncates by characters, not bytes. For example, a maximum length of 3 turns
            // "abcdef" into "abc". A maximum of 0 means no limit.
            if (pStyle->GetIncludeMaxLength() && pStyle->GetMaxLength() != 0)
                sText = PvTextLeftChars(sText, int(pStyle->GetMaxLength()));
            bResult = m_pGrid->SetRangeValueText(CGXCellRange(nRow, nCol), sText, gxOverride,
                                                 m_pGrid->GetStyleStoreType(), flags);
        }
    }
    m_pGrid->RecycleStyle(pScratch);
    return bResult;
}

BOOL CGXControl::ConvertDisplayText(CString&, ROWCOL, ROWCOL, const CGXStyle&) { return TRUE; }

// The read-only test uses the old style's flag, not the new one. When the stored cell is the
// current cell, the control is brought in line with the change.
BOOL CGXControl::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                 const CGXStyle* pOldStyle)
{
    CGXGridParam* pParam = m_pGrid->GetParam();
    if (pParam && pParam->IsEnforceReadOnly() && (m_pGrid->IsReadOnly() || (pOldStyle && pOldStyle->GetReadOnly())))
        return FALSE;
    if (!m_pGrid->StoreCellStyle(nRow, nCol, pStyle, mt, nType)) return FALSE;
    if (m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        // Bound to this cell and not removing: the modified flag is kept across the reset. A
        // control change has the grid rebuild its current-cell style, and a value change goes into
        // the working copy.
        if (IsInitializedFor(nRow, nCol) && mt != gxRemove) {
            const BOOL bModified = IsModified();
            ResetCellStyle(TRUE);
            if (pStyle && pStyle->GetIncludeControl())
                m_pGrid->ResetCurrentCellStyle(TRUE);
            else if (pStyle && pStyle->GetIncludeValue())
                SetCellValue(pStyle->GetValue());
            Refresh();
            // gxCopy replaces the whole style, so the edit counts as unmodified. Any other mode
            // restores the earlier flag. Bound here with gxRemove, nothing is done at all.
            SetModified(mt == gxCopy ? FALSE : bModified);
        } else if (!IsInitializedFor(nRow, nCol)) {
            InitForCell(nRow, nCol);
        }
    }
    return TRUE;
}

// sText is filled only when the control is bound and the asked cell is current. The return value
// is FALSE either way.
BOOL CGXControl::GetCurrentText(ROWCOL nRow, ROWCOL nCol, CString& sText)
{
    if (m_bInit && m_pGrid->IsCurrentCellAt(nRow, nCol)) GetEditText(sText);
    return FALSE;
}

// Line indexes start at 0. Each pass pops the next line into sLine, so with lines A, B and C,
// index 2 returns C on the third pass. An index past the end gives empty text and FALSE.
BOOL CGXControl::GetChoiceListItem(CString& sResult, LPCTSTR pszChoiceList, int nIndex)
{
    sResult.Empty();
    if (nIndex < 0 || !pszChoiceList) return FALSE;
    CString sList = pszChoiceList, sLine;
    // PopFirstLine answers -1 for the last line.
    for (int i = 0, more = 1; more; ++i) {
        more = PopFirstLine(sList, sLine) >= 0;
        if (i == nIndex) {
            sResult = sLine;
            return TRUE;
        }
    }
    return FALSE;
}

// Returns the index of the first line matching the search case-insensitively. When not exact, it
// falls back to the first line whose leading characters match. Null or empty search text gives -1.
int CGXControl::FindChoiceListItem(CString& sResult, LPCTSTR pszSearch, LPCTSTR pszChoiceList, BOOL bExact)
{
    if (!pszSearch || !*pszSearch || !pszChoiceList) {
        sResult.Empty();
        return -1;
    }
    const CString sSearch = pszSearch;
    const int nSearchChars = PvTextCharCount(sSearch);
    CGXChoiceListReader lines(pszChoiceList);
    CString sLine, sPrefixEntry;
    int nPrefix = -1;
    for (int i = 0; lines.Next(sLine); ++i) {
        // A full match wins even over an earlier prefix match. With lines "Apple" and "apricot",
        // "APRICOT" returns 1, but "ap" returns 0 with "Apple".
        if (PvCompareNoCase(LPCTSTR(sLine), LPCTSTR(sSearch)) == 0) {
            sResult = sLine;
            return i;
        }
        if (!bExact && nPrefix < 0 &&
            PvCompareNoCase(LPCTSTR(PvTextLeftChars(sLine, nSearchChars)), LPCTSTR(sSearch)) == 0) {
            nPrefix = i;
            sPrefixEntry = sLine;
        }
    }
    // When not exact and nothing matched, the index stays -1 and the result stays empty.
    if (bExact) {
        sResult.Empty();
        return -1;
    }
    sResult = sPrefixEntry;
    return nPrefix;
}

// Unbound controls do nothing. The control is hidden before the cell is invalidated.
void CGXControl::Refresh()
{
    if (!m_bInit) return;
    if (IsModified() || IsActive()) m_pGrid->QueueFloatCellsRange(CGXCellRange(m_nRow, m_nCol), -1);
    Hide();
    CWnd* pWnd = GetGridWnd();
    if (!pWnd || !pWnd->GetSafeHwnd()) return;
    // An active control repaints only its own cell. An inactive one repaints the whole span that
    // the cell covers.
    const CRect rect = IsActive() ? m_pGrid->CellToRect(m_nRow, m_nCol) : m_pGrid->SpannedCellToRect(m_nRow, m_nCol);
    pWnd->InvalidateRect(&rect, TRUE);
}

// ---- Mouse ----

template <class Fn> BOOL CGXControl::RouteToChildUnder(CPoint point, BOOL bCapture, Fn fn)
{
    // Every child under the point is tried in order until one handles the call. With bCapture,
    // each tried child is captured in turn, so the last one tried stays captured.
    for (auto& p : m_children)
        if (p->HitTest(point)) {
            if (bCapture) m_pCapturedChild = p.get();
            if (fn(*p)) return TRUE;
        }
    return FALSE;
}

// Only a captured child sees moves. Children are laid out again first, so hit rectangles follow
// the cell's current position.
BOOL CGXControl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_pCapturedChild) return FALSE;
    LayoutChildrenForCell(m_nRow, m_nCol);
    return m_pCapturedChild->OnMouseMove(flags, point);
}

// A button hit is routed without capturing any child.
BOOL CGXControl::OnMouseButtonHit(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    return RouteToChildUnder(point, FALSE, [&](CGXChild& c) { return c.OnCellButtonHit(nRow, nCol, flags, point); });
}

namespace {
// The first child under the point takes the press.
template <class Fn>
BOOL PressChild(std::vector<std::unique_ptr<CGXChild>>& children, CGXChild*& pCaptured, CPoint point, Fn fn)
{
    // Unlike RouteToChildUnder, this stops at the first child under the point, captures it, and
    // returns its answer even when it declines.
    for (auto& p : children)
        if (p->HitTest(point)) {
            pCaptured = p.get();
            return fn(*p);
        }
    return FALSE;
}
}  // namespace

BOOL CGXControl::OnLeftButtonDown(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    return PressChild(m_children, m_pCapturedChild, point, [&](CGXChild& c) { return c.OnLButtonDown(flags, point); });
}

BOOL CGXControl::OnMiddleButtonDown(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    return PressChild(m_children, m_pCapturedChild, point, [&](CGXChild& c) { return c.OnMButtonDown(flags, point); });
}

BOOL CGXControl::OnRightButtonDown(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    return PressChild(m_children, m_pCapturedChild, point, [&](CGXChild& c) { return c.OnRButtonDown(flags, point); });
}

// The captured child gets the release wherever the point is. The grid's click hook runs only when
// the point lies inside the inner rectangle, and the two results are ORed. The capture is not
// cleared here.
BOOL CGXControl::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    BOOL b = m_pCapturedChild ? m_pCapturedChild->OnLButtonUp(flags, point) : FALSE;
    if (ComputeInnerRect(nRow, nCol).PtInRect(point)) b |= m_pGrid->OnLeftCellClick(nRow, nCol, flags);
    return b;
}

BOOL CGXControl::OnMiddleButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    BOOL b = m_pCapturedChild ? m_pCapturedChild->OnMButtonUp(flags, point) : FALSE;
    if (ComputeInnerRect(nRow, nCol).PtInRect(point)) b |= m_pGrid->OnMiddleCellClick(nRow, nCol, flags);
    return b;
}

BOOL CGXControl::OnRightButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    BOOL b = m_pCapturedChild ? m_pCapturedChild->OnRButtonUp(flags, point) : FALSE;
    if (ComputeInnerRect(nRow, nCol).PtInRect(point)) b |= m_pGrid->OnRightCellClick(nRow, nCol, flags);
    return b;
}

BOOL CGXControl::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    // Children under the point are tried with capture, and the grid's double-click hook runs
    // whatever they return.
    const BOOL b = RouteToChildUnder(point, TRUE, [&](CGXChild& c) { return c.OnLButtonDblClk(flags, point); });
    return b | m_pGrid->OnLeftCellDoubleClick(nRow, nCol, flags);
}

BOOL CGXControl::OnMiddleButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    const BOOL b = RouteToChildUnder(point, TRUE, [&](CGXChild& c) { return c.OnMButtonDblClk(flags, point); });
    return b | m_pGrid->OnMiddleCellDoubleClick(nRow, nCol, flags);
}

BOOL CGXControl::OnRightButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    LayoutChildrenForCell(nRow, nCol);
    const BOOL b = RouteToChildUnder(point, TRUE, [&](CGXChild& c) { return c.OnRButtonDblClk(flags, point); });
    return b | m_pGrid->OnRightCellDoubleClick(nRow, nCol, flags);
}

// The base control never claims mouse activation.
BOOL CGXControl::OnMouseActivate(CWnd*, UINT, UINT, int&) { return FALSE; }

// ---- Keys ----

BOOL CGXControl::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    // A captured child gets the key first. The control handles the key itself only if that child
    // declines.
    if (m_pCapturedChild && m_pCapturedChild->HandleKeyMessage(message, wParam, lParam, flags)) return TRUE;
    return DispatchKey(*this, m_strPendingChar, message, wParam, lParam, flags);
}

// ---- Clipboard ----

BOOL CGXControl::CopyText()
{
    // An active control puts its selection text on the clipboard as CF_TEXT. An inactive control
    // that is bound to the current cell lets the grid copy the cell instead.
    if (IsActive()) {
        CString sText;
        GetSelectionText(sText);
        CWnd* pWnd = GetGridWnd();
        if (!pWnd || !::OpenClipboard(pWnd->GetSafeHwnd())) return FALSE;
        // The count includes the terminating NUL, so the text is copied with its end.
        const size_t nBytes = size_t(sText.GetLength()) + 1;
        HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, nBytes);
        BOOL bOk = FALSE;
        if (h) {
            if (void* p = GlobalLock(h)) {
                std::memcpy(p, LPCTSTR(sText), nBytes);
                GlobalUnlock(h);
                // The clipboard is emptied only once the data is ready. On success the clipboard
                // owns the handle, so it is freed only when the hand-over failed.
                EmptyClipboard();
                bOk = SetClipboardData(CF_TEXT, h) != nullptr;
            }
            if (!bOk) GlobalFree(h);
        }
        CloseClipboard();
        return bOk;
    }
    if (m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol)) return m_pGrid->CopyRange(CGXCellRange(m_nRow, m_nCol));
    return FALSE;
}

// Only a switch from inactive to active with a window reloads the working style from the grid. The
// flag ends TRUE only when both bActive and bHasWindow are set.
void CGXControl::SetActiveWithWindow(BOOL& bActiveFlag, BOOL bActive, BOOL bHasWindow)
{
    if (bActive && !bActiveFlag && bHasWindow) {
        ResetCellStyle();
        GetCellStyle();
    }
    bActiveFlag = bActive && bHasWindow;
}

// Matches the find text against the cell's display text, using a freshly composed style when the
// params carry none. A match returns TRUE even when the cell could not be selected.
BOOL CGXControl::FindInDisplayText(const void* pFindParams, ROWCOL nRow, ROWCOL nCol, BOOL bSelect)
{
    const auto* p = static_cast<const GXFindReplaceParams*>(pFindParams);
    if (!p) return FALSE;
    std::unique_ptr<CGXStyle> pComposed;
    const CGXStyle* pStyle = p->pStyle;
    if (!pStyle) {
        pComposed = std::make_unique<CGXStyle>();
        m_pGrid->ComposeCellStyle(nRow, nCol, *pComposed, TRUE);
        pStyle = pComposed.get();
    }
    CString sText;
    GetDisplayText(sText, nRow, nCol, nullptr, *pStyle);
    // Without bMatchCase, only the display text is upper-cased; strFind is searched as given.
    if (!p->bMatchCase) sText = CString(PvUpperCase(std::string_view(sText, size_t(sText.GetLength()))).c_str());
    if (sText.Find(p->strFind) < 0) return FALSE;
    if (bSelect) {
        m_pGrid->ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE);
        // The control is activated, and the match selected within it, only when the cell became
        // current or already was.
        if (m_pGrid->PlaceCurrentCell(nRow, nCol, GX_PLACE_NOFOCUS | GX_PLACE_UPDATE) ||
            m_pGrid->IsCurrentCellAt(nRow, nCol)) {
            SetActive(TRUE);
            FindInCell(pFindParams, nRow, nCol, TRUE, TRUE);
            Refresh();
        }
    }
    return TRUE;
}

// Returns TRUE when there is no working style, no modification or no value, so callers see nothing
// to store as success.
BOOL CGXControl::StoreEditTextAsValue(int nType)
{
    CString sText;
    if (!m_pStyle || !IsModified() || !GetEditText(sText)) return TRUE;
    SetActive(FALSE);
    // sText was read from the working copy before this reset discards it. The control is made
    // inactive before the grid writes the value.
    ResetCellStyle();
    return m_pGrid->SetRangeValueText(CGXCellRange(m_nRow, m_nCol), sText, gxOverride, nType, GX_INVALIDATE);
}

// An active control copies and then clears its selection; if the copy fails, nothing is removed. A
// bound current cell lets the grid cut, with styles when GX_CLIP_STYLES is set.
BOOL CGXControl::CutText()
{
    if (IsActive()) {
        if (!CopyText()) return FALSE;
        ReplaceSelection("");
        return TRUE;
    }
    if (m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol))
        return m_pGrid->CutRange(CGXCellRange(m_nRow, m_nCol), (m_pGrid->GetClipboardFlags() & GX_CLIP_STYLES) != 0);
    return FALSE;
}

// Only the style's own read-only flag counts here, whatever the grid's enforcement setting is.
BOOL CGXControl::CanCut() { return m_bInit && !GetCellStyle().GetReadOnly(); }

// Tells whether text holds more than one cell: any tab, or a line break other than trailing ones.
// For example, "a\tb" and "a\r\nb" are blocks, but "abc\r\n" is not.
BOOL GXIsCellBlockText(const char* p, size_t n)
{
    // Reads at most n bytes and stops at the first NUL, since a clipboard block can be larger than
    // its text.
    n = strnlen(p, n);
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n')) --n;  // a final line break ends the one row
    return std::find_if(p, p + n, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }) != p + n;
}

// Keeps only the first line and turns tabs into spaces. For example, "x\ty\r\nz" becomes "x y".
CString GXInlinePasteText(const CString& sText)
{
    const int nEnd = sText.FindOneOf("\r\n");
    CString sLine = nEnd < 0 ? sText : sText.Left(nEnd);
    sLine.Replace('\t', ' ');
    return sLine;
}

namespace {

// Runs fn with the clipboard's text (CF_TEXT, else CF_OEMTEXT) and its block size; false when
// there is none. The clipboard is opened for the window unless one of ours holds it open.
template <class Fn> BOOL WithClipboardText(CWnd* pWnd, Fn fn)
{
    // The clipboard is closed only when this call opened it. If another window already holds it
    // open, the data is read without opening it.
    const BOOL bOpened = !GetOpenClipboardWindow() && ::OpenClipboard(pWnd ? pWnd->GetSafeHwnd() : nullptr);
    BOOL bFound = FALSE;
    HGLOBAL h = GetClipboardData(CF_TEXT);
    if (!h) h = GetClipboardData(CF_OEMTEXT);
    if (h) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            bFound = TRUE;
            // GlobalSize gives the block size, which may exceed the text, so fn must bound its
            // reading itself. TRUE means data was locked, even if fn used none of it.
            fn(p, GlobalSize(h));
            GlobalUnlock(h);
        }
    }
    if (bOpened) CloseClipboard();
    return bFound;
}

}  // namespace

// Leaves the paste to the grid only for an active, bound, still unmodified control whose clipboard
// text is a block.
BOOL CGXControl::LeavesBlockToGrid()
{
    // A click opens the editor; until the user types, a block is meant for the cells.
    if (!m_bInit || !IsActive() || IsModified()) return FALSE;
    BOOL bBlock = FALSE;
    WithClipboardText(GetGridWnd(), [&](const char* p, size_t n) { bBlock = GXIsCellBlockText(p, n); });
    return bBlock;
}

// With the grid's styles clipboard format registered and available and a selection in the grid,
// the paste belongs to the grid. Otherwise inline paste is refused when unbound, inactive,
// read-only or holding a block.
BOOL CGXControl::RefusesInlinePaste()
{
    CGXGridParam* pParam = m_pGrid->GetParam();
    const UINT nStylesFormat = GXGetLibraryState().m_nStylesClipboardFormat;
    if (nStylesFormat && IsClipboardFormatAvailable(nStylesFormat) && pParam && pParam->HasSelection()) return TRUE;
    return !m_bInit || !IsActive() || GetCellStyle().GetReadOnly() || LeavesBlockToGrid();
}

// Text that is not a block is pasted inline, where PasteText may still refuse it. A block goes to
// the grid if the grid can paste.
void CGXControl::PasteFromKey()
{
    if (!LeavesBlockToGrid())
        PasteText();
    else if (m_pGrid->CanPaste())
        m_pGrid->Paste();
}

BOOL CGXControl::CanPaste()
{
    if (RefusesInlinePaste()) return FALSE;
    return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
}

// Only the first line is pasted, with tabs as spaces, and CanPasteText may veto it. The result is
// TRUE whenever clipboard text was found, even when vetoed.
BOOL CGXControl::PasteText()
{
    if (!CanPaste()) return FALSE;
    return WithClipboardText(GetGridWnd(), [&](const char* p, size_t n) {
        const CString sText = GXInlinePasteText(CString(p, int(strnlen(p, n))));
        if (CanPasteText(sText)) ReplaceSelection(sText);
    });
}

BOOL CGXControl::GetStyleValueText(ROWCOL, ROWCOL, const CGXStyle& style, CString& sText)
{
    sText = style.GetValue();
    return TRUE;
}

BOOL CGXControl::FindInCell(const void* pParams, ROWCOL nRow, ROWCOL nCol, BOOL bCurrentPos, BOOL bSelect)
{
    CGXAbstractGridFindReplaceImp* p = m_pGrid->GetFindReplaceImp();
    return p && pParams ? p->FindInCellText(this, *static_cast<const GXFindReplaceParams*>(pParams), nRow, nCol,
                                            bCurrentPos, bSelect)
                        : FALSE;
}

// The base control replaces the whole cell value, not a part of it, and only while the bound cell
// is current.
void CGXControl::ReplaceSelection(LPCTSTR pszText)
{
    if (m_bInit && m_pGrid->IsCurrentCellAt(m_nRow, m_nCol))
        m_pGrid->SetValueRange(CGXCellRange(m_nRow, m_nCol), pszText, gxCopy, 0, GX_UPDATENOW);
}

BOOL CGXControl::ReplaceInCell(const void* pParams, ROWCOL nRow, ROWCOL nCol)
{
    CGXAbstractGridFindReplaceImp* p = m_pGrid->GetFindReplaceImp();
    return p && pParams ? p->ReplaceInCellText(this, *static_cast<const GXFindReplaceParams*>(pParams), nRow, nCol)
                        : FALSE;
}

// The base control treats the whole value as the selection, yet returns FALSE.
BOOL CGXControl::GetSelectionText(CString& sText)
{
    GetCellValueText(sText);
    return FALSE;
}

// ---- Messages passed on ----

void CGXControl::OnChildButtonClicked(CGXChild*) { m_pGrid->OnCellButtonClicked(m_nRow, m_nCol); }

// Acts only on scroll messages while active. For example, with FrozenCols 2, a span over columns 1
// to 4 has left <= 2 and right > 2, so it straddles the boundary.
void CGXControl::HandleScrollMessage(UINT message)
{
    if ((message != WM_HSCROLL && message != WM_VSCROLL) || !IsActive()) return;
    CGXCellRange span;
    if (!m_pGrid->SpanOfCell(m_nRow, m_nCol, span)) return;
    const ROWCOL nFrozenCols = m_pGrid->FrozenCols(), nFrozenRows = m_pGrid->FrozenRows();
    // Scrolling would split a span that straddles the frozen boundary.
    const bool bSplitCols = span.left <= nFrozenCols && span.right > nFrozenCols;
    const bool bSplitRows = span.top <= nFrozenRows && span.bottom > nFrozenRows;
    if (bSplitCols || bSplitRows) {
        // The pending edit is committed before the control is made inactive and the cell
        // repainted.
        if (IsModified()) CommitValue();
        SetActive(FALSE);
        Refresh();
    }
}

void CGXControl::OnWinIniChange(LPCTSTR pszSection)
{
    // Each child gets the notification in list order.
    for (auto& p : m_children) p->OnWinIniChange(pszSection);
}

void CGXControl::OnSysColorChange()
{
    for (auto& p : m_children) p->OnSysColorChange();
}

void CGXControl::OnCancelMode()
{
    for (auto& p : m_children) p->OnCancelMode();
}

// The style is loaded even when enforcement is off. Without enforcement, the answer is always
// FALSE.
BOOL CGXControl::IsCellReadOnly()
{
    const CGXStyle& style = GetCellStyle();
    CGXGridParam* pParam = m_pGrid->GetParam();
    if (!pParam || !pParam->IsEnforceReadOnly()) return FALSE;
    return m_pGrid->IsReadOnly() || style.GetReadOnly();
}

// ---- Cell tips ----

BOOL CGXControl::NeedsCellTip(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    // Cell tips are delegated to m_pTip. Without one, there is no tip and GX_NO_CELLTIP is the
    // kind.
    return m_pTip ? m_pTip->NeedsCellTip(nRow, nCol, style) : FALSE;
}

int CGXControl::GetCellTipKind(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    return m_pTip ? m_pTip->GetCellTipKind(nRow, nCol, style) : GX_NO_CELLTIP;
}

void CGXControl::ShowCellTip(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, CWnd* pTipWnd)
{
    if (m_pTip) m_pTip->ShowCellTip(nRow, nCol, style, pTipWnd);
}

// ---- Children ----

void CGXControl::AddChildObject(CGXChild* pChild)
{
    // The control takes ownership of the child. Null is ignored, and adding the same pointer twice
    // is not checked.
    if (pChild) m_children.emplace_back(pChild);
}

// Only the first matching entry is removed. Ownership goes back to the caller, because the pointer
// is released before the entry is erased.
void CGXControl::RemoveChildObject(CGXChild* pChild)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == pChild) {
            (void)it->release();  // removing does not delete the child
            m_children.erase(it);
            // A removed child can no longer be the captured one.
            if (m_pCapturedChild == pChild) m_pCapturedChild = nullptr;
            return;
        }
}

// Gives null for a negative or too-large index.
CGXChild* CGXControl::GetChildObject(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_children.size()) ? m_children[size_t(nIndex)].get() : nullptr;
}

// ---- 3D look ----

void CGXControl::Draw3dBackground(CDC* pDC, const CRect& rect, const CGXStyle& style, BOOL bForce)
{
    // Nothing is drawn when printing in black and white. The interior is filled only when forced
    // or while the grid paints backgrounds.
    CGXProperties* pProps = m_pGrid->GetProperties();
    if (!pDC || (m_pGrid->IsPrinting() && pProps && pProps->m_bBlackWhite)) return;
    if (bForce || m_pGrid->IsPaintingBackground()) {
        const CGXPackedBrush& brush = style.GetInterior();
        // A solid interior fills with its colour directly; anything else goes through the grid's brushes.
        if (brush.GetStyle() == GX_BS_SOLID)
            FillSolidRect(pDC, rect, brush.GetColor());
        else
            m_pGrid->DrawBrushRect(pDC, rect, brush);
    }
    // The 3D border is drawn even when the fill was skipped.
    Draw3dBorder(pDC, rect, style);
}

// Only raised or inset frames are drawn, inside the border-less rectangle grown by one pixel at
// the top and left.
void CGXControl::Draw3dBorder(CDC* pDC, const CRect& rect, const CGXStyle& style)
{
    CGXProperties* pProps = m_pGrid->GetProperties();
    if (!pDC || (m_pGrid->IsPrinting() && pProps && pProps->m_bBlackWhite)) return;
    CRect r = m_pGrid->CellInnerRect(rect, style, FALSE);
    const DWORD nFrame = style.GetIncludeDraw3dFrame() ? style.GetDraw3dFrame() : 0;
    if (nFrame != gxFrameRaised && nFrame != gxFrameInset) return;
    r.left -= 1;
    r.top -= 1;
    const COLORREF highlight = GXGetAppData()->m_sysColors.LookupColor(COLOR_BTNHIGHLIGHT);
    const COLORREF black = RGB(0, 0, 0);
    const bool bRaised = nFrame == gxFrameRaised;
    // A raised frame passes the highlight colour first and black second. An inset frame swaps
    // them.
    GetDrawingAndFormatting()->Draw3dFrame(pDC, r.left, r.top, r.right, r.bottom, 1, bRaised ? highlight : black,
                                           bRaised ? black : highlight);
}

// Acts only on an existing, visible window. The caret is hidden, and the window is moved to zero
// size and then hidden, all while the current cell is locked.
void CGXControl::HideCellWindow(CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd() || !pWnd->IsWindowVisible()) return;
    ::HideCaret(pWnd->GetSafeHwnd());
    CGXCurrentCellLock lock(*m_pGrid, TRUE);
    pWnd->MoveWindow(0, 0, 0, 0, FALSE);
    pWnd->ShowWindow(SW_HIDE);
}

// Focus moves to the cell window only if the grid window holds focus, under a current-cell lock.
void CGXControl::FocusCellWindow(CWnd* pWnd)
{
    CWnd* pGridWnd = GetGridWnd();
    if (pGridWnd && ::GetFocus() == pGridWnd->GetSafeHwnd()) {
        CGXCurrentCellLock lock(*m_pGrid, TRUE);
        pWnd->SetFocus();
    }
}

// Both guards live for the whole call to fn and end in reverse order after it returns.
void CGXControl::WithFocusChangesIgnored(const std::function<void()>& fn)
{
    CGXTakingFocus taking(*m_pGrid, TRUE);
    CGXCurrentCellLock lock(*m_pGrid, TRUE);
    fn();
}

// FALSE when the grid has no mark-edit-header implementation.
BOOL CGXControl::IsHeaderMarked(ROWCOL nRow, ROWCOL nCol, const CGXStyle&)
{
    CGXAbstractGridMarkEditHeaderImp* p = m_pGrid->GetMarkEditHeaderImp();
    return p ? p->IsHeaderMarked(m_pGrid, nRow, nCol) : FALSE;
}

// Registers the user attributes that Validate reads: the warning message, the minimum and maximum
// bounds shown as non-wrapping spin edits, and RTL reading shown as a 3D check box.
void CGXControl::AddValidationAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle warningStyle;
    pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MSG, &warningStyle);
    CGXStyle rangeStyle;
    rangeStyle.SetControl(WORD(GX_IDS_CTRL_SPINEDIT)).SetWrapText(FALSE);
    pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MAX, &rangeStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MIN, &rangeStyle);
    CGXStyle rtlStyle;
    rtlStyle.SetControl(WORD(GX_IDS_CTRL_CHECKBOX3D));
    pStylesMap->AddUserAttribute(GX_IDS_UA_RTLREADING, &rtlStyle);
}

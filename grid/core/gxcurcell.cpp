// Current cell and keys: placing, moving and releasing the current cell, the control
// notifications and key processing.

#include <algorithm>
#include <cassert>

#include "platform/base/scopedvalue.h"
#include "platform/base/utf8.h"
#include "grid/core/gxgrid.h"
#include "platform/gdi/gdiobj.h"
#include "platform/win/win.h"

#include "grid/core/gxctrl.h"

namespace {

BOOL IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The window that has the focus lies in (or is) the grid window.
BOOL FocusInGrid(CWnd* pGridWnd)
{
    HWND hFocus = ::GetFocus();
    HWND hGrid = pGridWnd ? pGridWnd->GetSafeHwnd() : nullptr;
    return hFocus && hGrid && (hFocus == hGrid || ::IsChild(hGrid, hFocus));
}

// Keys typed ahead while a cell was left must not land in the next cell.
void RemovePendingKeys(HWND hWnd)
{
    if (!hWnd) return;
    MSG msg;
    while (::PeekMessage(&msg, hWnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
}

// Repeat count of a key message (at least 1).
UINT RepeatCount(LPARAM lParam) { return std::max<UINT>(1, LOWORD(DWORD(lParam))); }

// The move of a key (0: the key moves nothing); End and Home move only with Ctrl.
int KeyMoveDirection(UINT nChar, BOOL bCtrl)
{
    static constexpr struct {
        UINT nChar;
        int nPlain, nCtrl;
    } kMoves[] = {
        {VK_NEXT, GX_PAGEDOWN, GX_PAGEDOWN}, {VK_PRIOR, GX_PAGEUP, GX_PAGEUP},
        {VK_END, 0, GX_BOTTOMRIGHT},         {VK_HOME, 0, GX_TOPLEFT},
        {VK_LEFT, GX_LEFT, GX_FIRSTCOL},     {VK_UP, GX_UP, GX_FIRSTROW},
        {VK_RIGHT, GX_RIGHT, GX_LASTCOL},    {VK_DOWN, GX_DOWN, GX_LASTROW},
    };
    for (const auto& m : kMoves)
        if (m.nChar == nChar) return bCtrl ? m.nCtrl : m.nPlain;
    return 0;
}

}  // namespace

// ---- Queries ----

CGXControl* CGXGridCore::ControlOfCell(ROWCOL nRow, ROWCOL nCol)
{
    if (IsCurrentCellAt(nRow, nCol, TRUE)) {
        if (CGXControl* pControl = CurrentCellControl()) return pControl;
    }
    const CGXStyle& style = GetCellStyleCached(nRow, nCol);
    return GetRegisteredControl(style.GetIncludeControl() ? style.GetControl() : WORD(0));
}

BOOL CGXGridCore::ValidateCellChange(ROWCOL nRow, ROWCOL nCol, int nMode, ROWCOL, ROWCOL)
{
    if (nMode == GX_VALIDATE_TARGET) {
        if (nRow > RowCount() || nCol > ColCount()) return FALSE;
        const CGXStyle& style = GetCellStyleCached(nRow, nCol);
        return !style.GetIncludeEnabled() || style.GetEnabled();
    }
    m_sWarningText.Empty();
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    if (pControl && pControl->IsModified()) return pControl->Validate();
    return TRUE;
}

// ---- Placing ----

void CGXGridCore::StoreCurrentCellPosition(ROWCOL nRow, ROWCOL nCol)
{
    assert(nRow <= RowCount() && nCol <= ColCount());  // the current cell lies inside the counts
    m_nCurrentRow = nRow;
    m_nCurrentCol = nCol;
    m_bHasCurrentCell = TRUE;
    if (m_pParam) m_pParam->RememberCell(nRow, nCol);
}

void CGXGridCore::ForgetCurrentCell()
{
    m_bHasCurrentCell = FALSE;
    if (m_pParam) m_pParam->ForgetRememberedCell();
}

// Gives the focus back to the window that had it before a refused move, when it is still there.
void CGXGridCore::RestoreFocusAfterRefusal(HWND hFocus, BOOL bWasActive)
{
    if (!bWasActive || !hFocus || !::IsWindow(hFocus) || !::IsWindowVisible(hFocus)) return;
    HWND hGrid = m_pGridWnd ? m_pGridWnd->GetSafeHwnd() : nullptr;
    if (hGrid && (hFocus == hGrid || ::IsChild(hGrid, hFocus))) m_bFocusFromGrid = TRUE;
    ::SetFocus(hFocus);
}

// The headers of a cell the current cell left or reached are drawn anew (kind: 1 only the
// column changed, 2 only the row, 0 both).
void CGXGridCore::OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol, int nKind, UINT flags)
{
    if (m_pMarkEditHeaderImp && nKind >= 0)
        m_pMarkEditHeaderImp->RedrawHeadersOfCell(this, nRow, nCol, nKind,
                                                  flags & GX_UPDATENOW ? GX_UPDATENOW : GX_INVALIDATE);
}

// What the old current cell held when the move began: a refused leave gives it back.
struct CGXGridCore::LeavingCell {
    CGXControl* pControl;
    ROWCOL nRow, nCol;
    BOOL bModified;
    CString sText;  // the initialised control's text
    HWND hFocus;
    BOOL bWasActive;
};

// How the current cell changes, for the moved-cell redraw: 1 only the column, 2 only the row,
// 0 both (or there is no old data cell), -1 not at all.
int CGXGridCore::CurrentCellMoveKind(ROWCOL nRow, ROWCOL nCol)
{
    if (!m_bHasCurrentCell || m_nCurrentRow <= HeaderRows() || m_nCurrentCol <= HeaderCols()) return 0;
    if (nRow == m_nCurrentRow) return nCol == m_nCurrentCol ? -1 : 1;
    return nCol == m_nCurrentCol ? 2 : 0;
}

BOOL CGXGridCore::PlaceCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    if (!m_pParam) return FALSE;
    // Only (-1, -1) ends the current cell; any other target beyond the grid is refused before
    // the old cell is touched, so it stays current (and editing) as it was.
    const BOOL bEnd = nRow == GX_INVALID && nCol == GX_INVALID;
    if (!bEnd) {
        if (nRow > RowCount() || nCol > ColCount()) return FALSE;
        CGXCellRange covered;
        if (GetCoveredCellsRowCol(nRow, nCol, covered)) {
            nRow = covered.top;
            nCol = covered.left;
        }
    }

    const int nKind = CurrentCellMoveKind(nRow, nCol);
    const ROWCOL nOldRow = m_nCurrentRow, nOldCol = m_nCurrentCol;
    const BOOL bHadCell = m_bHasCurrentCell;
    if (CGXControl* pOld = bHadCell ? CurrentCellControl() : nullptr) {
        if (!LeaveCurrentCell(pOld, nRow, nCol, nKind, flags)) return FALSE;
    } else if (bHadCell) {
        ForgetCurrentCell();
    }
    if (bEnd) return FALSE;

    const BOOL bPlaced = ValidateCellChange(nRow, nCol, GX_VALIDATE_TARGET, nOldRow, nOldCol);
    if (bPlaced) {
        EnterCurrentCell(nRow, nCol, flags);
    } else if (bHadCell) {
        StoreCurrentCellPosition(nOldRow, nOldCol);
        if (CGXControl* pBack = CurrentCellControl()) {
            pBack->InitForCell(nOldRow, nOldCol);
            pBack->Refresh();
        }
    }

    // A locked grid draws nothing: forcing its paint now would only repeat the one after the unlock.
    if ((flags & GX_PLACE_UPDATEWINDOW) && !m_pParam->IsRedrawLocked() && m_pGridWnd && m_pGridWnd->GetSafeHwnd())
        m_pGridWnd->UpdateWindow();
    if (!bPlaced) return FALSE;
    if (nKind != -1) OnMovedCurrentCell(nRow, nCol, nKind, flags);
    if (!(flags & GX_PLACE_KEEPSELECTION) && m_bSelectCurrentCell && !m_pParam->IsCellSelected(nRow, nCol)) {
        ClearRangeSelection(GX_INVALIDATE);
        if (nRow > HeaderRows() && nCol > HeaderCols()) {
            const CGXCellRange cell(nRow, nCol);
            SetSelection(&cell, GX_INVALIDATE);
        }
    }
    return TRUE;
}

// Validates, commits and leaves the old cell; a refusal keeps it current. Not re-entrant: the lock.
BOOL CGXGridCore::LeaveCurrentCell(CGXControl* pOld, ROWCOL nRow, ROWCOL nCol, int nKind, UINT flags)
{
    LeavingCell old{pOld, m_nCurrentRow, m_nCurrentCol, pOld->IsModified(), CString(), ::GetFocus(), pOld->IsActive()};
    if (pOld->IsInitialized()) pOld->GetCellValueText(old.sText);
    const PvScopedValue lock(m_bLockCurrentCell, TRUE);
    if (old.bWasActive && FocusInGrid(m_pGridWnd)) RemovePendingKeys(old.hFocus);

    if (!ValidateCellChange(nRow, nCol, GX_VALIDATE_LEAVE, old.nRow, old.nCol)) {
        if (m_sWarningText.IsEmpty()) RestoreFocusAfterRefusal(old.hFocus, old.bWasActive);
        ShowWarningText(old.nRow, old.nCol);
        pOld->Refresh();
        return FALSE;
    }

    BOOL bChanged = FALSE;
    if (!CommitLeavingCell(old, bChanged)) return RestoreRefusedCell(old);
    ForgetCurrentCell();
    if (pOld->IsInitialized()) pOld->Hide();
    pOld->SetActive(FALSE);
    const BOOL bLeft = pOld->LeaveCell(nRow, nCol);
    ShowWarningText(old.nRow, old.nCol);
    if (!bLeft) return RestoreRefusedCell(old);

    OnMovedCurrentCell(old.nRow, old.nCol, nKind, flags);
    if (bChanged)
        RedrawCells(old.nRow, old.nCol, old.nRow, old.nCol, GX_INVALIDATE);
    else
        pOld->Refresh();
    pOld->ReleaseCell();
    if ((flags & GX_PLACE_UPDATEWINDOW) && m_pGridWnd && m_pGridWnd->GetSafeHwnd()) m_pGridWnd->UpdateWindow();
    return TRUE;
}

// Commits the leaving cell's edit: whether it went through; bChanged, whether it stored a change.
BOOL CGXGridCore::CommitLeavingCell(const LeavingCell& old, BOOL& bChanged)
{
    CGXControl* pOld = old.pControl;
    // The data's error text belongs to this commit only; a formula store keeps a parse
    // message until it is fetched below.
    ResetDataError();
    BOOL bCommitted = TRUE;
    if (old.bModified) {
        bCommitted = (pOld->CommitValue() & 1) != 0;
        bChanged = bCommitted;
    }
    if (bCommitted && pOld->IsInitialized()) bCommitted = pOld->EndEditing();
    if (bCommitted && old.bModified && pOld->IsInitialized()) RecalcAndRefresh(FALSE, nullptr, TRUE);
    if (m_sWarningText.IsEmpty()) {
        CString sError;
        if (GetDataErrorText(sError)) m_sWarningText = sError;
        ResetDataError();
    }
    return bCommitted;
}

// A refused commit or leave keeps the old cell current with the text it had; the move fails.
BOOL CGXGridCore::RestoreRefusedCell(const LeavingCell& old)
{
    CGXControl* pOld = old.pControl;
    RestoreFocusAfterRefusal(old.hFocus, old.bWasActive);
    ShowWarningText(old.nRow, old.nCol);
    StoreCurrentCellPosition(old.nRow, old.nCol);
    pOld->Hide();
    if (!pOld->IsInitializedFor(old.nRow, old.nCol)) pOld->InitForCell(old.nRow, old.nCol);
    if (old.bModified) {
        pOld->SetActive(TRUE);
        pOld->SetEditText(old.sText);
        pOld->SetModified(TRUE);
    } else if (old.bWasActive) {
        pOld->SetActive(TRUE);
    }
    pOld->Refresh();
    return FALSE;
}

// Makes (nRow, nCol), which may become current, the current cell and binds its control.
void CGXGridCore::EnterCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    if (m_pParam->IsRedrawLocked()) {
        StoreCurrentCellPosition(nRow, nCol);
        if (CGXControl* pNew = CurrentCellControl()) pNew->InitForCell(nRow, nCol);
    } else {
        if (!(flags & GX_PLACE_NOFOCUS) && m_pGridWnd && m_pGridWnd->GetSafeHwnd() && m_pGridWnd->IsWindowVisible()) {
            const PvScopedValue taking(m_bTakingFocus, TRUE);
            m_pGridWnd->SetFocus();
        }
        StoreCurrentCellPosition(nRow, nCol);
        if (CGXControl* pNew = CurrentCellControl()) {
            pNew->InitForCell(nRow, nCol);
            if (flags & GX_PLACE_ACTIVATE) pNew->SetActive(TRUE);
            pNew->Refresh();
        }
    }
    if (flags & GX_PLACE_SCROLL) ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE);
}

BOOL CGXGridCore::StoreCurrentCellEdit(BOOL bSave, UINT flags, BOOL bCreateHint)
{
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    BOOL bResult = TRUE;
    if (pControl) {
        if (bSave) {
            if (pControl->IsActive() || pControl->IsModified())
                bResult = PlaceCurrentCell(m_nCurrentRow, m_nCurrentCol, flags);
        } else {
            if (pControl->IsActive()) bResult = pControl->CancelEditing();
            pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
            pControl->Refresh();
            pControl->AfterCancelEditing();
        }
    }
    if (!m_bMovingCurrentCell) ResetCurrentCellStyle(FALSE);
    // The other views of the document store their edits too; one refusal fails the whole.
    if (bResult && bSave && bCreateHint && m_pUpdateHintImp && m_bHintsEnabled)
        bResult = m_pUpdateHintImp->SendHint(this, gxHintStoreEdit, nullptr, nullptr, 0, 0, flags);
    return bResult;
}

BOOL CGXGridCore::ReleaseCurrentCell(BOOL bCommit)
{
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    if (!pControl) return TRUE;
    BOOL bResult = TRUE;
    if (bCommit && ValidateCellChange(m_nCurrentRow, m_nCurrentCol, GX_VALIDATE_LEAVE) && pControl->IsModified())
        bResult = (pControl->CommitValue() & 1) != 0;
    pControl->ReleaseCell();
    return bResult;
}

void CGXGridCore::HideCurrentCellControl()
{
    if (CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr) pControl->Hide();
}

void CGXGridCore::SetWarningText(LPCTSTR pszText) { m_sWarningText = pszText ? pszText : ""; }

void CGXGridCore::ShowWarningText(ROWCOL nRow, ROWCOL nCol)
{
    if (m_sWarningText.IsEmpty()) return;
    HWND hFocus = ::GetFocus();
    RemovePendingKeys(hFocus);
    ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE);
    const CString sText = m_sWarningText;
    m_sWarningText.Empty();
    AfxMessageBox(sText, MB_OK);
    m_bWarningShown = TRUE;
    if (hFocus && ::IsWindow(hFocus)) ::SetFocus(hFocus);
}

// ---- The control notifications: the record grids override them ----

BOOL CGXGridCore::OnValidateCell(ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::OnStartEditing(ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::OnModifyCell(ROWCOL, ROWCOL)
{
    SetDocumentModified(TRUE);
    return TRUE;
}
BOOL CGXGridCore::OnCancelEditing(ROWCOL, ROWCOL) { return TRUE; }
void CGXGridCore::OnCanceledEditing(ROWCOL, ROWCOL) {}
BOOL CGXGridCore::OnEndEditing(ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::OnLeftCell(ROWCOL, ROWCOL, ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::OnDeleteCell(ROWCOL, ROWCOL) { return TRUE; }
void CGXGridCore::OnInitCurrentCell(ROWCOL, ROWCOL) {}
void CGXGridCore::OnChangedCurrentCell(ROWCOL, ROWCOL) {}

BOOL CGXGridCore::ScrollBy(int nDirection, int nCount)
{
    return ScrollWithHint(nDirection, ROWCOL(nCount), GX_SMART, TRUE);
}

// ---- Moving ----

BOOL CGXGridCore::FindNextEnabledCell(ROWCOL& nRow, ROWCOL& nCol, int nDirection)
{
    const ROWCOL nRows = RowCount(), nCols = ColCount();
    const ROWCOL nFirstRow = HeaderRows() + 1, nFirstCol = HeaderCols() + 1;
    ROWCOL r = nRow, c = nCol;
    if (r < nFirstRow || c < nFirstCol || r > nRows || c > nCols) return FALSE;
    const BOOL bValid = nDirection >= GX_UP && nDirection <= GX_RIGHT;
    const BOOL bRows = nDirection == GX_UP || nDirection == GX_DOWN;
    const BOOL bBack = nDirection == GX_UP || nDirection == GX_LEFT;
    // A walk along a hidden column or row can land nowhere: end it before it reads every cell
    // (in a record grid, every record) on the way.
    if (bValid && (bRows ? ColWidth(c) : RowHeight(r)) <= 0) return FALSE;
    for (;;) {
        CGXCellRange covered;
        const BOOL bCovered = GetCoveredCellsRowCol(r, c, covered) && (covered.top != r || covered.left != c);
        // The style is composed only for a cell that could be the answer.
        if (!bCovered && RowHeight(r) > 0 && ColWidth(c) > 0) {
            const CGXStyle& style = GetCellStyleCached(r, c);
            if (!style.GetIncludeEnabled() || style.GetEnabled()) {
                nRow = r;
                nCol = c;
                return TRUE;
            }
        }
        // Step on, jumping over a covering range to its edge.
        if (!bValid) return FALSE;
        ROWCOL& n = bRows ? r : c;
        if (bCovered) n = bRows ? (bBack ? covered.top : covered.bottom) : (bBack ? covered.left : covered.right);
        if (bBack ? n <= (bRows ? nFirstRow : nFirstCol) : n >= (bRows ? nRows : nCols)) return FALSE;
        n = bBack ? n - 1 : n + 1;
    }
}

// One step up or left (bBack) or down or right, over hidden rows and disabled cells; the
// frozen boundary is crossed to the last frozen or the top scrolled row or column.
BOOL CGXGridCore::StepCurrentCell(BOOL bRows, BOOL bBack, ROWCOL& nRow, ROWCOL& nCol, ROWCOL& nPassed)
{
    ROWCOL& n = bRows ? nRow : nCol;
    const ROWCOL nFrozen = bRows ? FrozenRows() : FrozenCols();
    const ROWCOL nTop = bRows ? m_nTopRow : m_nLeftCol;
    const ROWCOL nFirst = (bRows ? HeaderRows() : HeaderCols()) + 1;
    const ROWCOL nLast = bRows ? RowCount() : ColCount();
    // Rows between the frozen part and the top row are scrolled out: a step passes over them.
    const BOOL bGap = nFrozen >= nFirst && nTop > nFrozen + 1;
    ROWCOL next;
    if (bBack) {
        if (n <= nFirst) return FALSE;
        next = n - 1;
        if (bGap && n == nTop) {
            next = nFrozen;
            nPassed += nTop - nFrozen - 1;
        }
    } else {
        if (n >= nLast) return FALSE;
        next = (bGap && n == nFrozen) ? nTop : n + 1;
    }
    if (next < nFirst) return FALSE;
    ROWCOL r = bRows ? next : nRow, c = bRows ? nCol : next;
    if (!FindNextEnabledCell(r, c, bRows ? (bBack ? GX_UP : GX_DOWN) : (bBack ? GX_LEFT : GX_RIGHT))) return FALSE;
    nRow = r;
    nCol = c;
    return TRUE;
}

BOOL CGXGridCore::MoveCurrentCell(int nDirection, UINT nCount, BOOL bSelect)
{
    if (!m_pParam || !m_bInitDone) return FALSE;
    const ROWCOL nRows = RowCount(), nCols = ColCount();
    const ROWCOL nFirstRow = HeaderRows() + 1, nFirstCol = HeaderCols() + 1;
    if (nRows < nFirstRow || nCols < nFirstCol) return FALSE;

    ROWCOL nRow = m_nCurrentRow, nCol = m_nCurrentCol;
    if (!m_bHasCurrentCell) {
        ROWCOL nRemRow = nFirstRow, nRemCol = nFirstCol;
        m_pParam->GetRememberedCell(nRemRow, nRemCol);
        nRow = std::clamp(nRemRow, nFirstRow, nRows);
        nCol = std::clamp(nRemCol, nFirstCol, nCols);
    }
    const ROWCOL nStartRow = nRow, nStartCol = nCol;

    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    const BOOL bFast = m_bFastMoveCurrentCell && !(pControl && pControl->IsModified());
    const PvScopedValue moving(m_bMovingCurrentCell, bFast ? TRUE : m_bMovingCurrentCell);

    ROWCOL nPassedRows = 0, nPassedCols = 0;
    BOOL bFound = FALSE;
    if (nDirection >= GX_UP && nDirection <= GX_RIGHT) {
        const BOOL bRows = nDirection == GX_UP || nDirection == GX_DOWN;
        const BOOL bBack = nDirection == GX_UP || nDirection == GX_LEFT;
        ROWCOL& nPassed = bRows ? nPassedRows : nPassedCols;
        for (UINT i = 0; i < std::max(nCount, 1u) && StepCurrentCell(bRows, bBack, nRow, nCol, nPassed); ++i)
            bFound = TRUE;
    } else if (nDirection == GX_PAGEDOWN || nDirection == GX_PAGEUP) {
        bFound = PageCurrentCell(nDirection == GX_PAGEDOWN, nRow, nCol);
    } else {
        bFound = JumpCurrentCell(nDirection, nRow, nCol);
    }

    BOOL bPlaced = FALSE;
    if (bFound && (nRow != nStartRow || nCol != nStartCol || !m_bHasCurrentCell)) {
        UINT flags = GX_PLACE_DEFAULT;
        if (bSelect && m_bSelectCurrentCell) {
            if (!m_pParam->IsCellSelected(nRow, nCol)) ClearRangeSelection(GX_INVALIDATE);
        } else {
            flags |= GX_PLACE_KEEPSELECTION;
        }
        bPlaced = PlaceCurrentCell(nRow, nCol, flags);
    }
    // A move that stayed in the frozen part scrolls back over what it passed.
    if (nPassedRows && IsInFrozenRows(nRow)) ScrollWithHint(GX_UP, nPassedRows, GX_SMART, TRUE);
    if (nPassedCols && IsInFrozenCols(nCol)) ScrollWithHint(GX_LEFT, nPassedCols, GX_SMART, TRUE);
    return bPlaced;
}

// Page Down scrolls by the rows shown below the top row, Page Up by the rows above it that fit the
// scrolled part; the row moves as far, to the nearest enabled cell (the way of the page first).
BOOL CGXGridCore::PageCurrentCell(BOOL bDown, ROWCOL& nRow, ROWCOL nCol)
{
    const ROWCOL nFirstRow = HeaderRows() + 1, nRows = RowCount();
    if (bDown) {
        const ROWCOL nDist = std::max<ROWCOL>(1, std::max(m_nTopRow, LastVisibleRow()) - m_nTopRow);
        ScrollWithHint(GX_DOWN, nDist, GX_SMART, TRUE);
        nRow = std::min<ROWCOL>(nRows, nRow + nDist);
        return FindNextEnabledCell(nRow, nCol, GX_DOWN) || FindNextEnabledCell(nRow, nCol, GX_UP);
    }
    const ROWCOL nFrozen = FrozenRows();
    int nHeight = GetDrawingArea().Height() - SumRowHeights(0, nFrozen);
    ROWCOL nUp = 0;
    for (ROWCOL r = m_nTopRow; r > nFrozen + 1 && nHeight > 0; --r) {
        nHeight -= RowHeight(r - 1);
        if (nHeight >= 0) ++nUp;
    }
    nUp = std::max<ROWCOL>(1, nUp);
    ScrollWithHint(GX_UP, nUp, GX_SMART, TRUE);
    nRow = nRow > nFirstRow + nUp ? nRow - nUp : nFirstRow;
    return FindNextEnabledCell(nRow, nCol, GX_UP) || FindNextEnabledCell(nRow, nCol, GX_DOWN);
}

// The moves to the grid's edges: the first or last row or column, the top-left or bottom-right
// cell, each to the nearest enabled cell inward. The last row or column waits for the count.
BOOL CGXGridCore::JumpCurrentCell(int nDirection, ROWCOL& nRow, ROWCOL& nCol)
{
    const ROWCOL nRows = RowCount(), nCols = ColCount();
    const ROWCOL nFirstRow = std::max(HeaderRows() + 1, FrozenRows() + 1);
    const ROWCOL nFirstCol = std::max(HeaderCols() + 1, FrozenCols() + 1);
    switch (nDirection) {
    case GX_FIRSTROW: nRow = std::min(nFirstRow, nRows); return FindNextEnabledCell(nRow, nCol, GX_DOWN);
    case GX_LASTROW:
        EnsureCountComplete();
        nRow = RowCount();
        return FindNextEnabledCell(nRow, nCol, GX_UP);
    case GX_FIRSTCOL:
        SetLeftCol(nFirstCol, GX_SMART, TRUE);
        nCol = std::min(nFirstCol, nCols);
        return FindNextEnabledCell(nRow, nCol, GX_RIGHT);
    case GX_LASTCOL:
        EnsureCountComplete();
        nCol = ColCount();
        return FindNextEnabledCell(nRow, nCol, GX_LEFT);
    case GX_TOPLEFT:
        SetLeftCol(nFirstCol, GX_SMART, TRUE);
        nRow = std::min(nFirstRow, nRows);
        nCol = std::min(nFirstCol, nCols);
        return FindNextEnabledCell(nRow, nCol, GX_DOWN) || FindNextEnabledCell(nRow, nCol, GX_RIGHT);
    case GX_BOTTOMRIGHT:
        EnsureCountComplete();
        nRow = RowCount();
        nCol = ColCount();
        return FindNextEnabledCell(nRow, nCol, GX_UP) || FindNextEnabledCell(nRow, nCol, GX_LEFT);
    default: return FALSE;
    }
}

BOOL CGXGridCore::MoveCurrentCellBy(int nDirection, int nCount, UINT)
{
    const UINT n = UINT(std::max(1, nCount));
    if (m_pUserSelectRangeImp) return m_pUserSelectRangeImp->MoveCurrentCell(this, nDirection, n, TRUE);
    return MoveCurrentCell(nDirection, n, TRUE);
}

// ---- Keys ----

BOOL CGXGridCore::ProcessKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    HWND hGrid = m_pGridWnd ? m_pGridWnd->GetSafeHwnd() : nullptr;
    if (hGrid && ::GetCapture() == hGrid) {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) m_pGridWnd->SendMessage(WM_CANCELMODE);
        return TRUE;
    }

    if (m_bHasCurrentCell && !(flags & GX_KEY_FROMCONTROL)) {
        if (CGXControl* pControl = CurrentCellControl()) {
            if (!pControl->IsInitializedFor(m_nCurrentRow, m_nCurrentCol))
                pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
            if (pControl->HandleKeyMessage(message, wParam, lParam, flags)) {
                if (m_bHasCurrentCell) ScrollToCell(m_nCurrentRow, m_nCurrentCol, GX_UPDATENOW, TRUE);
                if (hGrid) m_pGridWnd->UpdateWindow();
                return TRUE;
            }
        }
    }

    const UINT nRep = RepeatCount(lParam);
    const UINT nFlags = HIWORD(DWORD(lParam));
    switch (message) {
    case WM_KEYDOWN: return OnGridKeyDown(UINT(wParam), nRep, nFlags);
    case WM_KEYUP: return OnGridKeyUp(UINT(wParam), nRep, nFlags);
    case WM_CHAR: {
        CString sText;
        const UINT nChar = UINT(wParam);
        if (nChar < 32 || nChar == 127) return OnGridChar(nChar, nRep, nFlags);
        if (nChar > 0xFF) {
            sText = GXCodePointToUtf8(nChar);
        } else if (!GXCollectCharMessage(m_sPendingKeyChar, nChar, sText)) {
            return OnGridChar(nChar, nRep, nFlags);
        }
        return sText.IsEmpty() ? FALSE : OnGridCharText(sText, nRep, nFlags);
    }
    case WM_DEADCHAR: return OnGridDeadChar(UINT(wParam), nRep, nFlags);
    case WM_SYSKEYDOWN: return OnGridSysKeyDown(UINT(wParam), nRep, nFlags);
    case WM_SYSKEYUP: return OnGridSysKeyUp(UINT(wParam), nRep, nFlags);
    case WM_SYSCHAR: return OnGridSysChar(UINT(wParam), nRep, nFlags);
    case WM_SYSDEADCHAR: return OnGridSysDeadChar(UINT(wParam), nRep, nFlags);
    default: return FALSE;
    }
}

// The key-down table: the moves, then the keys that act on the current cell or the clipboard.
BOOL CGXGridCore::OnGridKeyDown(UINT nChar, UINT nRepCnt, UINT)
{
    const BOOL bCtrl = IsKeyDown(VK_CONTROL);
    BOOL bMoved = FALSE;
    BOOL bHandled = FALSE;
    if (const int nDirection = KeyMoveDirection(nChar, bCtrl)) {
        bMoved = MoveCurrentCellBy(nDirection, int(std::max<UINT>(1, nRepCnt)));
        bHandled = TRUE;
    } else {
        bHandled = OnGridCommandKey(nChar, bCtrl, bMoved);
    }
    if (bMoved && m_bKeyboardAutoScroll && !m_bKeyAutoScrollHeld) {
        m_bKeyAutoScrollHeld = TRUE;
        m_nAutoScrollKey = nChar;
        StartAutoScroll(nChar == VK_UP || nChar == VK_DOWN || nChar == VK_PRIOR || nChar == VK_NEXT,
                        nChar == VK_LEFT || nChar == VK_RIGHT, -1);
    }
    if (bHandled && m_pGridWnd && m_pGridWnd->GetSafeHwnd()) m_pGridWnd->UpdateWindow();
    return bHandled;
}

// The keys that store, cancel or start the edit, or use the clipboard; bMoved: Tab or Enter moved.
BOOL CGXGridCore::OnGridCommandKey(UINT nChar, BOOL bCtrl, BOOL& bMoved)
{
    const BOOL bShift = IsKeyDown(VK_SHIFT), bAlt = IsKeyDown(VK_MENU);
    switch (nChar) {
    case VK_BACK:
        if (bCtrl) Redo();
        return bCtrl;
    case VK_TAB:
        if (StoreCurrentCellEdit(TRUE, GX_UPDATENOW, TRUE))
            bMoved = MoveCurrentCell(bShift ? GX_LEFT : GX_RIGHT, 1, TRUE);
        return TRUE;
    case VK_ESCAPE: OnGridEscapeKey(); return TRUE;
    case VK_INSERT:
        if (bCtrl && CanCopy())
            Copy();
        else if (bShift && CanPaste())
            Paste();
        return bCtrl || bShift;
    case VK_DELETE: return OnGridDeleteKey(bCtrl, bShift);
    case VK_F2:
        if (OnGridF2Key()) return TRUE;
        [[fallthrough]];  // without a control F2 is Enter
    case VK_RETURN:
        if (bAlt || bCtrl || bShift) return FALSE;
        if (StoreCurrentCellEdit(TRUE, GX_UPDATENOW, TRUE)) {
            if (const int nDir = EnterKeyDirection()) bMoved = MoveCurrentCell(nDir, 1, TRUE);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Esc drops the pending cut, cancels the edit and, unless the parameter object keeps it, the selection.
void CGXGridCore::OnGridEscapeKey()
{
    ClearCutPending();
    if (m_bHasCurrentCell) {
        if (CGXControl* pControl = CurrentCellControl()) {
            if (pControl->CancelEditing()) {
                pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
                pControl->Refresh();
                pControl->AfterCancelEditing();
            } else {
                pControl->Refresh();
            }
        }
        ScrollToCell(m_nCurrentRow, m_nCurrentCol, GX_UPDATENOW, TRUE);
    }
    if (m_pParam && !m_pParam->IsKeepClickSelection()) ClearRangeSelection(GX_INVALIDATE);
}

// Shift+Delete cuts; Delete (Ctrl+Delete) clears the cells when the cell is not being edited.
BOOL CGXGridCore::OnGridDeleteKey(BOOL bCtrl, BOOL bShift)
{
    if (bShift) {
        if (CanCut()) Cut();
        return TRUE;
    }
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    if (!pControl || pControl->IsActive() || !m_pClearCellsImp || !pControl->CanDeleteCell()) return FALSE;
    Clear(bCtrl);
    return TRUE;
}

// F2 starts editing the current cell, or stores the edit under way. FALSE without a control.
BOOL CGXGridCore::OnGridF2Key()
{
    CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr;
    if (!pControl) return FALSE;
    if (pControl->IsActive()) {
        StoreCurrentCellEdit(TRUE, GX_INVALIDATE, TRUE);
    } else {
        StoreCurrentCellEdit(FALSE, GX_INVALIDATE, TRUE);
        if (!pControl->IsCellReadOnly() && pControl->StartEditing()) {
            pControl->SetActive(TRUE);
            pControl->Refresh();
        }
    }
    return TRUE;
}

BOOL CGXGridCore::OnGridKeyUp(UINT nChar, UINT, UINT)
{
    if (m_bKeyAutoScrollHeld && nChar == m_nAutoScrollKey) m_bKeyAutoScrollHeld = FALSE;
    return FALSE;
}

// The character table: control characters of WM_CHAR.
BOOL CGXGridCore::OnGridChar(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case GX_CHAR_COPY:
        if (CanCopy()) Copy();
        return TRUE;
    case GX_CHAR_PASTE:
        if (CanPaste()) Paste();
        return TRUE;
    case GX_CHAR_CUT:
        if (CanCut()) Cut();
        return TRUE;
    case GX_CHAR_UNDO: Undo(); return TRUE;
    case GX_CHAR_REDO: Redo(); return TRUE;
    case 9:
    case 13:
    case 127: return TRUE;  // their key-down already acted
    default: return FALSE;
    }
}

BOOL CGXGridCore::OnGridCharText(LPCTSTR, UINT, UINT) { return FALSE; }
BOOL CGXGridCore::OnGridDeadChar(UINT, UINT, UINT) { return FALSE; }

BOOL CGXGridCore::OnGridSysKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_BACK) {
        Undo();
        return TRUE;
    }
    return FALSE;
}

BOOL CGXGridCore::OnGridSysKeyUp(UINT, UINT, UINT) { return FALSE; }
BOOL CGXGridCore::OnGridSysChar(UINT, UINT, UINT) { return FALSE; }
BOOL CGXGridCore::OnGridSysDeadChar(UINT, UINT, UINT) { return FALSE; }

// The parameter object's Enter direction (0: Enter stores and stays).
// The parameter object keeps it in the first of its two 16-bit options after the immediate
// scroll update option, archived with the rest.
int CGXGridCore::EnterKeyDirection() const { return m_pParam ? int(m_pParam->GetEnterKeyDirection()) : 0; }

// ---- Non-virtual current-cell members ----

CString GXCodePointToUtf8(UINT c)
{
    char buf[4];
    return CString(buf, PvEncodeUtf8(c, buf));
}

void CGXGridCore::ClearCutPending()
{
    if (!m_pParam || !m_pParam->IsCutPending()) return;
    m_pParam->SetCutPending(FALSE);
    for (POSITION pos = m_pParam->GetCutRanges().GetHeadPosition(); pos;) {
        const CGXCellRange* p = m_pParam->GetCutRanges().GetNextRange(pos);
        RedrawCells(p->top, p->left, p->bottom, p->right, GX_INVALIDATE);
    }
    m_pParam->ClearCutRanges();
}

BOOL CGXGridCore::IsCurrentCellAt(ROWCOL nRow, ROWCOL nCol, BOOL bIgnorePrinting) const
{
    ROWCOL r = 0, c = 0;
    if (!QueryCurrentCellRef(r, c, bIgnorePrinting)) return FALSE;
    return (nRow == GX_INVALID || nRow == r) && (nCol == GX_INVALID || nCol == c);
}

BOOL CGXGridCore::QueryCurrentCell(ROWCOL& nRow, ROWCOL& nCol) const { return QueryCurrentCellRef(nRow, nCol, FALSE); }

BOOL CGXGridCore::QueryCurrentCellRef(ROWCOL& nRow, ROWCOL& nCol, BOOL bIgnorePrinting) const
{
    nRow = m_nCurrentRow;
    nCol = m_nCurrentCol;
    if (!m_bHasCurrentCell || (m_bPrinting && !bIgnorePrinting)) return FALSE;
    // A cell the counts no longer hold is no current cell.
    auto* self = const_cast<CGXGridCore*>(this);
    if (nRow > self->RowCount() || nCol > self->ColCount()) {
        self->m_bHasCurrentCell = FALSE;
        return FALSE;
    }
    return TRUE;
}

CGXControl* CGXGridCore::CurrentCellControl()
{
    if (!m_bHasCurrentCell) return nullptr;
    if (!m_pCurrentCellControl) GetCellStyleCached(m_nCurrentRow, m_nCurrentCol);
    return m_pCurrentCellControl;
}

BOOL CGXGridCore::IsCurrentCellControlActive()
{
    CGXControl* pControl = CurrentCellControl();
    return pControl && !m_bPrinting && pControl->IsActive();
}

BOOL CGXGridCore::CurrentCellText(CString& sText)
{
    sText.Empty();
    CGXControl* pControl = CurrentCellControl();
    return pControl ? pControl->GetCurrentText(m_nCurrentRow, m_nCurrentCol, sText) : FALSE;
}

BOOL CGXGridCore::DeactivateCurrentCell(BOOL bStore, BOOL)
{
    if (!bStore || !IsCurrentCellControlActive()) return FALSE;
    return StoreCurrentCellEdit(TRUE);
}

void CGXGridCore::OnControlInitialized(ROWCOL nRow, ROWCOL nCol)
{
    if (nRow != m_nLastInitRow || nCol != m_nLastInitCol) {
        m_nLastInitRow = nRow;
        m_nLastInitCol = nCol;
        OnChangedCurrentCell(nRow, nCol);
    }
}

// Mouse and keyboard selection.

#include "grid/features/gxselect.h"

#include <algorithm>

#include "grid/core/gxgrid.h"
#include "platform/win/win.h"

namespace {

// State flags kept on the grid. Mouse-down sets kMouseSelecting and mouse-up clears it, so moves
// drag only while a press is live. kClickOnAnchor is only read here, in OnSelectMouseUp.
enum : WORD { kMouseSelecting = 0x0002, kClickOnAnchor = 0x0080 };

// Gives the range spanned by two corners in either order. For example, (5,7) and (2,3) give rows
// 2–5 and columns 3–7. Shift-click, drag and Shift-arrow all build their range from the anchor
// with it.
CGXCellRange Ordered(ROWCOL r1, ROWCOL c1, ROWCOL r2, ROWCOL c2)
{
    return CGXCellRange(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
}

// Gives the rows between two rows in either order, e.g. 9 and 4 give rows 4–9. ColsRange does the
// same for columns.
CGXCellRange RowsRange(ROWCOL a, ROWCOL b) { return CGXCellRange().SetRows(std::min(a, b), std::max(a, b)); }
CGXCellRange ColsRange(ROWCOL a, ROWCOL b) { return CGXCellRange().SetCols(std::min(a, b), std::max(a, b)); }

// GetKeyState sets the high bit while the key is held. The state read is the one that belongs to
// the message being handled.
BOOL KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// The selection frame (gxfill.h) follows the selection's first range.
static void UpdateFrameForSelection(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Only grids with the Excel-like frame are updated. An empty list gives the frame an empty
    // range.
    if (!pParam->IsExcelLikeFrame()) return;
    const POSITION head = pParam->GetSelection().GetHeadPosition();
    pGrid->UpdateExcelLikeFrame(head ? *pParam->GetSelection().GetRange(head) : CGXCellRange(), GX_INVALIDATE);
}

// ---- Changing the list ----

void CGXGridUserSelectRangeImp::SetSelectionRange(CGXGridCore* pGrid, POSITION pos, const CGXCellRange& range)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXRangeList former;
    // The list is copied before the change so that RedrawSelectionChange repaints only cells whose
    // state flipped.
    former.Assign(pParam->GetSelection());
    if (!pos) {
        pParam->ClearSelection();
        m_posEdit = nullptr;
    } else {
        CGXCellRange r = range;
        // When whole rows activate, a cell range is widened to its full rows, e.g. cells
        // (3,2)-(5,4) become rows 3–5. Invalid and table ranges are stored as given.
        if (pParam->TestActivateCellFlags(GX_ACTCELL_ROWS | GX_ACTCELL_ALWAYS) && r.IsValid() && !r.IsTable())
            r = CGXCellRange().SetRows(r.top, r.bottom);
        // The bounds are replaced in place, so the range keeps its place in the list.
        pParam->ChangeSelectedRange(pos, r);
    }
    RedrawSelectionChange(pGrid, former);
}

void CGXGridUserSelectRangeImp::SelectCell(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bRedraw)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXRangeList former;
    former.Assign(pParam->GetSelection());
    // The whole selection is replaced. An invalid range leaves the list empty and leaves no edited
    // range.
    pParam->ClearSelection();
    m_posEdit = nullptr;
    // The new range becomes the one that later Shift-clicks and drags reshape.
    if (range.IsValid()) m_posEdit = pParam->AddSelectedRange(range);
    // Without redraw only the Excel-like frame follows. The cells' look waits for a later paint.
    if (bRedraw)
        RedrawSelectionChange(pGrid, former);
    else
        UpdateFrameForSelection(pGrid);
}

void CGXGridUserSelectRangeImp::AddOrRemoveRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bAdd)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXRangeList former;
    former.Assign(pParam->GetSelection());
    if (bAdd) {
        // Adding appends the range and makes it the edited one. Overlapping ranges are not merged.
        m_posEdit = pParam->AddSelectedRange(range);
    } else {
        // The row (column) leaves every range that holds it: a range splits around it.
        CGXRangeList rest;
        // Removal rebuilds the list in a side list, because ranges split while the original is
        // being walked.
        for (POSITION pos = pParam->GetSelection().GetHeadPosition(); pos;) {
            const CGXCellRange r = *pParam->GetSelection().GetNextRange(pos);
            // A range can only split when both it and the removed range are on the same axis (rows
            // from rows, columns from columns). A table range passes this test but is excluded
            // below, so it stays whole.
            const BOOL bRows = range.IsRows() && (r.IsRows() || r.IsTable());
            const BOOL bCols = range.IsCols() && (r.IsCols() || r.IsTable());
            // Example: removing row 5 from rows 3–8 keeps rows 3–4 and 6–8. Removing row 3 from
            // rows 3–3 keeps nothing.
            if (bRows && range.top <= r.bottom && range.bottom >= r.top && !r.IsTable()) {
                if (r.top < range.top) rest.AddRange(CGXCellRange().SetRows(r.top, range.top - 1));
                if (r.bottom > range.bottom) rest.AddRange(CGXCellRange().SetRows(range.bottom + 1, r.bottom));
            } else if (bCols && range.left <= r.right && range.right >= r.left && !r.IsTable()) {
                if (r.left < range.left) rest.AddRange(CGXCellRange().SetCols(r.left, range.left - 1));
                if (r.right > range.right) rest.AddRange(CGXCellRange().SetCols(range.right + 1, r.right));
            } else {
                // Cell ranges, table ranges and ranges that do not overlap are kept unchanged.
                rest.AddRange(r);
            }
        }
        // The list is refilled in the order the pieces were made, so each piece sits where its
        // source range was.
        pParam->ClearSelection();
        for (POSITION pos = rest.GetHeadPosition(); pos;) pParam->AddSelectedRange(*rest.GetNextRange(pos));
        // The last remaining range becomes the edited one.
        m_posEdit = pParam->GetSelection().GetTailPosition();
    }
    RedrawSelectionChange(pGrid, former);
}

// ---- Repainting what changed ----

void CGXGridUserSelectRangeImp::RedrawSelectionChange(CGXGridCore* pGrid, const CGXRangeList& former)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CWnd* pWnd = pGrid->GetGridWnd();
    // With redraw locked or no visible window, only the frame follows. m_posEdit is then left as
    // it was, unlike the path below.
    if (pParam->IsRedrawLocked() || !pWnd || !pWnd->GetSafeHwnd() || !pWnd->IsWindowVisible()) {
        UpdateFrameForSelection(pGrid);
        return;
    }
    // Only what the window shows: the frozen lines, then the scrolled ones up to the last visible.
    std::vector<ROWCOL> rows, cols;
    const ROWCOL nFrozenRows = pGrid->FrozenRows(), nFrozenCols = pGrid->FrozenCols();
    // The last row is clipped to the row count, so a window larger than the data does not visit
    // rows past its end.
    const ROWCOL nLastRow = std::min(pGrid->LastVisibleRow(), pGrid->RowCount());
    const ROWCOL nLastCol = std::min(pGrid->LastVisibleCol(), pGrid->ColCount());
    for (ROWCOL r = 0; r <= std::min(nFrozenRows, nLastRow); ++r) rows.push_back(r);
    for (ROWCOL r = std::max(pGrid->GetTopRow(), nFrozenRows + 1); r <= nLastRow; ++r) rows.push_back(r);
    for (ROWCOL c = 0; c <= std::min(nFrozenCols, nLastCol); ++c) cols.push_back(c);
    for (ROWCOL c = std::max(pGrid->GetLeftCol(), nFrozenCols + 1); c <= nLastCol; ++c) cols.push_back(c);
    BOOL bAny = FALSE;
    for (ROWCOL r : rows)
        for (ROWCOL c : cols) {
            // Cells whose selected state is the same before and after are skipped.
            if (pParam->IsCellSelected(r, c) == former.IsCellInList(r, c)) continue;
            const CRect rect = pGrid->CellToRect(r, c);
            // Cells whose rectangle is empty get no invalidation.
            if (!rect.IsRectEmpty()) {
                // FALSE skips erasing the background before the repaint.
                pWnd->InvalidateRect(&rect, FALSE);
                bAny = TRUE;
            }
        }
    // The window paints at once, and only when some cell was invalidated.
    if (bAny) pWnd->UpdateWindow();
    UpdateFrameForSelection(pGrid);
    // The last range is the one the user goes on with.
    POSITION tail = pParam->GetSelection().GetTailPosition();
    // After each visible redraw the edited range is reset to the list's tail, so a later
    // Shift-click reshapes the last range in the list.
    if (!tail) {
        m_posEdit = nullptr;
    } else if (m_posEdit != tail) {
        m_posEdit = tail;
    }
}

void CGXGridUserSelectRangeImp::RedrawSelection(CGXGridCore* pGrid)
{
    // An empty former list makes every visible selected cell count as changed, so all of them
    // repaint. Cells that are not selected are left alone.
    CGXRangeList none;
    RedrawSelectionChange(pGrid, none);
}

// ---- Mouse ----

BOOL CGXGridUserSelectRangeImp::DeselectByCtrlClick(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol)
{
    // Acts only while Ctrl is held and only for a click on a row header or a column header; corner
    // and body clicks return FALSE.
    if (!KeyDown(VK_CONTROL)) return FALSE;
    CGXGridParam* pParam = pGrid->GetParam();
    const ROWCOL nHdrRows = pGrid->HeaderRows(), nHdrCols = pGrid->HeaderCols();
    const BOOL bRowHeader = nCol <= nHdrCols && nRow > nHdrRows;
    const BOOL bColHeader = nRow <= nHdrRows && nCol > nHdrCols;
    if (!bRowHeader && !bColHeader) return FALSE;
    for (POSITION pos = pParam->GetSelection().GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const CGXCellRange* r = pParam->GetSelection().GetNextRange(pos);
        // The edited range is ignored while other ranges exist. The click removes the line only
        // when another rows (or columns) range holds it.
        if (at == m_posEdit && pParam->GetSelection().GetCount() > 1) continue;
        if (bRowHeader && r->IsRows() && nRow >= r->top && nRow <= r->bottom) {
            // Removal takes this one row out of every rows range that holds it, not only this
            // range. The first match ends the search.
            AddOrRemoveRange(pGrid, CGXCellRange().SetRows(nRow), FALSE);
            return TRUE;
        }
        if (bColHeader && r->IsCols() && nCol >= r->left && nCol <= r->right) {
            AddOrRemoveRange(pGrid, CGXCellRange().SetCols(nCol), FALSE);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CGXGridUserSelectRangeImp::OnSelectMouseDown(CGXGridCore* pGrid, UINT flags, CPoint, ROWCOL nRow, ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Cleared first so that an early return leaves mouse-up with no plain click to act on.
    m_bPlainClick = FALSE;
    if (!pParam || !pParam->TestSelectionFlags(GX_SELANY)) return FALSE;
    const BOOL bActRows = pParam->TestActivateCellFlags(GX_ACTCELL_ROWS);
    const BOOL bActAlways = pParam->TestActivateCellFlags(GX_ACTCELL_ALWAYS);
    // Ctrl and Shift do nothing when whole rows activate. Otherwise Ctrl needs multiple selection
    // and Shift needs shift selection, unless GX_ACTCELL_ALWAYS allows both.
    const BOOL bCtrl = (flags & MK_CONTROL) && !bActRows && (bActAlways || pParam->TestSelectionFlags(GX_SELMULTIPLE));
    const BOOL bShift = (flags & MK_SHIFT) && !bActRows && (bActAlways || pParam->TestSelectionFlags(GX_SELSHIFT));
    const ROWCOL nHdrRows = pGrid->HeaderRows(), nHdrCols = pGrid->HeaderCols();
    // Example with one header row and one header column: (0,3) is a column header, (4,0) a row
    // header and (0,0) the corner.
    const BOOL bColHeader = nRow <= nHdrRows && nCol > nHdrCols;
    const BOOL bRowHeader = nCol <= nHdrCols && nRow > nHdrRows;
    const BOOL bCorner = nRow <= nHdrRows && nCol <= nHdrCols;
    // With no anchor yet, the clicked cell serves as the anchor, so a first Shift-click selects
    // only that cell or line.
    const ROWCOL nAnchorRow = m_bHasAnchor ? m_nAnchorRow : nRow, nAnchorCol = m_bHasAnchor ? m_nAnchorCol : nCol;

    CGXCellRange range;
    if (bRowHeader) {
        if (!pParam->TestSelectionFlags(GX_SELROW)) return FALSE;
        // Shift extends from the anchor row, raised to the first body row. Example: anchor row 0,
        // a click on row header 6 and one header row give rows 1–6.
        range = RowsRange(bShift ? std::max(nAnchorRow, nHdrRows + 1) : nRow, nRow);
    } else if (bColHeader) {
        if (!pParam->TestSelectionFlags(GX_SELCOL)) return FALSE;
        range = ColsRange(bShift ? std::max(nAnchorCol, nHdrCols + 1) : nCol, nCol);
    } else if (bCorner) {
        const BOOL bTopLeft = nRow == 0 && nCol == 0;
        // The top-left cell and the other corner cells each need their own flag. Both select the
        // whole table.
        if (!pParam->TestSelectionFlags(bTopLeft ? GX_SELTOPLEFT : GX_SELCORNER)) return FALSE;
        range.SetTable();
    } else {
        range = bShift ? Ordered(nAnchorRow, nAnchorCol, nRow, nCol) : CGXCellRange(nRow, nCol);
        CGXCellRange covered;
        // A plain click on a covered cell selects the whole covered block. Shift keeps the
        // rectangle from the anchor instead.
        if (!bShift && pGrid->GetCoveredCellsRowCol(nRow, nCol, covered)) range = covered;
    }
    // Whole-row activation widens any non-table range to full rows.
    if (bActRows && !range.IsTable()) range = CGXCellRange().SetRows(range.top, range.bottom);
    // When the grid vetoes the range, nothing changes and the press is not taken.
    if (!pGrid->CanSelectRange(range)) return FALSE;

    // Only header clicks can remove a line. A Ctrl-click on a body cell, or on a line no other
    // range holds, adds a range.
    if (bCtrl && DeselectByCtrlClick(pGrid, nRow, nCol)) {
        // The removed header stays out: no drag may stretch it back.
        return TRUE;
    }
    // Shift with an edited range reshapes that range. Ctrl, or Shift with none, appends a new
    // range. A plain click replaces the whole selection.
    if (bShift && m_posEdit) {
        SetSelectionRange(pGrid, m_posEdit, range);
    } else if (bCtrl || bShift) {
        AddOrRemoveRange(pGrid, range, TRUE);
    } else {
        SelectCell(pGrid, range, TRUE);
        // Only a plain click on a body cell is marked. Mouse-up uses the mark to decide on the
        // one-cell selection.
        m_bPlainClick = !bRowHeader && !bColHeader && !bCorner;
    }
    // Shift keeps the existing anchor, so repeated Shift-clicks all extend from the same corner.
    // Every other press moves the anchor to the clicked cell.
    if (!bShift || !m_bHasAnchor) {
        m_nAnchorRow = nRow;
        m_nAnchorCol = nCol;
        m_bHasAnchor = TRUE;
    }
    // From here mouse moves drag the edited range, until mouse-up clears the flag.
    pGrid->SetStateFlags(kMouseSelecting, TRUE);
    return TRUE;
}

CGXCellRange CGXGridUserSelectRangeImp::RangeFromAnchor(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol) const
{
    CGXGridParam* pParam = pGrid->GetParam();
    const ROWCOL nHdrRows = pGrid->HeaderRows(), nHdrCols = pGrid->HeaderCols();
    // Whole-row activation follows only the row under the pointer and ignores the anchor.
    if (pParam->TestActivateCellFlags(GX_ACTCELL_ROWS)) return CGXCellRange().SetRows(nRow);
    // An anchor in a column header drags columns, with the pointer kept out of the header columns.
    // Example: anchor column 4, one header column and pointer column 0 give columns 1–4.
    if (m_nAnchorRow <= nHdrRows && m_nAnchorCol > nHdrCols)
        return ColsRange(m_nAnchorCol, std::max(nCol, nHdrCols + 1));
    if (m_nAnchorCol <= nHdrCols && m_nAnchorRow > nHdrRows)
        return RowsRange(m_nAnchorRow, std::max(nRow, nHdrRows + 1));
    // A corner anchor keeps the whole table wherever the pointer goes.
    if (m_nAnchorRow <= nHdrRows && m_nAnchorCol <= nHdrCols) return CGXCellRange().SetTable();
    // A body anchor spans to the pointer, clamped to the first body row and column.
    return Ordered(m_nAnchorRow, m_nAnchorCol, std::max(nRow, nHdrRows + 1), std::max(nCol, nHdrCols + 1));
}

BOOL CGXGridUserSelectRangeImp::OnSelectMouseMove(CGXGridCore* pGrid, CPoint, ROWCOL nRow, ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // A drag needs a live press, an anchor and an edited range. After a Ctrl removal the flag was
    // never set, so moves are ignored.
    if (!pGrid->TestStateFlags(kMouseSelecting) || !pParam->TestSelectionFlags(GX_SELANY) || !m_bHasAnchor ||
        !m_posEdit)
        return FALSE;
    const CGXCellRange range = RangeFromAnchor(pGrid, nRow, nCol);
    // An unchanged or vetoed range still counts the move as handled, without any repaint.
    if (*pParam->GetSelection().GetRange(m_posEdit) == range || !pGrid->CanSelectRange(range)) return TRUE;
    SetSelectionRange(pGrid, m_posEdit, range);
    return TRUE;
}

BOOL CGXGridUserSelectRangeImp::OnSelectMouseUp(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // The press flag is cleared before anything else, so a second release does nothing.
    if (!pGrid->TestStateFlags(kMouseSelecting)) return FALSE;
    pGrid->SetStateFlags(kMouseSelecting, FALSE);
    // Any release on the anchor cell counts, including a drag that came back to it.
    const BOOL bOnAnchor = m_bHasAnchor && nRow == m_nAnchorRow && nCol == m_nAnchorCol;
    // Applies only with cell activation and after a plain body click. With kClickOnAnchor the
    // edited range shrinks to the one cell, undoing any drag. Otherwise the list is cleared unless
    // clicks keep their selection.
    if (!pParam->TestActivateCellFlags(GX_ACTCELL_ROWS | GX_ACTCELL_ALWAYS) && bOnAnchor && m_bPlainClick) {
        if (pGrid->TestStateFlags(kClickOnAnchor)) {
            if (m_posEdit && pGrid->CanSelectRange(CGXCellRange(nRow, nCol)))
                SetSelectionRange(pGrid, m_posEdit, CGXCellRange(nRow, nCol));
        } else if (!pParam->IsKeepClickSelection()) {
            // A plain click leaves only the current cell.
            SetSelectionRange(pGrid, nullptr, CGXCellRange());
        }
    }
    // Cleared so that the next release needs a fresh plain click.
    m_bPlainClick = FALSE;
    return TRUE;
}

// ---- Keys ----

BOOL CGXGridUserSelectRangeImp::ExtendSelectionByKey(CGXGridCore* pGrid, int nDirection, UINT nCount)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Shift extends only when keyboard selection is enabled.
    const BOOL bExtend = KeyDown(VK_SHIFT) && pParam->TestSelectionFlags(GX_SELKEYBOARD);
    ROWCOL nRow = 0, nCol = 0;
    const BOOL bActRows = pParam->TestActivateCellFlags(GX_ACTCELL_ROWS);
    const BOOL bActAlways = pParam->TestActivateCellFlags(GX_ACTCELL_ALWAYS);
    if (!bActRows && !bActAlways) {
        // A plain arrow forgets the edited range and the anchor, so the next Shift-arrow starts
        // from wherever the current cell lands.
        if (!bExtend) {
            m_posEdit = nullptr;
            m_bHasAnchor = FALSE;
            return pGrid->MoveCurrentCell(nDirection, nCount, TRUE);
        }
        if (!pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
        // On the first Shift-arrow the current cell becomes a one-cell range and the anchor.
        if (!m_posEdit || !m_bHasAnchor) {
            const CGXCellRange start(nRow, nCol);
            if (!pGrid->CanSelectRange(start)) return FALSE;
            CGXRangeList former;
            former.Assign(pParam->GetSelection());
            m_posEdit = pParam->AddSelectedRange(start);
            m_nAnchorRow = nRow;
            m_nAnchorCol = nCol;
            m_bHasAnchor = TRUE;
        }
        // The current cell moves without selecting (FALSE), and its new position is read back.
        if (!pGrid->MoveCurrentCell(nDirection, nCount, FALSE) || !pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
        // Example: anchor (3,2), and current cell (5,2) after two Down moves, give (3,2)-(5,2).
        const CGXCellRange range = Ordered(m_nAnchorRow, m_nAnchorCol, nRow, nCol);
        if (!pGrid->CanSelectRange(range)) return FALSE;
        SetSelectionRange(pGrid, m_posEdit, range);
        return TRUE;
    }
    if (!pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
    // With whole-row activation and no edited range, the selection is emptied and restarted on the
    // current row.
    if (bActRows && !m_posEdit) {
        SetSelectionRange(pGrid, nullptr, CGXCellRange());
        m_posEdit = pParam->AddSelectedRange(CGXCellRange().SetRows(nRow));
    } else if (bActAlways && (!m_posEdit || !bExtend)) {
        m_posEdit = pParam->AddSelectedRange(CGXCellRange().SetRows(nRow));
        m_nAnchorRow = nRow;
        m_nAnchorCol = nCol;
        m_bHasAnchor = TRUE;
    }
    if (!pGrid->MoveCurrentCell(nDirection, nCount, FALSE) || !pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
    // Shift with GX_ACTCELL_ALWAYS spans from the anchor row, e.g. anchor 4 and current row 7 give
    // rows 4–7. Otherwise only the current row is selected.
    const CGXCellRange range = bActAlways && bExtend ? RowsRange(m_nAnchorRow, nRow) : CGXCellRange().SetRows(nRow);
    if (!pGrid->CanSelectRange(range)) return FALSE;
    SetSelectionRange(pGrid, m_posEdit, range);
    // The anchor follows the current row, except when Shift extends with GX_ACTCELL_ALWAYS.
    if (!bExtend || bActRows) {
        m_nAnchorRow = nRow;
        m_nAnchorCol = nCol;
        m_bHasAnchor = TRUE;
    }
    return TRUE;
}

// ---- The core's entry points ----

BOOL CGXGridUserSelectRangeImp::MoveCurrentCell(CGXGridCore* pGrid, int nDirection, UINT nCount, BOOL)
{
    // The core's bSelect argument is ignored. The Shift key decides instead.
    return ExtendSelectionByKey(pGrid, nDirection, nCount);
}
BOOL CGXGridUserSelectRangeImp::OnStartSelection(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return OnSelectMouseDown(pGrid, flags, point, nRow, nCol);
}
BOOL CGXGridUserSelectRangeImp::OnMoveSelection(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, UINT, CPoint point)
{
    return OnSelectMouseMove(pGrid, point, nRow, nCol);
}
BOOL CGXGridUserSelectRangeImp::OnEndSelection(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, UINT, CPoint)
{
    return OnSelectMouseUp(pGrid, nRow, nCol);
}
BOOL CGXGridUserSelectRangeImp::SetSelection(CGXGridCore* pGrid, const CGXCellRange* pRange, BOOL bRedraw)
{
    // A null or invalid range skips the veto and clears the selection through SelectCell.
    if (pRange && pRange->IsValid() && !pGrid->CanSelectRange(*pRange)) return FALSE;
    SelectCell(pGrid, pRange ? *pRange : CGXCellRange(), bRedraw);
    return TRUE;
}
BOOL CGXGridUserSelectRangeImp::ClearSelection(CGXGridCore* pGrid, BOOL bRedraw)
{
    // The anchor is forgotten too, so the next Shift-click starts from the clicked cell.
    SelectCell(pGrid, CGXCellRange(), bRedraw);
    m_bHasAnchor = FALSE;
    return TRUE;
}

void CGXGridCore::InstallUserSelectRangeImp()
{
    // Installed once per grid. The grid's delete list takes the object.
    if (m_pUserSelectRangeImp) return;
    auto* p = new CGXGridUserSelectRangeImp;
    m_pUserSelectRangeImp = p;
    AddImpToDeleteList(p);
}

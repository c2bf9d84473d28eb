/*
 * Hides and shows rows and columns with undo, and passes row and column inserts, removals and
 * moves on to the hidden bits in the grid's parameter object. One walk, Hide, serves both axes
 * through a HideAxis table of grid member pointers. It saves each line's old size and hidden
 * state, stores the new states, then queues merged and floated cells for recalculation, resets
 * size caches, reports the size change with the old sizes, updates the scroll bars and records an
 * undo command. IsRowHidden and IsColHidden add splitter and printing rules on top of the stored
 * bits.
 */
#include "grid/features/gxhide.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"

namespace {

// The two axes share one walk.
struct HideAxis {
    // Reads the effective state, including splitter and printing rules; storeHide writes only the
    // stored bit.
    BOOL (CGXGridCore::*isHidden)(ROWCOL);
    BOOL (CGXGridCore::*storeHide)(ROWCOL, BOOL);
    int (CGXGridCore::*size)(ROWCOL);
    ROWCOL (CGXGridCore::*count)();
    void (CGXGridCore::*changed)(ROWCOL, ROWCOL, int*, UINT, BOOL);
    // Builds the undo command from the range and the array of former states.
    CGXCommand* (CGXAbstractCommandFactory::*command)(ROWCOL, ROWCOL, BOOL*);
    bool bRows;
};
const HideAxis kRows{&CGXGridCore::IsRowHidden,
                     &CGXGridCore::StoreHideRow,
                     &CGXGridCore::RowHeight,
                     &CGXGridCore::RowCount,
                     &CGXGridCore::OnRowHeightsChanged,
                     &CGXAbstractCommandFactory::CreateHideRowsCmd,
                     true};
const HideAxis kCols{&CGXGridCore::IsColHidden,
                     &CGXGridCore::StoreHideCol,
                     &CGXGridCore::ColWidth,
                     &CGXGridCore::ColCount,
                     &CGXGridCore::OnColWidthsChanged,
                     &CGXAbstractCommandFactory::CreateHideColsCmd,
                     false};

// abHide, when given, holds one state per line from nFirst on; otherwise bHide applies to every
// line.
BOOL Hide(CGXGridCore& grid, const HideAxis& axis, ROWCOL nFirst, ROWCOL nLast, BOOL bHide, const BOOL* abHide,
          UINT flags, int ctCmd)
{
    // A last number of 0 means the single line nFirst.
    if (nLast == 0) nLast = nFirst;
    CGXGridParam* pParam = grid.GetParam();
    if (!pParam || nLast < nFirst || nLast > (grid.*axis.count)()) return FALSE;
    // Keeps the program responsive through a long walk by processing messages on each line.
    CGXLongOperation theOp;
    const size_t nCount = size_t(nLast - nFirst) + 1;
    // Sizes are read before hiding, so the change notification can compare old and new sizes.
    std::unique_ptr<int[]> sizes(new int[nCount]);
    std::unique_ptr<BOOL[]> former(new BOOL[nCount]);
    BOOL bChanged = FALSE;
    for (size_t i = 0; i < nCount; ++i) {
        const ROWCOL n = nFirst + ROWCOL(i);
        sizes[i] = (grid.*axis.size)(n);
        former[i] = (grid.*axis.isHidden)(n);
        // bChanged stays FALSE only when no store reports a change.
        bChanged |= (grid.*axis.storeHide)(n, abHide ? abHide[i] : bHide);
        theOp.ProcessMessages();
    }
    // A call that changes nothing does no redraw and records no undo.
    if (!bChanged) return FALSE;

    const CGXCellRange lines =
        axis.bRows ? CGXCellRange().SetRows(nFirst, nLast) : CGXCellRange().SetCols(nFirst, nLast);
    // Merged and floated cells over these lines are queued for recalculation, since their extent
    // depends on which lines are hidden.
    if (grid.GetMergeCellsMode()) grid.QueueMergeCellsRange(lines, -1);
    if (grid.GetFloatCellsMode()) grid.QueueFloatCellsRange(lines, -1);
    grid.ResetSizeCaches();
    (grid.*axis.changed)(nFirst, nLast, sizes.get(), flags, TRUE);
    if (grid.IsInitialized()) grid.UpdateScrollBars();
    // Rollback commands record nothing; release() hands the former states to the command.
    if (grid.GetUndoImp() && ctCmd != gxRollback && pParam->IsEnableUndo()) {
        grid.AddCommand((grid.GetUndoImp()->*axis.command)(nFirst, nLast, former.release()), ctCmd);
        // On undo or redo the current cell goes to the first affected line, keeping the other
        // coordinate at the top row or left column.
        if (ctCmd == gxUndo || ctCmd == gxRedo)
            grid.GetUndoImp()->SetCurrentCellAfterCommand(&grid, axis.bRows ? nFirst : grid.GetTopRow(),
                                                          axis.bRows ? grid.GetLeftCol() : nFirst, FALSE);
    }
    return TRUE;
}

}  // namespace

// ---- The feature ----

void CGXGridHideCellsImp::RemoveHiddenRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast)
{
    // These six calls only pass the axis (TRUE for rows) on to the parameter object, which shifts
    // its hidden bits with the lines; without a parameter object they do nothing.
    if (CGXGridParam* p = pGrid->GetParam()) p->RemoveHiddenLines(TRUE, nFirst, nLast);
}
void CGXGridHideCellsImp::RemoveHiddenCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast)
{
    if (CGXGridParam* p = pGrid->GetParam()) p->RemoveHiddenLines(FALSE, nFirst, nLast);
}
void CGXGridHideCellsImp::InsertHiddenRows(CGXGridCore* pGrid, ROWCOL nAt, ROWCOL nCount)
{
    if (CGXGridParam* p = pGrid->GetParam()) p->InsertHiddenLines(TRUE, nAt, nCount);
}
void CGXGridHideCellsImp::InsertHiddenCols(CGXGridCore* pGrid, ROWCOL nAt, ROWCOL nCount)
{
    if (CGXGridParam* p = pGrid->GetParam()) p->InsertHiddenLines(FALSE, nAt, nCount);
}
void CGXGridHideCellsImp::MoveHiddenRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (CGXGridParam* p = pGrid->GetParam()) p->MoveHiddenLines(TRUE, nFirst, nLast, nDest);
}
void CGXGridHideCellsImp::MoveHiddenCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (CGXGridParam* p = pGrid->GetParam()) p->MoveHiddenLines(FALSE, nFirst, nLast, nDest);
}

BOOL CGXGridHideCellsImp::HideRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, BOOL bHide, BOOL* abHide,
                                   UINT flags, int ctCmd)
{
    return Hide(*pGrid, kRows, nFirst, nLast, bHide, abHide, flags, ctCmd);
}
BOOL CGXGridHideCellsImp::HideCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, BOOL bHide, BOOL* abHide,
                                   UINT flags, int ctCmd)
{
    return Hide(*pGrid, kCols, nFirst, nLast, bHide, abHide, flags, ctCmd);
}

// Only the panes of a splitter's first pane row show the header rows. A printout leaves out the
// column titles (row 0) when its settings exclude column headers, and the row headers (column 0)
// when they exclude row headers: a record grid drops its record marks but keeps its titles.
BOOL CGXGridHideCellsImp::IsRowHidden(CGXGridCore* pGrid, ROWCOL nRow)
{
    // Panes after the first splitter row hide the header rows on screen; printing is exempt.
    if (pGrid->IsLaterSplitterRow() && !pGrid->IsPrinting() && nRow <= pGrid->HeaderRows()) return TRUE;
    const CGXProperties* pProps = pGrid->GetProperties();
    if (nRow == 0 && pGrid->IsPrinting() && pProps && !pProps->m_bPrintColHeaders) return TRUE;
    const CGXGridParam* p = pGrid->GetParam();
    // Without a parameter object no line is hidden beyond the two rules above.
    return p && p->IsLineHidden(TRUE, nRow);
}
BOOL CGXGridHideCellsImp::IsColHidden(CGXGridCore* pGrid, ROWCOL nCol)
{
    if (pGrid->IsLaterSplitterCol() && !pGrid->IsPrinting() && nCol <= pGrid->HeaderCols()) return TRUE;
    const CGXProperties* pProps = pGrid->GetProperties();
    if (nCol == 0 && pGrid->IsPrinting() && pProps && !pProps->m_bPrintRowHeaders) return TRUE;
    const CGXGridParam* p = pGrid->GetParam();
    return p && p->IsLineHidden(FALSE, nCol);
}

// A line beyond the count is never hidden: a stray number allocates no bits.
BOOL CGXGridHideCellsImp::StoreHideRow(CGXGridCore* pGrid, ROWCOL nRow, BOOL bHide)
{
    CGXGridParam* p = pGrid->GetParam();
    // Showing a line beyond the count is still passed on, so such a bit can be cleared.
    if (!p || (bHide && nRow > pGrid->RowCount())) return FALSE;
    return p->SetLineHidden(TRUE, nRow, bHide);
}
BOOL CGXGridHideCellsImp::StoreHideCol(CGXGridCore* pGrid, ROWCOL nCol, BOOL bHide)
{
    CGXGridParam* p = pGrid->GetParam();
    if (!p || (bHide && nCol > pGrid->ColCount())) return FALSE;
    return p->SetLineHidden(FALSE, nCol, bHide);
}

// Idempotent; the delete list frees the object with the grid.
void CGXGridCore::InstallHideCellsImp()
{
    if (m_pHideCellsImp) return;
    auto* p = new CGXGridHideCellsImp;
    m_pHideCellsImp = p;
    AddImpToDeleteList(p);
}

// Moving rows and columns.

#include "grid/features/gxmoverows.h"

#include <algorithm>

#include "grid/core/gxctrl.h"
#include "grid/core/gxdata.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"

namespace {

// The lines a move of [first, last] to dest renumbers: from the lower of the two starts to the
// far end of whichever lies further.
void TouchedLines(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, ROWCOL& nFrom, ROWCOL& nTo)
{
    // n is the block length. Example: moving 5..7 to 2 gives n = 3, from 2 and to max(7, 4) = 7;
    // moving 2..3 to 8 gives from 2 and to max(3, 9) = 9.
    const ROWCOL n = nLast - nFirst + 1;
    nFrom = std::min(nFirst, nDest);
    nTo = std::max(nLast, nDest + n - 1);
}

// Returns TRUE when any covered range overlaps [nFrom, nTo] along the moved direction; a range
// that only touches either end also counts.
BOOL AnyCoveredTouched(CGXGridParam* pParam, BOOL bRows, ROWCOL nFrom, ROWCOL nTo)
{
    const CGXRangeList& list = pParam->GetCoveredCells();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CGXCellRange* r = list.GetNextRange(pos);
        const ROWCOL a = bRows ? r->top : r->left, b = bRows ? r->bottom : r->right;
        if (b >= nFrom && a <= nTo) return TRUE;
    }
    return FALSE;
}

}  // namespace

// ---- The public move ----

BOOL CGXGridMoveRowsColsImp::Move(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, UINT flags,
                                  int ctCmd)
{
    CGXGridParam* pParam = pGrid->GetParam();
    const ROWCOL nCount = bRows ? pGrid->RowCount() : pGrid->ColCount();
    // Lines are numbered from 1, and the block must fit within the count. Example with 10 rows:
    // moving 3..5 to 8 ends at row 10 and passes, while moving it to 9 would end at 11 and fails.
    // The destination sum is widened so that a huge destination cannot wrap.
    if (!pParam || nFirst > nLast || nLast > nCount || nFirst == 0) return FALSE;
    // The block must fit where it goes.
    if (nDest == 0 || ULONGLONG(nDest) + (nLast - nFirst) > nCount) return FALSE;
    // If the current cell's edit cannot be stored, the move stops before anything has changed.
    if (!pGrid->StoreCurrentCellEdit(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
    CGXFrameLock frameLock(*pGrid);
    CGXLongOperation theOp;

    const CGXGridLibraryState& lib = GXGetLibraryState();
    const CString sName = lib.m_astrTexts[bRows ? gxTextMoveRows : gxTextMoveCols];
    // Only gxDo opens a transaction here, and only gxDo later commits it or rolls it back.
    if (ctCmd == gxDo) pGrid->BeginTransaction(sName);
    // Covered cells follow the lines they start in, and the move back is their exact inverse,
    // so undo needs nothing of them; their drawing does need the whole grid.
    ROWCOL nFrom = 0, nTo = 0;
    TouchedLines(nFirst, nLast, nDest, nFrom, nTo);
    if (AnyCoveredTouched(pParam, bRows, nFrom, nTo)) flags |= GX_INVALIDATE;

    // An undo command is recorded only when an undo implementation exists, undo is enabled, and
    // this call is not itself a rollback.
    const BOOL bUndo = pGrid->GetUndoImp() && ctCmd != gxRollback && pParam->IsEnableUndo();
    CGXData* pData = pGrid->GetData();
    // Data-level undo info is switched on just for the store, and its previous setting is restored
    // right after.
    const BOOL bOldDataUndo = pData ? pData->EnableUndoInfo(pParam->IsEnableUndo() && ctCmd != gxRollback) : FALSE;
    const BOOL bStored =
        bRows ? pGrid->StoreMoveRows(nFirst, nLast, nDest, FALSE) : pGrid->StoreMoveCols(nFirst, nLast, nDest, FALSE);
    if (pData) pData->EnableUndoInfo(bOldDataUndo);

    // On failure, the gathered undo info is dropped and a gxDo transaction is rolled back.
    if (!bStored) {
        if (pData) pData->DiscardUndoInfo();
        if (ctCmd == gxDo) pGrid->Rollback();
        return FALSE;
    }
    bRows ? pGrid->UpdateMoveRows(nFirst, nLast, nDest, flags, TRUE)
          : pGrid->UpdateMoveCols(nFirst, nLast, nDest, flags, TRUE);
    if (bUndo) {
        // The inverse move takes the block from its new place back to nFirst: rows 3..5 moved to 8
        // are undone by moving 8..10 to 3.
        const ROWCOL nBack = nDest + (nLast - nFirst);
        pGrid->AddCommand(bRows ? pGrid->GetUndoImp()->CreateMoveRowsCmd(nDest, nBack, nFirst)
                                : pGrid->GetUndoImp()->CreateMoveColsCmd(nDest, nBack, nFirst),
                          ctCmd);
    } else if (pData) {
        pData->DiscardUndoInfo();
    }
    // After an undo or redo, the current cell goes to the first moved line, with the other
    // coordinate at the top row or left column.
    if ((ctCmd == gxUndo || ctCmd == gxRedo) && pGrid->GetUndoImp())
        pGrid->GetUndoImp()->SetCurrentCellAfterCommand(pGrid, bRows ? nDest : pGrid->GetTopRow(),
                                                        bRows ? pGrid->GetLeftCol() : nDest, FALSE);
    if (ctCmd == gxDo) pGrid->CommitTransaction();
    return TRUE;
}

BOOL CGXGridMoveRowsColsImp::MoveRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, UINT flags,
                                      int ctCmd)
{
    return Move(pGrid, TRUE, nFirst, nLast, nDest, flags, ctCmd);
}

BOOL CGXGridMoveRowsColsImp::MoveCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, UINT flags,
                                      int ctCmd)
{
    return Move(pGrid, FALSE, nFirst, nLast, nDest, flags, ctCmd);
}

// ---- Storing ----

BOOL CGXGridMoveRowsColsImp::Store(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest,
                                   BOOL bForce)
{
    // Moves the data first, then the stored sizes, ranges and covered-cell pool, and resets the
    // size caches only after the sizes have changed. A move onto itself reports FALSE. With
    // bForce, everything else is renumbered even when the data object moved nothing or is missing.
    CGXGridParam* pParam = pGrid->GetParam();
    CGXData* pData = pGrid->GetData();
    // Read-only grids rearrange their lines too: a move changes no cell.
    if (!pParam || nFirst == nDest) return FALSE;
    const BOOL bMoved =
        pData && (bRows ? pData->MoveRows(nFirst, nLast, nDest) : pData->MoveCols(nFirst, nLast, nDest));
    if (!bMoved && !bForce) return FALSE;
    pGrid->SetDocumentModified(TRUE);
    // Hidden bits and floating or merged spans are the core's to move once this has answered.
    pParam->MoveStoredSizes(bRows, nFirst, nLast, nDest);
    pParam->AdjustRangesForMovedLines(bRows, nFirst, nLast, nDest, bRows ? pGrid->RowCount() : pGrid->ColCount());
    pParam->RebuildCoveredCellPool();
    pGrid->ResetSizeCaches();
    return TRUE;
}

BOOL CGXGridMoveRowsColsImp::StoreMoveRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, BOOL bForce)
{
    return Store(pGrid, TRUE, nFirst, nLast, nDest, bForce);
}

BOOL CGXGridMoveRowsColsImp::StoreMoveCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, BOOL bForce)
{
    return Store(pGrid, FALSE, nFirst, nLast, nDest, bForce);
}

// ---- After the move ----

void CGXGridMoveRowsColsImp::Update(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest,
                                    UINT flags, BOOL bCreateHint)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam) return;
    // The current cell goes with its line.
    ROWCOL nRow = 0, nCol = 0;
    // The current cell's row or column is renumbered along with the block. Its control is set up
    // again even when the number is unchanged, because lines around it may have moved.
    if (pGrid->QueryCurrentCell(nRow, nCol)) {
        ROWCOL& n = bRows ? nRow : nCol;
        const ROWCOL nMoved = GXMovedIndex(n, nFirst, nLast, nDest);
        if (nMoved != n) {
            n = nMoved;
            pGrid->StoreCurrentCellPosition(nRow, nCol);
        }
        pGrid->ResetCurrentCellStyle();
        if (CGXControl* pControl = pGrid->CurrentCellControl()) pControl->InitForCell(nRow, nCol);
    }
    // The Excel-like frame follows the first selected range and is not drawn now.
    if (POSITION pos = pParam->GetSelection().GetHeadPosition())
        pGrid->UpdateExcelLikeFrame(*pParam->GetSelection().GetNextRange(pos), GX_NOREDRAW);

    // Nothing is drawn while redraw is locked or when GX_NOREDRAW was asked for.
    if (!pParam->IsRedrawLocked() && flags != GX_NOREDRAW) {
        ROWCOL nFrom = 0, nTo = 0;
        TouchedLines(nFirst, nLast, nDest, nFrom, nTo);
        const ROWCOL nFrozen = bRows ? pGrid->FrozenRows() : pGrid->FrozenCols();
        // The whole grid is redrawn when GX_INVALIDATE was asked for, when the change reaches into
        // the frozen lines, or when floating or merged cells may span the changed lines.
        const BOOL bWhole =
            (flags & GX_INVALIDATE) || nFrom <= nFrozen || pGrid->GetFloatCellsMode() || pGrid->GetMergeCellsMode();
        pGrid->UpdateScrollBars(TRUE, FALSE);
        CWnd* pWnd = pGrid->GetGridWnd();
        if (bWhole) {
            pGrid->Redraw(flags & GX_UPDATENOW ? GX_UPDATENOW : GX_INVALIDATE, FALSE);
        } else if (pWnd && pWnd->GetSafeHwnd()) {
            // Only the strip from the first renumbered line on changed.
            CRect rect = pGrid->GetDrawingArea();
            // The strip starts at the first changed line or the first scrolled line shown,
            // whichever is later, and runs to the end of the drawing area. Example: with changes
            // from row 2 and the top row at 20, the strip starts at row 20.
            const ROWCOL nStart = std::max(nFrom, bRows ? pGrid->GetTopRow() : pGrid->GetLeftCol());
            if (bRows)
                rect.top = std::max<int>(rect.top, pGrid->RowTopY(nStart));
            else
                rect.left = std::max<int>(rect.left, pGrid->ColLeftX(nStart));
            // The headers of the strip are part of it.
            if (bRows)
                rect.left = 0;
            else
                rect.top = 0;
            pWnd->InvalidateRect(&rect, FALSE);
            if (flags & GX_UPDATENOW) pWnd->UpdateWindow();
        }
    }
    // Other views learn of the move through a hint: p1 points at the destination, d1 and d2 carry
    // the block, and the flags pass through unchanged.
    if (bCreateHint && pGrid->GetUpdateHintImp() && pGrid->IsUpdateHintsEnabled())
        pGrid->GetUpdateHintImp()->SendHint(pGrid, bRows ? gxHintMoveRows : gxHintMoveCols, &nDest, nullptr, nFirst,
                                            nLast, flags);
}

void CGXGridMoveRowsColsImp::UpdateAfterMoveRows(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest,
                                                 UINT flags, BOOL bCreateHint)
{
    Update(pGrid, TRUE, nFirst, nLast, nDest, flags, bCreateHint);
}

void CGXGridMoveRowsColsImp::UpdateAfterMoveCols(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest,
                                                 UINT flags, BOOL bCreateHint)
{
    Update(pGrid, FALSE, nFirst, nLast, nDest, flags, bCreateHint);
}

// Creates the implementation once per grid, and the grid's delete list owns it.
void CGXGridCore::InstallMoveRowsColsImp()
{
    if (m_pMoveRowsColsImp) return;
    auto* p = new CGXGridMoveRowsColsImp;
    m_pMoveRowsColsImp = p;
    AddImpToDeleteList(p);
}

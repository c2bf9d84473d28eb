/*
 * Copies and moves a rectangular block of cells inside one grid through the cell store, and
 * records each change for undo. CopyCells clamps the source to the grid and derives a destination
 * of the same size. It opens a transaction and, when undo is on and the block is within the undo
 * limits, saves the destination's old styles. StoreCopyCells then does the store's copy, after
 * which CopyCells either records a set-style-range command and commits, or rolls back. MoveCells
 * passes undo information through StoreMoveCells and records a move command, which
 * CGXMoveCellsCmd::Execute replays in the other direction. Both operations end by dropping cached
 * styles and redrawing.
 */
#include "grid/features/gxdirectcopy.h"

#include <new>

#include "grid/core/gxids.h"
#include "grid/core/gxdata.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxlibdata.h"
#include "grid/features/gxcmd.h"
#include "grid/features/gxcmdfactory.h"
#include "grid/features/gxcopymove.h"
#include "platform/base/exceptions.h"
#include "platform/win/win.h"

namespace {

// The source as a plain cell range inside the grid.
CGXCellRange PlainSource(CGXGridCore* pGrid, const CGXCellRange& source)
{
    CGXCellRange r = source;
    // Bounds the source by row and column 0 and the current counts, so every later step works on
    // explicit cell coordinates inside the grid.
    r.ExpandToCells(0, 0, pGrid->RowCount(), pGrid->ColCount());
    return r;
}

CGXCellRange DestinationOf(const CGXCellRange& src, ROWCOL nDestRow, ROWCOL nDestCol)
{
    // The destination keeps the source's size: rows 3-5 and column 2 copied to (10, 4) give rows
    // 10-12 and column 4.
    return CGXCellRange(nDestRow, nDestCol, nDestRow + (src.bottom - src.top), nDestCol + (src.right - src.left));
}

// What the stored cells changed: the cached styles go and the grid shows the store again.
void RefreshAfterStore(CGXGridCore* pGrid, UINT flags)
{
    // Cached GDI objects and the current cell's style are dropped before the redraw, so the
    // repaint reads the styles that are now stored.
    pGrid->FreeGdiCache();
    pGrid->ResetCurrentCellStyle();
    pGrid->Redraw(flags);
}

}  // namespace

BOOL CGXGridDirectCopyMoveCellsImpl::CopyCells(CGXGridCore* pGrid, const CGXCellRange& source, ROWCOL nDestRow,
                                               ROWCOL nDestCol, UINT flags)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // A grid with no parameter object, or a read-only grid, changes nothing and reports false.
    if (!pParam || pGrid->IsReadOnly()) return FALSE;
    const CGXCellRange src = PlainSource(pGrid, source);
    // A range that is invalid or inverted after clamping is refused before any transaction is
    // opened, so there is nothing to roll back.
    if (!src.IsValid() || src.bottom < src.top || src.right < src.left) return FALSE;
    const CGXCellRange dest = DestinationOf(src, nDestRow, nDestCol);
    const CGXGridLibraryState& lib = GXGetLibraryState();
    // The transaction is opened first, so that every exit below either commits or rolls back.
    pGrid->BeginTransaction(lib.m_astrTexts[gxTextCopy]);
    CGXLongOperation theOp;
    theOp.SetStatusText(lib.m_astrTexts[gxTextCopy]);
    CGXLongOperation::SetRollbackPossible(TRUE);

    // A null factory means the undo object is not a command factory; the engine undo steps below
    // are then skipped, while the saved styles still work.
    auto* pFactory = dynamic_cast<CGXCommandFactory*>(pGrid->GetUndoImp());
    const BOOL bUndo = pParam->IsEnableUndo() && pGrid->GetUndoImp();
    CObArray* pSaved = nullptr;
    if (bUndo) {
        // Multiplies in 64 bits so that large blocks cannot wrap. For example, 40000 rows by 60000
        // columns gives 2.4e9 cells, which is above kGXMaxUndoCells, so the user is asked.
        const unsigned long long nCells = (unsigned long long)dest.GetHeight() * dest.GetWidth();
        if (nCells > kGXMaxUndoCells || dest.GetHeight() > kGXMaxUndoRowsOrCols ||
            dest.GetWidth() > kGXMaxUndoRowsOrCols) {
            GXRegisterLibraryStrings();
            // On OK the copy goes ahead with pSaved left null, so no undo command is recorded. On
            // Cancel the transaction is rolled back and the copy never happens.
            if (AfxMessageBox(GX_IDS_TOO_LARGE_FOR_UNDO, MB_OKCANCEL) != IDOK) {
                pGrid->Rollback();
                return FALSE;
            }
        } else {
            try {
                pSaved = pGrid->CollectRangeStyles(dest, pGrid->GetStyleStoreType(), &theOp);
            } catch (const CUserException&) {
                pGrid->Rollback();
                return FALSE;
            } catch (const CException&) {
                pSaved = nullptr;
            } catch (const std::bad_alloc&) {
                pSaved = nullptr;
            }
        }
    }

    pGrid->AnnounceRangeToData(dest);
    // Engine undo collection follows the grid's undo setting only for the store call; the previous
    // setting is restored straight after.
    const BOOL bOldCollect = pFactory ? pFactory->SetEngineUndoCollecting(pGrid, pParam->IsEnableUndo()) : FALSE;
    const BOOL bOk = pGrid->StoreCopyCells(src, nDestRow, nDestCol);
    if (pFactory) pFactory->SetEngineUndoCollecting(pGrid, bOldCollect);

    if (bOk) {
        // Float and merge recalculation is queued for the destination only, because the source
        // cells do not change in a copy.
        pGrid->QueueFloatCellsRange(dest, -1);
        pGrid->QueueMergeCellsRange(dest, -1);
        pGrid->SetDocumentModified(TRUE);
        if (pSaved) {
            // The engine's own undo record joins the saved styles, so a single undo restores both.
            if (CObject* pExtra = pFactory ? pFactory->TakeEngineUndoRecord(pGrid) : nullptr) pSaved->Add(pExtra);
            // Recorded inside the transaction, so that the step is named "Copy".
            pGrid->AddCommand(pGrid->GetUndoImp()->CreateSetStyleRangeCmd(dest, pGrid->GetStyleStoreType(), pSaved),
                              gxDo);
            // The command now holds the array, so the local pointer is cleared.
            pSaved = nullptr;
        }
        pGrid->CommitTransaction();
    } else {
        if (pSaved) {
            GXOwnedObArray drop(pSaved);
            pSaved = nullptr;
        }
        // The engine record of a failed copy is discarded here, so it cannot attach to a later
        // step.
        if (pFactory) pFactory->DiscardEngineUndoRecord(pGrid);
        pGrid->Rollback();
    }
    // The refresh runs after failures as well, because a rolled-back store may already have
    // touched the cells.
    RefreshAfterStore(pGrid, flags);
    return bOk;
}

BOOL CGXGridDirectCopyMoveCellsImpl::StoreCopyCells(CGXGridCore* pGrid, const CGXCellRange& source, ROWCOL nDestRow,
                                                    ROWCOL nDestCol)
{
    CGXData* pData = pGrid->GetData();
    // Without a data object there is nothing to copy, and this counts as success.
    if (!pData) return TRUE;
    return pData->CopyCells(source.top, source.left, source.bottom, source.right, nDestRow, nDestCol);
}

BOOL CGXGridDirectCopyMoveCellsImpl::MoveCells(CGXGridCore* pGrid, const CGXCellRange& source, ROWCOL nDestRow,
                                               ROWCOL nDestCol, CObject*& pUndoInfo, UINT flags, int ctCmd)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || pGrid->IsReadOnly() || !pGrid->GetData()) return FALSE;
    const CGXCellRange src = PlainSource(pGrid, source);
    if (!src.IsValid() || src.bottom < src.top || src.right < src.left) return FALSE;
    const CGXCellRange dest = DestinationOf(src, nDestRow, nDestCol);
    CGXLongOperation theOp;
    theOp.SetStatusText(GXGetLibraryState().m_astrTexts[gxTextMove]);
    // Both ranges are announced only when the grid announces ranges; the destination goes first.
    if (pGrid->IsAnnouncingRanges()) {
        pGrid->AnnounceRangeToData(dest);
        pGrid->AnnounceRangeToData(src);
    }
    // Nothing is recorded while the move runs as part of a rollback, or when undo is off.
    const BOOL bRecord = pGrid->GetUndoImp() && pParam->IsEnableUndo() && ctCmd != gxRollback;
    // Works on a local copy of the undo information. Once a command has taken it, the local copy
    // is nulled, and the caller receives whatever was not handed on.
    CObject* pInfo = pUndoInfo;
    const BOOL bOk = pGrid->StoreMoveCells(src, nDestRow, nDestCol, pInfo, bRecord, ctCmd);
    if (bOk) {
        pGrid->QueueFloatCellsRange(dest, -1);
        pGrid->QueueMergeCellsRange(dest, -1);
        // Unlike a copy, the source is also queued for float and merge recalculation, because its
        // cells are emptied.
        pGrid->QueueFloatCellsRange(src, -1);
        pGrid->QueueMergeCellsRange(src, -1);
        pGrid->SetDocumentModified(TRUE);
        if (bRecord) {
            pGrid->AddCommand(pGrid->GetUndoImp()->CreateMoveCellsCmd(src, nDestRow, nDestCol, pInfo), ctCmd);
            pInfo = nullptr;
            // After an undo or redo, the current cell moves to the source's top-left corner.
            if (ctCmd == gxUndo || ctCmd == gxRedo) pGrid->SetCurrentCellAfterCommand(src.top, src.left, FALSE);
        }
    }
    pUndoInfo = pInfo;
    RefreshAfterStore(pGrid, flags);
    return bOk;
}

BOOL CGXGridDirectCopyMoveCellsImpl::StoreMoveCells(CGXGridCore* pGrid, const CGXCellRange& source, ROWCOL nDestRow,
                                                    ROWCOL nDestCol, CObject*& pUndoInfo, BOOL bRecord, int)
{
    CGXData* pData = pGrid->GetData();
    // Without a data object the move is treated as done.
    if (!pData) return TRUE;
    return pData->MoveCells(source, nDestRow, nDestCol, pUndoInfo, bRecord);
}

// The move commands take a move back: the block at the destination goes home, and the cells it
// had overwritten come back with the undo information.
BOOL CGXMoveCellsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // The block now sits at the destination. For example, rows 2-3 moved to row 8 give a back
    // range of rows 8-9, which moves to row 2.
    const CGXCellRange back = DestinationOf(m_source, m_nDestRow, m_nDestCol);
    // Ownership of the undo information leaves the command for the call and comes back with
    // whatever the call leaves in pInfo.
    CObject* pInfo = m_pUndoInfo.release();
    const BOOL bOk = pGrid->MoveCells(back, m_source.top, m_source.left, pInfo, GX_UPDATENOW, ctCmd);
    m_pUndoInfo.reset(pInfo);
    return bOk;
}

void CGXGridCore::InstallDirectCopyMoveCellsImp()
{
    // Installs only once. The delete list owns the object, and the store-level copy and move
    // support is installed together with it.
    if (m_pDirectCopyMoveCellsImp) return;
    auto* p = new CGXGridDirectCopyMoveCellsImpl;
    m_pDirectCopyMoveCellsImp = p;
    AddImpToDeleteList(p);
    GXInstallDataCopyMoveCellsImp();
}

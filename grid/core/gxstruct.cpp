// Structure operations (counts, rows and columns, frozen rows) and the forwarders to the
// feature objects; a missing feature answers 0.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxspanhooks.h"
#include "grid/core/gxstate.h"
#include "platform/base/scopedvalue.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/cmdui.h"
#include "platform/win/win.h"

#include "grid/core/gxctrl.h"

namespace {

// The sizes of rows or columns about to be removed, in pixels.
std::vector<int> SaveSizes(CGXGridCore& grid, BOOL bRows, ROWCOL nFrom, ROWCOL nTo)
{
    std::vector<int> sizes;
    sizes.reserve(nTo - nFrom + 1);
    // The loop tests for the end after pushing, not in the for header, so nTo may be the largest
    // ROWCOL without n wrapping to 0 and the loop running on.
    for (ROWCOL n = nFrom;; ++n) {
        sizes.push_back(bRows ? grid.RowHeight(n) : grid.ColWidth(n));
        if (n == nTo) break;
    }
    return sizes;
}

// Lines that stop being frozen come back into the scrolled part above the view's first line: a
// view that started right below them starts at them again, so that unfreezing hides nothing.
ROWCOL FirstLineAfterUnfreezing(ROWCOL nFirst, ROWCOL nOldFrozen, ROWCOL nFrozen)
{
    if (nFrozen < nOldFrozen && nFirst == nOldFrozen + 1) nFirst = nFrozen + 1;
    // The view never starts inside the frozen lines. Example: freezing 5 lines where there was 1,
    // with nFirst 2, gives max(2, 6) = 6.
    return std::max(nFirst, nFrozen + 1);
}

}  // namespace

// Locked only when all three hold: a parameter object exists, it has the read-only lock set, and
// the grid reports itself read-only. Without m_pParam nothing is locked.
BOOL CGXGridCore::IsReadOnlyLocked() { return m_pParam && m_pParam->IsReadOnlyLocked() && IsReadOnly(); }

// Undo is recorded only when an undo feature is attached, the command is not a rollback and the
// parameter object enables undo. A missing m_pParam means no recording.
BOOL CGXGridCore::IsUndoRecording(int ctCmd) const
{
    return m_pUndoImp && ctCmd != gxRollback && m_pParam && m_pParam->IsEnableUndo();
}

// ---- Named ranges ----

BOOL CGXGridCore::SetRangeName(LPCTSTR pszName, const CGXCellRange& range, CObject* pUndoInfo, UINT flags, int ctCmd)
{
    // A null name, a missing data store or a read-only lock fails before anything changes.
    CGXData* pData = GetData();
    if (!pData || !pszName || IsReadOnlyLocked()) return FALSE;
    CGXCellRange old;
    // The old binding is read first so that the undo command can put it back (bHad TRUE) or drop a
    // name that did not exist before (bHad FALSE).
    const BOOL bHad = pData->GetRangeName(pszName, old);
    if (!pData->SetRangeName(pszName, range, pUndoInfo)) return FALSE;
    SetDocumentModified(TRUE);
    // Formulas that use the name show other values.
    if (flags && m_pParam && !m_pParam->IsRedrawLocked()) Redraw(flags, FALSE);
    // The undo command is built only after the store accepted the new range, so a failed set
    // leaves no command behind.
    if (IsUndoRecording(ctCmd)) AddCommand(m_pUndoImp->CreateSetRangeNameCmd(pszName, bHad, old), ctCmd);
    return TRUE;
}

// Deleting a name that is not defined fails at once, because GetRangeName answers FALSE for it.
BOOL CGXGridCore::DeleteRangeName(LPCTSTR pszName, UINT flags, int ctCmd)
{
    CGXData* pData = GetData();
    CGXCellRange old;
    if (!pData || !pszName || IsReadOnlyLocked() || !pData->GetRangeName(pszName, old)) return FALSE;
    // The flag is taken before the delete and passed in, so the store produces undo information
    // only when a command will be recorded.
    const BOOL bRecord = IsUndoRecording(ctCmd);
    CObject* pInfo = nullptr;
    if (!pData->DeleteRangeName(pszName, pInfo, bRecord)) return FALSE;
    // The unique_ptr owns whatever the store returned. When no command takes it, the information
    // is deleted on return. When a command takes it, release hands ownership to that command.
    std::unique_ptr<CObject> info(pInfo);
    SetDocumentModified(TRUE);
    if (flags && m_pParam && !m_pParam->IsRedrawLocked()) Redraw(flags, FALSE);
    if (bRecord) AddCommand(m_pUndoImp->CreateDeleteRangeNameCmd(pszName, old, info.release()), ctCmd);
    return TRUE;
}

// ---- Counts ----

BOOL CGXGridCore::SetRowCount(ROWCOL nRows, UINT flags)
{
    // Shrinking removes the tail and growing appends, both as fresh undoable commands. Example: 10
    // rows set to 7 removes rows 8..10; 7 set to 10 inserts 3 rows at 8. An unchanged count
    // returns TRUE and does nothing.
    const ROWCOL nOld = RowCount();
    if (nRows < nOld) return RemoveRows(nRows + 1, nOld, flags, gxDo);
    if (nRows > nOld) return InsertRows(nOld + 1, nRows - nOld, nullptr, nullptr, nullptr, 0, flags, gxDo);
    return TRUE;
}

BOOL CGXGridCore::SetColCount(ROWCOL nCols, UINT flags)
{
    // The same as SetRowCount on the column axis. Example: 4 columns set to 6 inserts 2 columns at
    // 5.
    const ROWCOL nOld = ColCount();
    if (nCols < nOld) return RemoveCols(nCols + 1, nOld, flags, gxDo);
    if (nCols > nOld) return InsertCols(nOld + 1, nCols - nOld, nullptr, nullptr, nullptr, 0, flags, gxDo);
    return TRUE;
}

// Without a data store both counts are 0.
ROWCOL CGXGridCore::RowCount() { return GetData() ? GetData()->GetRowCount() : 0; }
ROWCOL CGXGridCore::ColCount() { return GetData() ? GetData()->GetColCount() : 0; }

// Writes the count straight into the store: no undo, no redraw and no hint. Only the document is
// marked modified.
BOOL CGXGridCore::StoreRowCount(ROWCOL nRows)
{
    if (IsReadOnlyLocked() || !GetData() || !GetData()->SetRowCount(nRows)) return FALSE;
    SetDocumentModified(TRUE);
    return TRUE;
}

BOOL CGXGridCore::StoreColCount(ROWCOL nCols)
{
    if (IsReadOnlyLocked() || !GetData() || !GetData()->SetColCount(nCols)) return FALSE;
    SetDocumentModified(TRUE);
    return TRUE;
}

// Both count updaters run through here after a count has already changed. nOld is the count from
// before the change.
void CGXGridCore::UpdateCount(BOOL bRows, ROWCOL nOld, UINT flags, BOOL bCreateHint)
{
    const ROWCOL nNew = bRows ? RowCount() : ColCount();
    // A current cell that now lies past the last line is dropped, so it never points outside the
    // grid.
    if (m_bHasCurrentCell && (bRows ? m_nCurrentRow : m_nCurrentCol) > nNew) ForgetCurrentCell();
    // The window is touched only when redraw is not locked and the flags ask for some redraw. The
    // scroll bars are refreshed first, for the new extent.
    if (m_pParam && !m_pParam->IsRedrawLocked() && (flags & GX_REDRAWMASK)) {
        UpdateScrollBars(TRUE, FALSE);
        const ROWCOL nLastVisible = bRows ? LastVisibleRow() : LastVisibleCol();
        // A repaint is needed only when the last visible line reaches the changed zone, and only
        // once the grid is set up and its window exists.
        if (m_bInitDone && nLastVisible >= std::min(nOld, nNew) && m_pGridWnd && m_pGridWnd->GetSafeHwnd()) {
            CRect rect = GetDrawingArea();
            const ROWCOL nFrom = std::min(nOld, nNew);
            // The invalid area starts below line min(old, new), which kept its place. Example: 10
            // rows shrinking to 7 erases everything below row 7's bottom edge.
            if (bRows)
                rect.top = std::max<int>(rect.top, RowTopY(nFrom) + RowHeight(nFrom));
            else
                rect.left = std::max<int>(rect.left, ColLeftX(nFrom) + ColWidth(nFrom));
            m_pGridWnd->InvalidateRect(&rect, TRUE);
            // GX_UPDATENOW paints the invalid area at once instead of waiting for the message
            // loop.
            if (flags & GX_UPDATENOW) m_pGridWnd->UpdateWindow();
        }
    }
    // Hint receivers get the old count and read the new one from the grid themselves.
    if (bCreateHint && m_pUpdateHintImp && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, bRows ? gxHintRowCount : gxHintColCount, nullptr, nullptr, nOld, flags);
}

void CGXGridCore::UpdateRowCount(ROWCOL nOldRows, UINT flags, BOOL bCreateHint)
{
    UpdateCount(TRUE, nOldRows, flags, bCreateHint);
}
void CGXGridCore::UpdateColCount(ROWCOL nOldCols, UINT flags, BOOL bCreateHint)
{
    UpdateCount(FALSE, nOldCols, flags, bCreateHint);
}

// ---- Removing ----

BOOL CGXGridCore::RemoveRowsOrCols(BOOL bRows, ROWCOL nFrom, ROWCOL nTo, UINT flags, int ctCmd)
{
    // An empty or reversed span fails, and so does a grid without a parameter object.
    if (nFrom > nTo || !m_pParam) return FALSE;
    // A pending edit of the current cell is stored first. If that fails, nothing is removed.
    if (!StoreCurrentCellEdit(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
    CGXFrameLock frameLock(*this);
    CGXLongOperation theOp;
    // The status line shows the undo-preparation text while undo information is gathered.
    const CGXGridLibraryState& lib = GXGetLibraryState();
    theOp.SetStatusText(lib.m_astrTexts[gxTextGenUndo]);

    std::unique_ptr<CObject> pUndoInfo;
    // Preparing undo has three outcomes. Refused returns before any transaction opens or data
    // changes. Skipped carries on without a command. Any other result keeps the prepared object in
    // pUndoInfo.
    BOOL bUndo = IsUndoRecording(ctCmd);
    if (bUndo) {
        CObject* p = nullptr;
        const int nPrepared = bRows ? m_pUndoImp->PrepareRemoveRowsUndo(this, nFrom, nTo, p)
                                    : m_pUndoImp->PrepareRemoveColsUndo(this, nFrom, nTo, p);
        pUndoInfo.reset(p);
        if (nPrepared == CGXAbstractCommandFactory::gxUndoRefused) return FALSE;
        // The user let the removal go on without undo information.
        if (nPrepared == CGXAbstractCommandFactory::gxUndoSkipped) bUndo = FALSE;
    }

    // One text serves both as the transaction name and as the status text.
    const CString sName = bRows ? "Removing rows ..." : "Removing columns ...";
    // Only a fresh command opens a transaction. Undo, redo and rollback run inside the caller's
    // own.
    if (ctCmd == gxDo) BeginTransaction(sName);
    // The covered-cell spans are adjusted before the store drops the lines.
    if (m_pCoveredCellsImp) m_pCoveredCellsImp->AdjustCoveredCells(this, nFrom, nTo, bRows, ctCmd);
    theOp.SetStatusText(sName);

    // The count is taken before the removal, so it still includes the doomed lines.
    const ROWCOL nCount = bRows ? RowCount() : ColCount();
    std::vector<int> sizes;
    // Sizes are saved when the undo command needs them, or when an immediate redraw can use them.
    // The end is clamped to max(count, nFrom). Example: 10 rows and a removal of 8..20 save the
    // sizes of rows 8..10.
    if ((((flags & GX_UPDATENOW) && !m_pParam->IsRedrawLocked() && nTo < nCount)) || bUndo)
        sizes = SaveSizes(*this, bRows, nFrom, std::min(nTo, std::max(nCount, nFrom)));

    CGXData* pData = GetData();
    // EnableUndoInfo returns the previous setting, which is restored right after the store. While
    // the store works, it records its own undo information only if undo is enabled and this is not
    // a rollback.
    const BOOL bOldDataUndo = pData ? pData->EnableUndoInfo(m_pParam->IsEnableUndo() && ctCmd != gxRollback) : FALSE;
    const BOOL bStored = bRows ? StoreRemoveRows(nFrom, nTo, FALSE) : StoreRemoveCols(nFrom, nTo, FALSE);
    if (pData) pData->EnableUndoInfo(bOldDataUndo);

    // A refused store leaves no partial record behind.
    if (!bStored) {
        if (pData) pData->DiscardUndoInfo();
    } else {
        // The saved sizes go to the optimized update and the hint. An empty vector is passed as
        // null.
        if (bRows)
            UpdateRemoveRows(nFrom, nTo, sizes.empty() ? nullptr : sizes.data(), flags, TRUE);
        else
            UpdateRemoveCols(nFrom, nTo, sizes.empty() ? nullptr : sizes.data(), flags, TRUE);
        if (bUndo) {
            std::unique_ptr<CObject> pDataUndo(pData ? pData->GetUndoInfo() : nullptr);
            const ROWCOL nOther = (bRows ? ColCount() : RowCount()) + 1;
            CGXCommand* pCmd = bRows
                                   ? m_pUndoImp->CreateInsertRowsCmd(nFrom, nTo, std::move(sizes), std::move(pUndoInfo),
                                                                     std::move(pDataUndo), nOther)
                                   : m_pUndoImp->CreateInsertColsCmd(nFrom, nTo, std::move(sizes), std::move(pUndoInfo),
                                                                     std::move(pDataUndo), nOther);
            AddCommand(pCmd, ctCmd);
        } else if (pData) {
            pData->DiscardUndoInfo();
        }
        // On undo or redo, the current cell moves to the first removed line, and the other axis
        // keeps the view's top row or left column.
        if (ctCmd == gxUndo || ctCmd == gxRedo) {
            const ROWCOL nRow = bRows ? nFrom : m_nTopRow, nCol = bRows ? m_nLeftCol : nFrom;
            if (m_pUndoImp) m_pUndoImp->SetCurrentCellAfterCommand(this, nRow, nCol, TRUE);
        }
        // The selection is cleared, since its ranges may name removed lines.
        SetSelection(nullptr, GX_INVALIDATE);
        // Formulas are recomputed without the error check, and a recalc hint is sent.
        RecalcAndRefresh(FALSE, nullptr, TRUE);
    }
    // The transaction opened above is closed whether or not the store succeeded.
    if (ctCmd == gxDo) CommitTransaction();
    return bStored;
}

// The row entry point for RemoveRowsOrCols.
BOOL CGXGridCore::RemoveRows(ROWCOL nFromRow, ROWCOL nToRow, UINT flags, int ctCmd)
{
    return RemoveRowsOrCols(TRUE, nFromRow, nToRow, flags, ctCmd);
}

// The column entry point for RemoveRowsOrCols.
BOOL CGXGridCore::RemoveCols(ROWCOL nFromCol, ROWCOL nToCol, UINT flags, int ctCmd)
{
    return RemoveRowsOrCols(FALSE, nFromCol, nToCol, flags, ctCmd);
}

// ---- Inserting ----

BOOL CGXGridCore::InsertRowsOrCols(BOOL bRows, ROWCOL nAt, ROWCOL nCount, int* anSizes, CObArray* pCellsArray,
                                   CObArray* pLinesArray, ROWCOL nOtherCount, UINT flags, int ctCmd)
{
    // Inserting zero lines fails at once, as does a grid without parameters.
    if (nCount == 0 || !m_pParam) return FALSE;
    CGXLongOperation theOp;
    const CString sName = bRows ? "Insert Rows" : "Insert Columns";
    theOp.SetStatusText(sName);
    // A pending edit of the current cell is stored before any line moves. If that fails, nothing
    // is inserted.
    if (!StoreCurrentCellEdit(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
    CGXFrameLock frameLock(*this);
    if (ctCmd == gxDo) BeginTransaction(sName);

    // The data store's undo information rides after the cell styles; it is applied once, after
    // the rows exist again.
    const unsigned long long nCells = (unsigned long long)nCount * nOtherCount;
    CObject* pDataUndo = nullptr;
    // The store's record is looked for only when the array is longer than the style block.
    if (pCellsArray && (unsigned long long)pCellsArray->GetSize() > nCells)
        pDataUndo = pCellsArray->GetAt(INT_PTR(nCells));

    CGXData* pData = GetData();
    // The store's undo recording is switched on for this one call and restored right after, as in
    // the removal.
    const BOOL bOldDataUndo = pData ? pData->EnableUndoInfo(m_pParam->IsEnableUndo() && ctCmd != gxRollback) : FALSE;
    const BOOL bStored = bRows ? StoreInsertRows(nAt, nCount, FALSE) : StoreInsertCols(nAt, nCount, FALSE);
    if (pData) pData->EnableUndoInfo(bOldDataUndo);

    if (!bStored) {
        if (pData) pData->DiscardUndoInfo();
    } else {
        const ROWCOL nLast = nAt + nCount - 1;
        // When given, anSizes must hold one size per inserted line, stored in order from nAt.
        if (anSizes) {
            for (ROWCOL i = 0; i < nCount; ++i)
                if (bRows)
                    StoreRowHeight(nAt + i, anSizes[i]);
                else
                    StoreColWidth(nAt + i, anSizes[i]);
        }
        {
            // m_bNoAnnounce is held TRUE while the saved styles are written back. The braces bound
            // the guard's lifetime.
            PvScopedValue noAnnounce(m_bNoAnnounce, TRUE);
            if (pCellsArray && nOtherCount) {
                INT_PTR i = 0;
                for (ROWCOL n = 0; n < nCount; ++n)
                    for (ROWCOL m = 0; m < nOtherCount; ++m, ++i) {
                        // A short array stops the inner loop. Each later line then stops at once
                        // too, because i only grows.
                        if (i >= pCellsArray->GetSize()) break;
                        // Entries that are not styles are skipped, but still use up their index.
                        if (auto* p = dynamic_cast<CGXStyle*>(pCellsArray->GetAt(i)))
                            StoreCellStyle(bRows ? nAt + n : m, bRows ? m : nAt + n, p, gxCopy, DefaultValueType());
                        BOOL bAbort = FALSE;
                        // The message loop runs between cells, so a long restore keeps the window
                        // responsive.
                        theOp.ProcessMessagesQueryAbort(bAbort);
                    }
            }
            // Line styles go to the header cell of each inserted line: (line, 0) for rows, (0,
            // line) for columns. They use value type -1.
            if (pLinesArray) {
                for (ROWCOL n = 0; n < nCount && INT_PTR(n) < pLinesArray->GetSize(); ++n) {
                    if (auto* p = dynamic_cast<CGXStyle*>(pLinesArray->GetAt(INT_PTR(n))))
                        StoreCellStyle(bRows ? nAt + n : 0, bRows ? 0 : nAt + n, p, gxCopy, -1);
                    BOOL bAbort = FALSE;
                    theOp.ProcessMessagesQueryAbort(bAbort);
                }
            }
        }
        // Last, so that the store's own record (a formula sheet's image from before the
        // removal, references into the removed lines included) is what stands.
        if (pDataUndo && pData && pData->ApplyUndoInfo(pDataUndo, TRUE, TRUE)) RecalcAndRefresh(FALSE, nullptr, FALSE);
        // The screen update comes after every style is in place, so the repaint shows the final
        // content.
        if (bRows)
            UpdateInsertRows(nAt, nCount, flags, TRUE);
        else
            UpdateInsertCols(nAt, nCount, flags, TRUE);
        // The inverse of the insert removes nAt..nLast. Example: 3 lines at 5 are undone by
        // removing 5..7.
        if (IsUndoRecording(ctCmd))
            AddCommand(bRows ? m_pUndoImp->CreateRemoveRowsCmd(nAt, nLast)
                             : m_pUndoImp->CreateRemoveColsCmd(nAt, nLast),
                       ctCmd);
    }
    // The transaction this call opened is closed here, so later commands do not land in it.
    if (ctCmd == gxDo) CommitTransaction();
    return bStored;
}

BOOL CGXGridCore::InsertRows(ROWCOL nRow, ROWCOL nCount, int* anHeights, CObArray* pCellsArray, CObArray* pRowsArray,
                             ROWCOL nColCount, UINT flags, int ctCmd)
{
    return InsertRowsOrCols(TRUE, nRow, nCount, anHeights, pCellsArray, pRowsArray, nColCount, flags, ctCmd);
}

BOOL CGXGridCore::InsertCols(ROWCOL nCol, ROWCOL nCount, int* anWidths, CObArray* pCellsArray, CObArray* pColsArray,
                             ROWCOL nRowCount, UINT flags, int ctCmd)
{
    return InsertRowsOrCols(FALSE, nCol, nCount, anWidths, pCellsArray, pColsArray, nRowCount, flags, ctCmd);
}

// ---- Storing and updating inserts and removals ----

BOOL CGXGridCore::StoreRowsOrCols(BOOL bRows, BOOL bInsert, ROWCOL a, ROWCOL b, BOOL bForce)
{
    CGXData* pData = GetData();
    // A read-only lock, a missing store or missing parameters fail before anything changes.
    if (IsReadOnlyLocked() || !pData || !m_pParam) return FALSE;
    // a, b: position and count of an insert, first and last of a removal.
    BOOL bDone;
    if (bInsert)
        bDone = bRows ? pData->InsertRows(a, b) : pData->InsertCols(a, b);
    else
        bDone = bRows ? pData->RemoveRows(a, b) : pData->RemoveCols(a, b);
    // With bForce, a refused store still goes on to adjust ranges, hidden lines and spans, and
    // returns TRUE.
    if (!bDone && !bForce) return FALSE;
    SetDocumentModified(TRUE);
    // The count is read after the change and bounds the adjustments of a removal.
    const ROWCOL nMax = bRows ? RowCount() : ColCount();
    if (bInsert)
        m_pParam->AdjustRangesForInsertedLines(bRows, a, b);
    else
        m_pParam->AdjustRangesForRemovedLines(bRows, a, b, nMax);
    // The covered-cell lookup follows its list.
    m_pParam->RebuildCoveredCellPool();
    // Hidden lines are shifted with the data, so the same content stays hidden.
    if (m_pHideCellsImp) {
        if (bInsert)
            bRows ? m_pHideCellsImp->InsertHiddenRows(this, a, b) : m_pHideCellsImp->InsertHiddenCols(this, a, b);
        else
            bRows ? m_pHideCellsImp->RemoveHiddenRows(this, a, b) : m_pHideCellsImp->RemoveHiddenCols(this, a, b);
    }
    // Floating and merged spans move with their cells.
    for (CGXAbstractGridFeature* p : {static_cast<CGXAbstractGridFeature*>(m_pFloatCellsImp),
                                      static_cast<CGXAbstractGridFeature*>(m_pMergeCellsImp)})
        if (auto* pHooks = dynamic_cast<CGXGridSpanCellsHooks*>(p))
            pHooks->OnRowsOrColsChanged(this, bRows, bInsert, a, b);
    // With merge mode on, every line from a to the end is queued for remerging. Example: removing
    // rows 4..6 of 10 leaves 7 rows and queues rows 4..7.
    if (GetMergeCellsMode() && bRows)
        QueueMergeCellsRange(CGXCellRange().SetRows(a, std::max(a, nMax)), -1);
    else if (GetMergeCellsMode())
        QueueMergeCellsRange(CGXCellRange().SetCols(a, std::max(a, nMax)), -1);
    return TRUE;
}

BOOL CGXGridCore::StoreInsertRows(ROWCOL nRow, ROWCOL nCount, BOOL bForce)
{
    return StoreRowsOrCols(TRUE, TRUE, nRow, nCount, bForce);
}
BOOL CGXGridCore::StoreInsertCols(ROWCOL nCol, ROWCOL nCount, BOOL bForce)
{
    return StoreRowsOrCols(FALSE, TRUE, nCol, nCount, bForce);
}
BOOL CGXGridCore::StoreRemoveRows(ROWCOL nFromRow, ROWCOL nToRow, BOOL bForce)
{
    return StoreRowsOrCols(TRUE, FALSE, nFromRow, nToRow, bForce);
}
BOOL CGXGridCore::StoreRemoveCols(ROWCOL nFromCol, ROWCOL nToCol, BOOL bForce)
{
    return StoreRowsOrCols(FALSE, FALSE, nFromCol, nToCol, bForce);
}

void CGXGridCore::UpdateStructure(BOOL bRows, BOOL bInsert, ROWCOL nFrom, ROWCOL nCount, const int* anOldSizes,
                                  UINT flags, BOOL bCreateHint)
{
    // Cached sizes and positions are dropped first, because every later step measures lines.
    ResetSizeCaches();
    // A current cell at or behind the change follows it.
    ROWCOL& nCur = bRows ? m_nCurrentRow : m_nCurrentCol;
    // Example of removing 5..7 (nCount 3): current row 9 becomes 6, row 6 becomes 5, and row 4
    // stays. Inserting 2 lines at 5 moves row 5 to 7.
    if (m_bHasCurrentCell && nCur >= nFrom) {
        if (bInsert) {
            nCur += nCount;
        } else if (nCur >= nFrom + nCount) {
            nCur -= nCount;
        } else {
            nCur = nFrom;
        }
        const ROWCOL nMax = bRows ? RowCount() : ColCount();
        // A cell pushed past the end is released from its control and forgotten. Otherwise the new
        // position is stored and the control is bound to it again.
        if (nCur > nMax) {
            if (CGXControl* pControl = CurrentCellControl()) pControl->ReleaseCell();
            ForgetCurrentCell();
        } else {
            StoreCurrentCellPosition(m_nCurrentRow, m_nCurrentCol);
            ResetCurrentCellStyle();
            if (CGXControl* pControl = CurrentCellControl()) pControl->InitForCell(m_nCurrentRow, m_nCurrentCol);
        }
    }
    ROWCOL& nTop = bRows ? m_nTopRow : m_nLeftCol;
    const ROWCOL nFrozen = bRows ? FrozenRows() : FrozenCols();
    // The view's first line never lies inside the frozen lines. Example: 2 frozen rows with top
    // row 1 make the top row 3.
    if (nTop <= nFrozen) nTop = nFrozen + 1;
    if (m_pParam && !m_pParam->IsRedrawLocked()) {
        // The scroll bars stay locked while the view repaints and are brought up to date once,
        // afterwards.
        LockScrollBars(TRUE);
        BOOL bDone = FALSE;
        // The optimized update may handle the change itself, for instance by scrolling the pixels.
        // When it answers FALSE or is absent, the whole grid is redrawn.
        if (m_pOptimizedUpdateImp) {
            const ROWCOL nLast = nFrom + nCount - 1;
            if (bInsert)
                bDone = bRows ? m_pOptimizedUpdateImp->OnRowsInserted(this, nFrom, nCount, flags)
                              : m_pOptimizedUpdateImp->OnColsInserted(this, nFrom, nCount, flags);
            else
                bDone = bRows ? m_pOptimizedUpdateImp->OnRowsRemoved(this, nFrom, nLast, anOldSizes, flags)
                              : m_pOptimizedUpdateImp->OnColsRemoved(this, nFrom, nLast, anOldSizes, flags);
        }
        if (!bDone) Redraw(flags, FALSE);
        LockScrollBars(FALSE);
        if (flags & (GX_UPDATENOW | GX_SMART)) UpdateScrollBars(TRUE, FALSE);
    }
    if (bCreateHint && m_pUpdateHintImp && m_bHintsEnabled) {
        const int nKind =
            bInsert ? (bRows ? gxHintInsertRows : gxHintInsertCols) : (bRows ? gxHintRemoveRows : gxHintRemoveCols);
        // The hint carries the removed sizes (null for inserts), the first line and the count.
        m_pUpdateHintImp->SendHint(this, nKind, anOldSizes, nullptr, nFrom, nCount, flags);
    }
}

void CGXGridCore::UpdateInsertRows(ROWCOL nRow, ROWCOL nCount, UINT flags, BOOL bCreateHint)
{
    UpdateStructure(TRUE, TRUE, nRow, nCount, nullptr, flags, bCreateHint);
}
void CGXGridCore::UpdateInsertCols(ROWCOL nCol, ROWCOL nCount, UINT flags, BOOL bCreateHint)
{
    UpdateStructure(FALSE, TRUE, nCol, nCount, nullptr, flags, bCreateHint);
}
void CGXGridCore::UpdateRemoveRows(ROWCOL nFromRow, ROWCOL nToRow, int* anOld, UINT flags, BOOL bCreateHint)
{
    // First and last become a count. Example: rows 4..6 give 3.
    UpdateStructure(TRUE, FALSE, nFromRow, nToRow - nFromRow + 1, anOld, flags, bCreateHint);
}
void CGXGridCore::UpdateRemoveCols(ROWCOL nFromCol, ROWCOL nToCol, int* anOld, UINT flags, BOOL bCreateHint)
{
    UpdateStructure(FALSE, FALSE, nFromCol, nToCol - nFromCol + 1, anOld, flags, bCreateHint);
}

// ---- Moving rows and columns: the move feature ----

BOOL CGXGridCore::MoveRows(ROWCOL nFromRow, ROWCOL nToRow, ROWCOL nDestRow, UINT flags, int ctCmd)
{
    // Moving needs the move feature. Without it, moves answer FALSE.
    return m_pMoveRowsColsImp ? m_pMoveRowsColsImp->MoveRows(this, nFromRow, nToRow, nDestRow, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::MoveCols(ROWCOL nFromCol, ROWCOL nToCol, ROWCOL nDestCol, UINT flags, int ctCmd)
{
    return m_pMoveRowsColsImp ? m_pMoveRowsColsImp->MoveCols(this, nFromCol, nToCol, nDestCol, flags, ctCmd) : FALSE;
}
namespace {

// Floating and merged spans follow moved rows (columns).
void SpansMoved(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFrom, ROWCOL nTo, ROWCOL nDest)
{
    // Each span feature is reached only when it implements the span hooks. A null feature fails
    // the cast and is skipped.
    for (CGXAbstractGridFeature* p : {static_cast<CGXAbstractGridFeature*>(pGrid->GetFloatCellsImp()),
                                      static_cast<CGXAbstractGridFeature*>(pGrid->GetMergeCellsImp())})
        if (auto* pHooks = dynamic_cast<CGXGridSpanCellsHooks*>(p))
            pHooks->OnRowsOrColsMoved(pGrid, bRows, nFrom, nTo, nDest);
}

}  // namespace

BOOL CGXGridCore::StoreMoveRows(ROWCOL nFromRow, ROWCOL nToRow, ROWCOL nDestRow, BOOL bForce)
{
    // Hidden lines and spans follow only after the move feature stored the move. A refused move
    // changes neither.
    if (!m_pMoveRowsColsImp || !m_pMoveRowsColsImp->StoreMoveRows(this, nFromRow, nToRow, nDestRow, bForce))
        return FALSE;
    if (m_pHideCellsImp) m_pHideCellsImp->MoveHiddenRows(this, nFromRow, nToRow, nDestRow);
    SpansMoved(this, TRUE, nFromRow, nToRow, nDestRow);
    return TRUE;
}
BOOL CGXGridCore::StoreMoveCols(ROWCOL nFromCol, ROWCOL nToCol, ROWCOL nDestCol, BOOL bForce)
{
    if (!m_pMoveRowsColsImp || !m_pMoveRowsColsImp->StoreMoveCols(this, nFromCol, nToCol, nDestCol, bForce))
        return FALSE;
    if (m_pHideCellsImp) m_pHideCellsImp->MoveHiddenCols(this, nFromCol, nToCol, nDestCol);
    SpansMoved(this, FALSE, nFromCol, nToCol, nDestCol);
    return TRUE;
}
// Without the move feature, nothing is repainted after a move.
void CGXGridCore::UpdateMoveRows(ROWCOL nFromRow, ROWCOL nToRow, ROWCOL nDestRow, UINT flags, BOOL bCreateHint)
{
    if (m_pMoveRowsColsImp)
        m_pMoveRowsColsImp->UpdateAfterMoveRows(this, nFromRow, nToRow, nDestRow, flags, bCreateHint);
}
void CGXGridCore::UpdateMoveCols(ROWCOL nFromCol, ROWCOL nToCol, ROWCOL nDestCol, UINT flags, BOOL bCreateHint)
{
    if (m_pMoveRowsColsImp)
        m_pMoveRowsColsImp->UpdateAfterMoveCols(this, nFromCol, nToCol, nDestCol, flags, bCreateHint);
}

// ---- Frozen and header rows ----

BOOL CGXGridCore::SetFrozen(BOOL bRows, ROWCOL nFrozen, ROWCOL nHeader, UINT flags, int ctCmd)
{
    // The old values are read before the store, for the change handlers and the undo command.
    const ROWCOL nOldFrozen = bRows ? FrozenRows() : FrozenCols();
    const ROWCOL nOldHeader = bRows ? HeaderRows() : HeaderCols();
    if (!(bRows ? StoreFrozenRows(nFrozen, nHeader) : StoreFrozenCols(nFrozen, nHeader))) return FALSE;
    if (bRows)
        OnFrozenRowsChanged(nOldFrozen, nOldHeader);
    else
        OnFrozenColsChanged(nOldFrozen, nOldHeader);
    // Redraw happens only when flags are given and redraw is not locked.
    if (flags && m_pParam && !m_pParam->IsRedrawLocked()) Redraw(flags, FALSE);
    // The undo command restores the old frozen and header counts.
    if (IsUndoRecording(ctCmd))
        AddCommand(bRows ? m_pUndoImp->CreateSetFrozenRowsCmd(nOldFrozen, nOldHeader)
                         : m_pUndoImp->CreateSetFrozenColsCmd(nOldFrozen, nOldHeader),
                   ctCmd);
    return TRUE;
}

BOOL CGXGridCore::SetFrozenRows(ROWCOL nFrozenRows, ROWCOL nHeaderRows, UINT flags, int ctCmd)
{
    return SetFrozen(TRUE, nFrozenRows, nHeaderRows, flags, ctCmd);
}
BOOL CGXGridCore::SetFrozenCols(ROWCOL nFrozenCols, ROWCOL nHeaderCols, UINT flags, int ctCmd)
{
    return SetFrozen(FALSE, nFrozenCols, nHeaderCols, flags, ctCmd);
}

// Without parameters, a grid has no frozen or header lines.
ROWCOL CGXGridCore::FrozenRows() { return m_pParam ? m_pParam->GetFrozenRows() : 0; }
ROWCOL CGXGridCore::FrozenCols() { return m_pParam ? m_pParam->GetFrozenCols() : 0; }
ROWCOL CGXGridCore::HeaderRows() { return m_pParam ? m_pParam->GetHeaderRows() : 0; }
ROWCOL CGXGridCore::HeaderCols() { return m_pParam ? m_pParam->GetHeaderCols() : 0; }

// Writes both values into the parameters and marks the document modified. Nothing is redrawn here.
BOOL CGXGridCore::StoreFrozenRows(ROWCOL nFrozenRows, ROWCOL nHeaderRows)
{
    if (!m_pParam || IsReadOnlyLocked()) return FALSE;
    m_pParam->SetFrozenRows(nFrozenRows);
    m_pParam->SetHeaderRows(nHeaderRows);
    SetDocumentModified(TRUE);
    return TRUE;
}

BOOL CGXGridCore::StoreFrozenCols(ROWCOL nFrozenCols, ROWCOL nHeaderCols)
{
    if (!m_pParam || IsReadOnlyLocked()) return FALSE;
    m_pParam->SetFrozenCols(nFrozenCols);
    m_pParam->SetHeaderCols(nHeaderCols);
    SetDocumentModified(TRUE);
    return TRUE;
}

void CGXGridCore::OnFrozenRowsChanged(ROWCOL nOldFrozenRows, ROWCOL)
{
    // Example: 2 frozen rows become 5. The top row is raised to at least 6, and rows 2..6 are
    // queued for remerging.
    m_nTopRow = FirstLineAfterUnfreezing(m_nTopRow, nOldFrozenRows, FrozenRows());
    ResetSizeCaches();
    QueueMergeCellsRange(
        CGXCellRange().SetRows(std::min(nOldFrozenRows, FrozenRows()), std::max(nOldFrozenRows, FrozenRows()) + 1), -1);
    if (m_pUpdateHintImp && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintFrozenRows, nullptr, nullptr, nOldFrozenRows, 0);
}

void CGXGridCore::OnFrozenColsChanged(ROWCOL nOldFrozenCols, ROWCOL)
{
    // The same as for rows, but the changed columns are queued for both merging and floating.
    m_nLeftCol = FirstLineAfterUnfreezing(m_nLeftCol, nOldFrozenCols, FrozenCols());
    ResetSizeCaches();
    const CGXCellRange cols =
        CGXCellRange().SetCols(std::min(nOldFrozenCols, FrozenCols()), std::max(nOldFrozenCols, FrozenCols()) + 1);
    QueueMergeCellsRange(cols, -1);
    QueueFloatCellsRange(cols, -1);
    if (m_pUpdateHintImp && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintFrozenCols, nullptr, nullptr, nOldFrozenCols, 0);
}

// ---- Sorting: the sort feature and the data store ----

BOOL CGXGridCore::SortRows(const CGXCellRange& range, const CGXSortInfoArray& sortInfo, UINT flags)
{
    // Sorting and data moves go to the sort feature. Without it, they answer FALSE or do nothing.
    return m_pSortImp ? m_pSortImp->SortRows(this, range, sortInfo, flags) : FALSE;
}
BOOL CGXGridCore::SortCols(const CGXCellRange& range, const CGXSortInfoArray& sortInfo, UINT flags)
{
    return m_pSortImp ? m_pSortImp->SortCols(this, range, sortInfo, flags) : FALSE;
}
// By default the key is left as the caller passed it.
void CGXGridCore::GetSortKey(ROWCOL, ROWCOL, const GXSortInfo&, CString&, BOOL) {}
BOOL CGXGridCore::MoveDataRows(const CGXCellRange& range, const CDWordArray& order, UINT flags, int ctCmd)
{
    return m_pSortImp ? m_pSortImp->MoveDataRows(this, range, order, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::MoveDataCols(const CGXCellRange& range, const CDWordArray& order, UINT flags, int ctCmd)
{
    return m_pSortImp ? m_pSortImp->MoveDataCols(this, range, order, flags, ctCmd) : FALSE;
}
BOOL CGXGridCore::StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order)
{
    return m_pSortImp ? m_pSortImp->StoreMoveDataRows(this, range, order) : FALSE;
}
BOOL CGXGridCore::StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order)
{
    return m_pSortImp ? m_pSortImp->StoreMoveDataCols(this, range, order) : FALSE;
}
void CGXGridCore::UpdateMoveDataRows(const CGXCellRange& range, UINT flags, BOOL bCreateHint)
{
    if (m_pSortImp) m_pSortImp->OnMovedDataRows(this, range, flags, bCreateHint);
}
void CGXGridCore::UpdateMoveDataCols(const CGXCellRange& range, UINT flags, BOOL bCreateHint)
{
    if (m_pSortImp) m_pSortImp->OnMovedDataCols(this, range, flags, bCreateHint);
}
// By default every range may be sorted, while header-click sorting is declined.
BOOL CGXGridCore::CanSortRows(const CGXCellRange&) { return TRUE; }
BOOL CGXGridCore::CanSortCols(const CGXCellRange&) { return TRUE; }
BOOL CGXGridCore::SortRowsByHeader(ROWCOL) { return FALSE; }

// ---- Allow hooks ----

// A press with Ctrl or Shift held selects: it never drags.
BOOL CGXGridCore::CanDragRows(ROWCOL, ROWCOL)
{
    // The high bit of GetKeyState is set while the key is down. Either modifier then blocks the
    // drag.
    return !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000);
}
BOOL CGXGridCore::CanDragCols(ROWCOL, ROWCOL)
{
    return !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000);
}
// Drops are allowed and confirmed by default.
BOOL CGXGridCore::CanDropRows(ROWCOL, ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::CanDropCols(ROWCOL, ROWCOL, ROWCOL) { return TRUE; }
// The same modifier test blocks starting a mouse selection in a header line.
BOOL CGXGridCore::CanStartMouseSelectionRows(ROWCOL)
{
    return !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000);
}
BOOL CGXGridCore::CanStartMouseSelectionCols(ROWCOL)
{
    return !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000);
}
BOOL CGXGridCore::ConfirmDropRows(ROWCOL, ROWCOL, ROWCOL) { return TRUE; }
BOOL CGXGridCore::ConfirmDropCols(ROWCOL, ROWCOL, ROWCOL) { return TRUE; }
// The fill handle may start and fill any range by default.
BOOL CGXGridCore::CanStartFill(const CGXCellRange&) { return TRUE; }
BOOL CGXGridCore::CanFillRange(const CGXCellRange&, const CGXCellRange&) { return TRUE; }

// ---- Freezing: the freeze feature ----

BOOL CGXGridCore::CanFreezeRows() { return m_pFreezeMenuHelperImp && m_pFreezeMenuHelperImp->CanFreezeRows(this); }
// Without the freeze feature, nothing can be frozen or unfrozen, and the actions do nothing.
BOOL CGXGridCore::CanUnfreezeRows() { return m_pFreezeMenuHelperImp && m_pFreezeMenuHelperImp->CanUnfreezeRows(this); }
void CGXGridCore::FreezeRows()
{
    if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->FreezeRows(this);
}
void CGXGridCore::UnfreezeRows()
{
    if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->UnfreezeRows(this);
}
BOOL CGXGridCore::CanFreezeCols() { return m_pFreezeMenuHelperImp && m_pFreezeMenuHelperImp->CanFreezeCols(this); }
BOOL CGXGridCore::CanUnfreezeCols() { return m_pFreezeMenuHelperImp && m_pFreezeMenuHelperImp->CanUnfreezeCols(this); }
void CGXGridCore::FreezeCols()
{
    if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->FreezeCols(this);
}
void CGXGridCore::UnfreezeCols()
{
    if (m_pFreezeMenuHelperImp) m_pFreezeMenuHelperImp->UnfreezeCols(this);
}

// ---- Covered, floating and merged cells ----

BOOL CGXGridCore::GetCoveredCellsRowCol(ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    // Covered cells go to their feature. Without it, no cell is covered and stores fail.
    return m_pCoveredCellsImp ? m_pCoveredCellsImp->GetCoveredCellsRowCol(this, nRow, nCol, range) : FALSE;
}
BOOL CGXGridCore::SetCoveredCellsRowCol(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight, UINT flags, int ctCmd)
{
    return m_pCoveredCellsImp
               ? m_pCoveredCellsImp->SetCoveredCellsRowCol(this, nTop, nLeft, nBottom, nRight, flags, ctCmd)
               : FALSE;
}
BOOL CGXGridCore::StoreCoveredCellsRowCol(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight, BOOL bSet)
{
    return m_pCoveredCellsImp ? m_pCoveredCellsImp->StoreCoveredCellsRowCol(this, nTop, nLeft, nBottom, nRight, bSet)
                              : FALSE;
}
// Queueing for refloat or remerge does nothing when the feature is absent.
void CGXGridCore::QueueFloatCellsRange(const CGXCellRange& range, int nDirection)
{
    if (m_pFloatCellsImp) m_pFloatCellsImp->QueueRange(this, range, nDirection);
}
BOOL CGXGridCore::ResolveFloatCells(const CGXCellRange& range, BOOL bReserved1, BOOL bReserved2, BOOL bReserved3)
{
    return m_pFloatCellsImp ? m_pFloatCellsImp->Resolve(this, range, bReserved1, bReserved2, bReserved3) : FALSE;
}
BOOL CGXGridCore::FloatSpanOfCell(ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    return m_pFloatCellsImp ? m_pFloatCellsImp->SpanOfCell(this, nRow, nCol, range) : FALSE;
}
void CGXGridCore::RefloatAfterStore(ROWCOL nRow, ROWCOL nCol)
{
    if (m_pFloatCellsImp) m_pFloatCellsImp->AfterStore(this, nRow, nCol);
}
void CGXGridCore::RedrawFloatSpan(ROWCOL nRow, ROWCOL nCol, UINT flags, BOOL bCreateHint)
{
    if (m_pFloatCellsImp) m_pFloatCellsImp->RedrawSpan(this, nRow, nCol, flags, bCreateHint);
}
void CGXGridCore::QueueMergeCellsRange(const CGXCellRange& range, int nDirection)
{
    if (m_pMergeCellsImp) m_pMergeCellsImp->QueueRange(this, range, nDirection);
}
BOOL CGXGridCore::ResolveMergeCells(const CGXCellRange& range, BOOL bReserved1, BOOL bReserved2, BOOL bReserved3)
{
    return m_pMergeCellsImp ? m_pMergeCellsImp->Resolve(this, range, bReserved1, bReserved2, bReserved3) : FALSE;
}
BOOL CGXGridCore::MergeSpanOfCell(ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    return m_pMergeCellsImp ? m_pMergeCellsImp->SpanOfCell(this, nRow, nCol, range) : FALSE;
}
void CGXGridCore::RemergeAfterStore(ROWCOL nRow, ROWCOL nCol)
{
    if (m_pMergeCellsImp) m_pMergeCellsImp->AfterStore(this, nRow, nCol);
}
void CGXGridCore::RedrawMergeSpan(ROWCOL nRow, ROWCOL nCol, UINT flags, BOOL bCreateHint)
{
    if (m_pMergeCellsImp) m_pMergeCellsImp->RedrawSpan(this, nRow, nCol, flags, bCreateHint);
}
// A mode is on only when its feature is attached and the parameters enable it.
BOOL CGXGridCore::GetFloatCellsMode() { return m_pFloatCellsImp && m_pParam && m_pParam->GetFloatCellsMode(); }
BOOL CGXGridCore::GetMergeCellsMode() { return m_pMergeCellsImp && m_pParam && m_pParam->GetMergeCellsMode(); }

// The checks run in order covered, merged, floating, and the first that answers TRUE fills range.
// The later features are not asked then.
BOOL CGXGridCore::SpanOfCell(ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    return GetCoveredCellsRowCol(nRow, nCol, range) || MergeSpanOfCell(nRow, nCol, range) ||
           FloatSpanOfCell(nRow, nCol, range);
}

BOOL CGXGridCore::EvaluateSpans(const CGXCellRange& range, UINT flags)
{
    // The spanned-cell drawer gets the frozen counts and first lines of the view, or of the print
    // pass.
    return m_pDrawSpannedCellsImp ? m_pDrawSpannedCellsImp->EvaluateSpans(this, range, GetPaneBounds(), flags) : FALSE;
}

GXPaneBounds CGXGridCore::GetPaneBounds()
{
    GXPaneBounds b;
    b.nFrozenRows = FrozenRows();
    b.nFrozenCols = FrozenCols();
    // While printing, the print pass's first row and column are used in place of the view's.
    b.nTopRow = m_bPrinting ? m_nPrintTopRow : m_nTopRow;
    b.nLeftCol = m_bPrinting ? m_nPrintLeftCol : m_nLeftCol;
    return b;
}

// ---- Undo: the command factory ----

BOOL CGXGridCore::Undo() { return m_pUndoImp ? m_pUndoImp->Undo(this) : FALSE; }
BOOL CGXGridCore::Redo() { return m_pUndoImp ? m_pUndoImp->Redo(this) : FALSE; }
void CGXGridCore::BeginTransaction(LPCTSTR pszName)
{
    if (m_pUndoImp) m_pUndoImp->BeginTransaction(this, pszName);
}
void CGXGridCore::CommitTransaction()
{
    if (m_pUndoImp) m_pUndoImp->CommitTransaction(this);
}
void CGXGridCore::Rollback()
{
    if (m_pUndoImp) m_pUndoImp->Rollback(this);
}
BOOL CGXGridCore::CanUndo(CCmdUI* pCmdUI)
{
    // With no undo feature, the menu item is disabled and FALSE is returned.
    if (m_pUndoImp) return m_pUndoImp->CanUndo(this, pCmdUI);
    if (pCmdUI) pCmdUI->Enable(FALSE);
    return FALSE;
}
BOOL CGXGridCore::CanRedo(CCmdUI* pCmdUI)
{
    if (m_pUndoImp) return m_pUndoImp->CanRedo(this, pCmdUI);
    if (pCmdUI) pCmdUI->Enable(FALSE);
    return FALSE;
}
void CGXGridCore::AddCommand(CGXCommand* pCmd, int ctCmd)
{
    // Null commands are ignored.
    if (m_pUndoImp && pCmd) m_pUndoImp->AddCommand(this, pCmd, ctCmd);
}
void CGXGridCore::RemoveCommand(int ctCmd)
{
    if (m_pUndoImp) m_pUndoImp->RemoveCommand(this, ctCmd);
}
void CGXGridCore::SetCurrentCellAfterCommand(ROWCOL nRow, ROWCOL nCol, BOOL bFlag)
{
    if (m_pUndoImp) m_pUndoImp->SetCurrentCellAfterCommand(this, nRow, nCol, bFlag);
}
BOOL CGXGridCore::EnterCommandBlock()
{
    // Returns the previous executing flag. The caller passes it back to LeaveCommandBlock, so
    // nested blocks restore the outer state.
    m_bPendingCurrentCell = FALSE;
    return std::exchange(m_bExecutingBlock, TRUE);
}
void CGXGridCore::LeaveCommandBlock(BOOL bWasExecuting, BOOL bMoveToCell)
{
    m_bExecutingBlock = bWasExecuting;
    // Only the outermost block acts on a deferred cell. Example: an inner leave gets TRUE and
    // returns, and the outer leave gets FALSE and moves the cell.
    if (bWasExecuting || !m_bPendingCurrentCell) return;
    m_bPendingCurrentCell = FALSE;
    // With bMoveToCell FALSE, the deferred request is dropped.
    if (bMoveToCell) SetCurrentCellAfterCommand(m_nPendingRow, m_nPendingCol, m_bPendingSetCurrent);
}
BOOL CGXGridCore::DeferCurrentCellToBlockEnd(ROWCOL nRow, ROWCOL nCol, BOOL bSetCurrent)
{
    // Outside a block, FALSE tells the caller to place the cell itself at once.
    if (!m_bExecutingBlock) return FALSE;
    m_bPendingCurrentCell = TRUE;
    m_bPendingSetCurrent = bSetCurrent;
    m_nPendingRow = nRow;
    // A later request in the same block overwrites an earlier one, so only the last position is
    // used.
    m_nPendingCol = nCol;
    return TRUE;
}
BOOL CGXGridCore::ExecuteCommand(CGXCommand* pCmd, int ctCmd)
{
    return m_pUndoImp ? m_pUndoImp->ExecuteCommand(this, pCmd, ctCmd) : FALSE;
}
BOOL CGXGridCore::SetAdvancedUndo(BOOL bAdvanced)
{
    return m_pUndoImp ? m_pUndoImp->SetAdvancedUndo(this, bAdvanced) : FALSE;
}
CObject* CGXGridCore::GetAdvancedUndoInfo() { return m_pUndoImp ? m_pUndoImp->GetAdvancedUndoInfo(this) : nullptr; }
BOOL CGXGridCore::UndoAdvanced(CObject* pInfo, BOOL b1, BOOL b2)
{
    return m_pUndoImp ? m_pUndoImp->UndoAdvanced(this, pInfo, b1, b2) : FALSE;
}
void CGXGridCore::CleanAdvancedUndo()
{
    if (m_pUndoImp) m_pUndoImp->CleanAdvancedUndo(this);
}

// ---- Clipboard: the cut-and-paste and clear features ----

BOOL CGXGridCore::Copy() { return m_pCutPasteImp ? m_pCutPasteImp->Copy(this) : FALSE; }
BOOL CGXGridCore::Paste() { return m_pCutPasteImp ? m_pCutPasteImp->Paste(this) : FALSE; }
BOOL CGXGridCore::Cut() { return m_pCutPasteImp ? m_pCutPasteImp->Cut(this) : FALSE; }
BOOL CGXGridCore::Clear(BOOL bStylesOnly)
{
    return m_pClearCellsImp ? m_pClearCellsImp->ClearSelection(this, bStylesOnly) : FALSE;
}
BOOL CGXGridCore::CopyRange(const CGXRangeList& list)
{
    return m_pCutPasteImp ? m_pCutPasteImp->CopyRanges(this, list) : FALSE;
}
BOOL CGXGridCore::CutRange(const CGXRangeList& list, BOOL bStylesOnly)
{
    return m_pCutPasteImp ? m_pCutPasteImp->CutRanges(this, list, bStylesOnly) : FALSE;
}
BOOL CGXGridCore::ClearCells(const CGXRangeList& list, BOOL bStylesOnly)
{
    return m_pClearCellsImp ? m_pClearCellsImp->ClearRanges(this, list, bStylesOnly) : FALSE;
}
BOOL CGXGridCore::CopyRangesAsText(const CGXRangeList& list)
{
    return m_pCutPasteImp ? m_pCutPasteImp->CopyRangesAsText(this, list) : FALSE;
}
BOOL CGXGridCore::CopyRangesAsStyles(const CGXRangeList& list)
{
    // Whether copied styles are composed comes from the grid's clipboard flags.
    return m_pCutPasteImp
               ? m_pCutPasteImp->CopyRangesAsStyles(this, list, (m_nClipboardFlags & GX_CLIP_COMPOSEDSTYLES) != 0)
               : FALSE;
}
BOOL CGXGridCore::CanCopy() { return m_pCutPasteImp ? m_pCutPasteImp->CanCopy(this) : FALSE; }
BOOL CGXGridCore::CanCut() { return m_pCutPasteImp ? m_pCutPasteImp->CanCut(this) : FALSE; }
BOOL CGXGridCore::CanPaste() { return m_pCutPasteImp ? m_pCutPasteImp->CanPaste(this) : FALSE; }
BOOL CGXGridCore::CanClear() { return m_pClearCellsImp ? m_pClearCellsImp->CanClear(this) : FALSE; }
BOOL CGXGridCore::IsClipboardDataAvailable()
{
    return m_pCutPasteImp ? m_pCutPasteImp->IsClipboardDataAvailable(this) : FALSE;
}
BOOL CGXGridCore::PasteDirect(const CGXCellRange& target)
{
    return m_pCutPasteImp ? m_pCutPasteImp->PasteDirect(this, target) : FALSE;
}
BOOL CGXGridCore::PasteFromClipboard(const CGXCellRange& target)
{
    return m_pCutPasteImp ? m_pCutPasteImp->PasteFromClipboard(this, target) : FALSE;
}
BOOL CGXGridCore::ConfirmSizeMismatch() { return m_pCutPasteImp ? m_pCutPasteImp->ConfirmSizeMismatch(this) : FALSE; }

// ---- Text and style exchange ----

BOOL CGXGridCore::CopyTextToFile(CFile& file, const CGXRangeList& list)
{
    // Text exchange needs its feature. Without it, calls answer FALSE or an empty string.
    return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->CopyTextToFile(this, file, list) : FALSE;
}
CString CGXGridCore::GetCopyTextRowCol(ROWCOL nRow, ROWCOL nCol)
{
    return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->GetCopyTextRowCol(this, nRow, nCol) : CString();
}
BOOL CGXGridCore::PasteTextFromBuffer(LPCTSTR psz, DWORD nSize, const CGXCellRange& target)
{
    return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->PasteTextFromBuffer(this, psz, nSize, target) : FALSE;
}
BOOL CGXGridCore::PasteTextRowCol(ROWCOL nRow, ROWCOL nCol, const CString& sText, UINT flags, const CGXStyle* pStyle)
{
    return m_pTextDataExchangeImp ? m_pTextDataExchangeImp->PasteTextRowCol(this, nRow, nCol, sText, flags, pStyle)
                                  : FALSE;
}
BOOL CGXGridCore::CalcBufferDimension(LPCTSTR psz, DWORD nSize, ROWCOL& nRows, ROWCOL& nCols)
{
    // Without the feature, the size is reported as 0 rows by 1 column, and FALSE is returned.
    if (m_pTextDataExchangeImp) return m_pTextDataExchangeImp->CalcBufferDimension(this, psz, nSize, nRows, nCols);
    nRows = 0;
    nCols = 1;
    return FALSE;
}
BOOL CGXGridCore::CopyStylesToArchive(CArchive& ar, const CGXRangeList& list, BOOL bComposed)
{
    // Style exchange through an archive needs its feature. Without it, calls answer FALSE.
    return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->CopyStylesToArchive(this, ar, list, bComposed) : FALSE;
}
BOOL CGXGridCore::GetCopyStyleRowCol(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, BOOL bComposed)
{
    return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->GetCopyStyleRowCol(this, nRow, nCol, style, bComposed)
                                   : FALSE;
}
BOOL CGXGridCore::PasteStylesFromArchive(CArchive& ar, const CGXCellRange& target, BOOL bPasteAnyway)
{
    return m_pStyleDataExchangeImp ? m_pStyleDataExchangeImp->PasteStylesFromArchive(this, ar, target, bPasteAnyway)
                                   : FALSE;
}

// ---- Direct copy and move of cell blocks ----

BOOL CGXGridCore::CopyCells(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol, UINT flags)
{
    // Direct copy and move of cell blocks go to their feature and answer FALSE without it.
    return m_pDirectCopyMoveCellsImp ? m_pDirectCopyMoveCellsImp->CopyCells(this, source, nDestRow, nDestCol, flags)
                                     : FALSE;
}
BOOL CGXGridCore::StoreCopyCells(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol)
{
    return m_pDirectCopyMoveCellsImp ? m_pDirectCopyMoveCellsImp->StoreCopyCells(this, source, nDestRow, nDestCol)
                                     : FALSE;
}
BOOL CGXGridCore::MoveCells(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol, CObject*& pUndoInfo,
                            UINT flags, int ctCmd)
{
    return m_pDirectCopyMoveCellsImp
               ? m_pDirectCopyMoveCellsImp->MoveCells(this, source, nDestRow, nDestCol, pUndoInfo, flags, ctCmd)
               : FALSE;
}
BOOL CGXGridCore::StoreMoveCells(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol, CObject*& pUndoInfo,
                                 BOOL bRecord, int ctCmd)
{
    return m_pDirectCopyMoveCellsImp
               ? m_pDirectCopyMoveCellsImp->StoreMoveCells(this, source, nDestRow, nDestCol, pUndoInfo, bRecord, ctCmd)
               : FALSE;
}

// ---- The fill handle ----

BOOL CGXGridCore::FillRange(const CGXCellRange& target, const CGXCellRange& source)
{
    // The feature takes source before target, the reverse of this method's parameters.
    return m_pExcelLikeFillImp ? m_pExcelLikeFillImp->DoFill(this, source, target) : FALSE;
}
void CGXGridCore::SelectFillTarget(const CGXCellRange& target)
{
    if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->SelectFillTarget(this, target);
}

// ---- Non-virtual structure members ----

BOOL CGXGridCore::IsInFrozenRows(ROWCOL nRow) { return nRow != 0 && nRow <= FrozenRows(); }
BOOL CGXGridCore::IsInFrozenCols(ROWCOL nCol) { return nCol != 0 && nCol <= FrozenCols(); }

void CGXGridCore::RedrawHeaders()
{
    if (!m_pParam) return;
    // Column headers are rows 0..HeaderRows across all columns. Row headers are columns
    // 0..HeaderCols down all rows. Each part is refreshed only when the parameters ask for it.
    if (m_pParam->IsRefreshColHeaders() && HeaderRows() + 1 > 0)
        RedrawCells(0, 0, HeaderRows(), ColCount(), GX_INVALIDATE);
    if (m_pParam->IsRefreshRowHeaders()) RedrawCells(0, 0, RowCount(), HeaderCols(), GX_INVALIDATE);
}

BOOL CGXGridCore::RecalcAndRefresh(BOOL bRefresh, CString* pErrorText, BOOL bSendHint)
{
    CGXData* pData = GetData();
    // An empty grid or a missing store counts as success, and nothing is recomputed.
    if (!pData || RowCount() == 0 || ColCount() == 0) return TRUE;
    // A plain data store computes nothing; a formula store recomputes and reports.
    pData->ResetError();
    const BOOL bRecalculated = pData->Recalc(bRefresh);
    // The changed cells are invalidated, not painted here: a caller may still scroll.
    RedrawChangedCells();
    // The hint reports whether this pass also checked for errors.
    if (bSendHint && m_pUpdateHintImp && m_bHintsEnabled)
        m_pUpdateHintImp->SendHint(this, gxHintRecalc, nullptr, nullptr, bRefresh, 0);
    // Errors are looked at only when bRefresh is set. The error is cleared, then handed to the
    // caller or shown in a message box, and FALSE is returned.
    if (bRefresh) {
        CString sError;
        if (GetDataErrorText(sError)) {
            ResetDataError();
            if (pErrorText)
                *pErrorText = sError;
            else
                AfxMessageBox(sError, MB_OK);
            return FALSE;
        }
    }
    (void)bRecalculated;
    return TRUE;
}

// The cells on screen whose values the recalculation changed are drawn again (their composed
// styles go; the GDI objects stay).
void CGXGridCore::RedrawChangedCells()
{
    CGXData* pData = GetData();
    // Nothing is done without a store or parameters.
    if (!pData || !m_pParam) return;
    // The columns looked at: the frozen ones and this many from the left column on.
    constexpr ROWCOL kMaxVisibleCols = 256;
    const ROWCOL nRows = RowCount(), nCols = ColCount();
    const ROWCOL nLastRow = std::min(nRows, LastVisibleRow());
    // Example: left column 10 in a 1000-column grid looks at columns up to 266. The frozen columns
    // are looked at as well.
    const ROWCOL nLastCol = std::min<ROWCOL>(nCols, m_nLeftCol + kMaxVisibleCols);
    bool bFreed = false;
    auto visit = [&](ROWCOL r, ROWCOL c) {
        // The store decides which cells changed. Cells it reports as unchanged are skipped.
        if (!pData->EvaluateCell(r, c)) return;
        // The style cache is freed once, on the first changed cell, and not at all when no cell
        // changed.
        if (!bFreed) {
            FreeStyleCache();
            bFreed = true;
        }
        RedrawCells(r, c, r, c, GX_INVALIDATE, FALSE);
        // The store is told each cell is shown again after it is invalidated.
        pData->CellShown(r, c);
    };
    auto visitRow = [&](ROWCOL r) {
        for (ROWCOL c = 1; c <= std::min(FrozenCols(), nCols); ++c) visit(r, c);
        // The scrolled part starts past the frozen columns, so none is visited twice. The c != 0
        // test stops a wrap past the largest ROWCOL.
        for (ROWCOL c = std::max(m_nLeftCol, FrozenCols() + 1); c <= nLastCol && c != 0; ++c) visit(r, c);
    };
    // Frozen rows come first, then the rows from the view's top row to the last visible row.
    for (ROWCOL r = 1; r <= std::min(FrozenRows(), nRows); ++r) visitRow(r);
    for (ROWCOL r = std::max(m_nTopRow, FrozenRows() + 1); r <= nLastRow && r != 0; ++r) visitRow(r);
}

BOOL CGXGridCore::EvaluateCellOfData(ROWCOL nRow, ROWCOL nCol)
{
    CGXData* pData = GetData();
    // Without a store, no cell counts as changed.
    return pData ? pData->EvaluateCell(nRow, nCol) : FALSE;
}

void CGXGridCore::CellShownToData(ROWCOL nRow, ROWCOL nCol)
{
    if (CGXData* pData = GetData()) pData->CellShown(nRow, nCol);
}

BOOL CGXGridCore::GetDataErrorText(CString& sText)
{
    CGXData* pData = GetData();
    // Without a store, there is no error text.
    return pData ? pData->GetLastError(sText) : FALSE;
}

void CGXGridCore::ResetDataError()
{
    if (CGXData* pData = GetData()) pData->ResetError();
}

void CGXGridCore::RequestRecalc(int nValue)
{
    if (CGXData* pData = GetData()) pData->RequestRecalc(nValue);
}

BOOL CGXGridCore::CopyRange(const CGXCellRange& range)
{
    // A single range is wrapped in a one-entry list and handed to the list overload.
    CGXRangeList list;
    list.AddRange(range);
    return CopyRange(list);
}

BOOL CGXGridCore::CutRange(const CGXCellRange& range, BOOL bStylesOnly)
{
    // A single range is wrapped in a one-entry list. bStylesOnly passes through unchanged.
    CGXRangeList list;
    list.AddRange(range);
    return CutRange(list, bStylesOnly);
}

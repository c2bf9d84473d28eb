/*
 * Keeps each grid's covered areas and the cell-to-area pool in step. The parameter object's
 * covered-cells list holds the areas, and the pool keeps, row by row, a pointer to the list entry
 * that covers each cell. So the pool is cleared of an entry before that entry changes or leaves
 * the list, and entered again only after the list holds its new bounds. Setting an area writes
 * list and pool, redraws what the old and new areas touched and records an undo command. Removing
 * rows or columns edits the list first and then rebuilds the whole pool from it.
 */
#include "grid/features/gxcovered.h"

#include <algorithm>
#include <new>

#include "grid/core/gxgrid.h"

namespace {

// Bounds that mean "no such cell" to the lookups.
constexpr ROWCOL kNoCell = 0x7FFFFFFF;

// Asks the parameter object to create its pool and returns it. Returns null when the grid has no
// parameter object or the object it holds is not a covered-cell pool.
CGXCoveredCellPool* PoolOf(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam) return nullptr;
    pParam->CreateCoveredCellPool();
    return dynamic_cast<CGXCoveredCellPool*>(pParam->GetCoveredCellPool());
}

// The cell count is multiplied in 64 bits, so a huge area cannot wrap round. For example, 4096 by
// 4096 cells is exactly the limit and passes, while 4097 rows by 4096 columns is refused.
BOOL IsStorable(const CGXCellRange& r)
{
    if (r.bottom >= GX_MAX_COVERED_INDEX || r.right >= GX_MAX_COVERED_INDEX || r.top > r.bottom || r.left > r.right)
        return FALSE;
    return (unsigned long long)(r.bottom - r.top + 1) * (r.right - r.left + 1) <= GX_MAX_COVERED_CELLS;
}

}  // namespace

// ---- Pool ----

BOOL CGXCoveredCellPool::Enter(const CGXCellRange* pArea)
{
    // Passing the area itself as the exception lets the same entry be entered again over its own
    // cells, while any other area in the way refuses the whole rectangle before a single cell is
    // written.
    if (!pArea || IsAnyCovered(*pArea, pArea)) return FALSE;
    if (m_rows.size() <= pArea->bottom) m_rows.resize(size_t(pArea->bottom) + 1);
    for (ROWCOL r = pArea->top; r <= pArea->bottom; ++r) {
        auto& row = m_rows[r];
        if (!row) row = std::make_unique<std::vector<const CGXCellRange*>>();
        if (row->size() <= pArea->right) row->resize(size_t(pArea->right) + 1, nullptr);
        std::fill(row->begin() + pArea->left, row->begin() + pArea->right + 1, pArea);
    }
    return TRUE;
}

void CGXCoveredCellPool::Clear(const CGXCellRange* pArea)
{
    if (!pArea) return;
    // Rows past the pool's end, or never allocated, are skipped. In each row the walk stops at the
    // first cell that does not point at the area, since the area's cells in a row run on without a
    // gap from its left column.
    for (ROWCOL r = pArea->top; r <= pArea->bottom && r < m_rows.size(); ++r) {
        if (!m_rows[r]) continue;
        auto& row = *m_rows[r];
        for (ROWCOL c = pArea->left; c < row.size() && row[c] == pArea; ++c) row[c] = nullptr;
    }
}

const CGXCellRange* CGXCoveredCellPool::Lookup(ROWCOL nRow, ROWCOL nCol) const
{
    // A cell beyond the allocated rows or columns is simply uncovered; a lookup never grows the
    // pool.
    if (nRow >= m_rows.size() || !m_rows[nRow] || nCol >= m_rows[nRow]->size()) return nullptr;
    return (*m_rows[nRow])[nCol];
}

BOOL CGXCoveredCellPool::IsAnyCovered(const CGXCellRange& rect, const CGXCellRange* pExcept) const
{
    for (ROWCOL r = rect.top; r <= rect.bottom && r < m_rows.size(); ++r) {
        if (!m_rows[r]) continue;
        const auto& row = *m_rows[r];
        for (ROWCOL c = rect.left; c <= rect.right && c < row.size(); ++c)
            if (row[c] && row[c] != pExcept) return TRUE;
    }
    return FALSE;
}

// The position is saved before GetNextRange moves past the entry, so that a rejected entry can be
// deleted while the walk goes on. An area that overlaps an earlier one loses to it.
void CGXCoveredCellPoolImp::RebuildCoveredCellPool(CObject* pObject, CGXRangeList& list)
{
    auto* pPool = dynamic_cast<CGXCoveredCellPool*>(pObject);
    if (!pPool) return;
    pPool->RemoveAll();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const CGXCellRange* pArea = list.GetNextRange(pos);
        if (!pArea->IsValid() || !pArea->IsCells() || !IsStorable(*pArea) || !pPool->Enter(pArea)) list.DeleteAt(at);
    }
}

void GXInstallCoveredCellPoolImp()
{
    CGXLibraryData* d = GXGetAppData();
    if (d->m_pCoveredCellPoolImp) return;
    auto* p = new CGXCoveredCellPoolImp;
    d->m_pCoveredCellPoolImp = p;
    GXGetLibraryState().AddImpToDeleteList(p);
}

// ---- The feature ----

BOOL CGXGridCoveredCellsImp::GetCoveredCellsRowCol(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    // Refuses cells at or past the "no such cell" bound before the pool is touched.
    if (nRow >= kNoCell || nCol >= kNoCell) return FALSE;
    const CGXCoveredCellPool* pPool = PoolOf(pGrid);
    const CGXCellRange* pArea = pPool ? pPool->Lookup(nRow, nCol) : nullptr;
    if (!pArea) return FALSE;
    range = *pArea;
    return TRUE;
}

BOOL CGXGridCoveredCellsImp::StoreCoveredCellsRowCol(CGXGridCore* pGrid, ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom,
                                                     ROWCOL nRight, BOOL bSet)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXCoveredCellPool* pPool = PoolOf(pGrid);
    if (!pParam || !pPool || nBottom >= kNoCell || nRight >= kNoCell) return FALSE;
    // Read-only mode alone does not block storing; only read-only combined with the lock does.
    if (pParam->IsReadOnlyLocked() && pGrid->IsReadOnly()) return FALSE;
    const CGXRangeList& list = pParam->GetCoveredCells();
    POSITION posAt = nullptr;
    // An existing area is identified only by its top-left cell, so an area is found only when nTop
    // and nLeft are exactly that corner.
    for (POSITION pos = list.GetHeadPosition(); pos && !posAt;) {
        const POSITION p = pos;
        const CGXCellRange* r = list.GetNextRange(pos);
        if (r->top == nTop && r->left == nLeft) posAt = p;
    }
    if (!bSet) {
        if (!posAt) return FALSE;  // only an area's first cell removes it
        pPool->Clear(list.GetRange(posAt));
        pParam->RemoveCoveredRange(posAt);
        pGrid->SetDocumentModified(TRUE);
        return TRUE;
    }
    // A bottom or right that is less than the start is raised to it. For example, (5, 5, 3, 8)
    // becomes rows 5 to 5 and columns 5 to 8.
    const CGXCellRange area(nTop, nLeft, std::max(nTop, nBottom), std::max(nLeft, nRight));
    if (!IsStorable(area)) return FALSE;
    const CGXCellRange* pOld = posAt ? list.GetRange(posAt) : nullptr;
    // Storing an area identical to the one already there reports FALSE and changes nothing.
    if (pOld && *pOld == area) return FALSE;
    // The whole rectangle is checked before anything changes: an area never overlaps another.
    if (pPool->IsAnyCovered(area, pOld)) return FALSE;
    // When allocation fails part way, the pool is rebuilt from the list, so the two agree again.
    try {
        if (pOld) {
            pPool->Clear(pOld);  // a smaller area must not leave cells pointing at it
            pParam->ChangeCoveredRange(posAt, area);
            pPool->Enter(list.GetRange(posAt));
        } else {
            pPool->Enter(list.GetRange(pParam->AddCoveredRange(area)));
        }
    } catch (const std::bad_alloc&) {
        pParam->RebuildCoveredCellPool();
        return FALSE;
    }
    pGrid->SetDocumentModified(TRUE);
    return TRUE;
}

void CGXGridCoveredCellsImp::ExpandRangeToCovered(CGXGridCore* pGrid, CGXCellRange& range)
{
    CGXCoveredCellPool* pPool = PoolOf(pGrid);
    if (!pPool || !range.IsCells()) return;
    // The scan restarts after each union, because the wider range can take in cells of further
    // areas. Ranges only grow, and every area is finite, so the loop ends.
    for (BOOL bGrew = TRUE; bGrew;) {
        bGrew = FALSE;
        for (ROWCOL r = range.top; r <= range.bottom && !bGrew; ++r)
            for (ROWCOL c = range.left; c <= range.right && !bGrew; ++c)
                if (const CGXCellRange* a = pPool->Lookup(r, c);
                    a && (a->top < range.top || a->left < range.left || a->bottom > range.bottom ||
                          a->right > range.right)) {
                    range.UnionOf(CGXCellRange(range), *a);
                    bGrew = TRUE;
                }
    }
}

BOOL CGXGridCoveredCellsImp::SetCoveredCellsRowCol(CGXGridCore* pGrid, ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom,
                                                   ROWCOL nRight, UINT flags, int ctCmd)
{
    // The old area defaults to the single cell and is filled in when the cell was covered; it
    // becomes both the redraw base and the undo state.
    CGXCellRange old(nTop, nLeft);
    GetCoveredCellsRowCol(pGrid, nTop, nLeft, old);
    // A request for no more than one cell removes the area instead of storing one.
    const BOOL bSingle = nBottom <= nTop && nRight <= nLeft;
    if (!StoreCoveredCellsRowCol(pGrid, nTop, nLeft, nBottom, nRight, !bSingle)) return FALSE;
    CGXCellRange redraw;
    // Repainting the union of the old and new areas makes a shrunken area repaint the cells it
    // gave up.
    redraw.UnionOf(old, CGXCellRange(nTop, nLeft, std::max(nTop, nBottom), std::max(nLeft, nRight)));
    pGrid->QueueFloatCellsRange(redraw);
    pGrid->QueueMergeCellsRange(redraw);
    CGXCellRange span;
    // The top-left and bottom-right corners may belong to spans that reach past the union; the
    // redraw grows to hold them.
    for (ROWCOL corner : {0, 1})
        if (pGrid->SpanOfCell(corner ? redraw.bottom : redraw.top, corner ? redraw.right : redraw.left, span))
            redraw.UnionOf(CGXCellRange(redraw), span);
    UpdateCoveredCellsRowCol(pGrid, redraw.top, redraw.left, redraw.bottom, redraw.right, flags, TRUE);
    CGXGridParam* pParam = pGrid->GetParam();
    // The command holds the old area, so taking it back restores what stood before; a rollback
    // records nothing.
    if (ctCmd != gxRollback && pGrid->GetUndoImp() && pParam && pParam->IsEnableUndo())
        if (CGXCommand* pCmd = pGrid->GetUndoImp()->CreateSetCoveredCellsCmd(old.top, old.left, old.bottom, old.right))
            pGrid->AddCommand(pCmd, ctCmd);
    return TRUE;
}

void CGXGridCoveredCellsImp::UpdateCoveredCellsRowCol(CGXGridCore* pGrid, ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom,
                                                      ROWCOL nRight, UINT flags, BOOL bCreateHint)
{
    pGrid->RedrawCells(nTop, nLeft, nBottom, nRight, flags, bCreateHint);
}

void CGXGridCoveredCellsImp::AdjustCoveredCells(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, BOOL bRows, int)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || nFirst > nLast) return;
    const CGXRangeList& list = pParam->GetCoveredCells();
    BOOL bChanged = FALSE;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGXCellRange a = *list.GetNextRange(pos);
        const ROWCOL start = bRows ? a.top : a.left;
        ROWCOL& end = bRows ? a.bottom : a.right;
        if (start >= nFirst && start <= nLast) {
            pParam->RemoveCoveredRange(at);  // starts inside the removed block
            bChanged = TRUE;
        } else if (start < nFirst && end >= nFirst && end <= nLast) {
            end = nFirst - 1;  // ends inside it: cut back before it
            pParam->ChangeCoveredRange(at, a);
            bChanged = TRUE;
        }
    }
    // The entries changed in place or left the list, so the pool is rebuilt rather than patched.
    if (bChanged) pParam->RebuildCoveredCellPool();
}

// ---- Installation ----

void CGXGridCore::InstallCoveredCellsImp()
{
    // Installs only once per grid. It also installs the process-wide pool maker and makes sure the
    // current parameter object has a pool.
    if (m_pCoveredCellsImp) return;
    auto* p = new CGXGridCoveredCellsImp;
    m_pCoveredCellsImp = p;
    AddImpToDeleteList(p);
    GXInstallCoveredCellPoolImp();
    if (m_pParam) m_pParam->CreateCoveredCellPool();
    InstallDrawSpannedCellsImp();
}

/*
 * Two grid helpers live here. The first sends grid changes as CGXGridHint objects to every view of
 * the document and replays a received hint on the matching grid. While ProcessHint runs,
 * m_bReceiving is TRUE, and SendHint and SendHintObject send nothing. The second keeps inserting,
 * removing and resizing lines cheap to draw: it scrolls the window contents and invalidates only
 * the strips that changed, and returns FALSE to decline frozen lines or grids with merged or
 * floated cells. A local Axis struct maps rows or columns onto one set of calls, so each update is
 * written once.
 */
#include "grid/features/gxhint.h"

#include <algorithm>

#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "platform/win/win.h"
#include "platform/base/scopedvalue.h"

IMPLEMENT_DYNAMIC(CGXGridHint, CObject)

// ---- Sending and receiving ----

BOOL CGXGridUpdateHintImp::SendHint(CGXGridCore* pGrid, int nKind, const void* p1, const void* p2, DWORD d1, DWORD d2,
                                    UINT flags)
{
    // When nothing is sent, a store-edit request reports success and every other kind reports
    // FALSE.
    if (m_bReceiving || !pGrid->IsUpdateHintsEnabled()) return nKind == gxHintStoreEdit;
    // The grid id lets receivers ignore hints meant for another grid.
    CGXGridHint hint(nKind, pGrid->GetGridId());
    hint.m_pRange = p1;
    hint.m_pStyle = p2;
    hint.m_nValue1 = d1;
    hint.m_nValue2 = d2;
    hint.m_nFlags = flags;
    hint.m_pSplitterWnd = pGrid->GetSplitterWnd();
    hint.m_nSplitterRow = pGrid->GetSplitterRow();
    hint.m_nSplitterCol = pGrid->GetSplitterCol();
    // Starts as success; any receiving grid whose edit store fails clears it.
    hint.m_bResult = TRUE;
    pGrid->UpdateAllViewsOfDocument(pGrid->GetGridWnd(), 0, &hint);
    // For a store-edit request the result says whether every receiver stored its edit.
    return nKind == gxHintStoreEdit ? hint.m_bResult : TRUE;
}

void CGXGridUpdateHintImp::SendHintObject(CGXGridCore* pGrid, CObject* pHint)
{
    // Sends any hint object, but, like SendHint, never while a hint is being replayed.
    if (!m_bReceiving && pHint) pGrid->UpdateAllViewsOfDocument(pGrid->GetGridWnd(), 0, pHint);
}

namespace {

// Scrolling and zoom follow only between panes of one splitter window.
bool SameSplitter(const CGXGridCore& grid, const CGXGridHint& hint)
{
    // A grid outside a splitter has a null window, which never matches, so stand-alone grids do
    // not follow scrolling or zoom.
    return hint.m_pSplitterWnd && hint.m_pSplitterWnd == grid.GetSplitterWnd();
}

}  // namespace

BOOL CGXGridUpdateHintImp::ProcessHint(CGXGridCore* pGrid, CObject* pObject)
{
    // Hints of other classes, and hints for another grid id, return FALSE; id -1 addresses every
    // grid.
    auto* pHint = dynamic_cast<CGXGridHint*>(pObject);
    if (!pGrid->GetParam() || !pHint || (pHint->m_nGridId != -1 && pHint->m_nGridId != pGrid->GetGridId()))
        return FALSE;
    CGXGridHint& h = *pHint;
    // Restored on return, this flag keeps the replayed calls from sending hints back.
    PvScopedValue receiving(m_bReceiving, TRUE);
    // m_pRange is read by hint kind: a cell range, an array of old sizes, or a destination line.
    const auto* pRange = static_cast<const CGXCellRange*>(h.m_pRange);
    const int* anOld = static_cast<const int*>(h.m_pRange);
    const ROWCOL n1 = h.m_nValue1, n2 = h.m_nValue2;
    switch (h.m_id) {
    case gxHintStyleRange:
        if (pRange)
            pGrid->RedrawRange(*pRange, static_cast<const CGXStyle*>(h.m_pStyle), int(n1), int(h.m_nValue2), h.m_nFlags,
                               FALSE);
        break;
    case gxHintStylesMap: pGrid->OnStylesMapChanged(n1, FALSE); break;
    case gxHintProperties: pGrid->RedrawWithHint(n1, FALSE); break;
    case gxHintBaseStyle: pGrid->OnBaseStyleChanged(WORD(n1), n2, FALSE); break;
    case gxHintRedrawCells:
        if (pRange) pGrid->RedrawCells(pRange->top, pRange->left, pRange->bottom, pRange->right, n1, FALSE);
        break;
    case gxHintRedraw: pGrid->Redraw(n1, FALSE); break;
    case gxHintTopRow:
        // Top-row changes are followed only by panes in the same splitter row and another splitter
        // column, which share vertical scrolling.
        if (SameSplitter(*pGrid, h) && h.m_nSplitterRow == pGrid->GetSplitterRow() &&
            h.m_nSplitterCol != pGrid->GetSplitterCol())
            pGrid->SetTopRow(n1, n2, FALSE);
        break;
    case gxHintLeftCol:
        // Left-column changes are followed only by panes in the same splitter column and another
        // splitter row.
        if (SameSplitter(*pGrid, h) && h.m_nSplitterCol == pGrid->GetSplitterCol() &&
            h.m_nSplitterRow != pGrid->GetSplitterRow())
            pGrid->SetLeftCol(n1, n2, FALSE);
        break;
    case gxHintFrozenRows:
        pGrid->OnFrozenRowsChanged(n1, n2);
        pGrid->Redraw(GX_INVALIDATE, FALSE);
        break;
    case gxHintFrozenCols:
        pGrid->OnFrozenColsChanged(n1, n2);
        pGrid->Redraw(GX_INVALIDATE, FALSE);
        break;
    case gxHintRowCount: pGrid->UpdateRowCount(n1, n2, FALSE); break;
    case gxHintColCount: pGrid->UpdateColCount(n1, n2, FALSE); break;
    case gxHintInsertRows: pGrid->UpdateInsertRows(n1, n2, h.m_nFlags, FALSE); break;
    case gxHintInsertCols: pGrid->UpdateInsertCols(n1, n2, h.m_nFlags, FALSE); break;
    case gxHintRemoveRows:
        if (n2) pGrid->UpdateRemoveRows(n1, n1 + n2 - 1, const_cast<int*>(anOld), h.m_nFlags, FALSE);
        break;
    case gxHintRemoveCols:
        if (n2) pGrid->UpdateRemoveCols(n1, n1 + n2 - 1, const_cast<int*>(anOld), h.m_nFlags, FALSE);
        break;
    case gxHintRecalc: pGrid->RecalcAndRefresh(BOOL(n1), nullptr, FALSE); break;
    case gxHintZoom:
        // Zoom follows every pane of the same splitter.
        if (SameSplitter(*pGrid, h)) pGrid->SetZoom(int(n1), GX_INVALIDATE);
        break;
    case gxHintReadOnly: pGrid->OnReadOnlyChanged(BOOL(n1), FALSE); break;
    case gxHintRowHeights: pGrid->OnRowHeightsChanged(n1, n2, const_cast<int*>(anOld), h.m_nFlags, FALSE); break;
    case gxHintColWidths: pGrid->OnColWidthsChanged(n1, n2, const_cast<int*>(anOld), h.m_nFlags, FALSE); break;
    case gxHintMoveDataRows:
        if (pRange) pGrid->UpdateMoveDataRows(*pRange, h.m_nFlags, FALSE);
        break;
    case gxHintMoveDataCols:
        if (pRange) pGrid->UpdateMoveDataCols(*pRange, h.m_nFlags, FALSE);
        break;
    case gxHintMoveRows:
    case gxHintMoveCols:
        // The destination line is passed through m_pRange; n1 and n2 are the moved range.
        if (const auto* pDest = static_cast<const ROWCOL*>(h.m_pRange)) {
            if (h.m_id == gxHintMoveRows)
                pGrid->UpdateMoveRows(n1, n2, *pDest, h.m_nFlags, FALSE);
            else
                pGrid->UpdateMoveCols(n1, n2, *pDest, h.m_nFlags, FALSE);
        }
        break;
    case gxHintStoreEdit:
        // A failing store clears m_bResult, and SendHint returns that result.
        if (!pGrid->StoreCurrentCellEdit(TRUE, h.m_nFlags, FALSE)) h.m_bResult = FALSE;
        break;
    default: return FALSE;  // scrolling by steps follows through the top-row hints
    }
    return TRUE;
}

// ---- Optimized update ----

namespace {

// Rows or columns of a grid, one set of calls for both.
struct Axis {
    // A reference to the grid, so an Axis is built on the stack for one call and never outlives
    // it.
    CGXGridCore& g;
    BOOL bRows;

    ROWCOL Top() const { return bRows ? g.GetTopRow() : g.GetLeftCol(); }
    void SetTop(ROWCOL n) const { g.StoreTopRowOrCol(bRows, n); }
    ROWCOL Count() const { return bRows ? g.RowCount() : g.ColCount(); }
    ROWCOL Frozen() const { return bRows ? g.FrozenRows() : g.FrozenCols(); }
    // Row numbers are drawn in the header columns and column numbers in the header rows, so the
    // axes cross here.
    ROWCOL Headers() const { return bRows ? g.HeaderCols() : g.HeaderRows(); }
    BOOL InFrozen(ROWCOL n) const { return bRows ? g.IsInFrozenRows(n) : g.IsInFrozenCols(n); }
    ROWCOL LastVisible() const { return bRows ? g.LastVisibleRow() : g.LastVisibleCol(); }
    int Pos(ROWCOL n) const { return bRows ? g.RowTopY(n) : g.ColLeftX(n); }
    // nLimit lets the grid stop summing once the sizes pass the space left on screen.
    int Sum(ROWCOL a, ROWCOL b, int nLimit) const
    {
        return bRows ? g.SumRowHeights(a, b, nLimit) : g.SumColWidths(a, b, nLimit);
    }
    BOOL RefreshHeaders() const
    {
        return bRows ? g.GetParam()->IsRefreshRowHeaders() : g.GetParam()->IsRefreshColHeaders();
    }
    // Merged or floated cells can change beyond the touched lines, so every update declines in
    // either mode.
    BOOL Spans() const { return g.GetMergeCellsMode() || g.GetFloatCellsMode(); }
    static int Start(const CRect& r, BOOL bRows) { return bRows ? r.top : r.left; }
    static int End(const CRect& r, BOOL bRows) { return bRows ? r.bottom : r.right; }
    int Start(const CRect& r) const { return Start(r, bRows); }
    int End(const CRect& r) const { return End(r, bRows); }
    // The part of the area between two positions along the axis.
    CRect Strip(const CRect& area, int from, int to) const
    {
        return bRows ? CRect(area.left, from, area.right, to) : CRect(from, area.top, to, area.bottom);
    }
    void Invalidate(const CRect& r) const
    {
        // Skips a grid without a window and empty rectangles.
        if (CWnd* pWnd = g.GetGridWnd(); pWnd && pWnd->GetSafeHwnd() && !r.IsRectEmpty())
            pWnd->InvalidateRect(&r, TRUE);
    }
    // Moves the contents only along the axis.
    void Scroll(int delta, const CRect& r) const { g.ScrollWindowContents(bRows ? 0 : delta, bRows ? delta : 0, &r); }
    void Update(UINT flags) const
    {
        if (CWnd* pWnd = g.GetGridWnd(); pWnd && pWnd->GetSafeHwnd() && (flags & GX_UPDATENOW)) pWnd->UpdateWindow();
    }
    // The headers' numbers from line n on change: their strip from n's position down.
    void RedrawHeadersFrom(ROWCOL n) const
    {
        // Only grids refreshing their header numbers need this, and only for lines that exist.
        if (!RefreshHeaders() || n > Count()) return;
        const CRect area = g.GetDrawingArea();
        const ROWCOL h = Headers();
        // nHeaderEnd is the far edge of the last header column (or row), bounding the header
        // strip.
        const int nHeaderEnd = bRows ? g.ColLeftX(h) + g.ColWidth(h) : g.RowTopY(h) + g.RowHeight(h);
        // A line above the top row scrolled away, so the strip starts at the area's start. With
        // header end 40 and line n at y 120, rows repaint x 0..40 from y 120 down.
        const int from = n >= Top() ? Pos(n) : Start(area);
        Invalidate(bRows ? CRect(area.left, from, nHeaderEnd, area.bottom)
                         : CRect(from, area.top, area.right, nHeaderEnd));
    }
};

}  // namespace

BOOL CGXGridOptimizedUpdateImp::Inserted(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nCount, UINT flags)
{
    const Axis ax{*pGrid, bRows};
    // FALSE declines frozen lines and spanning grids.
    if (!pGrid->GetParam() || ax.InFrozen(nFirst) || ax.Spans()) return FALSE;
    // Only these three flags steer the choice below.
    flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
    // Inserting above the screen shifts the top: top 10 with 3 lines inserted at 4 becomes 13, and
    // nothing is repainted.
    if (nFirst < ax.Top()) {
        // The same lines stay on screen, one insertion further down.
        ax.SetTop(ax.Top() + nCount);
        pGrid->ResetSizeCaches();
        return TRUE;
    }
    const CRect area = pGrid->GetDrawingArea();
    if (nFirst <= ax.LastVisible()) {
        const int nPos = ax.Pos(nFirst);
        const int nAvail = ax.End(area) - nPos;
        // The sum stops at the space left, so a huge insertion costs little.
        const int nSize = ax.Sum(nFirst, nFirst + nCount - 1, nAvail);
        const CRect below = ax.Strip(area, nPos, ax.End(area));
        // A full repaint of the rest is chosen when asked for, when the new lines fill the rest,
        // or when they come at the grid's end.
        if ((flags & GX_INVALIDATE) || nSize >= nAvail || nFirst + nCount - 1 >= ax.Count()) {
            ax.Invalidate(below);
        } else if (flags & (GX_UPDATENOW | GX_SMART)) {
            // At y 100 with 40 pixels inserted, the contents from 100 down move 40 further, and
            // 100..140 is painted fresh.
            ax.Scroll(nSize, below);
            ax.Invalidate(ax.Strip(area, nPos, nPos + nSize));
        } else {
            ax.Invalidate(below);
        }
    }
    ax.Update(flags);
    // Lines after the insertion got new numbers.
    ax.RedrawHeadersFrom(nFirst + nCount);
    return TRUE;
}

BOOL CGXGridOptimizedUpdateImp::Removed(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast, const int* anOld,
                                        UINT flags)
{
    const Axis ax{*pGrid, bRows};
    // Only the bare GX_INVALIDATE flag declines; combined with other flags it continues.
    if (!pGrid->GetParam() || flags == GX_INVALIDATE || ax.InFrozen(nFirst) || ax.Spans()) return FALSE;
    const CRect area = pGrid->GetDrawingArea();
    const ROWCOL nCount = nLast - nFirst + 1;
    const ROWCOL nLines = ax.Count();
    const ROWCOL nTop = ax.Top();
    // With every line gone, the top resets to 1 and any flag repaints the whole area.
    if (nLines == 0) {
        ax.SetTop(1);
        if (flags) ax.Invalidate(area);
        return TRUE;
    }
    // When the top lies past the new end it moves to the last line, but never into the frozen
    // lines.
    if (nTop > nLines) {
        ax.SetTop(std::max(nLines, ax.Frozen() + 1));
        pGrid->ResetSizeCaches();
        ax.Invalidate(area);
        return TRUE;
    }
    if (nLast < nTop) {
        ax.SetTop(nTop - nCount);
        pGrid->ResetSizeCaches();
        return TRUE;
    }
    if (nFirst < nTop) {
        // The removal began above the screen: the top line becomes its first.
        ax.SetTop(std::max<ROWCOL>(nFirst, std::max<ROWCOL>(1, ax.Frozen() + 1)));
        pGrid->ResetSizeCaches();
        ax.Invalidate(ax.Strip(area, ax.Pos(ax.Top()), ax.End(area)));
    } else if (nFirst > ax.LastVisible()) {
        // Below the screen: only the end of the grid may have come into view.
        if (ax.LastVisible() == nLines) {
            const ROWCOL n = nLines;
            ax.Invalidate(ax.Strip(area, ax.Pos(n) + ax.Sum(n, n, 0), ax.End(area)));
        }
    } else {
        const int nPos = ax.Pos(nFirst);
        const int nAvail = ax.End(area) - nPos;
        int nSum = 0;
        // Scrolling needs the old sizes; without them the rest is repainted.
        bool bFits = anOld && !(flags & GX_INVALIDATE);
        // Sums old sizes until they reach the space left on screen.
        for (ROWCOL i = 0; bFits && i < nCount; ++i) {
            nSum += anOld[i];
            bFits = nSum < nAvail;
        }
        if (bFits && nSum > 0) {
            // At y 100 with an end at 500 and 60 pixels removed, 100..500 moves up 60 and 440..500
            // is painted fresh.
            ax.Scroll(-nSum, ax.Strip(area, nPos, ax.End(area)));
            ax.Invalidate(ax.Strip(area, ax.End(area) - nSum, ax.End(area)));
        } else {
            ax.Invalidate(ax.Strip(area, nPos, ax.End(area)));
        }
    }
    // Covered blocks that reach into the removed lines from above changed their size.
    const CGXRangeList& covered = pGrid->GetParam()->GetCoveredCells();
    for (POSITION pos = covered.GetHeadPosition(); pos;) {
        const CGXCellRange* r = covered.GetNextRange(pos);
        const ROWCOL a = bRows ? r->top : r->left, b = bRows ? r->bottom : r->right;
        // Blocks starting above the removal and reaching into it shrink, so their rectangles are
        // repainted.
        if (a < nFirst && b >= nFirst) ax.Invalidate(pGrid->RangeToRect(*r));
    }
    ax.Update(flags);
    ax.RedrawHeadersFrom(nFirst);
    return TRUE;
}

BOOL CGXGridOptimizedUpdateImp::SizesChanged(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast,
                                             const int* anOld, UINT flags)
{
    const Axis ax{*pGrid, bRows};
    // Ranges past the grid's end are declined as well.
    if (!pGrid->GetParam() || ax.Spans() || ax.InFrozen(nFirst) || nLast < nFirst || nLast > ax.Count()) return FALSE;
    ROWCOL nRow = 0, nCol = 0;
    if (pGrid->QueryCurrentCell(nRow, nCol) && pGrid->IsCurrentCellControlActive()) {
        const ROWCOL n = bRows ? nRow : nCol;
        // The active control of a resized line is hidden, since its rectangle moves.
        if (n >= nFirst && n <= nLast) pGrid->HideCurrentCellControl();  // shown again at its new place
    }
    const CRect area = pGrid->GetDrawingArea();
    if (nLast >= ax.Top() && nFirst <= ax.LastVisible()) {
        // Lines above the top are not on screen, so the drawing starts at the first visible
        // changed line.
        const ROWCOL nFrom = std::max(nFirst, ax.Top());
        const int nPos = ax.Pos(nFrom);
        const int nAvail = ax.End(area) - nPos;
        if (!anOld) {
            ax.Invalidate(ax.Strip(area, nPos, ax.End(area)));
        } else {
            int nOldSum = 0;
            // anOld starts at nFirst, hence the offset; the sum stops once it reaches the space
            // left.
            for (ROWCOL n = nFrom; n <= nLast && nOldSum < nAvail; ++n) nOldSum += anOld[n - nFirst];
            const int nNewSum = ax.Sum(nFrom, nLast, nAvail);
            // Both sums fit on screen, so the contents after the block can be scrolled. At y 100,
            // heights 50 to 80 scroll from 150 down by 30 and repaint 100..180; 50 to 20 scroll
            // from 120 up by 30, repaint the bottom 30 and 100..150.
            if (nOldSum < nAvail && nNewSum < nAvail) {
                const int nDelta = nNewSum - nOldSum;
                if (nDelta != 0 && (flags & (GX_UPDATENOW | GX_SMART))) {
                    ax.Scroll(nDelta, ax.Strip(area, nPos + std::min(nOldSum, nNewSum), ax.End(area)));
                    if (nDelta < 0) ax.Invalidate(ax.Strip(area, ax.End(area) + nDelta, ax.End(area)));
                } else if (nDelta != 0) {
                    ax.Invalidate(ax.Strip(area, nPos, ax.End(area)));
                }
                ax.Invalidate(ax.Strip(area, nPos, nPos + std::max(nOldSum, nNewSum)));
            } else {
                ax.Invalidate(ax.Strip(area, nPos, ax.End(area)));
            }
        }
    }
    ax.Update(flags);
    // Scroll bars are updated here only with GX_UPDATENOW.
    if (flags & GX_UPDATENOW) pGrid->UpdateScrollBars();
    return TRUE;
}

// These six wrappers only fix the axis, TRUE for rows.
BOOL CGXGridOptimizedUpdateImp::OnRowsInserted(CGXGridCore* g, ROWCOL a, ROWCOL n, UINT f)
{
    return Inserted(g, TRUE, a, n, f);
}
BOOL CGXGridOptimizedUpdateImp::OnColsInserted(CGXGridCore* g, ROWCOL a, ROWCOL n, UINT f)
{
    return Inserted(g, FALSE, a, n, f);
}
BOOL CGXGridOptimizedUpdateImp::OnRowsRemoved(CGXGridCore* g, ROWCOL a, ROWCOL b, const int* an, UINT f)
{
    return Removed(g, TRUE, a, b, an, f);
}
BOOL CGXGridOptimizedUpdateImp::OnColsRemoved(CGXGridCore* g, ROWCOL a, ROWCOL b, const int* an, UINT f)
{
    return Removed(g, FALSE, a, b, an, f);
}
BOOL CGXGridOptimizedUpdateImp::OnRowHeightsChanged(CGXGridCore* g, ROWCOL a, ROWCOL b, const int* an, UINT f)
{
    return SizesChanged(g, TRUE, a, b, an, f);
}
BOOL CGXGridOptimizedUpdateImp::OnColWidthsChanged(CGXGridCore* g, ROWCOL a, ROWCOL b, const int* an, UINT f)
{
    return SizesChanged(g, FALSE, a, b, an, f);
}

// ---- Installation ----

void CGXGridCore::InstallUpdateHintImp()
{
    // Idempotent; the delete list frees the object with the grid.
    if (m_pUpdateHintImp) return;
    auto* p = new CGXGridUpdateHintImp;
    m_pUpdateHintImp = p;
    AddImpToDeleteList(p);
}

void CGXGridCore::InstallOptimizedUpdateImp()
{
    if (m_pOptimizedUpdateImp) return;
    auto* p = new CGXGridOptimizedUpdateImp;
    m_pOptimizedUpdateImp = p;
    AddImpToDeleteList(p);
}

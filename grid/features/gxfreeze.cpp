// Freezing rows and columns, and marked headers.

#include "grid/features/gxfreeze.h"

#include <algorithm>

#include "grid/core/gxgrid.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "platform/ui/winapp.h"
#include "grid/core/gxredrawlock.h"

// One table for the two directions.
struct CGXGridFreezeMenuHelperImp::Axis {
    // Selects which axis's remembered frozen block SetFrozenBlock and GetFrozenBlock work on, so
    // freezing rows and freezing columns each keep their own record.
    BOOL bRows;
    // The frozen count includes the header lines, so a value above the header count means some
    // data lines are frozen.
    ROWCOL (CGXGridCore::*frozen)();
    ROWCOL (CGXGridCore::*headers)();
    ROWCOL (CGXGridCore::*count)();
    // Fills the first and last numbers of each selected interval; CanFreeze accepts only a
    // selection of exactly one interval.
    BOOL (CGXGridCore::*intervals)(CDWordArray&, CDWordArray&, BOOL, BOOL);
    BOOL (CGXGridCore::*move)(ROWCOL, ROWCOL, ROWCOL, UINT, int);
    // Takes the new frozen count and the header count, then the redraw flags and the command type.
    BOOL (CGXGridCore::*setFrozen)(ROWCOL, ROWCOL, UINT, int);
    // Index into the library's text table; the text names the transaction that wraps a freeze or
    // unfreeze.
    int nText;
};

namespace {

// Row table: every member pointer names the row variant of the same grid call as in kCols.
const CGXGridFreezeMenuHelperImp::Axis kRows = {TRUE,
                                                &CGXGridCore::FrozenRows,
                                                &CGXGridCore::HeaderRows,
                                                &CGXGridCore::RowCount,
                                                &CGXGridCore::SelectedRowIntervals,
                                                &CGXGridCore::MoveRows,
                                                &CGXGridCore::SetFrozenRows,
                                                gxTextFreezeRows};
const CGXGridFreezeMenuHelperImp::Axis kCols = {FALSE,
                                                &CGXGridCore::FrozenCols,
                                                &CGXGridCore::HeaderCols,
                                                &CGXGridCore::ColCount,
                                                &CGXGridCore::SelectedColIntervals,
                                                &CGXGridCore::MoveCols,
                                                &CGXGridCore::SetFrozenCols,
                                                gxTextFreezeCols};

}  // namespace

// ---- Freezing ----

BOOL CGXGridFreezeMenuHelperImp::CanFreeze(CGXGridCore* pGrid, const Axis& a)
{
    // A second freeze is refused while data lines are still frozen; Unfreeze must run first.
    if (!pGrid->GetParam() || (pGrid->*a.frozen)() > (pGrid->*a.headers)()) return FALSE;
    CDWordArray firsts, lasts;
    return (pGrid->*a.intervals)(firsts, lasts, TRUE, FALSE) && firsts.GetSize() == 1;
}

void CGXGridFreezeMenuHelperImp::Freeze(CGXGridCore* pGrid, const Axis& a)
{
    // Repeats the menu check, since the command may be invoked without it.
    if (!CanFreeze(pGrid, a)) return;
    CGXGridParam* pParam = pGrid->GetParam();
    CDWordArray firsts, lasts;
    (pGrid->*a.intervals)(firsts, lasts, TRUE, FALSE);
    const ROWCOL nHeaders = (pGrid->*a.headers)();
    // The block is clipped to the first data line; with one header row and rows 1..4 selected,
    // nFirst is 2 and nLast 4.
    const ROWCOL nFirst = std::max<ROWCOL>(firsts[0], nHeaders + 1), nLast = lasts[0];
    // A selection lying wholly in the headers leaves nothing to freeze.
    if (nFirst > nLast) return;
    CWaitCursor wait;
    pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
    {
        CGXRedrawLock lock(*pGrid);
        // The selection is cleared before the move, so it does not stay on the moved lines.
        pGrid->SetSelection(nullptr, GX_NOREDRAW);
        const ROWCOL nStart = nHeaders + 1;
        // The block is moved up to follow the headers. With one header row and rows 5..7 selected,
        // rows 5..7 go to place 2, the block is stored as start 2, count 3, from 5, and the frozen
        // count becomes 1 + 3 = 4.
        if (nFirst > nStart) (pGrid->*a.move)(nFirst, nLast, nStart, GX_NOREDRAW, gxDo);
        // Remembering where the block came from lets Unfreeze put it back.
        pParam->SetFrozenBlock(a.bRows, {.nStart = nStart, .nCount = nLast - nFirst + 1, .nFrom = nFirst});
        // The frozen count reaches the block's last line: header lines stay frozen in front of it.
        (pGrid->*a.setFrozen)(nHeaders + (nLast - nFirst + 1), nHeaders, GX_NOREDRAW, gxDo);
    }
    // The redraw comes after the lock's scope ends, when drawing is allowed again.
    pGrid->Redraw(GX_UPDATENOW);
    pGrid->CommitTransaction();
}

void CGXGridFreezeMenuHelperImp::Unfreeze(CGXGridCore* pGrid, const Axis& a)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // With no data lines frozen there is nothing to undo.
    if (!pParam || (pGrid->*a.frozen)() <= (pGrid->*a.headers)()) return;
    const ROWCOL nHeaders = (pGrid->*a.headers)();
    pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
    {
        CGXRedrawLock lock(*pGrid);
        // Only a block this grid froze goes back (a reloaded layout remembers none); lines
        // removed meanwhile can leave its old place beyond the grid: it goes to the last place
        // it fits.
        const CGXGridParam::FrozenBlock block = pParam->GetFrozenBlock(a.bRows);
        const ROWCOL nStart = block.nStart, nSize = block.nCount;
        const ROWCOL nCount = (pGrid->*a.count)();
        // The block is moved back only when a block is recorded, its end still equals the frozen
        // count, and it still fits in the grid.
        if (nSize && nStart && nStart + nSize - 1 == (pGrid->*a.frozen)() && nStart + nSize - 1 <= nCount) {
            // A former place that now runs past the end is pulled in. A block at 2 of size 3 from
            // place 9, in a grid of 10 lines, goes to min(9, 10 - 3 + 1) = 8.
            const ROWCOL nDest = std::min<ROWCOL>(block.nFrom, nCount - nSize + 1);
            if (nDest != nStart) (pGrid->*a.move)(nStart, nStart + nSize - 1, nDest, GX_NOREDRAW, gxDo);
        }
        (pGrid->*a.setFrozen)(nHeaders, nHeaders, GX_NOREDRAW, gxDo);
        // Clearing the record keeps a later unfreeze from moving lines that were frozen another
        // way.
        pParam->SetFrozenBlock(a.bRows, {});
    }
    pGrid->Redraw(GX_UPDATENOW);
    pGrid->CommitTransaction();
}

BOOL CGXGridFreezeMenuHelperImp::CanFreezeCols(CGXGridCore* pGrid) { return CanFreeze(pGrid, kCols); }
// Same test as Unfreeze's early return, but without Unfreeze's check for a parameter object.
BOOL CGXGridFreezeMenuHelperImp::CanUnfreezeCols(CGXGridCore* pGrid)
{
    return pGrid->FrozenCols() > pGrid->HeaderCols();
}
void CGXGridFreezeMenuHelperImp::FreezeCols(CGXGridCore* pGrid) { Freeze(pGrid, kCols); }
void CGXGridFreezeMenuHelperImp::UnfreezeCols(CGXGridCore* pGrid) { Unfreeze(pGrid, kCols); }
BOOL CGXGridFreezeMenuHelperImp::CanFreezeRows(CGXGridCore* pGrid) { return CanFreeze(pGrid, kRows); }
BOOL CGXGridFreezeMenuHelperImp::CanUnfreezeRows(CGXGridCore* pGrid)
{
    return pGrid->FrozenRows() > pGrid->HeaderRows();
}
void CGXGridFreezeMenuHelperImp::FreezeRows(CGXGridCore* pGrid) { Freeze(pGrid, kRows); }
void CGXGridFreezeMenuHelperImp::UnfreezeRows(CGXGridCore* pGrid) { Unfreeze(pGrid, kRows); }

// ---- Marked headers ----

void CGXGridMarkEditHeaderImp::RedrawHeadersOfCell(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, int nWhich, UINT flags)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXProperties* pProps = pGrid->GetProperties();
    if (!pParam || !pProps || pParam->IsRedrawLocked()) return;
    // A row counts as on screen when it is frozen or lies between the top row and the last visible
    // row.
    const BOOL bRowShown = nRow <= pGrid->FrozenRows() ||
                           (nRow >= pGrid->GetTopRow() && nRow <= pGrid->RowCount() && nRow <= pGrid->LastVisibleRow());
    const BOOL bColShown = nCol <= pGrid->FrozenCols() || (nCol >= pGrid->GetLeftCol() && nCol <= pGrid->ColCount() &&
                                                           nCol <= pGrid->LastVisibleCol());
    // Rectangles one pixel or less in either direction, such as those of hidden lines, are not
    // redrawn.
    auto redraw = [&](CRect rect) {
        if (rect.Width() > 1 && rect.Height() > 1) pGrid->RedrawRect(rect, flags);
    };
    // nWhich 0 redraws both headers, 2 only the row header, 1 only the column header.
    if ((nWhich == 0 || nWhich == 2) && pProps->GetMarkRowHeader() && bRowShown) {
        CRect rect = pGrid->CellToRect(nRow, 0);
        // The rectangle is widened to the last header column, so all header columns of the row are
        // repainted.
        rect.right = std::max<int>(rect.right, pGrid->CellToRect(nRow, pGrid->HeaderCols()).right);
        redraw(rect);
    }
    if ((nWhich == 0 || nWhich == 1) && pProps->GetMarkColumnHeader() && bColShown) {
        CRect rect = pGrid->CellToRect(0, nCol);
        // Likewise down to the last header row, for every header row above the column.
        rect.bottom = std::max<int>(rect.bottom, pGrid->CellToRect(pGrid->HeaderRows(), nCol).bottom);
        redraw(rect);
    }
}

BOOL CGXGridMarkEditHeaderImp::IsHeaderMarked(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXProperties* pProps = pGrid->GetProperties();
    if (!pParam || !pProps) return FALSE;
    CGXCellRange span(nRow, nCol);
    CGXCellRange spanned;
    // For a covered or spanned cell the mark tests use the whole span, so a span containing the
    // current cell is marked.
    if (pGrid->SpanOfCell(nRow, nCol, spanned)) span = spanned;
    ROWCOL nCurRow = 0, nCurCol = 0;
    // Only a current cell outside the headers marks a header.
    if (pGrid->QueryCurrentCell(nCurRow, nCurCol) && nCurRow > pGrid->HeaderRows() && nCurCol > pGrid->HeaderCols()) {
        // The row header is not marked while either of these activate-cell flags is set.
        if (nRow != 0 && !pParam->TestActivateCellFlags(GX_ACTCELL_ROWS | GX_ACTCELL_ALWAYS) &&
            pProps->GetMarkRowHeader() && nCurRow >= span.top && nCurRow <= span.bottom)
            return TRUE;
        if (nCol != 0 && pProps->GetMarkColumnHeader() && nCurCol >= span.left && nCurCol <= span.right) return TRUE;
    }
    // The header under a resize drag.
    enum { kTrackRows = 1, kTrackCols = 2, kNoMark = 0x10 };
    // During a column resize, header-row cells over the tracked column are marked unless the
    // column resize flags carry kNoMark; row resizing works the same for header columns.
    if (pGrid->IsUserResizing()) {
        if (pGrid->GetTrackingMode() == kTrackCols && !pParam->TestColResizeFlags(kNoMark) &&
            nRow <= pGrid->HeaderRows() && pGrid->GetTrackCol() >= span.left && pGrid->GetTrackCol() <= span.right)
            return TRUE;
        if (pGrid->GetTrackingMode() == kTrackRows && !pParam->TestRowResizeFlags(kNoMark) &&
            nCol <= pGrid->HeaderCols() && pGrid->GetTrackRow() >= span.top && pGrid->GetTrackRow() <= span.bottom)
            return TRUE;
    }
    return FALSE;
}

void CGXGridCore::InstallFreezeMenuHelperImp()
{
    // Installing twice keeps the first object; the delete list frees it together with the grid.
    if (m_pFreezeMenuHelperImp) return;
    auto* p = new CGXGridFreezeMenuHelperImp;
    m_pFreezeMenuHelperImp = p;
    AddImpToDeleteList(p);
}

void CGXGridCore::InstallMarkEditHeaderImp()
{
    if (m_pMarkEditHeaderImp) return;
    auto* p = new CGXGridMarkEditHeaderImp;
    m_pMarkEditHeaderImp = p;
    AddImpToDeleteList(p);
}

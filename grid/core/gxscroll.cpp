// Scrolling: the top row and left column, moving the window contents by whole rows and columns,
// the scroll bars (scaled so that grids beyond 32,767 rows scroll over their whole range), the
// scroll-bar messages and automatic scrolling. Nothing here walks more rows than a page holds.

#include <algorithm>
#include <cassert>

#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "platform/gdi/gdiobj.h"
#include "platform/win/win.h"

namespace {

// Scroll-bar units stay within the 15-bit range of a bar.
constexpr int kMaxScrollUnits = 0x7FFF;
// Mode bits.
constexpr int kModeAlways = 1;
// Hides the bar when nothing is left to scroll; SetScrollBarMode defers this case to
// UpdateScrollBars.
constexpr int kModeWhenNeeded = 2;
// The range and position are set, but UpdateOneScrollBar never shows the bar itself.
constexpr int kModeRangeOnly = 4;
// Keeps the top row (left column) at or before the last page start. SetGridScrollRange makes the
// thumb's last position equal that start.
constexpr int kModeLastPageAtEdge = 8;
// Counts beyond this jump straight to the target instead of stepping over hidden rows one by one.
constexpr ROWCOL kMaxSteppedCount = 4096;
// Auto-scroll timer.
constexpr UINT_PTR kAutoScrollTimer = 992;
// Milliseconds between auto-scroll timer ticks.
constexpr UINT kAutoScrollPeriod = 10;
// Dialog items a registered parent window lends the grid as its scroll bars: the ids of the
// framework's splitter and of the tab window, 0xEA00 horizontal and 0xEA10 vertical.
constexpr int kParentHorzBarId = 0xEA00;
constexpr int kParentVertBarId = 0xEA10;

}  // namespace

// ---- Pages ----

// From the last row (column) back, the rows that fit beside the frozen ones; at least the last.
ROWCOL CGXGridCore::LastPageStart(BOOL bRows)
{
    // Example: a 100-pixel area, no frozen rows, a 20-pixel header and ten 20-pixel rows. nAvail
    // is 80, and rows 10, 9, 8 and 7 fill it exactly, so the last page starts at 7.
    const ROWCOL nFirst = (bRows ? FrozenRows() : FrozenCols()) + 1;
    const ROWCOL nCount = bRows ? RowCount() : ColCount();
    if (nCount <= nFirst) return nFirst;
    auto size = [&](ROWCOL n) { return bRows ? RowHeight(n) : ColWidth(n); };
    const CRect area = GetDrawingArea();
    const int nAvail =
        (bRows ? area.Height() : area.Width()) - (bRows ? SumRowHeights(0, nFirst - 1) : SumColWidths(0, nFirst - 1));
    // The sum starts with the last row and only earlier rows are tested, so the last row counts
    // even when it is taller than the area.
    ROWCOL nStart = nCount;
    int nSum = size(nCount);
    while (nStart > nFirst) {
        const int n = size(nStart - 1);
        if (nSum + n > nAvail) break;
        nSum += n;
        --nStart;
    }
    return nStart;
}

ROWCOL CGXGridCore::LastPageTopRow() { return LastPageStart(TRUE); }
ROWCOL CGXGridCore::LastPageLeftCol() { return LastPageStart(FALSE); }

// The last row (column) whose whole height (width) lies inside the drawing area.
ROWCOL CGXGridCore::LastFullyVisible(BOOL bRows)
{
    const CRect area = GetDrawingArea();
    const ROWCOL nCount = bRows ? RowCount() : ColCount();
    const int nEnd = bRows ? area.bottom : area.right;
    int pos = bRows ? area.top : area.left;
    // Stays 0 when even the first row walked overruns the area.
    ROWCOL nLast = 0;
    for (ROWCOL i = 0;; ++i) {
        const ROWCOL n = bRows ? ViewIndexToRow(i) : ViewIndexToCol(i);
        // Running past the count means every remaining row fitted, so the count itself is
        // returned.
        if (n > nCount) return nCount;
        pos += bRows ? RowHeight(n) : ColWidth(n);
        if (pos > nEnd) return nLast;
        nLast = n;
    }
}

// ---- Scroll position ----

BOOL CGXGridCore::SetTopRow(ROWCOL nRow, UINT flags, BOOL bCreateHint)
{
    return SetScrollPosition(TRUE, nRow, flags, bCreateHint);
}

BOOL CGXGridCore::SetLeftCol(ROWCOL nCol, UINT flags, BOOL bCreateHint)
{
    return SetScrollPosition(FALSE, nCol, flags, bCreateHint);
}

// Clamps n into 1..count, and outside printing to the first scrollable row. Under a redraw lock
// only the position is stored. GX_UPDATENOW or GX_SMART moves pixels through MoveContentsTo.
// Otherwise the position and the bar change and, with GX_INVALIDATE, the area repaints. Returns
// whether the position changed; a veto from CanChangeTopRow or CanChangeLeftCol gives FALSE.
BOOL CGXGridCore::SetScrollPosition(BOOL bRows, ROWCOL n, UINT flags, BOOL bCreateHint)
{
    const ROWCOL nCount = bRows ? RowCount() : ColCount();
    // With no rows, n becomes 0 here and then 1 below.
    if (n >= nCount) n = nCount;
    if (n == 0) n = 1;
    ResetSizeCaches();
    if (m_bPrinting) {
        (bRows ? m_nPrintTopRow : m_nPrintLeftCol) = n;
        return TRUE;
    }
    n = std::max(n, (bRows ? FrozenRows() : FrozenCols()) + 1);
    ROWCOL& nPos = bRows ? m_nTopRow : m_nLeftCol;
    BOOL bChanged = FALSE;
    if (m_pParam && m_pParam->IsRedrawLocked()) {
        if (bRows ? CanChangeTopRow(n) : CanChangeLeftCol(n)) {
            bChanged = nPos != n;
            nPos = n;
        }
    } else if ((flags & (GX_UPDATENOW | GX_SMART)) && nPos != n) {
        if (!(bRows ? CanChangeTopRow(n) : CanChangeLeftCol(n))) return FALSE;
        bChanged = MoveContentsTo(bRows, n, flags);
    } else if (nPos != n) {
        if (!(bRows ? CanChangeTopRow(n) : CanChangeLeftCol(n))) return FALSE;
        nPos = n;
        bChanged = TRUE;
        SetGridScrollPos(bRows ? SB_VERT : SB_HORZ, int(n));
        if (flags & GX_INVALIDATE) {
            UpdateScrollBars();
            if (m_pGridWnd && m_pGridWnd->GetSafeHwnd()) {
                const CRect area = GetDrawingArea();
                m_pGridWnd->InvalidateRect(&area, FALSE);
            }
        }
    }
    // A hint is sent only for a real change.
    if (bChanged && bCreateHint && m_bHintsEnabled && m_pUpdateHintImp)
        m_pUpdateHintImp->SendHint(this, bRows ? gxHintTopRow : gxHintLeftCol, nullptr, nullptr, n, flags);
    return bChanged;
}

BOOL CGXGridCore::ScrollCells(int nDirection, ROWCOL nCount, UINT flags)
{
    // Counts of 0 and directions outside GX_UP..GX_RIGHT do nothing.
    if (nCount == 0 || nDirection < GX_UP || nDirection > GX_RIGHT) return FALSE;
    ResetSizeCaches();
    const BOOL bRows = nDirection == GX_UP || nDirection == GX_DOWN;
    const BOOL bBack = nDirection == GX_UP || nDirection == GX_LEFT;
    const ROWCOL nCur = bRows ? m_nTopRow : m_nLeftCol;
    const ROWCOL nFirst = (bRows ? FrozenRows() : FrozenCols()) + 1;
    const ROWCOL nLast = std::max(nFirst, bRows ? LastPageTopRow() : LastPageLeftCol());
    auto size = [&](ROWCOL n) { return bRows ? RowHeight(n) : ColWidth(n); };

    ROWCOL nNew = nCur;
    // Large counts jump without stepping over hidden rows: from 10000 back by 5000 with nFirst 1
    // gives 5000.
    if (nCount > kMaxSteppedCount) {
        nNew = bBack ? (nCur > nFirst + nCount ? nCur - nCount : nFirst) : std::min<ROWCOL>(nLast, nCur + nCount);
    } else {
        // Hidden rows (height 0) are stepped over, so a line always moves something visible.
        for (ROWCOL step = 0; step < nCount; ++step) {
            ROWCOL n = nNew;
            do {
                if (bBack ? n <= nFirst : n >= nLast) {
                    n = nNew;
                    break;
                }
                n = bBack ? n - 1 : n + 1;
            } while (size(n) == 0);
            if (n == nNew) break;
            nNew = n;
        }
    }
    // A top row beyond the last page start is pulled back to it, even when the scroll goes
    // forward.
    nNew = std::clamp(nNew, nFirst, nLast);
    if (nNew == nCur) return FALSE;
    if (!(bRows ? CanChangeTopRow(nNew) : CanChangeLeftCol(nNew))) return FALSE;
    return MoveContentsTo(bRows, nNew, flags);
}

// Moves the pixels that stay by the height (width) of the rows that left and lets only the
// uncovered band repaint; composed styles and GDI objects survive the scroll.
BOOL CGXGridCore::MoveContentsTo(BOOL bRows, ROWCOL nNew, UINT flags)
{
    ROWCOL& nPos = bRows ? m_nTopRow : m_nLeftCol;
    const ROWCOL nOld = nPos;
    if (nOld == nNew) return FALSE;
    // Resets m_bScrolling to FALSE, not to its former value, on every way out.
    struct ScrollingFlag {
        BOOL& b;
        ~ScrollingFlag() { b = FALSE; }
    } scrolling{m_bScrolling};
    m_bScrolling = TRUE;
    ResetSizeCaches();

    const CRect area = GetDrawingArea();
    const ROWCOL nFrozen = bRows ? FrozenRows() : FrozenCols();
    // The headers and frozen rows stay put, so only the band below them scrolls.
    const int nFixed = bRows ? SumRowHeights(0, nFrozen) : SumColWidths(0, nFrozen);
    CRect rectScroll = area;
    (bRows ? rectScroll.top : rectScroll.left) += nFixed;
    const int nExtent = bRows ? rectScroll.Height() : rectScroll.Width();
    const ROWCOL nLo = std::min(nOld, nNew), nHi = std::max(nOld, nNew);
    // Sums the sizes of the rows passed over, nLo to nHi - 1. With 20-pixel rows, moving from 10
    // to 13 gives 60.
    const int nDistance =
        nExtent > 0 ? (bRows ? SumRowHeights(nLo, nHi - 1, nExtent) : SumColWidths(nLo, nHi - 1, nExtent)) : 0;

    // The position is set before the window is touched, so any paint this causes draws from the
    // new position.
    nPos = nNew;
    // A hidden or redraw-locked window, or an empty band, gets only the new position and thumb.
    const BOOL bWindow = m_pGridWnd && m_pGridWnd->GetSafeHwnd() && m_pGridWnd->IsWindowVisible() &&
                         !(m_pParam && m_pParam->IsRedrawLocked()) && !rectScroll.IsRectEmpty();
    if (bWindow) {
        // Only a distance shorter than the band leaves pixels worth moving. Otherwise the whole
        // band repaints.
        if (nDistance < nExtent) {
            const int d = nNew > nOld ? -nDistance : nDistance;
            ScrollWindowContents(bRows ? 0 : d, bRows ? d : 0, &rectScroll);
        } else {
            m_pGridWnd->InvalidateRect(&rectScroll, FALSE);
        }
    }
    const int nBar = bRows ? SB_VERT : SB_HORZ;
    SetGridScrollPos(nBar, int(nNew));
    const ROWCOL nFirst = nFrozen + 1;
    // The first and last page starts rerun UpdateScrollBars, which may show or hide bars;
    // positions in between only move the thumb.
    if (nNew == nFirst || nNew == (bRows ? LastPageTopRow() : LastPageLeftCol())) UpdateScrollBars();
    if (bWindow) {
        if (!m_pParam || m_pParam->IsImmediateScrollUpdate() || (flags & GX_UPDATENOW))
            m_pGridWnd->UpdateWindow();
        else
            m_bDeferredUpdatePending = TRUE;
    }
    return TRUE;
}

BOOL CGXGridCore::ScrollWithHint(int nDirection, ROWCOL nCount, UINT flags, BOOL bCreateHint)
{
    const BOOL bScrolled = ScrollCells(nDirection, nCount, flags);
    if (bScrolled && bCreateHint && m_bHintsEnabled && m_pUpdateHintImp)
        m_pUpdateHintImp->SendHint(this, gxHintScroll, nullptr, nullptr, DWORD(nDirection), nCount);
    return bScrolled;
}

void CGXGridCore::ScrollWindowContents(int dx, int dy, const CRect* pRect)
{
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd() || (dx == 0 && dy == 0)) return;
    // The fill handle is hidden before the pixels under it move.
    if (m_pExcelLikeFillImp && m_pParam && m_pParam->GetFillFlags()) HideFillHandle();
    // SW_SCROLLCHILDREN moves child windows, such as an active cell control, together with the
    // pixels.
    m_pGridWnd->ScrollWindowEx(dx, dy, pRect, pRect, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// These allow every position; a FALSE here cancels the scroll in SetScrollPosition and
// ScrollCells.
BOOL CGXGridCore::CanChangeTopRow(ROWCOL) { return TRUE; }
BOOL CGXGridCore::CanChangeLeftCol(ROWCOL) { return TRUE; }

BOOL CGXGridCore::ScrollToCell(ROWCOL nRow, ROWCOL nCol, int nMode, BOOL bFloated)
{
    if (!m_pParam) return FALSE;
    const UINT flags = UINT(nMode);
    const ROWCOL nFrozenRows = FrozenRows(), nFrozenCols = FrozenCols();
    CGXCellRange span;
    if (SpanOfCell(nRow, nCol, span) && (bFloated || !GetFloatCellsMode())) {
        if (span.top > nFrozenRows && nRow <= nFrozenRows) nRow = nFrozenRows + 1;
        if (span.left > nFrozenCols && nCol <= nFrozenCols) nCol = nFrozenCols + 1;
    }
    BOOL bChanged = FALSE;
    const CRect area = GetDrawingArea();

    // Frozen rows and rows past the count never cause a scroll. A row above the top becomes the
    // top, and a row below the last fully visible one becomes the bottom row.
    if (nRow > nFrozenRows && nRow <= RowCount()) {
        if (nRow < m_nTopRow) {
            bChanged |= SetTopRow(nRow, flags);
        } else if (nRow > LastFullyVisible(TRUE)) {
            if (IsCurrentCellControlActive()) CurrentCellControl()->HandleScrollMessage(WM_VSCROLL);
            // The rows from t to nRow under the frozen rows fill the area as far as they fit.
            int nSum = SumRowHeights(0, nFrozenRows) + RowHeight(nRow);
            ROWCOL t = nRow;
            while (t > nFrozenRows + 1 && nSum + RowHeight(t - 1) <= area.Height()) {
                nSum += RowHeight(t - 1);
                --t;
            }
            bChanged |= SetTopRow(std::min(t, RowCount()), flags);
        }
    }
    if (nCol > nFrozenCols && nCol <= ColCount()) {
        if (nCol < m_nLeftCol) {
            bChanged |= SetLeftCol(nCol, flags);
        } else if (nCol > LastFullyVisible(FALSE)) {
            if (IsCurrentCellControlActive()) CurrentCellControl()->HandleScrollMessage(WM_HSCROLL);
            int nSum = SumColWidths(0, nFrozenCols) + ColWidth(nCol);
            ROWCOL t = nCol;
            while (t > nFrozenCols + 1 && nSum + ColWidth(t - 1) <= area.Width()) {
                nSum += ColWidth(t - 1);
                --t;
            }
            bChanged |= SetLeftCol(std::min(t, ColCount()), flags);
        }
    }
    // Repaints at once for GX_UPDATENOW or GX_SMART, once both axes have moved.
    if ((flags & (GX_UPDATENOW | GX_SMART)) && !m_pParam->IsRedrawLocked() && m_pGridWnd && m_pGridWnd->GetSafeHwnd())
        m_pGridWnd->UpdateWindow();
    return bChanged;
}

// ---- Scroll bars ----

int CGXGridCore::GetScrollScale(int nBar) const { return nBar == SB_VERT ? m_nVScrollScale : m_nHScrollScale; }

// SB_BOTH sets both modes. With bApply FALSE the mode is only recorded.
void CGXGridCore::SetScrollBarMode(int nBar, int nMode, BOOL bApply)
{
    if (nBar == SB_VERT || nBar == SB_BOTH) m_nVScrollMode = nMode;
    if (nBar == SB_HORZ || nBar == SB_BOTH) m_nHScrollMode = nMode;
    if (!bApply) return;
    if (nMode == 0)
        ShowScrollBar(nBar, FALSE);
    else if (nMode & kModeAlways)
        ShowScrollBar(nBar, TRUE);
    // Whether a when-needed bar shows depends on the sizes, so UpdateScrollBars decides.
    if (nMode & kModeWhenNeeded) UpdateScrollBars();
}

int CGXGridCore::GetScrollBarMode(int nBar)
{
    if (nBar == SB_VERT) return m_nVScrollMode;
    if (nBar == SB_HORZ) return m_nHScrollMode;
    // SB_BOTH and other values give 0, so SetGridScrollPos and SetGridScrollRange ignore them.
    return 0;
}

void CGXGridCore::LockScrollBars(BOOL bLock)
{
    const BOOL bOld = m_bLockScrollBars;
    m_bLockScrollBars = bLock;
    // Only the unlocking transition catches up on the updates skipped while locked.
    if (bOld && !bLock) UpdateScrollBars();
}

void CGXGridCore::ShowScrollBar(int nBar, BOOL bShow)
{
    if (m_pGridWnd && m_pGridWnd->GetSafeHwnd()) m_pGridWnd->ShowScrollBar(UINT(nBar), bShow);
}

// Sets each bar's range, visibility and position from the counts and the last page starts. Many
// states return early, and m_bUpdatingScrollBars stops re-entry through the resize that showing a
// bar causes.
void CGXGridCore::UpdateScrollBars(BOOL bImmediate, BOOL bOnlyIfCountsChanged)
{
    if (!m_bInitDone || !m_pParam || m_bUpdatingScrollBars || m_bLockScrollBars || m_pParam->IsRedrawLocked()) return;
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd() || (!m_pGridWnd->IsWindowVisible() && !m_bForceScrollBarUpdate))
        return;
    if (m_nVScrollMode == 0 && m_nHScrollMode == 0) return;
    // Showing or hiding a bar resizes the window, which asks for this update again.
    struct Updating {
        BOOL& b;
        ~Updating() { b = FALSE; }
    } updating{m_bUpdatingScrollBars};
    m_bUpdatingScrollBars = TRUE;
    if (m_bPrinting) {
        ShowScrollBar(SB_BOTH, FALSE);
        return;
    }
    CRect rectClient;
    m_pGridWnd->GetClientRect(&rectClient);
    if (rectClient.IsRectEmpty()) return;
    // An axis whose mode is 0 records a count of 0, so it never counts as changed.
    const ROWCOL nRows = m_nVScrollMode ? RowCount() : 0;
    const ROWCOL nCols = m_nHScrollMode ? ColCount() : 0;
    // m_nScrollBarRows and m_nScrollBarCols hold the counts of the last full pass.
    if (bOnlyIfCountsChanged && nRows == m_nScrollBarRows && nCols == m_nScrollBarCols) return;

    ResetSizeCaches();
    const ROWCOL nLastTop = LastPageTopRow(), nLastLeft = LastPageLeftCol();
    // After rows are removed or the window grows, the top row can sit past the last page start; it
    // is moved back and all of it repainted.
    if ((m_nVScrollMode & kModeLastPageAtEdge) && m_nTopRow > nLastTop) {
        MoveContentsTo(TRUE, nLastTop, GX_UPDATENOW);
        m_bFullRepaintNeeded = TRUE;
    }
    if ((m_nHScrollMode & kModeLastPageAtEdge) && m_nLeftCol > nLastLeft) {
        MoveContentsTo(FALSE, nLastLeft, GX_UPDATENOW);
        m_bFullRepaintNeeded = TRUE;
    }

    const DWORD dwStyleBefore = m_pGridWnd->GetStyle() & (WS_VSCROLL | WS_HSCROLL);
    UpdateOneScrollBar(SB_VERT, m_nVScrollMode, FrozenRows() + 1, nLastTop, m_nTopRow);
    UpdateOneScrollBar(SB_HORZ, m_nHScrollMode, FrozenCols() + 1, nLastLeft, m_nLeftCol);
    const DWORD dwStyleAfter = m_pGridWnd->GetStyle() & (WS_VSCROLL | WS_HSCROLL);

    if (dwStyleBefore != dwStyleAfter) {
        // The client area changed under the pass in progress.
        m_bFullRepaintNeeded = TRUE;
        ResetSizeCaches();
        if (!bImmediate) {
            m_pGridWnd->UpdateWindow();
            CRect band;
            m_pGridWnd->GetClientRect(&band);
            // The strip twice a bar's width along the edge where a bar appeared or vanished is
            // repainted.
            if ((dwStyleBefore ^ dwStyleAfter) & WS_VSCROLL)
                band.left = std::max<int>(band.left, band.right - 2 * GetSystemMetrics(SM_CXVSCROLL));
            else
                band.top = std::max<int>(band.top, band.bottom - 2 * GetSystemMetrics(SM_CYHSCROLL));
            m_pGridWnd->InvalidateRect(&band, FALSE);
            m_pGridWnd->UpdateWindow();
        }
    }
    // Positions are set again, with redraw, after the ranges and the scale may have changed.
    if (m_nVScrollMode) SetGridScrollPos(SB_VERT, int(m_nTopRow), TRUE);
    if (m_nHScrollMode) SetGridScrollPos(SB_HORZ, int(m_nLeftCol), TRUE);
    m_nScrollBarRows = nRows;
    m_nScrollBarCols = nCols;
}

void CGXGridCore::UpdateOneScrollBar(int nBar, int nMode, ROWCOL nFirst, ROWCOL nLast, ROWCOL nPos)
{
    const int nShowMode = nMode & ~kModeLastPageAtEdge;
    const BOOL bShown = (m_pGridWnd->GetStyle() & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    // Nothing to scroll when the last page starts at the first scrollable row and the position is
    // there too.
    const BOOL bFits = nLast <= nFirst && nPos <= nFirst;
    if (nShowMode == 0) {
        if (bShown) ShowScrollBar(nBar, FALSE);
        return;
    }
    if ((nShowMode & kModeWhenNeeded) && bFits) {
        if (bShown) ShowScrollBar(nBar, FALSE);
        return;
    }
    // The range is set before the bar is shown, so it appears with the right range.
    SetGridScrollRange(nBar, int(nFirst), int(nLast), FALSE);
    SetGridScrollPos(nBar, int(nPos), FALSE);
    if ((nShowMode & (kModeAlways | kModeWhenNeeded)) && !(nShowMode & kModeRangeOnly) && !bShown)
        ShowScrollBar(nBar, TRUE);
}

void CGXGridCore::SetGridScrollRange(int nBar, int nMin, int nMax, BOOL bRedraw)
{
    const int nMode = GetScrollBarMode(nBar);
    if (nMode == 0 || !m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    int nPage = 0;
    // For a count of 100 and a last page start of 91, the page becomes 10 and the end 100. The
    // thumb's last position is then 100 - 10 + 1 = 91.
    if (nMode & kModeLastPageAtEdge) {
        const int nCount = int(nBar == SB_VERT ? RowCount() : ColCount());
        nPage = nCount - nMax + 1;
        nMax = nCount;
    }
    // The scale follows the range's end so that the units never leave the bar's range.
    const int nScale = std::max(nMax, 0) / kMaxScrollUnits + 1;
    (nBar == SB_VERT ? m_nVScrollScale : m_nHScrollScale) = nScale;
    // An empty range collapses to a single point with a page of one unit.
    if (nMax < nMin) {
        nMin = nMax;
        nPage = nScale;
    }
    si.nMin = nMin / nScale;
    si.nMax = nMax / nScale;
    si.nPage = UINT(nPage / nScale);
    // SetScrollRange is the fallback when SetScrollInfo reports failure.
    if (!m_pGridWnd->SetScrollInfo(nBar, &si, bRedraw)) m_pGridWnd->SetScrollRange(nBar, si.nMin, si.nMax, bRedraw);
    m_bScrollRangeChanged = TRUE;
}

void CGXGridCore::GetGridScrollRange(int nBar, int& nMin, int& nMax)
{
    nMin = nMax = 0;
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return;
    m_pGridWnd->GetScrollRange(nBar, &nMin, &nMax);
    const int nScale = GetScrollScale(nBar);
    // Multiplying back drops the remainder of the division: with scale 4, a stored end of 99999
    // reads back as 99996.
    nMin *= nScale;
    nMax *= nScale;
}

void CGXGridCore::SetGridScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    if (GetScrollBarMode(nBar) == 0 || !m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return;
    // The scale used here is the one the last SetGridScrollRange stored, so the range must be set
    // first.
    m_pGridWnd->SetScrollPos(nBar, nPos / GetScrollScale(nBar), bRedraw);
}

int CGXGridCore::GetGridScrollPos(int nBar)
{
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return 0;
    return m_pGridWnd->GetScrollPos(nBar) * GetScrollScale(nBar);
}

// A thumb position in bar units back to a row: the inverse of GetGridScrollPos, kept inside the
// scrollable rows, with the bar's last position meaning the last page exactly.
ROWCOL CGXGridCore::ThumbPositionToRow(int nPos) { return ThumbPositionTo(TRUE, nPos); }
ROWCOL CGXGridCore::ThumbPositionToCol(int nPos) { return ThumbPositionTo(FALSE, nPos); }

ROWCOL CGXGridCore::ThumbPositionTo(BOOL bRows, int nPos)
{
    const int nBar = bRows ? SB_VERT : SB_HORZ;
    const ROWCOL nFirst = (bRows ? FrozenRows() : FrozenCols()) + 1;
    const ROWCOL nLast = std::max(nFirst, bRows ? LastPageTopRow() : LastPageLeftCol());
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (m_pGridWnd && m_pGridWnd->GetSafeHwnd() && m_pGridWnd->GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE)) {
        // With nMax 100 and a page of 10, the last position is 91; any thumb at or past it maps
        // exactly to the last page start.
        const int nLastPos = si.nPage > 1 ? si.nMax - int(si.nPage) + 1 : si.nMax;
        if (nPos >= nLastPos) return nLast;
    }
    if (nPos <= 0) return nFirst;
    const ROWCOL n = ROWCOL(nPos) * ROWCOL(GetScrollScale(nBar));
    return std::clamp(n, nFirst, nLast);
}

// Returns null when the window shows its own bar of that orientation or has no registered parent.
// Otherwise it returns the parent's child with the matching id.
CScrollBar* GXBorrowedScrollBar(const CWnd* pWnd, int nBar)
{
    if (!pWnd || !pWnd->GetSafeHwnd()) return nullptr;
    const DWORD dwStyle = pWnd->GetStyle();
    if ((nBar == SB_VERT && (dwStyle & WS_VSCROLL)) || (nBar == SB_HORZ && (dwStyle & WS_HSCROLL))) return nullptr;
    CWnd* pParent = FindRegisteredParent(const_cast<CWnd*>(pWnd));
    if (!pParent) return nullptr;
    return static_cast<CScrollBar*>(pParent->GetDlgItem(nBar == SB_VERT ? kParentVertBarId : kParentHorzBarId));
}

CScrollBar* CGXGridCore::GetScrollBarCtrl(int nBar) const { return GXBorrowedScrollBar(m_pGridWnd, nBar); }

// ---- Scroll-bar messages ----

BOOL CGXGridCore::OnGridVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { return OnGridScroll(TRUE, nSBCode, nPos); }
BOOL CGXGridCore::OnGridHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { return OnGridScroll(FALSE, nSBCode, nPos); }

BOOL CGXGridCore::OnGridScroll(BOOL bRows, UINT nSBCode, UINT nPos)
{
    if (!m_bInitDone || m_bLockScrollBars) return FALSE;
    // The active cell control is told first, before the rows under it move.
    if (IsCurrentCellControlActive()) CurrentCellControl()->HandleScrollMessage(bRows ? WM_VSCROLL : WM_HSCROLL);
    const ROWCOL nCount = bRows ? RowCount() : ColCount();
    const ROWCOL nFirst = (bRows ? FrozenRows() : FrozenCols()) + 1;
    // No scrolling when every row is a header or frozen.
    if (nCount == 0 || nCount <= nFirst) return FALSE;
    const ROWCOL nPosNow = bRows ? m_nTopRow : m_nLeftCol;
    const int nBack = bRows ? GX_UP : GX_LEFT, nForward = bRows ? GX_DOWN : GX_RIGHT;
    auto size = [&](ROWCOL n) { return bRows ? RowHeight(n) : ColWidth(n); };
    const CRect area = GetDrawingArea();
    const int nAvail =
        (bRows ? area.Height() : area.Width()) - (bRows ? SumRowHeights(0, nFirst - 1) : SumColWidths(0, nFirst - 1));

    switch (nSBCode) {
    case SB_LINEUP: ScrollCells(nBack, 1); break;
    case SB_LINEDOWN: ScrollCells(nForward, 1); break;
    // With 20-pixel rows and 80 pixels free, three earlier rows fit beside the old top. The top
    // moves back three rows, and the old top ends at the bottom.
    case SB_PAGEUP: {
        ROWCOL n = 0;
        int nSum = size(nPosNow);
        for (ROWCOL r = nPosNow; r > nFirst; --r) {
            nSum += size(r - 1);
            if (nSum > nAvail) break;
            ++n;
        }
        ScrollCells(nBack, std::max<ROWCOL>(n, 1));
        break;
    }
    case SB_PAGEDOWN: {
        if (nPosNow >= nCount) break;
        // The last fully visible row becomes the new top; the move is at least one row.
        const ROWCOL nLastIn = LastFullyVisible(bRows);
        ScrollCells(nForward, nLastIn > nPosNow ? nLastIn - nPosNow : 1);
        break;
    }
    case SB_THUMBTRACK:
        // Without thumb tracking, only the release (SB_THUMBPOSITION) scrolls.
        if (!m_pParam->IsThumbTrack()) break;
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        const ROWCOL nTarget = ThumbPositionTo(bRows, int(nPos));
        if (nTarget < nPosNow)
            ScrollCells(nBack, nPosNow - nTarget);
        else if (nTarget > nPosNow)
            ScrollCells(nForward, nTarget - nPosNow);
        break;
    }
    case SB_TOP:
        if (nPosNow > 1) ScrollCells(nBack, nPosNow - 1);
        break;
    // The full count always reaches the end, since ScrollCells clamps to the last page start.
    case SB_BOTTOM: ScrollCells(nForward, nCount); break;
    case SB_ENDSCROLL:
        if (m_bDeferredUpdatePending && m_pGridWnd && m_pGridWnd->GetSafeHwnd()) {
            m_bDeferredUpdatePending = FALSE;
            m_pGridWnd->UpdateWindow();
        }
        break;
    default: break;
    }
    // TRUE means handled, whether or not anything moved.
    return TRUE;
}

// ---- Automatic scrolling ----

void CGXGridCore::StartAutoScroll(BOOL bVert, BOOL bHorz, int nDirection)
{
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return;
    m_bAutoScrollVert = bVert;
    m_bAutoScrollHorz = bHorz;
    m_bDragEnded = FALSE;
    m_nAutoScrollDirection = nDirection;
    // If the timer cannot start, auto scrolling is switched off and the state set above stays.
    if (!m_pGridWnd->SetTimer(kAutoScrollTimer, kAutoScrollPeriod, nullptr)) {
        m_bAutoScroll = FALSE;
        return;
    }
    m_nAutoScrollTimer = kAutoScrollTimer;
    m_bAutoScroll = TRUE;
    // The posted tick starts the first step at once rather than after a full period.
    m_pGridWnd->PostMessage(WM_TIMER, kAutoScrollTimer, 0);
}

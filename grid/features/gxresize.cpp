// Sizing rows and columns with the mouse.

#include "grid/features/gxresize.h"

#include <algorithm>
#include <cstdlib>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

// ---- The line window ----

BOOL CGXDragLineWnd::CreateOver(CWnd* pParent, COLORREF color)
{
    // The colour is stored before the handle check, so a call on a window that already exists only
    // changes the colour the next paint uses. A new window starts one pixel square and, lacking
    // WS_VISIBLE, stays hidden until ShowAt places it.
    m_color = color;
    if (GetSafeHwnd()) return TRUE;
    return CreateEx(0, GX_WNDCLASS, "", WS_CHILD, 0, 0, 1, 1, pParent ? pParent->GetSafeHwnd() : nullptr, nullptr);
}

void CGXDragLineWnd::ShowAt(const CRect& rect)
{
    if (!GetSafeHwnd()) return;
    // The old screen rectangle is read before the move. When the line was already showing, the
    // strip it leaves is invalidated in the parent and repainted at once.
    CRect old;
    GetWindowRect(&old);
    const BOOL bWasVisible = IsWindowVisible();
    // A width or height below one is raised to one, so an empty rectangle still yields a one-pixel
    // line. FALSE skips the repaint here because Invalidate and UpdateWindow below repaint the
    // line itself.
    MoveWindow(rect.left, rect.top, std::max<int>(1, rect.Width()), std::max<int>(1, rect.Height()), FALSE);
    // SW_SHOWNA shows the line without activating it, so the grid keeps the focus during the drag.
    ShowWindow(SW_SHOWNA);
    // The place the line left is the grid's to paint again.
    CWnd* pParent = GetParent();
    if (bWasVisible && pParent) {
        pParent->ScreenToClient(&old);
        pParent->InvalidateRect(&old, FALSE);
        pParent->UpdateWindow();
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void CGXDragLineWnd::Hide(BOOL bDestroy)
{
    // The handle is kept so that ::IsWindow can test it after DestroyWindow. A line that is
    // already hidden is left alone unless it is to be destroyed.
    HWND hLine = GetSafeHwnd();
    if (!hLine || (!bDestroy && !IsWindowVisible())) return;
    // What the line covered is the grid's to paint again.
    CWnd* pGridWnd = m_pGrid->GetGridWnd();
    CRect rect;
    GetWindowRect(&rect);
    // Visibility is read before hiding or destroying, because only a line that was on screen
    // leaves an area for the grid to repaint.
    const BOOL bWasVisible = IsWindowVisible();
    if (bDestroy)
        DestroyWindow();
    else
        ShowWindow(SW_HIDE);
    // When destroying, the grid repaints only once the handle no longer names a window.
    if (bWasVisible && pGridWnd && pGridWnd->GetSafeHwnd() && (!bDestroy || !::IsWindow(hLine))) {
        pGridWnd->ScreenToClient(&rect);
        pGridWnd->InvalidateRect(&rect, FALSE);
        pGridWnd->UpdateWindow();
    }
}

LRESULT CGXDragLineWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message other than WM_PAINT goes to the base window procedure.
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    // BeginPaint and EndPaint validate the update region, so returning 0 without the base
    // procedure still ends the paint.
    PAINTSTRUCT ps;
    CDC* pDC = BeginPaint(&ps);
    CRect rect;
    GetClientRect(&rect);
    // The marker of either mode is the pen's colour over the whole pixel line.
    if (pDC) pDC->FillSolidRect(&rect, m_color);
    EndPaint(&ps);
    return 0;
}

// ---- One table for the two directions ----

struct CGXGridUserResizeCellsImp::Axis {
    // TRUE marks the row entry. The member pointers that follow let one code path call either the
    // row or the column method of the grid, its parameters or its properties.
    BOOL bRows;
    BOOL (CGXGridParam::*testFlags)(WORD) const;
    BOOL (CGXGridCore::*canResize)(ROWCOL);
    BOOL (CGXGridCore::*accept)(ROWCOL, int);
    int (CGXGridCore::*size)(ROWCOL);
    BOOL (CGXGridCore::*isHidden)(ROWCOL);
    BOOL (CGXGridCore::*storeHide)(ROWCOL, BOOL);
    BOOL (CGXGridCore::*storeSize)(ROWCOL, int);
    BOOL (CGXGridCore::*setSizes)(ROWCOL, ROWCOL, int, const int*, UINT, int);
    BOOL (CGXGridCore::*hide)(ROWCOL, ROWCOL, BOOL, BOOL*, UINT, int);
    BOOL (CGXGridCore::*changeDefault)(int, UINT, int);
    ROWCOL (CGXGridCore::*headers)();
    ROWCOL (CGXGridCore::*count)();
    DWORD (CGXGridParam::*minSize)() const;
    BOOL (CGXProperties::*gridLines)() const;
    // Index into the library state's text table, used as the name of the undo transaction.
    int nText;
    // Copied into the line window's m_nDrawCode when a drag creates the line.
    DWORD nDrawCode;
};

namespace {

// Entry 0 serves rows and entry 1 columns, and AxisOf relies on that order. Each field in the row
// entry stands where its column counterpart stands in the other.
const CGXGridUserResizeCellsImp::Axis kAxes[] = {
    {TRUE, &CGXGridParam::TestRowResizeFlags, &CGXGridCore::CanResizeRow, &CGXGridCore::AcceptRowHeight,
     &CGXGridCore::RowHeight, &CGXGridCore::IsRowHidden, &CGXGridCore::StoreHideRow, &CGXGridCore::StoreRowHeight,
     &CGXGridCore::SetRowHeights, &CGXGridCore::HideRows, &CGXGridCore::ChangeDefaultRowHeight,
     &CGXGridCore::HeaderRows, &CGXGridCore::RowCount, &CGXGridParam::GetMinRowHeight,
     &CGXProperties::GetDisplayHorzLines, gxTextResizeRows, 2},
    {FALSE, &CGXGridParam::TestColResizeFlags, &CGXGridCore::CanResizeCol, &CGXGridCore::AcceptColWidth,
     &CGXGridCore::ColWidth, &CGXGridCore::IsColHidden, &CGXGridCore::StoreHideCol, &CGXGridCore::StoreColWidth,
     &CGXGridCore::SetColWidths, &CGXGridCore::HideCols, &CGXGridCore::ChangeDefaultColWidth, &CGXGridCore::HeaderCols,
     &CGXGridCore::ColCount, &CGXGridParam::GetMinColWidth, &CGXProperties::GetDisplayVertLines, gxTextResizeCols, 1},
};

// Bits passed to the parameters' row or column resize-flag tests. kOffered gates drags and
// double-clicks, kAll sends a new size to every line, and the rest switch off header marking, the
// line window or inversion, or choose preview or live drawing.
enum : WORD {
    kOffered = 0x01 | 0x02,
    kAll = 0x01,
    kNoHeader = 0x08,
    kNoMark = 0x10,
    kNoLineWnd = 0x20,
    kNoInvert = 0x40,
    kPreview = 0x80,
    kLive = 0x100,
};

// The line may come no nearer than this to the drawing area's far edge.
constexpr int kEdgeMargin = 1;

const CGXGridUserResizeCellsImp::Axis& AxisOf(int nMode)
{
    // Any mode other than kRows picks the column entry, including 0.
    return kAxes[nMode == CGXGridUserResizeCellsImp::kRows ? 0 : 1];
}

// Whole-row (column) intervals of the selection, when the index lies in one of them.
BOOL SelectedIntervalsHolding(CGXGridCore* pGrid, BOOL bRows, ROWCOL nIndex, CDWordArray& firsts, CDWordArray& lasts)
{
    // Returns FALSE when the grid reports no whole row (column) intervals. Callers only read
    // firsts and lasts after a TRUE result.
    if (!(bRows ? pGrid->SelectedRowIntervals(firsts, lasts, TRUE, FALSE)
                : pGrid->SelectedColIntervals(firsts, lasts, TRUE, FALSE)))
        return FALSE;
    // Linear search with inclusive bounds, so an index equal to an interval's last line still
    // counts.
    for (INT_PTR i = 0; i < firsts.GetSize(); ++i)
        if (nIndex >= firsts[i] && nIndex <= lasts[i]) return TRUE;
    return FALSE;
}

BOOL FirstSelectedIsTable(CGXGridCore* pGrid)
{
    // Only the head range of the selection list is checked; an empty selection gives FALSE.
    const CGXRangeList& sel = pGrid->GetParam()->GetSelection();
    POSITION pos = sel.GetHeadPosition();
    return pos && sel.GetNextRange(pos)->IsTable();
}

}  // namespace

// Tearing down the implementation also destroys a line window that is still up, so an interrupted
// drag leaves no child window behind.
CGXGridUserResizeCellsImp::~CGXGridUserResizeCellsImp() { DestroyLine(); }

const CGXGridUserResizeCellsImp::Axis& CGXGridUserResizeCellsImp::Current() const { return AxisOf(m_nMode); }

CRect CGXGridUserResizeCellsImp::LineRect(int nPos) const
{
    // A one-pixel line at nPos along the drag, spanning m_nLineFrom to m_nLineTo across it. For
    // rows with from 0 and to 300, nPos 40 gives CRect(0, 40, 300, 41).
    return Current().bRows ? CRect(m_nLineFrom, nPos, m_nLineTo, nPos + 1)
                           : CRect(nPos, m_nLineFrom, nPos + 1, m_nLineTo);
}

// ---- Mouse ----

BOOL CGXGridUserResizeCellsImp::OnResizeMouseDown(CGXGridCore* pGrid, UINT, CPoint point, int nHit, ROWCOL nRow,
                                                  ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam) return FALSE;
    // A vertical line between columns starts a column drag, and a horizontal one a row drag, each
    // only if its flags offer it. Any other hit leaves nMode at 0.
    int nMode = 0;
    if ((nHit == GX_VERTLINE || nHit == GX_VERTHIDDEN) && pParam->TestColResizeFlags(kOffered))
        nMode = kCols;
    else if ((nHit == GX_HORZLINE || nHit == GX_HORZHIDDEN) && pParam->TestRowResizeFlags(kOffered))
        nMode = kRows;
    // The press is declined when no mode applies or the grid does not start tracking.
    if (!nMode || !pGrid->OnStartTracking(nRow, nCol, nMode, point)) return FALSE;
    // The border follows the pointer from where it was pressed.
    m_nOrigin = m_nLine = std::max<int>(nMode == kRows ? point.y : point.x, m_nStartLine);
    // Capture keeps move and up messages coming to the grid when the pointer leaves its window.
    if (!pGrid->HasMouseCapture()) pGrid->CaptureMouse();
    return TRUE;
}

BOOL CGXGridUserResizeCellsImp::OnResizeMouseMove(CGXGridCore* pGrid, CPoint point)
{
    // Ignored unless a resize is under way, so ordinary moves fall through to other handlers.
    if (!pGrid->IsUserResizing()) return FALSE;
    // The pointer becomes an offset from the cell's near edge, and MoveResize adds m_nCellStart
    // back. With the pointer at x=150 and the cell starting at 100, tracking gets CPoint(50, 0).
    const int nSize = (Current().bRows ? point.y : point.x) - m_nCellStart;
    pGrid->OnMoveTracking(pGrid->GetTrackRow(), pGrid->GetTrackCol(), m_nMode,
                          Current().bRows ? CPoint(0, nSize) : CPoint(nSize, 0));
    return TRUE;
}

BOOL CGXGridUserResizeCellsImp::OnResizeMouseUp(CGXGridCore* pGrid, CPoint point)
{
    if (!pGrid->IsUserResizing()) return FALSE;
    // Capture is released before tracking ends, so mouse input is no longer routed to the grid
    // while the final change is applied.
    if (pGrid->HasMouseCapture()) ::ReleaseCapture();
    const int nSize = (Current().bRows ? point.y : point.x) - m_nCellStart;
    pGrid->OnEndTracking(pGrid->GetTrackRow(), pGrid->GetTrackCol(), m_nMode,
                         Current().bRows ? CPoint(0, nSize) : CPoint(nSize, 0));
    return TRUE;
}

BOOL CGXGridUserResizeCellsImp::OnResizeDoubleClick(CGXGridCore* pGrid, UINT, CPoint, int nHit, ROWCOL nRow,
                                                    ROWCOL nCol)
{
    CGXGridParam* pParam = pGrid->GetParam();
    const BOOL bCols = nHit == GX_VERTLINE || nHit == GX_VERTHIDDEN;
    // Returns FALSE for a hit on neither a vertical nor a horizontal line.
    if (!pParam || (!bCols && nHit != GX_HORZLINE && nHit != GX_HORZHIDDEN)) return FALSE;
    const Axis& a = AxisOf(bCols ? kCols : kRows);
    const ROWCOL nIndex = a.bRows ? nRow : nCol;
    if (!(pParam->*a.testFlags)(kOffered) || !(pGrid->*a.canResize)(nIndex)) return FALSE;
    const ROWCOL nCount = (pGrid->*a.count)();
    // Hidden neighbours are shown again only when the resize-all bit is off, or for index 0.
    if (!(pParam->*a.testFlags)(kAll) || nIndex == 0) {
        // nIndex + 1 is tested only while nIndex < nCount, so the last line never asks about a
        // line past the end.
        const BOOL bNextHidden = nIndex < nCount && (pGrid->*a.isHidden)(nIndex + 1);
        // When this line or the next is hidden, the run widens both ways over hidden lines the
        // grid lets be resized, and the whole run is shown. With 4 visible, 5 to 7 hidden and 8
        // visible, clicking 4 gives nFirst 5 and nLast 7.
        if ((pGrid->*a.isHidden)(nIndex) || bNextHidden) {
            // The run of hidden neighbours, each one the user may resize.
            ROWCOL nFirst = (pGrid->*a.isHidden)(nIndex) ? nIndex : nIndex + 1, nLast = nFirst;
            while (nFirst > 0 && (pGrid->*a.isHidden)(nFirst - 1) && (pGrid->*a.canResize)(nFirst - 1)) --nFirst;
            while (nLast < nCount && (pGrid->*a.isHidden)(nLast + 1) && (pGrid->*a.canResize)(nLast + 1)) ++nLast;
            (pGrid->*a.hide)(nFirst, nLast, FALSE, nullptr, GX_UPDATENOW, gxDo);
            return TRUE;
        }
    }
    CDWordArray firsts, lasts;
    // Outside a selected interval, only this line gets -1. That is the same value AllTo uses to
    // drop a line's own size.
    if (!SelectedIntervalsHolding(pGrid, a.bRows, nIndex, firsts, lasts)) {
        (pGrid->*a.setSizes)(nIndex, nIndex, -1, nullptr, GX_UPDATENOW, gxDo);
        return TRUE;
    }
    // When the head selected range is the whole table, no sizes change, but the click still counts
    // as handled.
    if (FirstSelectedIsTable(pGrid)) return TRUE;
    CWaitCursor wait;
    // Only several intervals are wrapped in one transaction, so that they undo as a single step.
    const BOOL bTransaction = firsts.GetSize() > 1;
    if (bTransaction) pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
    // Intervals are walked from last to first. An interval holding any hidden line is first shown
    // as a whole, then each interval's sizes go back to -1.
    for (INT_PTR i = firsts.GetSize(); i-- > 0;) {
        for (ROWCOL n = firsts[i]; n <= lasts[i]; ++n)
            if ((pGrid->*a.isHidden)(n)) {
                (pGrid->*a.hide)(firsts[i], lasts[i], FALSE, nullptr, GX_UPDATENOW, gxDo);
                break;
            }
        (pGrid->*a.setSizes)(firsts[i], lasts[i], -1, nullptr, GX_UPDATENOW, gxDo);
    }
    if (bTransaction) pGrid->CommitTransaction();
    return TRUE;
}

// ---- The four operations ----

BOOL CGXGridUserResizeCellsImp::StartResize(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, int nMode)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Refuses while a drag is already running, and for any mode other than rows or columns.
    if (!pParam || pGrid->IsUserResizing() || (nMode != kRows && nMode != kCols)) return FALSE;
    const Axis& a = AxisOf(nMode);
    const ROWCOL nIndex = a.bRows ? nRow : nCol;
    // With kNoHeader set, header lines, whose index is at most the header count, cannot be
    // dragged.
    if (((pParam->*a.testFlags)(kNoHeader) && nIndex <= (pGrid->*a.headers)()) || !(pGrid->*a.canResize)(nIndex))
        return FALSE;
    m_nMode = nMode;
    m_nIndex = nIndex;
    // Live wins over preview. Live mode also turns off the line window, inversion and header
    // marking below.
    m_bLive = (pParam->*a.testFlags)(kLive);
    m_bPreview = !m_bLive && (pParam->*a.testFlags)(kPreview);
    CGXProperties* pProps = pGrid->GetProperties();
    // The line window is only used when the grid lines of that axis are displayed.
    m_bLineWnd = !m_bLive && !(pParam->*a.testFlags)(kNoLineWnd) && pProps && (pProps->*a.gridLines)();
    m_bInvert = !m_bLive && !(pParam->*a.testFlags)(kNoInvert);
    m_bMarkHeader = !m_bLive && !(pParam->*a.testFlags)(kNoMark);
    m_bStartHidden = (pGrid->*a.isHidden)(nIndex);
    // A hidden line starts at size 0, so the drag grows it from nothing.
    m_nStartSize = m_bStartHidden ? 0 : (pGrid->*a.size)(nIndex);
    // Records whether the line had its own stored size and what it was, so RestoreStart can write
    // exactly that back or remove the entry.
    m_bStartStored = pParam->LookupStoredSize(a.bRows, nIndex, m_nStartStored);

    const CRect area = pGrid->GetDrawingArea();
    const CRect cell = a.bRows ? pGrid->CellToRect(nIndex, 0) : pGrid->CellToRect(0, nIndex);
    if (a.bRows) {
        // In preview mode the line starts after the header columns. It ends at the drawing area's
        // right edge or the last visible column, whichever comes first.
        m_nLineFrom = area.left + (m_bPreview ? pGrid->SumColWidths(0, pGrid->HeaderCols()) : 0);
        m_nLineTo = std::min<int>(area.right, pGrid->CellToRect(0, pGrid->LastVisibleCol()).right);
        m_nCellStart = cell.top;
        m_nStartLine = cell.top;
        // The origin is the far edge: a cell with top 60 and height 20 gives 80, which becomes 79
        // below when horizontal lines are shown.
        m_nOrigin = cell.top + m_nStartSize;
    } else {
        m_nLineFrom = area.top + (m_bPreview ? pGrid->SumRowHeights(0, pGrid->HeaderRows()) : 0);
        m_nLineTo = std::min<int>(area.bottom, pGrid->CellToRect(pGrid->LastVisibleRow(), 0).bottom);
        m_nCellStart = cell.left;
        m_nStartLine = cell.left;
        m_nOrigin = cell.left + m_nStartSize;
    }
    // Grid lines are drawn on the cell's near side of its far edge.
    if (pProps && (pProps->*a.gridLines)() && m_nOrigin > m_nStartLine) --m_nOrigin;
    m_nLine = m_nOrigin;
    m_bInverted = FALSE;

    if (m_bLineWnd) {
        // Created on the first drag that needs it; RemoveLines deletes it when the drag ends or is
        // canceled.
        if (!m_pLineWnd) m_pLineWnd = new CGXDragLineWnd(pGrid);
        m_pLineWnd->m_nMode = 1;
        m_pLineWnd->m_nDrawCode = a.nDrawCode;
        // Drawn in black. If creation fails, no line is shown, but the drag goes on.
        if (m_pLineWnd->CreateOver(pGrid->GetGridWnd(), RGB(0, 0, 0))) m_pLineWnd->ShowAt(LineRect(m_nLine));
    }
    m_bMoved = FALSE;
    pGrid->BeginUserResize(nMode, nRow, nCol);
    RedrawHeader(pGrid);
    return TRUE;
}

void CGXGridUserResizeCellsImp::MoveResize(CGXGridCore* pGrid, ROWCOL, ROWCOL, CPoint sizePoint)
{
    if (!pGrid->IsUserResizing()) return;
    const Axis& a = Current();
    m_bMoved = TRUE;
    // The minimum is capped at 0x7FFF so the DWORD fits in an int.
    const int nMin = int(std::min<DWORD>((pGrid->GetParam()->*a.minSize)(), 0x7FFF));
    // Adds back the cell start that the mouse handlers subtracted, giving the pointer's coordinate
    // in the window.
    const int nPointer = m_nCellStart + (a.bRows ? sizePoint.y : sizePoint.x);
    // With start size 20, origin 80 and a pointer at 95, SizeAt gives 35, which is then raised to
    // the minimum if it falls below it.
    const int nSize = std::max(SizeAt(std::max(nPointer, m_nStartLine)), nMin);
    // A size the grid rejects leaves the line where it is.
    if (!(pGrid->*a.accept)(m_nIndex, nSize)) return;
    // The position is worked back from the accepted size, so a raised minimum also moves the line.
    // With minimum 10 and a pointer at 65, the size is 10 and the line lands at 80 + (10 − 20) =
    // 70.
    const int nPos = std::max(m_nOrigin + (nSize - m_nStartSize), m_nStartLine);
    const CRect area = pGrid->GetDrawingArea();
    // Moves that would put the line within kEdgeMargin plus one pixel of the area's far edge are
    // ignored.
    if (nPos > (a.bRows ? area.bottom : area.right) - kEdgeMargin - 1) return;
    if (nPos == m_nLine) return;
    // Inverting the old line a second time erases it before the line moves on.
    if (m_bInverted) {
        Invert(pGrid, m_nLine);
        m_bInverted = FALSE;
    }
    m_nLine = nPos;
    const int nNewSize = SizeAt(m_nLine);
    // Live drawing keeps the new size stored. Preview stores it only long enough to repaint, then
    // puts the start back, so the screen runs ahead of the stored size.
    if (m_bLive) {
        StoreLive(pGrid, nNewSize);
        RedrawFrom(pGrid, TRUE);
    } else if (m_bPreview) {
        StoreLive(pGrid, nNewSize);
        RedrawFrom(pGrid, FALSE);
        RestoreStart(pGrid);
    }
    // No inverted line is drawn on the near edge, where the size would be 0.
    if (m_bInvert && m_nLine != m_nStartLine) {
        Invert(pGrid, m_nLine);
        m_bInverted = TRUE;
    }
    if (m_pLineWnd && m_pLineWnd->GetSafeHwnd()) m_pLineWnd->ShowAt(LineRect(m_nLine));
}

void CGXGridUserResizeCellsImp::EndResize(CGXGridCore* pGrid, ROWCOL, ROWCOL, CPoint)
{
    if (!pGrid->IsUserResizing()) return;
    const Axis& a = Current();
    CGXGridParam* pParam = pGrid->GetParam();
    // Lines are removed before any restore or redraw, so the inversion is undone against what is
    // actually on screen.
    RemoveLines(pGrid);
    // Restoring first means the final change is recorded against the size the line had before the
    // drag.
    if (m_bLive || m_bPreview) RestoreStart(pGrid);
    const int nMin = int(std::min<DWORD>((pParam->*a.minSize)(), 0x7FFF));
    const int nSize = std::max(SizeAt(m_nLine), nMin);
    const ROWCOL nIndex = m_nIndex;
    // No moves, a shift of one pixel or less from the origin, or a size the grid rejects all count
    // as no change. In that case the area is just repainted.
    const BOOL bChange = m_bMoved && std::abs(m_nLine - m_nOrigin) > 1 && (pGrid->*a.accept)(nIndex, nSize);
    const BOOL bMark = m_bMarkHeader;
    // A live or preview drag left the new size on the screen while the stored size went back:
    // scrolling the window by the change would move what is already in place a second time.
    const BOOL bDrawnAhead = (m_bLive || m_bPreview) && m_bMoved;
    // Finish clears m_bMoved, so everything that reads it is worked out before this call.
    Finish(pGrid);
    CDWordArray firsts, lasts;
    const UINT flags = bDrawnAhead ? GX_INVALIDATE : GX_UPDATENOW;
    if (!bChange) {
        RedrawFrom(pGrid, TRUE);
    } else if ((pParam->*a.testFlags)(kAll) && nIndex != 0) {
        AllTo(pGrid, nSize);
    } else if (SelectedIntervalsHolding(pGrid, a.bRows, nIndex, firsts, lasts)) {
        if (FirstSelectedIsTable(pGrid)) {
            AllTo(pGrid, nSize);
        } else {
            CWaitCursor wait;
            const BOOL bTransaction = firsts.GetSize() > 1;
            if (bTransaction) pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
            for (INT_PTR i = firsts.GetSize(); i-- > 0;) {
                // A size below one hides each interval instead of sizing it.
                if (nSize < 1)
                    (pGrid->*a.hide)(firsts[i], lasts[i], TRUE, nullptr, flags, gxDo);
                else
                    (pGrid->*a.setSizes)(firsts[i], lasts[i], nSize, nullptr, flags, gxDo);
            }
            if (bTransaction) pGrid->CommitTransaction();
        }
    } else if (nSize < 1) {
        (pGrid->*a.hide)(nIndex, nIndex, TRUE, nullptr, flags, gxDo);
    } else if ((pGrid->*a.isHidden)(nIndex)) {
        // Shown and sized as one step.
        pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
        (pGrid->*a.hide)(nIndex, nIndex, FALSE, nullptr, flags, gxDo);
        (pGrid->*a.setSizes)(nIndex, nIndex, nSize, nullptr, flags, gxDo);
        // Commits the show and the new size together, so they undo as one step.
        pGrid->CommitTransaction();
    } else {
        (pGrid->*a.setSizes)(nIndex, nIndex, nSize, nullptr, flags, gxDo);
    }
    if (bMark) RedrawHeader(pGrid);
    // Paints what the steps above invalidated at once.
    if (CWnd* pWnd = pGrid->GetGridWnd(); pWnd && pWnd->GetSafeHwnd()) pWnd->UpdateWindow();
}

void CGXGridUserResizeCellsImp::CancelResize(CGXGridCore* pGrid)
{
    if (!pGrid->IsUserResizing()) return;
    RemoveLines(pGrid);
    // Only live and preview drags changed the stored size, so only they need a restore and a
    // repaint from the line onward. Otherwise, only the header mark is redrawn.
    const BOOL bRestore = m_bLive || m_bPreview;
    const BOOL bMark = m_bMarkHeader;
    if (bRestore) RestoreStart(pGrid);
    Finish(pGrid);
    if (bRestore)
        RedrawFrom(pGrid, TRUE);
    else if (bMark)
        RedrawHeader(pGrid);
}

// ---- Helpers ----

// The size the line at this place gives; on the near edge the row (column) is gone.
int CGXGridUserResizeCellsImp::SizeAt(int nPos) const
{
    // With origin 80 and start size 20: nPos 95 gives 35, nPos 70 gives 10, and a position at or
    // before the near edge gives 0.
    return nPos <= m_nStartLine ? 0 : std::max(0, m_nStartSize + (nPos - m_nOrigin));
}

// Every row (column) gets the size: the default changes and sizes of their own are dropped,
// all in one undo step.
void CGXGridUserResizeCellsImp::AllTo(CGXGridCore* pGrid, int nSize)
{
    const Axis& a = Current();
    const CGXMapDWordToLong& map = pGrid->GetParam()->GetStoredSizes(a.bRows);
    CDWordArray own;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        DWORD key = 0;
        LONG value = 0;
        map.GetNextAssoc(pos, key, value);
        if (key > 0) own.Add(key);
    }
    pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[a.nText]);
    // Each dropped size only invalidates. The default change then updates once at the end.
    for (INT_PTR i = 0; i < own.GetSize(); ++i) (pGrid->*a.setSizes)(own[i], own[i], -1, nullptr, GX_INVALIDATE, gxDo);
    (pGrid->*a.changeDefault)(nSize, GX_UPDATENOW, gxDo);
    pGrid->CommitTransaction();
}

void CGXGridUserResizeCellsImp::Invert(CGXGridCore* pGrid, int nPos)
{
    CWnd* pWnd = pGrid->GetGridWnd();
    if (!pWnd || !pWnd->GetSafeHwnd()) return;
    CClientDC dc(pWnd);
    const CRect rect = LineRect(nPos);
    // Inverting the same rectangle twice restores its pixels, which is how an inverted line is
    // erased.
    dc.InvertRect(&rect);
}

// The inverted line goes first: the line window's place is painted afresh when the window
// goes, and inverting there afterwards would leave a line behind.
void CGXGridUserResizeCellsImp::RemoveLines(CGXGridCore* pGrid)
{
    if (m_bInverted) {
        Invert(pGrid, m_nLine);
        m_bInverted = FALSE;
    }
    DestroyLine();
}

void CGXGridUserResizeCellsImp::DestroyLine()
{
    // Does nothing without a line window, so both the destructor and RemoveLines can call it.
    if (!m_pLineWnd) return;
    m_pLineWnd->Remove();
    delete m_pLineWnd;
    m_pLineWnd = nullptr;
}

// The size and hidden state as they were when the drag began, stored without recording.
void CGXGridUserResizeCellsImp::RestoreStart(CGXGridCore* pGrid)
{
    const Axis& a = Current();
    CGXGridParam* pParam = pGrid->GetParam();
    // m_bStartStored chooses between writing back the old value and removing the entry, so a line
    // that had no stored size returns to having none.
    if (m_bStartStored)
        pParam->SetStoredSize(a.bRows, m_nIndex, m_nStartStored);
    else
        pParam->RemoveStoredSize(a.bRows, m_nIndex);
    if ((pGrid->*a.isHidden)(m_nIndex) != m_bStartHidden) (pGrid->*a.storeHide)(m_nIndex, m_bStartHidden);
    // The caches are reset so that later size queries see the restored values.
    pGrid->ResetSizeCaches();
}

void CGXGridUserResizeCellsImp::StoreLive(CGXGridCore* pGrid, int nSize)
{
    const Axis& a = Current();
    // A positive size shows a hidden line first. A size of 0 is stored without changing the hidden
    // state.
    if (nSize > 0 && (pGrid->*a.isHidden)(m_nIndex)) (pGrid->*a.storeHide)(m_nIndex, FALSE);
    (pGrid->*a.storeSize)(m_nIndex, std::max(nSize, 0));
    pGrid->ResetSizeCaches();
}

// Repaints from the row (column) on to the far edge, at once.
void CGXGridUserResizeCellsImp::RedrawFrom(CGXGridCore* pGrid, BOOL)
{
    CWnd* pWnd = pGrid->GetGridWnd();
    // Does nothing while redraw is locked or there is no window.
    if (!pWnd || !pWnd->GetSafeHwnd() || pGrid->GetParam()->IsRedrawLocked()) return;
    CRect rect = pGrid->GetDrawingArea();
    // Repaints from the cell's near edge to the area's far side, because every line after the
    // dragged one shifts.
    if (Current().bRows)
        rect.top = std::max<int>(rect.top, m_nCellStart);
    else
        rect.left = std::max<int>(rect.left, m_nCellStart);
    pWnd->InvalidateRect(&rect, FALSE);
    pWnd->UpdateWindow();
}

void CGXGridUserResizeCellsImp::RedrawHeader(CGXGridCore* pGrid)
{
    // Repaints the line's header cells: for a row, columns 0 through HeaderCols; for a column,
    // rows 0 through HeaderRows.
    if (!m_bMarkHeader) return;
    const ROWCOL n = m_nIndex;
    if (Current().bRows)
        pGrid->RedrawCells(n, 0, n, pGrid->HeaderCols(), GX_UPDATENOW);
    else
        pGrid->RedrawCells(0, n, pGrid->HeaderRows(), n, GX_UPDATENOW);
}

void CGXGridUserResizeCellsImp::Finish(CGXGridCore* pGrid)
{
    pGrid->EndUserResize();
    m_bMoved = FALSE;
}

void CGXGridCore::InstallUserResizeCellsImp()
{
    // Installs once; later calls keep the first instance, which the grid deletes through its
    // delete list.
    if (m_pUserResizeCellsImp) return;
    auto* p = new CGXGridUserResizeCellsImp;
    m_pUserResizeCellsImp = p;
    AddImpToDeleteList(p);
}

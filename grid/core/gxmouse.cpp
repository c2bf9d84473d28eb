// Mouse handling, cell clicks, cursors, activation and focus.

#include <algorithm>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "platform/gdi/gdiobj.h"
#include "platform/win/win.h"

#include "grid/core/gxctrl.h"
#include "platform/base/scopedvalue.h"

namespace {

// Cell-handler flags of the button operations (low byte; the high byte holds the key flags).
enum : UINT {
    // OnCellMouse tests kCellDown first, then kCellUp, then kCellMove, so when several are set
    // only the first one found counts.
    kCellDown = 0x04,
    kCellMove = 0x08,
    kCellUp = 0x10,
    kLeftStart = 0x20,  // not on the start cell, but was there at the previous message
    // Set when the pointer is on the start cell now; TrackPositionFlags returns it alone in that
    // case.
    kOnStart = 0x40,
    // On a press it keeps the selection while the current cell moves; on a release it is rebuilt
    // from bit 0x01 of m_nMouseTrackMode.
    kCtrlAtStart = 0x80,
};

// Which button a tracking or a cell operation is about.
enum Button { kLeft, kMiddle, kRight };

// Only the low byte of the key flags is kept, moved up so it cannot collide with the cell flags.
// Example: 0x04 becomes 0x0400.
UINT KeyFlagsHigh(UINT nKeyFlags) { return (nKeyFlags & 0xFF) << 8; }

}  // namespace

// ---- Capture and tracking ----

CWnd* CGXGridCore::CaptureMouse()
{
    // Without a live window no capture is taken, and nullptr comes back.
    if (!m_pGridWnd || !m_pGridWnd->GetSafeHwnd()) return nullptr;
    return m_pGridWnd->SetCapture();
}

BOOL CGXGridCore::HasMouseCapture() const
{
    return m_pGridWnd && m_pGridWnd->GetSafeHwnd() && ::GetCapture() == m_pGridWnd->GetSafeHwnd();
}

void CGXGridCore::CancelModeToSelf()
{
    // With no window, OnGridCancelMode is called directly, so tracking state is still reset.
    if (m_pGridWnd && m_pGridWnd->GetSafeHwnd())
        m_pGridWnd->SendMessage(WM_CANCELMODE);
    else
        OnGridCancelMode();
}

void CGXGridCore::StartCellTracking(ROWCOL nRow, ROWCOL nCol, UINT nButtonFlags)
{
    // Zero button flags are treated as a left-button track. A nonzero m_nMouseTracking is what
    // move, release and cancel use to tell that a track is running.
    m_nMouseTracking = nButtonFlags ? nButtonFlags : MK_LBUTTON;
    m_nTrackStartRow = m_nTrackLastRow = nRow;
    m_nTrackStartCol = m_nTrackLastCol = nCol;
    m_nMouseTrackMode = 0;
    // Bit 0x01 records Control held at the start, which OnButtonUp turns back into kCtrlAtStart.
    // Bit 0x02 records that the current cell's control was initialized at the start cell.
    if (nButtonFlags & MK_CONTROL) m_nMouseTrackMode |= 0x01;
    CGXControl* pControl = IsCurrentCellAt(nRow, nCol) ? CurrentCellControl() : nullptr;
    if (pControl && pControl->IsInitialized()) m_nMouseTrackMode |= 0x02;
    // Moves that leave the start cell set this, and the release reads it.
    m_bTrackMoved = FALSE;
}

// Auto-scrolling follows the pointer where the cell lies outside the frozen part.
void CGXGridCore::PrepareTrackingCapture(ROWCOL nRow, ROWCOL nCol)
{
    // Returning early when capture is already held keeps a second call in one track from
    // restarting auto-scroll.
    if (HasMouseCapture()) return;
    // Scrolling is enabled only on the axes where the cell lies past the frozen part. Example:
    // with FrozenRows() 2 and FrozenCols() 0, cell (1,3) scrolls horizontally only.
    if (m_bAutoScroll) StartAutoScroll(nRow > FrozenRows(), nCol > FrozenCols());
    CaptureMouse();
}

// ---- Cell notifications ----

BOOL CGXGridCore::OnLeftCellClick(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    // Without a select-range implementation, a left click is reported as unhandled.
    return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->OnLeftCellClick(this, nRow, nCol, flags) : FALSE;
}
BOOL CGXGridCore::OnMiddleCellClick(ROWCOL, ROWCOL, UINT) { return FALSE; }
BOOL CGXGridCore::OnRightCellClick(ROWCOL, ROWCOL, UINT) { return FALSE; }
BOOL CGXGridCore::OnLeftCellDoubleClick(ROWCOL nRow, ROWCOL nCol, UINT)
{
    // FALSE here makes OnButtonDblClk replay the double click as an ordinary left press.
    return m_pSortImp ? m_pSortImp->SortOnHeaderClick(this, nRow, nCol) : FALSE;
}
BOOL CGXGridCore::OnMiddleCellDoubleClick(ROWCOL, ROWCOL, UINT) { return FALSE; }
BOOL CGXGridCore::OnRightCellDoubleClick(ROWCOL, ROWCOL, UINT) { return FALSE; }
BOOL CGXGridCore::OnCellButtonClicked(ROWCOL, ROWCOL) { return FALSE; }

void CGXGridCore::MouseOverCell(ROWCOL nRow, ROWCOL nCol)
{
    // Listeners are told on every call; OnMouseEnterCell runs only when the cell changes.
    NotifyGridListeners();
    if (nRow != m_nMouseOverRow || nCol != m_nMouseOverCol) OnMouseEnterCell(nRow, nCol);
    m_nMouseOverRow = nRow;
    m_nMouseOverCol = nCol;
}

void CGXGridCore::OnMouseEnterCell(ROWCOL, ROWCOL) {}

// ---- The button operations on cells ----

// One body for the three buttons: they differ in the control operations and the click
// notification they call.
BOOL CGXGridCore::OnCellMouse(int nButton, ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    CGXControl* pControl = nullptr;
    // The current cell is looked up again on each use, because placing the current cell can change
    // which control is current.
    auto boundControl = [&]() -> CGXControl* {
        pControl = IsCurrentCellAt(nRow, nCol) ? CurrentCellControl() : nullptr;
        return pControl && pControl->IsInitialized() ? pControl : nullptr;
    };

    if (flags & kCellDown) {
        m_bWarningShown = FALSE;
        const BOOL bPlaced =
            PlaceCurrentCell(nRow, nCol, GX_PLACE_UPDATE | ((flags & kCtrlAtStart) ? GX_PLACE_KEEPSELECTION : 0));
        // A warning shown during placement, or a cell past the counts such as row RowCount()+1,
        // ends the press. The caller then cancels instead of capturing.
        if (m_bWarningShown || nRow > RowCount() || nCol > ColCount()) return FALSE;
        if (!bPlaced && !IsCurrentCellAt(nRow, nCol))
            return FALSE;  // a disabled cell: the old one stays, nothing is tracked
        if (CGXControl* p = boundControl()) {
            switch (nButton) {
            case kLeft: p->OnLeftButtonDown(nRow, nCol, flags, point); break;
            case kMiddle: p->OnMiddleButtonDown(nRow, nCol, flags, point); break;
            default: p->OnRightButtonDown(nRow, nCol, flags, point); break;
            }
        }
        // TRUE tells the caller to take capture and keep tracking.
        return TRUE;
    }

    // On release, an initialized control receives the button-up; otherwise the grid's click
    // notification for that button runs.
    if (flags & kCellUp) {
        if (CGXControl* p = boundControl()) {
            switch (nButton) {
            case kLeft: p->OnLeftButtonUp(nRow, nCol, flags, point); break;
            case kMiddle: p->OnMiddleButtonUp(nRow, nCol, flags, point); break;
            default: p->OnRightButtonUp(nRow, nCol, flags, point); break;
            }
        } else {
            switch (nButton) {
            case kLeft: OnLeftCellClick(nRow, nCol, flags); break;
            case kMiddle: OnMiddleCellClick(nRow, nCol, flags); break;
            default: OnRightCellClick(nRow, nCol, flags); break;
            }
        }
        // A release on the current cell without any move scrolls it into view and refreshes its
        // control if a scroll happened. Otherwise, with row or always activation, the current cell
        // goes back to the start cell, and a refusal there returns FALSE.
        if (!m_bTrackMoved && IsCurrentCellAt(nRow, nCol)) {
            if (ScrollToCell(nRow, nCol, GX_UPDATENOW, TRUE))
                if (CGXControl* p = CurrentCellControl()) p->Refresh();
        } else if (m_pParam && m_pParam->TestActivateCellFlags(GX_ACTCELL_ROWS | GX_ACTCELL_ALWAYS)) {
            if (!PlaceCurrentCell(m_nTrackStartRow, m_nTrackStartCol, GX_PLACE_UPDATE)) return FALSE;
        }
        return TRUE;
    }

    if (flags & kCellMove) {
        if (CGXControl* p = boundControl()) p->OnMouseMove(flags, point);
        // Once set, m_bTrackMoved stays TRUE for the rest of the track, even if the pointer comes
        // back to the start cell.
        if (nRow != m_nTrackStartRow || nCol != m_nTrackStartCol) m_bTrackMoved = TRUE;
        return TRUE;
    }
    // Flags with none of the three operation bits do nothing and still report TRUE.
    return TRUE;
}

BOOL CGXGridCore::OnLeftCellMouse(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return OnCellMouse(kLeft, nRow, nCol, flags, point);
}
BOOL CGXGridCore::OnMiddleCellMouse(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return OnCellMouse(kMiddle, nRow, nCol, flags, point);
}
BOOL CGXGridCore::OnRightCellMouse(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return OnCellMouse(kRight, nRow, nCol, flags, point);
}

// ---- Window messages of the mouse ----

// The prologue of every button down: answers whether the press goes on to the hit test.
BOOL CGXGridCore::ButtonDownPrologue(UINT nFlags, UINT nOtherButtons)
{
    // Before initialization, the press is left unhandled.
    if (!m_bInitDone) return FALSE;
    m_bFocusFromGrid = TRUE;
    m_nLastKeyFlags = nFlags;
    // A press while capture is held, or while another button is down, cancels the running
    // operation instead of starting one. FALSE makes callers skip the hit test but still report
    // the message as handled.
    if (HasMouseCapture() || (nFlags & nOtherButtons)) {
        CancelModeToSelf();
        return FALSE;
    }
    if (m_pGridWnd && m_pGridWnd->GetSafeHwnd()) m_pGridWnd->UpdateWindow();
    return TRUE;
}

CPoint CGXGridCore::ClampToDrawingArea(CPoint point)
{
    CRect rect = GetDrawingArea();
    // The area loses m_cyFrame on the right and bottom. The max keeps each clamp's upper bound at
    // or above the lower one, as std::clamp requires, when the area is narrower than the frame.
    // Example: right edge 500 and frame 2 give x in left..498.
    rect.DeflateRect(0, 0, m_cyFrame, m_cyFrame);
    point.x = std::clamp<int>(point.x, rect.left, std::max<int>(rect.left, rect.right));
    point.y = std::clamp<int>(point.y, rect.top, std::max<int>(rect.top, rect.bottom));
    return point;
}

void CGXGridCore::TopLeftOfCovered(ROWCOL& nRow, ROWCOL& nCol)
{
    CGXCellRange covered;
    // Any point inside a covered block maps to its top-left cell. Example: block rows 3-5, cols
    // 2-4, with a hit at (4,3), gives (3,2).
    if (GetCoveredCellsRowCol(nRow, nCol, covered)) {
        nRow = covered.top;
        nCol = covered.left;
    }
}

BOOL CGXGridCore::OnGridLButtonDown(UINT nFlags, CPoint point)
{
    if (!ButtonDownPrologue(nFlags, MK_MBUTTON | MK_RBUTTON)) return TRUE;
    try {
        ROWCOL nRow = 0, nCol = 0;
        int nHit = HitTest(point, &nRow, &nCol);
        // A hit on the selection edge counts as an ordinary cell press.
        if (nHit == GX_SELEDGEHIT) nHit = GX_CELLHIT;
        switch (nHit) {
        case GX_FILLHANDLEHIT:
            StartCellTracking(nRow, nCol, nFlags);
            // Fill starts only with fill flags and an implementation present, but tracking and
            // capture happen either way.
            if (m_pParam && m_pParam->GetFillFlags() && m_pExcelLikeFillImp)
                m_pExcelLikeFillImp->StartFill(this, nFlags, point, nRow, nCol);
            PrepareTrackingCapture(nRow, nCol);
            return TRUE;
        case GX_CELLHIT:
        case GX_HEADERHIT: {
            // The corner header (0,0) skips both the drag-select check and the covered-cell
            // mapping.
            const BOOL bCorner = nRow == 0 && nCol == 0;
            // When the drag-select implementation takes the press, no cell tracking starts.
            if (!bCorner && m_pUserDragSelectRangeImp &&
                m_pUserDragSelectRangeImp->OnDragMouseDown(this, nFlags, point, nRow, nCol))
                return TRUE;
            if (!bCorner) TopLeftOfCovered(nRow, nCol);
            StartCellTracking(nRow, nCol, nFlags);
            m_bWarningShown = FALSE;
            if (m_pUserSelectRangeImp) m_pUserSelectRangeImp->OnStartSelection(this, nRow, nCol, nFlags, point);
            // A selection refused with a warning (a record that cannot be written) ends the click:
            // moving the current cell would be refused again, with the same words.
            if (m_bWarningShown) {
                CancelModeToSelf();
                return TRUE;
            }
            const UINT flags =
                kCellDown | kOnStart | ((nFlags & MK_CONTROL) ? UINT(kCtrlAtStart) : 0u) | KeyFlagsHigh(nFlags);
            // TRUE takes capture and starts auto-scroll; FALSE cancels the press.
            if (OnLeftCellMouse(nRow, nCol, flags, point))
                PrepareTrackingCapture(nRow, nCol);
            else
                CancelModeToSelf();
            return TRUE;
        }
        case GX_VERTLINE:
        case GX_HORZLINE:
        case GX_VERTHIDDEN:
        case GX_HORZHIDDEN:
            // Resizing is handled only when an implementation exists; otherwise the press is
            // reported unhandled.
            return m_pUserResizeCellsImp
                       ? m_pUserResizeCellsImp->OnResizeMouseDown(this, nFlags, point, nHit, nRow, nCol)
                       : FALSE;
        default: return TRUE;
        }
    } catch (...) {
        CancelModeToSelf();
    }
    return TRUE;
}

BOOL CGXGridCore::OnOtherButtonDown(int nButton, UINT nFlags, CPoint point)
{
    // Holding either of the other two buttons cancels instead. Example: a right press while the
    // left button is down.
    const UINT nOthers = nButton == kMiddle ? (MK_LBUTTON | MK_RBUTTON) : (MK_LBUTTON | MK_MBUTTON);
    if (!ButtonDownPrologue(nFlags, nOthers)) return TRUE;
    try {
        ROWCOL nRow = 0, nCol = 0;
        const int nHit = HitTest(point, &nRow, &nCol);
        // Middle and right presses act only on cells and headers, with no fill, resize or
        // covered-cell mapping.
        if (nHit != GX_CELLHIT && nHit != GX_HEADERHIT) return TRUE;
        StartCellTracking(nRow, nCol, nFlags);
        const UINT flags = kCellDown | kOnStart | KeyFlagsHigh(nFlags);
        const BOOL b = nButton == kMiddle ? OnMiddleCellMouse(nRow, nCol, flags, point)
                                          : OnRightCellMouse(nRow, nCol, flags, point);
        // These buttons take capture without auto-scroll.
        if (b)
            CaptureMouse();
        else
            CancelModeToSelf();
    } catch (...) {
        CancelModeToSelf();
    }
    return TRUE;
}

BOOL CGXGridCore::OnGridMButtonDown(UINT nFlags, CPoint point) { return OnOtherButtonDown(kMiddle, nFlags, point); }
BOOL CGXGridCore::OnGridRButtonDown(UINT nFlags, CPoint point) { return OnOtherButtonDown(kRight, nFlags, point); }

// Flags of a tracked move or release from where the pointer is now and was before.
UINT CGXGridCore::TrackPositionFlags(ROWCOL nRow, ROWCOL nCol) const
{
    // Example: start and last (3,2), now (4,2) gives kLeftStart. The next move to (5,2), with last
    // (4,2), gives 0. Back on (3,2) gives kOnStart.
    if (nRow == m_nTrackStartRow && nCol == m_nTrackStartCol) return kOnStart;
    if (m_nTrackLastRow == m_nTrackStartRow && m_nTrackLastCol == m_nTrackStartCol) return kLeftStart;
    return 0;
}

void CGXGridCore::ClampTrackedCell(ROWCOL& nRow, ROWCOL& nCol)
{
    // The min keeps the lower bound from passing the upper one in a grid with no rows past the
    // headers. Example: HeaderRows() 0 and RowCount() 10 turn a hit on row 0 into 1 and a hit on
    // row 12 into 10.
    nRow = std::clamp<ROWCOL>(nRow, std::min<ROWCOL>(HeaderRows() + 1, RowCount()), RowCount());
    nCol = std::clamp<ROWCOL>(nCol, std::min<ROWCOL>(HeaderCols() + 1, ColCount()), ColCount());
}

BOOL CGXGridCore::OnGridMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bInitDone) return FALSE;
    try {
        // Clamping lets a drag outside the window still map to the edge cells.
        point = ClampToDrawingArea(point);
        if (m_pUserDragSelectRangeImp && m_pUserDragSelectRangeImp->OnDragMouseMove(this, point)) return TRUE;
        if (m_nMouseTracking) {
            // A track whose capture was lost ignores moves; release or cancel clears it.
            if (!HasMouseCapture()) return TRUE;
            ROWCOL nRow = 0, nCol = 0;
            HitTest(point, &nRow, &nCol);
            ClampTrackedCell(nRow, nCol);
            const UINT flags = kCellMove | TrackPositionFlags(nRow, nCol) | KeyFlagsHigh(nFlags);
            if (m_nMouseTracking & MK_LBUTTON)
                OnLeftCellMouse(nRow, nCol, flags, point);
            else if (m_nMouseTracking & MK_MBUTTON)
                OnMiddleCellMouse(nRow, nCol, flags, point);
            else
                OnRightCellMouse(nRow, nCol, flags, point);
            // Only a left track drives fill and selection. A fill move that is handled replaces
            // the selection move.
            if (m_nMouseTracking & MK_LBUTTON) {
                const BOOL bFill = m_pParam && m_pParam->GetFillFlags() && m_pExcelLikeFillImp &&
                                   m_pExcelLikeFillImp->MoveFill(this, point, nRow, nCol);
                if (!bFill && m_pUserSelectRangeImp)
                    m_pUserSelectRangeImp->OnMoveSelection(this, nRow, nCol, nFlags, point);
            }
            // The position is stored after the notifications, so the next message's
            // TrackPositionFlags compares with this one.
            m_nTrackLastRow = nRow;
            m_nTrackLastCol = nCol;
            return TRUE;
        }
        // When no track is running, a resize in progress gets the move first.
        if (m_pUserResizeCellsImp && m_pUserResizeCellsImp->OnResizeMouseMove(this, point)) return TRUE;
        ROWCOL nRow = 0, nCol = 0;
        const int nHit = HitTest(point, &nRow, &nCol);
        // A forced cursor overrides per-cell handling, and MouseOverCell is skipped.
        if (nHit == GX_NOHIT || m_nForcedCursorId) {
            SetGridCursor(CursorForPoint(point));
            return TRUE;
        }
        if (nHit == GX_CELLHIT || nHit == GX_HEADERHIT) {
            MouseOverCell(nRow, nCol);
            TopLeftOfCovered(nRow, nCol);
            CGXControl* pControl = ControlOfCell(nRow, nCol);
            // A move the control handles skips the grid's own cursor choice.
            if (pControl && pControl->OnMouseMove(nFlags, point)) return TRUE;
        }
        SetGridCursor(CursorForPoint(point));
    } catch (...) {
        CancelModeToSelf();
    }
    return TRUE;
}

BOOL CGXGridCore::OnButtonUp(int nButton, UINT nFlags, CPoint point)
{
    // A release without capture is not the grid's, so it is reported unhandled.
    if (!HasMouseCapture()) return FALSE;
    try {
        point = ClampToDrawingArea(point);
        if (nButton == kLeft && m_pUserDragSelectRangeImp && m_pUserDragSelectRangeImp->OnDragMouseUp(this, point))
            return TRUE;
        if (m_nMouseTracking) {
            ::ReleaseCapture();
            ROWCOL nRow = 0, nCol = 0;
            HitTest(point, &nRow, &nCol);
            ClampTrackedCell(nRow, nCol);
            // Ending a fill finishes a left track; selection ends only when no fill did.
            const BOOL bFill = nButton == kLeft && m_pExcelLikeFillImp && m_pExcelLikeFillImp->EndFill(this);
            if (!bFill && nButton == kLeft && m_pUserSelectRangeImp)
                m_pUserSelectRangeImp->OnEndSelection(this, nRow, nCol, nFlags, point);
            const UINT flags = kCellUp | TrackPositionFlags(nRow, nCol) | KeyFlagsHigh(nFlags) |
                               ((m_nMouseTrackMode & 0x01) ? UINT(kCtrlAtStart) : 0u);
            // Cleared before the cell notification, so a cancel triggered inside it does not reset
            // the selection or the current cell.
            m_nMouseTracking = 0;
            switch (nButton) {
            case kLeft: OnLeftCellMouse(nRow, nCol, flags, point); break;
            case kMiddle: OnMiddleCellMouse(nRow, nCol, flags, point); break;
            default: OnRightCellMouse(nRow, nCol, flags, point); break;
            }
            return TRUE;
        }
        // With no track running, a left release ends a resize.
        if (nButton == kLeft && m_pUserResizeCellsImp) return m_pUserResizeCellsImp->OnResizeMouseUp(this, point);
    } catch (...) {
        CancelModeToSelf();
    }
    return TRUE;
}

BOOL CGXGridCore::OnGridLButtonUp(UINT nFlags, CPoint point) { return OnButtonUp(kLeft, nFlags, point); }
BOOL CGXGridCore::OnGridMButtonUp(UINT nFlags, CPoint point) { return OnButtonUp(kMiddle, nFlags, point); }
BOOL CGXGridCore::OnGridRButtonUp(UINT nFlags, CPoint point) { return OnButtonUp(kRight, nFlags, point); }

BOOL CGXGridCore::OnButtonDblClk(int nButton, UINT nFlags, CPoint point)
{
    const UINT nOthers = nButton == kLeft     ? (MK_MBUTTON | MK_RBUTTON)
                         : nButton == kMiddle ? (MK_LBUTTON | MK_RBUTTON)
                                              : (MK_LBUTTON | MK_MBUTTON);
    if (!ButtonDownPrologue(nFlags, nOthers)) return TRUE;
    try {
        ROWCOL nRow = 0, nCol = 0;
        const int nHit = HitTest(point, &nRow, &nCol);
        if (nHit == GX_CELLHIT || nHit == GX_HEADERHIT) {
            TopLeftOfCovered(nRow, nCol);
            CGXControl* pControl = IsCurrentCellAt(nRow, nCol) ? CurrentCellControl() : nullptr;
            // A left double click on an initialized control goes to that control without moving
            // the current cell; in every other case the cell is placed first and the control is
            // read again.
            if (nButton != kLeft || !(pControl && pControl->IsInitialized())) PlaceCurrentCell(nRow, nCol);
            pControl = IsCurrentCellAt(nRow, nCol) ? CurrentCellControl() : nullptr;
            BOOL bHandled;
            if (pControl && pControl->IsInitialized()) {
                bHandled = nButton == kLeft     ? pControl->OnLeftButtonDblClk(nRow, nCol, nFlags, point)
                           : nButton == kMiddle ? pControl->OnMiddleButtonDblClk(nRow, nCol, nFlags, point)
                                                : pControl->OnRightButtonDblClk(nRow, nCol, nFlags, point);
            } else {
                bHandled = nButton == kLeft     ? OnLeftCellDoubleClick(nRow, nCol, nFlags)
                           : nButton == kMiddle ? OnMiddleCellDoubleClick(nRow, nCol, nFlags)
                                                : OnRightCellDoubleClick(nRow, nCol, nFlags);
            }
            // An unhandled double click is replayed as an ordinary press of the same button.
            if (!bHandled) {
                switch (nButton) {
                case kLeft: return OnGridLButtonDown(nFlags, point);
                case kMiddle: return OnGridMButtonDown(nFlags, point);
                default: return OnGridRButtonDown(nFlags, point);
                }
            }
            return TRUE;
        }
        // A left double click on a non-cell hit, such as a grid line, goes to the resize
        // implementation.
        if (nButton == kLeft && nHit != GX_NOHIT && m_pUserResizeCellsImp)
            return m_pUserResizeCellsImp->OnResizeDoubleClick(this, nFlags, point, nHit, nRow, nCol);
    } catch (...) {
        CancelModeToSelf();
    }
    return TRUE;
}

BOOL CGXGridCore::OnGridLButtonDblClk(UINT nFlags, CPoint point) { return OnButtonDblClk(kLeft, nFlags, point); }
BOOL CGXGridCore::OnGridMButtonDblClk(UINT nFlags, CPoint point) { return OnButtonDblClk(kMiddle, nFlags, point); }
BOOL CGXGridCore::OnGridRButtonDblClk(UINT nFlags, CPoint point) { return OnButtonDblClk(kRight, nFlags, point); }

void CGXGridCore::OnGridCancelMode()
{
    if (!m_bInitDone) return;
    // Only one of resize, tracking and drag-select is cancelled, checked in that order.
    if (m_bUserResizing && m_pUserResizeCellsImp) {
        m_pUserResizeCellsImp->CancelResize(this);
        m_bUserResizing = FALSE;
    } else if (m_nMouseTracking) {
        if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->CancelFill(this, nullptr);
        // Cancelling a track drops the selection, and with row or always activation it also drops
        // the current cell.
        SetSelection(nullptr, GX_INVALIDATE);
        if (m_pParam && m_pParam->TestActivateCellFlags(GX_ACTCELL_ROWS | GX_ACTCELL_ALWAYS))
            PlaceCurrentCell(GX_INVALID, GX_INVALID, GX_PLACE_DEFAULT);
        m_nMouseTracking = 0;
    } else if (m_pUserDragSelectRangeImp) {
        m_pUserDragSelectRangeImp->CancelDragSelect(this);
    }
    // This cleanup runs whichever operation was cancelled.
    ClearCutPending();
    if (m_nForcedCursorId) ForceCursor(0);
    if (HasMouseCapture()) ::ReleaseCapture();
    if (CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr) pControl->OnCancelMode();
}

int CGXGridCore::OnGridMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    CWnd* pGrid = m_pGridWnd;
    // In a view with the active-view option, a click while focus sits outside the grid or in
    // another frame takes focus. MA_ACTIVATEANDEAT discards the click, so it does not also act on
    // a cell.
    if (m_bIsViewContext && m_bActiveViewOption && nHitTest == HTCLIENT && pGrid && pGrid->GetSafeHwnd()) {
        HWND hFocus = ::GetFocus();
        const HWND hGrid = pGrid->GetSafeHwnd();
        const BOOL bOwns = hFocus && (hFocus == hGrid || ::IsChild(hGrid, hFocus));
        CWnd* pFocus = CWnd::GetFocus();
        const BOOL bOtherFrame = pFocus && pFocus->GetParentFrame() != pGrid->GetParentFrame();
        if (!bOwns || bOtherFrame) {
            // m_bTakingFocus is TRUE while SetFocus runs, so the focus handlers return early
            // instead of activating.
            PvScopedValue taking(m_bTakingFocus, TRUE);
            pGrid->SetFocus();
            return MA_ACTIVATEANDEAT;
        }
    }
    int nResult = MA_ACTIVATE;
    // Otherwise the current cell's control may change the activation answer.
    if (CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr)
        pControl->OnMouseActivate(pDesktopWnd, nHitTest, message, nResult);
    return nResult;
}

// ---- Cursors ----

UINT CGXGridCore::CursorForPoint(CPoint point)
{
    // A forced cursor always wins over the hit test.
    if (m_nForcedCursorId) return m_nForcedCursorId;
    ROWCOL nRow = 0, nCol = 0;
    switch (HitTest(point, &nRow, &nCol)) {
    case GX_VERTLINE: return GX_IDC_HEIGHT_COL;
    case GX_HORZLINE: return GX_IDC_HEIGHT_ROW;
    case GX_SELEDGEHIT: return GX_IDC_SELDRAG;
    case GX_FILLHANDLEHIT: return GX_IDC_FILLHANDLE;
    case GX_VERTHIDDEN: return GX_IDC_HIDDEN_COL;
    case GX_HORZHIDDEN: return GX_IDC_HIDDEN_ROW;
    case GX_HEADERHIT:
        // Over a selected row with row dragging allowed, the default arrow shows; otherwise row
        // selection shows its own cursor. Columns follow the same rule.
        if (nCol == 0 && nRow > 0) {
            if (m_pParam && m_pParam->GetSelection().IntersectsRow(nRow) && m_pParam->IsDragRowsAllowed()) return 0;
            if (m_pParam && m_pParam->TestSelectionFlags(GX_SELROW)) return GX_IDC_SELROW;
        } else if (nRow == 0 && nCol > 0) {
            if (m_pParam && m_pParam->GetSelection().IntersectsCol(nCol) && m_pParam->IsDragColsAllowed()) return 0;
            if (m_pParam && m_pParam->TestSelectionFlags(GX_SELCOL)) return GX_IDC_SELCOL;
        }
        return 0;
    default: return 0;
    }
}

void CGXGridCore::SetGridCursor(UINT nIDCursor)
{
    // The cached id is cleared, so the next nonzero id always loads its cursor.
    if (nIDCursor == 0) {
        m_nCursorId = 0;
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return;
    }
    // The cursor is loaded only when the id changes or no handle is cached.
    if (nIDCursor != m_nCursorId || !m_hGridCursor) {
        HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDCursor));
        if (!h) {
            // Missing cursor resources fall back to the system's.
            LPCTSTR pszSystem = IDC_ARROW;
            switch (nIDCursor) {
            case GX_IDC_HEIGHT_COL: pszSystem = IDC_SIZEWE; break;
            case GX_IDC_HEIGHT_ROW: pszSystem = IDC_SIZENS; break;
            default: break;
            }
            h = ::LoadCursor(nullptr, pszSystem);
        }
        m_hGridCursor = h;
        m_nCursorId = nIDCursor;
    }
    ::SetCursor(m_hGridCursor);
}

void CGXGridCore::ForceCursor(UINT nIDCursor)
{
    m_nForcedCursorId = nIDCursor;
    // Passing 0 clears the force and shows the arrow.
    SetGridCursor(nIDCursor);
}

BOOL CGXGridCore::OnGridSetCursor(CWnd* pWnd, UINT nHitTest, UINT)
{
    // Only the client area of the grid's own window is handled; FALSE leaves other cases to
    // default processing.
    if (nHitTest != HTCLIENT || !m_pGridWnd || pWnd != m_pGridWnd) return FALSE;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_pGridWnd->GetSafeHwnd(), &pt);
    SetGridCursor(CursorForPoint(CPoint(pt.x, pt.y)));
    return TRUE;
}

// ---- Activation and focus ----

void CGXGridCore::Activate(BOOL bActivate)
{
    // Reset first, so every early return reports FALSE.
    m_bLastActivateResult = FALSE;
    if (!bActivate && m_bLockCurrentCell) return;  // the current cell is being left; deactivating now would re-enter it
    // Any mouse operation in progress is cancelled before the cell is activated or deactivated.
    if (m_pGridWnd && m_pGridWnd->GetSafeHwnd()) m_pGridWnd->SendMessage(WM_CANCELMODE);
    if (!m_bInitDone || !m_pParam || m_pParam->IsRedrawLocked()) return;
    BOOL bResult = TRUE;
    // While a popup is active, the current cell is left untouched.
    if (m_bHasCurrentCell && !GXGetLibraryState().m_bPopupActive) {
        CGXControl* pControl = CurrentCellControl();
        if (bActivate) {
            if (pControl) {
                if (m_pParam->GetActivateFlags() & GX_ACTIVATE_ONINIT) pControl->SetActive(TRUE);
                pControl->Refresh();
            }
        } else if (pControl && pControl->IsInitialized()) {
            // A failed leave validation keeps the cell active and reports FALSE.
            if (!ValidateCellChange(m_nCurrentRow, m_nCurrentCol, GX_VALIDATE_LEAVE)) {
                bResult = FALSE;
            } else {
                const BOOL bModified = pControl->IsModified();
                // An unmodified value ends directly; a modified one needs bit 0 of CommitValue
                // set, and then EndEditing must succeed. Only then is the control deactivated,
                // with a recalculation when the value had changed.
                BOOL bEnded = !bModified || (pControl->CommitValue() & 1);
                if (bEnded) bEnded = pControl->EndEditing();
                if (bEnded) {
                    pControl->SetActive(FALSE);
                    pControl->SetModified(FALSE);
                    pControl->Refresh();
                    if (bModified) RecalcAndRefresh(FALSE, nullptr, TRUE);
                }
                bResult = bEnded;
            }
        } else {
            // A control that is not initialized only needs its cell redrawn.
            RedrawCurrentCell(GX_INVALIDATE);
        }
    }
    // Only activation frees the GDI cache and updates the scroll bars; listeners hear only of a
    // successful activation.
    if (bActivate) {
        FreeGdiCache();
        UpdateScrollBars(TRUE, FALSE);
        if (bResult) NotifyGridListeners();
    }
    m_bLastActivateResult = bResult;
}

void CGXGridCore::OnGridSetFocus(CWnd* pOldWnd)
{
    if (m_bTakingFocus) return;
    HWND hGrid = m_pGridWnd ? m_pGridWnd->GetSafeHwnd() : nullptr;
    HWND hOld = pOldWnd ? pOldWnd->GetSafeHwnd() : nullptr;
    // Activation runs only when focus comes from outside the grid and its children, or when either
    // handle is unknown. Example: focus coming back from the grid's own child window does not
    // activate.
    if (!hOld || !hGrid || (hOld != hGrid && !::IsChild(hGrid, hOld))) Activate(TRUE);
    m_hLastFocusWnd = hOld;
    if (m_bWarningShown)
        if (CGXControl* pControl = m_bHasCurrentCell ? CurrentCellControl() : nullptr) pControl->Refresh();
}

void CGXGridCore::OnGridKillFocus(CWnd* pNewWnd)
{
    m_bFocusFromGrid = FALSE;
    if (m_bTakingFocus) return;
    HWND hGrid = m_pGridWnd ? m_pGridWnd->GetSafeHwnd() : nullptr;
    HWND hNew = pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr;
    // Deactivation follows the same rule: moving focus into a child of the grid does not
    // deactivate it.
    if (!hNew || !hGrid || (hNew != hGrid && !::IsChild(hGrid, hNew))) Activate(FALSE);
}

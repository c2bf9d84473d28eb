// The grid window host.

#include "grid/core/gxwnd.h"

#include "grid/core/gxlibdata.h"
#include "grid/core/gxtemplatewnd.h"
#include "platform/base/exceptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/win/win.h"

namespace {

// The class name used both to register and to unregister the window class, so a dialog template
// control with this class name gets a grid window.
constexpr LPCTSTR kGridWndClass = "CGXGridWnd";
// Grown around the window rectangle for the sunken frame: the frame's bottom and right edges
// are a pixel wider than its top and left.
constexpr int kFrameNear = 2;
constexpr int kFrameFar = 3;

using GridWndClass = GXTemplateWndClass<CGXGridWnd>;

}  // namespace

// The same registered string gives the same message id as the common find/replace dialog's
// notifications, so the message map can route them to OnFindReplace.
const UINT gxFindReplaceMsg = ::RegisterWindowMessage("commdlg_FindReplace");

IMPLEMENT_DYNCREATE(CGXGridWnd, CWnd)

CGXGridWnd::CGXGridWnd() : CGXGridCore(nullptr, nullptr, FALSE) { SetGridWnd(this); }

CGXGridWnd::~CGXGridWnd() { GridWndClass::Forget(this); }

size_t CGXGridWnd::GetAutoDeleteCount() { return GridWndClass::Count(); }

void CGXGridWnd::PostNcDestroy()
{
    // Deletes only a window that the template class reports as one it created; a grid the host
    // constructed itself is left for the host to free.
    if (GridWndClass::ReleaseOnNcDestroy(this)) delete this;
}

void GXRegisterGridWndClass(HINSTANCE hInstance) { GridWndClass::Register(hInstance, kGridWndClass); }

// Uses the same class name as the registration, so the two calls must be given the same instance.
void GXUnregisterGridWndClass(HINSTANCE hInstance) { ::UnregisterClass(kGridWndClass, hInstance); }

BEGIN_MESSAGE_MAP(CGXGridWnd, CWnd)
    ON_WM_PAINT()
    PV_WM(WM_ERASEBKGND, _c.result = TRUE; return TRUE;)
    ON_WM_NCPAINT()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
    ON_WM_WININICHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_TIMER()
    PV_WM(WM_CTLCOLOR, {
        HBRUSH h = _p->OnGridCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(_c.wParam)), PV_WND(_c.lParam), _c.nCode);
        _c.result = h ? reinterpret_cast<LRESULT>(h) : _p->Default();
        return TRUE;
    })
    PV_WM(WM_SETCURSOR,
          _c.result = _p->ToCoreOrDefault(_p->OnGridSetCursor(PV_WND(_c.wParam), LOWORD(_c.lParam), HIWORD(_c.lParam)));
          return TRUE;)
    PV_WM(WM_CANCELMODE, _p->OnGridCancelMode(); _c.result = _p->Default(); return TRUE;)
    PV_WM(WM_MOUSEACTIVATE, {
        const int n = _p->OnGridMouseActivate(PV_WND(_c.wParam), LOWORD(_c.lParam), HIWORD(_c.lParam));
        _c.result = n ? n : _p->Default();
        return TRUE;
    })
    GX_GRID_INPUT_ENTRIES()
    PV_WM(WM_LBUTTONDOWN, _p->TakeFocusForClick();
          _c.result = _p->ToCoreOrDefault(_p->OnGridLButtonDown(UINT(_c.wParam), PV_PT(_c.lParam))); return TRUE;)
    PV_WM(WM_MBUTTONDOWN, _p->TakeFocusForClick();
          _c.result = _p->ToCoreOrDefault(_p->OnGridMButtonDown(UINT(_c.wParam), PV_PT(_c.lParam))); return TRUE;)
    PV_WM(WM_RBUTTONDOWN, _p->TakeFocusForClick();
          _c.result = _p->ToCoreOrDefault(_p->OnGridRButtonDown(UINT(_c.wParam), PV_PT(_c.lParam))); return TRUE;)
    ON_MESSAGE(WM_GX_RECORDNAV, OnRecordNav)
    ON_MESSAGE(WM_GX_VALIDATE, OnValidateMsg)
    ON_MESSAGE(WM_GX_QUERYCELL, OnQueryCellMsg)
    ON_MESSAGE(WM_GX_TABNAME, OnTabNameMsg)
    ON_MESSAGE(WM_GX_LOCKREDRAW, OnLockRedrawMsg)
    ON_REGISTERED_MESSAGE(gxFindReplaceMsg, OnFindReplaceMsg)
END_MESSAGE_MAP()

LRESULT CGXGridWnd::ToCoreOrDefault(BOOL bHandled) { return bHandled ? 0 : Default(); }

// Focus is taken only when neither the grid nor one of its children (such as a cell's control)
// holds it, so a click does not pull focus away from an active child.
void CGXGridWnd::TakeFocusForClick()
{
    CWnd* pFocus = GetFocus();
    if (pFocus != this && !IsChild(pFocus)) SetFocus();
}

LRESULT CGXGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A plugin that handles the message supplies the result, and the normal window and map
    // processing is skipped.
    if (OnGridPluginMessage(message, wParam, lParam, result)) return result;
    return CWnd::WindowProc(message, wParam, lParam);
}

CScrollBar* CGXGridWnd::GetScrollBarCtrl(int nBar) const
{
    // A bar the grid core supplies wins; only when it gives none does the window's own lookup run.
    if (CScrollBar* p = CGXGridCore::GetScrollBarCtrl(nBar)) return p;
    return CWnd::GetScrollBarCtrl(nBar);
}

BOOL CGXGridWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The core sees the command first, and the short-circuit keeps the window from also handling a
    // command the core took.
    return OnGridCommand(wParam, lParam) || CWnd::OnCommand(wParam, lParam);
}

BOOL CGXGridWnd::PreTranslateMessage(MSG* pMsg)
{
    // A grid that is hidden or not yet initialized leaves every message to the normal translation.
    if (IsInitialized() && IsWindowVisible() && OnGridPreTranslateMessage(pMsg)) return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

void CGXGridWnd::ShowScrollBar(int nBar, BOOL bShow)
{
    // A bar that a registered parent lends (a tab window's) stands in for one of the window's own.
    for (int n : {SB_HORZ, SB_VERT})
        if (nBar == n || nBar == SB_BOTH) {
            // Only showing skips the window's own bar when a borrowed one exists; hiding always
            // hides the window's own bar.
            if (bShow && GXBorrowedScrollBar(this, n)) continue;
            CWnd::ShowScrollBar(UINT(n), bShow);
        }
}

void CGXGridWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!IsInitialized()) AfxThrowNotSupportedException();  // the host must call Initialize once the window exists
    PrepareDC(&dc);
    OnGridDraw(&dc);
}

void CGXGridWnd::OnNcPaint()
{
    // The default nonclient painting runs first so that it cannot paint over the frame drawn
    // afterwards.
    Default();
    if (m_bDraw3dFrame) GXDrawSunkenFrameOnParent(this);
}

void GXDrawSunkenFrameOnParent(CWnd* pWnd)
{
    CWnd* pParent = pWnd ? pWnd->GetParent() : nullptr;
    // A null window, or one without a parent, gets no frame.
    if (!pParent) return;
    CRect rect;
    pWnd->GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    // For a window at (10,10)-(110,60) in its parent's client area, the frame is drawn over
    // (8,8)-(113,63).
    rect.InflateRect(kFrameNear, kFrameNear, kFrameFar, kFrameFar);
    CClientDC dc(pParent);
    dc.DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
}

void CGXGridWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The grid core is told of the new size only after the base window has handled it.
    OnGridSize(nType, cx, cy);
}

void CGXGridWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    OnGridShowWindow(bShow, nStatus);
}

void CGXGridWnd::OnDestroy()
{
    // The grid's cleanup runs before the base handler, while the window still exists.
    OnGridDestroy();
    CWnd::OnDestroy();
}

void CGXGridWnd::OnWinIniChange(LPCTSTR pszSection)
{
    // The grid reacts to the settings change before the base handler.
    OnGridWinIniChange(pszSection);
    CWnd::OnWinIniChange(pszSection);
}

void CGXGridWnd::OnSysColorChange()
{
    OnGridSysColorChange();
    CWnd::OnSysColorChange();
}

void CGXGridWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The base handler runs first, then the grid core is told of the focus change.
    CWnd::OnSetFocus(pOldWnd);
    OnGridSetFocus(pOldWnd);
}

void CGXGridWnd::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    OnGridKillFocus(pNewWnd);
}

// The base window's codes and the grid's codes are combined, so the dialog sees the keys that
// either one asks for.
UINT CGXGridWnd::OnGetDlgCode() { return CWnd::OnGetDlgCode() | OnGridGetDlgCode(); }

void CGXGridWnd::OnTimer(UINT_PTR nIDEvent)
{
    OnGridTimer(nIDEvent);
    CWnd::OnTimer(nIDEvent);
}

LRESULT CGXGridWnd::OnRecordNav(WPARAM wParam, LPARAM lParam)
{
    // The grid takes focus before it navigates, so the record navigation starts from a focused
    // grid.
    SetFocus();
    return OnGridRecordNav(wParam, lParam);
}

LRESULT CGXGridWnd::OnValidateMsg(WPARAM wParam, LPARAM lParam) { return OnGridValidate(wParam, lParam); }
LRESULT CGXGridWnd::OnQueryCellMsg(WPARAM wParam, LPARAM lParam) { return OnGridQueryCell(wParam, lParam); }

LRESULT CGXGridWnd::OnTabNameMsg(WPARAM wParam, LPARAM lParam)
{
    OnGridTabName(wParam, lParam);
    // Always answers 0, whatever the grid did with the tab name.
    return 0;
}

LRESULT CGXGridWnd::OnLockRedrawMsg(WPARAM wParam, LPARAM lParam)
{
    OnGridLockRedraw(wParam, lParam);
    // Always answers 0, whatever the grid did with the redraw lock.
    return 0;
}

LRESULT CGXGridWnd::OnFindReplaceMsg(WPARAM wParam, LPARAM lParam) { return OnFindReplace(wParam, lParam); }

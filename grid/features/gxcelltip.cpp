/*
 * Shows a popup tip over a grid cell once the mouse has rested on it. OnMouseMove tracks the cell
 * under the pointer (the top-left cell of a covered block) and restarts a delay timer on each
 * change; OnTimer then calls ShowTip, which composes the cell's style and asks the cell's control
 * whether it wants a tip and of which kind. The manager hands out one cached window per kind id,
 * creating it on first use through a factory class; the control fills that window before it is
 * shown. Tip windows forward mouse and key input to the grid, and clicks, typing, navigation keys,
 * scrolling or leaving the client area forget the cell and hide the tip.
 */
#include "grid/features/gxcelltip.h"

#include "grid/core/gxctrl.h"
#include "grid/core/gxdib.h"
#include "platform/gdi/dcguard.h"
#include "platform/win/win.h"

// ---- Tip windows ----

IMPLEMENT_DYNAMIC(CGXCellTipWnd, CWnd)
IMPLEMENT_DYNAMIC(CGXTextCellTipWnd, CGXCellTipWnd)
IMPLEMENT_DYNAMIC(CGXStaticBitmapCellTipWnd, CGXCellTipWnd)

CGXCellTipWnd::~CGXCellTipWnd()
{
    // The window exists only when CreateTipWnd succeeded, so this test covers tips whose creation
    // failed.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CGXCellTipWnd::CreateTipWnd()
{
    // A zero-sized popup owned by the desktop; WS_EX_TOOLWINDOW keeps it off the taskbar, and
    // ShowTip gives it its place and size from m_rectTip.
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(), nullptr);
}

// The platform repaints what the tip covered once it hides, so no screen pixels are kept:
// restoring them would paint stale cells over a grid that changed meanwhile.
void CGXCellTipWnd::ShowTip()
{
    if (!GetSafeHwnd()) return;
    // Topmost so it sits over the grid, and SWP_NOACTIVATE so the grid keeps the focus and the
    // caret.
    SetWindowPos(&wndTopMost, m_rectTip.left, m_rectTip.top, m_rectTip.Width(), m_rectTip.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A window reused for another cell still holds the old picture; invalidating and updating
    // repaints the new content before this returns.
    Invalidate();
    UpdateWindow();
}

void CGXCellTipWnd::HideTip()
{
    // Hiding an already hidden tip is skipped.
    if (GetSafeHwnd() && IsWindowVisible()) ShowWindow(SW_HIDE);
}

LRESULT CGXCellTipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Clicking the tip must not activate it, or the grid would lose focus.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    CWnd* pGridWnd = m_pGrid ? m_pGrid->GetGridWnd() : nullptr;
    const HWND hGrid = pGridWnd ? pGridWnd->GetSafeHwnd() : nullptr;
    // These mouse messages carry client coordinates of the tip in lParam, so they are moved into
    // the grid's space. Example: a click at tip point (5,4) with the tip at screen (300,200) is
    // screen (305,204); with the grid's client origin at screen (100,50) the grid gets (205,154).
    if (hGrid && message >= WM_MOUSEFIRST && message < WM_MOUSEWHEEL) {
        // The same screen point in the grid's client coordinates.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(m_hWnd, &pt);
        ::ScreenToClient(hGrid, &pt);
        // The grid's result is returned as the tip's, so the grid handles the click as if the tip
        // were not there.
        return ::SendMessage(hGrid, message, wParam, MAKELPARAM(pt.x, pt.y));
    }
    // Keys and the wheel go on with lParam unchanged, since the wheel message already holds screen
    // coordinates.
    if (hGrid && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_MOUSEWHEEL))
        return ::SendMessage(hGrid, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CGXTextCellTipWnd, CGXCellTipWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CGXTextCellTipWnd::PrepareText(const CString& sText, const LOGFONT& font, const CRect& rectTip)
{
    // The previous tip's font is freed before the new one is made, as one CFont object is reused
    // for every tip.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    SetWindowText(sText);
    SetTipRect(rectTip);
    // The text rectangle is inset by half the padding on each side: a tip W wide draws text from
    // kPadX / 2 to W - kPadX / 2.
    m_rectText.SetRect(kPadX / 2, kPadY / 2, rectTip.Width() - kPadX / 2, rectTip.Height() - kPadY / 2);
}

// Erasing is skipped because OnPaint fills the whole client area itself.
BOOL CGXTextCellTipWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CGXTextCellTipWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_INFOBK));
    CString sText;
    GetWindowText(sText);
    {
        // Font, background mode and text colour are set through the guard, whose scope closes
        // before the frame is drawn.
        CDCStateGuard guard(&dc);
        if (m_font.GetSafeHandle()) guard.SelectFont(&m_font);
        guard.SetBkMode(TRANSPARENT);
        guard.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
        CRect rectText = m_rectText;
        // DT_NOPREFIX shows '&' literally and DT_NOCLIP lets a text wider than the rectangle still
        // draw in full.
        dc.DrawText(sText, &rectText, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    CBrush black(RGB(0, 0, 0));
    // The black frame is drawn last so the fill does not cover it.
    dc.FrameRect(&client, &black);
}

BEGIN_MESSAGE_MAP(CGXStaticBitmapCellTipWnd, CGXCellTipWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CGXStaticBitmapCellTipWnd::PrepareBitmap(HGLOBAL hDIB, const CRect& rectTip)
{
    // Only the handle is kept; each paint draws from it.
    m_hDIB = hDIB;
    SetTipRect(rectTip);
}

BOOL CGXStaticBitmapCellTipWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CGXStaticBitmapCellTipWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_INFOBK));
    // The picture is stretched or fitted to the whole client area, which was sized from rectTip.
    if (m_hDIB) DrawDIB(dc.GetSafeHdc(), m_hDIB, client, 0, 0);
}

// ---- Factory and manager ----

IMPLEMENT_DYNCREATE(CGXCellTipWndFactory, CObject)

CGXCellTipWnd* CGXCellTipWndFactory::CreateTipWnd(int nTipId)
{
    // The unique_ptr deletes a window whose creation fails; release hands a created one to the
    // caller.
    std::unique_ptr<CGXCellTipWnd> p;
    switch (nTipId) {
    case GX_CELLTIP_TEXT: p = std::make_unique<CGXTextCellTipWnd>(m_pGrid); break;
    case GX_CELLTIP_BITMAP: p = std::make_unique<CGXStaticBitmapCellTipWnd>(m_pGrid); break;
    // Unknown kind ids make no window.
    default: return nullptr;
    }
    if (!p->CreateTipWnd()) return nullptr;
    return p.release();
}

// Without a factory class the default factory is used.
CGXCellTipWndManager::CGXCellTipWndManager(CGXGridCore* pGrid, CRuntimeClass* pFactoryClass)
    : m_pGrid(pGrid), m_pFactoryClass(pFactoryClass ? pFactoryClass : RUNTIME_CLASS(CGXCellTipWndFactory))
{}

CGXCellTipWndManager::~CGXCellTipWndManager() = default;

// Looks up a cached window without creating one.
CGXCellTipWnd* CGXCellTipWndManager::FindTipWnd(int nTipId) const
{
    auto it = m_tips.find(nTipId);
    return it == m_tips.end() ? nullptr : it->second.get();
}

CGXCellTipWnd* CGXCellTipWndManager::GetTipWnd(int nTipId)
{
    if (CGXCellTipWnd* p = FindTipWnd(nTipId)) return p;
    // The factory is made on the first cache miss; if that fails it stays null and each later miss
    // tries again.
    if (!m_pFactory) {
        // A class that is not a tip-window factory makes no tips rather than a wrong object.
        CObject* pObject = m_pFactoryClass->IsDerivedFrom(RUNTIME_CLASS(CGXCellTipWndFactory))
                               ? m_pFactoryClass->CreateObject()
                               : nullptr;
        // The static_cast rests on the IsDerivedFrom test above; CreateObject yields null for a
        // class that cannot be created dynamically.
        m_pFactory.reset(static_cast<CGXCellTipWndFactory*>(pObject));
        if (!m_pFactory) return nullptr;
        m_pFactory->SetGrid(m_pGrid);
    }
    CGXCellTipWnd* p = m_pFactory->CreateTipWnd(nTipId);
    // Only created windows are cached, so a failed kind is attempted again next time.
    if (p) m_tips[nTipId].reset(p);
    return p;
}

// ---- The plug-in ----

BEGIN_MESSAGE_MAP(CGXCellTipPlugin, CGXPluginComponent)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    PV_MOUSE(WM_LBUTTONDOWN, OnButtonDown)
    PV_MOUSE(WM_RBUTTONDOWN, OnButtonDown)
    PV_MOUSE(WM_MBUTTONDOWN, OnButtonDown)
    PV_MOUSE(WM_LBUTTONDBLCLK, OnButtonDown)
    PV_MOUSE(WM_RBUTTONDBLCLK, OnButtonDown)
    PV_MOUSE(WM_MBUTTONDBLCLK, OnButtonDown)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    PV_WM(WM_MOUSEWHEEL, _p->OnContentMoved(); return TRUE;)
    PV_WM(WM_VSCROLL, _p->OnContentMoved(); return TRUE;)
    PV_WM(WM_HSCROLL, _p->OnContentMoved(); return TRUE;)
END_MESSAGE_MAP()

CGXCellTipPlugin::CGXCellTipPlugin(CGXGridCore* pGrid, CRuntimeClass* pFactoryClass, BOOL bHeaderTips, BOOL bEditTips,
                                   UINT nDelay)
    : m_pGrid(pGrid), m_manager(pGrid, pFactoryClass), m_bHeaderTips(bHeaderTips), m_bEditTips(bEditTips),
      m_nDelay(nDelay)
{}

// The timer is killed before the plug-in goes away so no tick reaches a destroyed object.
CGXCellTipPlugin::~CGXCellTipPlugin() { StopTimer(); }

CGXCellTipWnd* CGXCellTipPlugin::GetShownTipWnd() const
{
    // Returns the window of the kind last shown, without creating any.
    return IsTipShown() ? m_manager.FindTipWnd(m_nShownTipId) : nullptr;
}

BOOL CGXCellTipPlugin::NeedsCellTip(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, CGXControl* pControl)
{
    // The default hooks ask the cell's control; a cell with no registered control gets no tip.
    return pControl ? pControl->NeedsCellTip(nRow, nCol, style) : FALSE;
}

int CGXCellTipPlugin::GetTipId(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, CGXControl* pControl)
{
    return pControl ? pControl->GetCellTipKind(nRow, nCol, style) : GX_NO_CELLTIP;
}

void CGXCellTipPlugin::PrepareTipWnd(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, CGXControl* pControl,
                                     CGXCellTipWnd* pTipWnd)
{
    if (pControl) pControl->ShowCellTip(nRow, nCol, style, pTipWnd);
}

void CGXCellTipPlugin::ShowTip()
{
    // Runs only when a cell is being tracked.
    if (!HasCell() || !m_pGrid) return;
    CGXStyle style;
    m_pGrid->ComposeCellStyle(m_nRow, m_nCol, style);
    // A style with no control asks for control id 0.
    CGXControl* pControl = m_pGrid->GetRegisteredControl(style.GetIncludeControl() ? style.GetControl() : 0);
    if (NeedsCellTip(m_nRow, m_nCol, style, pControl)) {
        const int nTipId = GetTipId(m_nRow, m_nCol, style, pControl);
        if (nTipId != GX_NO_CELLTIP) {
            // A kind the factory cannot make shows nothing and leaves m_nShownTipId unchanged.
            if (CGXCellTipWnd* pTip = m_manager.GetTipWnd(nTipId)) {
                PrepareTipWnd(m_nRow, m_nCol, style, pControl, pTip);
                pTip->ShowTip();
                m_nShownTipId = nTipId;
            }
        }
    }
    // The timer runs on even after a tip shows, so OnTimer keeps checking whether the pointer has
    // left the grid window.
    StartTimer();
}

void CGXCellTipPlugin::HideTip()
{
    if (CGXCellTipWnd* pTip = GetShownTipWnd()) pTip->HideTip();
    // The id is cleared even when no window was found, so IsTipShown turns false.
    m_nShownTipId = GX_NO_CELLTIP;
    StopTimer();
}

void CGXCellTipPlugin::StartTimer()
{
    // m_nTimer is set only when SetTimer succeeds; setting the same id again restarts the delay,
    // so each new cell waits the full m_nDelay.
    if (m_hWnd && SetTimer(GX_CELLTIP_TIMER, m_nDelay, nullptr)) m_nTimer = GX_CELLTIP_TIMER;
}

void CGXCellTipPlugin::StopTimer()
{
    // Only a timer this plug-in started is killed.
    if (m_nTimer && m_hWnd) KillTimer(m_nTimer);
    m_nTimer = 0;
}

BOOL CGXCellTipPlugin::IsExcluded(ROWCOL nRow, ROWCOL nCol)
{
    // The current cell with an active editor gets no tip unless edit tips were asked for.
    if (!m_bEditTips && m_pGrid->IsCurrentCellAt(nRow, nCol) && m_pGrid->IsCurrentCellControlActive()) return TRUE;
    // Row 0 and column 0 are the headers.
    if (!m_bHeaderTips && (nRow == 0 || nCol == 0)) return TRUE;
    // Hidden and zero-sized rows or columns have nothing on screen to tip.
    return m_pGrid->IsRowHidden(nRow) || m_pGrid->IsColHidden(nCol) || m_pGrid->RowHeight(nRow) == 0 ||
           m_pGrid->ColWidth(nCol) == 0;
}

void CGXCellTipPlugin::ForgetCell()
{
    // GX_NOCELL makes the next move onto any cell count as a change.
    m_nRow = m_nCol = GX_NOCELL;
    HideTip();
}

void CGXCellTipPlugin::OnMouseMove(UINT nFlags, CPoint point)
{
    constexpr UINT kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    // Moves with a button held (a drag or selection) and negative coordinates are ignored, leaving
    // the tip and tracked cell as they are.
    if (point.x < 0 || point.y < 0 || (nFlags & kAnyButton) || !m_pGrid || !m_pGrid->IsInitialized()) return;
    CRect client;
    GetClientRect(&client);
    // Past the client area the cell is dropped and the tip hidden.
    if (point.x > client.right || point.y > client.bottom) {
        ForgetCell();
        return;
    }
    const ROWCOL vRow = m_pGrid->ViewRowAtY(point.y), vCol = m_pGrid->ViewColAtX(point.x);
    // The point lies beyond the last row or column.
    if (vRow == CGXGridCore::GX_INVALID || vCol == CGXGridCore::GX_INVALID) {
        ForgetCell();
        return;
    }
    ROWCOL nRow = m_pGrid->ViewIndexToRow(vRow), nCol = m_pGrid->ViewIndexToCol(vCol);
    CGXCellRange covered;
    // Any cell of a covered block maps to its top-left cell, so moving inside the block is no
    // change.
    if (m_pGrid->GetCoveredCellsRowCol(nRow, nCol, covered)) {
        nRow = covered.top;
        nCol = covered.left;
    }
    // Staying on the same cell does nothing, so small motions do not restart the delay.
    if (nRow == m_nRow && nCol == m_nCol) return;
    m_nRow = nRow;
    m_nCol = nCol;
    // An excluded cell hides any tip; with no tip shown the delay starts; with a tip up it moves
    // to the new cell at once, without a new wait.
    if (IsExcluded(nRow, nCol)) {
        HideTip();
    } else if (!IsTipShown()) {
        StartTimer();
    } else {
        HideTip();
        ShowTip();
    }
}

void CGXCellTipPlugin::OnTimer(UINT_PTR nIDEvent)
{
    // Ticks of other timers pass on unhandled.
    if (nIDEvent != GX_CELLTIP_TIMER) return;
    m_bHandled = TRUE;
    POINT pt{};
    ::GetCursorPos(&pt);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // The pointer has left the grid window (it may give no mouse move there), so the tip goes.
    if (!client.PtInRect(pt)) {
        ForgetCell();
        return;
    }
    // A tip already up stays as it is; only the first tick after the delay shows one.
    if (!IsTipShown()) ShowTip();
}

// Any click or double-click hides the tip but keeps the tracked cell.
void CGXCellTipPlugin::OnButtonDown(UINT, CPoint) { HideTip(); }

// Typing hides the tip but keeps the tracked cell.
void CGXCellTipPlugin::OnChar(UINT, UINT, UINT) { HideTip(); }

// Navigation keys move what lies under the mouse, as scrolling does.
void CGXCellTipPlugin::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Other keys leave the tip as it is.
    switch (nChar) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_TAB:
    case VK_RETURN: ForgetCell(); break;
    default: break;
    }
}

// The grid scrolls: the cell under the mouse is another one, and the tip would show the wrong text.
void CGXCellTipPlugin::OnContentMoved() { ForgetCell(); }

// ---- Installer ----

void CGXGridCore::InstallCellTipPlugin(CRuntimeClass* pFactoryClass, BOOL bHeaderTips, BOOL bEditTips, UINT nDelay)
{
    if (m_pCellTipPlugin) return;
    auto* p = new CGXCellTipPlugin(this, pFactoryClass, bHeaderTips, bEditTips, nDelay);
    m_pCellTipPlugin = p;
    AddImpToDeleteList(p);
    p->PlugIn(m_pGridWnd);
    // First in the walk: it ends no message but its own timer, and it must see every wheel,
    // scroll and click before another plug-in handles them, or its tip stays over a moved cell.
    m_plugins.insert(m_plugins.begin(), p);
}

// CView: document connection, painting, activation, pane commands, printing and print preview.

#include "platform/ui/view.h"

#include "platform/base/exceptions.h"
#include "platform/gdi/dcguard.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/splitter.h"
#include "platform/ui/winapp.h"

#include <algorithm>
#include <cstdint>

// ---- CPrintInfo ----
CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    // The page range starts as 1 to 0xFFFF, the largest value a WORD page field can hold.
    // OnPrepareDC treats a maximum still at 0xFFFF as an unknown page count and then lets only
    // page 1 print, unless the view sets its own maximum first.
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    // This deletes the printer DC that DoPreparePrinting stored in the dialog. OnFilePrint and the
    // preview detach their CDC from this handle, so the handle is deleted only here; the dialog
    // allocated by the constructor goes next.
    if (m_pPD && m_pPD->m_pd.hDC) {
        ::DeleteDC(m_pPD->m_pd.hDC);
        m_pPD->m_pd.hDC = nullptr;
    }
    delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT n) { m_pPD->m_pd.nMinPage = WORD(n); }
// The value is clamped because nMaxPage is a WORD: SetMaxPage(70000) stores 65535 instead of
// wrapping to 4464.
void CPrintInfo::SetMaxPage(UINT n) { m_pPD->m_pd.nMaxPage = WORD(std::min<UINT>(n, 0xFFFF)); }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
UINT CPrintInfo::GetFromPage() const { return m_pPD->m_pd.nFromPage; }
UINT CPrintInfo::GetToPage() const { return m_pPD->m_pd.nToPage; }

// ---- CView ----
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
    ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
    ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

CView::~CView()
{
    // A view that is still attached to a document takes itself out of the document's view list, so
    // the list keeps no pointer to a destroyed view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) {
        // The static registers the window class once, on the first call, and every later view
        // reuses it. COLOR_WINDOW + 1 is the Win32 way of passing a system colour as a class
        // brush.
        static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
        cs.lpszClass = cls;
    }
    // A border on a view is drawn as a sunken client edge.
    if (cs.style & WS_BORDER) {
        cs.style &= ~WS_BORDER;
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    // WS_CLIPSIBLINGS keeps the view from painting over sibling windows, such as the other panes
    // of a splitter.
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // lpCreateParams carries the CCreateContext only when the creator supplied one. A view created
    // without a context keeps m_pDocument null, and OnCmdMsg then skips routing to a document.
    CCreateContext* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* f = GetParentFrame();
    // The frame's active view is cleared before the window goes, so the frame never holds a
    // pointer to a destroyed view.
    if (f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// The view deletes itself once its window is gone. Views must therefore be heap-allocated, and no
// owner may delete them.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint()
{
    CPaintDC dc(this);
    // OnPrepareDC runs before OnDraw so that a mapping mode set by a derived view applies to the
    // paint. pInfo is null here, so the printing branch of OnPrepareDC is skipped.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int r = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A "no activate" answer from the base class is returned unchanged, and the active view stays
    // as it was.
    if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
    if (CFrameWnd* f = GetParentFrame()) {
        // A click on an inactive view makes it the frame's active view. A click on the view that
        // is already active only brings the focus back.
        if (f->GetActiveView() != this)
            f->SetActiveView(this);
        else {
            // A click in one of the view's own children (an in-place editor) leaves the focus there.
            HWND focus = ::GetFocus();
            if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
        }
    }
    return r;
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// OnUpdate receives a null sender, which is never this, so the first update invalidates the whole
// view once its window exists.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    // The view that caused a change skips its own repaint. A view whose window has not been
    // created yet is not invalidated.
    if (pSender != this && m_hWnd) Invalidate(TRUE);
}
void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Printing stops after the last page when the page count is known.
    if (pInfo && pDC && pDC->IsPrinting() && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    // Only the view that is being activated reacts here; a deactivation does nothing.
    if (bActivate && pActivateView == this && m_hWnd) {
        CFrameWnd* f = GetParentFrame();
        HWND active = ::GetActiveWindow();
        // Take the focus only in the active top-level window: no stealing from dialogs.
        if (!f || !active || active == f->GetTopLevelParent()->m_hWnd) SetFocus();
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Commands go to the view's own message map first, then to its document. FALSE means neither
    // handled the command, and the caller's routing continues.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CSplitterWnd* CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState)
{
    // Only the immediate parent is checked, and only when it has a permanent CWnd object that is a
    // CSplitterWnd. A view nested deeper inside a splitter gets null.
    if (!pWnd || !pWnd->m_hWnd) return nullptr;
    CWnd* p = CWnd::FromHandlePermanent(::GetParent(pWnd->m_hWnd));
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return nullptr;
    (void)bAnyState;
    return static_cast<CSplitterWnd*>(p);
}

BOOL CView::OnNextPaneCmd(UINT nID)
{
    CSplitterWnd* s = GetParentSplitter(this, FALSE);
    // ID_NEXT_PANE and ID_PREV_PANE share this handler, and the id picks the direction. Returning
    // FALSE when there is no splitter or no pane to move to lets the ON_COMMAND_EX routing try
    // other handlers.
    if (!s || !s->CanActivateNext(nID == ID_PREV_PANE)) return FALSE;
    s->ActivateNext(nID == ID_PREV_PANE);
    return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI)
{
    CSplitterWnd* s = GetParentSplitter(this, FALSE);
    // The menu item is disabled when there is no parent splitter or when the splitter reports no
    // pane to move to.
    pCmdUI->Enable(s && s->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
}

// ---- Printing ----
BOOL CView::CanCloseFrame(CFrameWnd*) { return TRUE; }

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo) return FALSE;
    CPrintDialog* pd = pInfo->m_pPD;
    // The top-level window becomes the dialog's parent, so the dialog is modal to it.
    pd->m_pParentWnd = GetTopLevelParent();
    // Preview and direct printing use the default printer without showing the dialog. If
    // GetDefaults fails, for example when no printer is set up, preparation fails.
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (!pd->GetDefaults()) return FALSE;
    } else if (pd->DoModal() != IDOK) {
        return FALSE;
    }
    // When the user chooses "All", the range becomes the view's whole range; with min 1 and max 12
    // it becomes pages 1 to 12.
    if (pd->PrintAll()) {
        pd->m_pd.nFromPage = WORD(pInfo->GetMinPage());
        pd->m_pd.nToPage = WORD(pInfo->GetMaxPage());
    }
    // A printer DC is created only if the dialog did not return one. The result is TRUE only when
    // a DC exists, and CPrintInfo's destructor deletes that DC later.
    if (!pd->m_pd.hDC) pd->m_pd.hDC = pd->CreatePrinterDC();
    return pd->m_pd.hDC != nullptr;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
// By default a printed page is drawn by the same OnDraw that paints the screen.
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
// Ending a preview is treated as ending printing, so one override cleans up after both.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CView*) { OnEndPrinting(pDC, pInfo); }

void CView::OnFilePrint()
{
    CPrintInfo info;
    const MSG* cur = GetCurrentMessage();
    // ID_FILE_PRINT_DIRECT is the command that ProcessShellCommand sends for command-line
    // printing; it skips the dialog.
    if (cur && cur->message == WM_COMMAND && LOWORD(cur->wParam) == ID_FILE_PRINT_DIRECT) info.m_bDirect = TRUE;
    if (!OnPreparePrinting(&info) || !info.m_pPD->m_pd.hDC) return;
    CDC dc;
    // The CDC borrows the printer handle and is detached at 315, so the handle is deleted only by
    // CPrintInfo's destructor.
    dc.Attach(info.m_pPD->m_pd.hDC);
    CString title = m_pDocument ? m_pDocument->GetTitle() : CString(AfxGetAppName());
    OnBeginPrinting(&dc, &info);
    // StartDoc returns a job id greater than 0 on success. On failure ok stays false, no page is
    // printed, and the job is aborted.
    bool ok = dc.StartDoc(title) > 0;
    // The first page is never below the minimum: from 0 with min 1 starts at page 1.
    UINT from = std::max<UINT>(info.GetFromPage(), info.GetMinPage());
    // A view may learn its page count only while it prints: the last page is read each time.
    auto lastPage = [&info] { return std::min<UINT>(info.GetToPage(), info.GetMaxPage()); };
    // lastPage is re-evaluated on every pass. With to = 0xFFFF and max = 3 the loop ends after
    // page 3, even if the view lowered the maximum in an earlier OnPrint.
    for (info.m_nCurPage = from; ok && info.m_nCurPage <= lastPage(); ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        // OnPrepareDC can end the job before the page is started, as the unknown-count rule does
        // on page 2.
        if (!info.m_bContinuePrinting) break;
        // The drawing area is reset to the whole printable area in device pixels for each page, so
        // a change a view made on one page does not carry over to the next.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        if (dc.StartPage() <= 0) {
            ok = false;
            break;
        }
        {
            // The guard is scoped to OnPrint, so it is destroyed before EndPage.
            CDCClipGuard state(&dc);
            OnPrint(&dc, &info);
        }
        if (dc.EndPage() <= 0) ok = false;
        // A view can clear m_bContinuePrinting inside OnPrint to stop after the current page,
        // which has still been ended properly.
        if (!info.m_bContinuePrinting) break;
    }
    // EndDoc runs only when every started page ended without error; otherwise AbortDoc discards
    // the job.
    if (ok)
        dc.EndDoc();
    else
        dc.AbortDoc();
    // OnEndPrinting runs on failure as well, so every path past preparation pairs it with
    // OnBeginPrinting.
    OnEndPrinting(&dc, &info);
    dc.Detach();
    if (!ok) AfxMessageBox("Failed to print the document.", MB_ICONEXCLAMATION);
}

// ---- Print preview ----
namespace {
// A top-level window that shows one page at a time, drawn by the view's printing code into a
// page-sized image, with buttons to page, print and close.
class CPreviewWnd : public CWnd {
public:
    CView* m_pView = nullptr;
    // m_info owns the print dialog and the printer DC for the whole preview; both are freed when
    // PostNcDestroy deletes this object.
    CPrintInfo m_info;
    // m_dcPrinter serves as the attribute DC while a page is drawn, so the view's device queries
    // see the printer.
    CDC m_dcPrinter;
    // m_nPage is the page currently shown. It stays between the minimum page and LastPage.
    UINT m_nPage = 1;
    // m_sizePrinter is the printer's printable area in pixels, the HORZRES and VERTRES values read
    // in OnFilePrintPreview.
    CSize m_sizePrinter;
    CRect m_rcButtons[4];
    HWND m_hOldMain = nullptr;

    void Layout()
    {
        const char* labels[4] = {"&Print...", "&Next Page", "Pre&v Page", "&Close"};
        (void)labels;
        // The buttons are 80 pixels wide at an 86-pixel pitch starting at x 6; the third spans x
        // 178 to 258 and y 4 to 26, inside the 30-pixel strip painted in WM_PAINT.
        for (int i = 0; i < 4; ++i) m_rcButtons[i] = CRect(6 + i * 86, 4, 6 + i * 86 + 80, 26);
    }
    // The maximum page is capped at 9999 and never goes below the minimum: an unknown maximum of
    // 0xFFFF gives 9999, and min 5 with max 3 gives 5.
    UINT LastPage() const { return std::max<UINT>(m_info.GetMinPage(), std::min<UINT>(m_info.GetMaxPage(), 9999)); }

    void DrawPage(CDC* pDC, const CRect& area)
    {
        // Nothing is drawn until the printer size is known and positive; this also avoids dividing
        // by zero below.
        if (m_sizePrinter.cx <= 0 || m_sizePrinter.cy <= 0) return;
        // The page fits the area, keeping its proportions.
        double sx = double(area.Width() - 20) / m_sizePrinter.cx, sy = double(area.Height() - 20) / m_sizePrinter.cy;
        // A 20-pixel margin is kept. With a 4800x6600 printer and a 1000x700 area, sx is 0.204 and
        // sy is 0.103, so s is 0.103 and the page is 494x680. The 0.01 floor keeps a page visible
        // in a window that is tiny or smaller than the margin.
        double s = std::max(0.01, std::min(sx, sy));
        int w = int(m_sizePrinter.cx * s), h = int(m_sizePrinter.cy * s);
        // The page rectangle is centred in the area, and its right and bottom edges are set from w
        // and h.
        CRect page(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, 0, 0);
        page.right = page.left + w;
        page.bottom = page.top + h;
        // The shadow is drawn first, offset by 3 pixels, so the white page covers all of it except
        // a strip along the right and bottom edges.
        pDC->FillSolidRect(page.left + 3, page.top + 3, w, h, RGB(64, 64, 64));
        pDC->FillSolidRect(&page, RGB(255, 255, 255));
        pDC->FrameRect(&page, CBrush::FromHandle(reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
        // The screen DC state is saved so that the clip to the page rectangle is undone at 388.
        int saved = pDC->SaveDC();
        pDC->IntersectClipRect(&page);
        m_info.m_nCurPage = m_nPage;
        m_info.m_bContinuePrinting = TRUE;
        // The view is told the page number and a drawing area in printer pixels, the same values
        // real printing gives it.
        m_info.m_rectDraw.SetRect(0, 0, m_sizePrinter.cx, m_sizePrinter.cy);
        // Draws on the screen but answers device questions as the printer does, so that a
        // view that scales to the printer's resolution scales the same here.
        CDC dc;
        // The local CDC borrows the screen DC for output and the printer DC for attributes. Both
        // are nulled at 385 and 386, so the CDC no longer refers to them when it is destroyed.
        dc.m_hDC = pDC->m_hDC;
        dc.m_hAttribDC = m_dcPrinter.m_hDC;
        dc.m_bPrinting = TRUE;
        // The printer DC is saved because OnPrepareDC may change its mapping. It is restored at
        // 387, so every page starts from the same state.
        const int savedPrinter = m_dcPrinter.SaveDC();
        m_pView->OnPrepareDC(&dc, &m_info);
        const int mode = dc.GetMapMode();
        // The view's own scaling is kept and multiplied by w over the printer width. If the view
        // maps 100 logical units to 4800 printer pixels on a page shown 494 wide, the extents
        // become 480000 and 2371200, which gives 4.94 screen pixels per unit. The viewport origin
        // is scaled in the same way and offset to the page corner.
        if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
            // The view's mapping reaches printer pixels; the page shows them at w / width.
            const CSize we = dc.GetWindowExt(), ve = dc.GetViewportExt();
            const CPoint vo = dc.GetViewportOrg();
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(we.cx * m_sizePrinter.cx, we.cy * m_sizePrinter.cy);
            dc.SetViewportExt(ve.cx * w, ve.cy * h);
            dc.SetViewportOrg(page.left + MulDiv(vo.x, w, m_sizePrinter.cx),
                              page.top + MulDiv(vo.y, h, m_sizePrinter.cy));
        } else {
            // In every other mode the whole printer page maps onto the page rectangle, so printer
            // pixel (4800, 6600) lands on its bottom-right corner.
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowOrg(0, 0);
            dc.SetWindowExt(m_sizePrinter.cx, m_sizePrinter.cy);
            dc.SetViewportOrg(page.left, page.top);
            dc.SetViewportExt(w, h);
        }
        // OnPrepareDC may have cleared the continue flag, for example for a page past an unknown
        // count; the page is then left blank.
        if (m_info.m_bContinuePrinting) m_pView->OnPrint(&dc, &m_info);
        dc.m_hDC = nullptr;
        dc.m_hAttribDC = nullptr;
        m_dcPrinter.RestoreDC(savedPrinter);
        pDC->RestoreDC(saved);
    }

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_PAINT: {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            // The workspace colour fills the whole client area, and the top 30 pixels are then
            // painted as the button strip.
            dc.FillSolidRect(&rc, GetSysColor(COLOR_APPWORKSPACE));
            dc.FillSolidRect(0, 0, rc.Width(), 30, GetSysColor(COLOR_BTNFACE));
            CDCStateGuard guard(&dc);
            guard.SelectFont(CFont::FromHandle(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
            dc.SetBkMode(TRANSPARENT);
            const char* labels[4] = {"&Print...", "&Next Page", "Pre&v Page", "&Close"};
            for (int i = 0; i < 4; ++i) {
                // Next is greyed on the last page and Prev on the first, while Print and Close are
                // always enabled. This only affects drawing; Command checks the bounds itself.
                bool enabled = !((i == 1 && m_nPage >= LastPage()) || (i == 2 && m_nPage <= m_info.GetMinPage()));
                dc.Draw3dRect(&m_rcButtons[i], GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
                dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                dc.DrawText(labels[i], -1, &m_rcButtons[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            CString page;
            page.Format("Page %u", m_nPage);
            // The page label begins just after the fourth button, at x 350.
            CRect tr(6 + 4 * 86, 4, rc.right - 6, 26);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(page, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            guard.Restore();
            DrawPage(&dc, CRect(0, 30, rc.right, rc.bottom));
            return 0;
        }
        // Returning 1 claims the erase, so the fills in WM_PAINT do all the drawing.
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN: {
            CPoint pt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            // A click inside a button rectangle runs that button's command. The rectangles do not
            // overlap, so a click runs at most one command.
            for (int i = 0; i < 4; ++i)
                if (m_rcButtons[i].PtInRect(pt)) Command(i);
            return 0;
        }
        case WM_KEYDOWN:
            if (wp == VK_NEXT || wp == VK_RIGHT)
                Command(1);
            else if (wp == VK_PRIOR || wp == VK_LEFT)
                Command(2);
            else if (wp == VK_ESCAPE)
                Command(3);
            return 0;
        case WM_CHAR: {
            // The letters match the underlined mnemonics in the labels, ignoring case.
            int c = std::tolower(int(wp));
            if (c == 'p')
                Command(0);
            else if (c == 'n')
                Command(1);
            else if (c == 'v')
                Command(2);
            else if (c == 'c')
                Command(3);
            return 0;
        }
        // Closing the window goes through DestroyWindow, so the clean-up in PostNcDestroy runs.
        case WM_CLOSE: Command(3); return 0;
        default: return CWnd::WindowProc(msg, wp, lp);
        }
    }

    void Command(int i)
    {
        switch (i) {
        case 0: {
            // The view pointer is copied before DestroyWindow because PostNcDestroy deletes this
            // object, after which no member may be read. Printing then starts again with a fresh
            // CPrintInfo and dialog.
            CView* v = m_pView;
            DestroyWindow();
            if (v && v->m_hWnd) v->OnFilePrint();
            return;
        }
        case 1:
            if (m_nPage < LastPage()) {
                ++m_nPage;
                Invalidate();
            }
            return;
        case 2:
            if (m_nPage > m_info.GetMinPage()) {
                --m_nPage;
                Invalidate();
            }
            return;
        // Close, and any index other than 0 to 2, destroys the window.
        default: DestroyWindow(); return;
        }
    }

    void PostNcDestroy() override
    {
        // The view is told that the preview ended. By default this calls OnEndPrinting, pairing
        // with the OnBeginPrinting call in OnFilePrintPreview.
        if (m_pView && m_pView->m_hWnd) m_pView->OnEndPrintPreview(&m_dcPrinter, &m_info, CPoint(0, 0), m_pView);
        // The printer DC is detached from m_dcPrinter, so only m_info's destructor, run by the
        // delete below, deletes it.
        if (m_dcPrinter.m_hDC) {
            m_dcPrinter.Detach();
            m_info.m_pPD->m_pd.hDC = m_info.m_pPD->m_pd.hDC;  // CPrintInfo deletes it
        }
        // The top-level window disabled in OnFilePrintPreview is enabled again and activated.
        if (CWnd* top = m_pView && m_pView->m_hWnd ? m_pView->GetTopLevelParent() : nullptr) {
            top->EnableWindow(TRUE);
            top->SetActiveWindow();
        }
        // delete this comes last; the object was created with new in OnFilePrintPreview.
        delete this;
    }
};
}  // namespace

void CView::OnFilePrintPreview()
{
    auto* w = new CPreviewWnd;
    w->m_pView = this;
    w->m_info.m_bPreview = TRUE;
    // If preparation fails, the window object is deleted, and its CPrintInfo destructor deletes
    // any DC that was already created.
    if (!OnPreparePrinting(&w->m_info) || !w->m_info.m_pPD->m_pd.hDC) {
        delete w;
        return;
    }
    w->m_dcPrinter.Attach(w->m_info.m_pPD->m_pd.hDC);
    w->m_sizePrinter = CSize(w->m_dcPrinter.GetDeviceCaps(HORZRES), w->m_dcPrinter.GetDeviceCaps(VERTRES));
    OnBeginPrinting(&w->m_dcPrinter, &w->m_info);
    // The view may have chosen the first page to show.
    w->m_nPage = std::max<UINT>({1, w->m_info.GetMinPage(), std::min<UINT>(w->m_info.m_nCurPage, w->LastPage())});
    w->Layout();
    CWnd* top = GetTopLevelParent();
    CRect rc;
    if (top)
        top->GetWindowRect(&rc);
    else
        rc.SetRect(0, 0, 800, 600);
    // The class is registered once with no background brush; WM_ERASEBKGND returns 1 anyway.
    static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    CString title = CString(AfxGetAppName()) + " - Print Preview";
    if (!w->CreateEx(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, rc.left, rc.top, rc.Width(), rc.Height(),
                     top ? top->m_hWnd : nullptr, nullptr)) {
        // The DC is detached before the delete, so only the CPrintInfo destructor deletes it.
        w->m_dcPrinter.Detach();
        delete w;
        return;
    }
    // Disabling the owner makes the preview behave as modal; PostNcDestroy enables the owner
    // again.
    if (top) top->EnableWindow(FALSE);
    w->SetActiveWindow();
}

// Default message processing, and the scroll-bar control class.

#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"

#include <algorithm>
#include <cstring>

namespace pvwin {
// Called from the scroll-bar control's WM_PAINT with the DC that BeginPaint returned.
void PaintScrollBarControl(HWND h, HDC hdc);
}

using namespace pvwin;

// Maps a hit-test code to a system cursor: opposite edges share a two-headed arrow, and anything
// that is not a sizing edge, such as caption or client, gets the plain arrow.
static LPCTSTR cursorForHit(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTGROWBOX: return IDC_SIZENESW;
    default: return IDC_ARROW;
    }
}

// Runs the modal loop of a frame drag: every mouse move goes to move (with the pointer's screen
// position) until the button is released or the capture lost; other input is dispatched.
template <class Move> static void trackDrag(HWND h, Move move)
{
    // Capture makes mouse moves outside the window still arrive. The loop ends when the window is
    // destroyed or another window takes the capture, for example after WM_CANCELMODE releases it.
    SetCapture(h);
    for (;;) {
        if (!IsWindow(h) || GetCapture() != h) break;
        MSG m;
        // A null window filter takes messages for every window of the thread. WaitMessage blocks
        // until new input arrives, so the loop does not spin.
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        // WM_QUIT is posted again so the outer message loop still sees it and exits.
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP) break;
        if (m.message == WM_MOUSEMOVE) {
            move(m.pt);
            continue;
        }
        // Other mouse messages are dropped during the drag, so clicks never reach other windows.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The capture is released only if it is still ours, which leaves alone a capture another
    // window has taken.
    if (GetCapture() == h) ReleaseCapture();
}

// Moves a top-level window while its caption is dragged.
static void dragCaption(HWND h, POINT start)
{
    // Each move places the window at its starting corner plus the total pointer offset, so
    // rounding never accumulates. For example, r0.left=100, start.x=50 and pt.x=70 give x=120.
    RECT r0;
    GetWindowRect(h, &r0);
    trackDrag(h, [&](POINT pt) {
        SetWindowPos(h, nullptr, r0.left + pt.x - start.x, r0.top + pt.y - start.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

// Resizes a top-level window while one of its sizing borders is dragged.
static void dragBorder(HWND h, LRESULT hit, POINT start)
{
    RECT r0;
    GetWindowRect(h, &r0);
    // The hit code picks which edges follow the pointer. A corner sets two flags, and HTGROWBOX
    // acts as the bottom-right corner.
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    // Limits start from system metrics, and the window may change them in its WM_GETMINMAXINFO
    // handler.
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // Clamped to at least 1, so the rectangle never gets zero or negative width or height.
    const int minW = std::max<int>(1, mmi.ptMinTrackSize.x), minH = std::max<int>(1, mmi.ptMinTrackSize.y);
    trackDrag(h, [&](POINT pt) {
        int dx = pt.x - start.x, dy = pt.y - start.y;
        RECT r = r0;
        // The moving edge stops minW short of the fixed one. For example, with r0.left=100,
        // r0.right=400, minW=150 and dx=200, left=min(300,250)=250, leaving a width of 150.
        if (left) r.left = std::min<LONG>(r0.left + dx, r0.right - minW);
        if (right) r.right = std::max<LONG>(r0.right + dx, r0.left + minW);
        if (top) r.top = std::min<LONG>(r0.top + dy, r0.bottom - minH);
        if (bottom) r.bottom = std::max<LONG>(r0.bottom + dy, r0.top + minH);
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

// ---- The default answers, one function per message ----

namespace {

// One message on its way through the default procedure. w is the window's record when the
// message arrived: a handler that sends a message re-reads it (the window may be gone).
struct DefCall {
    HWND h;
    // The record as it was when the message arrived; handlers that send messages must call W(h)
    // again before touching it.
    Wnd* w;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    // GET_X_LPARAM sign-extends the low word, so positions left of or above the origin come out
    // negative.
    POINT point() const { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }
    // Both the WS_CHILD style and a parent are needed; a WS_CHILD window without a parent forwards
    // nothing.
    bool isChild() const { return (w->style & WS_CHILD) && w->parent; }
};

// Answering TRUE lets window creation go on.
LRESULT defTrue(const DefCall&) { return TRUE; }

LRESULT defNcCalcSize(const DefCall& c)
{
    RECT* r = reinterpret_cast<RECT*>(c.lp);
    // A null rectangle is left alone and answered 0.
    if (!r) return 0;
    // A throwaway record with the real styles and parent but the proposed rectangle, so
    // NcCalcRects leaves the window's own record untouched.
    Wnd probe = Wnd();
    probe.style = c.w->style;
    probe.exStyle = c.w->exStyle;
    probe.parent = c.w->parent;
    probe.rc = *r;
    RECT client;
    NcCalcRects(&probe, &client);
    *r = RECT{r->left + client.left, r->top + client.top, r->left + client.right, r->top + client.bottom};
    return 0;
}

LRESULT defNcHitTest(const DefCall& c) { return DefNcHitTest(c.h, c.point()); }

LRESULT defNcPaint(const DefCall& c)
{
    DefNcPaint(c.h);
    return 0;
}

LRESULT defNcActivate(const DefCall& c)
{
    // Only a full caption (every WS_CAPTION bit set) has its frame redrawn; TRUE lets the
    // activation change proceed.
    if ((c.w->style & WS_CAPTION) == WS_CAPTION) MarkFrameDirty(c.h);
    return TRUE;
}

LRESULT defEraseBkgnd(const DefCall& c)
{
    // Without a class brush nothing is drawn, and 0 reports the background as not erased.
    if (!c.w->wc.hbrBackground) return 0;
    DefEraseBackground(c.h, reinterpret_cast<HDC>(c.wp));
    return 1;
}

LRESULT defPaint(const DefCall& c)
{
    PAINTSTRUCT ps;
    // Beginning and ending the paint with nothing drawn validates the update region; without it
    // WM_PAINT would keep arriving.
    BeginPaint(c.h, &ps);
    EndPaint(c.h, &ps);
    return 0;
}

LRESULT defSetText(const DefCall& c)
{
    // A null lp clears the text. Only top-level windows notify the backend.
    c.w->text = c.lp ? reinterpret_cast<LPCTSTR>(c.lp) : "";
    if ((c.w->style & WS_CAPTION) == WS_CAPTION) MarkFrameDirty(c.h);
    if (IsTopLevel(c.w)) CurrentBackend().windowChanged(c.h);
    return TRUE;
}

LRESULT defGetText(const DefCall& c)
{
    char* buf = reinterpret_cast<char*>(c.lp);
    int n = int(c.wp);
    if (!buf || n <= 0) return 0;
    // At most n-1 characters are copied, to leave room for the terminator; the count returned
    // excludes it. For example, text "Hello" with n=4 copies "Hel" and returns 3.
    int len = std::min<int>(int(c.w->text.size()), n - 1);
    memcpy(buf, c.w->text.data(), size_t(len));
    buf[len] = 0;
    return len;
}

LRESULT defGetTextLength(const DefCall& c) { return LRESULT(c.w->text.size()); }

// Kept for whoever asks; the window's frame draws no icon.
LRESULT defIcon(const DefCall& c)
{
    // Each icon is kept as a window property. Any wp other than ICON_BIG uses the small slot;
    // WM_SETICON stores lp and returns the previous handle, WM_GETICON returns the current one.
    LPCTSTR slot = c.wp == ICON_BIG ? "PvIconBig" : "PvIconSmall";
    HANDLE old = GetProp(c.h, slot);
    if (c.msg == WM_SETICON) SetProp(c.h, slot, reinterpret_cast<HANDLE>(c.lp));
    return reinterpret_cast<LRESULT>(old);
}

LRESULT defClose(const DefCall& c)
{
    // A window procedure that handles WM_CLOSE itself can keep the window alive by not passing it
    // here.
    DestroyWindow(c.h);
    return 0;
}

LRESULT defSysCommand(const DefCall& c)
{
    // The low four bits of the command are masked off before matching. Unmatched commands are
    // ignored, and SC_MINIMIZE also needs CanMinimize.
    switch (c.wp & 0xFFF0) {
    case SC_CLOSE: Send(c.h, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE:
        if (CanMinimize(c.w)) ShowWindow(c.h, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE: ShowWindow(c.h, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(c.h, SW_RESTORE); break;
    default: break;
    }
    return 0;
}

LRESULT defWindowPosChanged(const DefCall& c)
{
    const WINDOWPOS* p = reinterpret_cast<const WINDOWPOS*>(c.lp);
    if (!p) return 0;
    Wnd* w = c.w;
    // WM_SIZE carries the client width and height, with the size type taken from the window's
    // minimized and maximized flags.
    if (!(p->flags & SWP_NOSIZE)) {
        UINT type = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Send(c.h, WM_SIZE, type,
             MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    }
    // The record is re-read because a WM_SIZE handler may have destroyed the window; then no
    // WM_MOVE is sent. WM_MOVE carries the client origin, the window corner plus the client
    // offset.
    if ((w = W(c.h)) && !(p->flags & SWP_NOMOVE))
        Send(c.h, WM_MOVE, 0, MAKELPARAM(w->rc.left + w->rcClient.left, w->rc.top + w->rcClient.top));
    return 0;
}

LRESULT defSetCursor(const DefCall& c)
{
    // A child lets its parent decide first; a TRUE from the parent ends the search.
    if (c.isChild() && Send(c.w->parent, WM_SETCURSOR, c.wp, c.lp)) return TRUE;
    // wp names the window under the cursor; a parent acts only for itself, so it never overrides
    // its child's cursor.
    if (reinterpret_cast<HWND>(c.wp) != c.h) return FALSE;
    // Read as a signed short so negative hit codes stay negative.
    short hit = short(LOWORD(c.lp));
    Wnd* w = W(c.h);
    if (!w) return FALSE;
    if (hit == HTCLIENT) {
        // Without a class cursor FALSE is returned and the cursor is left as it was.
        if (!w->wc.hCursor) return FALSE;
        SetCursor(w->wc.hCursor);
        return TRUE;
    }
    SetCursor(LoadCursor(nullptr, cursorForHit(hit)));
    return TRUE;
}

LRESULT defMouseActivate(const DefCall& c)
{
    if (c.isChild()) {
        // A nonzero answer from the parent wins; otherwise the window activates.
        LRESULT r = Send(c.w->parent, WM_MOUSEACTIVATE, c.wp, c.lp);
        if (r) return r;
    }
    return MA_ACTIVATE;
}

LRESULT defActivate(const DefCall& c)
{
    // Focus moves only on activation of a window that is not minimized (HIWORD nonzero) and is not
    // already the focus target.
    if (LOWORD(c.wp) != WA_INACTIVE && !HIWORD(c.wp) && Input().focusTarget != c.h) SetFocus(c.h);
    return 0;
}

LRESULT defCancelMode(const DefCall& c)
{
    // Releasing the capture also ends any trackDrag loop on this window, which checks GetCapture
    // each turn.
    if (GetCapture() == c.h) ReleaseCapture();
    return 0;
}

// Messages a child passes up to its parent, with the parent's answer.
LRESULT defToParent(const DefCall& c) { return c.isChild() ? Send(c.w->parent, c.msg, c.wp, c.lp) : 0; }

LRESULT defContextMenu(const DefCall& c)
{
    if (c.isChild()) Send(c.w->parent, WM_CONTEXTMENU, c.wp, c.lp);
    return 0;
}

LRESULT defRButtonUp(const DefCall& c)
{
    // WM_CONTEXTMENU carries screen coordinates, so the client-relative click is converted, and
    // the window sends it to itself as the source.
    POINT p = c.point();
    ClientToScreen(c.h, &p);
    Send(c.h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.h), MAKELPARAM(p.x, p.y));
    return 0;
}

LRESULT defNcLButtonDown(const DefCall& c)
{
    const HWND h = c.h;
    const Wnd* w = c.w;
    const WPARAM hit = c.wp;
    const POINT p = c.point();
    // Only a top-level window that is not maximized can be dragged or sized by its frame.
    const bool movable = IsTopLevel(w) && !w->maximized;
    // Non-client lp already holds a screen point, so it goes straight to the scroll and drag code.
    // Minimize and maximize need their box style; border sizing needs WS_THICKFRAME, and the
    // HTLEFT..HTBOTTOMRIGHT range holds the four edges and four corners.
    if (hit == HTVSCROLL)
        ScrollBarMouse(h, SB_VERT, c.msg, p);
    else if (hit == HTHSCROLL)
        ScrollBarMouse(h, SB_HORZ, c.msg, p);
    else if (hit == HTCLOSE)
        Send(h, WM_SYSCOMMAND, SC_CLOSE, c.lp);
    else if (hit == HTMINBUTTON && (w->style & WS_MINIMIZEBOX))
        Send(h, WM_SYSCOMMAND, SC_MINIMIZE, c.lp);
    else if (hit == HTMAXBUTTON && (w->style & WS_MAXIMIZEBOX))
        Send(h, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, c.lp);
    else if (hit == HTCAPTION && movable)
        dragCaption(h, p);
    else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && movable && (w->style & WS_THICKFRAME))
        dragBorder(h, LRESULT(hit), p);
    return 0;
}

LRESULT defNcLButtonDblClk(const DefCall& c)
{
    // A caption double-click toggles maximize and restore. On a scroll bar it counts as another
    // press, so fast clicks keep scrolling.
    if (c.wp == HTCAPTION && (c.w->style & WS_MAXIMIZEBOX) && IsTopLevel(c.w))
        Send(c.h, WM_SYSCOMMAND, c.w->maximized ? SC_RESTORE : SC_MAXIMIZE, c.lp);
    else if (c.wp == HTVSCROLL || c.wp == HTHSCROLL)
        return DefWindowProc(c.h, WM_NCLBUTTONDOWN, c.wp, c.lp);
    return 0;
}

LRESULT defSysKeyDown(const DefCall& c)
{
    // The high bit of GetKeyState means Alt is held. The top-level ancestor is closed, so Alt+F4
    // in a child closes the whole window.
    if (c.wp == VK_F4 && (GetKeyState(VK_MENU) & 0x8000)) {
        HWND top = TopLevelOf(c.h);
        if (top) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}

// Controls ask their parent for colours: edits and lists get the window's, the rest the
// button face's.
LRESULT defCtlColor(const DefCall& c)
{
    // The older WM_CTLCOLOR carries the kind in HIWORD(lp). The WM_CTLCOLOR* messages run in
    // CTLCOLOR_* order from WM_CTLCOLORMSGBOX, so the offset is the kind; for example
    // WM_CTLCOLOREDIT gives CTLCOLOR_EDIT.
    UINT kind = c.msg == WM_CTLCOLOR ? HIWORD(c.lp) : c.msg - WM_CTLCOLORMSGBOX;
    HDC hdc = reinterpret_cast<HDC>(c.wp);
    bool windowish = kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX;
    // The DC's colours are set only when it maps to a CDC; the brush is returned either way.
    if (CDC* dc = CDC::FromHandle(hdc)) {
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(windowish ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(windowish ? COLOR_WINDOW : COLOR_BTNFACE));
}

LRESULT defSetRedraw(const DefCall& c)
{
    // A zero wp turns redrawing off, and any nonzero wp turns it back on.
    c.w->redrawOff = !c.wp;
    PaintStateChanged();
    return 0;
}

struct DefRow {
    UINT msg;
    LRESULT (*answer)(const DefCall&);
};

// Every message not listed here is answered 0.
constexpr DefRow kDefaults[] = {
    {WM_NCCREATE, defTrue},
    {WM_NCCALCSIZE, defNcCalcSize},
    {WM_NCHITTEST, defNcHitTest},
    {WM_NCPAINT, defNcPaint},
    {WM_NCACTIVATE, defNcActivate},
    {WM_ERASEBKGND, defEraseBkgnd},
    {WM_PAINT, defPaint},
    {WM_SETTEXT, defSetText},
    {WM_GETTEXT, defGetText},
    {WM_GETTEXTLENGTH, defGetTextLength},
    {WM_SETICON, defIcon},
    {WM_GETICON, defIcon},
    {WM_CLOSE, defClose},
    {WM_SYSCOMMAND, defSysCommand},
    {WM_WINDOWPOSCHANGED, defWindowPosChanged},
    {WM_SETCURSOR, defSetCursor},
    {WM_MOUSEACTIVATE, defMouseActivate},
    {WM_ACTIVATE, defActivate},
    {WM_CANCELMODE, defCancelMode},
    {WM_MOUSEWHEEL, defToParent},
    {WM_HELP, defToParent},
    {WM_CONTEXTMENU, defContextMenu},
    {WM_RBUTTONUP, defRButtonUp},
    {WM_NCLBUTTONDOWN, defNcLButtonDown},
    {WM_NCLBUTTONDBLCLK, defNcLButtonDblClk},
    {WM_SYSKEYDOWN, defSysKeyDown},
    {WM_CTLCOLORMSGBOX, defCtlColor},
    {WM_CTLCOLOREDIT, defCtlColor},
    {WM_CTLCOLORLISTBOX, defCtlColor},
    {WM_CTLCOLORBTN, defCtlColor},
    {WM_CTLCOLORDLG, defCtlColor},
    {WM_CTLCOLORSCROLLBAR, defCtlColor},
    {WM_CTLCOLORSTATIC, defCtlColor},
    {WM_CTLCOLOR, defCtlColor},
    {WM_SETREDRAW, defSetRedraw},
};

}  // namespace

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Wnd* w = W(h);
    if (!w) return 0;
    // The first row whose message matches answers. A window without a record is answered 0 before
    // any lookup.
    for (const DefRow& row : kDefaults)
        if (row.msg == msg) return row.answer(DefCall{h, w, msg, wp, lp});
    return 0;
}

// ---- The scroll-bar control ----

static bool isSizeBox(HWND h) { return (GetWindowLong(h, GWL_STYLE) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// The face of the corner box; a grip adds three pairs of diagonal ridges toward the corner.
static void paintSizeBox(HWND h, HDC hdc)
{
    // The face is always filled. The ridges are drawn only for an enabled window with
    // SBS_SIZEGRIP.
    CDC* dc = CDC::FromHandle(hdc);
    RECT rc;
    GetClientRect(h, &rc);
    CRect r(rc);
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (!(GetWindowLong(h, GWL_STYLE) & SBS_SIZEGRIP) || !IsWindowEnabled(h)) return;
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)), dark(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CDCStateGuard guard(dc);
    guard.SelectPen(&dark);
    const int n = std::min(r.Width(), r.Height());
    // Each step draws one light diagonal from the bottom edge to the right edge and up to two dark
    // ones beside it. The inner test keeps dark lines inside n; for example, with n=16, d runs 3,
    // 7, 11 and 15, and the last step draws only its light line.
    for (int d = 3; d < n; d += 4) {
        dc->SelectObject(&light);
        dc->MoveTo(r.right - d - 1, r.bottom);
        dc->LineTo(r.right, r.bottom - d - 1);
        dc->SelectObject(&dark);
        for (int k = 0; k < 2 && d + k + 1 < n; ++k) {
            dc->MoveTo(r.right - d + k, r.bottom);
            dc->LineTo(r.right, r.bottom - d + k);
        }
    }
}

static LRESULT sizeBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        paintSizeBox(h, hdc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // A disabled box falls back to the default cursor handling.
        if (!IsWindowEnabled(h)) return DefWindowProc(h, msg, wp, lp);
        SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Dragging the box sizes the top-level window by its bottom-right corner.
        HWND top = TopLevelOf(h);
        // No sizing without a top-level window, when the box is disabled or the top window is
        // maximized, or when it lacks WS_THICKFRAME.
        if (!top || !IsWindowEnabled(h) || IsZoomed(top) || !(GetWindowLong(top, GWL_STYLE) & WS_THICKFRAME)) return 0;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // dragBorder compares against the pointer's screen positions, so the client point is
        // converted first.
        ClientToScreen(h, &p);
        dragBorder(top, HTBOTTOMRIGHT, p);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

static LRESULT CALLBACK_ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Every message except WM_NCCREATE and WM_CREATE is routed by the current style, read again on
    // each message.
    if (msg != WM_NCCREATE && msg != WM_CREATE && isSizeBox(h)) return sizeBoxProc(h, msg, wp, lp);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        PaintScrollBarControl(h, hdc);
        EndPaint(h, &ps);
        return 0;
    }
    // Reports the background as erased, so nothing is filled before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &p);
        // Screen coordinates, as the non-client scroll-bar path passes them.
        ScrollBarMouse(h, SB_CTL, msg, p);
        return 0;
    }
    // The redraw flag comes from lp here and from wp for SBM_SETSCROLLINFO; SBM_SETRANGE never
    // redraws. For SBM_GETRANGE, wp and lp are int pointers.
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, int(wp), BOOL(lp));
    case SBM_GETPOS: return GetScrollPos(h, SB_CTL);
    case SBM_SETRANGE: SetScrollRange(h, SB_CTL, int(wp), int(lp), FALSE); return 0;
    case SBM_GETRANGE: GetScrollRange(h, SB_CTL, reinterpret_cast<int*>(wp), reinterpret_cast<int*>(lp)); return 0;
    case SBM_ENABLE_ARROWS: return EnableScrollBar(h, SB_CTL, UINT(wp));
    case SBM_SETSCROLLINFO: return SetScrollInfo(h, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lp), BOOL(wp));
    case SBM_GETSCROLLINFO: return GetScrollInfo(h, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lp));
    // Answering 0 asks for no keyboard input from dialog navigation.
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

namespace pvwin {
void RegisterBuiltinClasses()
{
    WNDCLASS wc{};
    // CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK, which both procedures treat like
    // a press.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = CALLBACK_ScrollBarProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    RegisterClass(&wc);
}
}  // namespace pvwin

// The non-client area: frames, captions and borders, and the window scroll bars with their
// ranges, thumbs and mouse tracking.

#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"

#include <algorithm>
#include <cstring>

namespace pvwin {

namespace {
// WS_CAPTION is two bits, border and dialog frame, and both must be set; a child window never gets
// a caption even with them.
bool hasCaption(const Wnd* w) { return (w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_CHILD); }
// The first matching style wins, in the order thick frame, dialog frame, thin border; a window
// with none of them has no frame. The same horizontal metric serves all four edges.
int frameWidth(const Wnd* w)
{
    if (w->style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (w->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}
// Returns zero for caption-less windows, so callers can add it unconditionally; tool windows use
// the small caption height.
int captionHeight(const Wnd* w)
{
    if (!hasCaption(w)) return 0;
    return GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Describes the bar ScrollBarMouse is working on. A null handle means no drag is in progress, and
// ScrollBarMouse refuses to start another while one is set. The thumb flag makes geometry and
// GetScrollInfo report the tracked position instead of the stored one.
struct Tracking {
    HWND h = nullptr;
    int bar = -1;
    bool thumb = false;
};
Tracking g_track;

// Geometry of one bar in its own coordinates along its length.
struct BarGeom {
    RECT rc{};    // window coordinates (client coordinates for a scroll-bar control)
    int len = 0;  // length along the bar
    // Length of each arrow button along the bar.
    int arrow = 0;
    // Offset of the thumb from the start of the bar, first arrow included; zero length means no
    // thumb is drawn.
    int thumbPos = 0;
    int thumbLen = 0;
    bool vert = true;
    bool active = false;
};

// Example: a vertical bar 16 wide and 116 long gives arrow 16 and track 84. With range 0..99 and
// page 20, thumbLen is max(8, 84*20/100) = 16 and maxPos is 80. Position 40 then gives thumbPos 16
// + 68*40/80 = 50.
BarGeom geometry(const Wnd* w, int bar)
{
    BarGeom g;
    // A scroll-bar control is its whole client area, and style bit 1 chooses the vertical
    // orientation.
    if (bar == SB_CTL) {
        g.rc = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
        g.vert = (w->style & 1) != 0;  // SBS_VERT
    } else {
        // When the window lacks this bar, the geometry stays zeroed: an empty rectangle, inactive
        // and with no thumb.
        if (!ScrollBarRect(w, bar, &g.rc)) return g;
        g.vert = bar == SB_VERT;
    }
    const ScrollBar& s = w->sb[bar];
    int thick = g.vert ? g.rc.right - g.rc.left : g.rc.bottom - g.rc.top;
    g.len = g.vert ? g.rc.bottom - g.rc.top : g.rc.right - g.rc.left;
    // Arrows are as long as the bar is thick, but never more than half its length, so a very short
    // bar is two arrows and no track.
    g.arrow = std::min(thick, g.len / 2);
    int track = g.len - 2 * g.arrow;
    int range = s.nMax - s.nMin + 1;
    // Only a bar that has more than one position, a page smaller than the range, some arrow
    // enabled and an enabled window is active.
    g.active = range > 1 && (s.nPage == 0 || int(s.nPage) < range) &&
               (s.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH && !(w->style & WS_DISABLED);
    // Inactive bars, and tracks under 8 pixels, keep thumbLen 0, which drawBar and the hit
    // classification in ScrollBarMouse rely on.
    if (!g.active || track < 8) return g;
    int page = int(s.nPage);
    // With a page the thumb is proportional to it, at least 8 pixels; without one it is as long as
    // the bar is thick. The 64-bit product keeps track*page from overflowing.
    g.thumbLen = page ? std::max(8, int(int64_t(track) * page / range)) : std::min(track, thick);
    g.thumbLen = std::min(g.thumbLen, track);
    // maxPos is the last position at which a full page still fits, nMax minus (page-1).
    int maxPos = s.nMax - std::max(page - 1, 0);
    int span = maxPos - s.nMin;
    // While this bar's thumb is dragged, the tracked position is drawn, so the thumb follows the
    // pointer before the application updates nPos.
    int pos = (g_track.h == w->h && g_track.bar == bar && g_track.thumb) ? s.nTrackPos : s.nPos;
    pos = std::clamp(pos, s.nMin, std::max(s.nMin, maxPos));
    // A zero span leaves the thumb against the first arrow.
    g.thumbPos = g.arrow + (span > 0 ? int(int64_t(track - g.thumbLen) * (pos - s.nMin) / span) : 0);
    return g;
}

void drawBar(CDC* dc, const Wnd* w, int bar)
{
    BarGeom g = geometry(w, bar);
    if (RectEmpty(g.rc)) return;
    CRect r(g.rc);
    dc->FillSolidRect(&r, GetSysColor(COLOR_SCROLLBAR));
    CRect a1 =
        g.vert ? CRect(r.left, r.top, r.right, r.top + g.arrow) : CRect(r.left, r.top, r.left + g.arrow, r.bottom);
    CRect a2 = g.vert ? CRect(r.left, r.bottom - g.arrow, r.right, r.bottom)
                      : CRect(r.right - g.arrow, r.top, r.right, r.bottom);
    // An inactive bar still draws both arrows, greyed, but no thumb.
    UINT inactive = g.active ? 0 : DFCS_INACTIVE;
    dc->DrawFrameControl(&a1, DFC_SCROLL, (g.vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    dc->DrawFrameControl(&a2, DFC_SCROLL, (g.vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    if (g.active && g.thumbLen > 0) {
        CRect t = g.vert ? CRect(r.left, r.top + g.thumbPos, r.right, r.top + g.thumbPos + g.thumbLen)
                         : CRect(r.left + g.thumbPos, r.top, r.left + g.thumbPos + g.thumbLen, r.bottom);
        dc->FillSolidRect(&t, GetSysColor(COLOR_BTNFACE));
        dc->DrawEdge(&t, EDGE_RAISED, BF_RECT);
    }
}

// A control's notification goes to its parent with the control handle in lParam, and is dropped if
// there is no parent; window bars notify the window itself. MAKEWPARAM keeps only the low 16 bits
// of pos.
void sendScroll(HWND h, int bar, UINT code, int pos)
{
    UINT msg = (bar == SB_VERT || (bar == SB_CTL && (W(h)->style & 1))) ? WM_VSCROLL : WM_HSCROLL;
    WPARAM wp = MAKEWPARAM(code, (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? pos : 0);
    if (bar == SB_CTL) {
        HWND parent = GetParent(h);
        if (parent) Send(parent, msg, wp, reinterpret_cast<LPARAM>(h));
    } else {
        Send(h, msg, wp, 0);
    }
}

// A control repaints its client area without erasing; window bars mark the frame for repainting,
// and a dead handle does nothing.
void redrawBar(HWND h, int bar)
{
    if (bar == SB_CTL) {
        InvalidateRect(h, nullptr, FALSE);
    } else if (W(h)) {
        MarkFrameDirty(h);
    }
}

bool barVisible(const Wnd* w, int bar)
{
    if (bar == SB_CTL) return true;
    return (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The test mirrors the range part of geometry's active test. Example: nMin 0, nMax 9, page 10
// gives range 10, so the bar is not needed. It is hidden, or shown greyed when disableNoScroll is
// set. A needed bar clears any disable flags left by EnableScrollBar.
void applyVisibility(HWND h, int bar, bool disableNoScroll)
{
    Wnd* w = W(h);
    if (!w) return;
    const ScrollBar& s = w->sb[bar];
    int range = s.nMax - s.nMin + 1;
    bool needed = s.nMax > s.nMin && (s.nPage == 0 || int(s.nPage) < range);
    if (bar == SB_CTL) {
        // A control stays where it is; a range it can scroll enables it, none greys it when asked.
        if (needed)
            w->sb[bar].disabled = 0;
        else if (disableNoScroll)
            w->sb[bar].disabled = ESB_DISABLE_BOTH;
        return;
    }
    if (needed) {
        w->sb[bar].disabled = 0;
        ShowScrollBar(h, bar, TRUE);
    } else if (disableNoScroll) {
        w->sb[bar].disabled = ESB_DISABLE_BOTH;
        ShowScrollBar(h, bar, TRUE);
    } else {
        ShowScrollBar(h, bar, FALSE);
    }
}
}  // namespace

// Peels the frame, caption, client edge (2 px), static edge (1 px) and scroll-bar strips off the
// window rectangle. The result is in window coordinates, and the right and bottom edges are
// clamped so it never inverts. A captioned window without a frame still loses a one-pixel border,
// matching the line DefNcPaint draws.
void NcCalcRects(const Wnd* w, RECT* client)
{
    RECT r{0, 0, w->rc.right - w->rc.left, w->rc.bottom - w->rc.top};
    int f = frameWidth(w);
    if (hasCaption(w) && f == 0) f = GetSystemMetrics(SM_CXBORDER);
    r.left += f;
    r.top += f;
    r.right -= f;
    r.bottom -= f;
    r.top += captionHeight(w);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        r.left += 2;
        r.top += 2;
        r.right -= 2;
        r.bottom -= 2;
    }
    if (w->exStyle & WS_EX_STATICEDGE) {
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        r.bottom -= 1;
    }
    if (w->style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    *client = r;
}

// Bars sit just outside the client rectangle, so rcClient must already be in window coordinates as
// NcCalcRects makes it. The vertical bar spans only the client height, which leaves the corner to
// the grow box.
bool ScrollBarRect(const Wnd* w, int bar, RECT* out)
{
    if (!barVisible(w, bar)) return false;
    const RECT& c = w->rcClient;
    if (bar == SB_VERT)
        *out = RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    else
        *out = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return true;
}

// Minimise and maximise buttons, left of the close button. Only a real desktop can put a
// minimised window anywhere, so the headless desktop shows none.
static bool sizeButtonRects(const Wnd* w, const CRect& cap, CRect* pMin, CRect* pMax)
{
    // Requires WS_SYSMENU because the buttons are placed against the close button. Example: with a
    // caption 18 high, btn is 14 and close spans right-16..right-2. Maximise then spans
    // right-32..right-18 and minimise spans right-46..right-32.
    if (HeadlessMode() || !(w->style & WS_SYSMENU) || !(w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) ||
        (w->style & WS_CHILD))
        return false;
    int btn = cap.Height() - 4;
    int right = cap.right - 2 - btn - 2;  // one gap past the close button
    *pMax = CRect(right - btn, cap.top + 2, right, cap.top + 2 + btn);
    *pMin = CRect(pMax->left - btn, pMax->top, pMax->left, pMax->bottom);
    return true;
}

// A null window cannot be minimised.
bool CanMinimize(const Wnd* w)
{
    // Without a window manager a minimised window is out of sight with nothing to click to bring
    // it back: only an owned window, which its program restores, may go.
    return w && (w->owner || CurrentBackend().keepsMinimized());
}

// Both button faces are drawn even when only one box style is set, but each glyph only for its own
// style.
static void drawSizeButtons(CDC& dc, const Wnd* w, const CRect& rcMin, const CRect& rcMax)
{
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (const CRect* r : {&rcMin, &rcMax}) {
        CRect b = *r;
        dc.FillSolidRect(&b, GetSysColor(COLOR_BTNFACE));
        dc.DrawEdge(&b, EDGE_RAISED, BF_RECT);
    }
    if (w->style & WS_MINIMIZEBOX)  // a bar at the bottom, grey when it can't be used
        dc.FillSolidRect(rcMin.left + 4, rcMin.bottom - 6, rcMin.Width() - 9, 2,
                         CanMinimize(w) ? ink : GetSysColor(COLOR_GRAYTEXT));
    if (w->style & WS_MAXIMIZEBOX) {
        CRect box(rcMax.left + 3, rcMax.top + 3, rcMax.right - 4, rcMax.bottom - 4);
        // The front box is filled before it is framed, so it hides the lines of the back box where
        // they overlap.
        if (w->maximized) {  // restore: two overlapping windows
            CRect back(box.left + 3, box.top, box.right, box.bottom - 3),
                front(box.left, box.top + 3, box.right - 3, box.bottom);
            dc.FrameRect(&back, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNTEXT)));
            dc.FillSolidRect(&front, GetSysColor(COLOR_BTNFACE));
            dc.FrameRect(&front, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNTEXT)));
            dc.FillSolidRect(front.left, front.top, front.Width(), 2, ink);
        } else {
            dc.FrameRect(&box, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNTEXT)));
            dc.FillSolidRect(box.left, box.top, box.Width(), 2, ink);
        }
    }
}

// Converts to window coordinates, then tests in a fixed order: client, vertical bar, horizontal
// bar, grow box, caption buttons, caption, resize edges. Anything left is border, and points
// outside the window are nowhere.
LRESULT DefNcHitTest(HWND h, POINT screen)
{
    Wnd* w = W(h);
    if (!w) return HTNOWHERE;
    POINT o = WindowOrigin(h);
    POINT p{screen.x - o.x, screen.y - o.y};
    int cx = w->rc.right - w->rc.left, cy = w->rc.bottom - w->rc.top;
    if (p.x < 0 || p.y < 0 || p.x >= cx || p.y >= cy) return HTNOWHERE;
    const RECT& c = w->rcClient;
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return HTCLIENT;
    RECT sb;
    if (ScrollBarRect(w, SB_VERT, &sb) && p.x >= sb.left && p.x < sb.right && p.y >= sb.top && p.y < sb.bottom)
        return HTVSCROLL;
    if (ScrollBarRect(w, SB_HORZ, &sb) && p.x >= sb.left && p.x < sb.right && p.y >= sb.top && p.y < sb.bottom)
        return HTHSCROLL;
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL) && p.x >= c.right && p.y >= c.bottom &&
        p.x < c.right + GetSystemMetrics(SM_CXVSCROLL) && p.y < c.bottom + GetSystemMetrics(SM_CYHSCROLL))
        return HTGROWBOX;
    int f = frameWidth(w);
    if (hasCaption(w)) {
        int capTop = f, capBottom = f + captionHeight(w);
        // The caption band excludes the frame on both sides.
        if (p.y >= capTop && p.y < capBottom && p.x >= f && p.x < cx - f) {
            int btn = captionHeight(w) - 4;
            // Only x is tested, so everything from the close button's left edge to the frame
            // counts as close, the 2-pixel margin included.
            if ((w->style & WS_SYSMENU) && p.x >= cx - f - 2 - btn) return HTCLOSE;
            CRect cap(f, capTop, cx - f, capBottom);
            CRect minRc, maxRc;
            if (sizeButtonRects(w, cap, &minRc, &maxRc)) {
                if (minRc.PtInRect(p)) return HTMINBUTTON;
                if (maxRc.PtInRect(p)) return HTMAXBUTTON;
            }
            return HTCAPTION;
        }
    }
    if (w->style & WS_THICKFRAME) {
        // Each edge band is one frame width deep, and a corner needs two bands. The caption was
        // already tested, so the top band only matters outside it.
        bool l = p.x < f, r = p.x >= cx - f, t = p.y < f, b = p.y >= cy - f;
        if (t && l) return HTTOPLEFT;
        if (t && r) return HTTOPRIGHT;
        if (b && l) return HTBOTTOMLEFT;
        if (b && r) return HTBOTTOMRIGHT;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
        if (t) return HTTOP;
        if (b) return HTBOTTOM;
    }
    return HTBORDER;
}

void DefNcPaint(HWND h)
{
    Wnd* w = W(h);
    if (!w || !IsVisibleDeep(h)) return;
    // The frame never paints over the client area, and shows only what it painted.
    HDC hdc = GetFrameDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    CRect r(0, 0, w->rc.right - w->rc.left, w->rc.bottom - w->rc.top);
    int f = frameWidth(w);
    if (hasCaption(w)) {
        // Only a zero frame changes, becoming the one-pixel border that NcCalcRects reserved for
        // captioned windows.
        if (f < 2) f = std::max(f, 1);
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        CRect edge = r;
        // A raised 3D edge needs at least two pixels; thinner frames get a single line.
        if (f >= 2)
            dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        else
            dc->FrameRect(&edge, CBrush::FromHandle(GetSysColorBrush(COLOR_WINDOWFRAME)));
        // The caption colours follow the window that holds input activation.
        bool active = Input().active == h;
        CRect cap(f, f, r.right - f, f + captionHeight(w));
        dc->FillSolidRect(&cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        CRect text = cap;
        text.left += 4;
        int btn = captionHeight(w) - 4;
        if (w->style & WS_SYSMENU) {
            text.right -= btn + 4;
            CRect b(cap.right - 2 - btn, cap.top + 2, cap.right - 2, cap.top + 2 + btn);
            dc->FillSolidRect(&b, GetSysColor(COLOR_BTNFACE));
            dc->DrawEdge(&b, EDGE_RAISED, BF_RECT);
            CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
            CDCStateGuard guard(dc);
            guard.SelectPen(&pen);
            // Each diagonal is drawn twice, one pixel apart, to make the cross two pixels wide.
            for (int k = 0; k < 2; ++k) {
                dc->MoveTo(b.left + 4 + k, b.top + 3);
                dc->LineTo(b.right - 4 + k, b.bottom - 4);
                dc->MoveTo(b.right - 5 + k, b.top + 3);
                dc->LineTo(b.left + 3 + k, b.bottom - 4);
            }
        }
        CRect minRc, maxRc;
        if (sizeButtonRects(w, cap, &minRc, &maxRc)) {
            // The title stops 2 pixels short of the minimise button, otherwise short of the close
            // button.
            text.right = minRc.left - 2;
            drawSizeButtons(*dc, w, minRc, maxRc);
        }
        LOGFONT lf{};
        // A negative LOGFONT height asks for that character height, here 11 pixels. The
        // value-initialised struct leaves the face name terminated after strncpy.
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        CDCStateGuard guard(dc);
        guard.SelectFont(&font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        dc->DrawText(w->text.c_str(), int(w->text.size()), &text,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else if (f > 0) {
        if ((w->style & WS_THICKFRAME) || (w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
            dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            CRect edge = r;
            dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        } else {
            dc->FrameRect(&r, CBrush::FromHandle(GetSysColorBrush(COLOR_WINDOWFRAME)));
        }
    }
    // The inner rectangle is where NcCalcRects left room for the client or static edge, so the
    // edge lands just around the client area.
    CRect inner = r;
    inner.DeflateRect(f, f);
    inner.top += captionHeight(w);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        dc->DrawEdge(&inner, EDGE_SUNKEN, BF_RECT);
    } else if (w->exStyle & WS_EX_STATICEDGE) {
        dc->DrawEdge(&inner, BDR_SUNKENOUTER, BF_RECT);
    }
    if (w->style & WS_VSCROLL) drawBar(dc, w, SB_VERT);
    if (w->style & WS_HSCROLL) drawBar(dc, w, SB_HORZ);
    // The corner between two bars gets a plain button-face fill.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        CRect box(w->rcClient.right, w->rcClient.bottom, w->rcClient.right + GetSystemMetrics(SM_CXVSCROLL),
                  w->rcClient.bottom + GetSystemMetrics(SM_CYHSCROLL));
        dc->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
    }
    ReleaseDC(h, hdc);
}

void PaintScrollBarControl(HWND h, HDC hdc)
{
    Wnd* w = W(h);
    // The control's whole client area is its bar.
    if (w) drawBar(CDC::FromHandle(hdc), w, SB_CTL);
}

// The user works a scroll bar: arrows and page areas repeat while held, the thumb follows the
// pointer. Runs its own message loop until the button comes up or the capture is lost.
void ScrollBarMouse(HWND h, int bar, UINT, POINT screen)
{
    Wnd* w = W(h);
    // A second press while one drag is running, for example from a message dispatched inside the
    // loop, is ignored.
    if (!w || g_track.h) return;
    BarGeom g = geometry(w, bar);
    if (!g.active) return;
    // The origin matches the coordinate space of g.rc: client coordinates for a control, window
    // coordinates for the others.
    POINT o = bar == SB_CTL ? ClientOrigin(h) : WindowOrigin(h);
    auto along = [&](POINT s) { return g.vert ? s.y - o.y - g.rc.top : s.x - o.x - g.rc.left; };
    int at = along(screen);
    UINT code;
    bool thumb = false;
    if (at < g.arrow)
        code = SB_LINEUP;
    else if (at >= g.len - g.arrow)
        code = SB_LINEDOWN;
    else if (at < g.thumbPos)
        code = SB_PAGEUP;
    else if (at >= g.thumbPos + g.thumbLen)
        code = SB_PAGEDOWN;
    else {
        code = SB_THUMBTRACK;
        thumb = true;
    }
    // Keeps the pointer's offset inside the thumb, so the thumb does not jump to the pointer when
    // dragging starts.
    int grab = at - g.thumbPos;

    g_track = Tracking{h, bar, thumb};
    // The track position starts at nPos, so nothing appears to move until the pointer does.
    w->sb[bar].nTrackPos = w->sb[bar].nPos;
    SetCapture(h);
    const UINT_PTR kRepeat = 0xFFF0;
    // Arrow and page presses scroll once at once, repeat after 400 ms, then every 50 ms as the
    // timer is re-armed. IsWindow is rechecked because the handler may destroy the window.
    if (!thumb) {
        sendScroll(h, bar, code, 0);
        if (IsWindow(h)) SetTimer(h, kRepeat, 400, nullptr);
    }
    for (;;) {
        // Ends when the window is gone or something else has taken the capture.
        if (!IsWindow(h) || GetCapture() != h) break;
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message is posted again so the outer loop also ends.
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
        if (m.message == WM_TIMER && m.hwnd == h && m.wParam == kRepeat) {
            SetTimer(h, kRepeat, 50, nullptr);
            POINT cur = Input().cursor;
            // Geometry is recomputed each tick, because the application may have changed position,
            // range or page in between.
            BarGeom ng = geometry(W(h), bar);
            int now = along(cur);
            // Page repeats stop once the thumb reaches the pointer.
            if (code == SB_PAGEUP && now >= ng.thumbPos) continue;
            if (code == SB_PAGEDOWN && now < ng.thumbPos + ng.thumbLen) continue;
            sendScroll(h, bar, code, 0);
            continue;
        }
        // Inverts geometry's mapping. With a free track of 68 pixels and positions 0..80, a thumb
        // offset of 34 gives 34*80/68 = 40. Only changed positions repaint and notify.
        if (m.message == WM_MOUSEMOVE && thumb) {
            Wnd* cw = W(h);
            ScrollBar& s = cw->sb[bar];
            BarGeom ng = geometry(cw, bar);
            int track = ng.len - 2 * ng.arrow - ng.thumbLen;
            int maxPos = s.nMax - std::max(int(s.nPage) - 1, 0);
            int p = along(m.pt) - grab - ng.arrow;
            int pos = track > 0 ? s.nMin + int(int64_t(p) * (maxPos - s.nMin) / track) : s.nMin;
            pos = std::clamp(pos, s.nMin, std::max(s.nMin, maxPos));
            if (pos != s.nTrackPos) {
                s.nTrackPos = pos;
                redrawBar(h, bar);
                sendScroll(h, bar, SB_THUMBTRACK, pos);
            }
            continue;
        }
        // Other mouse messages are swallowed so windows under the pointer do not react during the
        // drag. Escape ends it like a release, keeping the tracked position.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
        if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) continue;
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // A thumb drag ends with SB_THUMBPOSITION at the last tracked position, then SB_ENDSCROLL.
    // Either handler may destroy the window, hence each IsWindow check.
    if (IsWindow(h)) {
        KillTimer(h, kRepeat);
        if (thumb) sendScroll(h, bar, SB_THUMBPOSITION, W(h)->sb[bar].nTrackPos);
        if (IsWindow(h)) sendScroll(h, bar, SB_ENDSCROLL, 0);
    }
    // Tracking is cleared before the redraw, so the bar is drawn from nPos again.
    g_track = Tracking{};
    if (IsWindow(h)) {
        redrawBar(h, bar);
        if (GetCapture() == h) ReleaseCapture();
    }
}

}  // namespace pvwin

using namespace pvwin;

// Accepts SB_HORZ through SB_CTL as indices into the window's bars; SB_BOTH and other values give
// null.
static ScrollBar* barOf(HWND h, int bar)
{
    Wnd* w = W(h);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    return &w->sb[bar];
}

// The order matters: range first (nMax raised to nMin), then the page clamped to the range, then
// the position clamped to nMin..maxPos. Example: range 0..9 with page 15 stores page 10, maxPos 0,
// and a requested position of 5 becomes 0. Visibility is reconsidered only when range or page is
// given, and the clamped position is returned.
int SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw)
{
    ScrollBar* s = barOf(h, bar);
    if (!s || !si) return 0;
    if (si->fMask & SIF_RANGE) {
        s->nMin = si->nMin;
        s->nMax = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) s->nPage = si->nPage;
    int range = s->nMax - s->nMin + 1;
    // The 64-bit comparison keeps a huge unsigned page from wrapping negative against the range.
    if (int64_t(s->nPage) > int64_t(range)) s->nPage = UINT(range);
    if (si->fMask & SIF_POS) s->nPos = si->nPos;
    int maxPos = s->nMax - std::max(int(s->nPage) - 1, 0);
    s->nPos = std::clamp(s->nPos, s->nMin, std::max(s->nMin, maxPos));
    s->everSet = true;
    int pos = s->nPos;
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) applyVisibility(h, bar, (si->fMask & SIF_DISABLENOSCROLL) != 0);
    if (redraw) redrawBar(h, bar);
    return pos;
}

BOOL GetScrollInfo(HWND h, int bar, LPSCROLLINFO si)
{
    ScrollBar* s = barOf(h, bar);
    if (!s || !si) return FALSE;
    // A window bar that was never set and is not shown reports failure.
    if (bar != SB_CTL && !s->everSet && !barVisible(W(h), bar)) return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->nMin;
        si->nMax = s->nMax;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s->nPage;
    if (si->fMask & SIF_POS) si->nPos = s->nPos;
    // Any drag on this bar, thumb or not, returns the tracked position; otherwise the stored one.
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = (g_track.h == h && g_track.bar == bar) ? s->nTrackPos : s->nPos;
    return TRUE;
}

// Returns the stored position from before the call; SetScrollInfo clamps the new one.
int SetScrollPos(HWND h, int bar, int pos, BOOL redraw)
{
    ScrollBar* s = barOf(h, bar);
    if (!s) return 0;
    int old = s->nPos;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar)
{
    ScrollBar* s = barOf(h, bar);
    return s ? s->nPos : 0;
}

// The page is untouched, and visibility is reapplied without disableNoScroll, so a window bar
// whose range cannot scroll is hidden.
BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw)
{
    if (!barOf(h, bar)) return FALSE;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, lo, hi, 0, 0, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* lo, int* hi)
{
    ScrollBar* s = barOf(h, bar);
    if (!s) return FALSE;
    if (lo) *lo = s->nMin;
    if (hi) *hi = s->nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    // A control shows or hides its own window.
    if (bar == SB_CTL) return ShowWindow(h, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    DWORD before = w->style;
    if (show)
        w->style |= bits;
    else
        w->style &= ~bits;
    // The frame is recalculated only when the style bits actually changed.
    if (w->style != before)
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Only the disable bits of arrows are stored, and each affected bar is redrawn. Values above
// SB_CTL other than SB_BOTH fail.
BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    auto apply = [&](int b) {
        w->sb[b].disabled = arrows & ESB_DISABLE_BOTH;
        redrawBar(h, b);
    };
    if (bar == SB_BOTH) {
        apply(SB_HORZ);
        apply(SB_VERT);
    } else if (bar <= SB_CTL)
        apply(int(bar));
    else
        return FALSE;
    return TRUE;
}

BOOL GetScrollBarInfo(HWND h, LONG idObject, PSCROLLBARINFO psbi)
{
    Wnd* w = W(h);
    if (!w || !psbi) return FALSE;
    int bar = idObject == OBJID_CLIENT    ? SB_CTL
              : idObject == OBJID_HSCROLL ? SB_HORZ
              : idObject == OBJID_VSCROLL ? SB_VERT
                                          : -1;
    // Size-box and size-grip controls are not bars and fail.
    if (bar < 0 || (bar == SB_CTL && (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)))) return FALSE;
    BarGeom g = geometry(w, bar);
    *psbi = SCROLLBARINFO{};
    psbi->cbSize = sizeof(SCROLLBARINFO);
    psbi->rcScrollBar = g.rc;
    psbi->dxyLineButton = g.arrow;
    // Thumb positions are offsets along the bar, measured from its start including the first
    // arrow.
    psbi->xyThumbTop = g.thumbPos;
    psbi->xyThumbBottom = g.thumbPos + g.thumbLen;
    if (!g.active) psbi->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    // A hidden window bar has an empty, inactive geometry, so it is reported both unavailable and
    // invisible.
    if (bar != SB_CTL && !barVisible(w, bar)) psbi->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}

// Painting: update regions, WM_PAINT and the paint, client and window DCs, scrolling window
// contents, the window images, and composing the desktop from them.

#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace pvwin {

namespace {
// Counter raised by every change that may leave some window needing a paint. findRec stores it
// next to each parent's scan position and throws that position away once it moves on.
unsigned g_paintGen = 1;
// Counter raised by every layout change. childrenOverlap keeps its cached answer per parent only
// while this value is unchanged.
unsigned g_layoutGen = 1;
}  // namespace

void PaintStateChanged() { ++g_paintGen; }
void LayoutChanged()
{
    ++g_layoutGen;
    // The paint counter goes up too, so any scan that skipped a window before this change looks at
    // it again.
    ++g_paintGen;  // a window that shows or moves in z-order may have been passed over
}

namespace {
// Checks only the window's own flags, not its ancestors'. IsVisibleDeep is used where ancestors
// matter.
bool shown(const Wnd* w) { return (w->style & WS_VISIBLE) && !w->minimized; }

// Whether two visible children of a window overlap: without that, none can hide part of another
// and painting one need not look at its siblings.
bool childrenOverlap(Wnd* p)
{
    // The cached answer holds until LayoutChanged raises g_layoutGen.
    if (p->overlapGen == g_layoutGen) return p->childrenOverlap;
    std::vector<RECT> rs;
    rs.reserve(p->children.size());
    for (HWND c : p->children)
        if (Wnd* cw = W(c); cw && shown(cw) && !RectEmpty(cw->rc)) rs.push_back(cw->rc);
    // Sorting by left edge lets the inner loop stop at the first rectangle that starts at or after
    // rs[i].right. Edges that only touch do not count: [0,10) and [10,20) across never meet,
    // because 10 < 10 fails.
    std::sort(rs.begin(), rs.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    bool any = false;
    // The !any test ends the outer loop after the inner break, so one overlapping pair is enough.
    for (size_t i = 0; i < rs.size() && !any; ++i)
        for (size_t j = i + 1; j < rs.size() && rs[j].left < rs[i].right; ++j)
            if (rs[j].top < rs[i].bottom && rs[i].top < rs[j].bottom) {
                any = true;
                break;
            }
    p->childrenOverlap = any;
    p->overlapGen = g_layoutGen;
    return any;
}

// Region arithmetic on many rectangles goes through cairo's banded regions, which take them in
// one pass; ours splits rectangles one at a time and is for the few-rectangle cases.
cairo_region_t* toCairo(const std::vector<RECT>& rects)
{
    std::vector<cairo_rectangle_int_t> rs;
    rs.reserve(rects.size());
    for (const RECT& r : rects)
        if (!RectEmpty(r)) rs.push_back(cairo_rectangle_int_t{r.left, r.top, r.right - r.left, r.bottom - r.top});
    // Empty rectangles were dropped above. The caller owns the returned region and destroys it
    // with cairo_region_destroy.
    return cairo_region_create_rectangles(rs.data(), int(rs.size()));
}

Region fromCairo(cairo_region_t* c)
{
    Region out;
    int n = cairo_region_num_rectangles(c);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(c, i, &r);
        // Cairo hands back the rectangles of a region without overlaps, so they can be added
        // without splitting.
        out.addDisjoint(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return out;
}

void subtractAll(Region& r, const std::vector<RECT>& cut)
{
    // The limit is on the product of the two counts. For example, 8 cuts against 8 pieces (64) are
    // subtracted one by one, while 9 against 8 go through cairo.
    if (cut.size() * r.rects().size() <= 64) {
        for (const RECT& c : cut) r.subtract(c);
        return;
    }
    cairo_region_t* a = toCairo(r.rects());
    cairo_region_t* b = toCairo(cut);
    cairo_region_subtract(a, b);
    r = fromCairo(a);
    cairo_region_destroy(a);
    cairo_region_destroy(b);
}

Region intersectBoth(const Region& x, const Region& y)
{
    Region out;
    // Same limit as subtractAll: at most 64 pairs of rectangles are intersected directly.
    if (x.rects().size() * y.rects().size() <= 64) {
        // Pieces of two sets of disjoint rectangles meet in disjoint pieces.
        for (const RECT& a : x.rects())
            for (const RECT& b : y.rects()) out.addDisjoint(RectIntersect(a, b));
        return out;
    }
    cairo_region_t* a = toCairo(x.rects());
    cairo_region_t* b = toCairo(y.rects());
    cairo_region_intersect(a, b);
    out = fromCairo(a);
    cairo_region_destroy(a);
    cairo_region_destroy(b);
    return out;
}

// DCs handed out by BeginPaint, GetDC and GetWindowDC; each is freed once, by EndPaint or ReleaseDC.
// Each remembers the part of its top-level window it may have drawn on, so that only that part is
// shown again when it is freed.
struct DCArea {
    // The top-level window whose surface the DC draws on. It stays null when the DC could draw
    // nothing visible, so freeing it shows nothing.
    HWND top = nullptr;
    std::vector<RECT> parts;  // window coordinates of top
};
std::unordered_map<HDC, DCArea>& DCs()
{
    // Entries are added by makeDC and GetDC(nullptr) and removed by freeDC. That is how ReleaseDC
    // tells its own DCs from unknown handles.
    static std::unordered_map<HDC, DCArea> m;
    return m;
}

RECT clientScreenRect(HWND h)
{
    Wnd* w = W(h);
    POINT o = ClientOrigin(h);
    // The client origin on screen plus the client size.
    return RECT{o.x, o.y, o.x + (w->rcClient.right - w->rcClient.left), o.y + (w->rcClient.bottom - w->rcClient.top)};
}

// What of a window can be seen inside its top-level window, in screen coordinates: clipped by
// every ancestor's client area and by siblings above it; its own children are cut out when asked.
Region visibleRegion(HWND h, bool client, bool clipChildren)
{
    Region r;
    Wnd* w = W(h);
    // A window hidden anywhere up its ancestor chain has an empty region.
    if (!w || !IsVisibleDeep(h)) return r;
    r.add(client ? clientScreenRect(h) : ScreenRect(h));
    HWND cur = h;
    // Climbs one parent per step until a top-level window is reached, clipping to each parent's
    // client area on the way.
    while (W(cur) && W(cur)->parent && !IsTopLevel(W(cur))) {
        Wnd* cw = W(cur);
        Wnd* p = W(cw->parent);
        r.intersect(clientScreenRect(p->h));
        // When no two children of p overlap, none can cover cur, so the sibling pass is skipped.
        if (childrenOverlap(p)) {
            POINT o = ClientOrigin(p->h);
            RECT b = r.bounds();
            std::vector<RECT> above;
            // Siblings listed before cur are treated as lying above it, so the walk stops when it
            // reaches cur.
            for (HWND s : p->children) {
                if (s == cur) break;
                Wnd* sw = W(s);
                if (!sw || !shown(sw)) continue;
                RECT sr = RectOffset(sw->rc, o.x, o.y);
                // Children's rc are in their parent's client coordinates, hence the offset by the
                // parent's client origin. Only siblings meeting the current bounds are cut.
                if (!RectEmpty(RectIntersect(sr, b))) above.push_back(sr);
            }
            subtractAll(r, above);
        }
        cur = p->h;
    }
    // Children are cut only for client-area DCs and the caret. A whole-window DC passes false and
    // may draw over its children.
    if (clipChildren && !w->children.empty()) {
        POINT o = ClientOrigin(h);
        RECT b = r.bounds();
        std::vector<RECT> kids;
        for (HWND c : w->children) {
            Wnd* cw = W(c);
            if (!cw || !shown(cw)) continue;
            RECT sr = RectOffset(cw->rc, o.x, o.y);
            if (!RectEmpty(RectIntersect(sr, b))) kids.push_back(sr);
        }
        subtractAll(r, kids);
    }
    return r;
}

cairo_surface_t* scratchSurface()
{
    // One 1x1 surface shared by every DC that can draw nothing visible. Its empty clip rectangle
    // throws any drawing away.
    static cairo_surface_t* s = PvCreateWindowSurface(1, 1);
    return s;
}

// A DC on a window's client area, or on the whole window; a frame DC (frameOnly) leaves the client
// area out, and shows only the frame's own parts when it is freed.
HDC makeDC(HWND h, bool client, const Region* limit, bool frameOnly = false)
{
    // The DC is built on a stack CDC and then detached, so the HDC outlives tmp. freeDC deletes it
    // later.
    CDC tmp;
    CDC* dc = &tmp;
    Wnd* w = W(h);
    POINT origin{0, 0};
    cairo_surface_t* surf = w ? SurfaceFor(h, &origin) : nullptr;
    POINT screenOrigin = w ? (client ? ClientOrigin(h) : WindowOrigin(h)) : POINT{0, 0};
    // A window DC starts at the window's own top-left corner, so its offset inside the top-level
    // surface is measured from the window origin, not the client origin.
    if (w && !client) {
        POINT top = WindowOrigin(TopLevelOf(h));
        origin = POINT{screenOrigin.x - top.x, screenOrigin.y - top.y};
    }
    // The client flag is passed twice: a client DC also leaves out the window's children, a window
    // DC does not.
    Region vis = w ? visibleRegion(h, client, client) : Region();
    if (limit) {
        Region lim = *limit;
        // The limit is in the DC's own coordinates and is moved to screen coordinates to meet vis.
        // BeginPaint passes the update region here.
        lim.offset(screenOrigin.x, screenOrigin.y);
        vis = intersectBoth(vis, lim);
    }
    // The frame-only cut happens in screen coordinates, before vis is moved to the DC's
    // coordinates below.
    if (frameOnly && w) vis.subtract(clientScreenRect(h));
    vis.offset(-screenOrigin.x, -screenOrigin.y);
    if (!surf || vis.empty()) {
        dc->PvAttachSurface(scratchSurface(), POINT{0, 0}, RECT{0, 0, 0, 0});
    } else {
        // The bounding box is the first clip. With more than one piece, a system clip region
        // narrows it to the exact pieces.
        dc->PvAttachSurface(surf, origin, vis.bounds());
        if (vis.rects().size() > 1) {
            CRgn rgn;
            rgn.PvCreateFromRects(vis.rects().data(), int(vis.rects().size()));
            dc->PvSetSystemClipRgn(&rgn);
        }
    }
    HDC hdc = dc->Detach();
    DCArea area;
    // The area is stored in top-level window coordinates. A frame DC records each piece, because
    // its bounds would include the client area it must not show; other DCs record one bounding
    // box.
    if (surf && !vis.empty()) {
        area.top = TopLevelOf(h);
        if (frameOnly)
            for (const RECT& r : vis.rects()) area.parts.push_back(RectOffset(r, origin.x, origin.y));
        else
            area.parts.push_back(RectOffset(vis.bounds(), origin.x, origin.y));
    }
    DCs().emplace(hdc, area);
    return hdc;
}

void freeDC(HDC hdc)
{
    // HDCs not handed out here, or already freed, are left alone.
    auto it = DCs().find(hdc);
    if (it == DCs().end()) return;
    // Copied before erase, which destroys the map entry.
    DCArea area = it->second;
    DCs().erase(it);
    ::DeleteDC(hdc);
    // The top-level window may have been destroyed while the DC was held. In that case nothing is
    // presented.
    if (!area.top || !W(area.top)) return;
    for (const RECT& r : area.parts) CurrentBackend().present(area.top, &r);
}

void invalidateClient(Wnd* w, const RECT* r, bool erase)
{
    // The client rectangle in client coordinates. A null r makes the whole client area invalid.
    RECT cr{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    RECT a = r ? RectIntersect(*r, cr) : cr;
    if (!RectEmpty(a)) w->update.add(a);
    if (erase) w->erase = true;
    // The counter rises even when nothing was added, so scans always look again after a call.
    PaintStateChanged();
}

// Every descendant is walked regardless of visibility: its whole client area becomes invalid with
// erase, and its frame is marked for WM_NCPAINT.
void exposeRec(HWND h)
{
    Wnd* w = W(h);
    if (!w) return;
    invalidateClient(w, nullptr, true);
    w->ncDirty = true;
    for (HWND c : w->children) exposeRec(c);
}

void invalidateAreaRec(HWND h, const RECT& screen, HWND except)
{
    Wnd* w = W(h);
    // Hidden windows and `except` are skipped together with all their descendants.
    if (!w || h == except || !(w->style & WS_VISIBLE)) return;
    // The desktop itself is never invalidated; only its descendants are.
    if (w->parent) {
        RECT sr = ScreenRect(h);
        // A window that misses the area is left alone along with its children, since they show
        // only inside it.
        if (RectEmpty(RectIntersect(sr, screen))) return;
        RECT cr = clientScreenRect(h);
        RECT ci = RectIntersect(cr, screen);
        if (!RectEmpty(ci)) {
            POINT o = ClientOrigin(h);
            RECT local = RectOffset(ci, -o.x, -o.y);
            invalidateClient(w, &local, true);
        }
        // The frame is marked only when the area reaches part of the window outside its client
        // area. For example, an area wholly inside the client area gives two identical
        // intersections, and the frame stays clean.
        if (!(ci.left == RectIntersect(sr, screen).left && ci.top == RectIntersect(sr, screen).top &&
              ci.right == RectIntersect(sr, screen).right && ci.bottom == RectIntersect(sr, screen).bottom))
            MarkFrameDirty(h);
    }
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) invalidateAreaRec(c, screen, except);
}

// Windows whose redrawOff flag is set never count as needing paint, whatever is pending.
bool needsPaint(const Wnd* w) { return !w->redrawOff && (!w->update.empty() || w->ncDirty || w->internalPaint); }

bool findRec(HWND h, HWND* out)
{
    Wnd* w = W(h);
    // Minimized child windows are skipped. Minimized windows without a parent are still searched.
    if (!w || !(w->style & WS_VISIBLE) || (w->minimized && w->parent)) return false;
    // Windows without a parent are never returned, only searched through.
    if (w->parent && needsPaint(w)) {
        if (w->update.empty() && !w->internalPaint && w->ncDirty) {
            // Only the frame is stale: redraw it right here, no WM_PAINT needed.
            w->ncDirty = false;
            // The WM_NCPAINT handler may destroy h, so h is looked up again below.
            Send(h, WM_NCPAINT, 1, 0);  // what it draws is shown when its DC is freed
        } else {
            *out = h;
            return true;
        }
    }
    if (!(w = W(h))) return false;
    // Children already found clean are skipped while nothing has been made dirty since, so that
    // painting many children one message at a time costs their number, not its square.
    unsigned gen = g_paintGen;
    // The std::min guards against a child list that shrank since the position was saved.
    size_t i = w->paintScanGen == gen ? std::min(w->paintScanFrom, w->children.size()) : 0;
    // W(h) is rechecked each step because a child's WM_NCPAINT may destroy h.
    for (; (w = W(h)) && i < w->children.size(); ++i)
        if (findRec(w->children[i], out)) break;
    if (!(w = W(h))) return false;
    bool found = i < w->children.size();
    // The position is saved only if nothing changed paint state during the scan. When a child is
    // found, its own index is saved, so it is checked again next time after its WM_PAINT has
    // cleared it.
    if (g_paintGen == gen) {
        w->paintScanFrom = i;
        w->paintScanGen = gen;
    }
    return found;
}

void drawCaret(cairo_surface_t* target, POINT topLeftOfTarget)
{
    InputState& in = Input();
    // The caret is drawn only while it has a visible owner, is not hidden and is in the "on" phase
    // of its blink.
    if (!in.caretOwner || in.caretHide > 0 || in.caretBlinkOff || !IsVisibleDeep(in.caretOwner)) return;
    POINT o = ClientOrigin(in.caretOwner);
    RECT r{o.x + in.caretPos.x, o.y + in.caretPos.y, o.x + in.caretPos.x + in.caretW, o.y + in.caretPos.y + in.caretH};
    Region vis = visibleRegion(in.caretOwner, true, true);
    cairo_t* cr = cairo_create(target);
    // A white DIFFERENCE fill inverts the pixels under the caret. It is clipped to what of the
    // owner can be seen; topLeftOfTarget maps screen coordinates onto the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const RECT& v : vis.rects()) {
        RECT i = RectIntersect(v, r);
        if (RectEmpty(i)) continue;
        cairo_rectangle(cr, i.left - topLeftOfTarget.x, i.top - topLeftOfTarget.y, i.right - i.left, i.bottom - i.top);
    }
    // With no rectangle added, the fill draws nothing.
    cairo_fill(cr);
    cairo_destroy(cr);
}
}  // namespace

void ExposeWindow(HWND h) { exposeRec(h); }

void MarkFrameDirty(HWND h)
{
    if (Wnd* w = W(h)) w->ncDirty = true;
    PaintStateChanged();
}

// The walk starts at the desktop, so every visible window meeting the screen area may become
// invalid.
void InvalidateScreenArea(const RECT& screen, HWND except) { invalidateAreaRec(DesktopHandle(), screen, except); }

bool FindPaintWindow(HWND filter, HWND* out)
{
    // With a filter, only that window and its descendants are searched.
    if (filter) {
        HWND found = nullptr;
        if (findRec(filter, &found)) {
            *out = found;
            return true;
        }
        return false;
    }
    // The top-level list is copied, because findRec sends messages that may change it.
    std::vector<HWND> tops = Desktop()->children;
    for (HWND t : tops)
        if (findRec(t, out)) return true;
    return false;
}

cairo_surface_t* SurfaceFor(HWND h, POINT* origin)
{
    HWND top = TopLevelOf(h);
    Wnd* t = W(top);
    if (!t) return nullptr;
    // The surface matches the top-level window's size, at least 1x1, and is rebuilt whenever that
    // size changed.
    int cx = std::max<LONG>(1, t->rc.right - t->rc.left), cy = std::max<LONG>(1, t->rc.bottom - t->rc.top);
    if (!t->surface || cairo_image_surface_get_width(t->surface) != cx ||
        cairo_image_surface_get_height(t->surface) != cy)
        ResizeSurface(t);
    POINT co = ClientOrigin(h), to = WindowOrigin(top);
    // The origin is h's client area relative to the top-level window's corner, which is where that
    // client area lies in the surface.
    if (origin) *origin = POINT{co.x - to.x, co.y - to.y};
    return t->surface;
}

void ResizeSurface(Wnd* t)
{
    int cx = std::max<LONG>(1, t->rc.right - t->rc.left), cy = std::max<LONG>(1, t->rc.bottom - t->rc.top);
    cairo_surface_t* s = PvCreateWindowSurface(cx, cy);
    if (t->surface) {
        // Keep what is there until the repaint arrives, so a resize does not flash.
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, t->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        PvDestroyWindowSurface(t->surface);
    }
    t->surface = s;
}

Wnd::~Wnd() { FreeSurface(this); }

void FreeSurface(Wnd* w)
{
    if (w->surface) PvDestroyWindowSurface(w->surface);
    w->surface = nullptr;
}

void DefEraseBackground(HWND h, HDC hdc)
{
    Wnd* w = W(h);
    if (!w || !w->wc.hbrBackground) return;
    RECT rc;
    GetClientRect(h, &rc);
    uintptr_t v = reinterpret_cast<uintptr_t>(w->wc.hbrBackground);
    // Background values from 1 to PV_SYSCOLOR_COUNT are a system color index plus one. For
    // example, a value of 6 fills with GetSysColor(5); any other value is used as a brush.
    if (v >= 1 && v <= PV_SYSCOLOR_COUNT) {
        CDC::FromHandle(hdc)->FillSolidRect(&rc, GetSysColor(int(v - 1)));
    } else {
        ::FillRect(hdc, &rc, w->wc.hbrBackground);
    }
}

// The desktop's picture: every visible top-level window's image in z-order, and the caret.
cairo_surface_t* ComposeDesktop()
{
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The caller owns the result. PvWriteScreenshot destroys it with PvDestroyWindowSurface.
    cairo_surface_t* out = PvCreateWindowSurface(std::max(1, cx), std::max(1, cy));
    cairo_t* cr = cairo_create(out);
    COLORREF bg = GetSysColor(COLOR_DESKTOP);
    cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
    cairo_paint(cr);
    std::vector<HWND> tops = Desktop()->children;
    // Walked from the end of the list, so the windows listed first are painted last and end up on
    // top.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Wnd* t = W(*it);
        if (!t || !(t->style & WS_VISIBLE) || t->minimized) continue;
        POINT o{0, 0};
        cairo_surface_t* s = SurfaceFor(*it, &o);
        if (!s) continue;
        // Each image is placed at its window's screen rectangle and filled only there.
        cairo_set_source_surface(cr, s, t->rc.left, t->rc.top);
        cairo_rectangle(cr, t->rc.left, t->rc.top, t->rc.right - t->rc.left, t->rc.bottom - t->rc.top);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // The caret goes on top of all windows. Screen and output coordinates coincide, hence the 0,0.
    drawCaret(out, POINT{0, 0});
    cairo_surface_flush(out);
    return out;
}

void ComposeWindowParts(HWND top, cairo_surface_t* target, const std::vector<RECT>& rects)
{
    POINT o;
    cairo_surface_t* s = W(top) ? SurfaceFor(top, &o) : nullptr;
    if (!s || rects.empty()) return;
    // Pending drawing on the window image is flushed before its pixels are read.
    cairo_surface_flush(s);
    cairo_t* cr = cairo_create(target);
    for (const RECT& r : rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    // SOURCE replaces the target pixels inside the given rectangles instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The rectangles are in top-level window coordinates, so the caret is drawn with the window
    // origin as the target's top-left.
    if (Input().caretOwner && TopLevelOf(Input().caretOwner) == top) drawCaret(target, WindowOrigin(top));
    cairo_surface_flush(target);
}

bool CaretRectIn(HWND top, RECT* out)
{
    InputState& in = Input();
    if (!in.caretOwner || in.caretHide > 0 || in.caretBlinkOff || TopLevelOf(in.caretOwner) != top ||
        !IsVisibleDeep(in.caretOwner))
        return false;
    POINT o = ClientOrigin(in.caretOwner), t = WindowOrigin(top);
    int x = o.x - t.x + in.caretPos.x, y = o.y - t.y + in.caretPos.y;
    *out = RECT{x, y, x + std::max(1, in.caretW), y + std::max(1, in.caretH)};
    return true;
}

}  // namespace pvwin

using namespace pvwin;

bool PvWriteScreenshot(const char* path)
{
    if (!path || !*path) return false;
    // Pending repaints are done first (and nothing else, so no input is handled behind the caller).
    HWND h = nullptr;
    // Each pass paints one window. The limit of 100000 passes stops the loop if painting keeps
    // making windows dirty.
    for (int guard = 0; guard < 100000 && FindPaintWindow(nullptr, &h); ++guard) {
        // WM_PAINT is built and dispatched here, without going through the message queue.
        MSG m{h, WM_PAINT, 0, 0, GetTickCount(), Input().cursor};
        DispatchMessage(&m);
    }
    cairo_surface_t* s = ComposeDesktop();
    bool ok = PvWriteSurfacePng(s, path);
    PvDestroyWindowSurface(s);
    return ok;
}

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase)
{
    if (!h) {
        // A null window invalidates every window, frames included.
        exposeRec(DesktopHandle());
        return TRUE;
    }
    Wnd* w = W(h);
    if (!w) return FALSE;
    invalidateClient(w, r, erase);
    return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN hrgn, BOOL erase)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    if (!hrgn) return InvalidateRect(h, nullptr, erase);
    CRgn* rgn = CRgn::FromHandle(hrgn);
    if (!rgn) return FALSE;
    // Each rectangle of the region is added as a separate piece, clipped to the client area.
    for (const CRect& r : rgn->PvGetRects()) invalidateClient(w, &r, erase);
    if (erase) w->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* r)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    if (r)
        w->update.subtract(*r);
    else
        w->update.clear();
    // The erase request is dropped only once nothing is left to paint.
    if (w->update.empty()) w->erase = false;
    // Only validating everything clears a pending internal paint.
    if (!r) w->internalPaint = false;
    return TRUE;
}

BOOL ValidateRgn(HWND h, HRGN hrgn)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    if (!hrgn) return ValidateRect(h, nullptr);
    CRgn* rgn = CRgn::FromHandle(hrgn);
    if (!rgn) return FALSE;
    for (const CRect& r : rgn->PvGetRects()) w->update.subtract(r);
    return TRUE;
}

bool PvIsRectInvalid(HWND h, const RECT& r)
{
    Wnd* w = W(h);
    return w && w->update.intersects(r);
}

BOOL GetUpdateRect(HWND h, LPRECT r, BOOL erase)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    RECT b = w->update.bounds();
    if (r) *r = b;
    // WM_ERASEBKGND is sent with a DC clipped to the update region. The erase request is cleared
    // only when the handler returns nonzero.
    if (erase && w->erase && !w->update.empty()) {
        HDC hdc = makeDC(h, true, &w->update);
        if (Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0)) {
            if ((w = W(h))) w->erase = false;
        }
        freeDC(hdc);
    }
    // FALSE means the update region is empty.
    return RectEmpty(b) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND h, HRGN hrgn, BOOL)
{
    Wnd* w = W(h);
    CRgn* rgn = hrgn ? CRgn::FromHandle(hrgn) : nullptr;
    if (!w || !rgn) return 0;
    // The target region is emptied first, then every update piece is ORed into it.
    rgn->SetRectRgn(0, 0, 0, 0);
    for (const RECT& r : w->update.rects()) {
        CRgn part;
        part.CreateRectRgnIndirect(&r);
        rgn->CombineRgn(rgn, &part, RGN_OR);
    }
    // The result is decided by the number of pieces: none, exactly one, or more.
    return w->update.empty() ? NULLREGION : (w->update.rects().size() == 1 ? SIMPLEREGION : 3);
}

BOOL UpdateWindow(HWND h)
{
    Wnd* w = W(h);
    if (!w) return FALSE;
    // Hidden windows and windows whose redrawOff flag is set report success without painting.
    if (!IsVisibleDeep(h) || w->redrawOff) return TRUE;
    // When only the frame is stale, it is redrawn directly. Otherwise BeginPaint, reached from
    // WM_PAINT, repaints the frame as well.
    if (w->ncDirty && w->update.empty() && !w->internalPaint) {
        w->ncDirty = false;
        Send(h, WM_NCPAINT, 1, 0);
        return TRUE;
    }
    if (!w->update.empty() || w->internalPaint) {
        MSG m{h, WM_PAINT, 0, 0, GetTickCount(), Input().cursor};
        DispatchMessage(&m);
    }
    return TRUE;
}

static void redrawRec(HWND h, const RECT* r, UINT flags, bool top)
{
    Wnd* w = W(h);
    if (!w) return;
    if (flags & RDW_INVALIDATE) {
        // r is in this window's client coordinates and is clipped to the client area.
        invalidateClient(w, r, (flags & RDW_ERASE) != 0);
        if (flags & RDW_FRAME) w->ncDirty = true;
        if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
        PaintStateChanged();
    }
    if (flags & RDW_VALIDATE) {
        if (r)
            w->update.subtract(*r);
        else
            w->update.clear();
        if (flags & RDW_NOFRAME) w->ncDirty = false;
        if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
    // Children are visited when RDW_ALLCHILDREN is given, each with a copy of the flags.
    if ((flags & RDW_ALLCHILDREN) || (top && !(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN) && false)) {
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            Wnd* cw = W(c);
            if (!cw) continue;
            if (r) {
                // r moves from this window's client coordinates into the child's. For example, a
                // child at (10,20) whose client area starts at (2,3) gets r shifted by (-12,-23).
                RECT cr = RectOffset(*r, -cw->rc.left - cw->rcClient.left, -cw->rc.top - cw->rcClient.top);
                redrawRec(c, &cr, flags, false);
            } else {
                redrawRec(c, nullptr, flags, false);
            }
        }
    }
}

static void updateRec(HWND h)
{
    // Parents are updated before their children, and the child list is copied in case painting
    // changes it.
    UpdateWindow(h);
    if (!W(h)) return;
    std::vector<HWND> kids = W(h)->children;
    for (HWND c : kids) updateRec(c);
}

BOOL RedrawWindow(HWND h, const RECT* r, HRGN hrgn, UINT flags)
{
    if (!h) h = DesktopHandle();
    if (!W(h)) return FALSE;
    if (hrgn) {
        CRgn* rgn = CRgn::FromHandle(hrgn);
        if (rgn)
            for (const CRect& part : rgn->PvGetRects()) redrawRec(h, &part, flags, true);
    } else if (h == DesktopHandle()) {
        // For the desktop, every top-level window and all its descendants are redrawn.
        for (HWND t : Desktop()->children) redrawRec(t, nullptr, flags | RDW_ALLCHILDREN, true);
    } else {
        redrawRec(h, r, flags, true);
    }
    // RDW_ERASENOW does the same full update as RDW_UPDATENOW.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (h == DesktopHandle()) {
            std::vector<HWND> tops = Desktop()->children;
            for (HWND t : tops) updateRec(t);
        } else if (flags & RDW_ALLCHILDREN) {
            updateRec(h);
        } else {
            UpdateWindow(h);
        }
    }
    return TRUE;
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps)
{
    Wnd* w = W(h);
    if (!w || !ps) return nullptr;
    ++w->paintSerial;
    *ps = PAINTSTRUCT{};
    // The frame is painted first, and the window may be destroyed while it is.
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(h, WM_NCPAINT, 1, 0);
        if (!(w = W(h))) return nullptr;
    }
    Region upd = w->update;
    bool erase = w->erase;
    // The update state is cleared before any drawing, so invalidations made while painting wait
    // for the next WM_PAINT.
    w->update.clear();
    w->erase = false;
    w->internalPaint = false;
    // The DC is clipped to the snapshot of the update region, so drawing outside it is not shown.
    HDC hdc = makeDC(h, true, &upd);
    // fErase stays TRUE when the erase handler returned zero, telling the painter to erase for
    // itself.
    if (erase) ps->fErase = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    ps->hdc = hdc;
    RECT cr{0, 0, 0, 0};
    if (W(h)) GetClientRect(h, &cr);
    // rcPaint is the bounding box of the painted region, limited to the client area.
    ps->rcPaint = RectIntersect(upd.bounds(), cr);
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (!ps) return FALSE;
    // The pixels are presented only here, not while drawing.
    freeDC(ps->hdc);  // shows what was painted
    return TRUE;
}

HDC GetDC(HWND h)
{
    if (!h) {
        // The screen: a snapshot of the desktop to read from, composed only if something reads
        // or draws (most callers only ask device capabilities or measure text). What is drawn on
        // it is not kept.
        CDC dc;
        dc.PvAttachLazySurface([] { return ComposeDesktop(); });
        HDC hdc = dc.Detach();
        // An empty area is recorded so that ReleaseDC accepts this DC and presents nothing.
        DCs().emplace(hdc, DCArea{});
        return hdc;
    }
    if (!W(h)) return nullptr;
    return makeDC(h, true, nullptr);
}

HDC GetWindowDC(HWND h)
{
    if (!h) return GetDC(nullptr);
    if (!W(h)) return nullptr;
    return makeDC(h, false, nullptr);
}

namespace pvwin {
// A window DC that leaves out the client area. Freeing it presents only the frame pieces.
HDC GetFrameDC(HWND h) { return W(h) ? makeDC(h, false, nullptr, true) : nullptr; }
}  // namespace pvwin

int ReleaseDC(HWND, HDC hdc)
{
    // Zero means the handle was not handed out here or was already released.
    if (DCs().find(hdc) == DCs().end()) return 0;
    freeDC(hdc);  // shows what was drawn
    return 1;
}

namespace {

// Moves the pixels that land in `dst` (window coordinates; `origin` is the window's place in the
// surface) by dx, dy. One rectangle, the common case, moves in place row by row, in the order
// that reads every row before it is overwritten; several go through a copy of their source only.
void movePixels(cairo_surface_t* surf, POINT origin, const Region& dst, int dx, int dy)
{
    const cairo_format_t format = cairo_image_surface_get_format(surf);
    const size_t kPixelBytes = 4;
    // Only 4-byte pixel formats take the in-place path.
    if (dst.rects().size() == 1 && (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32)) {
        const RECT d = RectOffset(dst.rects()[0], origin.x, origin.y);
        unsigned char* data = cairo_image_surface_get_data(surf);
        const int stride = cairo_image_surface_get_stride(surf);
        const size_t width = size_t(d.right - d.left) * kPixelBytes;
        const int rows = d.bottom - d.top;
        for (int i = 0; i < rows; ++i) {
            // Moving down (dy > 0) copies the bottom row first, so each source row is read before
            // it is overwritten. Within a row, memmove handles overlap whatever the sign of dx.
            const int y = dy > 0 ? d.bottom - 1 - i : d.top + i;
            unsigned char* to = data + ptrdiff_t(y) * stride + ptrdiff_t(d.left) * ptrdiff_t(kPixelBytes);
            // The source pixel is (x - dx, y - dy). With dy = 1, row 19 takes row 18 before row 18
            // takes row 17.
            std::memmove(to, to - ptrdiff_t(dy) * stride - ptrdiff_t(dx) * ptrdiff_t(kPixelBytes), width);
        }
        return;
    }
    // The bounds of the source pixels: dst moved back by dx, dy, in surface coordinates.
    const RECT from = RectOffset(RectOffset(dst.bounds(), -dx, -dy), origin.x, origin.y);
    cairo_surface_t* copy =
        cairo_surface_create_similar_image(surf, format, from.right - from.left, from.bottom - from.top);
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, surf, -from.left, -from.top);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    c = cairo_create(surf);
    for (const RECT& d : dst.rects())
        cairo_rectangle(c, origin.x + d.left, origin.y + d.top, d.right - d.left, d.bottom - d.top);
    cairo_clip(c);
    // The copy is placed so that the pixel taken from (x, y) lands at (x + dx, y + dy). The clip
    // limits the result to dst's pieces.
    cairo_set_source_surface(c, copy, from.left + dx, from.top + dy);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_destroy(copy);
}

// Tells the back end which pixels moved, each part of `dst` after every part it may read from
// has moved (the parts nearest where the pixels go, first).
void showMoved(HWND top, const Region& dst, POINT origin, int dx, int dy)
{
    std::vector<RECT> parts = dst.rects();
    std::sort(parts.begin(), parts.end(), [dx, dy](const RECT& a, const RECT& b) {
        // Pieces nearest the direction of travel come first. For example, with dy > 0, lower
        // pieces come before higher ones, and ties are broken by left edge by the sign of dx.
        if (a.top != b.top) return dy > 0 ? a.top > b.top : a.top < b.top;
        return dx > 0 ? a.left > b.left : a.left < b.left;
    });
    for (const RECT& d : parts) CurrentBackend().scrolled(top, RectOffset(d, origin.x, origin.y), dx, dy);
}

}  // namespace

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
    Wnd* w = W(h);
    if (!w) return 0;  // ERROR
    RECT cr;
    GetClientRect(h, &cr);
    // Both rectangles are cut to the client area, and only their intersection can change.
    RECT scroll = prcScroll ? RectIntersect(*prcScroll, cr) : cr;
    RECT clip = prcClip ? RectIntersect(*prcClip, cr) : cr;
    RECT area = RectIntersect(scroll, clip);
    Region exposed;
    exposed.add(area);
    if ((dx || dy) && !RectEmpty(area)) {
        // Pixels that can be moved: visible, not waiting for a repaint, inside the scroll rectangle.
        POINT co = ClientOrigin(h);
        Region src = visibleRegion(h, true, true);
        src.offset(-co.x, -co.y);
        src.intersect(scroll);
        // Pixels still waiting for a repaint are stale and are not moved.
        for (const RECT& u : w->update.rects()) src.subtract(u);
        Region dst = src;
        dst.offset(dx, dy);
        // Moved pixels are kept only where they land inside both the scroll and clip rectangles.
        dst.intersect(area);
        POINT origin;
        cairo_surface_t* surf = SurfaceFor(h, &origin);
        if (surf && !dst.empty()) {
            // The surface is flushed before raw pixel access, and mark_dirty afterwards makes
            // cairo see the change.
            cairo_surface_flush(surf);
            movePixels(surf, origin, dst, dx, dy);
            cairo_surface_mark_dirty(surf);
            if (HWND top = TopLevelOf(h)) showMoved(top, dst, origin, dx, dy);
        }
        // What is left of the area, where no pixel arrived, is the exposed part.
        for (const RECT& d : dst.rects()) exposed.subtract(d);
        // Pending repaints move with the pixels they belong to.
        Region moved;
        Region kept;
        // Update pieces inside the scroll rectangle move with it and are then clipped. Pieces
        // outside it stay where they are.
        for (const RECT& u : w->update.rects()) {
            RECT in = RectIntersect(u, scroll);
            if (!RectEmpty(in)) moved.add(RectOffset(in, dx, dy));
            Region rest;
            rest.add(u);
            rest.subtract(scroll);
            for (const RECT& k : rest.rects()) kept.add(k);
        }
        moved.intersect(clip);
        w->update = kept;
        for (const RECT& m : moved.rects()) w->update.add(m);
        PaintStateChanged();
        InputState& in = Input();
        if (in.caretOwner == h) {
            POINT p = in.caretPos;
            // The caret moves only when its position lies in the scroll rectangle.
            if (p.x >= scroll.left && p.x < scroll.right && p.y >= scroll.top && p.y < scroll.bottom)
                in.caretPos = POINT{p.x + dx, p.y + dy};
        }
    } else if (!dx && !dy) {
        // With no movement, nothing is exposed.
        exposed.clear();
    }
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            Wnd* cw = W(c);
            if (!cw) continue;
            // Without prcScroll, every child is moved.
            if (prcScroll && RectEmpty(RectIntersect(cw->rc, *prcScroll))) continue;
            SetWindowPos(c, nullptr, cw->rc.left + dx, cw->rc.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // SetWindowPos may have destroyed the window, so it is looked up again.
    if ((w = W(h)) && (flags & SW_INVALIDATE)) {
        for (const RECT& e : exposed.rects()) w->update.add(e);
        if (flags & SW_ERASE) w->erase = true;
        PaintStateChanged();
    }
    if (prcUpdate) *prcUpdate = exposed.bounds();
    if (hrgnUpdate)
        if (CRgn* rgn = CRgn::FromHandle(hrgnUpdate)) {
            rgn->SetRectRgn(0, 0, 0, 0);
            for (const RECT& e : exposed.rects()) {
                CRgn part;
                part.CreateRectRgnIndirect(&e);
                rgn->CombineRgn(rgn, &part, RGN_OR);
            }
        }
    // Any non-empty exposed area is reported as SIMPLEREGION.
    return exposed.empty() ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* r, const RECT* clip)
{
    // The exposed area is always invalidated and erased. Children move with the contents only when
    // the whole client area scrolls.
    UINT flags = SW_INVALIDATE | SW_ERASE | (r ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(h, dx, dy, r, clip, nullptr, nullptr, flags) != 0;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// Device contexts: creation, the window seam, state, mapping modes, clipping, selection.

#include <cairo-pdf.h>

#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/sys/system.h"

using namespace pvgdi;

namespace {

// Dots per inch for every DC that is not a printer. GetDeviceCaps derives screen sizes in
// millimetres from it: a 1920-pixel-wide screen gives 1920 * 254 / 960 = 508 mm.
constexpr int kScreenDpi = 96;

// Takes one more reference on the pen, brush and font a state names, so a copied state can later
// be released on its own. The clip region is not counted; copyState duplicates it instead.
void refState(const DCState& s)
{
    AddRef(s.pen);
    AddRef(s.brush);
    AddRef(s.font);
}

// Drops the state's references and destroys its clip. It nulls the clip pointer so the region
// cannot be destroyed a second time through this state.
void unrefState(DCState& s)
{
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    if (s.clip) cairo_region_destroy(s.clip);
    s.clip = nullptr;
}

// Makes a copy that owns its resources. The struct is copied shallowly, then the clip region is
// deep-copied and the objects gain references. SaveDC can then push the copy and the live state
// can change without either side freeing what the other uses.
DCState copyState(const DCState& s)
{
    DCState c = s;
    if (s.clip) c.clip = cairo_region_copy(s.clip);
    refState(c);
    return c;
}

// a * b / c rounded half away from zero, as MulDiv does.
long mulDivRound(long a, long b, long c)
{
    // A zero divisor leaves a unchanged. The product is formed in long long so two 32-bit values
    // cannot overflow before the division.
    if (c == 0) return a;
    const long long n = (long long)a * b;
    const long long q = n / c, r = n % c;
    const bool neg = (n < 0) != (c < 0);
    // Rounds half away from zero by checking the truncated remainder. For 7/2, q=3 and r=1, and 2
    // >= 2 gives 4. For -7/2, q=-3 and r=-1, and the signs differ, giving -4. For 5/3, q=1 and
    // r=2, and 4 >= 3 gives 2.
    if (2 * std::llabs(r) >= std::llabs((long long)c)) return long(neg ? q - 1 : q + 1);
    return long(q);
}

// Only a null test: any non-null handle counts as live.
bool liveDC(HDC dc) { return dc != nullptr; }

}  // namespace

namespace pvgdi {

// Every DC starts with the black pen, the white brush and the system font. Screen and information
// DCs get the whole screen as bounds. Other kinds keep the default bounds until SetTarget supplies
// them.
HDC NewDC(DCKind kind)
{
    auto* dc = new HDC__;
    dc->kind = kind;
    dc->st.pen = StockPen(BLACK_PEN);
    dc->st.brush = StockBrush(WHITE_BRUSH);
    dc->st.font = StockFont(SYSTEM_FONT);
    if (kind == DCKind::Screen || kind == DCKind::Info) {
        dc->bounds = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return dc;
}

void FreeDC(HDC dc)
{
    if (!dc) return;
    // A printer DC freed mid-document first shows the open page and finishes the surface, so the
    // output already drawn is written out.
    if (dc->kind == DCKind::Printer && dc->inDoc) {
        // A document never ended: finish what was drawn rather than leave a broken file.
        if (dc->inPage && dc->cr) cairo_show_page(dc->cr);
        if (dc->surface) cairo_surface_finish(dc->surface);
    }
    // The order matters. States are released first, then the cairo context is destroyed before the
    // surface it draws on. The surface is flushed so pending drawing lands before the reference is
    // dropped.
    unrefState(dc->st);
    for (auto& s : dc->saved) unrefState(s);
    if (dc->cr) cairo_destroy(dc->cr);
    if (dc->surface) {
        cairo_surface_flush(dc->surface);
        cairo_surface_destroy(dc->surface);
    }
    if (dc->bitmap) Release(dc->bitmap);
    if (dc->sysClip) cairo_region_destroy(dc->sysClip);
    if (dc->effClip) cairo_region_destroy(dc->effClip);
    // The wrapping CDC keeps pointers to this handle. They are cleared so its destructor, which
    // calls DeleteDC while m_hDC is set, does not reach a freed handle.
    if (dc->wrapper) {
        dc->wrapper->m_hDC = nullptr;
        if (dc->wrapper->m_hAttribDC == dc) dc->wrapper->m_hAttribDC = nullptr;
    }
    // The temporary CDC from FromHandle gets its handles nulled before delete. Its destructor then
    // skips DeleteDC instead of freeing this DC again.
    if (dc->temp) {
        dc->temp->m_hDC = nullptr;
        dc->temp->m_hAttribDC = nullptr;
        delete dc->temp;
    }
    delete dc;
}

// Replaces the drawing target. The old context and the DC's surface reference are dropped. The DC
// takes its own reference on the new surface, so the caller keeps and releases its own. A null
// surface leaves the DC with no context.
void SetTarget(HDC dc, cairo_surface_t* surface, POINT origin, RECT bounds)
{
    if (dc->cr) cairo_destroy(dc->cr);
    dc->cr = nullptr;
    if (dc->surface) {
        cairo_surface_flush(dc->surface);
        cairo_surface_destroy(dc->surface);
    }
    dc->surface = surface ? cairo_surface_reference(surface) : nullptr;
    dc->origin = origin;
    dc->bounds = bounds;
    dc->raster = false;
    if (surface) {
        dc->cr = cairo_create(surface);
        // On image surfaces, only RGB24 and ARGB32 formats are exposed as raw pixels through
        // GetRaster. The origin translation makes device (0,0) land at pixel (origin.x, origin.y).
        if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
            const cairo_format_t f = cairo_image_surface_get_format(surface);
            dc->raster = f == CAIRO_FORMAT_RGB24 || f == CAIRO_FORMAT_ARGB32;
            cairo_translate(dc->cr, origin.x, origin.y);
        } else if (dc->kind == DCKind::Printer) {
            // Printer surfaces work in points, so device units in printer dots are scaled by
            // 72/dpi. At 300 dpi the factor is 0.24, and 300 device units become 72 points, one
            // inch.
            cairo_scale(dc->cr, 72.0 / dc->printer.dpiX, 72.0 / dc->printer.dpiY);
            cairo_translate(dc->cr, origin.x, origin.y);
        }
        // Antialiasing is off so lines and fills cover whole pixels only.
        cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
    }
    // Bounds may have changed, so the composed clip and the clip installed in cairo are both
    // stale.
    ClipChanged(dc);
}

// Invalidates both clip caches. EffectiveClip rebuilds the region on demand, and PrepareCairo
// reinstalls it in the context on its next call.
void ClipChanged(HDC dc)
{
    if (dc->effClip) cairo_region_destroy(dc->effClip);
    dc->effClip = nullptr;
    dc->crClipValid = false;
}

// The clip in force, in device units: the bounds rectangle intersected with the system clip and
// then with the application clip. It is cached until ClipChanged. With empty bounds the result is
// an empty region.
const cairo_region_t* EffectiveClip(HDC dc)
{
    if (!dc->effClip) {
        const cairo_rectangle_int_t b{dc->bounds.left, dc->bounds.top, dc->bounds.right - dc->bounds.left,
                                      dc->bounds.bottom - dc->bounds.top};
        cairo_region_t* r = cairo_region_create_rectangle(&b);
        if (dc->sysClip) cairo_region_intersect(r, dc->sysClip);
        if (dc->st.clip) cairo_region_intersect(r, dc->st.clip);
        dc->effClip = r;
    }
    return dc->effClip;
}

// A lazily composed DC gets its picture now.
void EnsureTarget(HDC dc)
{
    // Runs the composer at most once. It is moved out and explicitly nulled before the call,
    // because a moved-from std::function is left in an unspecified state. A composer returning
    // null is not retried.
    if (!dc->compose) return;
    auto compose = std::move(dc->compose);
    dc->compose = nullptr;
    if (cairo_surface_t* s = compose()) {
        // The DC keeps the bounds it already had; for a lazy DC these are the screen bounds set in
        // NewDC.
        SetTarget(dc, s, POINT{0, 0}, dc->bounds);
        cairo_surface_destroy(s);  // the DC holds its own reference
    }
}

// The context to draw with, or null when there is no target or a printer DC is outside a page.
// Callers must check for null before drawing.
cairo_t* PrepareCairo(HDC dc)
{
    EnsureTarget(dc);
    if (!dc->cr || (dc->kind == DCKind::Printer && !dc->inPage)) return nullptr;
    // The clip is rebuilt only after ClipChanged. The rectangles pass through the same translation
    // and printer scaling as drawing does. An empty region adds no rectangles, so cairo_clip then
    // clips everything away.
    if (!dc->crClipValid) {
        cairo_reset_clip(dc->cr);
        const cairo_region_t* clip = EffectiveClip(dc);
        const int n = cairo_region_num_rectangles(clip);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t c;
            cairo_region_get_rectangle(clip, i, &c);
            cairo_rectangle(dc->cr, c.x, c.y, c.width, c.height);
        }
        cairo_clip(dc->cr);
        dc->crClipValid = true;
    }
    return dc->cr;
}

// The new object is referenced before the old one is released. Reselecting the object already
// selected therefore never drops its count to zero in between. Types other than pen, brush and
// font are ignored.
void SelectInto(HDC dc, HGDIOBJ h)
{
    switch (h->pvType) {
    case OBJ_PEN:
        AddRef(h);
        Release(dc->st.pen);
        dc->st.pen = static_cast<PenObj*>(h);
        break;
    case OBJ_BRUSH:
        AddRef(h);
        Release(dc->st.brush);
        dc->st.brush = static_cast<BrushObj*>(h);
        break;
    case OBJ_FONT:
        AddRef(h);
        Release(dc->st.font);
        dc->st.font = static_cast<FontObj*>(h);
        break;
    default: break;
    }
}

// Viewport units per window unit. A zero window extent is treated as a scale of 1 instead of
// dividing by zero.
double ScaleX(HDC dc)
{
    const DCState& s = dc->st;
    return s.winExt.x ? double(s.vpExt.x) / s.winExt.x : 1.0;
}

double ScaleY(HDC dc)
{
    const DCState& s = dc->st;
    return s.winExt.y ? double(s.vpExt.y) / s.winExt.y : 1.0;
}

// Maps logical to device units. MM_TEXT only shifts by the origins. Other modes scale with
// rounding. In MM_LOMETRIC at 96 dpi, x=254 becomes 254*96/254 = 96, and y=100 becomes 100*-96/254
// = -37.8, rounded to -38.
POINT LpToDp(HDC dc, int x, int y)
{
    const DCState& s = dc->st;
    if (s.mapMode == MM_TEXT) return POINT{x - s.winOrg.x + s.vpOrg.x, y - s.winOrg.y + s.vpOrg.y};
    return POINT{int(mulDivRound(long(x) - s.winOrg.x, s.vpExt.x, s.winExt.x) + s.vpOrg.x),
                 int(mulDivRound(long(y) - s.winOrg.y, s.vpExt.y, s.winExt.y) + s.vpOrg.y)};
}

// The inverse mapping. Both directions round, so a point taken through LpToDp and back can come
// out one unit away from where it started.
POINT DpToLp(HDC dc, int x, int y)
{
    const DCState& s = dc->st;
    if (s.mapMode == MM_TEXT) return POINT{x - s.vpOrg.x + s.winOrg.x, y - s.vpOrg.y + s.winOrg.y};
    return POINT{int(mulDivRound(long(x) - s.vpOrg.x, s.winExt.x, s.vpExt.x) + s.winOrg.x),
                 int(mulDivRound(long(y) - s.vpOrg.y, s.winExt.y, s.vpExt.y) + s.winOrg.y)};
}

// The corners are re-sorted because a negative viewport extent flips an axis. In MM_LOMETRIC, a
// logical top 0 and bottom 100 map to device 0 and -38, and the result is top -38, bottom 0.
RECT LpToDpRect(HDC dc, const RECT& r)
{
    POINT a = LpToDp(dc, r.left, r.top), b = LpToDp(dc, r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int DpiX(HDC dc) { return dc->kind == DCKind::Printer ? dc->printer.dpiX : kScreenDpi; }

int DpiY(HDC dc) { return dc->kind == DCKind::Printer ? dc->printer.dpiY : kScreenDpi; }

// Flushes before handing out the pixel pointer so cairo's pending drawing is in memory. The stride
// is converted from bytes to 32-bit pixels. Anyone who writes through the pointer must call
// MarkDirty afterwards, or cairo may keep stale cached data.
bool GetRaster(HDC dc, Raster& r)
{
    EnsureTarget(dc);
    if (!dc->raster || !dc->surface) return false;
    cairo_surface_flush(dc->surface);
    r.px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dc->surface));
    r.stride = cairo_image_surface_get_stride(dc->surface) / 4;
    r.w = cairo_image_surface_get_width(dc->surface);
    r.h = cairo_image_surface_get_height(dc->surface);
    // Only a memory DC with a mono bitmap selected is reported as monochrome.
    r.mono = dc->kind == DCKind::Memory && dc->bitmap && dc->bitmap->mono;
    return r.px != nullptr;
}

void MarkDirty(HDC dc)
{
    // Tells cairo that pixels changed outside its own drawing calls.
    if (dc->surface) cairo_surface_mark_dirty(dc->surface);
}

}  // namespace pvgdi

// ---- Handle-level DC functions ----

HDC CreateCompatibleDC(HDC)
{
    // The argument is ignored. The new DC draws on the stock bitmap, and its bounds are that
    // bitmap's size, until another bitmap is selected.
    HDC dc = NewDC(DCKind::Memory);
    BitmapObj* bm = StockBitmap();
    dc->bitmap = bm;
    SetTarget(dc, bm->surface, POINT{0, 0}, RECT{0, 0, bm->w, bm->h});
    return dc;
}

// Exact, case-sensitive match with "DISPLAY"; a null name never matches.
static bool isDisplay(LPCTSTR s) { return s && std::strcmp(s, "DISPLAY") == 0; }

HDC CreateDC(LPCTSTR pszDriver, LPCTSTR pszDevice, LPCTSTR, const void*)
{
    // Only the display can be opened here; any other driver or device name yields null.
    if (!isDisplay(pszDriver) && !isDisplay(pszDevice)) return nullptr;
    return NewDC(DCKind::Screen);
}

HDC CreateIC(LPCTSTR pszDriver, LPCTSTR pszDevice, LPCTSTR, const void*)
{
    if (!isDisplay(pszDriver) && !isDisplay(pszDevice)) return nullptr;
    return NewDC(DCKind::Info);
}

// Works on the raw handle. FreeDC clears any CDC that wraps it.
BOOL DeleteDC(HDC hdc)
{
    if (!hdc) return FALSE;
    FreeDC(hdc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    // FromHandle makes a temporary CDC when no CDC is attached, so selection goes through the same
    // code either way.
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->SelectObject(h) : nullptr;
}

int GetDeviceCaps(HDC hdc, int index)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetDeviceCaps(index) : 0;
}

// ---- CDC: handles and creation ----

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC()
{
    // Frees the handle only while it is still attached. Detach or FreeDC null m_hDC first, and the
    // destructor then leaves the handle alone.
    if (m_hDC) DeleteDC();
}

// Returns the attached wrapper if there is one. Otherwise it returns one temporary CDC per handle,
// created on first request, whose output and attribute handles are the same. FreeDC deletes that
// temporary.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!liveDC(hDC)) return nullptr;
    if (hDC->wrapper) return hDC->wrapper;
    if (!hDC->temp) {
        hDC->temp = new CDC;
        hDC->temp->m_hDC = hDC;
        hDC->temp->m_hAttribDC = hDC;
    }
    return hDC->temp;
}

BOOL CDC::Attach(HDC hDC)
{
    // Refuses a null handle, and refuses when this CDC already holds one.
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    hDC->wrapper = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // The handle's back-pointer is cleared only if it names this CDC. The handle is returned, not
    // freed.
    if (h && h->wrapper == this) h->wrapper = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCTSTR d, LPCTSTR dev, LPCTSTR out, const void* init)
{
    return Attach(::CreateDC(d, dev, out, init));
}

BOOL CDC::CreateIC(LPCTSTR d, LPCTSTR dev, LPCTSTR out, const void* init)
{
    return Attach(::CreateIC(d, dev, out, init));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Detaching first means FreeDC finds no wrapper, and this object's handles are already null
    // when the DC is freed.
    HDC h = Detach();
    return ::DeleteDC(h);
}

// ---- The window seam ----

BOOL CDC::PvAttachLazySurface(std::function<cairo_surface_t*()> compose)
{
    // The DC gets no surface yet. The composer runs on the first EnsureTarget, which PrepareCairo
    // and GetRaster call. Unlike PvAttachSurface, it fails when a handle is already attached.
    if (!compose || m_hDC || !Attach(NewDC(DCKind::Screen))) return FALSE;
    m_hDC->compose = std::move(compose);
    return TRUE;
}

BOOL CDC::PvAttachSurface(cairo_surface_t* surface, POINT origin, const RECT& clip)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return FALSE;
    // Reuses an attached handle, keeping its state, or creates a screen DC.
    if (!m_hDC && !Attach(NewDC(DCKind::Screen))) return FALSE;
    HDC dc = m_hDC;
    RECT bounds{0, 0, 0, 0};
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        // Device coordinates are shifted by the origin, so bounds are the surface rectangle moved
        // by -origin. For an 800x600 surface with origin (100,50), the bounds are
        // {-100,-50,700,550}.
        bounds = RECT{-origin.x, -origin.y, cairo_image_surface_get_width(surface) - origin.x,
                      cairo_image_surface_get_height(surface) - origin.y};
    }
    SetTarget(dc, surface, origin, bounds);
    if (dc->sysClip) cairo_region_destroy(dc->sysClip);
    // Negative widths or heights are clamped to zero, so an inverted clip rectangle yields an
    // empty region rather than an invalid one. It replaces any earlier system clip.
    const cairo_rectangle_int_t c{clip.left, clip.top, std::max<int>(0, clip.right - clip.left),
                                  std::max<int>(0, clip.bottom - clip.top)};
    dc->sysClip = cairo_region_create_rectangle(&c);
    // Needed again even though SetTarget called ClipChanged, because the system clip changed after
    // that call.
    ClipChanged(dc);
    return TRUE;
}

void CDC::PvSetSystemClipRgn(const CRgn* pRgn)
{
    if (!m_hDC || !pRgn || !IsLive(pRgn->m_hObject)) return;
    cairo_region_t* r = static_cast<RgnObj*>(pRgn->m_hObject)->rgn;
    // A second call can only narrow the system clip. The first call copies the region, so the CRgn
    // keeps sole ownership of its own region.
    if (m_hDC->sysClip)
        cairo_region_intersect(m_hDC->sysClip, r);
    else
        m_hDC->sysClip = cairo_region_copy(r);
    ClipChanged(m_hDC);
}

// Frees the whole DC, including its surface reference, through FreeDC.
void CDC::PvDetachSurface() { DeleteDC(); }

cairo_surface_t* CDC::PvGetSurface() const { return m_hDC ? m_hDC->surface : nullptr; }

CPoint CDC::PvGetSurfaceOrigin() const { return m_hDC ? CPoint(m_hDC->origin) : CPoint(); }

// ---- State ----

int CDC::SaveDC()
{
    if (!m_hDC) return 0;
    // The saved copy holds its own references and clip. The return value is the new depth, 1 for
    // the first save.
    m_hDC->saved.push_back(copyState(m_hDC->st));
    return int(m_hDC->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    if (!m_hDC) return FALSE;
    auto& saved = m_hDC->saved;
    const int n = int(saved.size());
    // A negative number counts back from the top: with three saved states, -1 selects 3 and -3
    // selects 1. A result of 0 or beyond the stack fails with nothing changed.
    const int target = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (target < 1 || target > n) return FALSE;
    unrefState(m_hDC->st);
    // The target state is moved into place, and its references now belong to the current state.
    // States saved after it are released. The resize then drops the target's slot without
    // releasing it a second time.
    m_hDC->st = saved[size_t(target - 1)];
    for (size_t i = size_t(target); i < saved.size(); ++i) unrefState(saved[i]);
    saved.resize(size_t(target - 1));
    ClipChanged(m_hDC);
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    // Answers from the attribute DC when there is one.
    HDC dc = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!dc) return 0;
    const bool printer = dc->kind == DCKind::Printer;
    const PvPrinterSettings& p = dc->printer;
    // Paper sizes and margins are in tenths of a millimetre. Landscape swaps width and height, and
    // each margin moves to the edge it rotates onto.
    const int paperW = p.landscape ? p.paperHeight : p.paperWidth;
    const int paperH = p.landscape ? p.paperWidth : p.paperHeight;
    const int mL = p.landscape ? p.marginTop : p.marginLeft, mR = p.landscape ? p.marginBottom : p.marginRight;
    const int mT = p.landscape ? p.marginRight : p.marginTop, mB = p.landscape ? p.marginLeft : p.marginBottom;
    // Tenths of a millimetre to dots: 254 tenths make an inch. An A4 width of 2100 minus two 100
    // margins at 300 dpi gives px(1900, 300) = 2244.09, rounded to 2244.
    auto px = [](int tenthsMm, int dpi) { return int(std::lround(tenthsMm * dpi / 254.0)); };
    switch (nIndex) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // The printable size in whole millimetres, 190 in that example. For the screen it is derived
    // from the pixel count at 96 dpi.
    case HORZSIZE: return printer ? (paperW - mL - mR) / 10 : GetSystemMetrics(SM_CXSCREEN) * 254 / (kScreenDpi * 10);
    case VERTSIZE: return printer ? (paperH - mT - mB) / 10 : GetSystemMetrics(SM_CYSCREEN) * 254 / (kScreenDpi * 10);
    case HORZRES:
        if (printer) return px(paperW - mL - mR, p.dpiX);
        // A memory DC reports the size of its selected bitmap.
        if (dc->kind == DCKind::Memory && dc->bitmap) return dc->bitmap->w;
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        if (printer) return px(paperH - mT - mB, p.dpiY);
        if (dc->kind == DCKind::Memory && dc->bitmap) return dc->bitmap->h;
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        // Only a memory DC with a mono bitmap reports one bit per pixel.
        if (dc->kind == DCKind::Memory && dc->bitmap && dc->bitmap->mono) return 1;
        return printer ? 24 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DIBTODEV;
    case LOGPIXELSX: return DpiX(dc);
    case LOGPIXELSY: return DpiY(dc);
    case SIZEPALETTE: return 0;
    case PHYSICALWIDTH: return printer ? px(paperW, p.dpiX) : 0;
    case PHYSICALHEIGHT: return printer ? px(paperH, p.dpiY) : 0;
    case PHYSICALOFFSETX: return printer ? px(mL, p.dpiX) : 0;
    case PHYSICALOFFSETY: return printer ? px(mT, p.dpiY) : 0;
    default: return 0;
    }
}

// ---- Objects ----

HGDIOBJ CDC::SelectObject(HGDIOBJ h)
{
    // Returns the previously selected object, or null on failure. Regions and bitmaps take their
    // own paths and return early. Pens, brushes and fonts fall through to the shared selection
    // below.
    if (!m_hDC || !IsLive(h)) return nullptr;
    HDC dc = m_hDC;
    HGDIOBJ old = nullptr;
    switch (h->pvType) {
    case OBJ_PEN: old = dc->st.pen; break;
    case OBJ_BRUSH: old = dc->st.brush; break;
    case OBJ_FONT: old = dc->st.font; break;
    case OBJ_REGION: {
        CRgn* r = CRgn::FromHandle(static_cast<HRGN>(h));
        // Like the framework, region selection answers the region kind of the new clip, disguised
        // as a handle value.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(r)));
    }
    case OBJ_BITMAP: {
        // Bitmaps can only be selected into memory DCs. The DC retargets to the bitmap's surface
        // and takes its size as bounds.
        if (dc->kind != DCKind::Memory) return nullptr;
        auto* bm = static_cast<BitmapObj*>(h);
        old = dc->bitmap;
        AddRef(bm);
        dc->bitmap = bm;
        SetTarget(dc, bm->surface, POINT{0, 0}, RECT{0, 0, bm->w, bm->h});
        // The old bitmap may be freed by Release below; answer its handle only while it lives.
        const bool oldLive = IsLive(old);
        Release(old);
        return oldLive ? old : nullptr;
    }
    default: return nullptr;
    }
    // An old object that is no longer live is reported as null, not as a dangling handle.
    if (!IsLive(old)) old = nullptr;
    SelectInto(dc, h);
    // A separate attribute DC gets the same pen, brush or font so text metrics and drawing agree.
    if (m_hAttribDC && m_hAttribDC != m_hDC && h->pvType != OBJ_BITMAP) SelectInto(m_hAttribDC, h);
    return old;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // The returned handle is turned back into its wrapper through CGdiObject::FromHandle. A null
    // argument gives null.
    return pPen ? static_cast<CPen*>(CGdiObject::FromHandle(SelectObject(pPen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush ? static_cast<CBrush*>(CGdiObject::FromHandle(SelectObject(pBrush->m_hObject))) : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont ? static_cast<CFont*>(CGdiObject::FromHandle(SelectObject(pFont->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return pBitmap ? static_cast<CBitmap*>(CGdiObject::FromHandle(SelectObject(pBitmap->m_hObject))) : nullptr;
}

// Returns the clip's region kind, not an object.
int CDC::SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject) return nullptr;
    // A region changes the clip and has no previous object to return, so the answer is null.
    if (pObject->m_hObject && IsLive(pObject->m_hObject) && pObject->m_hObject->pvType == OBJ_REGION) {
        SelectClipRgn(static_cast<CRgn*>(pObject));
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(SelectObject(::GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const { return m_hDC ? CPen::FromHandle(m_hDC->st.pen) : nullptr; }

CBrush* CDC::GetCurrentBrush() const { return m_hDC ? CBrush::FromHandle(m_hDC->st.brush) : nullptr; }

CFont* CDC::GetCurrentFont() const { return m_hDC ? CFont::FromHandle(m_hDC->st.font) : nullptr; }

CBitmap* CDC::GetCurrentBitmap() const { return m_hDC && m_hDC->bitmap ? CBitmap::FromHandle(m_hDC->bitmap) : nullptr; }

// ---- Colours and modes ----

#define PV_STATE_GET(type, name, field, dflt)                                                                          \
    type CDC::name() const { return m_hDC ? m_hDC->st.field : (dflt); }
// Setters made by this macro also write to a separate attribute DC and return the old value from
// the output DC. Without a DC they return a value-initialised type, which is 0.
#define PV_STATE_SET(type, name, field)                                                                                \
    type CDC::name(type v)                                                                                             \
    {                                                                                                                  \
        if (!m_hDC) return type();                                                                                     \
        type old = m_hDC->st.field;                                                                                    \
        m_hDC->st.field = v;                                                                                           \
        if (m_hAttribDC && m_hAttribDC != m_hDC) m_hAttribDC->st.field = v;                                            \
        return old;                                                                                                    \
    }

// The getters read the output DC only; without one they return the given default.
PV_STATE_GET(COLORREF, GetBkColor, bkColor, CLR_INVALID)
PV_STATE_GET(int, GetBkMode, bkMode, 0)
PV_STATE_GET(COLORREF, GetTextColor, textColor, CLR_INVALID)
PV_STATE_GET(int, GetROP2, rop2, 0)
PV_STATE_GET(int, GetPolyFillMode, polyFill, 0)
PV_STATE_GET(int, GetStretchBltMode, stretchMode, 0)
PV_STATE_GET(UINT, GetTextAlign, textAlign, GDI_ERROR)
PV_STATE_GET(int, GetMapMode, mapMode, 0)

COLORREF CDC::SetBkColor(COLORREF c)
{
    if (!m_hDC) return CLR_INVALID;
    COLORREF old = m_hDC->st.bkColor;
    // Only the low 24 bits, the RGB part, are kept: 0x02FF0000 is stored as 0x00FF0000. Unlike the
    // macro setters, this changes the output DC only.
    m_hDC->st.bkColor = c & 0x00FFFFFF;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    if (!m_hDC) return CLR_INVALID;
    COLORREF old = m_hDC->st.textColor;
    m_hDC->st.textColor = c & 0x00FFFFFF;
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    // Any mode other than TRANSPARENT or OPAQUE is rejected with 0 and leaves the mode as it was.
    if (!m_hDC || (nBkMode != TRANSPARENT && nBkMode != OPAQUE)) return 0;
    int old = m_hDC->st.bkMode;
    m_hDC->st.bkMode = nBkMode;
    return old;
}

int CDC::SetROP2(int nDrawMode)
{
    // The drawing mode must lie between R2_BLACK and R2_WHITE; otherwise 0 is returned and nothing
    // changes.
    if (!m_hDC || nDrawMode < R2_BLACK || nDrawMode > R2_WHITE) return 0;
    int old = m_hDC->st.rop2;
    m_hDC->st.rop2 = nDrawMode;
    return old;
}

PV_STATE_SET(int, SetPolyFillMode, polyFill)
PV_STATE_SET(int, SetStretchBltMode, stretchMode)
PV_STATE_SET(UINT, SetTextAlign, textAlign)

COLORREF CDC::GetNearestColor(COLORREF crColor) const
{
    // With a mono bitmap in a memory DC, the colour passes through MonoPixel and then FromPixel.
    // Otherwise only the high byte is cleared.
    if (m_hDC && m_hDC->kind == DCKind::Memory && m_hDC->bitmap && m_hDC->bitmap->mono)
        return FromPixel(MonoPixel(crColor));
    return crColor & 0x00FFFFFF;
}

CPoint CDC::GetBrushOrg() const { return m_hDC ? CPoint(m_hDC->st.brushOrg) : CPoint(); }

CPoint CDC::SetBrushOrg(int x, int y)
{
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.brushOrg);
    m_hDC->st.brushOrg = POINT{x, y};
    return old;
}

// ---- Mapping ----

namespace {

// Fixed metric modes set the window extent to units per inch and the viewport extent to the DC's
// dots per inch. The y viewport extent is negated so logical y grows upward. In MM_TWIPS at 96
// dpi, 1440 units map to 96 pixels. Origins are left untouched.
void applyMapMode(HDC dc, int nMapMode)
{
    DCState& s = dc->st;
    s.mapMode = nMapMode;
    const int dx = DpiX(dc), dy = DpiY(dc);
    switch (nMapMode) {
    case MM_TEXT:
        s.winExt = {1, 1};
        s.vpExt = {1, 1};
        break;
    case MM_LOMETRIC:
        s.winExt = {254, 254};
        s.vpExt = {dx, -dy};
        break;
    case MM_HIMETRIC:
        s.winExt = {2540, 2540};
        s.vpExt = {dx, -dy};
        break;
    case MM_LOENGLISH:
        s.winExt = {100, 100};
        s.vpExt = {dx, -dy};
        break;
    case MM_HIENGLISH:
        s.winExt = {1000, 1000};
        s.vpExt = {dx, -dy};
        break;
    case MM_TWIPS:
        s.winExt = {1440, 1440};
        s.vpExt = {dx, -dy};
        break;
    default: break;  // isotropic and anisotropic keep the current scale
    }
}

// Mapping changes go to the output DC and, like the framework's, to a separate attribute DC.
template <class F> void both(CDC* c, F f)
{
    // A DC serving as both output and attribute DC is changed once, not twice.
    if (c->m_hDC) f(c->m_hDC);
    if (c->m_hAttribDC && c->m_hAttribDC != c->m_hDC) f(c->m_hAttribDC);
}

}  // namespace

int CDC::SetMapMode(int nMapMode)
{
    // Each DC applies the mode with its own DPI, so a printer attribute DC scales differently from
    // a screen output DC. The old mode is read from the output DC.
    if (!m_hDC || nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC) return 0;
    const int old = m_hDC->st.mapMode;
    both(this, [&](HDC dc) { applyMapMode(dc, nMapMode); });
    return old;
}

CPoint CDC::GetViewportOrg() const { return m_hDC ? CPoint(m_hDC->st.vpOrg) : CPoint(); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.vpOrg);
    both(this, [&](HDC dc) { dc->st.vpOrg = POINT{x, y}; });
    return old;
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.vpOrg);
    both(this, [&](HDC dc) { dc->st.vpOrg = POINT{dc->st.vpOrg.x + nWidth, dc->st.vpOrg.y + nHeight}; });
    return old;
}

CSize CDC::GetViewportExt() const { return m_hDC ? CSize(m_hDC->st.vpExt.x, m_hDC->st.vpExt.y) : CSize(); }

namespace {

// Isotropic mode keeps one unit equally long in x and y by shrinking the larger viewport extent.
void fixIsotropic(DCState& s)
{
    // In isotropic mode the axis with the larger scale is shrunk to match the other, keeping both
    // signs. With window extent (100,100) and viewport extent (400,-200), sx=4 and sy=2, so x
    // becomes lround(100*2) = 200 and the viewport extent is (200,-200).
    if (s.mapMode != MM_ISOTROPIC || !s.winExt.x || !s.winExt.y) return;
    const double sx = std::fabs(double(s.vpExt.x) / s.winExt.x), sy = std::fabs(double(s.vpExt.y) / s.winExt.y);
    if (sx > sy)
        s.vpExt.x = int(std::lround(s.winExt.x * sy)) * (s.vpExt.x < 0 ? -1 : 1) * (s.winExt.x < 0 ? -1 : 1);
    else if (sy > sx)
        s.vpExt.y = int(std::lround(s.winExt.y * sx)) * (s.vpExt.y < 0 ? -1 : 1) * (s.winExt.y < 0 ? -1 : 1);
}

}  // namespace

CSize CDC::SetViewportExt(int cx, int cy)
{
    if (!m_hDC) return CSize();
    DCState& s = m_hDC->st;
    CSize old(s.vpExt.x, s.vpExt.y);
    // Outside the isotropic and anisotropic modes the extent cannot be changed. The current value
    // is returned as if it had been set.
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return old;
    // A zero extent is refused with an empty size and no change.
    if (cx == 0 || cy == 0) return CSize();
    both(this, [&](HDC dc) {
        dc->st.vpExt = POINT{cx, cy};
        fixIsotropic(dc->st);
    });
    return old;
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (!m_hDC || !xDenom || !yDenom) return CSize();
    DCState& s = m_hDC->st;
    // Scales the current extent and then goes through SetViewportExt, so the same mode and zero
    // checks apply. (300,200) scaled by 1/2 and 3/2 becomes (150,300).
    return SetViewportExt(int(mulDivRound(s.vpExt.x, xNum, xDenom)), int(mulDivRound(s.vpExt.y, yNum, yDenom)));
}

CPoint CDC::GetWindowOrg() const { return m_hDC ? CPoint(m_hDC->st.winOrg) : CPoint(); }

CPoint CDC::SetWindowOrg(int x, int y)
{
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.winOrg);
    both(this, [&](HDC dc) { dc->st.winOrg = POINT{x, y}; });
    return old;
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    if (!m_hDC) return CPoint();
    CPoint old(m_hDC->st.winOrg);
    both(this, [&](HDC dc) { dc->st.winOrg = POINT{dc->st.winOrg.x + nWidth, dc->st.winOrg.y + nHeight}; });
    return old;
}

CSize CDC::GetWindowExt() const { return m_hDC ? CSize(m_hDC->st.winExt.x, m_hDC->st.winExt.y) : CSize(); }

CSize CDC::SetWindowExt(int cx, int cy)
{
    if (!m_hDC) return CSize();
    DCState& s = m_hDC->st;
    CSize old(s.winExt.x, s.winExt.y);
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return old;
    if (cx == 0 || cy == 0) return CSize();
    both(this, [&](HDC dc) {
        // In isotropic mode fixIsotropic runs again against the new window extent. The viewport
        // extent set earlier can therefore shrink, so the order of the two Set*Ext calls changes
        // the result.
        dc->st.winExt = POINT{cx, cy};
        fixIsotropic(dc->st);
    });
    return old;
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    if (!m_hDC || !xDenom || !yDenom) return CSize();
    DCState& s = m_hDC->st;
    return SetWindowExt(int(mulDivRound(s.winExt.x, xNum, xDenom)), int(mulDivRound(s.winExt.y, yNum, yDenom)));
}

void CDC::LPtoDP(LPPOINT pts, int n) const
{
    // Conversions use the attribute DC's mapping when there is one. A count of zero or less does
    // nothing.
    HDC dc = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!dc || !pts) return;
    for (int i = 0; i < n; ++i) pts[i] = LpToDp(dc, pts[i].x, pts[i].y);
}

void CDC::LPtoDP(LPRECT r) const
{
    // The RECT is read as two points, (left, top) and (right, bottom). They are not re-sorted, so
    // with a flipped y axis the bottom can end up above the top.
    if (r) LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::LPtoDP(LPSIZE sz) const
{
    HDC dc = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!dc || !sz) return;
    const DCState& s = dc->st;
    // Sizes use magnitudes only and ignore origins, so they stay positive across a flipped axis.
    // In MM_LOMETRIC at 96 dpi, (254,254) becomes (96,96).
    sz->cx = int(mulDivRound(sz->cx, std::abs(s.vpExt.x), std::abs(s.winExt.x)));
    sz->cy = int(mulDivRound(sz->cy, std::abs(s.vpExt.y), std::abs(s.winExt.y)));
}

void CDC::DPtoLP(LPPOINT pts, int n) const
{
    HDC dc = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!dc || !pts) return;
    for (int i = 0; i < n; ++i) pts[i] = DpToLp(dc, pts[i].x, pts[i].y);
}

void CDC::DPtoLP(LPRECT r) const
{
    if (r) DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::DPtoLP(LPSIZE sz) const
{
    HDC dc = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!dc || !sz) return;
    const DCState& s = dc->st;
    // The inverse of LPtoDP for sizes. A zero viewport extent leaves the values unchanged, because
    // mulDivRound returns a when dividing by zero.
    sz->cx = int(mulDivRound(sz->cx, std::abs(s.winExt.x), std::abs(s.vpExt.x)));
    sz->cy = int(mulDivRound(sz->cy, std::abs(s.winExt.y), std::abs(s.vpExt.y)));
}

// ---- Clipping ----

namespace {

int regionKind(const cairo_region_t* r)
{
    const int n = cairo_region_num_rectangles(r);
    // Maps the rectangle count of a region to the GDI region kinds: none, one, or several.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The application clip, made explicit (the whole drawable area when there is none).
cairo_region_t* ensureClip(HDC dc)
{
    // When there is no application clip, the bounds rectangle is made explicit. AND, OR, XOR and
    // DIFF then have a region to combine with, and after this call the clip is never null.
    if (!dc->st.clip) {
        const cairo_rectangle_int_t b{dc->bounds.left, dc->bounds.top, dc->bounds.right - dc->bounds.left,
                                      dc->bounds.bottom - dc->bounds.top};
        dc->st.clip = cairo_region_create_rectangle(&b);
    }
    return dc->st.clip;
}

}  // namespace

int CDC::GetClipBox(LPRECT lpRect) const
{
    if (!m_hDC || !lpRect) return ERROR;
    const cairo_region_t* clip = EffectiveClip(m_hDC);
    cairo_rectangle_int_t e;
    cairo_region_get_extents(clip, &e);
    // An empty clip reports a zero rectangle and NULLREGION.
    if (e.width <= 0 || e.height <= 0) {
        *lpRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // The extents are mapped back to logical units and re-sorted, since an axis may be flipped.
    POINT a = DpToLp(m_hDC, e.x, e.y), b = DpToLp(m_hDC, e.x + e.width, e.y + e.height);
    *lpRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return regionKind(clip);
}

BOOL CDC::PtVisible(int x, int y) const
{
    if (!m_hDC) return FALSE;
    POINT p = LpToDp(m_hDC, x, y);
    // The point is mapped to device units before being tested against the full clip, including the
    // bounds and the system clip.
    return cairo_region_contains_point(EffectiveClip(m_hDC), p.x, p.y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    if (!m_hDC || !lpRect) return FALSE;
    RECT d = LpToDpRect(m_hDC, *lpRect);
    const cairo_rectangle_int_t r{d.left, d.top, d.right - d.left, d.bottom - d.top};
    if (r.width <= 0 || r.height <= 0) return FALSE;
    // A rectangle that only partly overlaps the clip still counts as visible. A rectangle that is
    // empty after mapping never does.
    return cairo_region_contains_rectangle(EffectiveClip(m_hDC), &r) != CAIRO_REGION_OVERLAP_OUT;
}

int CDC::SelectClipRgn(CRgn* pRgn) { return SelectClipRgn(pRgn, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    if (!m_hDC) return ERROR;
    HDC dc = m_hDC;
    // The region is taken in device units as it stands; no mapping is applied.
    cairo_region_t* src = pRgn && IsLive(pRgn->m_hObject) ? static_cast<RgnObj*>(pRgn->m_hObject)->rgn : nullptr;
    if (nMode == RGN_COPY) {
        if (dc->st.clip) cairo_region_destroy(dc->st.clip);
        // RGN_COPY with no region removes the application clip. The clip then reverts to the
        // bounds and system clip. Otherwise the region is copied so the CRgn keeps its own.
        dc->st.clip = src ? cairo_region_copy(src) : nullptr;
    } else {
        // The combining modes need a region; without one they fail and change nothing.
        if (!src) return ERROR;
        cairo_region_t* c = ensureClip(dc);
        switch (nMode) {
        case RGN_AND: cairo_region_intersect(c, src); break;
        case RGN_OR: cairo_region_union(c, src); break;
        case RGN_XOR: cairo_region_xor(c, src); break;
        case RGN_DIFF: cairo_region_subtract(c, src); break;
        default: return ERROR;
        }
    }
    ClipChanged(dc);
    // The kind returned reflects the effective clip, which includes the bounds and the system
    // clip.
    return regionKind(EffectiveClip(dc));
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    if (!m_hDC) return ERROR;
    // The rectangle is mapped to device units and re-sorted, so its width and height are never
    // negative.
    RECT d = LpToDpRect(m_hDC, RECT{x1, y1, x2, y2});
    const cairo_rectangle_int_t r{d.left, d.top, d.right - d.left, d.bottom - d.top};
    cairo_region_subtract_rectangle(ensureClip(m_hDC), &r);
    ClipChanged(m_hDC);
    return regionKind(EffectiveClip(m_hDC));
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (!m_hDC) return ERROR;
    RECT d = LpToDpRect(m_hDC, RECT{x1, y1, x2, y2});
    const cairo_rectangle_int_t r{d.left, d.top, std::max<int>(0, d.right - d.left),
                                  std::max<int>(0, d.bottom - d.top)};
    cairo_region_intersect_rectangle(ensureClip(m_hDC), &r);
    ClipChanged(m_hDC);
    return regionKind(EffectiveClip(m_hDC));
}

int CDC::OffsetClipRgn(int x, int y)
{
    if (!m_hDC) return ERROR;
    if (m_hDC->st.clip) {
        // The offset is a distance, so it is mapped as the difference of two mapped points and the
        // origins cancel out. In MM_LOMETRIC at 96 dpi, (254,254) moves the clip by (96,-96).
        // Without an application clip nothing moves.
        POINT a = LpToDp(m_hDC, 0, 0), b = LpToDp(m_hDC, x, y);
        cairo_region_translate(m_hDC->st.clip, b.x - a.x, b.y - a.y);
        ClipChanged(m_hDC);
    }
    return regionKind(EffectiveClip(m_hDC));
}

int CDC::GetClipRgn(CRgn* pRgn) const
{
    // Returns -1 when the target is not a live region, and 0 when the DC has no application clip,
    // leaving the region untouched.
    if (!m_hDC || !pRgn || !IsLive(pRgn->m_hObject) || pRgn->m_hObject->pvType != OBJ_REGION) return -1;
    if (!m_hDC->st.clip) return 0;
    auto* o = static_cast<RgnObj*>(pRgn->m_hObject);
    // The CRgn's own region is replaced in place by a copy of the application clip. The bounds and
    // system clip are not included.
    cairo_region_destroy(o->rgn);
    o->rgn = cairo_region_copy(m_hDC->st.clip);
    return 1;
}

/*
 * Tests that the GDI object wrappers behave as these tests require. SelectObject hands back the
 * previously selected wrapper or a stock object. Deleting a selected or already deleted object
 * leaves the DC working. Stock and system objects describe themselves and survive deletion,
 * bitmaps report their format, and regions combine and answer hit tests. CDCStateGuard restores
 * the DC both on return and on throw. The tests using the Objects fixture draw on its dc, which
 * starts with the stock black pen, white brush and system font selected; the Regions test needs no
 * DC.
 */
#include "gdi_fixture.h"

#include <stdexcept>

#include "platform/gdi/dcguard.h"

using Objects = GdiCanvas;

TEST_F(Objects, SelectObjectAnswersThePreviousObject)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* first = dc.SelectObject(&red);
    ASSERT_NE(first, nullptr);
    // A fresh DC holds the stock black pen, so the first selection returns a wrapper for it rather
    // than null.
    EXPECT_EQ(first->m_hObject, GetStockObject(BLACK_PEN));
    // Selecting blue returns the very red object passed in earlier, not a new temporary wrapper,
    // so the pointers compare equal.
    EXPECT_EQ(dc.SelectObject(&blue), &red);  // the permanent wrapper comes back
    // Putting the original pen back returns blue and leaves the DC as it started.
    EXPECT_EQ(dc.SelectObject(first)->m_hObject, blue.m_hObject);

    CBrush brush(RGB(1, 2, 3));
    CBrush* oldBrush = dc.SelectObject(&brush);
    EXPECT_EQ(oldBrush->m_hObject, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    dc.SelectObject(oldBrush);

    // Handle form: HFONT converts to HGDIOBJ.
    CFont font;
    LOGFONT lf = TestFont();
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    // The raw call takes the font through its HFONT conversion; the stock system font comes back
    // first, and the created font comes back when that previous one is restored.
    HGDIOBJ prev = ::SelectObject(dc.m_hDC, static_cast<HFONT>(font));
    EXPECT_EQ(prev, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(::SelectObject(dc.m_hDC, prev), static_cast<HGDIOBJ>(static_cast<HFONT>(font)));
}

TEST_F(Objects, DeletingASelectedObjectLeavesTheDCWorking)
{
    auto* brush = new CBrush(RGB(0, 128, 0));
    dc.SelectObject(brush);
    // The rectangle below still fills with the deleted brush's colour, while GetCurrentBrush then
    // finds no wrapper and answers null.
    delete brush;  // deletes the GDI object while it is selected
    dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetCurrentBrush(), nullptr);  // the handle itself is gone
    // Reselecting a stock brush gives the DC a live brush again.
    dc.SelectStockObject(WHITE_BRUSH);
}

TEST_F(Objects, FromHandleAndDeleteObject)
{
    CPen pen(PS_DASH, 1, RGB(9, 8, 7));
    HPEN h = pen;
    EXPECT_EQ(CPen::FromHandle(h), &pen);
    // After Detach the wrapper no longer holds the handle, so FromHandle must produce a temporary
    // wrapper for it, and that wrapper still reads back the pen's style and colour.
    HGDIOBJ raw = pen.Detach();
    CPen* temp = CPen::FromHandle(static_cast<HPEN>(raw));
    ASSERT_NE(temp, nullptr);
    LOGPEN lp{};
    EXPECT_EQ(temp->GetLogPen(&lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    EXPECT_TRUE(::DeleteObject(raw));
    // Deleting the same handle again returns false, and FromHandle then finds no wrapper for it.
    EXPECT_FALSE(::DeleteObject(raw));  // twice is an error, not a crash
    EXPECT_EQ(CGdiObject::FromHandle(raw), nullptr);
    // Deleting a stock object reports success but leaves the object usable, as GetObjectType shows
    // next.
    EXPECT_TRUE(::DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects are ignored
    EXPECT_NE(GetObjectType(GetStockObject(BLACK_PEN)), 0u);
}

TEST_F(Objects, StockAndSystemObjects)
{
    LOGFONT lf{};
    // GetObject fills the whole LOGFONT; a negative height means the height is given as a
    // character height rather than a cell height.
    ASSERT_EQ(::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), int(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_LT(lf.lfHeight, 0);
    LOGBRUSH lb{};
    ASSERT_GT(::GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    ASSERT_GT(::GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_GT(::GetObject(face, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    // A system colour brush is treated like a stock object: deleting it succeeds, yet the handle
    // stays valid. An index with no system colour gets no brush.
    EXPECT_TRUE(::DeleteObject(face));
    EXPECT_NE(GetObjectType(face), 0u);  // still there
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

TEST_F(Objects, BitmapsDescribeThemselves)
{
    CBitmap mono, colour;
    // Each row is one WORD, so the 8 one-bit pixels sit in the low byte and the high byte is
    // padding. That gives bmWidthBytes of 2 and 16 bytes for 8 rows, with back[2] being the second
    // row's first byte. The alternating 0x55 and 0xaa form a checkerboard.
    const WORD rows[8] = {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa};
    ASSERT_TRUE(mono.CreateBitmap(8, 8, 1, 1, rows));
    BITMAP bm{};
    ASSERT_GT(mono.GetBitmap(&bm), 0);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    BYTE back[16] = {};
    EXPECT_EQ(mono.GetBitmapBits(sizeof back, back), 16u);
    EXPECT_EQ(back[0], 0x55);
    EXPECT_EQ(back[2], 0xaa);

    ASSERT_TRUE(colour.CreateCompatibleBitmap(&dc, 5, 3));
    ASSERT_GT(colour.GetBitmap(&bm), 0);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // A compatible bitmap of a DC that holds a monochrome bitmap is monochrome.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap fromMono;
    ASSERT_TRUE(fromMono.CreateCompatibleBitmap(&mem, 4, 4));
    fromMono.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Unreasonable sizes fail instead of allocating.
    CBitmap huge;
    // 100000 x 100000 pixels at 32 bits would need about 40 GB. This size, a negative width and a
    // 7-bit depth each make CreateBitmap return false.
    EXPECT_FALSE(huge.CreateBitmap(100000, 100000, 1, 32, nullptr));
    EXPECT_FALSE(huge.CreateBitmap(-1, 5, 1, 32, nullptr));
    EXPECT_FALSE(huge.CreateBitmap(4, 4, 1, 7, nullptr));
}

TEST(Regions, CombineAndQuery)
{
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 20, 20);
    // The result region must exist before CombineRgn writes into it, so an empty rectangle serves
    // as a placeholder.
    r.CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        CRect box;
        POINT in, out;
    };
    // With a = (0,0)-(10,10) and b = (5,5)-(20,20), AND is their 5 x 5 overlap, a simple
    // rectangle. OR, DIFF and XOR give L-shaped or notched outlines, so they are complex, and COPY
    // takes a alone. For example, XOR drops the overlap, so (7,7) falls outside it.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, CRect(5, 5, 10, 10), {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, CRect(0, 0, 20, 20), {15, 15}, {2, 15}},
        {RGN_DIFF, COMPLEXREGION, CRect(0, 0, 10, 10), {2, 2}, {7, 7}},
        {RGN_XOR, COMPLEXREGION, CRect(0, 0, 20, 20), {2, 2}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, CRect(0, 0, 10, 10), {2, 2}, {15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.kind);
        CRect box;
        r.GetRgnBox(&box);
        EXPECT_EQ(box, c.box);
        EXPECT_TRUE(r.PtInRegion(c.in));
        EXPECT_FALSE(r.PtInRegion(c.out));
    }
    // A missing second source makes AND fail and leaves r holding the COPY result, so shifting it
    // by 100 gives (100,0)-(110,10), which contains (102,2).
    EXPECT_EQ(r.CombineRgn(&a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(r.OffsetRgn(100, 0), SIMPLEREGION);
    EXPECT_TRUE(r.PtInRegion(102, 2));
    CRgn e;
    e.CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(e.PtInRegion(10, 5));
    // The ellipse's bounding corner lies outside its curve, while its centre lies inside.
    EXPECT_FALSE(e.PtInRegion(0, 0));
}

// A drawing step that leaves early or throws still hands the DC back as it found it, the
// viewport origin included (a button drawn in place moves it).
TEST_F(Objects, StateGuardPutsEverythingBackOnEveryWayOut)
{
    CFont font;
    LOGFONT lf = TestFont();
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CBrush brush(RGB(1, 2, 3));
    CFont* pFont = dc.GetCurrentFont();
    CBrush* pBrush = dc.GetCurrentBrush();
    const COLORREF crText = dc.GetTextColor(), crBk = dc.GetBkColor();
    const int nMode = dc.GetBkMode();
    const CPoint org = dc.GetViewportOrg();
    auto step = [&](bool bThrow) {
        // The guard records each value before its first change through it, so setting the viewport
        // origin twice still restores the origin from before the guard. It restores as it is
        // destroyed, which is why the throwing path passes the same checks.
        CDCStateGuard guard(&dc);
        guard.SelectFont(&font);
        guard.SelectBrush(&brush);
        guard.SetTextColor(RGB(10, 20, 30));
        guard.SetBkColor(RGB(40, 50, 60));
        guard.SetBkMode(TRANSPARENT);
        guard.SetViewportOrg(CPoint(5, 7));
        guard.SetViewportOrg(CPoint(9, 9));  // a second change still goes back to the first state
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(9, 9));
        if (bThrow) throw std::runtime_error("drawing failed");
    };
    // The same checks run after a normal return and after an exception escapes the lambda.
    for (const bool bThrow : {false, true}) {
        SCOPED_TRACE(bThrow ? "thrown" : "returned");
        if (bThrow)
            EXPECT_THROW(step(true), std::runtime_error);
        else
            step(false);
        EXPECT_EQ(dc.GetCurrentFont(), pFont);
        EXPECT_EQ(dc.GetCurrentBrush(), pBrush);
        EXPECT_EQ(dc.GetTextColor(), crText);
        EXPECT_EQ(dc.GetBkColor(), crBk);
        EXPECT_EQ(dc.GetBkMode(), nMode);
        EXPECT_EQ(dc.GetViewportOrg(), org);
    }
}

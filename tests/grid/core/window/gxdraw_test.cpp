// Drawing, read from a recording DC: what a pass draws, where, and how often.

#include "gridwnd_fixture.h"

#include "grid/core/gxcolor.h"

namespace {

using DrawTest = GridWindowTest;

// Counts the DrawText, ExtTextOut and TextOut records whose text is not empty; with pszText given,
// only records whose text equals it count, so one drawing of "3,2" counts once in the total and
// once for "3,2".
int CountTexts(const CRecordingDC& dc, const char* pszText = nullptr)
{
    int n = 0;
    for (const PvGdiRecord& r : dc.Records())
        if ((r.call == "DrawText" || r.call == "ExtTextOut" || r.call == "TextOut") && !r.text.IsEmpty() &&
            (!pszText || r.text == pszText))
            ++n;
    return n;
}

// Returns the rectangles of all FillSolidRect records in recorded order; HasFill compares them
// exactly, so a fill wider than a cell does not count as that cell's fill.
std::vector<CRect> FillsOf(const CRecordingDC& dc)
{
    std::vector<CRect> out;
    for (const PvGdiRecord& r : dc.Find("FillSolidRect")) out.push_back(r.rect);
    return out;
}

bool HasFill(const CRecordingDC& dc, const CRect& rect)
{
    for (const CRect& r : FillsOf(dc))
        if (r == rect) return true;
    return false;
}

TEST_F(DrawTest, OneCellClipDrawsOneCellAndAnEmptyClipDrawsNothing)
{
    CTestGridWnd& grid = MakeGrid(20, 5);
    // The clip is exactly cell (3,2)'s rectangle, so the only text the pass may draw is that
    // cell's "3,2" from FetchStoredStyle.
    const CRect cell = grid.CellToRect(3, 2);
    auto dc = DrawAll(cell);
    EXPECT_EQ(CountTexts(*dc), 1) << dc->Dump();
    EXPECT_EQ(CountTexts(*dc, "3,2"), 1) << dc->Dump();

    // Cache sizes are taken after a real pass; a pass under an empty clip must not record a call
    // and must not add styles or fonts to the caches.
    const size_t nStyles = grid.GetCachedStyleCount();
    const size_t nFonts = grid.GetCachedFontCount();
    ASSERT_GT(nStyles, 0u);
    CRecordingDC empty(600, 400);
    // A zero-size clip region, so nothing at all is visible to the pass.
    empty.IntersectClipRect(0, 0, 0, 0);
    grid.OnGridDraw(&empty);
    EXPECT_TRUE(empty.Records().empty()) << empty.Dump();
    EXPECT_EQ(grid.GetCachedStyleCount(), nStyles);
    EXPECT_EQ(grid.GetCachedFontCount(), nFonts);
}

TEST_F(DrawTest, EqualInteriorsInARowAreOneFill)
{
    // At 1600 pixels wide, all 12 columns of row 1 are in view, so their equal interiors can be
    // joined.
    CTestGridWnd& grid = MakeGrid(10, 12, 1600, 400);
    auto dc = DrawAll();
    const CRect first = grid.CellToRect(1, 1), last = grid.CellToRect(1, 12);
    // One fill must run from column 1's left edge to column 12's right edge, and no fill may match
    // a single cell's rectangle.
    EXPECT_TRUE(HasFill(*dc, CRect(first.left, first.top, last.right, first.bottom))) << dc->Dump();
    for (ROWCOL c = 1; c <= 12; ++c) EXPECT_FALSE(HasFill(*dc, grid.CellToRect(1, c))) << "column " << c;
}

TEST_F(DrawTest, GridLinesOnTheSideTheOptionPicks)
{
    struct Case {
        const char* name;
        DWORD option;
    } const cases[] = {{"upper and left edges", 0}, {"lower and right edges", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeGrid(10, 4);
        grid.GetParam()->SetGridLineStyle(c.option);
        auto dc = DrawAll();
        const CRect cell = grid.CellToRect(2, 1);
        const CRect right = grid.CellToRect(2, 4);
        // With option 1 the horizontal line is the cell's last pixel row, and with option 0 its
        // first; for a cell with top 40 and bottom 60, that is y 59 or y 40.
        const int y = c.option ? cell.bottom - 1 : cell.top;
        // One line along the row's data cells (the header cell has its own background run).
        bool found = false;
        for (const CRect& r : FillsOf(*dc))
            if (r.top == y && r.Height() == 1 && r.left <= cell.left && r.right >= right.right) found = true;
        EXPECT_TRUE(found) << dc->Dump();
        // The vertical line follows the same rule, at cell.right - 1 or cell.left, and must span
        // at least the cell's height.
        const int x = c.option ? cell.right - 1 : cell.left;
        found = false;
        for (const CRect& r : FillsOf(*dc))
            if (r.left == x && r.Width() == 1 && r.top <= cell.top && r.bottom >= cell.bottom) found = true;
        EXPECT_TRUE(found) << dc->Dump();
    }
}

TEST_F(DrawTest, FewerRowsThanFitFillTheRestAndCloseWithALine)
{
    CTestGridWnd& grid = MakeGrid(3, 3);
    auto dc = DrawAll();
    const CRect last = grid.CellToRect(3, 3);
    DWORD field = 0, kind = 0;
    // The packed colour is resolved to a COLORREF so it can be compared with the colours recorded
    // for the fills.
    GXPackColor(grid.GetProperties()->GetColor(4), field, kind);
    const COLORREF background = GXResolveColor(field, kind);
    bool below = false, right = false, line = false;
    for (const PvGdiRecord& r : dc->Find("FillSolidRect")) {
        // Below the last row, the fill must cover the full 600-pixel width down to 400. Right of
        // the last column, only the fill's horizontal extent is checked. The closing line is any
        // one-pixel-high fill at last.bottom that reaches at least last.right.
        if (r.rect == CRect(0, last.bottom, 600, 400) && r.color == background) below = true;
        if (r.rect.left == last.right && r.rect.right == 600 && r.color == background) right = true;
        if (r.rect.top == last.bottom && r.rect.Height() == 1 && r.rect.right >= last.right) line = true;
    }
    EXPECT_TRUE(below) << dc->Dump();
    EXPECT_TRUE(right) << dc->Dump();
    EXPECT_TRUE(line) << dc->Dump();
}

TEST_F(DrawTest, NullPenBorderTakesNoWidth)
{
    CTestGridWnd& grid = MakeGrid(5, 5);
    const CRect rect(10, 10, 110, 40);
    CGXStyle plain;
    CGXStyle nullBorders;
    // A width-3 PS_NULL pen on every side must leave the inner rectangle as if there were no
    // borders, while a solid width-3 left border moves the inner left edge from 10 to 13.
    nullBorders.SetBorders(gxBorderAll, CGXPackedPen(PS_NULL, 3, RGB(0, 0, 0)));
    CGXStyle thick;
    thick.SetBorders(gxBorderLeft, CGXPackedPen(PS_SOLID, 3, RGB(0, 0, 0)));
    EXPECT_EQ(grid.CellInnerRect(rect, nullBorders), grid.CellInnerRect(rect, plain));
    EXPECT_EQ(grid.CellInnerRect(rect, thick).left, rect.left + 3);
    CRecordingDC dc(200, 100);
    // A border line drawn with a null pen must record no call at all.
    grid.DrawBorderLine(&dc, rect, 0, CGXPackedPen(PS_NULL, 3, RGB(0, 0, 0)));
    EXPECT_TRUE(dc.Records().empty()) << dc.Dump();
}

TEST_F(DrawTest, SelectionInvertsOnlyWithTheOption)
{
    CTestGridWnd& grid = MakeGrid(10, 5);
    // The four InvertRect calls come from the selection of (2,2)-(3,3) before the option is set to
    // 0; afterwards there are none.
    grid.GetParam()->AddSelectedRange(CGXCellRange(2, 2, 3, 3));
    auto on = DrawAll();
    EXPECT_EQ(on->Count("InvertRect"), 4) << on->Dump();
    grid.GetParam()->SetInvertSelection(0);
    auto off = DrawAll();
    EXPECT_EQ(off->Count("InvertRect"), 0) << off->Dump();
}

TEST_F(DrawTest, CurrentCellFrameBandsFollowTheGridLineSide)
{
    struct Case {
        const char* name;
        DWORD option;
        int nearBand, farBand;
    } const cases[] = {{"lines on the upper edge", 0, 3, 2}, {"lines on the lower edge", 1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeGrid(10, 5);
        grid.GetParam()->SetGridLineStyle(c.option);
        grid.GetParam()->SetCurrentCellFrame(1);
        grid.StoreCurrentCellPosition(2, 2);
        const CRect cell = grid.CellToRect(2, 2);
        auto dc = DrawAll();
        // The control's own selection marks come first; the grid's frame is the last four.
        auto inverts = dc->Find("InvertRect");
        ASSERT_GE(inverts.size(), 4u) << dc->Dump();
        // Only the last four InvertRect records are kept. The first two are full-width bands at
        // the cell's top and bottom, and the last two are checked only by width. With option 0 the
        // top band is 3 pixels and the bottom band 2; option 1 swaps them.
        inverts.erase(inverts.begin(), inverts.end() - 4);
        EXPECT_EQ(inverts[0].rect, CRect(cell.left, cell.top, cell.right, cell.top + c.nearBand));
        EXPECT_EQ(inverts[1].rect, CRect(cell.left, cell.bottom - c.farBand, cell.right, cell.bottom));
        EXPECT_EQ(inverts[2].rect.Width(), c.nearBand);
        EXPECT_EQ(inverts[3].rect.Width(), c.farBand);
    }
}

TEST_F(DrawTest, OneFontForManyCellsIsOneGdiFont)
{
    // Not shown yet, so nothing was drawn before.
    CTestGridWnd& grid = MakeGrid(100, 12, 1600, 1000, 0);
    // The data cells only: 60 rows x 12 columns share the Standard style's font.
    const CRect first = grid.CellToRect(1, 1);
    const CRect last = grid.CellToRect(60, 12);
    // The clip runs from cell (1,1)'s top-left to cell (60,12)'s bottom-right, so the headers are
    // outside it.
    auto dc = DrawAll(CRect(first.left, first.top, last.right, last.bottom));
    // 60 rows times 12 columns is 720 texts, one per cell, yet the font cache must hold a single
    // font.
    EXPECT_EQ(CountTexts(*dc), 720);
    EXPECT_EQ(grid.GetCachedFontCount(), 1u);
}

}  // namespace

namespace {

// The window of an active cell holds the font the grid gave it between two grid paints: freeing
// the drawing objects after a pass or a stored value must leave that font alive (a deleted one
// made a combo cell's edit part paint in the system font), and a zoom gets fonts of its own size.
TEST_F(DrawTest, AFontGivenToAWindowOutlivesTheDrawingCaches)
{
    CTestGridWnd& grid = MakeGrid(20, 5);
    CGXFont font;
    font.SetSize(10);
    // The handle is kept so that, after the caches are freed, GetObjectType can show whether the
    // GDI font still exists.
    CFont* pFont = grid.LookupFont(font);
    ASSERT_NE(pFont, nullptr);
    const HGDIOBJ hFont = pFont->GetSafeHandle();
    // A paint pass, FreeGdiCache and a stored value are the three events after which the font must
    // still be an OBJ_FONT.
    DrawAll(grid.CellToRect(3, 2));
    grid.FreeGdiCache();
    grid.SetValueRange(CGXCellRange(2, 2), "stored");
    EXPECT_EQ(GetObjectType(hFont), DWORD(OBJ_FONT));
    EXPECT_EQ(grid.LookupFont(font), pFont) << "the same font, not a second one";

    LOGFONT normal{}, zoomed{};
    pFont->GetLogFont(&normal);
    // After SetZoom(150), the same CGXFont must map to a font with a larger absolute lfHeight; the
    // absolute value is compared because a LOGFONT height may be negative.
    grid.SetZoom(150);
    CFont* pZoomed = grid.LookupFont(font);
    ASSERT_NE(pZoomed, nullptr);
    pZoomed->GetLogFont(&zoomed);
    EXPECT_GT(std::abs(zoomed.lfHeight), std::abs(normal.lfHeight)) << "the zoomed font is larger";
}

}  // namespace

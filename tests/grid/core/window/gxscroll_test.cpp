// Scrolling: the scroll position, the scaled scroll bars, the thumb, and bringing cells into view.

#include "gridwnd_fixture.h"

namespace {

using ScrollTest = GridWindowTest;

TEST_F(ScrollTest, TopRowStaysInTheScrollableRows)
{
    CTestGridWnd& grid = MakeGrid(50, 5);
    // SetTopRow clamps its argument: 0 becomes 1, 500 becomes the last row, 50, and with two
    // frozen rows, 1 becomes 3.
    grid.SetTopRow(0, GX_INVALIDATE);
    EXPECT_EQ(grid.GetTopRow(), 1u);
    grid.SetTopRow(500, GX_INVALIDATE);
    EXPECT_EQ(grid.GetTopRow(), 50u);
    grid.GetParam()->SetFrozenRows(2);
    grid.SetTopRow(1, GX_INVALIDATE);
    EXPECT_EQ(grid.GetTopRow(), 3u);
}

TEST_F(ScrollTest, LongGridsScaleTheBar)
{
    CTestGridWnd& grid = MakeGrid(100000, 5, 600, 400, WS_VISIBLE | WS_VSCROLL);
    grid.SetScrollBarMode(SB_VERT, 1, TRUE);
    grid.UpdateScrollBars();
    // With 100000 rows the bar works in steps of 4 rows; grid position 5 shows thumb 1, and
    // reading back gives 4, the thumb times the scale.
    EXPECT_EQ(grid.GetScrollScale(SB_VERT), 4);
    grid.SetGridScrollPos(SB_VERT, 5);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 1);
    EXPECT_EQ(grid.GetGridScrollPos(SB_VERT), 4);
}

TEST_F(ScrollTest, ThumbPositionsMapBackToRows)
{
    struct Case {
        const char* name;
        ROWCOL frozen;
        int mode;
    } const cases[] = {
        {"no frozen rows", 0, 1},
        {"two frozen rows", 2, 1},
        {"two frozen rows, last page at the edge", 2, 1 | 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeGrid(100000, 5, 600, 400, WS_VISIBLE | WS_VSCROLL);
        grid.GetParam()->SetFrozenRows(c.frozen);
        grid.SetScrollBarMode(SB_VERT, c.mode, TRUE);
        grid.UpdateScrollBars();
        const int scale = grid.GetScrollScale(SB_VERT);
        ASSERT_EQ(scale, 4);
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        ASSERT_TRUE(grid.GetScrollInfo(SB_VERT, &si, SIF_ALL));
        // The last reachable thumb position is nMax - nPage + 1 when a page covers more than one
        // position, for example nMax 24999 with nPage 10 gives 24990; otherwise it is nMax.
        const int lastPos = si.nPage > 1 ? si.nMax - int(si.nPage) + 1 : si.nMax;
        const ROWCOL lastPage = grid.LastPageTopRow();

        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, lastPos), 0);
        EXPECT_EQ(grid.GetTopRow(), lastPage);
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        // Thumb 0 must reach the first row below the frozen ones.
        EXPECT_EQ(grid.GetTopRow(), c.frozen + 1);
        const int middle = lastPos / 2;
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, middle), 0);
        // Each thumb step covers 4 rows, so the top row must lie within one scale step of middle
        // times 4.
        const long long expected = (long long)middle * scale;
        EXPECT_LT(std::llabs((long long)grid.GetTopRow() - expected), scale);
        // Where the grid went, the thumb shows.
        EXPECT_EQ(grid.GetScrollPos(SB_VERT), middle);
    }
}

TEST_F(ScrollTest, ThumbTrackingFollowsTheOption)
{
    CTestGridWnd& grid = MakeGrid(1000, 5, 600, 400, WS_VISIBLE | WS_VSCROLL);
    grid.SetScrollBarMode(SB_VERT, 1, TRUE);
    grid.UpdateScrollBars();
    // With tracking off, SB_THUMBTRACK leaves the top row at 1 and only SB_THUMBPOSITION moves it;
    // with tracking on, the track message alone moves it to 200.
    grid.GetParam()->SetThumbTrack(0);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    EXPECT_EQ(grid.GetTopRow(), 1u);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
    EXPECT_EQ(grid.GetTopRow(), 100u);
    grid.GetParam()->SetThumbTrack(1);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 200), 0);
    EXPECT_EQ(grid.GetTopRow(), 200u);
}

TEST_F(ScrollTest, LinesPagesAndEnds)
{
    CTestGridWnd& grid = MakeGrid(1000, 5, 600, 400, WS_VISIBLE | WS_VSCROLL);
    grid.SetScrollBarMode(SB_VERT, 1, TRUE);
    grid.UpdateScrollBars();
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.GetTopRow(), 2u);
    const ROWCOL lastFull = grid.LastFullyVisibleRow();
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page down makes the last fully visible row the new top row.
    EXPECT_EQ(grid.GetTopRow(), lastFull);
    grid.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(grid.GetTopRow(), 2u);
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(grid.GetTopRow(), grid.LastPageTopRow());
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid.GetTopRow(), 1u);
}

TEST_F(ScrollTest, WhenNeededHidesTheBarWhileEveryRowFits)
{
    CTestGridWnd& grid = MakeGrid(5, 3, 600, 400, WS_VISIBLE | WS_VSCROLL);
    // Mode 2 hides the bar while all 5 rows fit in 400 pixels; RowCount reads m_nRows, so raising
    // it to 500 and updating must show the bar again.
    grid.SetScrollBarMode(SB_VERT, 2, TRUE);
    grid.UpdateScrollBars();
    EXPECT_FALSE(grid.GetStyle() & WS_VSCROLL);
    grid.m_nRows = 500;
    grid.UpdateScrollBars();
    EXPECT_TRUE(grid.GetStyle() & WS_VSCROLL);
}

TEST_F(ScrollTest, ScrollToCellBelowMakesItTheLastFullyVisibleRow)
{
    CTestGridWnd& grid = MakeGrid(1000, 5);
    // ScrollToCell returns TRUE only when it scrolled: row 300 below the view becomes the last
    // fully visible row, a repeat call does nothing, and row 10 above the view becomes the top
    // row.
    EXPECT_TRUE(grid.ScrollToCell(300, 1));
    EXPECT_EQ(grid.LastFullyVisibleRow(), 300u);
    EXPECT_FALSE(grid.ScrollToCell(300, 1));
    EXPECT_TRUE(grid.ScrollToCell(10, 1));
    EXPECT_EQ(grid.GetTopRow(), 10u);
}

// A row the grid shows cut at its bottom is not in view: a jump to it (by scrolling or by making it
// the current cell) scrolls until it is whole, at every window height.
TEST_F(ScrollTest, ARowCutAtTheBottomIsScrolledWhole)
{
    int cut = 0;
    // 52 heights from 60 to 417 pixels in steps of 7; only heights whose last visible row is cut
    // are checked, and more than 40 must be.
    for (int h = 60; h <= 420; h += 7) {
        for (bool byCurrentCell : {false, true}) {
            SCOPED_TRACE(testing::Message() << "height " << h << (byCurrentCell ? ", current cell" : ", scroll"));
            CTestGridWnd& grid = MakeGrid(1000, 5, 600, h);
            const ROWCOL partial = grid.LastVisibleRow();
            if (partial == grid.LastFullyVisibleRow()) continue;
            ++cut;
            if (byCurrentCell)
                EXPECT_TRUE(grid.PlaceCurrentCell(partial, 1));
            else
                EXPECT_TRUE(grid.ScrollToCell(partial, 1));
            EXPECT_EQ(grid.LastFullyVisibleRow(), partial);
        }
    }
    EXPECT_GT(cut, 40);
}

TEST_F(ScrollTest, RefusedChangeScrollsAndDrawsNothing)
{
    CTestGridWnd& grid = MakeGrid(1000, 5);
    grid.m_bRefuseTopRow = TRUE;
    grid.m_paintClips.clear();
    // Because CanChangeTopRow refuses, the call must return FALSE, keep the top row at 1 and cause
    // no paint.
    EXPECT_FALSE(grid.ScrollCells(3, 5));
    grid.UpdateWindow();
    EXPECT_EQ(grid.GetTopRow(), 1u);
    EXPECT_TRUE(grid.m_paintClips.empty());
}

TEST_F(ScrollTest, ALineScrollRepaintsOnlyTheUncoveredBand)
{
    CTestGridWnd& grid = MakeGrid(1000, 5);
    // The scroll must cause a single paint whose clip is one row tall and ends at the window's
    // bottom edge, 400.
    const int rowHeight = grid.RowHeight(5);
    grid.m_paintClips.clear();
    ASSERT_TRUE(grid.ScrollCells(3, 1));
    ASSERT_EQ(grid.m_paintClips.size(), 1u);
    EXPECT_EQ(grid.m_paintClips[0].Height(), rowHeight);
    EXPECT_EQ(grid.m_paintClips[0].bottom, 400);
}

}  // namespace

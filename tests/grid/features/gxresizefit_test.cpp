// Sizing rows and columns to fit: contents measured by their controls, the area's limit, the
// never-shrink flag, covered blocks, one undo for all, and a cancel that takes everything back.

#include <cstdio>
#include <string>
#include <vector>

#include "../controls/gxgridfixture.h"
#include "grid/controls/gxstatic.h"
#include "grid/core/gxlongop.h"
#include "grid/features/gxresizefit.h"
#include "platform/sys/system.h"

namespace {

// The id under which the measuring control is registered and made the standard style's control.
constexpr WORD kSizedControl = 9412;

// Measures a cell's value "width,height"; optionally lets time pass on the test clock.
class SizedControl : public CGXStatic {
public:
    using CGXStatic::CGXStatic;
    // Test-clock ticks added for each measured cell; 0 lets no time pass.
    DWORD m_nTickPerCell = 0;
    CSize ComputeContentSize(CDC*, ROWCOL, ROWCOL, const CGXStyle& style, BOOL) override
    {
        // Advancing the clock on every measurement lets a long fit reach the point where it checks
        // for a cancel.
        PvAdvanceTestClock(m_nTickPerCell);
        int cx = 0, cy = 0;
        // cx and cy stay 0 when the value does not parse, so an empty cell measures 0 by 0, while
        // "10,50" measures 10 wide and 50 tall.
        std::sscanf(style.GetValue(), "%d,%d", &cx, &cy);
        return CSize(cx, cy);
    }
};

class ResizeFitTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        m_pControl = new SizedControl(m_grid.get());
        m_grid->RegisterControl(kSizedControl, m_pControl, FALSE, FALSE);
        CGXStyle standard;
        standard.SetControl(kSizedControl);
        // With the control in the standard style, SizedControl measures every cell.
        ASSERT_TRUE(m_grid->ModifyStandardStyle(standard));
        m_grid->GetParam()->ClearUndoList();
    }
    void Put(ROWCOL r, ROWCOL c, const char* size) { m_grid->SetValueRange(CGXCellRange(r, c), size); }
    std::vector<int> Heights()
    {
        std::vector<int> v;
        // The index equals the row number, with row 0 the column header row.
        for (ROWCOL r = 0; r <= m_grid->RowCount(); ++r) v.push_back(m_grid->RowHeight(r));
        return v;
    }
    SizedControl* m_pControl = nullptr;
};

TEST_F(ResizeFitTest, RowsGetTheTallestCellBoundedByTheArea)
{
    ASSERT_NE(dynamic_cast<CGXGridResizeToFitImp*>(m_grid->GetResizeToFitImp()), nullptr)
        << "installed with every grid";
    const int nDefault = m_grid->RowHeight(3);
    Put(2, 1, "10,50");
    Put(2, 3, "10,30");
    // 5000 is taller than the drawing area, so row 4 is capped.
    Put(4, 2, "10,5000");
    m_grid->SetColWidths(5, 5, 0);
    Put(2, 5, "10,90");  // a column of width 0 does not count
    m_grid->GetParam()->ClearUndoList();
    // Row 2 takes the larger of 50 and 30.
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(1, 4)));
    EXPECT_EQ(m_grid->RowHeight(2), 50);
    EXPECT_EQ(m_grid->RowHeight(3), nDefault) << "nothing to measure: kept";
    const int nArea = m_grid->GetDrawingArea().Height();
    // The cap is the drawing area's height less the header row and one pixel.
    EXPECT_EQ(m_grid->RowHeight(4), nArea - m_grid->RowHeight(0) - 1) << "the area less one pixel";
    EXPECT_EQ(m_grid->GetParam()->GetCommandCount(GXHistory::Undo), 1) << "one step";

    // With rows 0 to 2 frozen, the cap also loses the heights of rows 1 and 2.
    ASSERT_TRUE(m_grid->SetFrozenRows(2));
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(4)));
    EXPECT_EQ(m_grid->RowHeight(4), nArea - m_grid->SumRowHeights(0, 2) - 1) << "less the frozen rows";
}

TEST_F(ResizeFitTest, NeverShrinkAndCoveredBlocks)
{
    m_grid->SetRowHeights(5, 5, 80);
    Put(5, 1, "10,20");
    // With GX_NOSHRINKSIZE the row keeps 80 rather than shrinking to 20; the same fit without the
    // flag gives 20.
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(5), GX_UPDATENOW | GX_NOSHRINKSIZE));
    EXPECT_EQ(m_grid->RowHeight(5), 80);
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(5)));
    EXPECT_EQ(m_grid->RowHeight(5), 20);

    // Rows 7 to 8, columns 1 to 2, become one covered block whose value is set through its
    // top-left cell.
    ASSERT_TRUE(m_grid->SetCoveredCellsRowCol(7, 1, 8, 2));
    Put(7, 1, "10,100");
    const int nRow7 = m_grid->RowHeight(7);
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(7, 8)));
    EXPECT_EQ(m_grid->RowHeight(7), nRow7) << "a block counts at its last row";
    // The 100 px are split so that row 7 keeps its height and row 8 takes the rest.
    EXPECT_EQ(m_grid->RowHeight(7) + m_grid->RowHeight(8), 100);
    const int nRow8 = m_grid->RowHeight(8);
    // Only row 8, column 1 is fitted; the block starts at row 7, outside this range, so row 8 is
    // left alone.
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange(8, 1, 8, 1)));
    EXPECT_EQ(m_grid->RowHeight(8), nRow8 - 0) << "a block reaching out of the range does not count";
}

TEST_F(ResizeFitTest, OneUndoRestoresEveryHeight)
{
    // Row r gets 20 + 5r: 25 for row 1 up to 50 for row 6.
    for (ROWCOL r = 1; r <= 6; ++r) Put(r, 2, ("10," + std::to_string(20 + 5 * r)).c_str());
    m_grid->GetParam()->ClearUndoList();
    const std::vector<int> before = Heights();
    ASSERT_TRUE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(1, 6)));
    EXPECT_NE(Heights(), before);
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Heights(), before);
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(m_grid->RowHeight(6), 50);
}

TEST_F(ResizeFitTest, ColumnsGetTheWidestCell)
{
    Put(1, 2, "140,10");
    Put(3, 2, "90,10");
    Put(2, 3, "15,10");
    ASSERT_TRUE(m_grid->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3)));
    EXPECT_EQ(m_grid->ColWidth(2), 140);
    EXPECT_EQ(m_grid->ColWidth(3), 15);
}

TEST_F(ResizeFitTest, EscapeTakesBackEveryHeight)
{
    for (ROWCOL r = 1; r <= 10; ++r) Put(r, 1, "10,44");
    m_grid->GetParam()->ClearUndoList();
    const std::vector<int> before = Heights();
    CGXLongOperationState& st = GXGetLongOperationState();
    // With no question asked, the Escape key cancels the operation directly.
    st.m_bAskQuestion = FALSE;
    // The clock starts at 10000 and gains 400 for each measured cell, so time passes while the fit
    // runs.
    PvSetTestClock(10000);
    m_pControl->m_nTickPerCell = 400;
    // Escape is queued before the fit starts, so it is waiting when the operation looks at the
    // message queue.
    PostMessage(m_wnd.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(m_grid->ResizeRowHeightsToFit(CGXCellRange().SetRows(1, 10)));
    m_pControl->m_nTickPerCell = 0;
    // The long-operation state is reached through a reference this test doesn't own, so its fields
    // and the test clock are put back for later tests.
    st.m_bAskQuestion = TRUE;
    st.m_bCancelKey = FALSE;
    PvClearTestClock();
    // The cancel takes back every height and leaves no undo step.
    EXPECT_EQ(Heights(), before);
    EXPECT_EQ(m_grid->GetParam()->GetCommandCount(GXHistory::Undo), 0);
}

}  // namespace

namespace {

// Counts the grid's redraws.
class CountingGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    // Counts the calls that reach Redraw and RedrawCells, then passes each one on to the base
    // class.
    int m_nRedraws = 0, m_nCellRedraws = 0;
    void Redraw(UINT flags, BOOL bCreateHint) override
    {
        ++m_nRedraws;
        CGXGridCore::Redraw(flags, bCreateHint);
    }
    void RedrawCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight, UINT flags, BOOL bCreateHint) override
    {
        ++m_nCellRedraws;
        CGXGridCore::RedrawCells(nTop, nLeft, nBottom, nRight, flags, bCreateHint);
    }
};

TEST_F(ResizeFitTest, ManyRowsRedrawOnce)
{
    CountingGrid grid(&m_wnd);
    grid.Initialize();
    grid.SetRowCount(200);
    grid.SetColCount(3);
    grid.RegisterControl(kSizedControl, new SizedControl(&grid), FALSE, FALSE);
    grid.ModifyStandardStyle(CGXStyle().SetControl(kSizedControl));
    for (ROWCOL r = 1; r <= 200; ++r)
        grid.SetValueRange(CGXCellRange(r, 2), ("10," + std::to_string(20 + r % 7)).c_str());
    grid.GetParam()->ClearUndoList();
    grid.m_nRedraws = grid.m_nCellRedraws = 0;
    ASSERT_TRUE(grid.ResizeRowHeightsToFit(CGXCellRange().SetRows(1, 200)));
    // The whole 200-row fit ends in one Redraw and no per-cell redraws.
    EXPECT_EQ(grid.m_nRedraws, 1);
    EXPECT_EQ(grid.m_nCellRedraws, 0);
    EXPECT_EQ(grid.RowHeight(6), 26);
    EXPECT_EQ(grid.GetParam()->GetCommandCount(GXHistory::Undo), 1) << "one step for all 200 heights";
}

}  // namespace

// Sizing columns and rows by dragging header borders: one table of mouse gestures on a small grid,
// each checked for the sizes it leaves, the undo steps it records and the pixels it leaves behind.

#include <functional>
#include <string>
#include <vector>

#include "../controls/gxgridfixture.h"
#include "grid/features/gxresize.h"

namespace {

// A grid whose hooks refuse when asked to.
class HookGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    // When TRUE, CanResizeCol refuses every column, whatever the base class would say.
    BOOL m_bRefuseResize = FALSE;
    // The widest width that AcceptColWidth allows; 0 means there is no limit.
    int m_nMaxWidth = 0;
    BOOL CanResizeCol(ROWCOL nCol) override { return !m_bRefuseResize && CGXGridCore::CanResizeCol(nCol); }
    BOOL AcceptColWidth(ROWCOL nCol, int nWidth) override
    {
        // A width over the limit is refused before the base class is asked; otherwise the base
        // class decides.
        return (!m_nMaxWidth || nWidth <= m_nMaxWidth) && CGXGridCore::AcceptColWidth(nCol, nWidth);
    }
};

// Replaces the fixture's grid with a HookGrid of 20 rows and 8 columns and an empty undo list; the
// gesture table calls SetUp again so that each case starts from this state.
class ResizeTest : public GridFixture {
public:
    using GridFixture::m_grid;
    void SetUp() override
    {
        GridFixture::SetUp();
        // The window's grid pointer is cleared before the old grid is destroyed, so the window
        // never points at a freed grid, and it is set again once the new grid exists.
        m_wnd.m_pGrid = nullptr;
        m_grid.reset();
        m_grid = std::make_unique<HookGrid>(&m_wnd);
        m_wnd.m_pGrid = m_grid.get();
        m_grid->Initialize();
        m_grid->SetRowCount(20);
        m_grid->SetColCount(8);
        // Clearing the list here makes UndoSteps count only what the gesture under test records.
        m_grid->GetParam()->ClearUndoList();
        // Messages queued while the grid was built are handled before any gesture starts.
        PvPumpMessages();
    }
    HookGrid& Grid() { return static_cast<HookGrid&>(*m_grid); }
    // The point on the right border of a column's header cell.
    CPoint Border(ROWCOL nCol)
    {
        const CRect r = m_grid->CellToRect(0, nCol);
        // right - 1 is the last pixel inside the header cell, on its right border; the vertical
        // middle keeps clear of the cell's top and bottom edges.
        return CPoint(r.right - 1, r.top + r.Height() / 2);
    }
    // Any modifier flags in keys are ORed into MK_LBUTTON.
    void Down(CPoint p, UINT keys = 0) { m_grid->OnGridLButtonDown(MK_LBUTTON | keys, p); }
    void Move(CPoint p) { m_grid->OnGridMouseMove(MK_LBUTTON, p); }
    void Up(CPoint p) { m_grid->OnGridLButtonUp(0, p); }
    void Drag(CPoint from, int dx)
    {
        Down(from);
        // Four moves at quarter steps, then a release at the full offset: for dx 40 the moves land
        // at +10, +20, +30 and +40; for a negative dx, integer division rounds toward zero.
        for (int i = 1; i <= 4; ++i) Move(CPoint(from.x + dx * i / 4, from.y));
        Up(CPoint(from.x + dx, from.y));
    }
    std::vector<int> Widths()
    {
        std::vector<int> v;
        // The index equals the column number, with index 0 the row header column, so a case can
        // write v[3] for column 3.
        for (ROWCOL c = 0; c <= m_grid->ColCount(); ++c) v.push_back(m_grid->ColWidth(c));
        return v;
    }
    INT_PTR UndoSteps() { return m_grid->GetParam()->GetCommandCount(GXHistory::Undo); }
    // The window's pixels over the headers and the first rows.
    std::vector<COLORREF> Pixels() { return WindowPixels(600, 120, 1); }
    std::vector<COLORREF> Repainted() { return RepaintedPixels(600, 120, 1); }
    ::testing::AssertionResult AsRepainted() { return LeftAsRepaint(m_wnd, 600, 120, 1); }
};

TEST_F(ResizeTest, MouseGesturesOnColumnBorders)
{
    ASSERT_NE(dynamic_cast<CGXGridUserResizeCellsImp*>(m_grid->GetUserResizeCellsImp()), nullptr)
        << "installed with every grid";
    // Column 3's width in a fresh grid; each case rebuilds the grid, so this stays the starting
    // width for all of them.
    const int w = m_grid->ColWidth(3);
    struct Case {
        const char* name;
        std::function<void(ResizeTest&)> arrange;
        std::function<void(ResizeTest&)> act;
        std::function<void(ResizeTest&, std::vector<int>&)> expect;  // the widths expected, from the former ones
        // The undo steps the gesture must record; with 0 the loop also skips the Undo check.
        INT_PTR nSteps;
    };
    // Every flag value here ORs one bit into 178, the base flags used throughout these tests, and
    // every case starts on a new grid.
    const Case cases[] = {
        {"40 px wider", nullptr, [](ResizeTest& t) { t.Drag(t.Border(3), 40); },
         [w](ResizeTest&, std::vector<int>& v) { v[3] = w + 40; }, 1},
        {"left of its left edge hides it", nullptr, [w](ResizeTest& t) { t.Drag(t.Border(3), -w - 10); },
         [](ResizeTest&, std::vector<int>& v) { v[3] = 0; }, 1},
        {"one pixel changes nothing", nullptr, [](ResizeTest& t) { t.Drag(t.Border(3), 1); }, nullptr, 0},
        {"0x08 refuses a header column", [](ResizeTest& t) { t.m_grid->GetParam()->SetColResizeFlags(178 | 0x08); },
         [](ResizeTest& t) { t.Drag(t.Border(0), 30); }, nullptr, 0},
        {"a header column with the defaults", nullptr, [](ResizeTest& t) { t.Drag(t.Border(0), 30); },
         [&](ResizeTest& t, std::vector<int>& v) {
             // The row header column grows by the drag distance like any other column; t is
             // unused.
             v[0] += 30;
             (void)t;
         },
         1},
        {"0x01 sizes every column", [](ResizeTest& t) { t.m_grid->GetParam()->SetColResizeFlags(178 | 0x01); },
         [](ResizeTest& t) { t.Drag(t.Border(3), 40); },
         [w](ResizeTest&, std::vector<int>& v) {
             // Every data column from 1 on takes the new width, while column 0, the row header,
             // keeps its own.
             for (size_t c = 1; c < v.size(); ++c) v[c] = w + 40;
         },
         1},
        {"inside selected columns 2-4 sizes all three",
         [](ResizeTest& t) {
             CGXCellRange r;
             r.SetCols(2, 4);
             // Selects columns 2 to 4, so the drag on column 3's border falls inside the
             // selection.
             t.m_grid->GetParam()->AddSelectedRange(r);
         },
         [](ResizeTest& t) { t.Drag(t.Border(3), 40); },
         [w](ResizeTest&, std::vector<int>& v) { v[2] = v[3] = v[4] = w + 40; }, 1},
        {"minimum width 20 stops there", [](ResizeTest& t) { t.m_grid->GetParam()->SetMinColWidth(20); },
         [w](ResizeTest& t) { t.Drag(t.Border(3), -w - 10); }, [](ResizeTest&, std::vector<int>& v) { v[3] = 20; }, 1},
        {"live mode", [](ResizeTest& t) { t.m_grid->GetParam()->SetColResizeFlags(178 | 0x100); },
         [w](ResizeTest& t) {
             // The live case drives the mouse itself so it can check the width between moves.
             const CPoint p = t.Border(3);
             t.Down(p);
             t.Move(CPoint(p.x + 10, p.y));
             EXPECT_EQ(t.m_grid->ColWidth(3), w + 10) << "stored at each move";
             t.Move(CPoint(p.x + 25, p.y));
             EXPECT_EQ(t.m_grid->ColWidth(3), w + 25);
             // Nothing is recorded while the button is held; the one expected step is written at
             // release.
             EXPECT_EQ(t.UndoSteps(), 0) << "nothing recorded while dragging";
             t.Up(CPoint(p.x + 25, p.y));
         },
         [w](ResizeTest&, std::vector<int>& v) { v[3] = w + 25; }, 1},
        {"a refusing can-resize hook", [](ResizeTest& t) { t.Grid().m_bRefuseResize = TRUE; },
         [](ResizeTest& t) { t.Drag(t.Border(3), 40); }, nullptr, 0},
        {"accept-width refuses beyond its limit: the line stops", [w](ResizeTest& t) { t.Grid().m_nMaxWidth = w + 20; },
         [](ResizeTest& t) { t.Drag(t.Border(3), 40); }, [w](ResizeTest&, std::vector<int>& v) { v[3] = w + 20; }, 1},
    };
    // For each case: rebuild, arrange, take the widths, derive the expected widths from them, act,
    // then check that the resize has ended, the widths, the undo count and the screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling SetUp again gives each case a new grid, with no selection, flags or hook
        // settings left over from the case before.
        SetUp();
        if (c.arrange) c.arrange(*this);
        const std::vector<int> before = Widths();
        std::vector<int> expected = before;
        // A case with no expect leaves expected equal to before, meaning that no width may change.
        if (c.expect) c.expect(*this, expected);
        c.act(*this);
        EXPECT_FALSE(m_grid->IsUserResizing());
        EXPECT_EQ(Widths(), expected);
        EXPECT_EQ(UndoSteps(), c.nSteps);
        EXPECT_TRUE(AsRepainted()) << "nothing left of the line or the preview";
        // Only a case that recorded a step is undone, and Undo must restore the widths taken
        // before act.
        if (c.nSteps) {
            ASSERT_TRUE(m_grid->Undo());
            EXPECT_EQ(Widths(), before) << "Undo restores";
        }
    }
}

TEST_F(ResizeTest, CancelRestoresAndDoubleClicks)
{
    const std::vector<int> before = Widths();
    // Each flag set is tried once with the Escape key and once with a lost capture.
    for (WORD flags : {WORD(178), WORD(178 | 0x100), WORD(0x02)}) {
        SCOPED_TRACE(flags);
        m_grid->GetParam()->SetColResizeFlags(flags);
        for (bool bEsc : {true, false}) {
            const CPoint p = Border(3);
            Down(p);
            // The pointer moves 30 px so that there is a pending width to throw away.
            Move(CPoint(p.x + 30, p.y));
            if (bEsc)
                Key(VK_ESCAPE);
            else
                m_wnd.SendMessage(WM_CANCELMODE);  // capture lost
            // The resize ends at the cancel itself, before the button goes up.
            EXPECT_FALSE(m_grid->IsUserResizing());
            // The release that follows a cancel must not apply the 30 px either.
            Up(CPoint(p.x + 30, p.y));
            EXPECT_EQ(Widths(), before);
            EXPECT_EQ(UndoSteps(), 0);
            EXPECT_TRUE(AsRepainted());
        }
    }

    // Double-click after hidden columns 4-5 shows both, as one step.
    m_grid->GetParam()->SetColResizeFlags(178);
    // Hides columns 4 and 5, just right of column 3's border, then clears the undo list so that
    // only the double click is counted.
    ASSERT_TRUE(m_grid->HideCols(4, 5));
    m_grid->GetParam()->ClearUndoList();
    // The double click lands on column 3's right border, where the zero-width columns 4 and 5 lie,
    // and both come back.
    m_grid->OnGridLButtonDblClk(MK_LBUTTON, Border(3));
    EXPECT_FALSE(m_grid->IsColHidden(4));
    EXPECT_FALSE(m_grid->IsColHidden(5));
    EXPECT_EQ(UndoSteps(), 1);

    // On a sized column it brings back the default.
    m_grid->SetColWidths(2, 2, 150);
    m_grid->OnGridLButtonDblClk(MK_LBUTTON, Border(2));
    EXPECT_EQ(m_grid->ColWidth(2), m_grid->DefaultColWidth());
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(m_grid->ColWidth(2), 150);
}

// Rows take the same path through the other axis.
TEST_F(ResizeTest, RowBorderDragsAndHides)
{
    const int h = m_grid->RowHeight(2);
    const CRect r = m_grid->CellToRect(2, 0);
    // The point on row 2's bottom border inside the row header, at the middle of its width.
    CPoint p(r.left + r.Width() / 2, r.bottom - 1);
    Down(p);
    Move(CPoint(p.x, p.y + 15));
    Up(CPoint(p.x, p.y + 15));
    EXPECT_EQ(m_grid->RowHeight(2), h + 15);
    // After growing, row 2's bottom border is 15 px lower, so the second drag starts there.
    p.y += 15;
    Down(p);
    // Moving 30 px above the row's old top would take the height below zero, so the row is hidden
    // instead.
    Move(CPoint(p.x, r.top - 30));
    Up(CPoint(p.x, r.top - 30));
    EXPECT_TRUE(m_grid->IsRowHidden(2));
    // Each of the two drags records its own step.
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_TRUE(AsRepainted());
}

}  // namespace

#include "tests/grid/core/window/gridwnd_fixture.h"

namespace {

// Header borders dragged with the mouse in a grid window with every feature: the screen after
// each gesture, its undo and its redo must be what painting the whole window again gives, so
// the headers and the cells stand on the same widths and hidden flags.
class ResizeWindowTest : public GridWindowTest {
protected:
    // The whole client area: the headers and every cell row shown.
    ::testing::AssertionResult AsRepainted() { return LeftAsRepaint(*m_grid, 600, 400); }
    // Input injection takes screen positions, so both points are converted first, and every event
    // is pumped so the grid handles it before the next one.
    void Drag(CPoint from, CPoint to)
    {
        m_grid->ClientToScreen(&from);
        m_grid->ClientToScreen(&to);
        PvInputMouseMove(from.x, from.y);
        PvInputMouseButton(PV_BUTTON_LEFT, true);
        PvPumpMessages();
        for (int i = 1; i <= 4; ++i) {
            // Four quarter steps along both axes; since from and to differ on one axis only, the
            // other stays fixed.
            PvInputMouseMove(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            PvPumpMessages();
        }
        PvInputMouseButton(PV_BUTTON_LEFT, false);
        PvPumpMessages();
    }
};

TEST_F(ResizeWindowTest, HeadersAndCellsAgreeAfterDragsUndoAndRedo)
{
    struct Case {
        const char* name;
        WORD nFlags;   // the resize options of both directions
        ROWCOL nCols;  // 5 fit the window: no scroll range changes to repaint everything
        ROWCOL nFrozenCols, nLeftCol, nTopRow;
        bool bRows;
        int nDelta;  // from the far border of line 2 (of the first line scrolled in)
    };
    // The -97 and -40 cases drag past the line's near edge, so the line must end up hidden; the
    // frozen-column cases scroll so that frozen columns stand left of the dragged one.
    const Case cases[] = {
        {"a column 20 px wider", 178, 5, 0, 1, 1, false, 20},
        {"a column dragged 97 px left is hidden", 178, 5, 0, 1, 1, false, -97},
        {"a row 20 px taller", 178, 5, 0, 1, 1, true, 20},
        {"a row dragged above its top is hidden", 178, 5, 0, 1, 1, true, -40},
        {"scrolled down, with a frozen column", 178, 5, 1, 1, 30, false, 25},
        {"scrolled right, with frozen columns", 178, 20, 2, 6, 30, false, 25},
        {"live", 178 | 0x100, 5, 0, 1, 1, false, 30},
        {"neither preview nor line window", 0x02, 5, 0, 1, 1, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new grid of 200 rows, 600 by 400 pixels, with both scroll bars.
        CTestGridWnd& grid = MakeGrid(200, c.nCols, 600, 400, WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
        grid.GetParam()->SetColResizeFlags(c.nFlags);
        grid.GetParam()->SetRowResizeFlags(c.nFlags);
        grid.SetFrozenCols(c.nFrozenCols);
        grid.SetLeftCol(c.nLeftCol);
        grid.SetTopRow(c.nTopRow);
        // The list is cleared after the flags and scroll positions are set, so undo holds only the
        // drag.
        grid.GetParam()->ClearUndoList();
        // The window is painted before the drag, so the comparisons start from a complete screen.
        grid.UpdateWindow();
        // n is the second line shown: with left column 6 it is column 7, and with top row 1 it is
        // row 2.
        const ROWCOL n = c.bRows ? grid.GetTopRow() + 1 : grid.GetLeftCol() + 1;
        const CRect r = c.bRows ? grid.CellToRect(n, 0) : grid.CellToRect(0, n);
        // The drag starts on the last pixel of line n's header, on its far border, at the middle
        // of the header.
        const CPoint from = c.bRows ? CPoint(r.CenterPoint().x, r.bottom - 1) : CPoint(r.right - 1, r.CenterPoint().y);
        const CPoint to = c.bRows ? CPoint(from.x, from.y + c.nDelta) : CPoint(from.x + c.nDelta, from.y);
        const int nBefore = c.bRows ? grid.RowHeight(n) : grid.ColWidth(n);
        Drag(from, to);
        const int nAfter = c.bRows ? grid.RowHeight(n) : grid.ColWidth(n);
        // A drag past the near edge gives a negative sum, which max turns into 0, the hidden
        // state; a 20 px drag on a line of width W gives W + 20.
        EXPECT_EQ(nAfter, std::max(0, nBefore + c.nDelta));
        EXPECT_TRUE(AsRepainted()) << "after the drag";
        // Undo and Redo must each bring back the matching size and leave the screen as a full
        // repaint would.
        ASSERT_TRUE(grid.Undo());
        EXPECT_EQ(c.bRows ? grid.RowHeight(n) : grid.ColWidth(n), nBefore);
        EXPECT_TRUE(AsRepainted()) << "after Undo";
        ASSERT_TRUE(grid.Redo());
        EXPECT_EQ(c.bRows ? grid.RowHeight(n) : grid.ColWidth(n), nAfter);
        EXPECT_TRUE(AsRepainted()) << "after Redo";
        if (nAfter == 0) {
            // A double click on the border where the hidden line lies shows it again.
            CPoint border = c.bRows ? CPoint(from.x, r.top - 1) : CPoint(r.left - 1, from.y);
            grid.ClientToScreen(&border);
            PvInputClick(border.x, border.y, PV_BUTTON_LEFT, true);
            PvPumpMessages();
            EXPECT_EQ(c.bRows ? grid.RowHeight(n) : grid.ColWidth(n), nBefore);
            EXPECT_TRUE(AsRepainted()) << "after the double click";
        }
        // Destroys this case's grid so that MakeGrid builds the next one from nothing.
        m_grid.reset();
    }
}

}  // namespace

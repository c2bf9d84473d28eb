// Selecting with the mouse and the keyboard: header, corner and cell clicks under each mask bit,
// Shift and Ctrl, a drag, Shift+arrows, activate masks and a refusing hook, each compared with the
// selection list it leaves and with a full repaint of the window.

#include <functional>
#include <string>
#include <vector>

#include "../controls/gxgridfixture.h"
#include "grid/core/gxcursors.h"
#include "grid/features/gxselect.h"

namespace {

// Selection test grid whose CanSelectRange hook refuses every range while m_bRefuse is set.
// Otherwise it answers as the base grid does, so all but one case see the standard behaviour.
class RefusingGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    // Starts FALSE, and SetUp builds a fresh grid for each case. Only a case that sets it after
    // SetUp sees refusals.
    BOOL m_bRefuse = FALSE;
    BOOL CanSelectRange(const CGXCellRange& r, UINT f) override
    {
        // The short-circuit means the base hook is not consulted at all while refusing.
        return !m_bRefuse && CGXGridCore::CanSelectRange(r, f);
    }
};

class SelectTest : public GridFixture {
public:
    using GridFixture::Key;
    using GridFixture::m_grid;
    // Swaps the fixture's grid for a RefusingGrid and gives it a known size. The loop in
    // ClicksDragsAndKeys calls it again before each case, so every case starts from an empty
    // selection.
    void SetUp() override
    {
        GridFixture::SetUp();
        // The window's grid pointer is cleared before the old grid is destroyed and set again only
        // once the new one exists. The window never holds a pointer to a grid that is being freed.
        m_wnd.m_pGrid = nullptr;
        m_grid.reset();
        m_grid = std::make_unique<RefusingGrid>(&m_wnd);
        m_wnd.m_pGrid = m_grid.get();
        m_grid->Initialize();
        // 20 rows by 8 columns holds every cell the cases touch, the farthest being row 9 and
        // column 5.
        m_grid->SetRowCount(20);
        m_grid->SetColCount(8);
        // Messages left over from creating the grid are handled here, so they cannot land in the
        // middle of a case.
        PvPumpMessages();
    }
    // Centre of the cell's rectangle in the grid window's client coordinates. This is the point
    // the mouse handlers and CursorForPoint are given.
    CPoint Mid(ROWCOL r, ROWCOL c)
    {
        const CRect rect = m_grid->CellToRect(r, c);
        return rect.CenterPoint();
    }
    // Presses and releases the left button over one cell. The keyboard modifier state is set to
    // match the MK_ flags for the click and cleared afterwards, so a later Click or Key sees no
    // held key.
    void Click(ROWCOL r, ROWCOL c, UINT keys = 0)
    {
        SetModifiers(keys & MK_CONTROL, keys & MK_SHIFT, false);
        // MK_LBUTTON goes only with the press; the release passes the modifiers alone because the
        // button is up by then.
        m_grid->OnGridLButtonDown(MK_LBUTTON | keys, Mid(r, c));
        m_grid->OnGridLButtonUp(keys, Mid(r, c));
        SetModifiers(false, false, false);
    }
    // Press, two moves and a release with no modifiers. The first move passes the middle cell: for
    // 2,2 to 5,4 that is 3,3, and for 4,4 to 0,0 it is 2,2.
    void DragCells(ROWCOL r1, ROWCOL c1, ROWCOL r2, ROWCOL c2)
    {
        m_grid->OnGridLButtonDown(MK_LBUTTON, Mid(r1, c1));
        m_grid->OnGridMouseMove(MK_LBUTTON, Mid((r1 + r2) / 2, (c1 + c2) / 2));
        m_grid->OnGridMouseMove(MK_LBUTTON, Mid(r2, c2));
        m_grid->OnGridLButtonUp(0, Mid(r2, c2));
    }
    // Prints the selection list in list order, separated by spaces. A whole table prints as T,
    // rows as R top-bottom, columns as C left-right, and a block as top,left-bottom,right, so the
    // drag from B2 to D5 reads "2,2-5,4". An empty list gives "".
    std::string Sel()
    {
        std::string s;
        const CGXRangeList& list = m_grid->GetParam()->GetSelection();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CGXCellRange* r = list.GetNextRange(pos);
            if (!s.empty()) s += " ";
            // The table test comes first, so a range that is the whole table prints as T whatever
            // the row or column tests would say of it.
            if (r->IsTable())
                s += "T";
            else if (r->IsRows())
                s += "R" + std::to_string(r->top) + "-" + std::to_string(r->bottom);
            else if (r->IsCols())
                s += "C" + std::to_string(r->left) + "-" + std::to_string(r->right);
            else
                s += std::to_string(r->top) + "," + std::to_string(r->left) + "-" + std::to_string(r->bottom) + "," +
                     std::to_string(r->right);
        }
        return s;
    }
    // Pixels, Repainted and AsRepainted all use the same 620 by 200 area and the same last
    // argument, so they compare like with like.
    std::vector<COLORREF> Pixels() { return WindowPixels(620, 200, 2); }
    std::vector<COLORREF> Repainted() { return RepaintedPixels(620, 200, 2); }
    ::testing::AssertionResult AsRepainted() { return LeftAsRepaint(m_wnd, 620, 200, 2); }
};

TEST_F(SelectTest, ClicksDragsAndKeys)
{
    // The expected selections assume the standard user-select implementation is the one installed.
    ASSERT_NE(dynamic_cast<CGXGridUserSelectRangeImp*>(m_grid->GetUserSelectRangeImp()), nullptr)
        << "installed with every grid";
    // The mask defaults to 255, every selection bit, and the activate flags default to none. Each
    // case names only the bit it takes away or adds.
    struct Case {
        const char* name;
        WORD mask = 255;
        WORD activate = 0;
        std::function<void(SelectTest&)> act;
        std::string expect;
    };
    const Case cases[] = {
        {.name = "row header", .act = [](SelectTest& t) { t.Click(3, 0); }, .expect = "R3-3"},
        {.name = "row header without 0x01",
         .mask = 255 & ~0x01,
         .act = [](SelectTest& t) { t.Click(3, 0); },
         .expect = ""},
        {.name = "column header", .act = [](SelectTest& t) { t.Click(0, 2); }, .expect = "C2-2"},
        {.name = "column header without 0x02",
         .mask = 255 & ~0x02,
         .act = [](SelectTest& t) { t.Click(0, 2); },
         .expect = ""},
        {.name = "top-left cell", .act = [](SelectTest& t) { t.Click(0, 0); }, .expect = "T"},
        {.name = "top-left cell without 0x04",
         .mask = 255 & ~0x04,
         .act = [](SelectTest& t) { t.Click(0, 0); },
         .expect = ""},
        {.name = "mask 0: nothing",
         .mask = 0,
         .act =
             [](SelectTest& t) {
                 t.Click(0, 2);
                 t.DragCells(2, 2, 5, 4);
             },
         .expect = ""},
        {.name = "shift-click extends columns",
         .act =
             [](SelectTest& t) {
                 t.Click(0, 2);
                 t.Click(0, 5, MK_SHIFT);
             },
         .expect = "C2-5"},
        {.name = "ctrl-click adds",
         .act =
             [](SelectTest& t) {
                 t.Click(0, 2);
                 t.Click(0, 5, MK_CONTROL);
             },
         .expect = "C2-2 C5-5"},
        {.name = "ctrl-click on a selected row header removes only it",
         .act =
             [](SelectTest& t) {
                 // Row 2, then Shift to row 6, gives R2-6. Ctrl on row 9 adds R9-9. Ctrl on row 4,
                 // which lies inside R2-6, cuts it into R2-3 and R5-6 and leaves R9-9 alone.
                 t.Click(2, 0);
                 t.Click(6, 0, MK_SHIFT);
                 t.Click(9, 0, MK_CONTROL);
                 t.Click(4, 0, MK_CONTROL);
             },
         .expect = "R2-3 R5-6 R9-9"},
        {.name = "plain click leaves only the current cell",
         .act =
             [](SelectTest& t) {
                 // The column picked first is dropped by the plain cell click, and the current
                 // cell itself is not listed, hence "".
                 t.Click(0, 2);
                 t.Click(4, 4);
             },
         .expect = ""},
        {.name = "keep-click keeps the cell",
         .act =
             [](SelectTest& t) {
                 // With keep-click selection on, the clicked cell stays in the list as a one-cell
                 // block.
                 t.m_grid->GetParam()->SetKeepClickSelection(1);
                 t.Click(4, 4);
             },
         .expect = "4,4-4,4"},
        {.name = "drag B2 to D5", .act = [](SelectTest& t) { t.DragCells(2, 2, 5, 4); }, .expect = "2,2-5,4"},
        {.name = "drag into the headers stops at the first row and column",
         .act = [](SelectTest& t) { t.DragCells(4, 4, 0, 0); },
         .expect = "1,1-4,4"},
        {.name = "shift+arrows",
         .act =
             [](SelectTest& t) {
                 // Click 3,3 sets the anchor. Shift+Right makes 3,3-3,4, and two Shift+Down make
                 // 3,3-5,4.
                 t.Click(3, 3);
                 t.Key(VK_RIGHT, false, true);
                 t.Key(VK_DOWN, false, true);
                 t.Key(VK_DOWN, false, true);
             },
         .expect = "3,3-5,4"},
        {.name = "shift+arrows without 0x40",
         .mask = 255 & ~0x40,
         .act =
             [](SelectTest& t) {
                 t.Click(3, 3);
                 t.Key(VK_DOWN, false, true);
             },
         .expect = ""},
        {.name = "activate 0x01: a click selects its row",
         .activate = 0x01,
         .act =
             [](SelectTest& t) {
                 // With activate bit 0x01 a cell click selects its whole row. After the second
                 // click only row 6 is listed, not row 4 as well.
                 t.Click(4, 3);
                 t.Click(6, 3, MK_CONTROL);
             },
         .expect = "R6-6"},
        {.name = "activate 0x02: shift+down extends whole rows",
         .activate = 0x02,
         .act =
             [](SelectTest& t) {
                 // With activate bit 0x02, Shift+Down twice from row 4 grows whole rows to R4-6
                 // rather than a block of cells.
                 t.Click(4, 3);
                 t.Key(VK_DOWN, false, true);
                 t.Key(VK_DOWN, false, true);
             },
         .expect = "R4-6"},
        {.name = "a refusing can-select hook",
         .act =
             [](SelectTest& t) {
                 // Set inside the case because the SetUp before it built a grid with the flag
                 // cleared.
                 static_cast<RefusingGrid&>(*t.m_grid).m_bRefuse = TRUE;
                 t.Click(0, 2);
                 t.DragCells(2, 2, 5, 4);
             },
         .expect = ""},
    };
    // SetUp runs again for every case, so no case sees the previous one's grid, flags or
    // selection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Both flag words are set before the actions so that they govern every click, drag and key
        // of the case.
        m_grid->GetParam()->SetSelectionFlags(c.mask);
        m_grid->GetParam()->SetActivateCellFlags(c.activate);
        c.act(*this);
        EXPECT_EQ(Sel(), c.expect);
        // Beyond the list, the window's pixels must equal those of a full repaint, so every cell
        // the change touched was redrawn.
        EXPECT_TRUE(AsRepainted()) << "the change repainted exactly";
    }
}

// A header shows the select cursor exactly where a click there selects whole rows or columns.
TEST_F(SelectTest, HeaderCursorsFollowTheMaskThatSelects)
{
    struct Case {
        const char* name;
        WORD mask;
    };
    const Case cases[] = {
        {"rows only", GX_SELROW},
        {"columns only", GX_SELCOL},
        {"rows and columns (the directory's mask)", GX_SELROW | GX_SELCOL},
        {"neither, the table only", GX_SELTOPLEFT},
    };
    // For each mask the cursor ids at the row header 5,0 and the column header 0,3 are read first.
    // A header without a select cursor reports 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_grid->GetParam()->SetSelectionFlags(c.mask);
        const UINT rowCursor = m_grid->CursorForPoint(Mid(5, 0));
        const UINT colCursor = m_grid->CursorForPoint(Mid(0, 3));
        EXPECT_EQ(rowCursor, (c.mask & GX_SELROW) ? UINT(GX_IDC_SELROW) : 0u);
        EXPECT_EQ(colCursor, (c.mask & GX_SELCOL) ? UINT(GX_IDC_SELCOL) : 0u);
        // The click results are tied to the cursors: a header click gives a one-line selection
        // exactly when its cursor was the select cursor. With GX_SELTOPLEFT alone, both sides of
        // each comparison are false.
        Click(5, 0);
        EXPECT_EQ(Sel() == "R5-5", rowCursor == UINT(GX_IDC_SELROW)) << Sel();
        Click(0, 3);
        EXPECT_EQ(Sel() == "C3-3", colCursor == UINT(GX_IDC_SELCOL)) << Sel();
    }
}

// The pointer over a header shows the grid's own select arrow, not the plain one: the cursor
// the desktop is given is looked at, not only the id the grid chose.
TEST_F(SelectTest, HeadersShowTheSelectArrows)
{
    InitGridLibraryWithFactory();  // as every program starts: it registers the cursors
    // Both header bits are on, so both header kinds are expected to show a select arrow.
    m_grid->GetParam()->SetSelectionFlags(GX_SELROW | GX_SELCOL);
    struct Case {
        const char* name;
        ROWCOL row, col;
        // nullptr means the plain system arrow is expected.
        const PvCursorImage* image;
    };
    const Case cases[] = {
        {"a column header", 0, 3, &GXSelectColumnCursorImage()},
        {"a row header", 5, 0, &GXSelectRowCursorImage()},
        {"a cell", 5, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mid is in client coordinates; the simulated mouse move takes screen coordinates.
        POINT pt = Mid(c.row, c.col);
        ::ClientToScreen(m_wnd.GetSafeHwnd(), &pt);
        PvInputMouseMove(pt.x, pt.y);
        // Messages are pumped so the move reaches the grid and the cursor is set before GetCursor
        // reads it.
        PvPumpMessages();
        // The cell case expects this to be null for the system arrow, which it also compares by
        // handle with IDC_ARROW.
        const PvCursorImage* shown = PvGetCursorImage(::GetCursor());
        if (!c.image) {
            EXPECT_EQ(shown, nullptr);
            EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
            continue;
        }
        ASSERT_NE(shown, nullptr) << "the plain arrow";
        // The shown cursor is checked by its image rows and hot spot against the registered select
        // image.
        EXPECT_EQ(shown->rows, c.image->rows);
        EXPECT_EQ(shown->hotSpot.x, c.image->hotSpot.x);
        EXPECT_EQ(shown->hotSpot.y, c.image->hotSpot.y);
    }
}

}  // namespace

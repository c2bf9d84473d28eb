// Hiding rows and columns: the bits follow inserted, removed and moved lines, hiding is undone,
// and a header row hides in lower splitter panes and in printouts without headers.

#include <string>
#include <vector>

#include "gxundomenu.h"
#include "../controls/gxgridfixture.h"
#include "grid/core/gxprop.h"
#include "grid/features/gxhide.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/menu.h"

namespace {

// The helpers read hiding back through IsRowHidden and IsColHidden, so every check sees what the
// grid reports rather than the stored bytes.
class HideTest : public GridFixture {
protected:
    // Scans from 0 through RowCount inclusive, so the header row 0 is reported too; the splitter
    // and print checks below rely on that.
    std::vector<ROWCOL> HiddenRows()
    {
        std::vector<ROWCOL> v;
        for (ROWCOL r = 0; r <= m_grid->RowCount(); ++r)
            if (m_grid->IsRowHidden(r)) v.push_back(r);
        return v;
    }
    std::vector<ROWCOL> HiddenCols()
    {
        std::vector<ROWCOL> v;
        for (ROWCOL c = 0; c <= m_grid->ColCount(); ++c)
            if (m_grid->IsColHidden(c)) v.push_back(c);
        return v;
    }
    std::string UndoMenuText() { return GridUndoMenuText(*m_grid); }
};

using Lines = std::vector<ROWCOL>;

TEST_F(HideTest, BitsFollowInsertedRemovedAndMovedRows)
{
    // The moves below call MoveHiddenRows on this object directly, so the test stops here if
    // another implementation is installed.
    ASSERT_NE(dynamic_cast<CGXGridHideCellsImp*>(m_grid->GetHideCellsImp()), nullptr) << "installed with every grid";
    EXPECT_TRUE(m_grid->HideRows(3, 5));
    EXPECT_EQ(HiddenRows(), Lines({3, 4, 5}));
    // Two rows inserted at row 2 push the hidden rows 3 to 5 down by two, to 5 to 7.
    EXPECT_TRUE(m_grid->InsertRows(2, 2));
    EXPECT_EQ(HiddenRows(), Lines({5, 6, 7}));
    // Removing the visible row 4 pulls the hidden rows 5 to 7 up by one.
    EXPECT_TRUE(m_grid->RemoveRows(4, 4));
    EXPECT_EQ(HiddenRows(), Lines({4, 5, 6}));

    // Each case hides the rows in hidden, moves rows first through last so the block starts at
    // dest, and lists the hidden rows afterwards. In "a block down", rows 2 and 3 land on 8 and 9
    // while rows 4 to 9 move up by two, so 7 becomes 5. In "a block up", rows 12 and 13 land on 3
    // and 4 while rows 3 to 11 move down by two, so 4 becomes 6.
    struct Case {
        const char* name;
        Lines hidden;
        ROWCOL first, last, dest;
        Lines after;
    } const moves[] = {
        {"row 10 to 2", {10}, 10, 10, 2, {2}},
        {"a block down", {2, 3, 7}, 2, 3, 8, {5, 8, 9}},
        {"a block up past hidden rows", {4, 12, 13}, 12, 13, 3, {3, 4, 6}},
        {"nothing hidden near it", {1}, 15, 16, 10, {1}},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.name);
        // An empty array clears every row bit, so each case starts from its own hidden list only.
        m_grid->GetParam()->SetHiddenBits(TRUE, CByteArray());
        for (ROWCOL r : c.hidden) m_grid->StoreHideRow(r, TRUE);
        m_grid->GetHideCellsImp()->MoveHiddenRows(m_grid.get(), c.first, c.last, c.dest);
        EXPECT_EQ(HiddenRows(), c.after);
    }
}

TEST_F(HideTest, TheBitsAreStoredEightToAByte)
{
    // Row 9 is bit 1 of byte 1 (9 / 8 = 1, 9 % 8 = 1), which needs a second byte. Row 2 is bit 2
    // of byte 0, which gives the expected 0x04 and 0x02.
    EXPECT_TRUE(m_grid->StoreHideRow(9, TRUE));
    EXPECT_TRUE(m_grid->StoreHideRow(2, TRUE));
    const CByteArray& bits = m_grid->GetParam()->GetHiddenBits(TRUE);
    ASSERT_EQ(bits.GetSize(), 2);
    EXPECT_EQ(bits[0], 0x04);
    EXPECT_EQ(bits[1], 0x02);
    // StoreHideRow answers FALSE whenever it changes nothing, including for a row past RowCount,
    // and the array does not grow for such rows.
    EXPECT_FALSE(m_grid->StoreHideRow(9, TRUE)) << "no change";
    EXPECT_FALSE(m_grid->StoreHideRow(100, TRUE)) << "beyond the rows";
    EXPECT_FALSE(m_grid->StoreHideRow(100, FALSE));
    EXPECT_EQ(bits.GetSize(), 2);

    // Removing rows past the end and inserting at the very end leave the bits in range.
    m_grid->GetParam()->RemoveHiddenLines(TRUE, 1, 0xFFFFFFF0);
    EXPECT_EQ(HiddenRows(), Lines{});
    // Inserting three lines at the start of an empty set must not show any row as hidden.
    m_grid->GetParam()->InsertHiddenLines(TRUE, 0, 3);
    EXPECT_EQ(HiddenRows(), Lines{});
}

TEST_F(HideTest, HidingIsUndoneAndHiddenRowsAnswerFalse)
{
    struct Case {
        const char* name;
        bool bRows;
        const char* menu;
    } const cases[] = {{"rows", true, "Undo Hide Rows"}, {"columns", false, "Undo Hide Columns"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid->GetParam()->ClearUndoList();
        auto hide = [&](ROWCOL a, ROWCOL b, BOOL bHide) {
            return c.bRows ? m_grid->HideRows(a, b, bHide) : m_grid->HideCols(a, b, bHide);
        };
        auto hidden = [&] { return c.bRows ? HiddenRows() : HiddenCols(); };
        // Hiding sets the line's size to 0 and records one command, which is named in the undo
        // menu.
        EXPECT_TRUE(hide(2, 3, TRUE));
        EXPECT_EQ(hidden(), Lines({2, 3}));
        EXPECT_EQ(c.bRows ? m_grid->RowHeight(2) : m_grid->ColWidth(2), 0);
        EXPECT_EQ(UndoMenuText(), c.menu);
        EXPECT_FALSE(hide(2, 3, TRUE)) << "already hidden";
        EXPECT_EQ(m_grid->GetParam()->GetCommandCount(GXHistory::Undo), 1) << "nothing recorded";
        EXPECT_FALSE(hide(4, 99, TRUE)) << "beyond the count";
        // Undo clears both bits and Redo sets them again from the one recorded command.
        ASSERT_TRUE(m_grid->Undo());
        EXPECT_EQ(hidden(), Lines{});
        ASSERT_TRUE(m_grid->Redo());
        EXPECT_EQ(hidden(), Lines({2, 3}));
        // Showing rows 1 to 3 succeeds although row 1 was never hidden, because rows 2 and 3
        // change.
        EXPECT_TRUE(hide(1, 3, FALSE));
        EXPECT_EQ(hidden(), Lines{});
    }
}

TEST_F(HideTest, HeaderRowsHideInLowerPanesAndPrintouts)
{
    // With one frozen row below the header row, a pane outside the first pane row reports both row
    // 0 and row 1 as hidden.
    m_grid->SetFrozenRows(1, 1);
    m_grid->SetSplitterPane(&m_wnd, 0, 0, FALSE, TRUE);
    EXPECT_EQ(HiddenRows(), Lines({0, 1})) << "only the first pane row shows the header rows";
    m_grid->SetSplitterPane(&m_wnd, 0, 0, TRUE, TRUE);
    EXPECT_EQ(HiddenRows(), Lines{});
    // With FALSE as the last argument, column 0 is hidden instead, which is the same rule applied
    // to columns.
    m_grid->SetSplitterPane(&m_wnd, 0, 0, TRUE, FALSE);
    EXPECT_EQ(HiddenCols(), Lines({0}));
    // A null window takes the grid out of the splitter, so the print checks below see no pane
    // hiding.
    m_grid->SetSplitterPane(nullptr, 0, 0, TRUE, TRUE);

    CGXProperties* pProps = m_grid->GetProperties();
    ASSERT_NE(pProps, nullptr);
    // The row headers are column 0 and the column headers row 0: a printout without row headers
    // still has its column titles (a record grid prints so).
    struct Case {
        BOOL bRowHeaders, bColHeaders;
        bool bRow0Hidden, bCol0Hidden;
    };
    for (const Case& c : {Case{FALSE, TRUE, false, true}, Case{TRUE, FALSE, true, false},
                          Case{FALSE, FALSE, true, true}, Case{TRUE, TRUE, false, false}}) {
        SCOPED_TRACE(testing::Message() << "row headers " << c.bRowHeaders << ", column headers " << c.bColHeaders);
        pProps->m_bPrintRowHeaders = c.bRowHeaders;
        pProps->m_bPrintColHeaders = c.bColHeaders;
        // The print switches have no effect until SetPrinting(TRUE), and lines past 0 stay shown
        // either way.
        EXPECT_FALSE(m_grid->IsRowHidden(0)) << "the screen shows them";
        EXPECT_FALSE(m_grid->IsColHidden(0)) << "the screen shows them";
        m_grid->SetPrinting(TRUE);
        EXPECT_EQ(bool(m_grid->IsRowHidden(0)), c.bRow0Hidden);
        EXPECT_EQ(bool(m_grid->IsColHidden(0)), c.bCol0Hidden);
        EXPECT_FALSE(m_grid->IsRowHidden(1));
        EXPECT_FALSE(m_grid->IsColHidden(1));
        // Printing is switched off before the next case, so each case starts from the screen
        // state.
        m_grid->SetPrinting(FALSE);
    }
    pProps->m_bPrintRowHeaders = pProps->m_bPrintColHeaders = TRUE;
}

}  // namespace

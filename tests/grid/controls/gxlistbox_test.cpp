/*
 * Tests the list box cell from several sides: a plain helper that picks the first drawn line,
 * activation that selects by case-insensitive prefix, keys and clicks that change the pick, and
 * storing on Tab, Enter or leaving the cell. ListBoxTest makes a cell current and draws it through
 * a client DC so its list window lies over the cell. ListBoxPaintTest instead lets the host window
 * paint the grid, so the cells lay themselves out during the paint pass. In that mode, inactive
 * cells are checked by sampling screen pixels line by line. Sel returns -2 when the cell has no
 * list window, which keeps it apart from the list's own -1 for no selection.
 */
#include <gtest/gtest.h>

#include "gxcombofixture.h"

#include "grid/controls/gxlistbox.h"
#include "grid/core/gxfactory.h"

namespace {

class ListBoxTest : public ComboFixture {
protected:
    // A list box cell made current and drawn, so that its window lies over it.
    void PlaceList(ROWCOL r, ROWCOL c, const char* pszValue, const char* pszChoices = "Red\nGreen\nBlue")
    {
        // A height of 60 gives the three default choices room; the draw and the message pump let
        // the list window settle over the cell before any check.
        CGXStyle style;
        style.SetChoiceList(pszChoices).SetValue(pszValue);
        m_grid->SetRowHeights(r, r, 60);
        Place(r, c, GX_IDS_CTRL_LISTBOX, style);
        CClientDC dc(&m_wnd);
        Control()->Draw(&dc, m_grid->CellToRect(r, c), r, c, m_grid->GetCellStyleCached(r, c), nullptr);
        PvPumpMessages();
    }
    CGXListBox* ListBox() { return dynamic_cast<CGXListBox*>(Control()); }
    // -2 means no list window exists.
    int Sel() { return ListBox()->GetListBoxWnd() ? ListBox()->GetListBoxWnd()->GetCurSel() : -2; }
};

// Lines up to visible - 1 start at 0. Beyond that, the marked line becomes the last visible one:
// marked 3 with 3 visible starts at 1, marked 9 starts at 7. No mark or no visible lines gives 0.
TEST(ListBoxLines, TheMarkedLineIsTheLastVisibleWhenFarDown)
{
    struct Case {
        int marked, visible, first;
    };
    const Case cases[] = {
        {.marked = -1, .visible = 3, .first = 0}, {.marked = 0, .visible = 3, .first = 0},
        {.marked = 2, .visible = 3, .first = 0},  {.marked = 3, .visible = 3, .first = 1},
        {.marked = 9, .visible = 3, .first = 7},  {.marked = 5, .visible = 0, .first = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marked << " in " << c.visible);
        EXPECT_EQ(GXListBoxFirstDrawnLine(c.marked, c.visible), c.first);
    }
}

TEST_F(ListBoxTest, TheFactoryMakesItAndActivationSelectsByCaseInsensitivePrefix)
{
    PlaceList(3, 2, "gr");
    ASSERT_NE(ListBox(), nullptr);
    ASSERT_TRUE(ListBox()->IsActive());
    // Activation alone selects the match but does not count as a change.
    EXPECT_EQ(Sel(), 1) << "\"gr\" finds Green";
    EXPECT_FALSE(ListBox()->IsModified());
}

// A visit stores nothing: an unmatched value and a prefix value both survive moving away.
TEST_F(ListBoxTest, AVisitKeepsTheValue)
{
    // Neither an unmatched value nor a bare prefix is replaced by the matching entry when the cell
    // is left.
    for (const char* pszValue : {"Purple", "gr"}) {
        SCOPED_TRACE(pszValue);
        PlaceList(3, 2, pszValue);
        ASSERT_TRUE(m_grid->PlaceCurrentCell(5, 4, 0));
        PvPumpMessages();
        EXPECT_STREQ(Value(3, 2), pszValue);
    }
}

TEST_F(ListBoxTest, ArrowsMoveTheSelectionAndEnterOrTabStoreIt)
{
    PlaceList(3, 2, "Red");
    // Arrow keys go to the list window, which holds the focus once the cell is active.
    ASSERT_EQ(::GetFocus(), ListBox()->GetListBoxWnd()->GetSafeHwnd());
    Press(VK_DOWN);
    EXPECT_EQ(Sel(), 1);
    EXPECT_TRUE(ListBox()->IsModified());
    // Tab stores the pick "Green" and moves the current cell from column 2 to column 3.
    Press(VK_TAB);
    ROWCOL r = 0, c = 0;
    m_grid->QueryCurrentCell(r, c);
    EXPECT_EQ(c, 3u);
    EXPECT_STREQ(Value(3, 2), "Green");

    PlaceList(4, 2, "Blue");
    Press(VK_UP);
    EXPECT_EQ(Sel(), 1);
    Press(VK_RETURN);
    EXPECT_STREQ(Value(4, 2), "Green");
}

TEST_F(ListBoxTest, AReadOnlyCellKeepsItsValue)
{
    PlaceList(3, 2, "Red");
    CGXStyle ro;
    ro.SetReadOnly(TRUE);
    // Read-only is set after the cell was placed; Down is still pressed, yet leaving keeps "Red".
    SetStyle(3, 2, ro);
    Press(VK_DOWN);
    ASSERT_TRUE(m_grid->PlaceCurrentCell(5, 4, 0));
    EXPECT_STREQ(Value(3, 2), "Red");
}

// The grid window paints here, so that the current cell lays its window over itself.
class ListBoxPaintTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        // The host starts painting the grid and forwarding colour requests, then does one full
        // paint so that later paints start from a drawn window.
        m_wnd.m_bPaintGrid = true;
        m_wnd.Invalidate();
        m_wnd.UpdateWindow();
    }
    void PlaceShown(ROWCOL r, ROWCOL c, const char* pszValue, int nHeight = 60,
                    const char* pszChoices = "Red\nGreen\nBlue")
    {
        CGXStyle style;
        style.SetChoiceList(pszChoices).SetValue(pszValue);
        m_grid->SetRowHeights(r, r, nHeight);
        // The style is set without making the cell current, so it draws as an inactive cell on the
        // next paint.
        SetStyle(r, c, style.SetControl(GX_IDS_CTRL_LISTBOX));
        m_wnd.UpdateWindow();
        PvPumpMessages();
    }
    int LineHeight(ROWCOL r, ROWCOL c)
    {
        CClientDC dc(&m_wnd);
        CGXStyle style;
        m_grid->ComposeCellStyle(r, c, style);
        CFont* pOld = dc.SelectObject(m_grid->LookupFont(style.GetFont()));
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(pOld);
        // One list line is the font's height plus its external leading, measured with the cell's
        // composed font.
        return tm.tmHeight + tm.tmExternalLeading;
    }
    // Which drawn lines of an inactive cell are marked (inverted): the pixel right of the text.
    std::vector<int> MarkedLines(ROWCOL r, ROWCOL c)
    {
        m_wnd.Invalidate();
        m_wnd.UpdateWindow();
        const CRect inner = m_grid->GetRegisteredControl(GX_IDS_CTRL_LISTBOX)->ComputeInnerRect(r, c);
        const int nLine = LineHeight(r, c);
        CClientDC dc(&m_wnd);
        std::vector<int> v;
        // The middle of each line is sampled 4 pixels in from the inner right edge until that
        // middle passes the bottom. For example, with nLine 16 and inner.top 2, the samples fall
        // at 10, 26, 42 and so on.
        for (int i = 0; inner.top + i * nLine + nLine / 2 < inner.bottom; ++i) {
            const COLORREF px = dc.GetPixel(inner.right - 4, inner.top + i * nLine + nLine / 2);
            // A pixel whose channels are all below 64 counts as marked (inverted).
            if (GetRValue(px) < 64 && GetGValue(px) < 64 && GetBValue(px) < 64) v.push_back(i);
        }
        return v;
    }
};

TEST_F(ListBoxPaintTest, InactiveCellsMarkTheirValueCaseSensitively)
{
    // The current cell is moved away so that (3,2) draws as an inactive cell.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(10, 5, 0));
    PlaceShown(3, 2, "Green");
    EXPECT_EQ(MarkedLines(3, 2), std::vector<int>{1});
    PlaceShown(3, 2, "green");
    EXPECT_TRUE(MarkedLines(3, 2).empty()) << "drawing compares case-sensitively";
    PlaceShown(3, 2, "Purple");
    EXPECT_TRUE(MarkedLines(3, 2).empty()) << "an unmatched value marks nothing";
    // A value far down a short cell draws as the last visible line.
    const int nLine = LineHeight(3, 2);
    // At two lines plus 4 pixels high, Blue (index 2) cannot be drawn at its own index; the helper
    // above gives a first line of 1 for it.
    PlaceShown(3, 2, "Blue", 2 * nLine + 4, "Red\nGreen\nBlue\nBlack");
    const std::vector<int> marked = MarkedLines(3, 2);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_GE(marked[0], 1) << "Blue is not drawn first";
    // Activation selects by case-insensitive prefix.
    PlaceShown(3, 2, "green");
    ASSERT_TRUE(m_grid->PlaceCurrentCell(3, 2, 0));
    m_wnd.UpdateWindow();
    ASSERT_TRUE(ListBox()->IsActive());
    EXPECT_EQ(Sel(), 1);
}

TEST_F(ListBoxPaintTest, AClickPicksTheEntryUnderIt)
{
    PlaceShown(3, 2, "Red");
    const int nLine = LineHeight(3, 2);
    CGXControl* pList = m_grid->GetRegisteredControl(GX_IDS_CTRL_LISTBOX);
    const CRect rectInner = pList->ComputeInnerRect(3, 2);
    // The click lands in the middle of the third line, index 2.
    Click(CPoint(rectInner.left + 8, rectInner.top + 2 * nLine + nLine / 2));
    PvPumpMessages();
    ASSERT_NE(ListBox(), nullptr);
    EXPECT_TRUE(ListBox()->IsActive());
    EXPECT_EQ(Sel(), 2) << "Blue, under the click";
    EXPECT_TRUE(ListBox()->IsModified());
    ASSERT_TRUE(m_grid->PlaceCurrentCell(5, 4, 0));
    EXPECT_STREQ(Value(3, 2), "Blue");
}

TEST_F(ListBoxPaintTest, KeysReachingTheGridGoToTheList)
{
    PlaceShown(3, 2, "Red");
    ASSERT_TRUE(m_grid->PlaceCurrentCell(3, 2, 0));
    m_wnd.UpdateWindow();
    m_wnd.SetFocus();
    // Key goes through the grid's key handling, which must pass Down on to the list and report it
    // as handled.
    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_EQ(Sel(), 1);
    EXPECT_TRUE(ListBox()->IsModified());
    m_wnd.Invalidate();
    m_wnd.UpdateWindow();
    EXPECT_EQ(Sel(), 1) << "a repaint keeps the pick";
    Key(VK_TAB);
    EXPECT_STREQ(Value(3, 2), "Green");
}

TEST_F(ListBoxPaintTest, SetEditTextSelectsAndSizesFitTheList)
{
    PlaceShown(3, 2, "Red");
    ASSERT_TRUE(m_grid->PlaceCurrentCell(3, 2, 0));
    // "blu" selects Blue by prefix and marks the cell modified; GetEditText then returns the full
    // entry.
    ListBox()->SetEditText("blu");
    EXPECT_EQ(Sel(), 2);
    EXPECT_TRUE(ListBox()->IsModified());
    CString s;
    ListBox()->GetEditText(s);
    EXPECT_STREQ(s, "Blue");

    CClientDC dc(&m_wnd);
    CGXStyle style;
    m_grid->ComposeCellStyle(3, 2, style);
    const CSize size = ListBox()->ComputeContentSize(&dc, 3, 2, style);
    const CSize borders = ListBox()->AddBorderToSize(CSize(0, 0), 3, 2, style);
    // Without its borders, the content height is three lines, one per choice, and its width is the
    // extent of "Green" plus 4.
    EXPECT_EQ(size.cy - borders.cy, 3 * LineHeight(3, 2));
    CFont* pOld = dc.SelectObject(m_grid->LookupFont(style.GetFont()));
    const int nGreen = dc.GetTextExtent("Green", 5).cx;
    dc.SelectObject(pOld);
    EXPECT_EQ(size.cx - borders.cx, nGreen + 4);
}

}  // namespace

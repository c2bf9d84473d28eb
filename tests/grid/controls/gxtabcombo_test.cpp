// The tabbed combo cell: key and text columns, titles, sorting, widths, the kept drop-down and
// the lookup maps shared by the cells of one unique id.

#include "gxcombofixture.h"
#include "tests/grid/gxbmpfile.h"

#include "grid/controls/gxtabcombo.h"
#include "grid/core/gxcodes.h"
#include "grid/core/gxparam.h"
#include "platform/gdi/recording.h"
#include "platform/win/pvwin.h"

namespace {

// Lines are separated by newlines and fields by tabs; the first line holds the titles, field 0 is
// the key and field 1 is the shown text.
const char kFruit[] = "ID\tName\tColour\n1\tApple\tRed\n2\tBanana\tYellow\n3\tCherry\tRed";

class TabbedComboTest : public ComboFixture {
protected:
    // Tabbed is null when the current cell uses another control, and List is null when no
    // drop-down list exists.
    CGXTabbedComboBox* Tabbed() { return dynamic_cast<CGXTabbedComboBox*>(m_grid->CurrentCellControl()); }
    CListBox* List() { return Tabbed() && Tabbed()->GetDropDown() ? Tabbed()->GetDropDown()->GetListBox() : nullptr; }
    // Key column 0, text column 1 and titles on; the unique-id attribute is set only for a
    // non-zero nId.
    static CGXStyle TabStyle(const char* pszValue, const char* pszChoices = kFruit, long nId = 0)
    {
        CGXStyle style;
        style.SetControl(WORD(GX_IDS_CTRL_TABBED_COMBOBOX)).SetChoiceList(pszChoices).SetValue(pszValue);
        style.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "0").SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "1");
        style.SetUserAttribute(GX_IDS_UA_TABLIST_TITLES, "1");
        if (nId) {
            CString s;
            s.Format("%ld", nId);
            style.SetUserAttribute(GX_IDS_UA_TABLIST_UNIQUEID, s);
        }
        return style;
    }
    void PlaceTabbed(ROWCOL r, ROWCOL c, const CGXStyle& style)
    {
        SetStyle(r, c, style);
        ASSERT_TRUE(m_grid->PlaceCurrentCell(r, c, 0));
        // Updating the window lets the placed cell draw before the test reads its edit text.
        m_wnd.UpdateWindow();
    }
    CString EditText()
    {
        CString s;
        Tabbed()->GetEditWnd()->GetWindowText(s);
        return s;
    }
    std::vector<CString> Entries()
    {
        std::vector<CString> v;
        for (int i = 0; List() && i < List()->GetCount(); ++i) {
            CString s;
            List()->GetText(i, s);
            // Field 0 of each list line is its key column.
            v.push_back(CGXTabbedComboBox::Field(s, 0));
        }
        return v;
    }
};

TEST_F(TabbedComboTest, ShowsTheTextColumnAndStoresTheKey)
{
    struct Case {
        const char* value;
        long id;
        const char* shown;
    };
    // Key "2" shows its text "Banana" with or without a unique id; "7" matches no line, and "ID"
    // matches only the title line, so both show nothing.
    const Case cases[] = {
        {"2", 0, "Banana"}, {"2", 9, "Banana"}, {"7", 0, ""}, {"7", 9, ""},  // a key not in the list shows nothing
        {"ID", 0, ""},      {"ID", 9, ""},                                   // the title line is no entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " id " << c.id);
        PlaceTabbed(3, 2, TabStyle(c.value, kFruit, c.id));
        EXPECT_STREQ(Shown(3, 2), c.shown);
        EXPECT_STREQ(EditText(), c.shown);
    }
}

TEST_F(TabbedComboTest, TypingCompletesAndRefusesWhatNoEntryBegins)
{
    PlaceTabbed(3, 2, TabStyle("1"));
    // ValidateText accepts a case-insensitive prefix of an entry's text, such as "ban" for Banana,
    // and refuses "x" and the title "Name".
    EXPECT_FALSE(Tabbed()->ValidateText("x"));
    EXPECT_FALSE(Tabbed()->ValidateText("Name")) << "titles are no entries";
    EXPECT_TRUE(Tabbed()->ValidateText("ban"));
    // Typing "c" completes to "Cherry" and selects characters 1 to 6, the completed rest of the
    // six letters.
    Char('c');
    EXPECT_STREQ(EditText(), "Cherry");
    int a = 0, b = 0;
    Tabbed()->GetEditWnd()->GetSel(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6) << "the completed rest is selected";
    Char('x');
    EXPECT_STREQ(EditText(), "Cherry") << "a letter no entry continues with is refused";
    // Return stores Cherry's key "3", not its text.
    Key(VK_RETURN);
    EXPECT_STREQ(Value(3, 2), "3");
}

TEST_F(TabbedComboTest, DropDownWithTitlesSortedOnceAndPicked)
{
    CGXStyle style = TabStyle("1");
    // Sort column 2 is the colour: the two Red lines, Apple and Cherry, come before Banana's
    // Yellow.
    style.SetUserAttribute(GX_IDS_UA_TABLIST_SORTCOL, "2");
    PlaceTabbed(3, 2, style);
    Press(VK_DOWN, true);
    ASSERT_NE(List(), nullptr);
    const std::vector<CString> sorted = {"Apple", "Cherry", "Banana"};
    EXPECT_EQ(Entries(), sorted) << "by colour, titles kept out";
    // After sorting, the attribute is reset to -1, so the list is sorted only once.
    EXPECT_STREQ(Tabbed()->GetCellStyle().GetUserAttribute(GX_IDS_UA_TABLIST_SORTCOL).GetValueText(), "-1");
    ASSERT_NE(Tabbed()->GetHeader(), nullptr);
    EXPECT_TRUE(Tabbed()->GetHeader()->IsWindowVisible());
    EXPECT_STREQ(CGXTabbedComboBox::Field(Tabbed()->GetHeader()->m_strHeader, 2), "Name");
    CRect rectHeader, rectDrop;
    Tabbed()->GetHeader()->GetWindowRect(&rectHeader);
    Tabbed()->GetDropDown()->GetWindowRect(&rectDrop);
    EXPECT_EQ(rectHeader.bottom, rectDrop.top) << "the titles sit right above the list";
    EXPECT_GE(rectDrop.Width(), Tabbed()->GetTotalWidth());
    EXPECT_EQ(Tabbed()->GetColumnCount(), 3);

    // The pointer is kept to show that closing the list hides the pop-up, and that a later open
    // reuses the same pop-up.
    CGXGridCombo* pKept = Tabbed()->GetDropDown();
    // The value "1" puts the selection on Apple, the first sorted entry, so Down moves to Cherry.
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_EQ(List(), nullptr);
    EXPECT_FALSE(pKept->IsWindowVisible()) << "hidden, not destroyed";
    EXPECT_FALSE(Tabbed()->GetHeader()->IsWindowVisible());
    EXPECT_STREQ(EditText(), "Cherry");
    Key(VK_RETURN);
    EXPECT_STREQ(Value(3, 2), "3");
    Press(VK_DOWN, true);
    EXPECT_EQ(Tabbed()->GetDropDown(), pKept) << "the same pop-up opens again";
    Press(VK_ESCAPE);
}

TEST_F(TabbedComboTest, AWideListNearTheScreensRightEdgeMovesLeft)
{
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    // Columns 60 wide against three list columns of 80 make the list much wider than its cell.
    m_grid->SetColWidths(1, 3, 60);
    CGXStyle style = TabStyle("1");
    style.SetUserAttribute(GX_IDS_UA_TABLIST_COLWIDTHS, "80 80 80");
    SetStyle(3, 3, style);
    CRect cell = m_grid->SpannedCellToRect(3, 3);
    // The window is placed so that the cell's right edge ends 40 pixels from the desktop's right
    // edge, leaving no room for the list to extend right.
    m_wnd.MoveWindow(desktop.right - cell.right - 40, 50, 640, 480);
    PlaceTabbed(3, 3, style);
    // The cell's screen rectangle is read again after placing it, because the window has moved.
    cell = m_grid->SpannedCellToRect(3, 3);
    m_wnd.ClientToScreen(&cell);
    Press(VK_DOWN, true);
    ASSERT_NE(List(), nullptr);
    CRect rect;
    Tabbed()->GetDropDown()->GetWindowRect(&rect);
    EXPECT_GT(rect.Width(), cell.Width() + 100);
    EXPECT_EQ(rect.right, cell.right) << "its right edge meets the cell's";
    CRect header;
    Tabbed()->GetHeader()->GetWindowRect(&header);
    EXPECT_EQ(header.bottom, rect.top);
    Press(VK_ESCAPE);
}

TEST_F(TabbedComboTest, ColumnWidthsAndTheTenColumnLimit)
{
    struct Case {
        const char* name;
        const char* choices;
        const char* widths;
        const char* showAll;
        int columns;
        std::vector<int> stops;  // empty: not checked
    };
    // Eleven fields are capped at ten columns. The widths "20, 50;30" accept commas and semicolons
    // and give the cumulative stops 20, 70 and 100.
    const Case cases[] = {
        {"eleven fields measure ten columns", "ID\tN\n0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10", "", "1", 10, {}},
        {"given widths, any separators", kFruit, "20, 50;30", "1", 3, {20, 70, 100}},
        {"only the text column without show-all", kFruit, "", "0", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXStyle style = TabStyle("1", c.choices);
        style.SetUserAttribute(GX_IDS_UA_TABLIST_COLWIDTHS, c.widths);
        style.SetUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, c.showAll);
        PlaceTabbed(3, 2, style);
        Press(VK_DOWN, true);
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(Tabbed()->GetColumnCount(), c.columns);
        for (size_t i = 0; i < c.stops.size(); ++i) EXPECT_EQ(Tabbed()->GetTabStops()[i], c.stops[i]) << i;
        // Without show-all, the key column gets width 0 and the third stop equals the second, so
        // only the text column takes space.
        if (c.showAll[0] == '0') {
            const int* stops = Tabbed()->GetTabStops();
            EXPECT_EQ(stops[0], 0) << "the key column is hidden";
            EXPECT_GT(stops[1], 0);
            EXPECT_EQ(stops[2], stops[1]);
        }
        Press(VK_ESCAPE);
    }
}

TEST_F(TabbedComboTest, CellsOfOneIdShareTheirLookupsAndAChangeRefreshesAll)
{
    // All three cells share one id, 2000000000, and so share one lookup map.
    for (ROWCOL r = 2; r <= 4; ++r) SetStyle(r, 2, TabStyle("2", kFruit, 2000000000));
    for (ROWCOL r = 2; r <= 4; ++r) EXPECT_STREQ(Shown(r, 2), "Banana");
    CGXTabbedComboCache* pCache = CGXTabbedComboCache::Get(m_grid.get());
    ASSERT_NE(pCache, nullptr);
    EXPECT_EQ(pCache->GetMapCount(), 1u) << "one map for an id of two billion";
    // The generation is saved to show that a change to the choice list advances it.
    const DWORD nGeneration = pCache->GetGeneration();

    ASSERT_TRUE(m_grid->PlaceCurrentCell(2, 2, 0));
    CGXStyle changed;
    changed.SetChoiceList("ID\tName\n1\tApple\n2\tBlueberry");
    // Only cell (2,2) gets the new list, yet rows 3 and 4 must show "Blueberry" too through the
    // shared map.
    SetStyle(2, 2, changed);
    EXPECT_GT(pCache->GetGeneration(), nGeneration);
    EXPECT_STREQ(Shown(2, 2), "Blueberry");
    EXPECT_STREQ(Shown(3, 2), "Blueberry") << "the shared lookups follow the change";
    EXPECT_STREQ(Shown(4, 2), "Blueberry");
}

TEST_F(TabbedComboTest, AnInactiveCellWhoseTextNamesABitmapDrawsIt)
{
    // The loader supplies a grey 8 by 8 bitmap for resource 4713 only and refuses every other id.
    PvSetBitmapResourceLoader([](UINT id, LPCTSTR, std::vector<BYTE>& out) {
        if (id != 4713) return false;
        out = GreyBmp(8, 8);
        return true;
    });
    // Key "2" has the text "#BMP(4713)", so drawing it must stretch that bitmap once and draw no
    // "#BMP" text.
    SetStyle(6, 3, TabStyle("2", "K\tPicture\n1\tplain\n2\t#BMP(4713)"));
    CGXStyle style;
    m_grid->ComposeCellStyle(6, 3, style);
    CRecordingDC dc(200, 40);
    CGXControl* pControl = m_grid->GetRegisteredControl(WORD(GX_IDS_CTRL_TABBED_COMBOBOX));
    pControl->Draw(&dc, CRect(0, 0, 120, 20), 6, 3, style, nullptr);
    EXPECT_EQ(dc.Count("StretchDIBits"), 1) << dc.Dump();
    for (const PvGdiRecord& r : dc.Find("DrawText")) EXPECT_EQ(CString(r.text).Find("#BMP"), -1);
    // The bitmap goes where the cell's vertical alignment puts it.
    std::vector<int> tops;
    // In the 20-pixel-high cell, the 8-pixel bitmap's top must rise strictly from top to centre to
    // bottom alignment.
    for (DWORD nAlign : {GX_ALIGN_TOP, GX_ALIGN_VCENTER, GX_ALIGN_BOTTOM}) {
        CRecordingDC aligned(200, 40);
        style.SetVerticalAlignment(nAlign);
        pControl->Draw(&aligned, CRect(0, 0, 120, 20), 6, 3, style, nullptr);
        const auto bitmaps = aligned.Find("StretchDIBits");
        ASSERT_EQ(bitmaps.size(), 1u) << aligned.Dump();
        tops.push_back(bitmaps.front().rect.top);
    }
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    // The loader is removed so that later tests load no bitmap through it.
    PvSetBitmapResourceLoader(nullptr);
}

TEST_F(TabbedComboTest, UniqueIdsAreKeyedNotIndexed)
{
    struct Case {
        long id;
        const char* shown;
    };
    // Ids from 1 up to 0x7FFFFFFF, and even -5, must all show "Apple" for key "1".
    const Case cases[] = {{1, "Apple"}, {2000000000, "Apple"}, {0x7FFFFFFF, "Apple"}, {-5, "Apple"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetStyle(5, 3, TabStyle("1", kFruit, c.id));
        EXPECT_STREQ(Shown(5, 3), c.shown);
    }
    CGXTabbedComboCache* pCache = CGXTabbedComboCache::Get(m_grid.get());
    // Only the ids 1, 2000000000 and 0x7FFFFFFF may add maps; -5 adds none.
    EXPECT_LE(pCache->GetMapCount(), 3u) << "ids below 1 have no map";
}

}  // namespace

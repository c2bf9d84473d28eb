/*
 * Exercises the static, base and header cell controls on a small grid with no window, checking
 * their results through return values and through the GDI calls that a recording DC keeps. The
 * tests cover several areas. They validate typed text against numeric bounds stored as user
 * attributes. They search newline-separated choice lists. They derive text margins from the
 * frame-width system metric. They reuse cached fonts and scale them with the zoom. They draw
 * pressed headers for selected columns and honour the current-cell frame mode. Each test builds
 * its own TestGrid, so styles, selections and properties do not carry from one test to the next.
 */
#include "grid/controls/gxstatic.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "platform/gdi/recording.h"
#include "platform/sys/system.h"

namespace {

// A 10-row, 5-column grid whose layout needs no real window.
struct TestGrid : CGXGridCore {
    TestGrid()
    {
        // This runs before Initialize, so the library is in place when the grid initializes.
        InitGridLibraryWithFactory();
        Initialize();
        GetData()->SetRowCount(10);
        GetData()->SetColCount(5);
        const CRect area(0, 0, 600, 400);
        // A fixed 600 by 400 drawing area keeps the computed geometry independent of any window
        // size.
        SetDrawingAreaOverride(&area);
    }
};

// A control that is active and modified with a given text, as an edit control would be.
struct EditingControl : CGXStatic {
    // The text the control reports as the cell's current value; each case sets it before Validate
    // reads it.
    CString sText;
    explicit EditingControl(CGXGridCore* pGrid) : CGXStatic(pGrid) {}
    // Reporting active and modified makes Validate check the text from GetCellValueText rather
    // than the stored cell value.
    BOOL IsActive() override { return TRUE; }
    BOOL IsModified() override { return TRUE; }
    BOOL GetCellValueText(CString& s) override
    {
        s = sText;
        return TRUE;
    }
};

// A bound of 10 to 20 (or -5 to 5); a text that is not wholly a number fails once a bound is set.
TEST(GXControl, ValidateAgainstTheCellsBounds)
{
    TestGrid grid;
    // Cell (1,1) gets the bounds "10" and "20" plus a message, cell (2,1) gets "-5" and "5", and
    // row 3 keeps no bounds.
    grid.SetStyleRange(
        CGXCellRange(1, 1),
        CGXStyle().SetUserAttribute(51011, "10").SetUserAttribute(51012, "20").SetUserAttribute(51013, "Out of range"));
    grid.SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetUserAttribute(51011, "-5").SetUserAttribute(51012, "5"));
    struct Case {
        ROWCOL row;
        const char* text;
        bool valid;
    };
    // Both ends count as inside (10 and 20 pass), 15.5 passes, and 9.5 and 20.01 fail. Empty text
    // passes even with bounds, while "abc" and "1x" fail because they are not wholly numbers.
    const Case cases[] = {
        {1, "10", true},     {1, "20", true},   {1, "15.5", true}, {1, "9.5", false},
        {1, "20.01", false}, {1, "abc", false}, {1, "", true},     {2, "abc", false},
        {2, "1x", false},    {2, "0", true},    {2, "-5", true},   {3, "abc", true},  // no bounds: any text
    };
    EditingControl control(&grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + ": \"" + c.text + "\"");
        // InitForCell re-reads the cell's style for each case, so one control serves rows 1, 2 and
        // 3.
        control.InitForCell(c.row, 1);
        control.sText = c.text;
        // The warning text is cleared so that each Validate starts without a message left by the
        // previous failing case.
        grid.SetWarningText("");
        EXPECT_EQ(bool(control.Validate()), c.valid);
    }
}

TEST(GXControl, FindChoiceListItem)
{
    TestGrid grid;
    CGXControl control(&grid);
    struct Case {
        const char* search;
        BOOL exact;
        int index;
        const char* found;
    };
    // The list is "Abc", "ab", "abd" at indexes 0 to 2. Matching ignores case in both modes: "AB"
    // exactly finds "ab", but "a" exactly finds nothing. An empty search finds no item.
    const Case cases[] = {
        {"ab", FALSE, 1, "ab"},  // the whole match wins over the earlier prefix "Abc"
        {"a", FALSE, 0, "Abc"}, {"AB", TRUE, 1, "ab"}, {"a", TRUE, -1, ""}, {"x", FALSE, -1, ""}, {"", FALSE, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // Starting from "stale" shows that a miss also overwrites the output with an empty string.
        CString sFound = "stale";
        EXPECT_EQ(control.FindChoiceListItem(sFound, c.search, "Abc\nab\nabd", c.exact), c.index);
        EXPECT_STREQ(sFound, c.found);
    }
    CString s;
    // Item indexes count lines from zero, so index 2 of three lines is "abd"; an index past the
    // last line, or a negative one, fails.
    EXPECT_TRUE(control.GetChoiceListItem(s, "Abc\nab\nabd", 2));
    EXPECT_STREQ(s, "abd");
    EXPECT_FALSE(control.GetChoiceListItem(s, "Abc\nab", 2));
    EXPECT_FALSE(control.GetChoiceListItem(s, "Abc", -1));
    EXPECT_EQ(control.GetCellTipKind(1, 1, CGXStyle()), 0x7FFFFFFF) << "no tip provider";
}

TEST(GXStatic, TextMarginsFollowTheFrameWidth)
{
    TestGrid grid;
    struct Case {
        int frame;
        DWORD align;
        int left, right;  // pixels taken from each side of the inner rectangle
    };
    // Frame 4 takes 2 pixels on the left and 1 on the right, or 3 on the right with alignment 2.
    // Frame 8 takes 4, and 2 or 5. Frame 2 still takes 2 on the left and 1 on the right.
    const Case cases[] = {
        {4, 0, 2, 1}, {4, 2, 2, 3}, {8, 0, 4, 2}, {8, 2, 4, 5}, {2, 0, 2, 1},
    };
    CGXStatic control(&grid);
    const CRect cell(100, 100, 200, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + "/" + std::to_string(c.align));
        // The margins are read from SM_CXFRAME, so it is set before the rectangles are computed.
        PvSetSystemMetric(SM_CXFRAME, c.frame);
        CGXStyle style = grid.GetCellStyleCached(1, 1);
        style.SetHorizontalAlignment(c.align);
        // Calling the base class's ComputeInnerRect explicitly gives the rectangle without
        // CGXStatic's margins, so the differences isolate them.
        const CRect base = control.CGXControl::ComputeInnerRect(1, 1, &cell, &style);
        const CRect inner = control.ComputeInnerRect(1, 1, &cell, &style);
        EXPECT_EQ(inner.left - base.left, c.left);
        EXPECT_EQ(base.right - inner.right, c.right);
    }
}

// Fonts of the drawing: one cached font per packed font, scaled by the zoom.
TEST(GXStatic, DrawsWithTheGridsZoomedFont)
{
    TestGrid grid;
    grid.SetValueRange(CGXCellRange(1, 1), "Text");
    CGXStatic control(&grid);
    CRecordingDC dc;
    const CGXStyle& style = grid.GetCellStyleCached(1, 1);
    // The recording DC keeps every GDI call; Find returns the TextOut records along with the font
    // height in effect.
    control.Draw(&dc, CRect(0, 0, 300, 60), 1, 1, style, nullptr);
    auto outs = dc.Find("TextOut");
    ASSERT_EQ(outs.size(), 1u) << dc.Dump();
    // The absolute value is taken because a font height may be negative, which by GDI convention
    // means a character height.
    const LONG h100 = std::labs(outs[0].fontHeight);
    // One font is cached after the first draw, and drawing the same style again must not add a
    // second.
    EXPECT_EQ(grid.GetCachedFontCount(), 1u);
    control.Draw(&dc, CRect(0, 0, 300, 60), 1, 1, style, nullptr);
    EXPECT_EQ(grid.GetCachedFontCount(), 1u) << "the second cell reuses the font";

    // At zoom 200 the drawn font height must be exactly twice the height measured at the default
    // zoom.
    grid.SetZoom(200);
    // Clearing the records leaves Find with only the zoomed draw.
    dc.ClearRecords();
    control.Draw(&dc, CRect(0, 0, 300, 60), 1, 1, grid.GetCellStyleCached(1, 1), nullptr);
    outs = dc.Find("TextOut");
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(std::labs(outs[0].fontHeight), 2 * h100);
    EXPECT_NE(dc.GetCurrentFont(), nullptr);
}

// One row of the header drawing table.
struct HeaderCase {
    const char* name;
    CRect rect;
    bool selected;  // the header's column is in the selection
    BOOL markFlag;  // the parameter object marks headers of the selection
    // Whether the header records any GDI call at all.
    bool drawn;
    bool pressed;  // drawn down: the text one pixel right and down
};

TEST(GXHeader, DrawOnTheRecordingDC)
{
    // A one-pixel-wide rectangle draws nothing. A selected column looks pressed only when the mark
    // flag is also set.
    const HeaderCase cases[] = {
        {.name = "one pixel wide",
         .rect = {10, 10, 11, 30},
         .selected = false,
         .markFlag = FALSE,
         .drawn = false,
         .pressed = false},
        {.name = "raised",
         .rect = {10, 10, 110, 30},
         .selected = false,
         .markFlag = FALSE,
         .drawn = true,
         .pressed = false},
        {.name = "selected, no flag",
         .rect = {10, 10, 110, 30},
         .selected = true,
         .markFlag = FALSE,
         .drawn = true,
         .pressed = false},
        {.name = "selected, marked",
         .rect = {10, 10, 110, 30},
         .selected = true,
         .markFlag = TRUE,
         .drawn = true,
         .pressed = true},
    };
    // Holds the text position of the first drawn case, "raised", as the reference for the pressed
    // offset; -1 means it has not been set yet, so that case must stay first among the drawn ones.
    CPoint raisedText(-1, -1);
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case keeps the selection and the mark flag from leaking into the
        // next case.
        TestGrid grid;
        grid.GetParam()->SetMarkSelectionHeaders(c.markFlag);
        // Selects column 2, which is the header drawn below at row 0.
        if (c.selected) grid.GetParam()->AddSelectedRange(CGXCellRange().SetCols(2));
        CGXHeader header(&grid);
        CRecordingDC dc;
        header.Draw(&dc, c.rect, 0, 2, grid.GetCellStyleCached(0, 2), nullptr);
        EXPECT_EQ(!dc.Records().empty(), c.drawn) << dc.Dump();
        if (!c.drawn) continue;
        auto texts = dc.Find("TextOut");
        ASSERT_EQ(texts.size(), 1u) << dc.Dump();
        // "B" is the header text of column 2.
        EXPECT_STREQ(texts[0].text, "B");
        const CPoint at(texts[0].rect.left, texts[0].rect.top);
        if (raisedText.x < 0) raisedText = at;
        // Pressed text sits exactly one pixel right and one pixel down from the raised position;
        // the "selected, no flag" case must match the raised position.
        EXPECT_EQ(at == CPoint(raisedText.x + 1, raisedText.y + 1), c.pressed) << dc.Dump();
    }
}

TEST(GXControl, NoBorderDrawsNoCurrentCellFrame)
{
    TestGrid grid;
    CGXControl control(&grid);
    struct Case {
        const char* mode;
        bool drawn;
    };
    // "No Border." must record no drawing, while both invert modes must draw something.
    const Case cases[] = {{"No Border.", false}, {"Invert Thin.", true}, {"Invert Thick.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CGXProperties* pProps = grid.GetProperties();
        // DrawSelectionMarks reads the frame mode from this user property, so it is set to the
        // case's text before each draw.
        pProps->AddUserProperty(GX_IDS_UP_CURRENTCELL, CGXStyle().SetValue(c.mode));
        CRecordingDC dc;
        control.DrawSelectionMarks(&dc, CRect(10, 10, 110, 30));
        EXPECT_EQ(!dc.Records().empty(), c.drawn) << dc.Dump();
    }
}

}  // namespace

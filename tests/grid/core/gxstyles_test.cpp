/*
 * Tests of how the grid builds a cell's style from its levels, stores styles into ranges, keeps
 * undo data and handles a cancel partway through a range. TestGrid sets up a grid with the library
 * initialized and given row and column counts. StubCommandFactory stands in for undo: it counts
 * recorded commands and takes ownership of each array of previous styles. AbortAtCall, installed
 * through LongOpImpScope, trips the cancel check at a chosen call. Tests that install a factory,
 * an observer or an environment answer remove it again before their assertions, so a failing check
 * cannot leave that global state behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "platform/win/pvwin.h"

namespace {

// A grid over its own parameter object with rows x cols cells and the library ready.
struct TestGrid : CGXGridCore {
    // Library setup and Initialize run before the counts are set, so the grid's data object exists
    // when SetRowCount and SetColCount reach it.
    explicit TestGrid(ROWCOL nRows = 20, ROWCOL nCols = 10)
    {
        InitGridLibrary(nullptr);
        Initialize();
        GetData()->SetRowCount(nRows);
        GetData()->SetColCount(nCols);
    }
    // Marks a current cell by setting the grid's members directly; it takes no other step to move
    // the current cell.
    void SetCurrentCell(ROWCOL nRow, ROWCOL nCol)
    {
        m_bHasCurrentCell = TRUE;
        m_nCurrentRow = nRow;
        m_nCurrentCol = nCol;
    }
};

// Counts the commands the grid records; owns what it is given.
struct StubCommandFactory : CGXAbstractCommandFactory {
    // Incremented once per AddCommand, so it equals the number of undo commands the grid recorded.
    int nCommands = 0;
    // Every array of previous styles handed to CreateSetStyleRangeCmd, kept so the destructor can
    // free each style in it and then the array.
    std::vector<CObArray*> arrays;
    ~StubCommandFactory() override
    {
        for (CObArray* p : arrays) {
            for (INT_PTR i = 0; i < p->GetSize(); ++i) delete p->GetAt(i);
            delete p;
        }
    }
    CGXCommand* CreateSetStyleRangeCmd(const CGXCellRange&, int, CObArray* pOld) override
    {
        arrays.push_back(pOld);
        // The returned pointer is only passed back to AddCommand, which counts it and never
        // dereferences it.
        return reinterpret_cast<CGXCommand*>(this);  // a token; the stub records, never runs it
    }
    void AddCommand(CGXGridCore*, CGXCommand*, int) override { ++nCommands; }
};

// Trips the abort check at its nth call (counted over the whole operation), once.
struct AbortAtCall : CGXAbstractLongOperationImp {
    // One-based call number that reports the abort; calls are counted over the whole operation,
    // across both the undo-collecting pass and the storing pass.
    int nAbortAt;
    BOOL bRollback;
    int nCalls = 0;
    AbortAtCall(int n, BOOL b) : nAbortAt(n), bRollback(b) {}
    void Start(CGXLongOperation*) override { ++GXGetLongOperationState().m_nDepth; }
    void End(CGXLongOperation*) override { --GXGetLongOperationState().m_nDepth; }
    void FreeLevelText(CGXLongOperation*) override {}
    void SetStatusText(CGXLongOperation*, LPCTSTR, BOOL) override {}
    // nCalls only grows, so bAbort is true on exactly one call. On that call the rollback request
    // is raised or cleared as the case asks. The method always returns TRUE.
    BOOL ProcessMessagesQueryAbort(CGXLongOperation*, BOOL& bAbort) override
    {
        bAbort = ++nCalls == nAbortAt;
        if (bAbort) GXGetLongOperationState().m_bRollbackRequested = bRollback;
        return TRUE;
    }
    BOOL ProcessMessages(CGXLongOperation*) override { return TRUE; }
    void PumpMessages(CGXLongOperation*) override {}
};

// Installs a long-operation implementation for one block. On exit it removes it and clears any
// rollback request, so the next case starts without a pending rollback.
struct LongOpImpScope {
    explicit LongOpImpScope(CGXAbstractLongOperationImp* p) { GXGetLongOperationState().m_pImp = p; }
    ~LongOpImpScope()
    {
        GXGetLongOperationState().m_pImp = nullptr;
        GXGetLongOperationState().m_bRollbackRequested = FALSE;
    }
};

// A style with nothing set but its horizontal alignment.
CGXStyle Aligned(DWORD n) { return CGXStyle().SetHorizontalAlignment(n); }

// ---- Composition ----

TEST(GXStyleComposition, HeadersLettersNumbersAndTheCorner)
{
    TestGrid grid;
    CGXStyle colHeader, rowHeader;
    colHeader.SetTextColor(RGB(255, 0, 0));
    rowHeader.SetTextColor(RGB(0, 0, 255));
    // Column and row headers get different text colours, so each case can tell which header style
    // a header cell took.
    grid.LookupColumnHeaderStyle()->ChangeStyle(colHeader, gxOverride);
    grid.LookupRowHeaderStyle()->ChangeStyle(rowHeader, gxOverride);
    struct Case {
        const char* name;
        ROWCOL row, col;
        const char* value;
        COLORREF color;
    };
    // Column letters count in base 26 without a zero digit: 26 is Z, 27 is AA, 28 is AB, and 703 =
    // 26*26 + 26 + 1 is AAA. The corner cell (0, 0) takes the column header's red and has no text.
    const Case cases[] = {
        {"corner: Column Header first", 0, 0, "", RGB(255, 0, 0)},
        {"column 1", 0, 1, "A", RGB(255, 0, 0)},
        {"column 26", 0, 26, "Z", RGB(255, 0, 0)},
        {"column 27", 0, 27, "AA", RGB(255, 0, 0)},
        {"column 28", 0, 28, "AB", RGB(255, 0, 0)},
        {"column 703", 0, 703, "AAA", RGB(255, 0, 0)},
        {"row 12", 12, 0, "12", RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXStyle style;
        grid.ComposeCellStyle(c.row, c.col, style);
        EXPECT_STREQ(style.GetValue(), c.value);
        EXPECT_EQ(style.GetTextColor(), c.color);
    }
}

TEST(GXStyleComposition, TheNearestLevelWins)
{
    struct Case {
        const char* name;
        bool cell, row, col, table;
        DWORD expected;
    };
    // Levels set: cell 1, row 2, column 3 (as right alignment needs), table 0 over Standard's.
    const Case cases[] = {
        {.name = "cell", .cell = true, .row = true, .col = true, .table = true, .expected = 1},
        {.name = "row", .cell = false, .row = true, .col = true, .table = true, .expected = 2},
        {.name = "column", .cell = false, .row = false, .col = true, .table = true, .expected = 0},
        {.name = "table", .cell = false, .row = false, .col = false, .table = true, .expected = 1},
        {.name = "Standard", .cell = false, .row = false, .col = false, .table = false, .expected = 2},
    };
    // Each case uses a new grid, so no level stored by an earlier case leaks into a later one.
    // Cell (4, 3) lies in row 4 and column 3. Whichever level is nearest the cell decides the
    // alignment, and Standard's 2 shows only when no other level is set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid grid;
        grid.LookupStandardStyle()->SetHorizontalAlignment(2);
        if (c.table) grid.SetStyleRange(CGXCellRange().SetTable(), Aligned(1));
        if (c.col) grid.SetStyleRange(CGXCellRange().SetCols(3), Aligned(0));
        if (c.row) grid.SetStyleRange(CGXCellRange().SetRows(4), Aligned(2));
        if (c.cell) grid.SetStyleRange(CGXCellRange(4, 3), Aligned(1));
        CGXStyle style;
        grid.ComposeCellStyle(4, 3, style);
        EXPECT_EQ(style.GetHorizontalAlignment(), c.expected);
    }
}

TEST(GXStyleComposition, ValueOnlyStopsAtTheCellsOwnValue)
{
    TestGrid grid;
    // The row style carries both an interior colour and a value. The value tests inheritance and
    // the colour tests the value-only mode.
    grid.SetStyleRange(CGXCellRange().SetRows(2), CGXStyle().SetInteriorColor(RGB(1, 2, 3)).SetValue("row"));
    grid.SetValueRange(CGXCellRange(2, 2), "own");
    EXPECT_STREQ(grid.CellValueText(2, 2), "own");
    EXPECT_STREQ(grid.CellValueText(2, 3), "row") << "a cell without a value takes its row's";
    CGXStyle style;
    {
        // The CGXValueOnly object lives only inside this block, so the value-only mode applies
        // only to this one composition.
        CGXValueOnly valueOnly(grid, TRUE);
        grid.ComposeCellStyle(2, 2, style);
    }
    // The row's interior colour is left out even though (2, 3) takes the row's value, so the mode
    // keeps only the value. The stored value is still intact afterwards.
    EXPECT_FALSE(style.GetIncludeInterior()) << "no attribute from any base style";
    EXPECT_STREQ(grid.StoredCellValueText(2, 2), "own");
}

TEST(GXStyleComposition, NegativeNumbersTakeTheirColour)
{
    TestGrid grid;
    const CGXStyle colored = CGXStyle().SetUserAttribute(52797, "255");
    grid.SetStyleRange(CGXCellRange().SetCols(1), colored);
    struct Case {
        const char* value;
        bool red;
    };
    // Only values below zero turn red; "0" stays as it is and "-0.5" counts as negative. One cell
    // is overwritten for each case, so every composition sees a single value.
    const Case cases[] = {{"-1", true}, {"0", false}, {"12", false}, {"-0.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        grid.SetValueRange(CGXCellRange(1, 1), c.value);
        CGXStyle style;
        grid.ComposeCellStyle(1, 1, style);
        EXPECT_EQ(style.GetTextColor() == RGB(255, 0, 0), c.red);
    }
}

TEST(GXStyleComposition, ReadOnlyGridComposesReadOnlyStylesAndRefusesStores)
{
    TestGrid grid;
    // The first lookup comes before the read-only switch. The second lookup must reflect the
    // switch, so the cached style cannot be returned unchanged.
    EXPECT_FALSE(grid.GetCellStyleCached(1, 1).GetReadOnly());
    grid.SetReadOnly(TRUE);
    EXPECT_TRUE(grid.GetCellStyleCached(1, 1).GetReadOnly());
    const CGXStyle aligned = Aligned(1);
    // Both the single-cell store and the range setter return FALSE, and the empty stored value
    // shows that neither wrote anything.
    EXPECT_FALSE(grid.StoreCellStyle(1, 1, &aligned, gxOverride, 0)) << "the read-only lock refuses";
    EXPECT_FALSE(grid.SetValueRange(CGXCellRange(1, 1), "x"));
    EXPECT_STREQ(grid.StoredCellValueText(1, 1), "");
}

// ---- Caches ----

TEST(GXStyleStorage, TheFreeListKeepsAtMost501Styles)
{
    CGXGridCore grid;
    // 502 styles go in, and one beyond the limit of 501 is deleted instead of kept.
    for (int i = 0; i < 502; ++i) grid.RecycleStyle(new CGXStyle);
    EXPECT_EQ(grid.GetRecycledStyleCount(), 501u) << "the 502nd style is deleted";
    // Takes one style back from the free list (501 to 500) and expects it empty. It is returned at
    // the end so the test frees it along with the grid.
    CGXStyle* p = grid.NewScratchStyle();
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(grid.GetRecycledStyleCount(), 500u);
    grid.RecycleStyle(p);
}

TEST(GXStyleStorage, RowBaseStyleEmptiesTheCurrentCellsStyle)
{
    TestGrid grid;
    grid.SetCurrentCell(2, 3);
    // Reading the current cell first puts its style in the cache. The row change that follows must
    // reach that cached style, or the second read would still miss the colour.
    EXPECT_NE(grid.GetCellStyleCached(2, 3).GetInterior().GetColor(), RGB(9, 9, 9));
    grid.SetStyleRange(CGXCellRange().SetRows(2), CGXStyle().SetInteriorColor(RGB(9, 9, 9)));
    const CGXStyle& style = grid.GetCellStyleCached(2, 3);
    ASSERT_TRUE(style.GetIncludeInterior());
    EXPECT_EQ(style.GetInterior().GetColor(), RGB(9, 9, 9));
}

TEST(GXStyleStorage, AShortPerCellArrayStopsTheWalk)
{
    TestGrid grid;
    grid.SetValueRange(CGXCellRange(1, 1, 1, 3), "old");
    CObArray styles;
    styles.Add(CGXStyle().SetValue("a").Clone());
    styles.Add(CGXStyle().SetValue("b").Clone());
    // Three cells but only two styles: the first two cells take "a" and "b", and the third keeps
    // "old" because the walk ends with the array. The test owns the cloned styles and deletes them
    // itself.
    EXPECT_TRUE(grid.ApplyStyleToRange(CGXCellRange(1, 1, 1, 3), nullptr, gxCopy, 0, &styles));
    EXPECT_STREQ(grid.StoredCellValueText(1, 1), "a");
    EXPECT_STREQ(grid.StoredCellValueText(1, 2), "b");
    EXPECT_STREQ(grid.StoredCellValueText(1, 3), "old");
    for (INT_PTR i = 0; i < styles.GetSize(); ++i) delete styles[i];
}

// The undo array holds one style per cell, row by row; taking it back restores every cell.
TEST(GXStyleStorage, UndoArrayHoldsEveryCellOfSeveralRows)
{
    auto text = [](ROWCOL r, ROWCOL c) {
        CString s;
        s.Format("%u,%u", r, c);
        return s;
    };
    TestGrid grid;
    // Every cell gets a distinct "r,c" text, so a restore that misplaced or skipped any cell would
    // show.
    for (ROWCOL r = 1; r <= 3; ++r)
        for (ROWCOL c = 1; c <= 4; ++c) grid.SetValueRange(CGXCellRange(r, c, r, c), text(r, c));
    StubCommandFactory factory;
    grid.SetUndoImp(&factory);
    EXPECT_TRUE(grid.SetValueRange(CGXCellRange(1, 1, 3, 4), "new"));
    grid.SetUndoImp(nullptr);
    // One range set on 3 rows by 4 columns yields one previous-styles array with at least one
    // entry per cell (12). The factory still owns that array.
    ASSERT_EQ(factory.arrays.size(), 1u);
    CObArray* pOld = factory.arrays[0];
    ASSERT_GE(pOld->GetSize(), 12);
    // Applying the saved array with gxRollback over the same range restores each cell row by row.
    EXPECT_TRUE(grid.ApplyStyleToRange(CGXCellRange(1, 1, 3, 4), nullptr, gxCopy, 0, pOld, 0, gxRollback));
    for (ROWCOL r = 1; r <= 3; ++r)
        for (ROWCOL c = 1; c <= 4; ++c) EXPECT_STREQ(grid.StoredCellValueText(r, c), text(r, c));
}

// ---- Undo buffer and cancel ----

std::vector<std::string>* g_boxes = nullptr;
// The observer is a plain function with no context, so it records box texts through the g_boxes
// pointer that each case sets.
void RecordBox(LPCTSTR text, UINT) { g_boxes->push_back(text); }

TEST(GXStyleStorage, TooLargeForTheUndoBufferAsks)
{
    struct Case {
        const char* answer;
        bool stored;
    };
    const Case cases[] = {{"cancel", false}, {"ok", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // 0x8000 (32768) rows give a range too large for the undo buffer, and this prompts a
        // question.
        TestGrid grid(0x8000, 2);
        StubCommandFactory factory;
        grid.SetUndoImp(&factory);
        std::vector<std::string> boxes;
        g_boxes = &boxes;
        PvSetMessageBoxObserver(RecordBox);
        // PV_MSGBOX_ANSWERS supplies the answer to the question. "cancel" leaves the range
        // unstored, while "ok" stores it without undo.
        setenv("PV_MSGBOX_ANSWERS", c.answer, 1);
        const BOOL bResult = grid.SetValueRange(CGXCellRange(1, 1, 0x8000, 1), "x");
        // The observer and the answer are removed before the assertions, because a failing ASSERT
        // returns at once.
        PvSetMessageBoxObserver(nullptr);
        unsetenv("PV_MSGBOX_ANSWERS");
        grid.SetUndoImp(nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Operation is too large for the undo buffer. Do you want to continue?");
        EXPECT_EQ(bool(bResult), c.stored);
        EXPECT_STREQ(grid.StoredCellValueText(0x8000, 1), c.stored ? "x" : "");
        // Whatever the answer, no command is recorded once the range is too large for undo.
        EXPECT_EQ(factory.nCommands, 0) << "nothing to undo either way";
    }
}

// A cancel in row 2 of a 3 x 4 range: with rollback every done cell is restored; without it one
// command covers the whole range; without undo the done part stays.
TEST(GXStyleStorage, CancelInsideARangeLeavesItConsistent)
{
    struct Case {
        const char* name;
        bool undo;
        BOOL rollback;
        int commands;
        // (1, 4) must match it: the whole first row is stored before the cancel.
        const char* doneCell;  // (2, 2), stored before the cancel
        const char* nextCell;  // (2, 3), not reached
    };
    const Case cases[] = {
        {.name = "rollback", .undo = true, .rollback = TRUE, .commands = 0, .doneCell = "old", .nextCell = "old"},
        {.name = "keep, undoable",
         .undo = true,
         .rollback = FALSE,
         .commands = 1,
         .doneCell = "new",
         .nextCell = "old"},
        {.name = "no undo", .undo = false, .rollback = FALSE, .commands = 0, .doneCell = "new", .nextCell = "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid grid;
        grid.SetValueRange(CGXCellRange(1, 1, 3, 4), "old");
        StubCommandFactory factory;
        if (c.undo) grid.SetUndoImp(&factory);
        // Collecting undo information checks once per cell (12), then storing: row 1 (4), (2,1), (2,2).
        AbortAtCall abort((c.undo ? 12 : 0) + 6, c.rollback);
        {
            LongOpImpScope scope(&abort);
            // The cancelled set reports FALSE in every case. What differs is whether the stored
            // part stays, is rolled back, or is recorded as one undo command.
            EXPECT_FALSE(grid.SetValueRange(CGXCellRange(1, 1, 3, 4), "new"));
        }
        grid.SetUndoImp(nullptr);
        EXPECT_EQ(factory.nCommands, c.commands);
        EXPECT_STREQ(grid.StoredCellValueText(2, 2), c.doneCell);
        EXPECT_STREQ(grid.StoredCellValueText(1, 4), c.doneCell) << "the whole first row went the same way";
        EXPECT_STREQ(grid.StoredCellValueText(2, 3), c.nextCell);
        // Row 3 is never reached, so it keeps "old" in every case.
        EXPECT_STREQ(grid.StoredCellValueText(3, 4), "old");
    }
}

}  // namespace

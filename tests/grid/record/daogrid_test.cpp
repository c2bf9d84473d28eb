// The DAO grid over keyed databases made here: lazy counting, field types, the record edit,
// rebinding, the row header, sorting and deleting.

#include "recgrid_fixture.h"

#include "grid/record/gxrowhdr.h"

namespace {

using DaoGridTest = RecordGridTest;

TEST_F(DaoGridTest, DynasetCountsInBlocksUntilCtrlEnd)
{
    MakeDb({DataTable(), FillData(1200)});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    Paint();
    EXPECT_EQ(grid.RowCount(), 500u);
    EXPECT_EQ(grid.AppendRowNumber(), CGXGridCore::GX_INVALID);
    EXPECT_EQ(grid.RecordCount(), GX_MAXROWCOL_UNKNOWN);
    EXPECT_EQ(Text(1, 2), "Last1");
    Key(VK_END, true);
    EXPECT_EQ(grid.RowCount(), 1201u);
    EXPECT_EQ(grid.AppendRowNumber(), 1201u);
    EXPECT_EQ(grid.RecordCount(), 1200u);
    EXPECT_EQ(Text(1200, 2), "Last1200");
}

// Ctrl+End over a large sorted result reaches its last record from the end of the order: the
// records before it are not read. The row count and the rows around the end are right at once, Up reads the rows above it, and Ctrl+Home comes back to the first.
TEST_F(DaoGridTest, CtrlEndOnASortedResultReadsOnlyTheEnd)
{
    constexpr int kRecords = 20000;
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);
    struct LogOff {
        ~LogOff() { PvSetStatementLog(nullptr); }
    } logOff;
    // Names shared by many records, so that the order's ties are the records' own order.
    MakeDb({DataTable(),
            "INSERT INTO Data WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                std::to_string(kRecords) +
                ") SELECT x, 'Name' || substr('00' || (x % 97), -2), 'First' || x, 'n' FROM c",
            "CREATE INDEX ByLast ON Data ([Last Name])"});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data ORDER BY [Last Name]"));
    Paint();
    ASSERT_EQ(grid.RowCount(), 500u);
    // The last records: the highest residue's, by their place in the table.
    const long nLast = kRecords - (kRecords - 96) % 97;
    log.clear();
    ASSERT_TRUE(Key(VK_END, true));
    Paint();
    long nRowsRead = 0;
    for (const PvStatementRun& r : log) nRowsRead += r.rows;
    EXPECT_LT(nRowsRead, kRecords / 10);
    EXPECT_TRUE(Param().m_bLastRecordSeen);
    EXPECT_EQ(grid.RecordCount(), ROWCOL(kRecords));
    EXPECT_EQ(Text(kRecords, 1), std::to_string(nLast).c_str());
    EXPECT_EQ(Text(kRecords - 1, 1), std::to_string(nLast - 97).c_str());
    EXPECT_GE(grid.LastVisibleRow(), ROWCOL(kRecords));
    const ROWCOL nEndRow = CurrentRow();
    ASSERT_TRUE(Key(VK_UP));
    ASSERT_TRUE(Key(VK_UP));
    EXPECT_EQ(CurrentRow(), nEndRow - 2);
    EXPECT_EQ(Text(kRecords - 2, 1), std::to_string(nLast - 2 * 97).c_str());
    ASSERT_TRUE(Key(VK_HOME, true));
    EXPECT_EQ(CurrentRow(), 1u);
    EXPECT_EQ(Text(1, 1), "97");  // Name00, first in the table
}

// Initialising paints nothing: the window's first paint comes once the grid is ready, with the
// current cell already on the first record.
TEST_F(DaoGridTest, InitialisingPaintsOnlyOnceItIsDone)
{
    struct CountingGrid : CGXDaoGrid {
        using CGXDaoGrid::CGXDaoGrid;
        void OnGridDraw(CDC* pDC) override
        {
            ++nDraws;
            CGXDaoGrid::OnGridDraw(pDC);
        }
        int nDraws = 0;
    };
    MakeDb({DataTable(), FillData(100)});
    m_wnd.CreateEx(0, GX_WNDCLASS, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 640, 480,
                   nullptr, nullptr);
    auto owned = std::make_unique<CountingGrid>(&m_wnd);
    CountingGrid& grid = *owned;
    m_grid = std::move(owned);
    m_wnd.m_pGrid = &grid;
    m_wnd.m_bPaintGrid = true;
    grid.SetRecordset(&OpenRecordset("SELECT * FROM Data"));
    grid.Initialize();
    EXPECT_EQ(grid.nDraws, 0);
    ROWCOL nRow = 0, nCol = 0;
    ASSERT_TRUE(grid.QueryCurrentCell(nRow, nCol));
    EXPECT_EQ(nRow, 1u);
    EXPECT_EQ(nCol, 1u);
    m_wnd.UpdateWindow();
    EXPECT_EQ(grid.nDraws, 1);
}

TEST_F(DaoGridTest, TableRecordsetAndEmptyRecordset)
{
    MakeDb({DataTable(), FillData(1200), "CREATE TABLE Empty (Id LONG, Name TEXT(10))"});
    {
        CGXDaoGrid& grid = MakeGrid(&OpenRecordset("Data", dbOpenTable));
        EXPECT_FALSE(grid.IsRecordCountKnown());
        EXPECT_EQ(grid.RowCount(), 500u);
        grid.EnsureCountComplete();
        EXPECT_EQ(grid.RowCount(), 1201u);
        EXPECT_EQ(Text(700, 1), "700");
    }
    TearDown();
    SetUp();
    MakeDb({"CREATE TABLE Empty (Id LONG, Name TEXT(10))"});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Empty"));
    EXPECT_TRUE(Param().m_bLastRecordSeen);
    EXPECT_EQ(grid.RecordCount(), 0u);
    EXPECT_EQ(grid.RowCount(), 1u);  // the append row only
    EXPECT_EQ(grid.AppendRowNumber(), 1u);
}

TEST_F(DaoGridTest, TargetsRoundToBlocksAndOnlyLongJumpsWait)
{
    MakeDb({DataTable(), FillData(1200)});
    WaitCursorCounter waits;
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    EXPECT_EQ(Param().m_nLastFetchedRecord, 499);
    waits.Reset();
    grid.PrepareRows(501);
    EXPECT_EQ(Param().m_nLastFetchedRecord, 999);
    EXPECT_EQ(waits.Count(), 0);
    grid.PrepareRows(CGXGridCore::GX_INVALID);
    EXPECT_EQ(Param().m_nLastFetchedRecord, 1199);
    EXPECT_TRUE(Param().m_bLastRecordSeen);
    EXPECT_EQ(waits.Count(), 1);  // reading to the end may take long
}

TEST_F(DaoGridTest, AJumpOfMoreThanABlockShowsTheWaitCursor)
{
    MakeDb({DataTable(), FillData(1200)});
    WaitCursorCounter waits;
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    waits.Reset();
    grid.PrepareRows(1001);
    EXPECT_EQ(Param().m_nLastFetchedRecord, 1199);
    EXPECT_EQ(waits.Count(), 1);
}

}  // namespace

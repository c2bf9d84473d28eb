// Replace and Replace All in a DAO grid write exactly the replaced records, at once.

#include <functional>

#include "grid/core/gxfeature.h"
#include "grid/core/gxgrid.h"
#include "recgrid_fixture.h"

namespace {

class DaoReplaceTest : public RecordGridTest {
protected:
    // A fresh database with N (Id, Name) = (1, 'ax'), (2, 'bx'), (3, 'cx') under a new grid.
    CGXDaoGrid& Fresh(int nType)
    {
        return FreshGrid({"CREATE TABLE N (Id LONG, Name TEXT(10), Num LONG, Code TEXT(3))",
                          "INSERT INTO N VALUES (1, 'ax', 12, 'ax'), (2, 'bx', 22, 'bxx'), (3, 'cx', 32, 'cx')"},
                         "SELECT Id, Name, Num, Code FROM N ORDER BY Id", nType);
    }
    // Every row of the table in Id order, "Id:Name" joined by commas; a NULL Id shows as "-".
    CString Rows()
    {
        return DbText("SELECT group_concat(coalesce(Id, '-') || ':' || Name, ',') FROM (SELECT * FROM N ORDER BY Id)");
    }
};

TEST_F(DaoReplaceTest, ReplaceAndReplaceAllWriteExactlyTheReplacedRecords)
{
    enum Mode { appendOn, appendOff, readOnly };
    struct Case {
        Mode mode;
        bool all;
        ROWCOL startRow;
        BOOL result;
        const char* rows;
    };
    const Case cases[] = {
        // Replace in the last record: written at once, no record added below it, and no further
        // occurrence found (FALSE).
        {appendOn, false, 3, FALSE, "1:ax,2:bx,3:cy"},
        {appendOff, false, 3, FALSE, "1:ax,2:bx,3:cy"},
        {readOnly, false, 3, FALSE, "1:ax,2:bx,3:cx"},
        // Replace in the first record: written, and the next occurrence is found.
        {appendOn, false, 1, TRUE, "1:ay,2:bx,3:cx"},
        // Replace All walks the records only, whatever the append row.
        {appendOn, true, 1, TRUE, "1:ay,2:by,3:cy"},
        {appendOff, true, 1, TRUE, "1:ay,2:by,3:cy"},
        {appendOn, true, 2, TRUE, "1:ax,2:by,3:cy"},
        {readOnly, true, 1, FALSE, "1:ax,2:bx,3:cx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.all ? " Replace All" : " Replace") << " from row "
                                        << c.startRow);
        CGXDaoGrid& grid = Fresh(c.mode == readOnly ? dbOpenSnapshot : dbOpenDynaset);
        grid.SetAllowAppend(c.mode == appendOn);
        ASSERT_TRUE(grid.PlaceCurrentCell(c.startRow, 2));
        const ROWCOL nRows = grid.RowCount();
        const BOOL b = c.all ? grid.ReplaceAll("x", "y", FALSE) : grid.Replace("x", "y", TRUE, FALSE);
        EXPECT_EQ(b, c.result);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(DbText("SELECT COUNT(*) FROM N"), "3");
        EXPECT_EQ(grid.RowCount(), nRows);
        EXPECT_EQ(Param().m_bAllowAppend, c.mode == appendOn ? 1u : 0u);
        EXPECT_EQ(Param().m_bUpdateEachChange, 0u);
        EXPECT_EQ(Param().m_bUpdateAfterStore, 0u);
        EXPECT_EQ(grid.EditMode(), gxNoEdit);
        for (ROWCOL r = 1; r <= 3; ++r) {
            EXPECT_EQ(Text(r, 2), CString(c.rows).Mid(int(r - 1) * 5 + 2, 2)) << "row " << r;
        }
        if (c.mode == appendOn) {
            EXPECT_EQ(Text(4, 2), "");
        }
    }
}

TEST_F(DaoReplaceTest, AReplaceTheFieldRefusesWritesNothingAndReplaceAllGoesOnPastIt)
{
    CGXDaoGrid& grid = Fresh(dbOpenDynaset);
    ASSERT_TRUE(grid.PlaceCurrentCell(1, 3));
    // "x2" starts with no number: the record keeps 12, and the refusal is shown.
    grid.Replace("1", "x", TRUE, FALSE);
    EXPECT_EQ(DbText("SELECT Num FROM N WHERE Id = 1"), "12");
    EXPECT_EQ(Text(1, 3), "12");
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "The value \"x2\" is not valid for the field \"Num\".");
    EXPECT_EQ(Param().m_bUpdateAfterStore, 0u);
    // The refused text stays in the cell for the user to correct; Replace All does not start over it.
    EXPECT_FALSE(grid.ReplaceAll("x", "yy", FALSE));
    EXPECT_EQ(Rows(), "1:ax,2:bx,3:cx");
    EXPECT_EQ(Param().m_bUpdateEachChange, 0u);
    EXPECT_EQ(Param().m_bAllowAppend, 1u);
    // Once it is cancelled, Replace All writes every record the field takes ("byyyy" is too long).
    grid.StoreCurrentCellEdit(FALSE);
    EXPECT_EQ(grid.EditMode(), gxNoEdit);
    ASSERT_TRUE(grid.PlaceCurrentCell(1, 4));
    EXPECT_TRUE(grid.ReplaceAll("x", "yy", FALSE));
    EXPECT_EQ(DbText("SELECT group_concat(Code, ',') FROM (SELECT * FROM N ORDER BY Id)"), "ayy,bxx,cyy");
    EXPECT_EQ(DbText("SELECT group_concat(Num, ',') FROM (SELECT * FROM N ORDER BY Id)"), "12,22,32");
    EXPECT_EQ(Text(2, 4), "bxx");
    EXPECT_EQ(grid.EditMode(), gxNoEdit);
}

// The find/replace feature's own Replace All, called on a record grid with an append row, walks the
// records only: a replacement in the last record adds none below it.
TEST_F(DaoReplaceTest, TheFeaturesReplaceAllStopsAtTheLastRecord)
{
    struct Case {
        const char* what;
        std::function<BOOL(CGXDaoGrid&)> replaceAll;
    };
    const Case cases[] = {
        {"the feature object", [](CGXDaoGrid& g) { return g.GetFindReplaceImp()->ReplaceAll(&g, "x", "y", FALSE); }},
        {"the core's operation", [](CGXDaoGrid& g) { return g.CGXGridCore::ReplaceAll("x", "y", FALSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGXDaoGrid& grid = Fresh(dbOpenDynaset);
        ASSERT_EQ(grid.RowCount(), 4u);  // three records and the append row
        ASSERT_TRUE(grid.PlaceCurrentCell(1, 2));
        EXPECT_TRUE(c.replaceAll(grid));
        grid.UpdateRecord();
        EXPECT_EQ(Rows(), "1:ay,2:by,3:cy");
        EXPECT_EQ(DbText("SELECT COUNT(*) FROM N"), "3");
        EXPECT_EQ(grid.RowCount(), 4u);
        EXPECT_EQ(Text(4, 2), "");
    }
}

// A grid over records that take no change refuses typing, Delete and a replace without a word:
// no box for any key, and the records stay as they were.
TEST_F(DaoReplaceTest, AReadOnlyGridRefusesAChangeWithoutAWord)
{
    struct Case {
        const char* what;
        std::function<void(CGXDaoGrid&)> act;
    };
    const Case cases[] = {
        {"a typed letter", [](CGXDaoGrid& g) { g.ProcessKeyMessage(WM_CHAR, 'q', 1); }},
        {"Backspace", [](CGXDaoGrid& g) { g.ProcessKeyMessage(WM_CHAR, VK_BACK, 1); }},
        {"Delete", [](CGXDaoGrid& g) { g.ProcessKeyMessage(WM_KEYDOWN, VK_DELETE, 1); }},
        {"Replace", [](CGXDaoGrid& g) { EXPECT_FALSE(g.Replace("x", "y", TRUE, FALSE)); }},
        {"Replace All", [](CGXDaoGrid& g) { EXPECT_FALSE(g.ReplaceAll("x", "y", FALSE)); }},
        {"Ctrl+C", [](CGXDaoGrid& g) { g.ProcessKeyMessage(WM_CHAR, GX_CHAR_COPY, 1); }},
        {"an arrow key", [](CGXDaoGrid& g) { g.ProcessKeyMessage(WM_KEYDOWN, VK_DOWN, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGXDaoGrid& grid = Fresh(dbOpenSnapshot);
        ASSERT_TRUE(grid.PlaceCurrentCell(1, 2));
        s_boxes.clear();
        c.act(grid);
        EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
        EXPECT_EQ(Rows(), "1:ax,2:bx,3:cx");
        EXPECT_EQ(grid.EditMode(), gxNoEdit);
    }
    // A grid that takes changes says nothing of the kind.
    CGXDaoGrid& grid = Fresh(dbOpenDynaset);
    ASSERT_TRUE(grid.PlaceCurrentCell(1, 2));
    s_boxes.clear();
    EXPECT_TRUE(grid.ReplaceAll("x", "y", FALSE));
    EXPECT_TRUE(s_boxes.empty());
}

}  // namespace

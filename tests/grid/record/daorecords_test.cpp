// Deleting records and sorting the lines of record grids.

#include "grid/core/gxgrid.h"
#include "grid/record/gxbrowse.h"
#include "recgrid_fixture.h"

namespace {

class DaoRecordsTest : public RecordGridTest {
protected:
    // The texts of a row of the grid from column 1 on, joined by commas.
    CString RowText(ROWCOL nRow)
    {
        CString s;
        for (ROWCOL c = 1; c <= m_grid->ColCount(); ++c) s += (c > 1 ? "," : "") + Text(nRow, c);
        return s;
    }
};

TEST_F(DaoRecordsTest, DeleteAnswersWhetherTheRecordsWentAndARollbackKeepsEveryRow)
{
    const char* kTable = "CREATE TABLE N (Id LONG, Name TEXT(10))";
    const char* kRows = "INSERT INTO N VALUES (1, 'a'), (2, 'b'), (3, 'c')";
    // Id 1 cannot go: deleting rows 1 to 3 deletes 3 and 2 first, then fails and rolls back.
    const char* kKeep = "CREATE TRIGGER keep BEFORE DELETE ON N WHEN old.Id = 1 BEGIN SELECT RAISE(ABORT, 'kept'); END";
    struct Case {
        const char* what;
        int nType;
        bool keep;
        ROWCOL first, last;
        BOOL result;
        const char* left;  // the Ids left, in order
        size_t boxes;
    };
    const Case cases[] = {
        {"a deleted row", dbOpenDynaset, false, 2, 2, TRUE, "1,3", 0},
        {"rows of a read-only recordset", dbOpenSnapshot, false, 2, 3, FALSE, "1,2,3", 1},
        {"a failure after two rows went", dbOpenDynaset, true, 1, 3, FALSE, "1,2,3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_boxes.clear();
        CGXDaoGrid& grid = c.keep ? FreshGrid({kTable, kRows, kKeep}, "SELECT * FROM N ORDER BY Id", c.nType)
                                  : FreshGrid({kTable, kRows}, "SELECT * FROM N ORDER BY Id", c.nType);
        CDWordArray firsts, lasts;
        firsts.Add(c.first);
        lasts.Add(c.last);
        EXPECT_EQ(grid.DeleteRecords(firsts, lasts), c.result);
        EXPECT_EQ(DbText("SELECT group_concat(Id, ',') FROM (SELECT Id FROM N ORDER BY Id)"), c.left);
        EXPECT_EQ(s_boxes.size(), c.boxes);
        // The rows show what the table holds, each record once.
        CString shown;
        for (ROWCOL r = 1; r <= grid.RecordCount(); ++r) shown += (r > 1 ? "," : "") + Text(r, 1);
        EXPECT_EQ(shown, c.left);
    }
}

TEST_F(DaoRecordsTest, SortingColumnsReordersTheFieldsTheColumnsShow)
{
    struct Case {
        const char* what;
        DWORD keyRow;
        DWORD order;
        BOOL result;
        const char* headers;
        const char* values;
    };
    const Case cases[] = {
        {"by the header ascending", 0, gxSortAscending, TRUE, "a,m,z", "2,3,1"},
        {"by the header descending", 0, gxSortDescending, TRUE, "z,m,a", "1,3,2"},
        {"by the record's values", 1, gxSortDescending, TRUE, "m,a,z", "3,2,1"},
        {"by a row beyond the grid", 9, gxSortAscending, FALSE, "z,a,m", "1,2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGXDaoGrid& grid =
            FreshGrid({"CREATE TABLE S (z TEXT(5), a TEXT(5), m TEXT(5))", "INSERT INTO S VALUES ('1', '2', '3')"},
                      "SELECT * FROM S");
        CGXSortInfoArray keys;
        EXPECT_EQ(grid.SortCols(CGXCellRange().SetTable(), SortKey(keys, c.keyRow, c.order)), c.result);
        EXPECT_EQ(RowText(0), c.headers);
        EXPECT_EQ(RowText(1), c.values);
        // An edit of a sorted column goes to the field it shows.
        ASSERT_TRUE(Store(1, 1, "9"));
        ASSERT_TRUE(grid.UpdateRecord());
        const CString field = Text(0, 1);
        EXPECT_EQ(DbText(std::string("SELECT [") + LPCTSTR(field) + "] FROM S"), "9");
    }
}

// A browser grid over its own cells: rows are records, and the append row stays last.
class CellBrowser : public CGXBrowserGrid {
public:
    using CGXBrowserGrid::CGXBrowserGrid;
};

TEST_F(DaoRecordsTest, SortingRowsOfABrowserGridLeavesTheAppendRowLast)
{
    struct Case {
        const char* what;
        DWORD keyCol;
        DWORD order;
        BOOL result;
        const char* column;  // rows 1 to 4 of column 1
    };
    const Case cases[] = {
        {"ascending", 1, gxSortAscending, TRUE, "a,b,c,"},
        {"descending", 1, gxSortDescending, TRUE, "c,b,a,"},
        {"by a column beyond the grid", 7, gxSortAscending, FALSE, "b,c,a,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_wnd.m_pGrid = nullptr;
        m_grid.reset();
        if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
        m_wnd.CreateEx(0, GX_WNDCLASS, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        CellBrowser grid(&m_wnd);
        m_wnd.m_pGrid = &grid;
        grid.Initialize();
        grid.GetData()->SetRowCount(3);
        grid.GetData()->SetColCount(2);
        const char* texts[] = {"b", "c", "a"};
        for (ROWCOL r = 1; r <= 3; ++r) {
            grid.GetData()->StoreValueRowCol(r, 1, texts[r - 1], gxOverride);
            grid.GetData()->StoreValueRowCol(r, 2, CString(texts[r - 1]) + "2", gxOverride);
        }
        ASSERT_EQ(grid.RowCount(), 4u);  // three records and the append row
        CGXSortInfoArray keys;
        EXPECT_EQ(grid.SortRows(CGXCellRange().SetTable(), SortKey(keys, c.keyCol, c.order)), c.result);
        CString column;
        for (ROWCOL r = 1; r <= 4; ++r) {
            column += (r > 1 ? "," : "") + grid.CellValueText(r, 1);
            // A record's fields stay together.
            if (r <= 3) {
                EXPECT_EQ(grid.CellValueText(r, 2), grid.CellValueText(r, 1) + "2");
            }
        }
        EXPECT_EQ(column, c.column);
        m_wnd.m_pGrid = nullptr;
        m_wnd.DestroyWindow();
    }
}

// A sort by a header click is one undo step: Ctrl+Z brings the former order back and leaves the
// current cell on a record, and Redo sorts again.
TEST_F(DaoRecordsTest, UndoOfAHeaderSortRestoresTheFormerOrder)
{
    CGXDaoGrid& grid =
        FreshGrid({"CREATE TABLE N (Id LONG, Name TEXT(10))", "INSERT INTO N VALUES (1, 'c'), (2, 'a'), (3, 'b')"},
                  "SELECT * FROM N");
    // Ctrl+Z and Ctrl+R as the keyboard sends them: the control characters.
    auto ctrlChar = [&](UINT ch) { m_grid->ProcessKeyMessage(WM_CHAR, ch, 1); };
    auto column = [&](ROWCOL c) {
        CString s;
        for (ROWCOL r = 1; r <= grid.RecordCount(); ++r) s += (r > 1 ? "," : "") + Text(r, c);
        return s;
    };
    ASSERT_EQ(column(2), "c,a,b");
    grid.GetParam()->SetSortRowsOnDblClk(TRUE);
    ASSERT_TRUE(grid.PlaceCurrentCell(2, 1));
    const CPoint header = grid.CellToRect(0, 2).CenterPoint();
    grid.OnGridLButtonDblClk(MK_LBUTTON, header);
    ASSERT_EQ(column(2), "a,b,c");
    EXPECT_EQ(grid.GetParam()->GetCommandCount(GXHistory::Undo), 1);
    ctrlChar(GX_CHAR_UNDO);
    EXPECT_EQ(column(2), "c,a,b");
    ROWCOL nRow = 0, nCol = 0;
    ASSERT_TRUE(grid.QueryCurrentCell(nRow, nCol));
    EXPECT_LE(nRow, grid.RecordCount()) << "the current cell stays on a record";
    EXPECT_EQ(grid.EditMode(), gxNoEdit);
    EXPECT_EQ(grid.RecordCount(), 3u);
    ctrlChar(GX_CHAR_REDO);
    EXPECT_EQ(column(2), "a,b,c");
    // A second click on the same header reverses the order, and is undone as well.
    grid.OnGridLButtonDblClk(MK_LBUTTON, header);
    EXPECT_EQ(column(2), "c,b,a");
    ctrlChar(GX_CHAR_UNDO);
    EXPECT_EQ(column(2), "a,b,c");
    EXPECT_EQ(DbText("SELECT group_concat(Id || Name, ',') FROM N"), "1c,2a,3b");
    EXPECT_TRUE(s_boxes.empty());
}

}  // namespace

// The directory tables' rules and the statement work of the directory grid.

#include "app/DirectoryQuery.h"
#include "app/DirectoryKey.h"
#include "app/ViewerDoc.h"
#include "platform/dao/dao.h"
#include "tests/app/directory_fixture.h"

#include <gtest/gtest.h>

// The keyword is found in any case; the text before it, without the joining space, stays in the
// statement and the rest goes to the sort. With no ORDER BY the call returns FALSE and writes
// neither.
TEST(DirectoryQuery, OrderByIsSplitInAnyCase)
{
    struct Case {
        const char* name;
        const char* statement;
        BOOL found;
        const char* before;
        const char* sort;
    };
    const Case cases[] = {
        {"upper", "SELECT * FROM Data ORDER BY Data.[_ILast Name]", TRUE, "SELECT * FROM Data", "Data.[_ILast Name]"},
        {"lower", "SELECT DATA.* FROM DATA WHERE x order by [_IClass]", TRUE, "SELECT DATA.* FROM DATA WHERE x",
         "[_IClass]"},
        {"mixed", "select * from Data Order By [_IKEY] DESC", TRUE, "select * from Data", "[_IKEY] DESC"},
        {"none", "SELECT * FROM Data", FALSE, "SELECT * FROM Data", "(unchanged)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sort starts with a marker so that the none case can show it was left alone.
        CString statement = c.statement, sort = "(unchanged)";
        EXPECT_EQ(SplitOrderBy(statement, sort), c.found);
        EXPECT_STREQ(statement, c.before);
        EXPECT_STREQ(sort, c.sort);
    }
}

TEST(DirectoryQuery, NamesOfRankColumnsAndMenuItems)
{
    EXPECT_TRUE(IsRankColumnName("_IKEY"));
    EXPECT_TRUE(IsRankColumnName("_ILast Name"));
    // The "_I" mark counts in either case and not only at the start of a name; "I_d" has no such
    // pair.
    EXPECT_TRUE(IsRankColumnName("x_iy"));
    EXPECT_FALSE(IsRankColumnName("Last Name"));
    EXPECT_FALSE(IsRankColumnName("I_d"));  // an underscore alone is no mark
    // Menu text doubles each ampersand so that none is taken as an accelerator prefix;
    // FieldOfMenuText halves them, so the round trip returns "R&&D & Co" unchanged.
    EXPECT_STREQ(MenuTextOfField("A&B"), "A&&B");
    EXPECT_STREQ(FieldOfMenuText("A&&B"), "A&B");
    EXPECT_STREQ(FieldOfMenuText(MenuTextOfField("R&&D & Co")), "R&&D & Co");
}

TEST(DirectoryQuery, WidthsAndBands)
{
    EXPECT_EQ(DirectoryColumnChars(50, "Last Name"), 30);  // 0.6 of 50
    EXPECT_EQ(DirectoryColumnChars(9, "Telephone"), 10);   // 5 < 9 characters of header: header + 1
    EXPECT_EQ(DirectoryColumnChars(3, "Élève"), 6);        // the header counts characters, not bytes
    // With an empty header only the 0.6 share counts: 0.6 × 255 = 153.
    EXPECT_EQ(DirectoryColumnChars(255, ""), 153);
    EXPECT_EQ(FixedColumnWidth("Entry"), 20000);
    EXPECT_EQ(FixedColumnWidth("Section"), 15000);
    EXPECT_EQ(FixedColumnWidth("Last Name"), 0);
    // The divisor is 1000 / 7 = 142 in integer division, so 20000 units give 140 pixels.
    EXPECT_EQ(RowUnitsToPixels(20000, 7), 20000 / (1000 / 7));
    EXPECT_EQ(RowUnitsToPixels(20000, 0), 0);
    // Where 1000 divided by the second value rounds to 0, as for 5000, or that value is 0, the
    // result is 0.
    EXPECT_EQ(RowUnitsToPixels(20000, 5000), 0);
    // Rows shade in bands of three: 1–3 plain, 4–6 shaded, 7–9 plain, 10 shaded; row 0 is never
    // shaded.
    const bool shaded[] = {false, false, false, true, true, true, false, false, false, true};
    for (unsigned long row = 1; row <= 10; ++row) EXPECT_EQ(IsShadedBandRow(row), shaded[row - 1]) << row;
    EXPECT_FALSE(IsShadedBandRow(0));
    EXPECT_STREQ(TotalRecordsText(2000), "2000 Total Records");
}

class DirectoryCountTest : public DirectoryInstallation {};

TEST_F(DirectoryCountTest, CountsTheSameStatement)
{
    CDaoDatabase db;
    db.Open(GetDatabasePath(), FALSE, TRUE, kDirectoryConnect);
    EXPECT_EQ(CountStatementRecords(&db, kDirectoryQuery), kPeople);
    // The count is checked against a snapshot moved to its last record, because a snapshot's
    // record count is only complete once its end has been reached.
    EXPECT_EQ(CountStatementRecords(&db, "SELECT DATA.* FROM DATA WHERE ([DATA].[_IE-Mail] BETWEEN 2 AND 9999999)"),
              [&] {
                  CDaoRecordset rs(&db);
                  rs.Open(dbOpenSnapshot, "SELECT DATA.* FROM DATA WHERE ([DATA].[_IE-Mail] BETWEEN 2 AND 9999999)");
                  if (rs.IsEOF()) return 0L;
                  rs.MoveLast();
                  return rs.GetRecordCount();
              }());
    EXPECT_EQ(CountStatementRecords(&db, kBlankQuery), 0);
    // A statement that fails, or a null database, gives -1, apart from the 0 of a statement that
    // finds nobody.
    EXPECT_EQ(CountStatementRecords(&db, "SELECT * FROM Nowhere"), -1);
    EXPECT_EQ(CountStatementRecords(nullptr, kDirectoryQuery), -1);
}

// The DAO grid's field types and record edits on keyed databases made here.

#include "recgrid_fixture.h"

namespace {

using DaoEditTest = RecordGridTest;

// The table holds one column of each field type, so its column numbers are fixed: 1 Flag, 2 Grade,
// 3 Small, 4 Big, 5 Price, 6 Ratio, 7 Amount, 8 Born, 9 Name, 10 Notes, 11 Photo, 12 Tag; the
// tests below address fields by these numbers.
const char* kTypesTable =
    "CREATE TABLE T (Flag BOOLEAN, Grade BYTE, Small SHORT, Big LONG, Price CURRENCY, Ratio SINGLE, Amount DOUBLE, "
    "Born DATETIME, Name TEXT(20), Notes MEMO, Photo LONGBINARY, Tag GUID)";
// One row whose Born is day 0, which reads back as "12:00:00 AM"; each test over this table edits
// and reads this single record, so its SELECTs need no WHERE.
const char* kTypesRow = "INSERT INTO T VALUES (-1, 7, 12, 42, 3.5, 0.5, 2.5, 0, 'Ann', 'long note', x'00', "
                        "'{00000000-0000-0000-0000-000000000001}')";

// Each header column is matched to its case by field name, so the order of the cases need not
// follow the table.
TEST_F(DaoEditTest, FieldTypesGiveStylesWidthsTextsAndStoreBack)
{
    MakeDb({kTypesTable, kTypesRow});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM T"));
    struct Case {
        const char* field;
        int style;
        long chars;         // width in characters before the cap
        const char* shown;  // null: not compared
        // stored is the text written into row 1, null meaning no write; readBack is the field's
        // database text after the write.
        const char* stored;
        const char* readBack;
    };
    // Several stored values sit on the edge of their field's range, such as 200 for the byte
    // Grade, -32768 for the short Small and 2147483647 for the long Big. Amount's "1e3" comes back
    // as "1000", and Born's day number 2 comes back as "1/1/1900".
    const Case cases[] = {
        {.field = "Flag", .style = gxDaoBoolean, .chars = 4, .shown = "TRUE", .stored = "false", .readBack = "0"},
        {.field = "Grade", .style = gxDaoNumeric, .chars = 5, .shown = "7", .stored = "200", .readBack = "200"},
        {.field = "Small", .style = gxDaoNumeric, .chars = 6, .shown = "12", .stored = "-32768", .readBack = "-32768"},
        {.field = "Big",
         .style = gxDaoNumeric,
         .chars = 11,
         .shown = "42",
         .stored = "2147483647",
         .readBack = "2147483647"},
        {.field = "Price", .style = gxDaoCurrency, .chars = 11, .shown = nullptr, .stored = "4.25", .readBack = "4.25"},
        {.field = "Ratio", .style = gxDaoNumeric, .chars = 29, .shown = "0.5", .stored = "1.5", .readBack = "1.5"},
        {.field = "Amount", .style = gxDaoNumeric, .chars = 29, .shown = "2.5", .stored = "1e3", .readBack = "1000"},
        {.field = "Born", .style = gxDaoDate, .chars = 24, .shown = nullptr, .stored = "2", .readBack = "1/1/1900"},
        {.field = "Name", .style = gxDaoText, .chars = 20, .shown = "Ann", .stored = "Bea", .readBack = "Bea"},
        {.field = "Notes",
         .style = gxDaoMemo,
         .chars = 255,
         .shown = "long note",
         .stored = "memo",
         .readBack = "memo"},
        {.field = "Tag", .style = gxDaoGUID, .chars = 50, .shown = "", .stored = nullptr, .readBack = nullptr},
    };
    // Twelve columns, one for each field of T, with the field names in header row 0.
    ASSERT_EQ(grid.ColCount(), 12u);
    for (ROWCOL c = 1; c <= 12; ++c) {
        const CString name = m_grid->StoredCellValueText(0, c);
        const Case* pc = nullptr;
        for (const Case& k : cases)
            if (name == k.field) pc = &k;
        // Photo has no case, so its column is passed over.
        if (!pc) continue;
        SCOPED_TRACE(pc->field);
        CGXStyle column;
        // The column's style is read from row 0, and its base style is compared with the low byte
        // of the style id that the parameter object keeps for the field's kind.
        ASSERT_TRUE(grid.GetData()->GetStyleRowCol(0, c, column, gxCopy, -1));
        EXPECT_EQ(column.GetBaseStyle(), Param().m_awFieldStyleIds[pc->style] & 0xFF);
        // Column widths are checked only below the cap. For instance, with a font unit of 7,
        // Name's 20 characters give 140 and are checked, while Notes' 255 characters give 1785 and
        // are not.
        if (pc->chars * grid.HorzFontUnit() < 600) {  // wider columns are limited to the window
            EXPECT_EQ(grid.ColWidth(c), int(pc->chars * grid.HorzFontUnit()));
        }
        if (pc->shown) {
            EXPECT_EQ(Text(1, c), pc->shown);
        }
        if (!pc->stored) continue;
        // Store opens a record edit on row 1. UpdateRecord writes it, and on failure the error
        // text it returns is printed with the assertion.
        Store(1, c, pc->stored);
        CString sError;
        ASSERT_TRUE(grid.UpdateRecord(&sError)) << sError;
        EXPECT_EQ(DbText(std::string("SELECT [") + pc->field + "] FROM T"), pc->readBack);
    }
}

TEST_F(DaoEditTest, TextsThatDoNotFitTheFieldAreRefused)
{
    MakeDb({kTypesTable, kTypesRow});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM T"));
    struct Case {
        ROWCOL col;
        const char* text;
        const char* warning;
    };
    // Grade takes 200 but not 300, and Small takes -32768 but not 40000, so these texts lie just
    // outside the ranges accepted above. A number with a trailing unit, a hex prefix, nan or 1e999
    // is refused in the same way. Photo's binary field gives a different message, about the
    // unsupported type.
    const Case cases[] = {
        {2, "300", "The value \"300\" is not valid for the field \"Grade\"."},
        {2, "abc", "The value \"abc\" is not valid for the field \"Grade\"."},
        {3, "40000", "The value \"40000\" is not valid for the field \"Small\"."},
        {8, "xyz", "The value \"xyz\" is not valid for the field \"Born\"."},
        // Mistyped dates are no day numbers: only a text that is wholly a number is one.
        {8, "2/30/2001", "The value \"2/30/2001\" is not valid for the field \"Born\"."},
        {8, "13/13/2001", "The value \"13/13/2001\" is not valid for the field \"Born\"."},
        {8, "5 apples", "The value \"5 apples\" is not valid for the field \"Born\"."},
        {8, "31.12.1999", "The value \"31.12.1999\" is not valid for the field \"Born\"."},
        // A number with more after it is none, in every number field.
        {4, "12x", "The value \"12x\" is not valid for the field \"Big\"."},
        {3, " 7 apples", "The value \" 7 apples\" is not valid for the field \"Small\"."},
        {2, "9.7", "The value \"9.7\" is not valid for the field \"Grade\"."},
        {7, "2.5kg", "The value \"2.5kg\" is not valid for the field \"Amount\"."},
        {5, "12x", "The value \"12x\" is not valid for the field \"Price\"."},
        {7, "0x10", "The value \"0x10\" is not valid for the field \"Amount\"."},
        {6, "nan", "The value \"nan\" is not valid for the field \"Ratio\"."},
        {4, "x12", "The value \"x12\" is not valid for the field \"Big\"."},
        {6, "1e999", "The value \"1e999\" is not valid for the field \"Ratio\"."},
        {11, "0102", "Trying to store unsupported field type to data source"},
    };
    // Each refused text must leave the record edit open with the exact warning. DiscardRecordEdit
    // then drops the edit, so every case starts from the stored row.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Store(1, k.col, k.text);
        CString sError;
        EXPECT_FALSE(grid.UpdateRecord(&sError));
        EXPECT_EQ(sError, k.warning);
        EXPECT_EQ(grid.EditMode(), DWORD(gxEditRecord));
        grid.DiscardRecordEdit();
    }
    // After all the refusals, the record still holds its first values.
    EXPECT_EQ(DbText("SELECT Grade FROM T"), "7");
    EXPECT_EQ(DbText("SELECT Born FROM T"), "12:00:00 AM");
    EXPECT_EQ(DbText("SELECT Big FROM T"), "42");
    // An empty text stores NULL.
    Store(1, 2, "");
    // An empty text is written as NULL, which DbText shows as "<null>".
    CString sError;
    ASSERT_TRUE(grid.UpdateRecord(&sError)) << sError;
    EXPECT_EQ(DbText("SELECT Grade FROM T"), "<null>");
}

TEST_F(DaoEditTest, ARefusedFieldKeepsTheRecordAndItsEditUntilCorrected)
{
    MakeDb({kTypesTable, kTypesRow});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM T"));
    // Two pending values are in one record edit: a valid Name and an out-of-range Grade.
    Store(1, 9, "Cleo");
    Store(1, 2, "300");
    // Leaving the row writes it: refused, the warning is shown and the user stays.
    EXPECT_FALSE(grid.PlaceCurrentCell(2, 1));
    EXPECT_EQ(grid.EditMode(), DWORD(gxEditRecord));
    // s_boxes collects the message boxes that were shown, so exactly one warning was raised for
    // the refused move.
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "The value \"300\" is not valid for the field \"Grade\".");
    // The valid Name is not written either, because the record is written as a whole or not at
    // all.
    EXPECT_EQ(DbText("SELECT Name FROM T"), "Ann");
    EXPECT_EQ(DbText("SELECT Grade FROM T"), "7");
    EXPECT_EQ(Text(1, 9), "Cleo");  // the pending values are kept
    // Once Grade is corrected to a value within the byte range, a single UpdateRecord writes both
    // pending values.
    Store(1, 2, "30");
    CString sError;
    ASSERT_TRUE(grid.UpdateRecord(&sError)) << sError;
    EXPECT_EQ(DbText("SELECT Name FROM T"), "Cleo");
    EXPECT_EQ(DbText("SELECT Grade FROM T"), "30");
}

// A click on another record leaves the one being edited: a value the field refuses is told once,
// and the user stays in the record.
TEST_F(DaoEditTest, AClickOnAnotherRecordTellsARefusalOnce)
{
    // Inserting the row twice gives a second record, row 2, to click on.
    MakeDb({kTypesTable, kTypesRow, kTypesRow});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM T"));
    Paint();
    Store(1, 2, "300");
    // The click is a button-down and a button-up at the centre of cell (2, 2). PvPumpMessages then
    // runs any queued messages, so a warning raised late would also be counted.
    const CPoint pt = grid.CellToRect(2, 2).CenterPoint();
    grid.OnGridLButtonDown(MK_LBUTTON, pt);
    grid.OnGridLButtonUp(0, pt);
    PvPumpMessages();
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "The value \"300\" is not valid for the field \"Grade\".");
    // The refusal keeps the current cell in row 1, and the refused text stays on show.
    EXPECT_EQ(CurrentRow(), 1u);
    EXPECT_EQ(grid.EditMode(), DWORD(gxEditRecord));
    EXPECT_EQ(Text(1, 2), "300");
}

TEST_F(DaoEditTest, EditStates)
{
    MakeDb({DataTable(), FillData(3)});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    // The three records plus the append row give four rows.
    ASSERT_EQ(grid.RowCount(), 4u);  // three records and the append row
    CString sError;
    // With no edit open, UpdateRecord fails and returns this text.
    EXPECT_FALSE(grid.UpdateRecord(&sError));
    EXPECT_EQ(sError, "Error: must enter Edit or AddNew mode before updating.");

    // Storing the text the record holds ends the edit unwritten.
    Store(1, 2, "Last1");
    EXPECT_EQ(grid.EditMode(), DWORD(gxNoEdit));

    // Leaving the row writes it.
    Store(1, 2, "Doe");
    EXPECT_EQ(grid.EditMode(), DWORD(gxEditRecord));
    EXPECT_TRUE(grid.MoveCurrentCell(3));
    EXPECT_EQ(grid.EditMode(), DWORD(gxNoEdit));
    EXPECT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 1"), "Doe");

    // Esc cancels.
    Store(2, 2, "Roe");
    EXPECT_EQ(Text(2, 2), "Roe");
    // Esc drops the pending value: the cell shows the stored text again and the database is
    // untouched.
    Key(VK_ESCAPE);
    EXPECT_EQ(grid.EditMode(), DWORD(gxNoEdit));
    EXPECT_EQ(Text(2, 2), "Last2");
    EXPECT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 2"), "Last2");

    // Adding shows the new record and a new append row.
    Store(4, 1, "4");
    EXPECT_EQ(grid.EditMode(), DWORD(gxAddNewRecord));
    EXPECT_EQ(grid.RowCount(), 5u);
    Store(4, 2, "New");
    ASSERT_TRUE(grid.UpdateRecord(&sError)) << sError;
    // After the write there are four records, and the rows stay at five: the new record's row plus
    // the append row.
    EXPECT_EQ(grid.RecordCount(), 4u);
    EXPECT_EQ(grid.RowCount(), 5u);
    EXPECT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 4"), "New");
    EXPECT_EQ(Text(4, 2), "New");

    // Deleting with the append row selected does nothing.
    const CGXCellRange rows(3, 1, 5, 4);
    grid.SetSelection(&rows, GX_NOREDRAW);
    EXPECT_FALSE(grid.DeleteSelectedRecords());
    EXPECT_EQ(DbText("SELECT count(*) FROM Data"), "4");
    // Without it, the records go.
    const CGXCellRange one(2, 1, 2, 4);
    // The earlier range is cleared first, so that the selection holds row 2 alone.
    grid.ClearRangeSelection(GX_NOREDRAW);
    grid.SetSelection(&one, GX_NOREDRAW);
    EXPECT_TRUE(grid.DeleteSelectedRecords());
    EXPECT_EQ(DbText("SELECT count(*) FROM Data WHERE Id = 2"), "0");
}

TEST_F(DaoEditTest, NewRecordsTakeTheColumnDefault)
{
    // City's default is quoted with double quotes. Q's default is a single-quoted text made of one
    // double-quote character. Row 2 is the append row and already shows both defaults.
    MakeDb({"CREATE TABLE P (Id LONG, City TEXT(20) DEFAULT \"Bern\", Q TEXT(5) DEFAULT '\"')",
            "INSERT INTO P (Id) VALUES (1)"});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM P"));
    Paint();
    EXPECT_EQ(Text(2, 2), "Bern");
    EXPECT_EQ(Text(2, 3), "\"");  // a lone quote is a text, not a quoted empty one
    // Only the Id is stored, yet the written record takes City's default.
    Store(2, 1, "2");
    CString sError;
    ASSERT_TRUE(grid.UpdateRecord(&sError)) << sError;
    EXPECT_EQ(DbText("SELECT City FROM P WHERE Id = 2"), "Bern");
}

TEST_F(DaoEditTest, SortingUsesTheRecordsetsSortText)
{
    MakeDb({DataTable(), FillData(5)});
    CDaoRecordset& rs = OpenRecordset("SELECT * FROM Data");
    CGXDaoGrid& grid = MakeGrid(&rs);
    CGXSortInfoArray memo;
    memo.SetSize(1);
    memo[0].nRC = 4;
    // A sort on column 4 alone is refused, and the recordset's sort text stays empty.
    EXPECT_FALSE(grid.SortRows(CGXCellRange().SetTable(), memo));
    EXPECT_EQ(rs.m_strSort, "");
    CGXSortInfoArray keys;
    keys.SetSize(2);
    keys[0].nRC = 2;
    keys[0].sortOrder = gxSortDescending;
    keys[1].nRC = 3;
    // The keys are column 2 descending and then column 3, which keeps the default order. The sort
    // text brackets each field name and gives DESC only to the first key. Row 1 then shows Last5,
    // the greatest of Last1 to Last5.
    EXPECT_TRUE(grid.SortRows(CGXCellRange().SetTable(), keys));
    EXPECT_EQ(rs.m_strSort, "[Last Name] DESC, [First Name]");
    EXPECT_EQ(Text(1, 2), "Last5");
}

TEST_F(DaoEditTest, ABoundRecordsetStartsAtItsOwnFirstRecord)
{
    MakeDb({DataTable(), FillData(600), "CREATE TABLE Other (Name TEXT(10))", "INSERT INTO Other VALUES ('Zed')",
            "INSERT INTO Other VALUES ('Yan')"});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    // Row 251 is the record at zero-based index 250. After the new recordset is set and reloaded,
    // row 1 must show that recordset's first record and not one found from the old index.
    ASSERT_TRUE(grid.MoveToRecordRow(251));
    EXPECT_EQ(grid.CurrentRecordIndex(), 250);
    grid.SetRecordset(&OpenRecordset("SELECT * FROM Other"));
    grid.ReloadFromRecordset();
    EXPECT_EQ(Text(1, 1), "Zed");
    EXPECT_EQ(Text(2, 1), "Yan");
}

// Esc over an edit that changed nothing ends it, even with undo recording on.
TEST_F(DaoEditTest, EscapeEndsAnEditThatChangedNothing)
{
    MakeDb({DataTable(), FillData(5)});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    Paint();
    ASSERT_TRUE(grid.PlaceCurrentCell(2, 2));
    // BeginRecordEdit opens an edit on row 2 with nothing stored. After Esc, moving to row 4 must
    // raise no message box.
    ASSERT_TRUE(grid.BeginRecordEdit(2));
    Key(VK_ESCAPE);
    EXPECT_EQ(grid.EditMode(), gxNoEdit);
    EXPECT_TRUE(grid.PlaceCurrentCell(4, 2));
    EXPECT_TRUE(s_boxes.empty());
}

// Texts that are no exact literal of the field's type are converted as the user means them: a
// date's day number with its time of day, a leading number, and the words for yes and no.
TEST_F(DaoEditTest, NumbersAndWordsAreConvertedToTheFieldsType)
{
    MakeDb({kTypesTable, kTypesRow});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM T"));
    struct Case {
        const char* field;
        ROWCOL col;
        const char* stored;
        const char* readBack;
    };
    // The fraction of a Born day number is the time of day: .5 gives noon and .25 gives 6:00 AM.
    // Flag takes yes, true and on as -1, no and false as 0, any other nonzero whole number such as
    // " 2 " as -1, and texts such as "maybe" or "2x" as 0. Grade takes "9.0" as 9, although "9.7"
    // is refused in the test above.
    const Case cases[] = {
        {.field = "Born", .col = 8, .stored = "36923.5", .readBack = "2/1/2001 12:00:00 PM"},
        {.field = "Born", .col = 8, .stored = "36923.25", .readBack = "2/1/2001 6:00:00 AM"},
        {.field = "Born", .col = 8, .stored = "36923", .readBack = "2/1/2001"},
        {.field = "Flag", .col = 1, .stored = "FALSE", .readBack = "0"},
        {.field = "Flag", .col = 1, .stored = "yes", .readBack = "-1"},
        {.field = "Flag", .col = 1, .stored = "No", .readBack = "0"},
        {.field = "Flag", .col = 1, .stored = "-1", .readBack = "-1"},
        {.field = "Flag", .col = 1, .stored = "0", .readBack = "0"},
        {.field = "Flag", .col = 1, .stored = "true", .readBack = "-1"},
        {.field = "Flag", .col = 1, .stored = "maybe", .readBack = "0"},
        // Blanks around a number or a word are no part of it.
        {.field = "Flag", .col = 1, .stored = " yes", .readBack = "-1"},
        {.field = "Flag", .col = 1, .stored = " 0 ", .readBack = "0"},
        {.field = "Flag", .col = 1, .stored = "on\t", .readBack = "-1"},
        {.field = "Flag", .col = 1, .stored = "2x", .readBack = "0"},
        {.field = "Flag", .col = 1, .stored = " 2 ", .readBack = "-1"},
        {.field = "Big", .col = 4, .stored = " 12 ", .readBack = "12"},
        {.field = "Big", .col = 4, .stored = "1e3", .readBack = "1000"},
        {.field = "Small", .col = 3, .stored = "-7", .readBack = "-7"},
        {.field = "Grade", .col = 2, .stored = "9.0", .readBack = "9"},
        {.field = "Amount", .col = 7, .stored = " .5 ", .readBack = "0.5"},
        {.field = "Born", .col = 8, .stored = " 36924 ", .readBack = "2/2/2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.stored);
        // Checks that the hand-written column number still names the field being tested.
        ASSERT_EQ(m_grid->StoredCellValueText(0, c.col), c.field);
        Store(1, c.col, c.stored);
        CString sError;
        EXPECT_TRUE(grid.UpdateRecord(&sError)) << sError;
        EXPECT_EQ(DbText(std::string("SELECT [") + c.field + "] FROM T"), c.readBack);
    }
    // None of these conversions raised a message box.
    EXPECT_TRUE(s_boxes.empty());
}

// Object cells name only the objects a record holds: a null or empty field shows nothing.
TEST_F(DaoEditTest, EmptyObjectFieldsShowNoBinaryText)
{
    // Record 1 holds two bytes, record 2 holds NULL and record 3 holds an empty binary value; only
    // the first should be named as an object.
    MakeDb({"CREATE TABLE O (Id LONG, Obj LONGBINARY)", "INSERT INTO O VALUES (1, x'0102'), (2, NULL), (3, x'')"});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM O ORDER BY Id"));
    Param().m_bPlainBinaryCells = FALSE;
    ASSERT_TRUE(grid.PlaceCurrentCell(1, 1));
    for (const auto& [row, shown] : {std::pair<ROWCOL, const char*>{1, "Binary"}, {2, ""}, {3, ""}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Text(row, 2), shown);
    }
}

// Deleted records cannot come back: Ctrl+Z after a delete takes nothing back, and least of all an
// earlier change into the record that now stands in its row.
TEST_F(DaoEditTest, UndoAfterADeleteWritesIntoNoOtherRecord)
{
    MakeDb({DataTable(), FillData(5)});
    CGXDaoGrid& grid = MakeGrid(&OpenRecordset("SELECT * FROM Data"));
    Paint();
    // Storing into row 3 and then moving to row 4 writes "Zed" into record 3 before the delete.
    Store(3, 2, "Zed");
    ASSERT_TRUE(grid.PlaceCurrentCell(4, 2));
    ASSERT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 3"), "Zed");
    CDWordArray firsts, lasts;
    // The first and last rows of a single range, row 2 to row 2, delete record 2, so that record 3
    // now stands in row 2.
    firsts.Add(2);
    lasts.Add(2);
    ASSERT_TRUE(grid.DeleteRecords(firsts, lasts));
    grid.Undo();
    ASSERT_TRUE(grid.PlaceCurrentCell(1, 2));
    // Undo restored nothing: four records remain, record 3 keeps "Zed" and record 4 is unchanged.
    EXPECT_EQ(DbText("SELECT COUNT(*) FROM Data"), "4");
    EXPECT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 3"), "Zed");
    EXPECT_EQ(DbText("SELECT [Last Name] FROM Data WHERE Id = 4"), "Last4");
}

}  // namespace

/*
 * Checks that the DAO layer runs Jet-style SQL, describes and creates table definitions, and
 * converts every field type to and from variants, all against files built by the fixture's MakeDb.
 * StatementsTest builds one three-table database in SetUp and opens it in m_db, so each of its
 * tests starts from the same four Data rows. TypesTest builds its own file in each test. The
 * Column helper turns a recordset into one string that the statement cases compare against their
 * expected rows.
 */
#include "dao_fixture.h"

#include <limits>

namespace {

// Every row's values of one field, joined by "|".
std::string Column(CDaoRecordset& rs, const char* field)
{
    std::string out;
    // An empty result gives the empty string; otherwise MoveFirst rewinds, so a recordset that has
    // already moved is still read from its first row.
    if (rs.IsEOF()) return out;
    rs.MoveFirst();
    while (!rs.IsEOF()) {
        // NULL is written as "null" so that a left join's missing side can be told apart from
        // empty text; any other value is converted to text, so a LONG column holding 2 and 3 gives
        // "2|3|".
        COleVariant v = rs.GetFieldValue(field);
        if (v.vt == VT_NULL)
            out += "null";
        else {
            v.ChangeType(VT_BSTR);
            out += v.bstrVal;
        }
        out += "|";
        rs.MoveNext();
    }
    return out;
}

}  // namespace

// Every test here works on the same database, created fresh in SetUp and held open in m_db.
class StatementsTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // The [_ILast Name] values rank Smith, smythe, Adams and Baker9 as 4, 5, 2 and 3, and
        // [Order] ranks them 3, 1, 2 and 4. Phones covers keys 1 and 3 and Cities covers keys 1
        // and 2, so left joins leave nulls on the other rows. Cities reuses the index name
        // _IPhone, so index names must resolve per table.
        const std::string path = MakeDb(
            "dir.mdb",
            {"CREATE TABLE Data ([_IKEY] LONG, [Last Name] TEXT(50), [_ILast Name] LONG, [First Name] TEXT(50), "
             "[Order] LONG)",
             "CREATE INDEX [_ILast Name] ON Data ([_ILast Name])", "INSERT INTO Data VALUES (1, 'Smith', 4, 'Ann', 3)",
             "INSERT INTO Data VALUES (2, 'smythe', 5, 'Bob', 1)", "INSERT INTO Data VALUES (3, 'Adams', 2, 'Cy', 2)",
             "INSERT INTO Data VALUES (4, 'Baker9', 3, 'Di', 4)",
             "CREATE TABLE Phones ([_IKEY] LONG, Phone TEXT(20), [_IPhone] LONG)",
             "CREATE INDEX [_IPhone] ON Phones ([_IPhone])",  // the same index name in two tables
             "INSERT INTO Phones VALUES (1, '555-1', 2)", "INSERT INTO Phones VALUES (3, '555-3', 3)",
             "CREATE TABLE Cities ([_IKEY] LONG, City TEXT(20), [_ICity] LONG)",
             "CREATE INDEX [_IPhone] ON Cities ([_ICity])", "INSERT INTO Cities VALUES (1, 'Bonn', 2)",
             "INSERT INTO Cities VALUES (2, 'Kiel', 0)"});
        // Opened exclusive and writable, with the test key, because the UPDATE at the end writes
        // to the file.
        m_db.Open(path.c_str(), TRUE, FALSE, kTestKey);
    }
    CDaoDatabase m_db;
};

TEST_F(StatementsTest, JetStatementsReturnTheirRows)
{
    // Comparisons and LIKE ignore case, so 'sm*' finds both Smith and smythe. # matches one digit,
    // which only Baker9 ends with, and [a-b] and [!a-b] keep or exclude a leading letter range.
    struct Case {
        const char* sql;
        const char* field;
        const char* rows;
    };
    // In the first join, the rank ranges keep Adams (2), Baker9 (3) and Smith (4); the condition
    // on [PHONES].[_IPhone] then drops Baker9, whose phone side is null, and ordering by rank puts
    // Adams's 555-3 before Smith's 555-1. In the Cities join, Kiel's 0 lies inside BETWEEN 0, so
    // both cities come back. Qualified names such as Phones._IKEY pick one of the two same-named
    // join columns.
    const Case cases[] = {
        {"SELECT [Last Name] FROM Data WHERE [_IKEY] = 2", "Last Name", "smythe|"},
        {"SELECT * FROM Data ORDER BY [Order]", "_IKEY", "2|3|1|4|"},
        {"SELECT [Order] FROM [Data] WHERE [Order] > 2 ORDER BY [Order] DESC", "Order", "4|3|"},
        {"SELECT * FROM Data WHERE [Last Name] = \"Adams\"", "First Name", "Cy|"},
        {"SELECT * FROM Data WHERE [Last Name] LIKE 'sm*' ORDER BY [_IKEY]", "_IKEY", "1|2|"},
        {"SELECT * FROM Data WHERE [Last Name] LIKE \"S?ITH\"", "_IKEY", "1|"},
        {"SELECT * FROM Data WHERE [Last Name] LIKE '*#'", "_IKEY", "4|"},
        {"SELECT * FROM Data WHERE [Last Name] LIKE '[a-b]*' ORDER BY [_IKEY]", "_IKEY", "3|4|"},
        {"SELECT * FROM Data WHERE [Last Name] LIKE '[!a-b]*' ORDER BY [_IKEY]", "_IKEY", "1|2|"},
        {"SELECT * FROM Data WHERE Data.[_ILast Name] BETWEEN 3 AND 4 ORDER BY Data.[_ILast Name]", "Last Name",
         "Baker9|Smith|"},
        {"SELECT DATA.* , [PHONES].[Phone] , [PHONES].[_IPhone] FROM (DATA  ) LEFT JOIN [PHONES] ON DATA.[_IKEY] = "
         "[PHONES].[_IKEY] WHERE ([DATA].[_ILast Name] BETWEEN 2 AND 3 OR [DATA].[_ILast Name] BETWEEN 4 AND 4) AND "
         "([PHONES].[_IPhone] BETWEEN 2 AND 9999999) ORDER BY Data.[_ILast Name], Data.[_IKEY]",
         "Phone", "555-3|555-1|"},
        {"SELECT DATA.* , [CITIES].[City] FROM ((DATA ) LEFT JOIN [PHONES] ON DATA.[_IKEY] = [PHONES].[_IKEY] ) LEFT "
         "JOIN "
         "[CITIES] ON DATA.[_IKEY] = [CITIES].[_IKEY] WHERE ([CITIES].[_ICity] BETWEEN 0 AND 9999999) ORDER BY "
         "DATA.[_IKEY]",
         "City", "Bonn|Kiel|"},
        {"SELECT * FROM Data LEFT JOIN Phones ON Data.[_IKEY] = Phones.[_IKEY] ORDER BY Data.[_IKEY]", "Phones._IKEY",
         "1|null|3|null|"},
        {"SELECT * FROM Data LEFT JOIN Phones ON Data.[_IKEY] = Phones.[_IKEY] ORDER BY Data.[_IKEY]", "Data._IKEY",
         "1|2|3|4|"},
        {"SELECT [Last Name] & ', ' & [First Name] AS Full FROM Data WHERE [_IKEY] = 3", "Full", "Adams, Cy|"},
        {"SELECT * FROM Data WHERE [Last Name] = 'SMITH' OR [Last Name] = 'Smythe' ORDER BY [Last Name]", "_IKEY",
         "1|2|"},
    };
    // Each case catches its own exception, so one failing statement is reported with the engine's
    // description and the remaining cases still run.
    for (const Case& c : cases) {
        CDaoRecordset rs(&m_db);
        try {
            rs.Open(dbOpenDynaset, c.sql);
            EXPECT_EQ(Column(rs, c.field), c.rows) << c.sql;
        } catch (CDaoException& e) {
            ADD_FAILURE() << c.sql << ": " << e.m_pErrorInfo->m_strDescription.GetString();
        }
    }
    // Keys 2 and 3 match, so two records are affected; with dbFailOnError a failed update raises
    // an error instead of being skipped.
    m_db.Execute("UPDATE Data SET [First Name] = \"Zed\" WHERE [_IKEY] BETWEEN 2 AND 3", dbFailOnError);
    EXPECT_EQ(m_db.GetRecordsAffected(), 2);
    CDaoRecordset rs(&m_db);
    // A fresh snapshot confirms that the change reached the table, not only the affected count.
    rs.Open(dbOpenSnapshot, "SELECT * FROM Data WHERE [First Name] = 'Zed' ORDER BY [_IKEY]");
    EXPECT_EQ(Column(rs, "_IKEY"), "2|3|");
}

TEST_F(StatementsTest, TableDefinitionsDescribeFieldsAndIndexes)
{
    CDaoTableDef td(&m_db);
    // Table lookup ignores case, so "data" opens the table, and GetName returns the stored
    // spelling "Data".
    td.Open("data");
    EXPECT_EQ(td.GetName(), "Data");
    EXPECT_EQ(td.GetRecordCount(), 4);
    EXPECT_EQ(td.GetFieldCount(), 5);
    CDaoFieldInfo fi;
    td.GetFieldInfo("Last Name", fi, AFX_DAO_ALL_INFO);
    EXPECT_EQ(fi.m_nType, dbText);
    EXPECT_EQ(fi.m_lSize, 50);
    // Field names also match regardless of case.
    EXPECT_TRUE(td.FieldExists("_ilast name"));
    EXPECT_FALSE(td.FieldExists("_ISortOrder"));
    // An unknown field throws; DaoErrorOf turns the exception into its error number.
    EXPECT_EQ(DaoErrorOf([&] { td.GetFieldInfo("Nope", fi); }), 3265);
    // Data has only the index made in SetUp; the [_IPhone] index created on Cities does not appear
    // here.
    ASSERT_EQ(td.GetIndexCount(), 1);
    CDaoIndexInfo ii;
    td.GetIndexInfo(0, ii);
    EXPECT_EQ(ii.m_strName, "_ILast Name");
    ASSERT_EQ(ii.m_nFields, 1);
    EXPECT_EQ(ii.m_pFieldInfos[0].m_strName, "_ILast Name");

    // new tables, fields and indexes through the definition
    CDaoTableDef nt(&m_db);
    // The definition collects its fields and index first; Append then adds the table to the
    // database.
    nt.Create("Lookup");
    nt.CreateField("Display", dbText, 40);
    CDaoFieldInfo sort;
    sort.m_strName = "_ISortOrder";
    sort.m_nType = dbLong;
    sort.m_strDefaultValue = "7";
    nt.CreateField(sort);
    CDaoIndexFieldInfo col;
    col.m_strName = "Display";
    CDaoIndexInfo idx;
    idx.m_strName = "Default";
    // idx points at the single col on the stack, so m_nFields must stay 1 to match.
    idx.m_pFieldInfos = &col;
    idx.m_nFields = 1;
    nt.CreateIndex(idx);
    nt.Append();
    EXPECT_TRUE(nt.IsOpen());
    // After Append the definition stays open, and a field added now brings the count to three.
    nt.CreateField("Actual", dbMemo, 0);
    EXPECT_EQ(nt.GetFieldCount(), 3);
    nt.GetFieldInfo("_ISortOrder", fi, AFX_DAO_ALL_INFO);
    EXPECT_EQ(fi.m_strDefaultValue, "7");
    CDaoIndexInfo got;
    // Index lookup by name ignores case, like field lookup.
    nt.GetIndexInfo("default", got);
    EXPECT_EQ(got.m_strName, "Default");
    // The four tables are Data, Phones, Cities and Lookup; deleting Lookup brings the count back
    // to three.
    EXPECT_EQ(m_db.GetTableDefCount(), 4);
    m_db.DeleteTableDef("Lookup");
    EXPECT_EQ(m_db.GetTableDefCount(), 3);
}

class TypesTest : public DaoTest {};

// Amounts past the currency's range, as only a damaged or foreign file holds, stop at the nearer
// bound; they used to overflow while being scaled to ten-thousandths.
TEST_F(TypesTest, CurrencyPastItsRangeStopsAtTheBound)
{
    // Rows 1 to 4 scaled by 10,000 lie far outside 64 bits, so each ends at the bound of its sign.
    // 12.5 and 7 are stored exactly, as 125000 and 70000 ten-thousandths.
    const std::string path =
        MakeDb("cy.mdb",
               {"CREATE TABLE T (n LONG, c CURRENCY)", "INSERT INTO T VALUES (1, 9223372036854775807)",
                "INSERT INTO T VALUES (2, -9223372036854775807)", "INSERT INTO T VALUES (3, 1E300)",
                "INSERT INTO T VALUES (4, -1E300)", "INSERT INTO T VALUES (5, 12.5)", "INSERT INTO T VALUES (6, 7)"});
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    CDaoRecordset rs(&db);
    // ORDER BY n keeps the rows in the order of the expected list.
    rs.Open(dbOpenDynaset, "SELECT c FROM T ORDER BY n");
    const int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    for (const int64_t expected : {kMax, kMin, kMax, kMin, int64_t(125000), int64_t(70000)}) {
        ASSERT_FALSE(rs.IsEOF());
        const COleVariant v = rs.GetFieldValue("c");
        ASSERT_EQ(v.vt, VT_CY);
        EXPECT_EQ(v.cyVal.int64, expected);
        rs.MoveNext();
    }
}

TEST_F(TypesTest, EveryFieldTypeToAndFromVariants)
{
    const std::string path =
        MakeDb("types.mdb", {"CREATE TABLE T (b BOOLEAN, y BYTE, i SHORT, l LONG, c CURRENCY, s SINGLE, d DOUBLE, "
                             "t DATETIME, x TEXT(5), bin LONGBINARY, m MEMO, g GUID, e)"});
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, "SELECT * FROM T");
    const BYTE blob[] = {0, 1, 2, 255};
    // COleCurrency(12, 3400) is 12.34, that is 123400 ten-thousandths.
    COleCurrency cy(12, 3400);
    // Each case holds the type and size GetFieldInfo must report, the variant written, and the
    // variant type read back; long binary and memo report size 0.
    struct Case {
        const char* field;
        short type;
        long size;
        COleVariant in;
        VARTYPE vt;
    };
    const Case cases[] = {
        {"b", dbBoolean, 1, COleVariant(short(-1), VT_BOOL), VT_BOOL},
        {"y", dbByte, 1, COleVariant(BYTE(200)), VT_UI1},
        {"i", dbInteger, 2, COleVariant(short(-1234)), VT_I2},
        {"l", dbLong, 4, COleVariant(123456789L), VT_I4},
        {"c", dbCurrency, 8, COleVariant(cy), VT_CY},
        {"s", dbSingle, 4, COleVariant(1.5f), VT_R4},
        {"d", dbDouble, 8, COleVariant(2.25), VT_R8},
        {"t", dbDate, 8, COleVariant(36906.75, VT_DATE), VT_DATE},
        {"x", dbText, 5, COleVariant("héllo"), VT_BSTR},
        {"bin", dbLongBinary, 0, COleVariant(blob, sizeof blob), VT_ARRAY | VT_UI1},
        {"m", dbMemo, 0, COleVariant(CString(std::string(5000, 'm'))), VT_BSTR},
        {"g", dbGUID, 16, COleVariant("{00000000-0000-0000-0000-000000000001}"), VT_BSTR},
    };
    // The first added row holds every case's value, and the second holds only nulls.
    rs.AddNew();
    for (const Case& c : cases) rs.SetFieldValue(c.field, c.in);
    rs.Update();
    rs.AddNew();
    for (const Case& c : cases) rs.SetFieldValueNull(c.field);
    rs.Update();
    // After Requery the first row is the one with values; the MoveNext below then reaches the row
    // of nulls.
    rs.Requery();
    for (const Case& c : cases) {
        CDaoFieldInfo fi;
        rs.GetFieldInfo(c.field, fi);
        EXPECT_EQ(fi.m_nType, c.type) << c.field;
        EXPECT_EQ(fi.m_lSize, c.size) << c.field;
        const COleVariant out = rs.GetFieldValue(c.field);
        EXPECT_EQ(out.vt, c.vt) << c.field;
        // Whole-variant equality checks that each value survives the round trip, including the
        // GUID text and the 5000-character memo.
        EXPECT_TRUE(out == c.in) << c.field;
    }
    rs.MoveNext();
    for (const Case& c : cases) EXPECT_EQ(rs.GetFieldValue(c.field).vt, VT_NULL) << c.field;

    // conversions the way Jet makes them, and refusals
    rs.Edit();
    rs.SetFieldValue("l", "42");
    rs.SetFieldValue("b", "True");
    rs.SetFieldValue("x", "12345");
    // Six characters exceed TEXT(5), "forty" is not a number, and 300 lies outside a byte's 0 to
    // 255, so each write is refused.
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("x", "123456"); }), 3163);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("l", "forty"); }), 3421);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("y", COleVariant(300L)); }), 3421);
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue("l").lVal, 42);
    // The text "True" was converted to the boolean VARIANT_TRUE.
    EXPECT_EQ(rs.GetFieldValue("b").boolVal, VARIANT_TRUE);
    // an untyped column takes the type of its value
    CDaoRecordset ex(&db);
    // Expression columns have no declared type, so each reports the type of its value; count(*)
    // counts the two rows added above.
    ex.Open(dbOpenSnapshot, "SELECT count(*) AS n, 1.5 AS r, 'a' AS s FROM T");
    CDaoFieldInfo fi;
    ex.GetFieldInfo("n", fi);
    EXPECT_EQ(fi.m_nType, dbLong);
    // Looked up by position: column 1 is r.
    ex.GetFieldInfo(1, fi);
    EXPECT_EQ(fi.m_nType, dbDouble);
    ex.GetFieldInfo("s", fi);
    EXPECT_EQ(fi.m_nType, dbText);
    EXPECT_EQ(ex.GetFieldValue("n").lVal, 2);
}

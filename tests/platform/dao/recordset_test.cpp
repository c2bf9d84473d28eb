#include "dao_fixture.h"
#include "platform/dao/daoengine.h"

#include <sqlite3.h>

#include <malloc.h>

namespace {

CString Str(const COleVariant& v)
{
    if (v.vt == VT_NULL) return "<null>";
    COleVariant c(v);
    c.ChangeType(VT_BSTR);
    return CString(c.bstrVal);
}

long Num(const COleVariant& v)
{
    COleVariant c(v);
    c.ChangeType(VT_I4);
    return c.lVal;
}

}  // namespace

class RecordsetTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_path =
            MakeDb("rs.mdb",
                   {"CREATE TABLE Numbers (n LONG, label TEXT(20))",
                    "INSERT INTO Numbers (n, label) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                    "WHERE x < 1200) "
                    "SELECT x, 'row ' || x FROM c",
                    "CREATE TABLE Tree ([Key] TEXT(50), [Order] LONG, Parent TEXT(50), [Text] TEXT(255), Image LONG, "
                    "[Selected Image] LONG, Type TEXT(20), Link MEMO, Expanded LONG)",
                    "CREATE INDEX [Order] ON Tree ([Order])",
                    "INSERT INTO Tree VALUES ('Favorites', 20, '', 'Favorites', 1, 1, '', '', 0)",
                    "INSERT INTO Tree VALUES ('Views', 10, '', 'Directory Views', 0, 0, '', '', 1)",
                    "INSERT INTO Tree VALUES ('Smith', 30, 'Favorites', 'John Smith', 0, 0, 'Details', '7', 0)"});
        m_db.Open(m_path.c_str(), FALSE, FALSE, kTestKey);
    }
    std::string m_path;
    CDaoDatabase m_db;
};

TEST_F(RecordsetTest, DynasetCountsRecordsAccessedUntilTheEnd)
{
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Numbers ORDER BY n");
    EXPECT_EQ(rs.GetRecordCount(), 1);
    rs.Move(499);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 500);
    EXPECT_EQ(rs.GetRecordCount(), 500);
    EXPECT_EQ(rs.GetAbsolutePosition(), 499);
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), 1200);
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 1200);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveNext(); }), 3021);
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue(0); }), 3021);
    rs.MovePrev();
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 1200);
    rs.MoveFirst();
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_FALSE(rs.IsEOF());
    rs.MoveNext();
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 1);
    // a move from BOF or EOF back into the records
    rs.MovePrev();
    rs.Move(3);
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 3);
    rs.MoveLast();
    rs.MoveNext();
    rs.Move(-2);
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 1199);
    rs.MoveFirst();
    rs.MovePrev();
    EXPECT_EQ(DaoErrorOf([&] { rs.Move(-1); }), 3021);
    rs.SetAbsolutePosition(41);
    EXPECT_EQ(Str(rs.GetFieldValue("label")), "row 42");
    EXPECT_EQ(DaoErrorOf([&] { rs.SetAbsolutePosition(1200); }), 3001);
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue("nope"); }), 3265);

    // the sort applies at Open and Requery
    rs.m_strSort = "n DESC";
    rs.m_strFilter = "n <= 10";
    rs.Requery();
    EXPECT_EQ(rs.GetSQL(), "SELECT * FROM Numbers WHERE n <= 10 ORDER BY n DESC");
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 10);
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), 10);

    CDaoRecordset empty(&m_db);
    empty.Open(dbOpenSnapshot, "SELECT * FROM Numbers WHERE n > 5000");
    EXPECT_TRUE(empty.IsBOF());
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_EQ(empty.GetRecordCount(), 0);
    EXPECT_EQ(DaoErrorOf([&] { empty.MoveFirst(); }), 3021);
    EXPECT_EQ(DaoErrorOf([&] { empty.MoveLast(); }), 3021);
}

TEST_F(RecordsetTest, BookmarksSurviveRequeryAndRefuseDeletedRows)
{
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Numbers ORDER BY n DESC");
    rs.Move(10);
    const COleVariant bm = rs.GetBookmark();
    rs.Move(25);
    const COleVariant bm2 = rs.GetBookmark();
    rs.Requery();
    rs.SetBookmark(bm);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 1190);
    EXPECT_EQ(rs.GetAbsolutePosition(), 10);
    // deleted elsewhere: the cached row is seen to be gone
    m_db.Execute("DELETE FROM Numbers WHERE n = 1165");
    EXPECT_EQ(DaoErrorOf([&] { rs.SetBookmark(bm2); }), 3167);
    rs.Requery();
    EXPECT_EQ(DaoErrorOf([&] { rs.SetBookmark(bm2); }), 3159);
    rs.SetBookmark(bm);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 1190);
    // deleted through the recordset
    rs.Delete();
    EXPECT_TRUE(rs.IsDeleted());
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue(0); }), 3167);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetBookmark(bm); }), 3159);
    rs.MoveNext();
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 1189);

    // a join carries no rowid: its bookmarks are positions
    CDaoRecordset join(&m_db);
    join.Open(dbOpenSnapshot, "SELECT a.n, b.n FROM Numbers AS a LEFT JOIN Numbers AS b ON a.n = b.n + 1 ORDER BY a.n");
    join.Move(3);
    const COleVariant pos = join.GetBookmark();
    join.MoveLast();
    join.SetBookmark(pos);
    EXPECT_EQ(join.GetAbsolutePosition(), 3);
    EXPECT_EQ(DaoErrorOf([&] { join.SetBookmark(bm); }), 3159);
    EXPECT_FALSE(join.CanUpdate());
}

TEST_F(RecordsetTest, TableRecordsetFollowsItsIndexAndSeeks)
{
    CDaoTableDef td(&m_db);
    td.Open("Tree");
    CDaoRecordset rs(&m_db);
    rs.Open(&td);
    EXPECT_EQ(rs.GetType(), dbOpenTable);
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Favorites");  // table order
    EXPECT_EQ(DaoErrorOf([&] { rs.SetCurrentIndex("Nope"); }), 3800);
    COleVariant key(20L);
    EXPECT_EQ(DaoErrorOf([&] { rs.Seek("=", &key); }), 3019);
    rs.SetCurrentIndex("Order");
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Views");
    rs.Move(2);
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Smith");
    struct Case {
        const char* cmp;
        long key;
        const char* found;  // null: no match
    };
    const Case cases[] = {{"=", 20, "Favorites"}, {"=", 25, nullptr},      {">=", 11, "Favorites"}, {">", 20, "Smith"},
                          {"<", 20, "Views"},     {"<=", 20, "Favorites"}, {"<", 10, nullptr},      {">", 30, nullptr}};
    for (const Case& c : cases) {
        rs.MoveFirst();
        COleVariant k(c.key);
        EXPECT_EQ(rs.Seek(c.cmp, &k), c.found != nullptr) << c.cmp << c.key;
        if (c.found)
            EXPECT_EQ(Str(rs.GetFieldValue("Key")), c.found) << c.cmp << c.key;
        else
            EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Views") << "a failed Seek keeps the current record";
    }
    // the table recordset sees a change made elsewhere
    m_db.Execute("UPDATE Tree SET [Order] = 5 WHERE [Key] = 'Smith'");
    rs.MoveFirst();
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Smith");
    EXPECT_EQ(DaoErrorOf([&] { CDaoRecordset(&m_db).Open(dbOpenTable, "Nowhere"); }), 3078);
    CDaoTableDef missing(&m_db);
    EXPECT_EQ(DaoErrorOf([&] { missing.Open("Nowhere"); }), 3265);
}

// A sought record is read where the index finds it; moves, positions, edits and deletes
// start from its place in the order all the same.
TEST_F(RecordsetTest, SoughtRecordTakesItsPlaceWhenAsked)
{
    CDaoTableDef td(&m_db);
    td.Open("Tree");
    CDaoRecordset rs(&m_db);
    rs.Open(&td);
    rs.SetCurrentIndex("Order");
    COleVariant k20(20L), k30(30L), k10(10L);
    ASSERT_TRUE(rs.Seek("=", &k20));
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Favorites");
    EXPECT_EQ(rs.GetAbsolutePosition(), 1);
    ASSERT_TRUE(rs.Seek(">", &k20));
    rs.MovePrev();
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Favorites");
    ASSERT_TRUE(rs.Seek("=", &k10));
    rs.MoveNext();
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Favorites");
    ASSERT_TRUE(rs.Seek("=", &k30));
    rs.Move(-2);
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Views");
    // A bookmark of a sought record leads back to it.
    ASSERT_TRUE(rs.Seek("=", &k20));
    const COleVariant mark = rs.GetBookmark();
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Favorites");
    // Edits and deletes reach the sought record, and the next move starts from its place.
    ASSERT_TRUE(rs.Seek("=", &k30));
    rs.Edit();
    rs.SetFieldValue("Text", "Jon Smith");
    rs.Update();
    EXPECT_EQ(Str(rs.GetFieldValue("Text")), "Jon Smith");
    ASSERT_TRUE(rs.Seek("=", &k20));
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "Smith");
    EXPECT_EQ(rs.GetAbsolutePosition(), 1);
}

TEST_F(RecordsetTest, ChangesInsideAndOutsideTransactions)
{
    CDaoWorkspace* ws = m_db.m_pWorkspace;
    ASSERT_NE(ws, nullptr);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Tree ORDER BY [Order]");
    ASSERT_TRUE(rs.CanUpdate());
    auto add = [&](const char* key, long order) {
        rs.AddNew();
        rs.SetFieldValue("Key", key);
        rs.SetFieldValue("Order", COleVariant(order));
        rs.Update();
    };
    auto count = [&] {
        CDaoTableDef td(&m_db);
        td.Open("Tree");
        return td.GetRecordCount();
    };
    add("A", 40);
    EXPECT_EQ(count(), 4);
    rs.SetBookmark(rs.GetLastModifiedBookmark());
    EXPECT_EQ(Str(rs.GetFieldValue("Key")), "A");
    EXPECT_EQ(rs.GetFieldValue("Parent").vt, VT_NULL);

    ws->BeginTrans();
    add("B", 50);
    rs.MoveFirst();
    rs.Edit();
    rs.SetFieldValue("Text", "Renamed");
    rs.Update();
    EXPECT_EQ(count(), 5);
    ws->Rollback();
    EXPECT_EQ(count(), 4);
    rs.Requery();
    EXPECT_EQ(Str(rs.GetFieldValue("Text")), "Directory Views");

    ws->BeginTrans();
    rs.MoveFirst();
    rs.Delete();
    add("C", 60);
    ws->CommitTrans();
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(DaoErrorOf([&] { ws->CommitTrans(); }), 3034);

    // nested: the inner commit is undone by the outer rollback
    ws->BeginTrans();
    add("D", 70);
    ws->BeginTrans();
    add("E", 80);
    ws->CommitTrans();
    EXPECT_EQ(count(), 6);
    ws->Rollback();
    EXPECT_EQ(count(), 4);
    ws->BeginTrans();
    add("F", 90);
    ws->BeginTrans();
    add("G", 100);
    ws->Rollback();
    ws->CommitTrans();
    EXPECT_EQ(count(), 5);
    m_db.Execute("DELETE FROM Tree WHERE [Key] = 'F'");

    rs.Requery();
    rs.MoveFirst();
    rs.Delete();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), 3020);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("Key", "x"); }), 3020);
    rs.MoveNext();
    rs.Edit();
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetEditMode(), dbEditNone);

    CDaoRecordset snap(&m_db);
    snap.Open(dbOpenSnapshot, "SELECT * FROM Tree");
    EXPECT_FALSE(snap.CanUpdate());
    EXPECT_EQ(DaoErrorOf([&] { snap.Edit(); }), 3027);
}

TEST_F(RecordsetTest, FindWalksCriteria)
{
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Numbers ORDER BY n");
    EXPECT_TRUE(rs.FindFirst("[n] = 300"));
    EXPECT_EQ(rs.GetAbsolutePosition(), 299);
    EXPECT_EQ(rs.GetRecordCount(), 300);
    EXPECT_TRUE(rs.FindNext("n > 1000 AND label LIKE '*5'"));
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 1005);
    EXPECT_TRUE(rs.FindPrev("[Numbers].[n] < 3"));
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 2);
    EXPECT_TRUE(rs.FindLast("label = \"row 7\" OR n = 8"));
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 8);
    EXPECT_FALSE(rs.FindFirst("n = -1"));
    EXPECT_EQ(Num(rs.GetFieldValue(0)), 8);
    EXPECT_EQ(DaoErrorOf([&] { rs.FindFirst("[nope] = 1"); }), 3070);
    EXPECT_EQ(DaoErrorOf([&] { rs.FindFirst("n = "); }), 3075);

    // a snapshot, and a field made by an expression, are searched row by row
    CDaoRecordset snap(&m_db);
    snap.Open(dbOpenSnapshot, "SELECT n, n * 2 AS twice FROM Numbers WHERE n > 100 ORDER BY n DESC");
    EXPECT_TRUE(snap.FindFirst("twice = 1000"));
    EXPECT_EQ(Num(snap.GetFieldValue("n")), 500);
    EXPECT_TRUE(snap.FindNext("twice < 300 AND n Mod 2 = 1"));
    EXPECT_EQ(Num(snap.GetFieldValue("n")), 149);
    EXPECT_FALSE(snap.FindNext("n = 500"));
    CDaoRecordset dyn(&m_db);
    dyn.Open(dbOpenDynaset, "SELECT label, n FROM Numbers WHERE n < 4 ORDER BY 2 DESC");
    EXPECT_EQ(Num(dyn.GetFieldValue("n")), 3);
    dyn.Open(dbOpenDynaset, "SELECT n, n * 2 AS twice FROM Numbers ORDER BY n");
    EXPECT_TRUE(dyn.FindLast("twice < 7"));
    EXPECT_EQ(Num(dyn.GetFieldValue("n")), 3);
}

TEST_F(RecordsetTest, FavoritesStatementReturnsItsRows)
{
    m_db.Execute("INSERT INTO Tree VALUES ('Jones', 25, 'Favorites', 'Ann Jones', 0, 0, 'Details', '9', 0)");
    for (int type : {dbOpenDynaset, dbOpenSnapshot}) {
        CDaoRecordset rs(&m_db);
        rs.Open(type, "Select * from Tree Where Parent='Favorites' order by Tree.Order");
        std::string keys;
        for (; !rs.IsEOF(); rs.MoveNext()) keys += Str(rs.GetFieldValue("Key")).GetString() + std::string("|");
        EXPECT_EQ(keys, "Jones|Smith|");
    }
}

TEST_F(RecordsetTest, TextComparesWithoutCaseForEveryLetterAlike)
{
    m_db.Execute("CREATE TABLE People (id LONG, name TEXT(50))");
    const char* names[] = {"Mum", "Müller", "Muller", "Ecker", "Ébert", "Eber"};
    for (int i = 0; i < 6; ++i)
        m_db.Execute(("INSERT INTO People VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "')").c_str());
    // every way of reaching the rows: a keyset over one table, a snapshot, a join
    const char* queries[] = {
        "SELECT * FROM People ORDER BY id",
        "SELECT id, name FROM People WHERE id > 0 ORDER BY id",
        ("SELECT People.id, People.name, Numbers.label FROM People INNER JOIN Numbers ON People.id = Numbers.n "
         "ORDER BY People.id"),
    };
    for (const char* q : queries) {
        for (int type : {dbOpenDynaset, dbOpenSnapshot}) {
            CDaoRecordset rs(&m_db);
            rs.Open(type, q);
            SCOPED_TRACE(q);
            EXPECT_TRUE(rs.FindFirst("name = 'MÜLLER'"));
            EXPECT_EQ(Num(rs.GetFieldValue("id")), 2);
            EXPECT_TRUE(rs.FindNext("name = 'MÜLLER'"));  // accents are ignored as case is
            EXPECT_EQ(Num(rs.GetFieldValue("id")), 3);
            EXPECT_TRUE(rs.FindFirst("name = 'éBERT' AND name LIKE 'ÉB*'"));
            EXPECT_EQ(Num(rs.GetFieldValue("id")), 5);
            EXPECT_FALSE(rs.FindFirst("name > 'MULLER' AND name < 'MUM'"));
            EXPECT_TRUE(rs.FindFirst("name >= 'MULLER' AND name < 'MUM'"));
            EXPECT_EQ(Num(rs.GetFieldValue("id")), 2);
        }
    }
    // the statement's own comparisons and its order follow the same rule
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, "SELECT * FROM People WHERE name = 'muller' OR name = 'EBERTZ' ORDER BY name, id");
    std::string found;
    for (; !rs.IsEOF(); rs.MoveNext()) found += Str(rs.GetFieldValue("name")).GetString() + std::string("|");
    EXPECT_EQ(found, "Müller|Muller|");
    rs.Open(dbOpenSnapshot, "SELECT * FROM People ORDER BY name, id");
    std::string order;
    for (; !rs.IsEOF(); rs.MoveNext()) order += Str(rs.GetFieldValue("name")).GetString() + std::string("|");
    EXPECT_EQ(order, "Eber|Ébert|Ecker|Müller|Muller|Mum|");
}

// A dynaset over a whole table with no order of its own runs in rowid order, whatever index
// the engine counts it from, and learns each record's place only when it is read.
TEST_F(RecordsetTest, UnorderedDynasetRunsInRowidOrderAndPlacesRecordsWhenRead)
{
    m_db.Execute("CREATE INDEX Label ON Numbers (label)");  // 'row 1', 'row 10', 'row 100', ...
    m_db.Execute("CREATE TABLE Big (n LONG, tag TEXT(10))");
    m_db.Execute("INSERT INTO Big WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                 "SELECT x, 't' || (3000 - x) FROM c");
    m_db.Execute("CREATE INDEX Tag ON Big (tag)");

    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Numbers");
    for (long i = 1; i <= 3; ++i, rs.MoveNext()) EXPECT_EQ(Num(rs.GetFieldValue("n")), i);
    // a block walked without reading: its last bookmark finds the record later
    rs.Move(496);
    EXPECT_EQ(rs.GetRecordCount(), 500);
    const COleVariant bm500 = rs.GetBookmark();
    rs.Move(-489);
    const COleVariant bm11 = rs.GetBookmark();
    rs.MoveFirst();
    rs.SetBookmark(bm500);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 500);
    rs.SetAbsolutePosition(1100);  // beyond what was read in order
    EXPECT_EQ(Str(rs.GetFieldValue("label")), "row 1101");
    // a record deleted before it moves the bookmarked one up; the deleted one's is refused
    rs.SetBookmark(bm11);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 11);
    rs.Delete();
    rs.SetBookmark(bm500);
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 500);
    EXPECT_EQ(rs.GetAbsolutePosition(), 498);
    EXPECT_EQ(DaoErrorOf([&] { rs.SetBookmark(bm11); }), 3159);
    // changes and additions land where the order says
    rs.Edit();
    rs.SetFieldValue("label", COleVariant("five hundred"));
    rs.Update();
    const COleVariant bmEdited = rs.GetBookmark();
    rs.AddNew();
    rs.SetFieldValue("n", COleVariant(long(5000)));
    rs.Update();
    rs.MoveLast();
    EXPECT_EQ(Num(rs.GetFieldValue("n")), 5000);
    EXPECT_EQ(rs.GetRecordCount(), 1200);
    // after Requery a read record's bookmark holds; a place never read is refused, never misread
    rs.Requery();
    rs.SetBookmark(bmEdited);
    EXPECT_EQ(Str(rs.GetFieldValue("label")), "five hundred");
    EXPECT_EQ(rs.GetAbsolutePosition(), 498);
    rs.Requery();
    rs.Move(700);
    const COleVariant unread = rs.GetBookmark();
    rs.Requery();
    EXPECT_EQ(DaoErrorOf([&] { rs.SetBookmark(unread); }), 3159);

    // a jump far past the records read in order reads the rest of the count instead
    CDaoRecordset big(&m_db);
    big.Open(dbOpenDynaset, "SELECT * FROM Big");
    EXPECT_EQ(Num(big.GetFieldValue("n")), 1);
    big.Move(2600);
    EXPECT_EQ(Num(big.GetFieldValue("n")), 2601);
    big.MovePrev();
    EXPECT_EQ(Str(big.GetFieldValue("tag")), "t400");
    big.MoveLast();
    EXPECT_EQ(big.GetRecordCount(), 3000);
    EXPECT_EQ(Num(big.GetFieldValue("n")), 3000);
}

// A walk through a large dynaset keeps the fields of the records near where it is, not of every
// record it passed: one far behind is read again, by its rowid, with the same values.
TEST_F(RecordsetTest, AWalkKeepsTheFieldsOfFewRecords)
{
    m_db.Execute("CREATE TABLE Wide (n LONG, label TEXT(20), pad MEMO)");
    m_db.Execute("INSERT INTO Wide WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 9000) "
                 "SELECT x, 'row ' || x, printf('%.300c', 'p') FROM c");
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Wide ORDER BY n");
    long n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ASSERT_EQ(Num(rs.GetFieldValue("n")), ++n);
        EXPECT_EQ(Str(rs.GetFieldValue("label")), "row " + CString(std::to_string(n).c_str()));
    }
    EXPECT_EQ(n, 9000);
    std::vector<PvStatementRun> log;
    auto readsAt = [&](long position) {
        rs.SetAbsolutePosition(position);
        log.clear();
        PvSetStatementLog(&log);
        const CString label = Str(rs.GetFieldValue("label"));
        PvSetStatementLog(nullptr);
        EXPECT_EQ(label, "row " + CString(std::to_string(position + 1).c_str()));
        return log.size();
    };
    EXPECT_EQ(readsAt(8990), 0u);  // near the end of the walk: still held
    EXPECT_EQ(readsAt(10), 1u);    // far behind: read again
    EXPECT_EQ(readsAt(10), 0u);
    EXPECT_EQ(readsAt(4000), 1u);
    rs.Edit();
    rs.SetFieldValue("label", COleVariant("changed"));
    rs.Update();
    EXPECT_EQ(Str(rs.GetFieldValue("label")), "changed");
}

// A table walked in its index's order from the first record reads the records from one
// statement, not one statement by rowid each; a change, a seek or a jump in the middle of the
// walk gives the same records as before.
TEST_F(RecordsetTest, ATableWalkReadsItsRecordsFromOneStatement)
{
    // Rows stored in the reverse of the index's order, so that rowid order would be wrong.
    m_db.Execute("INSERT INTO Tree ([Key], [Order], Parent, [Text]) WITH RECURSIVE c(x) AS (SELECT 3000 UNION ALL "
                 "SELECT x - 1 FROM c WHERE x > 100) SELECT 'k' || x, x, 'Favorites', 't' || x FROM c",
                 dbFailOnError);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenTable, "Tree");
    rs.SetCurrentIndex("Order");
    std::vector<PvStatementRun> log;
    auto walk = [&](auto&& between) {
        std::vector<long> orders;
        log.clear();
        PvSetStatementLog(&log);
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            orders.push_back(Num(rs.GetFieldValue("Order")));
            between(long(orders.size()));
        }
        PvSetStatementLog(nullptr);
        return orders;
    };
    std::vector<long> expected = {10};
    for (long x = 20; x <= 3000; x += x < 100 ? 10 : 1)
        if (x == 20 || x == 30 || x >= 100) expected.push_back(x);
    EXPECT_EQ(walk([](long) {}), expected);
    EXPECT_LE(log.size(), 2u) << "one statement for the walk, not one by rowid for each record";
    // An edit, a seek and a jump part-way through: the records after them are still right.
    EXPECT_EQ(walk([&](long n) {
                  if (n == 500) {
                      rs.Edit();
                      rs.SetFieldValue("Text", COleVariant("edited"));
                      rs.Update();
                  }
              }),
              expected);
    rs.MoveFirst();
    rs.Move(499);
    EXPECT_EQ(Str(rs.GetFieldValue("Text")), "edited");
    std::vector<long> seen;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        seen.push_back(Num(rs.GetFieldValue("Order")));
        if (seen.size() == 100) {
            COleVariant key(2000L);
            ASSERT_TRUE(rs.Seek("=", &key));
            seen.push_back(Num(rs.GetFieldValue("Order")));
        }
    }
    ASSERT_EQ(seen.size(), 100u + 1 + 1000);
    EXPECT_EQ(seen[100], 2000);
    EXPECT_EQ(seen[101], 2001);
    EXPECT_EQ(seen.back(), 3000);
}

// A forward-only pass gives every record in turn and keeps none it has left: reading a large
// result holds one record at a time. Going back is refused, as the engine refuses it.
TEST_F(RecordsetTest, AForwardOnlyPassKeepsNoRecordItHasLeft)
{
    m_db.Execute("CREATE TABLE Wide (n LONG, label TEXT(20), pad MEMO)");
    m_db.Execute("INSERT INTO Wide WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 9000) "
                 "SELECT x, 'row ' || x, printf('%.300c', 'p') FROM c");
    for (const int type : {dbOpenForwardOnly, dbOpenSnapshot}) {
        SCOPED_TRACE(type);
        const size_t before = mallinfo2().uordblks;
        CDaoRecordset rs(&m_db);
        rs.Open(type, "SELECT * FROM Wide ORDER BY n", type == dbOpenSnapshot ? dbForwardOnly : 0);
        long n = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ASSERT_EQ(Num(rs.GetFieldValue("n")), ++n);
            EXPECT_EQ(rs.GetAbsolutePosition(), n - 1);
        }
        EXPECT_EQ(n, 9000);
        const size_t after = mallinfo2().uordblks;
        EXPECT_LT(after - std::min(after, before), 1000000u) << "9,000 records of 300 bytes each were kept";
        EXPECT_TRUE(rs.IsEOF());
        EXPECT_FALSE(rs.IsBOF()) << "a pass at its end is not an empty result";
        EXPECT_EQ(rs.GetRecordCount(), 9000);
        EXPECT_EQ(DaoErrorOf([&] { rs.MovePrev(); }), 3251);
        EXPECT_EQ(DaoErrorOf([&] { rs.MoveFirst(); }), 3251);
        EXPECT_EQ(DaoErrorOf([&] { rs.Move(-2); }), 3251);
        rs.Requery();
        EXPECT_EQ(Num(rs.GetFieldValue("n")), 1);
        rs.Move(4);
        EXPECT_EQ(Num(rs.GetFieldValue("n")), 5);
    }
    CDaoRecordset none(&m_db);
    none.Open(dbOpenSnapshot, "SELECT * FROM Wide WHERE n < 0", dbForwardOnly);
    EXPECT_TRUE(none.IsBOF() && none.IsEOF());
}

// A count taken in bounded steps: exact at its end, given up on a new start or a closed
// database, finished before a change so that it counts the records as they were.
TEST_F(RecordsetTest, RecordCounterStepsStopsAndFinishes)
{
    CDaoRecordCounter counter;
    counter.Start(&m_db, "SELECT * FROM Numbers WHERE n > 200");
    EXPECT_FALSE(counter.Step(600));
    EXPECT_EQ(counter.GetCount(), 600);
    EXPECT_FALSE(counter.IsComplete());
    EXPECT_TRUE(counter.Step(600));
    EXPECT_TRUE(counter.IsComplete());
    EXPECT_EQ(counter.GetCount(), 1000);
    EXPECT_FALSE(counter.IsRunning());

    // The order cannot change a count and is left out of it; with a limit it picks the rows.
    counter.Start(&m_db, "SELECT * FROM Numbers WHERE n > 200 ORDER BY label DESC, n");
    EXPECT_TRUE(counter.Finish());
    EXPECT_EQ(counter.GetCount(), 1000);
    const struct {
        const char* statement;
        long count;
    } shapes[] = {{"SELECT * FROM Numbers ORDER BY n LIMIT 7", 7},
                  {"SELECT DISTINCT label FROM Numbers WHERE n < 6 ORDER BY 1", 5},
                  {"SELECT Count(*) FROM Numbers ORDER BY 1", 1},
                  {"SELECT n FROM Numbers WHERE n < 3 UNION SELECT n FROM Numbers WHERE n < 5 ORDER BY n", 4},
                  {"SELECT label AS l FROM Numbers WHERE l = 'row 5'", 1}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.statement);
        counter.Start(&m_db, shape.statement);
        EXPECT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), shape.count);
    }

    // A new start gives the old count up.
    counter.Start(&m_db, "SELECT * FROM Numbers");
    EXPECT_FALSE(counter.Step(10));
    counter.Start(&m_db, "SELECT * FROM Numbers WHERE n <= 3");
    EXPECT_TRUE(counter.Finish());
    EXPECT_EQ(counter.GetCount(), 3);

    // A change made meanwhile finishes the count first.
    counter.Start(&m_db, "SELECT * FROM Numbers");
    EXPECT_FALSE(counter.Step(5));
    m_db.Execute("DELETE FROM Numbers WHERE n > 1000", dbFailOnError);
    EXPECT_TRUE(counter.IsComplete());
    EXPECT_EQ(counter.GetCount(), 1200);

    // Closing the database gives a running count up; an unreadable statement throws.
    counter.Start(&m_db, "SELECT * FROM Numbers");
    EXPECT_FALSE(counter.Step(5));
    m_db.Close();
    EXPECT_FALSE(counter.IsRunning());
    EXPECT_FALSE(counter.Finish());
    EXPECT_EQ(DaoErrorOf([&] { counter.Start(&m_db, "SELECT * FROM Numbers"); }), 3420);
    m_db.Open(m_path.c_str(), FALSE, FALSE, kTestKey);
    EXPECT_NE(DaoErrorOf([&] { counter.Start(&m_db, "SELECT * FROM Nowhere"); }), 0);
    EXPECT_FALSE(counter.IsRunning());
}

// Counting walks an index alone where the statement allows it: reading the fields, or sorting
// by a column no index holds, would read (and decipher) every page of the table.
TEST_F(RecordsetTest, RecordCounterReadsNoMorePagesForASortedStatement)
{
    m_db.Execute("CREATE INDEX ByN ON Numbers (n)", dbFailOnError);
    sqlite3* conn = m_db.PvConnection()->db;
    auto pagesToCount = [&](const char* pszStatement) {
        sqlite3_db_release_memory(conn);
        int before = 0, after = 0, hi = 0;
        sqlite3_db_status(conn, SQLITE_DBSTATUS_CACHE_MISS, &before, &hi, 0);
        CDaoRecordCounter counter;
        counter.Start(&m_db, pszStatement);
        EXPECT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), 1200);
        sqlite3_db_status(conn, SQLITE_DBSTATUS_CACHE_MISS, &after, &hi, 0);
        return after - before;
    };
    const int indexOnly = pagesToCount("SELECT n FROM Numbers WHERE n > 0");
    EXPECT_EQ(pagesToCount("SELECT * FROM Numbers WHERE n > 0 ORDER BY label, n"), indexOnly);
    EXPECT_LE(pagesToCount("SELECT * FROM Numbers ORDER BY label"), indexOnly);
}

// A whole pass read by a sorted scan once it is announced gives the records in the order the
// index walk gives: ties in the order's columns, text compared without regard to case, a
// descending column and a filter included. Positions read before it keep their records.
TEST_F(RecordsetTest, AFullPassKeepsTheOrderOfTheRecords)
{
    m_db.Execute("CREATE TABLE People (Name TEXT(20), Born LONG, Tag LONG)", dbFailOnError);
    m_db.Execute("CREATE INDEX ByName ON People (Name)", dbFailOnError);
    const char* names[] = {"b", "A", "a", "B", "c", "C"};
    m_db.Execute("INSERT INTO People (Name, Born, Tag) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                 "FROM c WHERE x < 600) SELECT 'x', x % 7, x FROM c",
                 dbFailOnError);
    for (int i = 0; i < 6; ++i)
        m_db.Execute(CString("UPDATE People SET Name = '") + names[i] +
                         "' WHERE Tag % 6 = " + std::to_string(i).c_str(),
                     dbFailOnError);
    for (const char* statement : {"SELECT * FROM People ORDER BY Name, Born DESC",
                                  "SELECT * FROM People WHERE Tag > 50 ORDER BY Born DESC, Name DESC;",
                                  "SELECT Tag FROM People ORDER BY Name"}) {
        SCOPED_TRACE(statement);
        auto walk = [&](int nBeforePass) {
            CDaoRecordset rs(&m_db);
            rs.Open(dbOpenDynaset, statement);
            std::vector<long> tags;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                if (int(tags.size()) == nBeforePass) rs.PvPrepareFullPass();
                tags.push_back(Num(rs.GetFieldValue("Tag")));
            }
            return tags;
        };
        const std::vector<long> walked = walk(-1);
        EXPECT_EQ(walk(0), walked);
        EXPECT_EQ(walk(37), walked);
        EXPECT_GT(walked.size(), 500u);
    }
    // The order itself: names without regard to case, then the year of birth downward.
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM People ORDER BY Name, Born DESC");
    rs.Move(10);
    rs.PvPrepareFullPass();
    CString lastName = "";
    long lastBorn = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const CString name = Str(rs.GetFieldValue("Name"));
        const long born = Num(rs.GetFieldValue("Born"));
        const int cmp = PvCompareNoCase(lastName.GetString(), name.GetString());
        EXPECT_LE(cmp, 0) << name.GetString();
        if (cmp == 0) {
            EXPECT_GE(lastBorn, born);
        }
        lastName = name;
        lastBorn = born;
    }
    EXPECT_EQ(rs.GetRecordCount(), 600);
}

// The grid reads a screen of text fields without a variant: each such read gives the variant's
// text, and every other value (a null, a number, a text column holding a number, an edit in
// progress) is left to the variant.
TEST_F(RecordsetTest, FieldTextReadsWhatTheVariantHolds)
{
    m_db.Execute("INSERT INTO Tree ([Key], [Order], Parent) VALUES ('Odd', 40, 12)");
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Tree ORDER BY [Order]");
    int texts = 0, others = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
        for (int f = 0; f < rs.GetFieldCount(); ++f) {
            CString text = "unchanged";
            const COleVariant var = rs.GetFieldValue(f);
            if (rs.PvGetFieldText(f, text)) {
                ++texts;
                ASSERT_EQ(var.vt, VT_BSTR);
                EXPECT_EQ(text, CString(var.bstrVal));
            } else {
                ++others;
                EXPECT_EQ(text, "unchanged");
                // The one number kept in a text column: the link "7", which its MEMO column took as one.
                const CString shown = var.vt == VT_BSTR ? CString(var.bstrVal) : CString();
                EXPECT_TRUE(var.vt != VT_BSTR || (f == 7 && shown == "7")) << f;
            }
        }
    // Key, Parent, Text, Type and Link of three records but the link "7"; Key and Parent of the fourth.
    EXPECT_EQ(texts, 3 * 5 - 1 + 2);
    EXPECT_EQ(others, 4 * 9 - texts);
    rs.MoveFirst();
    rs.Edit();
    rs.SetFieldValue("Text", "Edited");
    CString text;
    EXPECT_FALSE(rs.PvGetFieldText(3, text));
    EXPECT_EQ(CString(rs.GetFieldValue(3).bstrVal), "Edited");
    rs.CancelUpdate();
    EXPECT_TRUE(rs.PvGetFieldText(3, text));
    EXPECT_EQ(text, "Directory Views");
    EXPECT_EQ(DaoErrorOf([&] { rs.PvGetFieldText(9, text); }), JET_ERR_ITEM_NOT_FOUND);
}

// A directory shaped like the program's: rank columns with an index each, a related table, and
// searches over them in the program's own form, sorted by name as the viewer sorts.
class SearchPlanTest : public DaoTest {
protected:
    // A clause giving the numbers 1 to n as the rows of c(x), to fill a table with.
    static std::string Counting(int n)
    {
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) + ") ";
    }
    static constexpr int kPeople = 12800;
    void SetUp() override
    {
        DaoTest::SetUp();
        const std::string people = std::to_string(kPeople);
        const std::string rows = Counting(kPeople);
        const std::string fill = "INSERT INTO Data " + rows + "SELECT (x * 7) % " + people +
                                 " + 1, x % 23 + 2, (x * 13) % 41 + 2, "
                                 "CASE WHEN x % 200 = 9 THEN 4 WHEN x % 10 < 8 THEN 2 ELSE 3 END FROM c";
        const std::string activities = "INSERT INTO Activities " + rows + "SELECT (x * 7) % " + people +
                                       " + 1, x % 11 + 2 FROM c UNION ALL SELECT (x * 7) % " + people +
                                       " + 1, 13 FROM c WHERE x % 5 = 0";
        m_path = MakeDb("dir.mdb", {"CREATE TABLE Data ([_IKEY] LONG, [_ILast Name] LONG, [_IFirst Name] LONG, "
                                    "[_ISection] LONG)",
                                    fill.c_str(), "CREATE INDEX [_ILast Name] ON Data ([_ILast Name])",
                                    "CREATE INDEX [_IFirst Name] ON Data ([_IFirst Name])",
                                    "CREATE INDEX [_ISection] ON Data ([_ISection])",
                                    "CREATE UNIQUE INDEX [_IKEY] ON Data ([_IKEY])",
                                    "CREATE TABLE Activities ([_IKEY] LONG, [_IActivity] LONG)", activities.c_str(),
                                    "CREATE INDEX [_IActivity] ON Activities ([_IActivity])",
                                    "CREATE INDEX [_IKEY] ON Activities ([_IKEY])"});
        PvSetStatementLog(&m_log);
        m_db.Open(m_path.c_str(), FALSE, FALSE, kTestKey);
    }
    void TearDown() override
    {
        PvSetStatementLog(nullptr);
        m_db.Close();
        DaoTest::TearDown();
    }

    // The keys a raw statement gives, in its order.
    std::vector<long> RawKeys(const std::string& sql)
    {
        pvdao::Stmt st;
        EXPECT_EQ(sqlite3_prepare_v2(m_db.PvConnection()->db, sql.c_str(), -1, &st.st, nullptr), SQLITE_OK) << sql;
        std::vector<long> keys;
        while (st.st && sqlite3_step(st) == SQLITE_ROW) keys.push_back(long(sqlite3_column_int64(st, 0)));
        return keys;
    }

    // What the engine says of a statement's plan, one line per step.
    std::vector<std::string> Plan(const std::string& sql)
    {
        std::vector<std::string> steps;
        pvdao::Stmt st;
        const std::string explain = "EXPLAIN QUERY PLAN " + sql;
        EXPECT_EQ(sqlite3_prepare_v2(m_db.PvConnection()->db, explain.c_str(), -1, &st.st, nullptr), SQLITE_OK);
        while (st.st && sqlite3_step(st) == SQLITE_ROW)
            steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        return steps;
    }

    long RowsRead() const
    {
        long n = 0;
        for (const PvStatementRun& r : m_log) n += r.rows;
        return n;
    }

    // The statement a recordset read its records with: the first ordered one the log holds that
    // is no probe.
    const PvStatementRun* Reader() const
    {
        for (const PvStatementRun& r : m_log)
            if (r.sql.find("ORDER BY") != std::string::npos && r.sql.find("LIMIT") == std::string::npos) return &r;
        return nullptr;
    }

    // A directory of the test's own, opened in place of the fixture's: table Data with a key, last
    // and first names and `columns` (each indexed), its rows given by `fill` over Counting(people)
    // (the key, the names, then the columns), then the `more` statements.
    void OpenDirectory(const char* file, int people, const std::vector<std::string>& columns, const std::string& fill,
                       const std::vector<std::string>& more = {})
    {
        m_db.Close();
        std::string create = "CREATE TABLE Data ([_IKEY] LONG, [_ILast Name] LONG, [_IFirst Name] LONG";
        for (const std::string& col : columns) create += ", [" + col + "] LONG";
        std::vector<std::string> statements{create + ")", "INSERT INTO Data " + Counting(people) + fill};
        statements.insert(statements.end(), more.begin(), more.end());
        for (const char* col : {"_ILast Name", "_IFirst Name"})
            statements.push_back(std::string("CREATE INDEX [") + col + "] ON Data ([" + col + "])");
        for (const std::string& col : columns)
            statements.push_back("CREATE INDEX [" + col + "] ON Data ([" + col + "])");
        statements.push_back("CREATE UNIQUE INDEX [_IKEY] ON Data ([_IKEY])");
        const std::string path = PathOf(file);
        CDaoDatabase db;
        db.Create(path.c_str(), (std::string(dbLangGeneral) + kTestKey).c_str());
        for (const std::string& st : statements) db.Execute(st.c_str(), dbFailOnError);
        db.Close();
        m_path = path;
        m_db.Open(m_path.c_str(), FALSE, FALSE, kTestKey);
    }

    std::string m_path;
    CDaoDatabase m_db;
    std::vector<PvStatementRun> m_log;
};

// The plan that gives a search's first rows at once (the order's index, the join an inner one)
// gives exactly the records and the order the engine's own plan gave: forward, backward from the
// last record, and at positions reached straight from it.
TEST_F(SearchPlanTest, SearchesKeepTheirRecordsAndOrderUnderTheFasterPlan)
{
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::string join = "SELECT DATA.* , [ACTIVITIES].[_IActivity] FROM (DATA ) LEFT JOIN [ACTIVITIES] ON "
                             "DATA.[_IKEY] = [ACTIVITIES].[_IKEY] ";
    // People of one name come in the order of their records, as in a search of one table: the
    // engine's own plan for a join left that to how it sorted.
    const std::string ties = ", DATA._ROWID_, [ACTIVITIES]._ROWID_";
    struct Case {
        const char* name;
        std::string statement;
        std::string old;  // what the engine ran before, giving the keys
        bool hinted, inner;
        bool setTested = false;  // the related table's condition tested on the name index's entries
        // Whether the plan read the join's records to learn if they were many; where each condition
        // has an index of its own, their counts there settle it.
        bool joinProbed = false;
    };
    const Case cases[] = {
        {.name = "one condition most people meet",
         .statement = "SELECT DATA.* FROM DATA WHERE ([DATA].[_ISection] BETWEEN 2 AND 2)" + sort,
         .old = "SELECT _IKEY FROM DATA WHERE ([DATA].[_ISection] BETWEEN 2 AND 2)" + sort + ", _ROWID_",
         .hinted = true,
         .inner = false},
        {.name = "one condition few meet: sorted whole, as before",
         .statement = "SELECT DATA.* FROM DATA WHERE ([DATA].[_ISection] BETWEEN 4 AND 4)" + sort,
         .old = "SELECT _IKEY FROM DATA WHERE ([DATA].[_ISection] BETWEEN 4 AND 4)" + sort + ", _ROWID_",
         .hinted = false,
         .inner = false},
        {.name = "a condition on the related table",
         .statement = join +
                      "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] BETWEEN "
                      "3 AND 3 OR [ACTIVITIES].[_IActivity] BETWEEN 13 AND 13)" +
                      sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3 OR "
                "[ACTIVITIES].[_IActivity] BETWEEN 13 AND 13)" +
                sort + ties,
         .hinted = true,
         .inner = true,
         .setTested = true},
        {.name = "a condition on the related table that few meet: sorted whole, as before",
         .statement = join + "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] = 3)" + sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] = 3)" +
                sort + ties,
         .hinted = false,
         .inner = true},
        {.name = "two conditions each a quarter meet, together too few for the index: sorted whole, as their "
                 "indexes tell",
         .statement = join +
                      "WHERE ([DATA].[_IFirst Name] BETWEEN 2 AND 12) AND ([ACTIVITIES].[_IActivity] BETWEEN 2 AND 4)" +
                      sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([DATA].[_IFirst Name] BETWEEN 2 AND 12) AND ([ACTIVITIES].[_IActivity] BETWEEN 2 AND 4)" +
                sort + ties,
         .hinted = false,
         .inner = true},
        {.name = "a condition on the related table that many meet: tested on the row, its set would cost more",
         .statement = join + "WHERE ([ACTIVITIES].[_IActivity] BETWEEN 2 AND 6)" + sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([ACTIVITIES].[_IActivity] BETWEEN 2 AND 6)" +
                sort + ties,
         .hinted = true,
         .inner = true},
        {.name = "a condition on the related table that most people meet",
         .statement = join + "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] >= 2)" + sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] >= 2)" +
                sort + ties,
         .hinted = true,
         .inner = true},
        {.name = "a join the conditions do not require stays an outer one",
         .statement =
             join + "WHERE ([DATA].[_ISection] BETWEEN 3 AND 3 OR [ACTIVITIES].[_IActivity] BETWEEN 3 AND 3)" + sort,
         .old = "SELECT DATA._IKEY FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] "
                "WHERE ([DATA].[_ISection] BETWEEN 3 AND 3 OR [ACTIVITIES].[_IActivity] BETWEEN 3 AND 3)" +
                sort + ties,
         .hinted = true,
         .inner = false,
         .joinProbed = true},
        {.name = "descending by name",
         .statement = "SELECT DATA.* FROM DATA WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) ORDER BY Data.[_ILast "
                      "Name] DESC, Data.[_IFirst Name]",
         .old = "SELECT _IKEY FROM DATA WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) ORDER BY Data.[_ILast Name] "
                "DESC, Data.[_IFirst Name], _ROWID_",
         .hinted = true,
         .inner = false},
        {.name = "the whole directory",
         .statement = "SELECT * FROM Data" + sort,
         .old = "SELECT _IKEY FROM Data" + sort + ", _ROWID_",
         .hinted = false,
         .inner = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected = RawKeys(c.old);
        ASSERT_GT(expected.size(), 20u);
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, c.statement.c_str());
        const PvStatementRun* reader = nullptr;
        for (const PvStatementRun& r : m_log)
            if (r.sql.find("ORDER BY") != std::string::npos && r.sql.find("LIMIT") == std::string::npos)
                reader = reader ? reader : &r;
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->sql.find("INDEXED BY [Data._ILast Name]") != std::string::npos, c.hinted) << reader->sql;
        // An inner join, written CROSS JOIN on a walk of the order's index, whose order it keeps.
        const bool inner =
            reader->sql.find("INNER JOIN") != std::string::npos || reader->sql.find("CROSS JOIN") != std::string::npos;
        EXPECT_EQ(inner, c.inner) << reader->sql;
        EXPECT_EQ(reader->sql.find(" CROSS JOIN ") != std::string::npos, c.inner && c.hinted) << reader->sql;
        EXPECT_EQ(reader->sql.find("[DATA].[_ROWID_] IN (SELECT [DATA].[_ROWID_] FROM [ACTIVITIES]") !=
                      std::string::npos,
                  c.setTested)
            << reader->sql;
        bool joinProbed = false;
        for (const PvStatementRun& r : m_log)
            joinProbed = joinProbed ||
                         (r.sql.find("JOIN") != std::string::npos && r.sql.find("LIMIT 1 OFFSET") != std::string::npos);
        EXPECT_EQ(joinProbed, c.joinProbed);
        if (c.hinted) {
            const std::vector<std::string> plan = Plan(reader->sql);
            auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
            EXPECT_TRUE(has("SCAN TABLE DATA USING INDEX Data._ILast Name"));
            EXPECT_FALSE(has("USE TEMP B-TREE FOR ORDER BY"));
            // The set comes from the related table and the key's index alone, not from the people's rows.
            EXPECT_EQ(has("EXECUTE LIST SUBQUERY 1"), c.setTested);
            EXPECT_EQ(has("SEARCH TABLE DATA USING COVERING INDEX Data._IKEY (_IKEY=?)"), c.setTested);
        }
        std::vector<long> forward;
        for (; !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);

        // From the end: the last records, then one in the middle, then every one backwards. A
        // large result read through its order's index reaches its end without the rest.
        rs.Requery();
        m_log.clear();
        rs.MoveLast();
        EXPECT_EQ(rs.GetRecordCount(), long(expected.size()));
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        if (c.hinted) {
            EXPECT_GT(expected.size(), 2500u);
            EXPECT_LT(RowsRead(), long(expected.size()) / 2);
        }
        const long middle = long(expected.size()) / 2;
        rs.SetAbsolutePosition(middle);
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(middle)]);
        rs.MoveLast();
        std::vector<long> backward;
        for (; !rs.IsBOF(); rs.MovePrev()) backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(std::vector<long>(backward.rbegin(), backward.rend()), expected);
    }
}

// Conditions on two related tables, each met by a tenth of a large directory and by a hundredth
// together: the records they keep together are a set found from the related tables' indexes and
// the key's, tested on the entries of the order's index, so that the first screen reads no row
// of a person the conditions turn away. The records and their order are the engine's own plan's.
TEST_F(SearchPlanTest, RelatedTablesThatKeepFewTogetherAreOneSetOnTheOrdersIndex)
{
    m_db.Close();
    constexpr int kMany = 200000;
    const std::string people = std::to_string(kMany);
    const std::string rows = Counting(kMany);
    const std::string fill = "INSERT INTO Data " + rows + "SELECT (x * 7) % " + people +
                             " + 1, x % 229 + 2, (x * 13) % 41 + 2, x % 3 + 2 FROM c";
    // A person's activity and award follow the key's last digits: Activity 3 and Award 5 together
    // one person in a hundred.
    const std::string activities = "INSERT INTO Activities " + rows + "SELECT x, x % 10 + 2 FROM c";
    const std::string awards = "INSERT INTO Awards " + rows + "SELECT x, (x / 10) % 10 + 2 FROM c";
    m_path =
        MakeDb("many.mdb",
               {"CREATE TABLE Data ([_IKEY] LONG, [_ILast Name] LONG, [_IFirst Name] LONG, "
                "[_ISection] LONG)",
                fill.c_str(), "CREATE INDEX [_ILast Name] ON Data ([_ILast Name])",
                "CREATE INDEX [_IFirst Name] ON Data ([_IFirst Name])", "CREATE UNIQUE INDEX [_IKEY] ON Data ([_IKEY])",
                "CREATE TABLE Activities ([_IKEY] LONG, [_IActivity] LONG)", activities.c_str(),
                "CREATE INDEX [_IActivity_IKEY] ON Activities ([_IActivity], [_IKEY])",
                "CREATE INDEX [_IKEY] ON Activities ([_IKEY])", "CREATE TABLE Awards ([_IKEY] LONG, [_IAward] LONG)",
                awards.c_str(), "CREATE INDEX [_IAward_IKEY] ON Awards ([_IAward], [_IKEY])",
                "CREATE INDEX [_IKEY] ON Awards ([_IKEY])"});
    m_db.Open(m_path.c_str(), FALSE, FALSE, kTestKey);
    const std::string from = "FROM ((DATA ) LEFT JOIN [ACTIVITIES] ON [DATA].[_IKEY] = [ACTIVITIES].[_IKEY] ) LEFT "
                             "JOIN [AWARDS] ON [DATA].[_IKEY] = [AWARDS].[_IKEY] ";
    const std::string where =
        "WHERE ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3) AND ([AWARDS].[_IAward] BETWEEN 5 AND 5)";
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::vector<long> expected =
        RawKeys("SELECT DATA._IKEY " + from + where + sort + ", DATA._ROWID_, [ACTIVITIES]._ROWID_, [AWARDS]._ROWID_");
    ASSERT_EQ(expected.size(), size_t(kMany / 100));
    const std::string statement =
        "SELECT DATA.* , [ACTIVITIES].[_IActivity] , [AWARDS].[_IAward] " + from + where + sort;
    m_log.clear();
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, statement.c_str());
    const PvStatementRun* reader = Reader();
    ASSERT_NE(reader, nullptr);
    const std::vector<std::string> plan = Plan(reader->sql);
    auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
    // The walk reads the people first, whatever the engine guesses of a condition on one value.
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(plan.front(), "SCAN TABLE DATA USING INDEX Data._ILast Name") << reader->sql;
    EXPECT_FALSE(has("USE TEMP B-TREE FOR ORDER BY")) << reader->sql;
    // One set for both tables, from their indexes and the key's, never a related table's rows.
    EXPECT_TRUE(has("SEARCH TABLE DATA USING COVERING INDEX Data._IKEY (_IKEY=?)")) << reader->sql;
    EXPECT_TRUE(has("SEARCH TABLE ACTIVITIES USING COVERING INDEX Activities._IActivity_IKEY (_IActivity=?)"))
        << reader->sql;
    EXPECT_TRUE(has("SEARCH TABLE AWARDS USING COVERING INDEX Awards._IAward_IKEY (_IAward=?)")) << reader->sql;

    std::vector<long> forward;
    for (; !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
    EXPECT_EQ(forward, expected);
    rs.Requery();
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), long(expected.size()));
    EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
    const long middle = long(expected.size()) / 2;
    rs.SetAbsolutePosition(middle);
    EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(middle)]);
    rs.MoveLast();
    std::vector<long> backward;
    for (; !rs.IsBOF(); rs.MovePrev()) backward.push_back(Num(rs.GetFieldValue("_IKEY")));
    EXPECT_EQ(std::vector<long>(backward.rbegin(), backward.rend()), expected);

    // With a section too, too few records to walk for: sorted whole and counted, they are read
    // from the people the tables name together, where the engine would start from one table's
    // condition and read a person's row for each of its rows.
    const std::string narrower = where + " AND ([DATA].[_ISection] BETWEEN 3 AND 3)";
    const std::vector<long> few = RawKeys("SELECT DATA._IKEY " + from + narrower + sort +
                                          ", DATA._ROWID_, [ACTIVITIES]._ROWID_, [AWARDS]._ROWID_");
    ASSERT_GT(few.size(), 100u);
    const std::string sorted =
        "SELECT DATA.* , [ACTIVITIES].[_IActivity] , [AWARDS].[_IAward] " + from + narrower + sort;
    m_log.clear();
    CDaoRecordCounter counter;
    counter.Start(&m_db, sorted.c_str());
    ASSERT_TRUE(counter.Finish());
    EXPECT_EQ(counter.GetCount(), long(few.size()));
    CDaoRecordset small(&m_db);
    small.Open(dbOpenDynaset, sorted.c_str());
    std::vector<long> keys;
    for (; !small.IsEOF(); small.MoveNext()) keys.push_back(Num(small.GetFieldValue("_IKEY")));
    EXPECT_EQ(keys, few);
    int read = 0;
    for (const PvStatementRun& r : m_log) {
        if (r.sql.find("JOIN") == std::string::npos || r.sql.find("LIMIT") != std::string::npos) continue;
        ++read;
        const std::vector<std::string> steps = Plan(r.sql);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), "SEARCH TABLE DATA USING INTEGER PRIMARY KEY (rowid=?)") << r.sql;
    }
    EXPECT_GE(read, 2) << "the count and the sorted read";
}

// Two conditions: a title a few people hold, all of them in a section many share. Too few records
// to walk the order's index reading a row for each it passes, many to sort whole: the walk tests
// the title on the index's entries as a set and reads a row only for its members, to test the
// section. Whether to walk is learned from the indexes alone, no person's row read. Where the set
// keeps few of its members the records are sorted whole, read from the condition that keeps the
// fewest, whichever is written first.
TEST_F(SearchPlanTest, AWalkTestsTheSmallConditionOnEntriesAndReadsRowsOnlyForItsMembers)
{
    constexpr int kMany = 400000;
    // Section 4: one person in 16; title 14: one in 80, each of them in section 4.
    OpenDirectory("titles.mdb", kMany, {"_ISection", "_ITitle"},
                  "SELECT x, (x * 7919) % 5000 + 2, x % 97 + 2, CASE WHEN x % 16 = 0 THEN 4 ELSE x % 3 END, "
                  "CASE WHEN x % 80 = 0 THEN 14 ELSE x % 13 END FROM c");
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const struct {
        const char* name;
        const char* section;
        bool walked, sectionFirst;
    } cases[] = {
        {"the section keeps every member of the set", "4", true, false},
        {"the same, the section written first", "4", true, true},
        {"the section keeps none of them", "1", false, false},
        {"the same, the section written first", "1", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = "([DATA].[_ITitle] BETWEEN 14 AND 14)";
        const std::string section = std::string("([DATA].[_ISection] BETWEEN ") + c.section + " AND " + c.section + ")";
        const std::string where = " WHERE " + (c.sectionFirst ? section + " AND " + title : title + " AND " + section);
        const std::vector<long> expected = RawKeys("SELECT _IKEY FROM DATA" + where + sort + ", _ROWID_");
        ASSERT_EQ(expected.size(), c.walked ? size_t(kMany / 80) : 0u);
        const std::string statement = "SELECT DATA.* FROM DATA" + where + sort;
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, statement.c_str());
        const PvStatementRun* reader = nullptr;
        for (const PvStatementRun& r : m_log) {
            if (!reader && r.sql.find("ORDER BY") != std::string::npos && r.sql.find("LIMIT") == std::string::npos)
                reader = &r;
            // Planning reads indexes alone: no person's row is read to learn how many records there are.
            if (r.sql.find("LIMIT") == std::string::npos) continue;
            for (const std::string& step : Plan(r.sql)) {
                if (step.find("TABLE DATA ") != std::string::npos) {
                    EXPECT_NE(step.find("COVERING INDEX"), std::string::npos) << step << "\n" << r.sql;
                }
            }
        }
        ASSERT_NE(reader, nullptr);
        const std::vector<std::string> plan = Plan(reader->sql);
        auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
        if (c.walked) {
            EXPECT_TRUE(has("SCAN TABLE DATA USING INDEX Data._ILast Name")) << reader->sql;
            EXPECT_TRUE(has("SEARCH TABLE DATA USING COVERING INDEX Data._ITitle (_ITitle=?)")) << reader->sql;
            EXPECT_FALSE(has("USE TEMP B-TREE FOR ORDER BY")) << reader->sql;
            // The engine tests the conditions as written: the set first, on the entry, and the
            // section on the row of a member alone, wherever the search wrote it.
            EXPECT_LT(reader->sql.find("_ROWID_] IN"), reader->sql.find("[_ISection]")) << reader->sql;
        } else {
            // Sorted whole, the records are read from the title's few: the engine, which has no
            // statistics, would as readily start from the section's many.
            EXPECT_TRUE(has("SEARCH TABLE DATA USING INDEX Data._ITitle (_ITitle=?)")) << reader->sql;
            EXPECT_TRUE(has("USE TEMP B-TREE FOR ORDER BY")) << reader->sql;
        }
        std::vector<long> forward;
        for (; !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);
        if (expected.empty()) continue;
        rs.MoveLast();
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        EXPECT_EQ(rs.GetRecordCount(), long(expected.size()));
        CDaoRecordCounter counter;
        counter.Start(&m_db, statement.c_str());
        ASSERT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), long(expected.size()));
    }
}

// Conditions that each keep too many records for a set and few together (e-mail addresses from
// "a" among the faculty): the records they keep together, marked on their indexes' entries, are
// one set of rowids. Where enough of them for a walk, the order's index is walked, the set tested
// on its entries; fewer, they are read by their rowids and sorted. Either way no record of the
// range a condition keeps is read to test another, and the count is known.
TEST_F(SearchPlanTest, ConditionsThatKeepFewTogetherAreOneSetOfRowids)
{
    constexpr int kMany = 100000;
    // Section 2, class 2 and titles 2-5: a person in four each, independent of one another.
    OpenDirectory("together.mdb", kMany, {"_ISection", "_IClass", "_ITitle"},
                  "SELECT x, (x * 7919) % 5000 + 2, x % 97 + 2, x % 4 + 2, (x / 4) % 4 + 2, (x / 16) % 16 + 2 FROM c");
    const std::string section = "([DATA].[_ISection] BETWEEN 2 AND 2)", cls = "([DATA].[_IClass] BETWEEN 2 AND 2)";
    const std::string title = "([DATA].[_ITitle] BETWEEN 2 AND 5)";
    const struct {
        const char* name;
        std::string where;
        bool walked;
    } cases[] = {
        {"two of them, a person in 16", section + " AND " + cls, true},
        {"three of them, a person in 64", title + " AND " + section + " AND " + cls, false},
    };
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected = RawKeys("SELECT _IKEY FROM DATA WHERE " + c.where + sort + ", _ROWID_");
        ASSERT_NEAR(double(expected.size()), kMany / (c.walked ? 16.0 : 64.0), 2);
        const std::string statement = "SELECT DATA.* FROM DATA WHERE " + c.where + sort;
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, statement.c_str());
        const PvStatementRun* reader = Reader();
        ASSERT_NE(reader, nullptr);
        EXPECT_NE(reader->sql.find("[DATA].[_ROWID_] IN (1"), std::string::npos) << reader->sql.substr(0, 300);
        const std::vector<std::string> plan = Plan(reader->sql);
        auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
        if (c.walked) {
            EXPECT_TRUE(has("SCAN TABLE DATA USING INDEX Data._ILast Name")) << reader->sql.substr(0, 300);
        } else {
            EXPECT_TRUE(has("SEARCH TABLE DATA USING INTEGER PRIMARY KEY (rowid=?)")) << reader->sql.substr(0, 300);
        }
        std::vector<long> forward;
        for (; !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);
        rs.MoveLast();
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        std::vector<long> backward;
        for (int n = 0; n < 5 && !rs.IsBOF(); ++n, rs.MovePrev()) backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(backward, std::vector<long>(expected.rbegin(), expected.rbegin() + 5));
        // The read listed them: the count has nothing left to read.
        CDaoRecordCounter counter;
        counter.Start(&m_db, statement.c_str());
        EXPECT_TRUE(counter.IsComplete());
        ASSERT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), long(expected.size()));
        // Every record asked for from the first screen (a letter far down): the whole pass reads
        // the list's rows by their rowids, not the table.
        CDaoRecordset whole(&m_db);
        whole.Open(dbOpenDynaset, statement.c_str());
        whole.PvTakeRecordCount(counter);
        m_log.clear();
        whole.PvPrepareFullPass();
        whole.SetAbsolutePosition(long(expected.size()) - 1);
        EXPECT_EQ(Num(whole.GetFieldValue("_IKEY")), expected.back());
        for (const PvStatementRun& r : m_log)
            for (const std::string& step : Plan(r.sql)) EXPECT_NE(step, "SCAN TABLE DATA") << r.sql.substr(0, 300);
    }
}

// Planning a search reads what its first screen needs. Conditions that keep a large share
// together are walked at once: the sampled rows settle it, where a probe would read a row for each
// record up to the bound. The rows of conditions listed together for a whole pass are marked
// only when a whole pass comes. Neither changes the records or their order.
TEST_F(SearchPlanTest, APlanReadsNoRowsItsFirstScreenDoesNotNeed)
{
    constexpr int kMany = 160000;
    // Each column from a hash of its own, so that no column repeats with the rowid (the sampled rows
    // are spread evenly over the rowids): section 5, four people in five; class 2, 18 in 100; class
    // 4, 2.5 in 100; class 5, 8 in 100; class 6, 4 in 100; last names 2-1251, a quarter; activities
    // 3 and 4, a person in five.
    const auto hashed = [](const char* prime, int buckets) {
        return std::string("((x * ") + prime + ") % 4294967296) / " + std::to_string(4294967296LL / buckets + 1);
    };
    OpenDirectory("first.mdb", kMany, {"_ISection", "_IClass"},
                  "SELECT x, " + hashed("2246822519", 5000) + " + 2, x % 97 + 2, CASE WHEN " +
                      hashed("2654435761", 100) + " < 80 THEN 5 ELSE 3 END, CASE WHEN " + hashed("3266489917", 100) +
                      " < 18 THEN 2 WHEN " + hashed("3266489917", 1000) + " BETWEEN 900 AND 924 THEN 4 WHEN " +
                      hashed("3266489917", 100) + " BETWEEN 60 AND 67 THEN 5 WHEN " + hashed("3266489917", 100) +
                      " BETWEEN 40 AND 43 THEN 6 ELSE 3 END FROM c",
                  {"CREATE TABLE Activities ([_IKEY] LONG, [_IActivity] LONG)",
                   "INSERT INTO Activities " + Counting(kMany) + "SELECT x, " + hashed("668265263", 10) + " + 2 FROM c",
                   "CREATE INDEX [_IActivity] ON Activities ([_IActivity])",
                   "CREATE INDEX [_IActivity_IKEY] ON Activities ([_IActivity], [_IKEY])",
                   "CREATE INDEX [_IKEY] ON Activities ([_IKEY])"});
    const std::string section = "([DATA].[_ISection] BETWEEN 5 AND 5)", cls = "([DATA].[_IClass] BETWEEN 2 AND 2)";
    const std::string last = "([DATA].[_ILast Name] BETWEEN 2 AND 1251)";
    const struct {
        const char* name;
        std::string where;
        bool probed;         // a statement reads the people up to the bound to judge the result's size
        bool walked = true;  // the order's index is walked, else the records are sorted whole
    } cases[] = {
        // First, before another plan has counted the section: its share from the sample, where
        // counting it to the judged bound would read far more entries.
        {"most and a related table's fifth", section + " AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 4)", false},
        // The people's conditions judged together: two in a hundred of them, a fifth of those with
        // the activity, too few for a walk. Taken apart, their shares would leave it open.
        {"most, two in a hundred and a related table's fifth",
         section + " AND ([DATA].[_IClass] BETWEEN 4 AND 4) AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 4)", false,
         false},
        {"most and a fifth", section + " AND " + cls, false},
        {"the order's first column and a fifth, few enough together for a list", last + " AND " + cls, false},
        // Two in a hundred together, a little above the bound: too few even in the larger sample to
        // tell, so the probe reads them.
        {"most and two in a hundred", section + " AND ([DATA].[_IClass] BETWEEN 4 AND 4)", true},
        // Three times as many: the sample tells, its least share above the bound.
        {"most and one in twelve", section + " AND ([DATA].[_IClass] BETWEEN 5 AND 5)", false},
        // Between the two: the sample leaves it open, four times as many rows more settle it.
        {"most and four in a hundred", section + " AND ([DATA].[_IClass] BETWEEN 6 AND 6)", false},
    };
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool joined = c.where.find("ACTIVITIES") != std::string::npos;
        const std::string from =
            joined ? "FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] " : "FROM DATA ";
        const std::vector<long> expected = RawKeys("SELECT DATA._IKEY " + from + "WHERE " + c.where + sort +
                                                   ", DATA._ROWID_" + (joined ? ", [ACTIVITIES]._ROWID_" : ""));
        ASSERT_GT(expected.size(), size_t(500));
        const std::string statement = "SELECT DATA.* " + from + "WHERE " + c.where + sort;
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, statement.c_str());
        for (int n = 0; n < 30; ++n) rs.MoveNext();
        bool probed = false;
        for (const PvStatementRun& r : m_log) {
            probed = probed ||
                     (r.sql.find("LIMIT 1 OFFSET") != std::string::npos &&
                      (r.sql.find("FROM DATA") != std::string::npos || r.sql.find("FROM (DATA") != std::string::npos));
            // A condition's rowids marked whole: read from its index with no bound; or counted to
            // a quarter of the directory.
            EXPECT_FALSE(r.sql.rfind("SELECT _ROWID_ FROM DATA INDEXED BY", 0) == 0 &&
                         r.sql.find("LIMIT") == std::string::npos)
                << r.sql;
            EXPECT_EQ(r.sql.find("[Data._ISection] WHERE ([DATA].[_ISection] = 5) LIMIT 40000"), std::string::npos)
                << r.sql;
        }
        EXPECT_EQ(probed, c.probed);
        const PvStatementRun* reader = Reader();
        ASSERT_NE(reader, nullptr);
        const std::vector<std::string> plan = Plan(reader->sql);
        EXPECT_EQ(std::find_if(plan.begin(), plan.end(),
                               [](const std::string& step) {
                                   return step.find("INDEX Data._ILast Name") != std::string::npos;
                               }) != plan.end(),
                  c.walked)
            << reader->sql;
        std::vector<long> forward;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);
        // A far jump from the first screen: the whole pass, planned now, gives the same order.
        CDaoRecordset whole(&m_db);
        whole.Open(dbOpenDynaset, statement.c_str());
        whole.PvPrepareFullPass();
        whole.SetAbsolutePosition(long(expected.size()) - 3);
        EXPECT_EQ(Num(whole.GetFieldValue("_IKEY")), expected[expected.size() - 3]);
        whole.MovePrev();
        EXPECT_EQ(Num(whole.GetFieldValue("_IKEY")), expected[expected.size() - 4]);
    }
}

// Conditions too large for a set, or one a large share of the directory beside one too large: the
// counter reads their indexes' entries alone, each condition's rows marked in turn, where reading
// through a statement would read a row for each record of the fewest's range. A count read through a statement starts from the one that
// keeps the fewest records, whichever is written first (their shares of a sample of the rows tell
// them apart), and where even that one keeps most of the directory, reads the table in its order.
TEST_F(SearchPlanTest, LargeConditionsAreCountedOnTheirEntriesOrFromTheFewest)
{
    constexpr int kMany = 40000;
    // Class 2: two people in five; section 5: four in five; first names 2-59: three in five.
    OpenDirectory("large.mdb", kMany, {"_ISection", "_IClass"},
                  "SELECT x, (x * 7919) % 5000 + 2, x % 97 + 2, CASE WHEN x % 10 < 8 THEN 5 ELSE 3 END, "
                  "CASE WHEN x % 5 < 2 THEN 2 ELSE 3 END FROM c",
                  // A row below the first rowid, which every condition keeps.
                  {"INSERT INTO Data (_ROWID_, [_IKEY], [_ILast Name], [_IFirst Name], [_ISection], [_IClass]) "
                   "VALUES (-7, 40001, 2, 2, 5, 2)"});
    const std::string section = "([DATA].[_ISection] BETWEEN 5 AND 5)";
    const std::string cls = "([DATA].[_IClass] BETWEEN 2 AND 2)";
    const std::string first = "([DATA].[_IFirst Name] BETWEEN 2 AND 59)";
    const struct {
        const char* name;
        std::string where;
        const char* index;  // the index a statement's count reads the people through; none: the table
    } cases[] = {
        {"the section written first", section + " AND " + cls, "Data._IClass"},
        {"the class written first", cls + " AND " + section, "Data._IClass"},
        {"each keeps most of the directory", section + " AND " + first, ""},
        {"three of them", first + " AND " + section + " AND " + cls, "Data._IClass"},
        // Few enough to count, too many for the section's rows to be read for each.
        {"a quarter and most", "([DATA].[_IFirst Name] BETWEEN 2 AND 26) AND " + section, "Data._IFirst Name"},
        // Too many for a set beside the fewest, few enough that both ranges' entries cost less
        // than the fewest's rows.
        {"a few and a fifth", "([DATA].[_IFirst Name] BETWEEN 2 AND 5) AND ([DATA].[_ISection] BETWEEN 3 AND 3)",
         "Data._IFirst Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
        const std::vector<long> expected = RawKeys("SELECT _IKEY FROM DATA WHERE " + c.where + sort + ", _ROWID_");
        ASSERT_GT(expected.size(), size_t(100));
        const std::string statement = "SELECT DATA.* FROM DATA WHERE " + c.where + sort;
        m_log.clear();
        CDaoRecordCounter counter;
        counter.Start(&m_db, statement.c_str());
        ASSERT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), long(expected.size()));
        size_t walked = 0;
        for (const PvStatementRun& r : m_log) {
            if (r.sql.rfind("SELECT", 0) != 0 || r.sql.find("LIMIT") != std::string::npos ||
                r.sql.find("sqlite_master") != std::string::npos || r.sql.find("max(") != std::string::npos)
                continue;
            ++walked;
            for (const std::string& step : Plan(r.sql))
                EXPECT_NE(step.find("COVERING INDEX"), std::string::npos) << step << "\n" << r.sql;
        }
        EXPECT_EQ(walked, size_t(std::count(c.where.begin(), c.where.end(), '[')) / 2);
        // Reached from its end without the counter, the result is counted through a statement.
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, statement.c_str());
        rs.MoveLast();
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        EXPECT_EQ(rs.GetRecordCount(), long(expected.size()));
        const PvStatementRun* count = nullptr;
        for (const PvStatementRun& r : m_log)
            if (r.sql.rfind("SELECT count(*) FROM DATA", 0) == 0) count = &r;
        ASSERT_NE(count, nullptr);
        const std::vector<std::string> plan = Plan(count->sql);
        ASSERT_EQ(plan.size(), 1u) << count->sql;
        if (*c.index)
            EXPECT_EQ(plan.front().rfind(std::string("SEARCH TABLE DATA USING INDEX ") + c.index + " (", 0), 0u)
                << plan.front() << "\n"
                << count->sql;
        else
            EXPECT_EQ(plan.front(), "SCAN TABLE DATA") << count->sql;
        std::vector<long> backward;
        for (int n = 0; n < 5 && !rs.IsBOF(); ++n, rs.MovePrev()) backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(backward, std::vector<long>(expected.rbegin(), expected.rbegin() + 5));
    }
}

// A condition on the people too large for a set, beside a related table's condition that keeps
// fewer rows: the count starts from the related table, the people's rows read only for its rows.
// The engine, which has no statistics, started from the people's index.
TEST_F(SearchPlanTest, AJoinsCountStartsFromTheRelatedTableWhereItKeepsFewer)
{
    // Section 2: four people in five, too many for a set; activities 12 and 13: one row in four. A
    // range on the related table, one value on the people: the engine would start from the value.
    const std::string join = "FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] ";
    const std::string where =
        "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] BETWEEN 12 AND 13)";
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::vector<long> expected =
        RawKeys("SELECT DATA._IKEY " + join + where + sort + ", DATA._ROWID_, [ACTIVITIES]._ROWID_");
    ASSERT_GT(expected.size(), size_t(kPeople / 10));
    const std::string statement = "SELECT DATA.* , [ACTIVITIES].[_IActivity] " + join + where + sort;
    m_log.clear();
    CDaoRecordCounter counter;
    counter.Start(&m_db, statement.c_str());
    ASSERT_TRUE(counter.Finish());
    EXPECT_EQ(counter.GetCount(), long(expected.size()));
    const PvStatementRun* count = nullptr;
    for (const PvStatementRun& r : m_log)
        if (r.sql.find("JOIN") != std::string::npos && r.sql.find("LIMIT") == std::string::npos) count = &r;
    ASSERT_NE(count, nullptr);
    const std::vector<std::string> plan = Plan(count->sql);
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(plan.front().rfind("SEARCH TABLE ACTIVITIES USING ", 0), 0u) << plan.front() << "\n" << count->sql;
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, statement.c_str());
    std::vector<long> keys;
    for (; !rs.IsEOF(); rs.MoveNext()) keys.push_back(Num(rs.GetFieldValue("_IKEY")));
    EXPECT_EQ(keys, expected);
}

// The last record of a large sorted result is reached without reading the records before it:
// the count and a few rows from the end. The records between are found from the nearer side,
// bookmarks taken at the end stay good, and a change fills in whatever was not read.
TEST_F(SearchPlanTest, TheLastRecordIsReachedFromTheEnd)
{
    const char* statement = "SELECT * FROM Data ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::vector<long> expected =
        RawKeys("SELECT _IKEY FROM Data ORDER BY [_ILast Name], [_IFirst Name], _ROWID_");
    ASSERT_EQ(expected.size(), size_t(kPeople));
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, statement);
    rs.Move(59);  // a first screen
    m_log.clear();
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), kPeople);
    EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
    // The count, the record and the screen above it: nothing like the whole table.
    for (int i = 0; i < 60; ++i) rs.MovePrev();
    EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(kPeople - 61)]);
    EXPECT_LT(RowsRead(), kPeople / 10);
    const COleVariant last = [&] {
        rs.MoveLast();
        return rs.GetBookmark();
    }();
    rs.SetAbsolutePosition(kPeople - 3000);  // far from both sides: the rest is read at once
    EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(kPeople - 3000)]);
    rs.SetBookmark(last);
    EXPECT_EQ(rs.GetAbsolutePosition(), kPeople - 1);

    // A count the caller made of the same statement is not made again.
    CDaoRecordCounter counter;
    counter.Start(&m_db, "SELECT * FROM Data");
    ASSERT_TRUE(counter.Finish());
    CDaoRecordset counted(&m_db);
    counted.Open(dbOpenDynaset, statement);
    counted.PvTakeRecordCount(counter.GetCount());
    m_log.clear();
    const size_t heapBefore = mallinfo2().uordblks;
    counted.MoveLast();
    const size_t heapAfter = mallinfo2().uordblks;
    // Nothing is held for the records between the first screen and the end.
    EXPECT_LT(heapAfter - std::min(heapAfter, heapBefore), size_t(kPeople) * sizeof(void*) * 2);
    EXPECT_EQ(counted.GetRecordCount(), kPeople);
    EXPECT_EQ(Num(counted.GetFieldValue("_IKEY")), expected.back());
    for (const PvStatementRun& r : m_log) EXPECT_EQ(r.sql.find("count("), std::string::npos) << r.sql;

    // A change made while the middle is unread: every record is there after it.
    CDaoRecordset other(&m_db);
    other.Open(dbOpenDynaset, statement);
    other.MoveLast();
    other.MoveFirst();
    other.Edit();
    other.SetFieldValue("_ISection", COleVariant(long(9)));
    other.Update();
    std::vector<long> walked;
    for (other.MoveFirst(); !other.IsEOF(); other.MoveNext()) walked.push_back(Num(other.GetFieldValue("_IKEY")));
    EXPECT_EQ(walked, expected);

    // A record deleted on either side while the middle is unread: the rest keep their order.
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "deleted at the end" : "deleted at the front");
        CDaoRecordset gone(&m_db);
        gone.Open(dbOpenDynaset, statement);
        gone.MoveLast();
        std::vector<long> left = RawKeys("SELECT _IKEY FROM Data ORDER BY [_ILast Name], [_IFirst Name], _ROWID_");
        if (atEnd) {
            left.pop_back();
        } else {
            gone.MoveFirst();
            left.erase(left.begin());
        }
        gone.Delete();
        gone.SetAbsolutePosition(long(left.size()) / 2);
        EXPECT_EQ(Num(gone.GetFieldValue("_IKEY")), left[left.size() / 2]);
        std::vector<long> after;
        for (gone.MoveFirst(); !gone.IsEOF(); gone.MoveNext()) after.push_back(Num(gone.GetFieldValue("_IKEY")));
        EXPECT_EQ(after, left);
    }
}

// A keyset ordered by two indexed columns read whole (every record asked for, or a far jump from
// its end) takes the whole order at once from the indexes' entries, the second column's places breaking the first's ties and each condition met
// on its own index, no row of the table read. From the first screen and from the end alike, in
// either direction, the order is the statement's own.
TEST_F(SearchPlanTest, AKeysetReadWholeTakesItsOrderFromTheIndexes)
{
    // Null names among them: the engine orders a null first going up, last going down.
    m_db.Execute("UPDATE Data SET [_IFirst Name] = NULL WHERE _IKEY % 53 = 0");
    m_db.Execute("UPDATE Data SET [_ILast Name] = NULL WHERE _IKEY % 61 = 0");
    const struct {
        const char* name;
        std::string where, order, tie;
        bool fromTheEnd, fromEntries;
    } cases[] = {
        {"the whole directory", "", "[_ILast Name], [_IFirst Name]", "", false, true},
        {"a section", " WHERE ([DATA].[_ISection] BETWEEN 2 AND 2)", "[_ILast Name], [_IFirst Name]", "", false, true},
        {"two conditions, from the end",
         " WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) AND ([DATA].[_IFirst Name] BETWEEN 2 AND 30)",
         "[_ILast Name], [_IFirst Name]", "", true, true},
        {"both turned", "", "[_ILast Name] DESC, [_IFirst Name] DESC", " DESC", true, true},
        {"the second turned", " WHERE ([DATA].[_ISection] BETWEEN 2 AND 2)", "[_ILast Name], [_IFirst Name] DESC",
         " DESC", false, true},
        // Too few records for the indexes' entries to cost less than the records sorted whole.
        {"a section of few", " WHERE ([DATA].[_ISection] BETWEEN 3 AND 3)", "[_ILast Name], [_IFirst Name]", "", false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected =
            RawKeys("SELECT _IKEY FROM Data" + c.where + " ORDER BY " + c.order + ", _ROWID_" + c.tie);
        ASSERT_GT(expected.size(), size_t(c.fromEntries ? 6000 : 1000));
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, ("SELECT * FROM Data" + c.where + " ORDER BY " + c.order).c_str());
        rs.Move(59);  // a first screen
        if (c.fromTheEnd) {
            rs.MoveLast();
            EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        }
        // Counted, then every record asked for, as the view and the grid do before a far row (a
        // letter, Scroll To).
        if (!c.fromTheEnd) {
            CDaoRecordCounter counter;
            counter.Start(&m_db, rs.GetSQL());
            ASSERT_TRUE(counter.Finish());
            rs.PvTakeRecordCount(counter);
        }
        m_log.clear();
        if (!c.fromTheEnd) rs.PvPrepareFullPass();
        const long middle = long(expected.size()) / 2;
        rs.SetAbsolutePosition(middle);
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(middle)]);
        // The whole order came from the indexes (the second column's read whole places every
        // person), no statement reading the table; or, for few records, from the records sorted.
        long placed = 0;
        for (const PvStatementRun& r : m_log) {
            if (r.sql.find("INDEXED BY [Data._IFirst Name] ORDER BY") != std::string::npos) placed += r.rows;
            if (!c.fromEntries || r.sql.find("INDEXED BY") == std::string::npos) continue;
            for (const std::string& step : Plan(r.sql))
                if (step.find("TABLE DATA ") != std::string::npos || step.find("TABLE Data ") != std::string::npos) {
                    EXPECT_NE(step.find("COVERING INDEX"), std::string::npos) << step << "\n" << r.sql;
                }
        }
        EXPECT_EQ(placed, c.fromEntries ? kPeople : 0);
        std::vector<long> walked;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) walked.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(walked, expected);
    }
}

// The end of the directory in two columns' order, where the last tied group of the first is large:
// the group's members come from the first column's index, the walk along the second's index reads
// the row of a member it meets alone (for the conditions), and reading on backwards goes from the
// group to the records before it. A small last group, or a
// null one, is sorted as before. The records and their order are the statement's own throughout.
TEST_F(SearchPlanTest, TheEndOfALargeLastGroupIsWalkedAlongTheNextColumnsIndex)
{
    // Some people without a rank: the nulls lead an ascending order and end a descending one.
    m_db.Execute("UPDATE Data SET [_ILast Name] = NULL WHERE _IKEY % 97 = 0", dbFailOnError);
    const struct Case {
        const char* name;
        std::string where = {};  // the conditions, and the order: the statement's and the raw one's
        std::string order;
        std::string ties;  // the raw one's rowid ties
        bool walked;
    } cases[] = {
        {.name = "by name",
         .order = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]",
         .ties = ", _ROWID_",
         .walked = true},
        {.name = "last name descending: its nulls are the last group",
         .order = " ORDER BY [_ILast Name] DESC, [_IFirst Name]",
         .ties = ", _ROWID_",
         .walked = false},
        {.name = "first name descending",
         .order = " ORDER BY [_ILast Name], [_IFirst Name] DESC",
         .ties = ", _ROWID_ DESC",
         .walked = true},
        {.name = "by first name, then last name",
         .order = " ORDER BY [_IFirst Name] ASC, Data.[_ILast Name]",
         .ties = ", _ROWID_",
         .walked = true},
        {.name = "a small last group",
         .order = " ORDER BY [_ISection], [_ILast Name]",
         .ties = ", _ROWID_",
         .walked = false},
        {.name = "a condition most people meet",
         .where = " WHERE ([DATA].[_ISection] BETWEEN 2 AND 2)",
         .order = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]",
         .ties = ", _ROWID_",
         .walked = true},
        {.name = "a condition a fifth meet: sorted, where a screen of the walk would pass over most of the index",
         .where = " WHERE ([DATA].[_ISection] BETWEEN 3 AND 3)",
         .order = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]",
         .ties = ", _ROWID_",
         .walked = false},
        {.name = "two conditions, one of them a set",
         .where = " WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) AND ([DATA].[_IFirst Name] BETWEEN 2 AND 30)",
         .order = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name] DESC",
         .ties = ", _ROWID_ DESC",
         .walked = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected = RawKeys("SELECT _IKEY FROM Data" + c.where + c.order + c.ties);
        ASSERT_GT(expected.size(), size_t(kPeople) / 6);
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, ("SELECT * FROM Data" + c.where + c.order).c_str());
        rs.Move(59);  // a first screen
        m_log.clear();
        rs.MoveLast();
        std::vector<long> backward{Num(rs.GetFieldValue("_IKEY"))};
        for (int i = 0; i < 60; ++i) {
            rs.MovePrev();
            backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        }
        const PvStatementRun* group = nullptr;
        for (const PvStatementRun& r : m_log)
            if (r.sql.find("WHERE _ROWID_ IN (SELECT _ROWID_") != std::string::npos) group = &r;
        EXPECT_EQ(group != nullptr, c.walked);
        if (group) {
            const std::vector<std::string> plan = Plan(group->sql);
            auto has = [&](const std::string& step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
            // Along the second column's index, the members from the first's alone, nothing sorted.
            const std::string second =
                c.order.find("[_IFirst Name] ASC") != std::string::npos ? "_ILast Name" : "_IFirst Name";
            const std::string first = second == "_IFirst Name" ? "_ILast Name" : "_IFirst Name";
            std::string steps;
            for (const std::string& step : plan) steps += step + "\n";
            // Without a condition no person's row is read but the screen's.
            const std::string walk = c.where.empty() ? "USING COVERING INDEX Data." : "INDEX Data.";
            EXPECT_NE(plan.front().find(walk + second), std::string::npos) << steps;
            EXPECT_TRUE(has("SEARCH TABLE Data USING COVERING INDEX Data." + first + " (" + first + "=?)")) << steps;
            EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
            // A screen of the group, not the group: the rows read are the screen's.
            EXPECT_LE(group->rows, 61);
        }
        // On backwards past the group, into the records before it, as far as one side reads.
        for (int i = 0; i < 1400; ++i) {
            rs.MovePrev();
            backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        }
        const std::vector<long> tail(expected.rbegin(), expected.rbegin() + long(backward.size()));
        EXPECT_EQ(backward, tail);
        // Each side read on: nothing sorted the whole table to settle them.
        for (const PvStatementRun& r : m_log) EXPECT_EQ(r.sql.find("ORDER BY +"), std::string::npos) << r.sql;
        // And the whole order, from the first, as it stands now.
        std::vector<long> forward;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);
    }
}

// The end of a join read from the last records its count kept: each is read by its rows' rowids,
// whether the join is walked along its order's index or sorted whole. Backwards past
// them, at a position between, and forwards, the records and their order are the statement's own.
// A count that kept none (an outer join's missing rows, another statement counted) leaves the end
// to be read as before.
TEST_F(SearchPlanTest, TheEndOfAJoinIsReadFromTheRecordsItsCountKept)
{
    // A third of the people have no activity: an outer join gives them with none.
    m_db.Execute("DELETE FROM Activities WHERE _IKEY % 3 = 0 AND _IActivity <> 13", dbFailOnError);
    const std::string join = "FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] ";
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::string ties = ", DATA._ROWID_, [ACTIVITIES]._ROWID_";
    const struct Case {
        const char* name;
        std::string where, order;
        bool kept = true;
        bool ordered = true;  // the statement counted is the recordset's, its order included
    } cases[] = {
        {.name = "walked along the name index",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2) AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 13)",
         .order = sort},
        {.name = "descending, some people twice (two activities)",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) AND ([ACTIVITIES].[_IActivity] >= 2)",
         .order = " ORDER BY Data.[_ILast Name] DESC, Data.[_IFirst Name]"},
        {.name = "an activity alone: its count reads no person's row, and keeps nothing that would need one",
         .where = "WHERE ([ACTIVITIES].[_IActivity] >= 2)",
         .order = sort,
         .kept = false},
        {.name = "sorted whole: an order no index gives",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 2 AND 3) AND ([ACTIVITIES].[_IActivity] BETWEEN 2 AND 13)",
         .order = " ORDER BY Data.[_IFirst Name] * 2 DESC, Data.[_ILast Name]"},
        {.name = "an outer join: the last people have no activity",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 2 AND 2 OR [ACTIVITIES].[_IActivity] BETWEEN 3 AND 3)",
         .order = sort,
         .kept = false},
        {.name = "the count of the statement without its order",
         .where = "WHERE ([ACTIVITIES].[_IActivity] >= 2)",
         .order = sort,
         .kept = false,
         .ordered = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected = RawKeys("SELECT DATA._IKEY " + join + c.where + c.order + ties);
        ASSERT_GT(expected.size(), 2600u);
        const std::string statement = "SELECT DATA.* , [ACTIVITIES].[_IActivity] " + join + c.where + c.order;
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, statement.c_str());
        rs.Move(59);  // a first screen
        CDaoRecordCounter counter;
        counter.Start(&m_db, c.ordered ? rs.GetSQL() : CString(("SELECT DATA.* " + join + c.where).c_str()));
        ASSERT_TRUE(counter.Finish());
        ASSERT_EQ(counter.GetCount(), long(expected.size()));
        rs.PvTakeRecordCount(counter);
        m_log.clear();
        rs.MoveLast();
        EXPECT_EQ(rs.GetRecordCount(), long(expected.size()));
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected.back());
        bool named = false;
        for (const PvStatementRun& r : m_log)
            named = named || (r.sql.find("[DATA].[_ROWID_] = ?") != std::string::npos &&
                              r.sql.find("[ACTIVITIES].[_ROWID_] = ?") != std::string::npos);
        EXPECT_EQ(named, c.kept);
        // The last record, from the kept ones sorted: not the people before them.
        if (c.kept) {
            EXPECT_LT(RowsRead(), 20);
        }
        // Back past the kept records into the rest, then a record between the ends, then all.
        std::vector<long> backward{Num(rs.GetFieldValue("_IKEY"))};
        for (int i = 0; i < 300; ++i) {
            rs.MovePrev();
            backward.push_back(Num(rs.GetFieldValue("_IKEY")));
        }
        EXPECT_EQ(backward, std::vector<long>(expected.rbegin(), expected.rbegin() + long(backward.size())));
        const long middle = long(expected.size()) / 2;
        rs.SetAbsolutePosition(middle);
        EXPECT_EQ(Num(rs.GetFieldValue("_IKEY")), expected[size_t(middle)]);
        std::vector<long> forward;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) forward.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(forward, expected);
    }
}

// Two conditions on the directory and one on a related table: the probe, the keys and the count
// find the records from the indexes, each small condition a set of rowids tested on the entry the
// read stands on, and read a person's row only for a record every condition keeps. The records,
// their order and their count are the statement's own.
TEST_F(SearchPlanTest, SmallConditionsAreAnsweredFromTheirIndexes)
{
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::string two = "WHERE ([DATA].[_IFirst Name] BETWEEN 2 AND 5) AND ([DATA].[_ISection] BETWEEN 3 AND 3)";
    const std::string join = "FROM (DATA ) LEFT JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] ";
    const struct {
        const char* name;
        std::string statement, old;
    } cases[] = {
        {"two conditions on the directory", "SELECT DATA.* FROM DATA " + two + sort,
         "SELECT _IKEY FROM DATA " + two + sort + ", _ROWID_"},
        {"and one on a related table",
         "SELECT DATA.* , [ACTIVITIES].[_IActivity] " + join + two + " AND ([ACTIVITIES].[_IActivity] = 3)" + sort,
         "SELECT DATA._IKEY " + join + two + " AND ([ACTIVITIES].[_IActivity] = 3)" + sort +
             ", DATA._ROWID_, [ACTIVITIES]._ROWID_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<long> expected = RawKeys(c.old);
        ASSERT_GT(expected.size(), 20u);
        m_log.clear();
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, c.statement.c_str());
        std::vector<long> keys;
        for (; !rs.IsEOF(); rs.MoveNext()) keys.push_back(Num(rs.GetFieldValue("_IKEY")));
        EXPECT_EQ(keys, expected);
        CDaoRecordCounter counter;
        counter.Start(&m_db, c.statement.c_str());
        ASSERT_TRUE(counter.Finish());
        EXPECT_EQ(counter.GetCount(), long(expected.size()));
        const PvStatementRun* probe = nullptr;
        const PvStatementRun* count = nullptr;
        std::vector<const PvStatementRun*> planned;  // every statement the plan was chosen with
        for (const PvStatementRun& r : m_log) {
            if (r.sql.find("LIMIT 1 OFFSET 2000") != std::string::npos) probe = &r;
            if (r.sql.rfind("SELECT 1 ", 0) == 0 && r.sql.find("LIMIT") == std::string::npos) count = &r;
            if (r.sql.find("LIMIT") != std::string::npos) planned.push_back(&r);
        }
        // The records are not read to learn whether they are many: one condition alone keeps too
        // few, as its index tells.
        EXPECT_EQ(probe, nullptr) << probe->sql;
        ASSERT_NE(count, nullptr);
        planned.push_back(count);
        for (const PvStatementRun* r : planned) {
            const std::vector<std::string> plan = Plan(r->sql);
            auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
            // Every step on the people reads an index alone: no person's row is read to test a condition.
            for (const std::string& step : plan) {
                if (step.find("TABLE DATA ") != std::string::npos) {
                    EXPECT_NE(step.find("COVERING INDEX"), std::string::npos) << step << "\n" << r->sql;
                }
            }
            if (r == probe || r == count) {
                EXPECT_TRUE(has("EXECUTE LIST SUBQUERY 1")) << r->sql;
            }
        }
    }
}

// One condition a fifth of the directory meets, alone: too many records to sort whole before the
// first, too few for the order's index to be walked reading a row for each it passes. The walk
// tests the condition on its own index's entries instead, as a set of rowids; the records, their
// order and their count are the statement's own.
TEST_F(SearchPlanTest, AConditionAloneIsTestedOnItsIndexWhileTheOrdersIndexIsWalked)
{
    const std::string sort = " ORDER BY Data.[_ILast Name], Data.[_IFirst Name]";
    const std::string where = " WHERE ([DATA].[_ISection] BETWEEN 3 AND 3)";
    const std::vector<long> expected = RawKeys("SELECT _IKEY FROM DATA" + where + sort + ", _ROWID_");
    ASSERT_GT(expected.size(), 2000u);
    m_log.clear();
    const std::string statement = "SELECT DATA.* FROM DATA" + where + sort;
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, statement.c_str());
    // The end reached before the count is known counts from the condition's own range.
    {
        CDaoRecordset end(&m_db);
        end.Open(dbOpenDynaset, statement.c_str());
        end.MoveLast();
        EXPECT_EQ(Num(end.GetFieldValue("_IKEY")), expected.back());
    }
    int counts = 0;
    for (const PvStatementRun& r : m_log) {
        if (r.sql.rfind("SELECT count(*) FROM DATA", 0) != 0) continue;
        ++counts;
        for (const std::string& step : Plan(r.sql)) EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << r.sql;
    }
    EXPECT_GT(counts, 0);
    std::vector<long> keys;
    for (; !rs.IsEOF(); rs.MoveNext()) keys.push_back(Num(rs.GetFieldValue("_IKEY")));
    EXPECT_EQ(keys, expected);
    CDaoRecordCounter counter;
    counter.Start(&m_db, statement.c_str());
    ASSERT_TRUE(counter.Finish());
    EXPECT_EQ(counter.GetCount(), long(expected.size()));
    const PvStatementRun* reader = Reader();
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(reader->sql.find("INDEXED BY [Data._ILast Name]"), std::string::npos) << reader->sql;
    const std::vector<std::string> plan = Plan(reader->sql);
    auto has = [&](const char* step) { return std::find(plan.begin(), plan.end(), step) != plan.end(); };
    EXPECT_TRUE(has("SCAN TABLE DATA USING INDEX Data._ILast Name")) << reader->sql;
    EXPECT_TRUE(has("EXECUTE LIST SUBQUERY 1")) << reader->sql;
    // A range of one value is looked up as that value.
    EXPECT_TRUE(has("SEARCH TABLE DATA USING COVERING INDEX Data._ISection (_ISection=?)")) << reader->sql;
    EXPECT_FALSE(has("USE TEMP B-TREE FOR ORDER BY")) << reader->sql;
}

/*
 * Drives DAO-style recordsets against a Jet database that the fixture builds fresh for each test.
 * The checks cover binding columns to members, walking and editing a table in index order, and
 * adding, editing and deleting through dynasets. CTreeSet and CNotesSet bind columns to members in
 * DoFieldExchange, and m_nFields must match the number of bindings. SetUp stores the built file's
 * path in g_customPath, which CTreeSet reads as its default database, so SetUp must run before any
 * CTreeSet opens. Each test changes rows through members and then reads the outcome back, often
 * through a separate snapshot.
 */
#include "dao_fixture.h"

namespace {

// Holds the path of the database that SetUp builds; GetDefaultDBName returns it, so a CTreeSet
// made without a database opens this file.
std::string g_customPath;

// Record classes shaped like the outline's and the notes' ones.
class CTreeSet : public CDaoRecordset {
public:
    // The count of 9 must equal the number of DFX_ calls below; the table type lets a bare Open()
    // read the Tree table directly and use its indexes.
    explicit CTreeSet(CDaoDatabase* pdb = nullptr) : CDaoRecordset(pdb)
    {
        m_nFields = 9;
        m_nDefaultType = dbOpenTable;
    }
    CString GetDefaultDBName() override { return g_customPath.c_str(); }
    CString GetDefaultSQL() override { return "[Tree]"; }
    // Columns are bound in call order with a 255-character limit on each text, while the table's
    // Key column holds only 50, so an over-long key is caught by the database on Update.
    void DoFieldExchange(CDaoFieldExchange* pFX) override
    {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Text(pFX, "[Key]", m_Key, 255);
        DFX_Long(pFX, "[Order]", m_Order);
        DFX_Text(pFX, "[Parent]", m_Parent, 255);
        DFX_Text(pFX, "[Text]", m_Text, 255);
        DFX_Long(pFX, "[Image]", m_Image);
        DFX_Long(pFX, "[Selected Image]", m_SelectedImage);
        DFX_Text(pFX, "[Type]", m_Type, 255);
        DFX_Text(pFX, "[Link]", m_Link, 255);
        DFX_Long(pFX, "[Expanded]", m_Expanded);
    }

    // The outline's append: after the highest Order, inside a transaction.
    void AppendRow(const char* key, const char* parent, const char* text)
    {
        // With the Order index current, MoveLast lands on the highest Order, which seeds the new
        // row's value; on an empty table MoveLast fails before the transaction begins.
        MoveLast();
        const long order = m_Order;
        // The add runs inside the workspace transaction, so Update and the commit form one unit.
        m_pDatabase->m_pWorkspace->BeginTrans();
        AddNew();
        m_Key = key;
        m_Parent = parent;
        m_Text = text;
        m_Image = 4;
        m_SelectedImage = 5;
        m_Link = "";
        m_Type = "";
        // With rows at Order 1 and 2, the first append stores 3 and the next stores 4.
        m_Order = order + 1;
        m_Expanded = 0;
        Update();
        m_pDatabase->m_pWorkspace->CommitTrans();
    }

    CString m_Key, m_Parent, m_Text, m_Type, m_Link;
    long m_Order = 0, m_Image = 0, m_SelectedImage = 0, m_Expanded = 0;
};

// Binds the Annotations table's two columns; the constructor takes the database to read, and
// callers open it as a dynaset with their own SQL.
class CNotesSet : public CDaoRecordset {
public:
    explicit CNotesSet(CDaoDatabase* pdb) : CDaoRecordset(pdb) { m_nFields = 2; }
    CString GetDefaultSQL() override { return "[Annotations]"; }
    void DoFieldExchange(CDaoFieldExchange* pFX) override
    {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Long(pFX, "[_IKEY]", m_IKEY);
        DFX_Text(pFX, "[MEMO]", m_MEMO, 255);
    }
    LONG m_IKEY = 0;
    CString m_MEMO;
};

}  // namespace

class FieldExchangeTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // Favorites (Order 2) is inserted before Views (Order 1), so a walk that yields Views
        // first proves the Order index sets the sequence, not insertion order; one annotation with
        // key 7 exists.
        g_customPath =
            MakeDb("custom.mdb",
                   {"CREATE TABLE Tree ([Key] TEXT(50), [Order] LONG, Parent TEXT(50), [Text] TEXT(255), Image LONG, "
                    "[Selected Image] LONG, Type TEXT(20), Link MEMO, Expanded LONG)",
                    "CREATE INDEX [Order] ON Tree ([Order])", "CREATE TABLE Annotations ([_IKEY] LONG, MEMO TEXT(255))",
                    "INSERT INTO Tree VALUES ('Favorites', 2, '', 'Favorites', 1, 1, '', '', 0)",
                    "INSERT INTO Tree VALUES ('Views', 1, '', 'Directory Views', 0, 0, '', '', 1)",
                    "INSERT INTO Annotations VALUES (7, 'likes tea')"},
                   "");
    }
};

TEST_F(FieldExchangeTest, TreeRecordsetWalksAndAppendsInOrder)
{
    CTreeSet set;  // opens the default database itself
    set.Open();
    EXPECT_EQ(set.GetType(), dbOpenTable);
    // Index order makes the walk give "Views:1 Favorites:2 " even though Favorites was stored
    // first.
    set.SetCurrentIndex("Order");
    set.SetLockingMode(FALSE);
    set.MoveFirst();
    std::string walked;
    while (!set.IsEOF()) {
        walked += set.m_Key.str() + ":" + std::to_string(set.m_Order) + " ";
        set.MoveNext();
    }
    EXPECT_EQ(walked, "Views:1 Favorites:2 ");
    set.AppendRow("A", "Favorites", "First");
    // A 255-character text fills both the TEXT(255) column and the bound length exactly.
    set.AppendRow("B", "Favorites", std::string(255, 'x').c_str());
    set.MoveLast();
    EXPECT_EQ(set.m_Key, "B");
    // Orders 1 and 2 already existed, so the two appends took 3 and 4.
    EXPECT_EQ(set.m_Order, 4);
    EXPECT_EQ(set.m_Text.GetLength(), 255);
    set.MovePrev();
    EXPECT_EQ(set.m_Key, "A");
    EXPECT_EQ(set.m_Order, 3);
    EXPECT_EQ(set.m_Image, 4);

    // editing through the members writes only what changed
    set.Edit();
    set.m_Text = "Renamed";
    set.Update();
    // A separate snapshot reads the stored rows back, so the check does not rest on the members of
    // set.
    CDaoRecordset check(set.m_pDatabase);
    // The Favorites children ordered by Order are A (3) then B (4), so the first row read is A,
    // whose Text was renamed.
    check.Open(dbOpenSnapshot, "Select * from Tree Where Parent='Favorites' ORDER BY [Order]");
    EXPECT_EQ(CString(check.GetFieldValue("Text").bstrVal), "Renamed");
    EXPECT_EQ(check.GetFieldValue("Link").vt, VT_BSTR);  // an empty member stores an empty text
    set.Close();

    // a text too long is refused, nothing stored
    CTreeSet again;
    again.Open();
    again.AddNew();
    again.m_Key = std::string(51, 'k').c_str();
    // Key is TEXT(50), so 51 characters make Update fail with the expected code; CancelUpdate
    // drops the pending add, leaving the four rows from the appends.
    EXPECT_EQ(DaoErrorOf([&] { again.Update(); }), 3163);
    again.CancelUpdate();
    EXPECT_EQ(again.GetRecordCount(), 4);
}

TEST_F(FieldExchangeTest, AppendingToAnEmptyTableFails)
{
    {
        CDaoDatabase db;
        db.Open(g_customPath.c_str());
        // The database object closes at the closing brace, before the recordset opens the same
        // file.
        db.Execute("DELETE FROM Tree");
    }
    CTreeSet set;
    set.Open();
    // With no rows, the MoveLast inside AppendRow raises the expected error, so no row is added.
    EXPECT_EQ(DaoErrorOf([&] { set.AppendRow("A", "", "x"); }), 3021);
    EXPECT_EQ(set.GetRecordCount(), 0);
}

TEST_F(FieldExchangeTest, NotesRecordsetReadsAddsEditsAndDeletes)
{
    CDaoDatabase db;
    db.Open(g_customPath.c_str());
    // Key 7 exists from SetUp and takes the edit branch; key 8 does not and takes the add branch.
    for (long key : {7L, 8L}) {
        CNotesSet notes(&db);
        notes.Open(dbOpenDynaset,
                   ("SELECT * FROM Annotations WHERE ([Annotations].[_IKEY]=" + std::to_string(key) + ")").c_str());
        // The dynaset already selects only this key, so FindFirst just reports whether that single
        // row exists.
        const bool found = notes.FindFirst(("[Annotations].[_IKEY] = " + std::to_string(key)).c_str());
        if (found) {
            EXPECT_EQ(notes.m_MEMO, "likes tea");
            notes.Edit();
            notes.m_MEMO = "likes coffee";
            notes.Update();
        } else {
            notes.AddNew();
            notes.m_IKEY = LONG(key);
            notes.m_MEMO = "new note";
            notes.Update();
        }
    }
    CNotesSet all(&db);
    all.Open(dbOpenDynaset, "SELECT * FROM Annotations ORDER BY [_IKEY]");
    // Rows come in key order: 7, now edited to coffee, then 8, which was added.
    EXPECT_EQ(all.m_MEMO, "likes coffee");
    all.MoveNext();
    EXPECT_EQ(all.m_IKEY, 8);
    EXPECT_EQ(all.m_MEMO, "new note");
    all.Delete();
    all.Requery();
    // MoveLast makes the record count cover every row, which after deleting key 8 leaves only key
    // 7.
    all.MoveLast();
    EXPECT_EQ(all.GetRecordCount(), 1);
}

TEST_F(FieldExchangeTest, SharedOpensOfOneFileDoNotLockEachOtherOut)
{
    // The outline keeps its table open while a notes window writes through its own database.
    CTreeSet outline;
    outline.Open();
    outline.SetCurrentIndex("Order");
    CDaoDatabase notesDb;
    notesDb.Open(g_customPath.c_str());
    CNotesSet notes(&notesDb);
    notes.Open(dbOpenDynaset, "SELECT * FROM Annotations");
    notes.AddNew();
    notes.m_IKEY = 9;
    notes.m_MEMO = "while the outline reads";
    // An expected code of 0 means the add through a second database on the same file raised no
    // error while the outline's table stayed open.
    EXPECT_EQ(DaoErrorOf([&] { notes.Update(); }), 0);
    // The test expects the outline to sit on Views (Order 1) after the index is set, so one
    // MoveNext reaches Favorites.
    outline.MoveNext();
    EXPECT_EQ(outline.m_Key, "Favorites");
    notesDb.m_pWorkspace->BeginTrans();
    outline.Edit();
    outline.m_Expanded = 1;
    outline.Update();
    notes.MoveFirst();
    notes.Delete();
    // The checks after the rollback expect both changes made inside the transaction to be undone:
    // Favorites keeps Expanded 0, and Annotations keeps its two rows, keys 7 and 9.
    notesDb.m_pWorkspace->Rollback();
    CDaoRecordset check(&notesDb);
    check.Open(dbOpenSnapshot, "SELECT * FROM Annotations ORDER BY [_IKEY]");
    check.MoveLast();
    EXPECT_EQ(check.GetRecordCount(), 2);
    CDaoRecordset tree(&notesDb);
    tree.Open(dbOpenSnapshot, "SELECT Expanded FROM Tree WHERE [Key] = 'Favorites'");
    EXPECT_EQ(tree.GetFieldValue(0).lVal, 0);
}

TEST_F(FieldExchangeTest, TableRecordsetEditsAndDeletesInIndexOrder)
{
    CTreeSet set;
    set.Open();
    set.SetCurrentIndex("Order");
    // After these appends the index order is Views 1, Favorites 2, A 3, B 4.
    set.AppendRow("A", "Favorites", "a");
    set.AppendRow("B", "Favorites", "b");
    // walk to a row and delete it: the next row follows
    set.MoveFirst();
    while (!set.IsEOF() && set.m_Key != "Favorites") set.MoveNext();
    ASSERT_FALSE(set.IsEOF());
    set.Delete();
    EXPECT_TRUE(set.IsDeleted());
    // Deleting Favorites leaves three rows, while the deleted record stays current until the next
    // move.
    EXPECT_EQ(set.GetRecordCount(), 3);
    set.MoveNext();
    EXPECT_EQ(set.m_Key, "A");
    // a changed key moves the row in the index order, and the record stays current
    set.Edit();
    // Order 0 puts A ahead of Views, and the record stays current at position 0.
    set.m_Order = 0;
    set.Update();
    EXPECT_EQ(set.m_Key, "A");
    EXPECT_EQ(set.GetAbsolutePosition(), 0);
    set.MoveNext();
    EXPECT_EQ(set.m_Key, "Views");
    set.MoveLast();
    EXPECT_EQ(set.m_Key, "B");
    // After deleting B the order ends A, Views, so MoveNext runs off the end and MovePrev returns
    // to Views.
    set.Delete();
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    set.MovePrev();
    EXPECT_EQ(set.m_Key, "Views");
}

/*
 * Tests how CViewerDoc opens the directory database and reads its Application values. Each test
 * writes a fresh database file into its own temporary folder, points the program at it, and checks
 * the cipher keying, the default sort, the title and the footnote. The tests treat the cipher key
 * as derived from the DefaultSort1 and DefaultSort2 values, and enciphered Data rows built with
 * the same derivation show whether a key reads the stored names. MsgBoxLog records each message
 * box and gives the queued Retry or Cancel answers. TearDown clears the observer, the remembered
 * faults, the files and the configuration, so no test sees another test's state.
 */
#include "app/ViewerDoc.h"

#include "app/BlowfishCipher.h"
#include "app/CipherKey.h"
#include "app/DirectoryKey.h"
#include "app/Config.h"
#include "app/DirectoryFault.h"
#include "platform/win/pvwin.h"
#include "tests/app/msgbox_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of table Application, key and value.
struct Row {
    const char* key;
    const char* value;
};

class ViewerDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window system and the start-up-abandoned flag are reset because some tests check the
        // flag after a Cancel.
        PvResetWindowSystem();
        PvResetStartupAbandoned();
        // The process id and the test name keep concurrent runs and separate tests from sharing a
        // file.
        dir = fs::temp_directory_path() / ("pv_doc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "directory.mdb").string();
        // Makes the document open this test's file instead of the installed directory.
        PvSetDatabasePathForTest(path.c_str());
    }
    void TearDown() override
    {
        PvSetMessageBoxObserver(nullptr);
        PvResetDirectoryFaults();
        fs::remove_all(dir);
        ResetConfiguration();
    }

    // A directory database with table Application and, when given, table Data with the stored
    // values of a Last Name field.
    void makeDatabase(const std::vector<Row>& rows, bool withTable = true, const std::vector<std::string>& data = {})
    {
        CDaoDatabase db;
        // Creates an empty database with the directory's connect string, so the document can later
        // open it the way it opens a real directory.
        db.Create(path.c_str(), CString(dbLangGeneral) + kDirectoryConnect);
        if (!data.empty()) {
            db.Execute("CREATE TABLE Data ([_IKEY] LONG, [Last Name] TEXT(50), [_ILast Name] LONG)");
            long key = 0;
            for (const std::string& stored : data) {
                ++key;
                CString sql;
                // The stored form is printable; a quote in it is doubled inside the literal.
                std::string quoted;
                for (char ch : stored) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                sql.Format("INSERT INTO Data ([_IKEY], [Last Name], [_ILast Name]) VALUES (%ld, \"%s\", %ld)", key,
                           quoted.c_str(), key + 1);
                db.Execute(sql);
            }
        }
        // When withTable is false the file gets no Application table at all, for the case where
        // that table is absent.
        if (withTable) {
            db.Execute("CREATE TABLE Application ([Key] TEXT(50), [Value] TEXT(255))");
            for (const Row& r : rows) {
                CString sql;
                sql.Format("INSERT INTO Application ([Key], [Value]) VALUES (\"%s\", \"%s\")", r.key, r.value);
                db.Execute(sql);
            }
        }
        // The file is closed here, because an open handle would make the document's own open run
        // into a database already in use.
        db.Close();
    }

    fs::path dir;
    std::string path;
    MsgBoxLog boxes;
};

// The two sort rows key the cipher, and the other two rows give the title and the footnote.
const std::initializer_list<Row> kFullTable = {{"DefaultSort1", "Last Name"},
                                               {"DefaultSort2", "First Name"},
                                               {"AppTitle", "Hillcrest School"},
                                               {"Footnote", "2026-27"}};

// The message-box observer is a lambda with no capture, so it reaches the holder through this
// pointer.
CDaoDatabase* g_heldOpen = nullptr;

}  // namespace

TEST_F(ViewerDocTest, FirstOpenAlreadyKeysTheCipher)
{
    makeDatabase(kFullTable);
    // A cipher keyed with the same derivation enciphers a name; if the document deciphers it back,
    // its first open has keyed the cipher.
    CBlowfishCipher reference;
    reference.SetKey(DeriveCipherKey("Last Name", "First Name"));
    CString stored;
    reference.Encrypt("O'Neil", stored);

    CViewerDoc doc;
    EXPECT_FALSE(doc.IsCipherKeyed());
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    EXPECT_TRUE(doc.m_database.IsOpen());
    EXPECT_TRUE(doc.IsCipherKeyed());
    CString plain;
    doc.GetCipher()->Decrypt(stored, plain);
    EXPECT_STREQ(plain, "O'Neil");

    // Later calls derive the same key again and change nothing.
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    doc.GetCipher()->Decrypt(stored, plain);
    EXPECT_STREQ(plain, "O'Neil");
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(ViewerDocTest, ApplicationValues)
{
    makeDatabase(kFullTable);
    CViewerDoc doc;
    CString sort;
    doc.GetDefaultSort(sort);
    // Each default sort field becomes its Data _I column, and the columns are joined with ", ".
    EXPECT_STREQ(sort, "Data.[_ILast Name], Data.[_IFirst Name]");
    EXPECT_STREQ(doc.GetAppTitle(), "Hillcrest School");
    EXPECT_TRUE(doc.GetFootnote());
    EXPECT_STREQ(doc.m_strFootnote, "2026-27");
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(ViewerDocTest, MissingRowsGiveDefaultsAndOneMessageEach)
{
    // No AppTitle row and an empty Footnote, while both sort rows are present, so the cipher is
    // still keyed.
    makeDatabase({{"DefaultSort1", "Last Name"}, {"DefaultSort2", "First Name"}, {"Footnote", ""}});
    CViewerDoc doc;
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    EXPECT_TRUE(doc.IsCipherKeyed());

    EXPECT_STREQ(doc.GetAppTitle(), "Paravel");
    // The second call falls back to the default title again without raising a second message.
    EXPECT_STREQ(doc.GetAppTitle(), "Paravel");
    EXPECT_FALSE(doc.GetFootnote());  // empty footnote: false without a message
    std::vector<std::string> texts;
    for (const auto& e : boxes.entries()) texts.push_back(e.text);
    const std::vector<std::string> want = {
        "Error while reading title! The table named Application does not contain an entry for AppTitle"};
    EXPECT_EQ(texts, want) << "the same fault is told once";
}

namespace {

// Stored texts of table Data, enciphered with the key two Application values give.
std::vector<std::string> storedNames(const char* sort1, const char* sort2, std::initializer_list<const char*> names)
{
    CBlowfishCipher cipher;
    cipher.SetKey(DeriveCipherKey(sort1, sort2));
    std::vector<std::string> stored;
    for (const char* name : names) {
        CString text;
        cipher.Encrypt(name, text);
        stored.push_back(text.str());
    }
    return stored;
}

// The names include a quote, non-ASCII bytes and a hyphen.
const std::initializer_list<const char*> kNames = {"O'Neil", "Abbott", "\xC5\x81uczak", "Smith-Jones"};

}  // namespace

// Without the rows that key the cipher, or with rows whose key deciphers none of the stored
// names, the directory is unreadable: one message, the database let go, and every later
// operation on the directory ends quietly, so no ciphered bytes ever reach the screen.
TEST_F(ViewerDocTest, AnUnreadableDirectoryIsToldOnceAndOpensNothing)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        bool withTable;
        std::vector<std::string> data;  // the stored Last Name values of table Data
    };
    const Case cases[] = {
        {"DefaultSort2 before DefaultSort1",
         {{"DefaultSort2", "First Name"}, {"DefaultSort1", "Last Name"}, {"AppTitle", "T"}},
         true,
         {}},
        {"no DefaultSort2", {{"DefaultSort1", "Last Name"}, {"AppTitle", "T"}}, true, {}},
        {"no table Application", {}, false, {}},
        {"another installation's key", kFullTable, true, storedNames("Surname", "Given Name", kNames)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        boxes.clear();
        // The file, the message log and the remembered faults are reset for each case; otherwise
        // an earlier case's fault could stop this case's message from being shown.
        PvResetDirectoryFaults();
        makeDatabase(c.rows, c.withTable, c.data);
        CViewerDoc doc;
        EXPECT_THROW(doc.OpenDirectoryDatabase(), CViewerAbort);
        EXPECT_TRUE(doc.IsDirectoryUnreadable());
        EXPECT_FALSE(doc.IsCipherKeyed());
        EXPECT_FALSE(doc.m_database.IsOpen()) << "the database is let go";
        // Unlike a Cancel on the in-use box, an unreadable directory does not end start-up.
        EXPECT_FALSE(PvStartupAbandoned()) << "the program goes on without the directory";
        EXPECT_THROW(doc.OpenDirectoryDatabase(), CViewerAbort);
        // The later calls abort without a new message, since the check below expects a single box.
        EXPECT_THROW(doc.GetAppTitle(), CViewerAbort);
        EXPECT_FALSE(doc.GetFootnote());
        CString sort = "x";
        EXPECT_THROW(doc.GetDefaultSort(sort), CViewerAbort);
        const auto entries = boxes.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, DirectoryDamagedText().str());
        EXPECT_EQ(entries[0].text.rfind("Cannot open database '" + path + "'.  It may not be a database", 0), 0u);
        EXPECT_EQ(entries[0].icon, "warning");
    }
}

// The right key reads the stored names, one damaged value among them included; a directory
// without records has nothing to go by and opens.
TEST_F(ViewerDocTest, TheRightKeyOpensTheDirectory)
{
    std::vector<std::string> oneDamaged = storedNames("Last Name", "First Name", kNames);
    // One stored name is replaced by another key's cipher text, and the open must still succeed.
    oneDamaged[1] = storedNames("x", "y", {"Abbott"})[0];
    // The empty case creates no Data table, so there are no stored names to check the key against.
    const std::vector<std::string> cases[] = {storedNames("Last Name", "First Name", kNames), oneDamaged, {}};
    for (const auto& data : cases) {
        SCOPED_TRACE(data.size());
        fs::remove(path);
        makeDatabase(kFullTable, true, data);
        CViewerDoc doc;
        ASSERT_TRUE(doc.OpenDirectoryDatabase());
        EXPECT_TRUE(doc.IsCipherKeyed());
        EXPECT_FALSE(doc.IsDirectoryUnreadable());
        CString sort;
        doc.GetDefaultSort(sort);
        EXPECT_STREQ(sort, "Data.[_ILast Name], Data.[_IFirst Name]");
    }
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(ViewerDocTest, NewDocumentKeepsTheDatabaseHeld)
{
    makeDatabase(kFullTable);
    CViewerDoc doc;
    // Reading the title opens the database before any document exists.
    EXPECT_STREQ(doc.GetAppTitle(), "Hillcrest School");  // the frame's title opens it
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.m_database.IsOpen());
    CDaoDatabase other;
    try {
        // Opening a second time for exclusive use must fail with the error code checked below
        // while the document holds the file.
        other.Open(path.c_str(), TRUE, FALSE, kDirectoryConnect);
        ADD_FAILURE() << "a second exclusive open succeeded";
    } catch (const CDaoException& e) {
        EXPECT_EQ(e.m_pErrorInfo->m_lErrorCode, 3356);
    }
    // DeleteContents closes the database, so the file is free again.
    doc.DeleteContents();  // closing the document lets go of it
    EXPECT_FALSE(doc.m_database.IsOpen());
}

TEST_F(ViewerDocTest, DatabaseInUseRetryAfterReleaseSucceeds)
{
    makeDatabase(kFullTable);
    CDaoDatabase holder;
    // The holder keeps the file open for exclusive use, so the document's first attempt finds it
    // in use.
    holder.Open(path.c_str(), TRUE, FALSE, kDirectoryConnect);
    g_heldOpen = &holder;
    // The user closes the other program while the box is up, then chooses Retry.
    PvSetMessageBoxObserver([](LPCTSTR, UINT) { g_heldOpen->Close(); });
    boxes.answers("retry");

    CViewerDoc doc;
    ASSERT_TRUE(doc.OpenDirectoryDatabase());
    EXPECT_TRUE(doc.IsCipherKeyed());
    auto entries = boxes.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text,
              "Another program is currently using the directory database.  Please close all programs and try again.");
    EXPECT_EQ(entries[0].buttons, "retrycancel");
    EXPECT_EQ(entries[0].icon, "warning");
}

TEST_F(ViewerDocTest, CancelAbandonsTheOperation)
{
    makeDatabase(kFullTable);
    CDaoDatabase holder;
    holder.Open(path.c_str(), TRUE, FALSE, kDirectoryConnect);
    // Retry fails again because the holder is still open, then Cancel abandons the open, which
    // makes two boxes in all.
    boxes.answers("retry,cancel");

    CViewerDoc doc;
    EXPECT_THROW(doc.OpenDirectoryDatabase(), CViewerAbort);
    EXPECT_EQ(boxes.entries().size(), 2u);
    // Cancel before any main window exists marks start-up as abandoned.
    EXPECT_TRUE(PvStartupAbandoned());  // no main window yet: start-up ends quietly
    EXPECT_FALSE(doc.m_database.IsOpen());

    // The footnote reader swallows the abort; the title reader passes it on.
    boxes.answers("cancel");
    // GetFootnote turns the abort into false, while GetAppTitle passes the CViewerAbort on to its
    // caller.
    EXPECT_FALSE(doc.GetFootnote());
    EXPECT_THROW(doc.GetAppTitle(), CViewerAbort);
}

TEST_F(ViewerDocTest, MissingFileNamesPathAndJetError)
{
    // No file is created, so opening fails and the single Cancel answer ends the attempt.
    boxes.answers("cancel");
    CViewerDoc doc;
    EXPECT_THROW(doc.OpenDirectoryDatabase(), CViewerAbort);
    auto entries = boxes.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text,
              "Error! Unable to open directory database " + path +
                  ".\nIf this path is to your CD-ROM drive, make sure the program CD is in the drive.\n"
                  "If this path is to your hard drive, please re-install this program and try again."
                  "\n(Jet Error Number 3024)");
}

#include "dao_fixture.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Child mode: started with PV_DAO_CHILD_OPEN=<path>, the test binary opens that database
// exclusively and exits 0 on success, 1 on error 3356, 2 on any other error.
struct ChildOpen {
    ChildOpen()
    {
        const char* path = std::getenv("PV_DAO_CHILD_OPEN");
        if (!path) return;
        int code = 0;
        try {
            CDaoDatabase db;
            db.Open(path, TRUE, FALSE, kTestKey);
        } catch (CDaoException& e) {
            code = e.m_pErrorInfo->m_lErrorCode == 3356 ? 1 : 2;
        }
        std::_Exit(code);
    }
} g_childOpen;

int OpenInChild(const std::string& path)
{
    const std::string env = "PV_DAO_CHILD_OPEN=" + path;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(DaoTest, OpensWithTheRightPasswordOnly)
{
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE Application (Key TEXT(50), [Value] TEXT(255))",
                                                "INSERT INTO Application VALUES ('AppTitle', 'Paravel')"});
    struct Case {
        const char* connect;
        long error;
    };
    const Case cases[] = {{kTestKey, 0}, {";PWD=wrong", 3031}, {"", 3031}, {";pwd=KvRtWmPnoQaz", 0}};
    for (const Case& c : cases) {
        CDaoDatabase db;
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, c.connect); }), c.error) << c.connect;
        EXPECT_EQ(db.IsOpen(), c.error == 0);
    }
    // the file really is enciphered
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char head[16] = {0};
    ASSERT_EQ(std::fread(head, 1, 16, f), 16u);
    std::fclose(f);
    EXPECT_NE(std::string(head, 15), "SQLite format 3");
}

TEST_F(DaoTest, OpenAndCreateErrors)
{
    CDaoDatabase db;
    CDaoException err;
    try {
        db.Open(PathOf("missing.mdb").c_str(), FALSE, FALSE, kTestKey);
    } catch (CDaoException& e) {
        err = e;
    }
    EXPECT_EQ(err.m_pErrorInfo->m_lErrorCode, 3024);
    EXPECT_NE(err.m_pErrorInfo->m_strDescription.Find("missing.mdb"), -1);
    const std::string path = MakeDb("a.mdb", {"CREATE TABLE T (x LONG)"});
    EXPECT_EQ(DaoErrorOf([&] { db.Create(path.c_str()); }), 3204);
    EXPECT_EQ(DaoErrorOf([&] { db.Create(PathOf("no/such/dir.mdb").c_str()); }), 3044);
    // a database without a password opens whatever password is given
    const std::string plain = MakeDb("plain.mdb", {"CREATE TABLE T (x LONG)"}, "");
    EXPECT_EQ(DaoErrorOf([&] { db.Open(plain.c_str(), FALSE, FALSE, ";PWD=anything"); }), 0);
}

TEST_F(DaoTest, ExclusiveOpenLocksOutOthersUntilClosed)
{
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE T (x LONG)"});
    {
        CDaoDatabase first;
        first.Open(path.c_str(), TRUE, FALSE, kTestKey);
        CDaoDatabase second;
        EXPECT_EQ(DaoErrorOf([&] { second.Open(path.c_str(), TRUE, FALSE, kTestKey); }), 3356);
        EXPECT_EQ(DaoErrorOf([&] { second.Open(path.c_str(), FALSE, FALSE, kTestKey); }), 3356);
        EXPECT_EQ(OpenInChild(path), 1);
        first.Close();
        EXPECT_EQ(OpenInChild(path), 0);
        EXPECT_EQ(DaoErrorOf([&] { second.Open(path.c_str(), TRUE, FALSE, kTestKey); }), 0);
    }
    {
        // shared opens share; an exclusive open then finds the file in use
        CDaoDatabase a, b, c;
        a.Open(path.c_str(), FALSE, FALSE, kTestKey);
        EXPECT_EQ(DaoErrorOf([&] { b.Open(path.c_str(), FALSE, FALSE, kTestKey); }), 0);
        EXPECT_EQ(DaoErrorOf([&] { c.Open(path.c_str(), TRUE, FALSE, kTestKey); }), 3045);
        EXPECT_EQ(OpenInChild(path), 2);
    }
    {
        // the lock goes with the object too
        auto db = std::make_unique<CDaoDatabase>();
        db->Open(path.c_str(), TRUE, FALSE, kTestKey);
        db.reset();
        EXPECT_EQ(OpenInChild(path), 0);
    }
}

// The viewer holds its database open; what a later open of the same file runs goes through that
// shared connection and is still the program's to log.
TEST_F(DaoTest, StatementLogSeesTheSharedConnectionAlreadyOpen)
{
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE T (x LONG)", "INSERT INTO T VALUES (1)"});
    CDaoDatabase held;
    held.Open(path.c_str(), FALSE, FALSE, kTestKey);
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);
    {
        CDaoDatabase later;
        later.Open(path.c_str(), FALSE, FALSE, kTestKey);
        later.Execute("UPDATE T SET x = 2", dbFailOnError);
    }
    PvSetStatementLog(nullptr);
    held.Execute("UPDATE T SET x = 3", dbFailOnError);
    size_t updates = 0;
    for (const PvStatementRun& run : log) updates += run.sql.rfind("UPDATE", 0) == 0;
    EXPECT_EQ(updates, 1u);
}

TEST_F(DaoTest, ExecuteRunsJetStatementsAndReportsErrors)
{
    const std::string path =
        MakeDb("c.mdb", {"CREATE TABLE Tree ([Key] TEXT(50), [Order] LONG, [Text] TEXT(255), Expanded LONG)",
                         "CREATE INDEX [Order] ON Tree ([Order])",
                         "INSERT INTO Tree VALUES (\"Views\", 1, \"Directory Views\", 1)",
                         "INSERT INTO Tree VALUES ('Favorites', 2, 'Favorites', 0)"});
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    db.Execute("Update Tree set Expanded = 0", dbFailOnError);
    EXPECT_EQ(db.GetRecordsAffected(), 2);
    db.Execute("Update Tree set Expanded = 1 Where Text = 'Directory Views'", dbFailOnError);
    EXPECT_EQ(db.GetRecordsAffected(), 1);
    struct Case {
        const char* sql;
        long error;
        const char* named;  // the description names this
    };
    const Case cases[] = {
        {"UPDATE Nowhere SET x = 1", 3078, "Nowhere"},
        {"UPDATE Tree SET Nothing = 1", 3061, "Nothing"},
        {"SELECT * FROM Tree", 3065, ""},
        {"UPDATE Tree SET = 1", 3144, ""},
        {"CREATE TABLE Tree (x LONG)", 3010, "Tree"},
        {"INSERT INTO Tree VALUES ('x', 1, 'y', 0); DROP TABLE Tree", 3142, ""},
        {"UPDATE Tree SET Text = 'open", 3075, ""},
    };
    for (const Case& c : cases) {
        try {
            db.Execute(c.sql, dbFailOnError);
            ADD_FAILURE() << c.sql;
        } catch (CDaoException& e) {
            EXPECT_EQ(e.m_pErrorInfo->m_lErrorCode, c.error) << c.sql;
            EXPECT_NE(e.m_pErrorInfo->m_strDescription.Find(c.named), -1)
                << e.m_pErrorInfo->m_strDescription.GetString();
        }
    }
    CDaoTableDef td(&db);
    td.Open("Tree");
    EXPECT_EQ(td.GetRecordCount(), 2);  // the failed statements changed nothing
    db.Close();
    EXPECT_EQ(DaoErrorOf([&] { db.Execute("UPDATE Tree SET Expanded = 0"); }), 3420);
    CDaoDatabase ro;
    ro.Open(path.c_str(), FALSE, TRUE, kTestKey);
    EXPECT_EQ(DaoErrorOf([&] { ro.Execute("UPDATE Tree SET Expanded = 0"); }), 3027);
}

namespace {

// What SQLite without the key makes of a file: SQLITE_OK for a plain database.
int PlainOpenResult(const std::string& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc;
}

}  // namespace

TEST_F(DaoTest, ConnectStringsAsJetReadsThem)
{
    // blanks and case around the password's key never leave a file unkeyed
    for (const char* locale : {"; PWD = secret", ";pwd=secret ", " ;Pwd= secret;", "MS Access;PWD=secret"}) {
        const std::string path = PathOf("keyed.mdb");
        CDaoDatabase db;
        ASSERT_EQ(DaoErrorOf([&] { db.Create(path.c_str(), (std::string(dbLangGeneral) + locale).c_str()); }), 0)
            << locale;
        db.Execute("CREATE TABLE T (x LONG)");
        db.Close();
        EXPECT_EQ(PlainOpenResult(path), SQLITE_NOTADB) << locale;
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, ";PWD=secret"); }), 0) << locale;
        db.Close();
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, ""); }), JET_ERR_BAD_PASSWORD) << locale;
        std::remove(path.c_str());
    }
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE T (x LONG)"});
    struct Case {
        const char* connect;
        long error;
    };
    const Case cases[] = {
        {" ; pwd = KvRtWmPnoQaz ", 0},
        {";PWD=KvRtWmPnoQaz;;", 0},
        {"MS Access;PWD=KvRtWmPnoQaz", 0},
        {";PWD", JET_ERR_NO_ISAM},
        {"ODBC;DSN=x", JET_ERR_NO_ISAM},
        {";=KvRtWmPnoQaz", JET_ERR_NO_ISAM},
        {";PWD=kvrtwmpnoqaz", JET_ERR_BAD_PASSWORD},  // the password itself keeps its case
    };
    for (const Case& c : cases) {
        CDaoDatabase db;
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, c.connect); }), c.error) << c.connect;
    }
    // a locale that cannot be read makes no file
    CDaoDatabase db;
    EXPECT_EQ(DaoErrorOf([&] { db.Create(PathOf("bad.mdb").c_str(), ";LANGID=0x0409;PWD"); }),
              JET_ERR_INVALID_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(PathOf("bad.mdb")));
}

TEST_F(DaoTest, ReadOnlyFileAndAnotherProgramsWrite)
{
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE T (x LONG)", "INSERT INTO T VALUES (1)"});
    {
        // another program in the middle of a long write: the file is in use
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_key(other, "KvRtWmPnoQaz", 12);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO T VALUES (2)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        CDaoDatabase db;
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), TRUE, FALSE, kTestKey); }), JET_ERR_EXCLUSIVE);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(other);
        EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), TRUE, FALSE, kTestKey); }), 0);
        EXPECT_TRUE(db.CanUpdate());
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    EXPECT_FALSE(db.CanUpdate());
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, "SELECT * FROM T");
    EXPECT_FALSE(rs.CanUpdate());
    EXPECT_EQ(DaoErrorOf([&] { db.Execute("INSERT INTO T VALUES (3)"); }), JET_ERR_READ_ONLY);

    // Once the file takes writes, a database opened for writing does not share the read-only
    // connection still held by the first: its change goes in (when no read holds the file).
    rs.Close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CDaoDatabase again;
    again.Open(path.c_str(), FALSE, FALSE, kTestKey);
    EXPECT_TRUE(again.CanUpdate());
    EXPECT_EQ(DaoErrorOf([&] { again.Execute("INSERT INTO T VALUES (4)"); }), 0);
    CDaoDatabase third;
    third.Open(path.c_str(), FALSE, FALSE, kTestKey);
    EXPECT_EQ(third.PvConnection(), again.PvConnection()) << "the writable connection is the one shared now";
    EXPECT_EQ(db.PvConnection() == again.PvConnection(), false);
}

// Damage is told as damage (3049), never as a wrong password, and the file is remembered as
// damaged under any of its names: an empty file, one cut short, and a page that does not
// decipher once the database is open.
TEST_F(DaoTest, DamagedFilesAreToldAsDamaged)
{
    PvForgetDamagedDatabases();
    std::string statements = "INSERT INTO T VALUES ('";
    statements += std::string(3000, 'x') + "')";
    const std::string path = MakeDb("dir.mdb", {"CREATE TABLE T (x TEXT)", statements.c_str(), statements.c_str(),
                                                statements.c_str(), statements.c_str()});
    std::vector<char> whole;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) whole.insert(whole.end(), buf, buf + n);
        std::fclose(f);
    }
    ASSERT_GE(whole.size(), 4u * 1024u);
    auto write = [&](const std::vector<char>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    struct Case {
        const char* name;
        std::vector<char> bytes;
        bool opens;  // the first page is whole: the damage shows when the page is read
    };
    // The second page is the table's root: its scrambled head is a b-tree page no longer.
    std::vector<char> rootPage = whole;
    rootPage[1024 + 3] ^= 0x10;
    const Case cases[] = {
        {"empty", {}, false},
        {"cut short", std::vector<char>(whole.begin(), whole.begin() + 1500), false},
        {"the table's page damaged", rootPage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PvForgetDamagedDatabases();
        write(c.bytes);
        CDaoDatabase db;
        long error = DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, kTestKey); });
        if (c.opens) {
            EXPECT_EQ(error, 0);
            EXPECT_FALSE(PvIsDatabaseDamaged(path.c_str()));
            error = DaoErrorOf([&] {
                CDaoRecordset rs(&db);
                rs.Open(dbOpenSnapshot, "SELECT * FROM T");
                while (!rs.IsEOF()) {
                    rs.GetFieldValue(0);
                    rs.MoveNext();
                }
            });
        }
        EXPECT_EQ(error, JET_ERR_CORRUPT);
        EXPECT_TRUE(PvIsDatabaseDamaged(path.c_str()));
        EXPECT_TRUE(PvIsDatabaseDamaged((m_dir + "/./dir.mdb").c_str())) << "the same file by another name";
        EXPECT_FALSE(PvIsDatabaseDamaged(PathOf("other.mdb").c_str()));
    }
    write(whole);
    PvForgetDamagedDatabases();
}

// Damage the engine reads as nothing: a row its index still names whose cell a bent pointer hides
// reads as no row at all, which is the damage (3049), not a record deleted since; and a folder, a
// pipe or a device in the database's place is a lost database, not a missing one (a pipe is never
// opened, which would wait for a writer).
TEST_F(DaoTest, DamageThatReadsAsNothingIsToldAsDamaged)
{
    PvForgetDamagedDatabases();
    const std::string path = MakeDb("notes.mdb",
                                    {"CREATE TABLE N (k LONG, memo TEXT)", "CREATE INDEX NK ON N (k)",
                                     "INSERT INTO N VALUES (1, 'one')", "INSERT INTO N VALUES (3, 'three')"},
                                    "");
    {
        // The table's root is the second page; its first cell pointer is sent into the page's head.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 + 8);
        f.put('\0');
        f.put('\x20');
    }
    CDaoDatabase db;
    db.Open(path.c_str());
    CDaoRecordset rs(&db);
    EXPECT_EQ(DaoErrorOf([&] {
                  rs.Open(dbOpenDynaset, "SELECT * FROM N WHERE k = 1");
                  if (!rs.IsEOF()) rs.GetFieldValue(1);
              }),
              JET_ERR_CORRUPT);
    EXPECT_TRUE(PvIsDatabaseDamaged(path.c_str()));
    PvForgetDamagedDatabases();

    const std::string other = PathOf("other.mdb");
    const std::function<void()> places[] = {
        [&] { std::filesystem::create_directory(other); },
        [&] { ASSERT_EQ(mkfifo(other.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", other); },
    };
    for (const auto& place : places) {
        std::filesystem::remove_all(other);
        place();
        CDaoDatabase lost;
        EXPECT_EQ(DaoErrorOf([&] { lost.Open(other.c_str()); }), JET_ERR_CORRUPT);
        EXPECT_TRUE(PvIsDatabaseDamaged(other.c_str()));
        PvForgetDamagedDatabases();
    }
}

// A file once found damaged is not written again, by the connection that found it or another, on
// its own or in a transaction: each write is refused as the damage (3049) and the file keeps its
// bytes. A file not known damaged is written as ever.
TEST_F(DaoTest, AFileFoundDamagedIsNotWrittenAgain)
{
    PvForgetDamagedDatabases();
    std::string row = "INSERT INTO T VALUES ('" + std::string(3000, 'x') + "')";
    const std::string path =
        MakeDb("custom.mdb", {"CREATE TABLE T (x TEXT)", row.c_str(), row.c_str(), "CREATE TABLE U (n LONG)"}, "");
    long root = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name = 'T'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            root = long(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }
    ASSERT_GT(root, 1);
    const auto bytes = [&] {
        std::string out;
        FILE* f = std::fopen(path.c_str(), "rb");
        char buf[4096];
        for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        if (f) std::fclose(f);
        return out;
    };
    const std::string whole = bytes();
    ASSERT_GT(whole.size(), 17u);
    // The header's page size, big-endian at 16.
    const long pageSize = long(static_cast<unsigned char>(whole[16])) << 8 | static_cast<unsigned char>(whole[17]);
    {
        FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, (root - 1) * pageSize, SEEK_SET);
        std::fputc(0xff, f);  // the page's kind: no b-tree page has it
        std::fclose(f);
    }
    const std::string damaged = bytes();

    CDaoDatabase db;
    db.Open(path.c_str());
    EXPECT_EQ(DaoErrorOf([&] {
                  CDaoRecordset rs(&db);
                  rs.Open(dbOpenSnapshot, "SELECT * FROM T");
                  for (; !rs.IsEOF(); rs.MoveNext()) rs.GetFieldValue(0);
              }),
              JET_ERR_CORRUPT);
    ASSERT_TRUE(PvIsDatabaseDamaged(path.c_str()));
    EXPECT_EQ(DaoErrorOf([&] { db.Execute("INSERT INTO U VALUES (1)", dbFailOnError); }), JET_ERR_CORRUPT);
    EXPECT_EQ(DaoErrorOf([&] {
                  PvDaoTransaction trans(db.m_pWorkspace);
                  db.Execute("INSERT INTO U VALUES (2)", dbFailOnError);
                  db.Execute("UPDATE U SET n = 3", dbFailOnError);
                  trans.Commit();
              }),
              JET_ERR_CORRUPT);
    db.Close();
    CDaoDatabase again;  // a connection of its own
    again.Open(path.c_str());
    EXPECT_EQ(DaoErrorOf([&] { again.Execute("INSERT INTO U VALUES (4)", dbFailOnError); }), JET_ERR_CORRUPT);
    EXPECT_TRUE(bytes() == damaged) << "the damaged file was written";

    // Not known damaged (a new session), the same file takes the write.
    PvForgetDamagedDatabases();
    EXPECT_EQ(DaoErrorOf([&] { again.Execute("INSERT INTO U VALUES (5)", dbFailOnError); }), 0);
    EXPECT_FALSE(bytes() == damaged);
    again.Close();
    std::remove(path.c_str());
}

// A file without a password whose header holds a schema format no engine writes still opens in
// the engine, which then refuses every statement with a plain error: that is damage too, and the
// file is remembered as damaged.
TEST_F(DaoTest, AnUnknownSchemaFormatIsDamage)
{
    // The format is the header's byte 47 (1 to 4 are the engine's own).
    for (const char value : {'\x05', '\x80', '\xff'}) {
        SCOPED_TRACE(int(static_cast<unsigned char>(value)));
        PvForgetDamagedDatabases();
        const std::string path = MakeDb("custom.mdb", {"CREATE TABLE Tree (Key TEXT)"}, "");
        {
            std::FILE* f = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            std::fseek(f, 47, SEEK_SET);
            std::fputc(value, f);
            std::fclose(f);
        }
        CDaoDatabase db;
        const long error = DaoErrorOf([&] {
            db.Open(path.c_str());
            CDaoRecordset rs(&db);
            rs.Open(dbOpenDynaset, "SELECT * FROM Tree");
        });
        EXPECT_EQ(error, JET_ERR_CORRUPT);
        EXPECT_TRUE(PvIsDatabaseDamaged(path.c_str()));
        std::remove(path.c_str());
    }
    PvForgetDamagedDatabases();
}

// A file without a password whose header's magic text or page size is damaged is refused by the
// engine as it refuses a keyed file read without its key; what is left of the plain header tells
// it is damage (3049, remembered), opened with a password or without, not a wrong password.
TEST_F(DaoTest, ADamagedPlainHeaderIsDamageWhateverThePassword)
{
    const struct Case {
        const char* name;
        std::vector<std::pair<long, char>> bytes;  // offset, new value
    } cases[] = {
        {"page size", {{16, '\xff'}}},
        {"page size zero", {{16, '\x00'}, {17, '\x00'}}},
        {"magic's first byte", {{0, '\x00'}}},
        {"magic wiped", {{0, 'x'}, {5, 'x'}, {10, 'x'}, {15, 'x'}}},
        {"magic and page size", {{0, '\x00'}, {16, '\xff'}}},
    };
    for (const Case& c : cases) {
        for (const char* connect : {"", kTestKey}) {
            SCOPED_TRACE(std::string(c.name) + (*connect ? ", with a password" : ", no password"));
            PvForgetDamagedDatabases();
            const std::string path = MakeDb("custom.mdb", {"CREATE TABLE Tree (Key TEXT)"}, "");
            {
                std::FILE* f = std::fopen(path.c_str(), "r+b");
                ASSERT_NE(f, nullptr);
                for (const auto& [offset, value] : c.bytes) {
                    std::fseek(f, offset, SEEK_SET);
                    std::fputc(value, f);
                }
                std::fclose(f);
            }
            CDaoDatabase db;
            EXPECT_EQ(DaoErrorOf([&] { db.Open(path.c_str(), FALSE, FALSE, connect); }), JET_ERR_CORRUPT);
            EXPECT_TRUE(PvIsDatabaseDamaged(path.c_str()));
            std::remove(path.c_str());
        }
    }
    PvForgetDamagedDatabases();
}

// A new database may hold a person's notes: the file and its journal are its owner's alone,
// under the common umask that would leave them readable by everyone, and writing never widens it.
TEST_F(DaoTest, NewDatabaseAndItsJournalAreReadableByTheOwnerAlone)
{
    struct UmaskGuard {
        mode_t old = ::umask(022);
        ~UmaskGuard() { ::umask(old); }
    } guard;
    auto modeOf = [](const std::string& path) {
        struct stat sb {};
        return ::stat(path.c_str(), &sb) == 0 ? int(sb.st_mode & 07777) : -1;
    };
    const std::string path = MakeDb("custom.mdb", {"CREATE TABLE Annotations ([_IKEY] LONG, [MEMO] MEMO)"});
    EXPECT_EQ(modeOf(path), 0600);

    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    db.m_pWorkspace->BeginTrans();
    db.Execute("INSERT INTO Annotations VALUES (1, 'private')");
    EXPECT_EQ(modeOf(path + "-journal"), 0600) << "the journal holds the pages being changed";
    db.m_pWorkspace->CommitTrans();
    db.Execute("UPDATE Annotations SET [MEMO] = 'still private'");
    db.Close();
    EXPECT_EQ(modeOf(path), 0600);

    // A database that cannot be made leaves nothing behind, and one that exists is kept.
    EXPECT_EQ(DaoErrorOf([&] { db.Create(path.c_str()); }), JET_ERR_DB_EXISTS);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(DaoErrorOf([&] { db.Create(PathOf("no/such/dir.mdb").c_str()); }), JET_ERR_INVALID_PATH);
}

// Cleanup on the way out drops the engine's own error, and only that; both kinds still close.
TEST_F(DaoTest, QuietCleanupDropsOnlyEngineErrors)
{
    const std::string path = MakeDb("quiet.db", {"CREATE TABLE T (A LONG)"});
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, kTestKey);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, "SELECT * FROM T");
    PvCloseQuietly(rs);
    EXPECT_FALSE(rs.IsOpen());
    ASSERT_NE(DaoErrorOf([&] { rs.CancelUpdate(); }), 0) << "a closed recordset has no edit to cancel";
    EXPECT_NO_THROW(PvDaoQuietly([&] { rs.CancelUpdate(); }));
    EXPECT_THROW(PvDaoQuietly([] { AfxThrowUserException(); }), CUserException);
    PvCloseQuietly(db);
    EXPECT_FALSE(db.IsOpen());
}

// A journal left by a write that never ended is played back at the next open, and the file is as
// before that write. A damaged or forged journal that would cut the file short (to nothing, to one
// page) or tear it is the file's damage: the file and the journal keep their bytes.
TEST_F(DaoTest, ALeftJournalIsPlayedBackOnlyWhenItLeavesASoundFile)
{
    PvForgetDamagedDatabases();
    const std::string row = "INSERT INTO T VALUES ('" + std::string(3000, 'x') + "')";
    const std::string path = MakeDb("custom.mdb", {"CREATE TABLE T (x TEXT)", row.c_str(), row.c_str(), row.c_str(),
                                                   row.c_str(), row.c_str(), row.c_str()});
    const auto bytes = [](const std::string& file) {
        std::string out;
        std::ifstream in(file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out;
    };
    const auto write = [](const std::string& file, const std::string& data) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    };
    const std::string whole = bytes(path);

    // A write that ended mid-way: the engine's own journal, and pages already changed in the file.
    const std::string crashed = PathOf("crashed.mdb");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const std::string key = std::string(kTestKey).substr(5);
        ASSERT_EQ(sqlite3_key(raw, key.data(), int(key.size())), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw, "PRAGMA cache_size = 2; BEGIN; UPDATE T SET x = 'changed';", nullptr, nullptr, nullptr),
            SQLITE_OK);
        ASSERT_NE(bytes(path), whole) << "the change reached the file before its end";
        std::filesystem::copy_file(path, crashed);
        std::filesystem::copy_file(path + "-journal", crashed + "-journal");
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    {
        CDaoDatabase db;
        db.Open(crashed.c_str(), FALSE, FALSE, kTestKey);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, "SELECT x FROM T");
        int rows = 0;
        for (; !rs.IsEOF(); rs.MoveNext(), ++rows) EXPECT_EQ(CString(rs.GetFieldValue(0).bstrVal).GetLength(), 3000);
        EXPECT_EQ(rows, 6);
        EXPECT_FALSE(PvIsDatabaseDamaged(crashed.c_str()));
        EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
    }

    // Forged: a true header naming the first size (in pages) and the page size (the cipher's is
    // 1024), then no pages a checksum accepts.
    const auto forged = [](uint32_t pages, uint32_t pageSize, bool header) {
        const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        std::string j(reinterpret_cast<const char*>(magic), sizeof magic);
        for (uint32_t v : {0xffffffffu, 1234u, pages, 512u, pageSize})
            for (int shift = 24; shift >= 0; shift -= 8) j += char((v >> shift) & 0xff);
        if (!header) j[0] = 'x';
        for (int i = 0; i < 9000; ++i) j += char((i * 7919 + 13) & 0xff);
        return j;
    };
    struct Case {
        const char* name;
        std::string journal;
        bool damage;
    };
    const Case cases[] = {
        {"empties the file", forged(0, 1024, true), true},
        {"cuts it to one page", forged(1, 1024, true), true},
        {"another page size (the engine would end the program)", forged(3, 512, true), true},
        {"no journal's header: not played back", forged(0, 4096, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PvForgetDamagedDatabases();
        write(path, whole);
        write(path + "-journal", c.journal);
        CDaoDatabase db;
        const long error = DaoErrorOf([&] {
            db.Open(path.c_str(), FALSE, FALSE, kTestKey);
            CDaoRecordset rs(&db);
            rs.Open(dbOpenSnapshot, "SELECT x FROM T");
            for (; !rs.IsEOF(); rs.MoveNext()) rs.GetFieldValue(0);
        });
        db.Close();
        EXPECT_EQ(error, c.damage ? JET_ERR_CORRUPT : 0);
        EXPECT_EQ(PvIsDatabaseDamaged(path.c_str()), c.damage);
        EXPECT_TRUE(bytes(path) == whole) << "the file lost its bytes";
        if (c.damage) {
            EXPECT_TRUE(bytes(path + "-journal") == c.journal);
        }
        std::filesystem::remove(path + "-journal");
    }
    PvForgetDamagedDatabases();
}

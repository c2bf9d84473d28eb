// Transactions when the disk fills up: a file system shim under the engine fails every write
// from the Nth one on until space "returns".

#include "dao_fixture.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>

namespace {

// Transactions do not depend on the key; unkeyed files spare a key derivation per open.
const char* const kPlain = "";

// A VFS shim, installed as the default, that wraps each file the real VFS opens and forwards every
// call to it, except that writes fail with SQLITE_FULL once the write budget is spent. Its state
// is static, so every file open through it, journals included, draws on the same budget.
struct FullDisk {
    // The VFS that was the default at Install time; Remove makes it the default again.
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    // Any other value is the number of writes still allowed.
    static inline long writesLeft = -1;  // -1: unlimited
    // Once set, it stays set until FailFrom or SpaceReturns clears it, so every write after the
    // first failure fails as well.
    static inline bool full = false;
    static inline long failures = 0;

    // base must come first, because the engine's sqlite3_file pointer is cast to File. inner
    // points at the real VFS's file, which sits right after this struct in the same block, sized
    // through szOsFile in Install.
    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
    };
    static sqlite3_file* In(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

    // With FailFrom(2), the first write moves the budget 2→1 and the second 1→0, and both pass;
    // the third finds 0, sets full and fails. With -1 neither branch fires, so every write passes.
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
    {
        if (writesLeft == 0) full = true;
        if (writesLeft > 0) --writesLeft;
        if (full) {
            ++failures;
            return SQLITE_FULL;
        }
        return In(f)->pMethods->xWrite(In(f), p, n, off);
    }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = reinterpret_cast<File*>(f);
        file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
        // Cleared before the real open so that, if it fails, the engine sees no methods and never
        // calls the shim's close on a half-opened file.
        file->base.pMethods = nullptr;
        const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
        if (rc == SQLITE_OK && file->inner->pMethods) {
            // The table is filled on the first successful open and copies the real iVersion, so
            // the engine calls only the methods the real file provides.
            if (methods.iVersion == 0) MakeMethods(file->inner->pMethods);
            file->base.pMethods = &methods;
        }
        return rc;
    }

    // Every member except xWrite unwraps the shim file to inner and calls the real method with the
    // same arguments; the lambdas capture nothing, so they convert to the plain function pointers
    // the table holds.
    static void MakeMethods(const sqlite3_io_methods* m)
    {
        methods.iVersion = m->iVersion;
        methods.xClose = [](sqlite3_file* f) { return In(f)->pMethods->xClose(In(f)); };
        methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            return In(f)->pMethods->xRead(In(f), p, n, o);
        };
        methods.xWrite = Write;
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return In(f)->pMethods->xTruncate(In(f), n); };
        methods.xSync = [](sqlite3_file* f, int fl) { return In(f)->pMethods->xSync(In(f), fl); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return In(f)->pMethods->xFileSize(In(f), n); };
        methods.xLock = [](sqlite3_file* f, int l) { return In(f)->pMethods->xLock(In(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return In(f)->pMethods->xUnlock(In(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return In(f)->pMethods->xCheckReservedLock(In(f), r);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return In(f)->pMethods->xFileControl(In(f), op, a);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return In(f)->pMethods->xSectorSize(In(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) { return In(f)->pMethods->xDeviceCharacteristics(In(f)); };
        methods.xShmMap = [](sqlite3_file* f, int i, int sz, int e, void volatile** p) {
            return In(f)->pMethods->xShmMap(In(f), i, sz, e, p);
        };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return In(f)->pMethods->xShmLock(In(f), o, n, fl);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { In(f)->pMethods->xShmBarrier(In(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return In(f)->pMethods->xShmUnmap(In(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return In(f)->pMethods->xFetch(In(f), o, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return In(f)->pMethods->xUnfetch(In(f), o, p);
        };
    }

    static void Install()
    {
        real = sqlite3_vfs_find(nullptr);
        // The copy keeps all of the default VFS's other methods; only the name, xOpen and the
        // enlarged szOsFile differ, which gives room for File plus the real file.
        vfs = *real;
        vfs.zName = "pvfulldisk";
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.xOpen = Open;
        // The 1 makes the shim the default, so the engine's later opens go through it.
        sqlite3_vfs_register(&vfs, 1);
    }
    static void Remove()
    {
        // The real VFS is made the default again before the shim is unregistered, so a default
        // stays in place throughout.
        sqlite3_vfs_register(real, 1);
        sqlite3_vfs_unregister(&vfs);
    }
    // n more writes succeed and the next one fails; clearing full also undoes an earlier failure.
    static void FailFrom(long n)
    {
        writesLeft = n;
        full = false;
    }
    static void SpaceReturns()
    {
        writesLeft = -1;
        full = false;
    }
};

class TransactionTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // Installed before each test, so every file the test opens is wrapped.
        FullDisk::Install();
    }
    void TearDown() override
    {
        // Space returns before the shim is removed, so a budget left over by a test cannot fail
        // later writes.
        FullDisk::SpaceReturns();
        FullDisk::Remove();
        DaoTest::TearDown();
    }

    // Opens its own database on the file and counts the rows matching where by stepping through a
    // snapshot.
    long Count(const std::string& path, const char* where)
    {
        CDaoDatabase db;
        db.Open(path.c_str(), FALSE, FALSE, kPlain);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, (std::string("SELECT * FROM T WHERE ") + where).c_str());
        long n = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) ++n;
        return n;
    }
};

const int kBatch = 200;

// Runs one transaction of kBatch inserts and its commit; returns the error it raised, or 0.
long FailingTransaction(CDaoWorkspace& ws, CDaoDatabase& db, long failAt)
{
    // The transaction begins before the budget is set, so failAt counts only writes made by the
    // inserts and the commit. Both run inside DaoErrorOf, so a failure in either one is returned.
    ws.BeginTrans();
    FullDisk::FailFrom(failAt);
    return DaoErrorOf([&] {
        for (int i = 1; i <= kBatch; ++i) db.Execute(("INSERT INTO T VALUES (" + std::to_string(i) + ")").c_str());
        ws.CommitTrans();
    });
}

}  // namespace

TEST_F(TransactionTest, FullDiskInsideATransactionLosesNothingLater)
{
    bool engineEndedOne = false;
    // failAt is the number of writes allowed before the disk fills, rising from 0 until the whole
    // transaction fits. Each value runs twice, once with the caller rolling back and once with it
    // abandoning the connection, each time on a new file such as t3r.mdb or t3c.mdb.
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt));
        for (bool callerRollsBack : {true, false}) {
            const std::string path =
                MakeDb(("t" + std::to_string(failAt) + (callerRollsBack ? "r" : "c") + ".mdb").c_str(),
                       {"CREATE TABLE T (x LONG)", "INSERT INTO T VALUES (0)"}, kPlain);
            CDaoWorkspace ws;
            ws.Open();
            auto db = std::make_unique<CDaoDatabase>(&ws);
            db->Open(path.c_str(), FALSE, FALSE, kPlain);
            const long error = FailingTransaction(ws, *db, failAt);
            FullDisk::SpaceReturns();
            if (error == 0) {  // this many writes were enough for all of it
                // Success must keep all 200 inserts, and some earlier failure point must have had
                // the engine end the transaction on its own.
                EXPECT_EQ(Count(path, "x > 0"), kBatch);
                EXPECT_TRUE(engineEndedOne);
                // The return leaves both loops and ends the test.
                return;
            }
            EXPECT_EQ(error, JET_ERR_DISK_FULL);
            // A depth of 0 right after the failure means the engine ended the transaction itself.
            engineEndedOne = engineEndedOne || ws.PvTransactionDepth() == 0;
            if (callerRollsBack) {
                // Rollback succeeds whether or not the engine already ended the level.
                EXPECT_EQ(DaoErrorOf([&] { ws.Rollback(); }), 0);
                EXPECT_EQ(ws.PvTransactionDepth(), 0);
            } else {
                // the caller walks away: closing and opening again must still work
                db->Close();
                // The database is replaced on the same workspace, and reopening the file must work
                // despite the unfinished transaction.
                db = std::make_unique<CDaoDatabase>(&ws);
                db->Open(path.c_str(), FALSE, FALSE, kPlain);
            }
            // all or nothing of the failed transaction
            EXPECT_EQ(Count(path, "x > 0"), 0);
            // later changes, alone and in a transaction, reach the file
            EXPECT_EQ(DaoErrorOf([&] { db->Execute("INSERT INTO T VALUES (-1)"); }), 0);
            EXPECT_EQ(DaoErrorOf([&] {
                          ws.BeginTrans();
                          db->Execute("INSERT INTO T VALUES (-2)");
                          ws.CommitTrans();
                      }),
                      0);
            db->Close();
            // Both -1 and -2 reached the file.
            EXPECT_EQ(Count(path, "x < 0"), 2);
            EXPECT_EQ(DaoErrorOf([&] { ws.Close(); }), 0);
        }
        // Bounds the search: if 100 write budgets still fail, the test stops here.
        ASSERT_LT(failAt, 100) << "the transaction never got through";
    }
}

TEST_F(TransactionTest, CommitReportsATransactionTheEngineEnded)
{
    const std::string path = MakeDb("a.mdb", {"CREATE TABLE T (x LONG)"}, kPlain);
    const std::string other = MakeDb("b.mdb", {"CREATE TABLE T (x LONG)"}, kPlain);
    CDaoWorkspace ws;
    CDaoDatabase a(&ws), b(&ws);
    a.Open(path.c_str(), FALSE, FALSE, kPlain);
    b.Open(other.c_str(), FALSE, FALSE, kPlain);
    ws.BeginTrans();
    // Two nested levels, spanning both databases.
    ws.BeginTrans();
    b.Execute("INSERT INTO T VALUES (1)");
    // b's insert has already succeeded; a's first write now fails.
    FullDisk::FailFrom(0);
    EXPECT_EQ(DaoErrorOf([&] { a.Execute("INSERT INTO T VALUES (1)"); }), JET_ERR_DISK_FULL);
    FullDisk::SpaceReturns();
    // The engine ended both levels at once.
    EXPECT_EQ(ws.PvTransactionDepth(), 0);
    // the caller's two closing calls are still taken; the commit tells what happened
    EXPECT_EQ(DaoErrorOf([&] { ws.CommitTrans(); }), JET_ERR_DISK_FULL);
    EXPECT_EQ(DaoErrorOf([&] { ws.CommitTrans(); }), JET_ERR_DISK_FULL);
    EXPECT_EQ(DaoErrorOf([&] { ws.Rollback(); }), JET_ERR_COMMIT_WITHOUT_BEGIN);
    a.Close();
    b.Close();
    // the other database's part went with it: half a transaction is never committed
    EXPECT_EQ(Count(path, "x = 1"), 0);
    EXPECT_EQ(Count(other, "x = 1"), 0);
}

// A block's transaction stays only when committed; every other way out rolls it back, and a
// rollback the workspace refuses (the level ended by hand) is no error out of a destructor.
TEST_F(TransactionTest, BlockTransactionKeepsOnlyWhatItCommits)
{
    // Each way out of the block: commit, fall off its end, throw, roll back early, or have the
    // workspace's level ended directly.
    enum class End { Commit, Leave, Throw, EarlyRollback, EndedByHand };
    const struct Case {
        const char* name;
        End end;
        long kept;
    } cases[] = {
        {"committed", End::Commit, 1},
        {"left without a commit", End::Leave, 0},
        {"left by a failing statement", End::Throw, 0},
        {"rolled back early, then left", End::EarlyRollback, 0},
        {"ended by hand inside the block", End::EndedByHand, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            MakeDb(("block" + std::to_string(++n) + ".mdb").c_str(), {"CREATE TABLE T (x LONG)"}, kPlain);
        CDaoWorkspace ws;
        CDaoDatabase db(&ws);
        db.Open(path.c_str(), FALSE, FALSE, kPlain);
        const long error = DaoErrorOf([&] {
            // trans ends its level when the lambda exits, whether by return or by exception.
            PvDaoTransaction trans(&ws);
            db.Execute("INSERT INTO T VALUES (1)");
            if (c.end == End::Commit) trans.Commit();
            if (c.end == End::Throw) db.Execute("INSERT INTO Missing VALUES (1)");
            if (c.end == End::EarlyRollback) trans.Rollback();
            // Ends the level behind trans's back; the rollback trans then attempts is refused but
            // raises nothing.
            if (c.end == End::EndedByHand) ws.Rollback();
            if (c.end == End::EarlyRollback || c.end == End::EndedByHand) {
                EXPECT_EQ(ws.PvTransactionDepth(), 0);
            }
        });
        // Only the missing table raises an error; every rollback, the refused one included, stays
        // silent.
        EXPECT_EQ(error != 0, c.end == End::Throw);
        EXPECT_EQ(ws.PvTransactionDepth(), 0);
        db.Close();
        EXPECT_EQ(Count(path, "x = 1"), c.kept);
    }
}

TEST_F(TransactionTest, CloseInsideATransactionEndsIt)
{
    const std::string path = MakeDb("a.mdb", {"CREATE TABLE T (x LONG)"}, kPlain);
    CDaoWorkspace ws;
    {
        // db is destroyed while its transaction is still open.
        CDaoDatabase db(&ws);
        db.Open(path.c_str(), FALSE, FALSE, kPlain);
        ws.BeginTrans();
        db.Execute("INSERT INTO T VALUES (1)");
    }
    EXPECT_EQ(ws.PvTransactionDepth(), 0);
    {
        CDaoDatabase db(&ws);
        db.Open(path.c_str(), FALSE, FALSE, kPlain);
        // Written outside any transaction, so it is kept.
        db.Execute("INSERT INTO T VALUES (2)");
    }
    EXPECT_EQ(Count(path, "x = 1"), 0);
    EXPECT_EQ(Count(path, "x = 2"), 1);
    // The level ended by the close still takes one Rollback; the second call finds no level.
    EXPECT_EQ(DaoErrorOf([&] { ws.Rollback(); }), 0);
    EXPECT_EQ(DaoErrorOf([&] { ws.Rollback(); }), JET_ERR_COMMIT_WITHOUT_BEGIN);
}

TEST_F(TransactionTest, CreateThatFailsLeavesNoFile)
{
    CDaoDatabase db;
    // A budget of 0 makes the new file's first write fail.
    FullDisk::FailFrom(0);
    EXPECT_EQ(
        DaoErrorOf([&] { db.Create(PathOf("new.mdb").c_str(), (std::string(dbLangGeneral) + kTestKey).c_str()); }),
        JET_ERR_DISK_FULL);
    FullDisk::SpaceReturns();
    EXPECT_FALSE(db.IsOpen());
    // Neither the file nor its rollback journal is left behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf("new.mdb")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("new.mdb-journal")));
    // The same name can be created afterwards, so nothing left over blocks it.
    EXPECT_EQ(
        DaoErrorOf([&] { db.Create(PathOf("new.mdb").c_str(), (std::string(dbLangGeneral) + kTestKey).c_str()); }), 0);
}

TEST_F(TransactionTest, SharedFileOutlivesTheWorkspaceThatOpenedItFirst)
{
    const std::string path = MakeDb("a.mdb", {"CREATE TABLE T (x LONG)"}, kPlain);
    // later is built without a workspace; the transaction below is started on the default
    // workspace.
    CDaoDatabase later;
    {
        CDaoWorkspace ws;
        CDaoDatabase first(&ws);
        first.Open(path.c_str(), FALSE, FALSE, kPlain);
        later.Open(path.c_str(), FALSE, FALSE, kPlain);  // shares the first one's connection
        // first is closed and ws destroyed at the end of the block, yet later's shared connection
        // stays usable.
        first.Close();
    }
    CDaoWorkspace::PvDefaultWorkspace()->BeginTrans();
    later.Execute("INSERT INTO T VALUES (1)");
    CDaoWorkspace::PvDefaultWorkspace()->Rollback();
    later.Close();
    EXPECT_EQ(Count(path, "x = 1"), 0);  // the change followed the remaining user's transaction
}

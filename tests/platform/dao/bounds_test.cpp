#include "dao_fixture.h"

#include "platform/sys/system.h"

#include <csignal>
#include <sys/time.h>

namespace {

// A join without a condition: 400^4 combinations, none of which qualifies, so no row comes back.
const char kEndlessJoin[] = "SELECT A.n FROM T AS A, T AS B, T AS C, T AS D WHERE A.n + B.n + C.n + D.n < 0";
// A counter without end, gathered whole before the first row can be looked up in it.
const char kEndlessRecursion[] =
    "SELECT n FROM T WHERE n IN (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x FROM r)";

long OpenError(CDaoDatabase& db, const char* sql)
{
    return DaoErrorOf([&] {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, sql);
    });
}

extern "C" void AskToEnd(int) { PvNoteTerminateRequest(); }

}  // namespace

class EngineBoundsTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        const std::string path = MakeDb("bounds.mdb", {"CREATE TABLE T (n LONG)"});
        m_db.Open(path.c_str(), FALSE, FALSE, kTestKey);
        m_db.m_pWorkspace->BeginTrans();
        for (int i = 1; i <= 400; ++i) m_db.Execute(("INSERT INTO T VALUES (" + std::to_string(i) + ")").c_str());
        m_db.m_pWorkspace->CommitTrans();
    }
    void TearDown() override
    {
        PvSetEngineBounds(0, 0);
        PvForgetTerminateRequest();
        m_db.Close();
        DaoTest::TearDown();
    }
    long Count(const char* sql)
    {
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenSnapshot, sql);
        long n = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) ++n;
        return n;
    }
    CDaoDatabase m_db;
};

TEST_F(EngineBoundsTest, AStepThatWorksPastTheBoundFailsAndTheConnectionGoesOn)
{
    PvSetEngineBounds(0, 20000000);
    EXPECT_EQ(OpenError(m_db, kEndlessJoin), JET_ERR_RESOURCES);
    // The bound is on one step, not on a long result whose rows keep coming.
    EXPECT_EQ(Count("SELECT A.n FROM T AS A, T AS B"), 160000);
    EXPECT_EQ(Count("SELECT count(*) FROM T"), 1);
    // Nor may a result whose rows keep coming go on for ever when it is read to its end, by the
    // records or by a count: the statement's run as a whole meets a bound too.
    PvSetEngineBounds(0, 2000000);
    const char* const endless = "SELECT A.n FROM T AS A, T AS B, T AS C, T AS D";
    EXPECT_EQ(DaoErrorOf([&] { Count(endless); }), JET_ERR_RESOURCES);
    EXPECT_EQ(DaoErrorOf([&] {
                  CDaoRecordCounter counter;
                  counter.Start(&m_db, endless);
                  counter.Finish();
              }),
              JET_ERR_RESOURCES);
    PvSetEngineBounds(0, 20000000);
    EXPECT_EQ(Count("SELECT A.n FROM T AS A, T AS B"), 160000);
}

// Moving to the end of a result whose rows never end reads until a bound: what the recordset keeps
// of the rows it read is held to half the engine's memory bound, so wide rows stop it long before
// the bound on the work. The records read are then the whole result.
TEST_F(EngineBoundsTest, TheMoveToTheEndOfRowsWithoutEndKeepsBoundedBytes)
{
    // Rows kept: at most 4 MB; the run: 2e7 steps, some 70,000 rows.
    PvSetEngineBounds(PvEngineMemoryUsed() + (8LL << 20), 2000000);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, "SELECT A.n, printf('%.1000c', 'x') AS Wide FROM T AS A, T AS B, T AS C, T AS D");
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveLast(); }), JET_ERR_RESOURCES);
    // The records read are the result: the next move to the end reads none further.
    rs.MoveLast();
    const long read = rs.GetRecordCount();
    EXPECT_EQ(CString(rs.GetFieldValue(1).bstrVal).GetLength(), 1000);
    // Over 1000 bytes a row: fewer than 4200 of them in 4 MB.
    EXPECT_GT(read, 3000);
    EXPECT_LT(read, 4200);
    rs.MoveFirst();
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), read);
    // A finite result of the same rows, 3,200,000 bytes of them, is read whole.
    CDaoRecordset finite(&m_db);
    finite.Open(dbOpenSnapshot, "SELECT A.n, printf('%.1000c', 'x') AS Wide FROM T AS A, T AS B WHERE B.n <= 8");
    finite.MoveLast();
    EXPECT_EQ(finite.GetRecordCount(), 3200);
}

TEST_F(EngineBoundsTest, TheEnginesMemoryIsHeldToItsBound)
{
    ASSERT_TRUE(PvEngineMemoryBounded());
    const long long before = PvEngineMemoryUsed();
    PvSetEngineBounds(before + (48LL << 20), 1LL << 50);
    EXPECT_EQ(OpenError(m_db, kEndlessRecursion), JET_ERR_RESOURCES);
    // What the statement held is given back, and the next statement has room.
    EXPECT_LT(PvEngineMemoryUsed(), before + (8LL << 20));
    EXPECT_EQ(Count("SELECT n FROM T WHERE n <= 10"), 10);
}

TEST_F(EngineBoundsTest, ARequestToEndStopsTheStatementUnderWayOnly)
{
    PvSetEngineBounds(0, 1LL << 50);
    struct sigaction sa {
    }, old{};
    sa.sa_handler = &AskToEnd;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
    itimerval in{};
    in.it_value.tv_usec = 100000;
    setitimer(ITIMER_REAL, &in, nullptr);
    // Without the request this would run for hours.
    EXPECT_EQ(OpenError(m_db, kEndlessJoin), JET_ERR_CANCELED);
    sigaction(SIGALRM, &old, nullptr);
    ASSERT_TRUE(PvTerminateRequested());
    // What the close then reads and stores still runs.
    EXPECT_EQ(Count("SELECT A.n FROM T AS A, T AS B WHERE A.n <= 30"), 12000);
    m_db.Execute("UPDATE T SET n = n + 1000 WHERE n <= 400", dbFailOnError);
    EXPECT_EQ(m_db.GetRecordsAffected(), 400);
}

// The entry keys over a directory larger than the recordset's read-ahead, with a details page
// shown: what each key reads from the engine and where it lands.

#include "tests/app/dirview_fixture.h"

#include "app/MediaView.h"
#include "platform/dao/dao.h"
#include "tests/app/msgbox_log.h"

#include <numeric>
#include <vector>

namespace {

constexpr int kKeyPeople = 4000;

class DirectoryKeysTest : public DirectoryViewFixture<kKeyPeople> {
protected:
    void SetUp() override
    {
        DirectoryViewFixture<kKeyPeople>::SetUp();
        // Set before the database opens and the query runs: its statements go on giving rows
        // after it returns.
        PvSetStatementLog(&m_log);
        ASSERT_NE(openFrame(), nullptr);
        ASSERT_TRUE(view->RunQuery(showAll()));
        ASSERT_EQ(view->GetTotalRecords(), kKeyPeople);  // the count is done before any key is measured
        frame->m_pMediaView->m_bDetailsPageShown = TRUE;
    }
    void TearDown() override
    {
        PvSetStatementLog(nullptr);
        DirectoryViewFixture<kKeyPeople>::TearDown();
    }
    ROWCOL currentRow()
    {
        ROWCOL row = 0, col = 0;
        return view->QueryCurrentCell(row, col) ? row : 0;
    }
    long rowsRead() const
    {
        return std::accumulate(m_log.begin(), m_log.end(), 0L,
                               [](long n, const PvStatementRun& run) { return n + run.rows; });
    }
    // The rows the engine gave for one key.
    long rowsReadBy(UINT id)
    {
        const long before = rowsRead();
        view->SendMessage(WM_COMMAND, id);
        return rowsRead() - before;
    }
    std::vector<PvStatementRun> m_log;
};

}  // namespace

// End reaches the last person from the end of the order, as Ctrl+End does, and shows the page of
// that person; Home goes back to the first. Neither reads the records between.
TEST_F(DirectoryKeysTest, EndAndHomeReadOnlyTheirOwnEnd)
{
    MsgBoxLog boxes;
    EXPECT_LT(rowsReadBy(ID_KEY_END), kKeyPeople / 10);
    EXPECT_EQ(currentRow(), ROWCOL(kKeyPeople));
    EXPECT_EQ(frame->m_nCurrentKey, keyOfRow(kKeyPeople));
    EXPECT_LT(rowsReadBy(ID_KEY_HOME), kKeyPeople / 10);
    EXPECT_EQ(currentRow(), 1u);
    EXPECT_EQ(frame->m_nCurrentKey, keyOfRow(1));
    // Back at the end by End again, and Up from there is the one before.
    view->SendMessage(WM_COMMAND, ID_KEY_END);
    view->SendMessage(WM_COMMAND, ID_KEY_UP);
    EXPECT_EQ(currentRow(), ROWCOL(kKeyPeople - 1));
    EXPECT_EQ(frame->m_nCurrentKey, keyOfRow(kKeyPeople - 1));
    // Right after a query, before the idle count is done, End lands there all the same.
    ASSERT_TRUE(view->RunQuery(showAll()));
    frame->m_pMediaView->m_bDetailsPageShown = TRUE;
    view->SendMessage(WM_COMMAND, ID_KEY_END);
    EXPECT_EQ(currentRow(), ROWCOL(kKeyPeople));
    EXPECT_EQ(frame->m_nCurrentKey, keyOfRow(kKeyPeople));
    EXPECT_TRUE(boxes.entries().empty());
    // Where a query found nobody there is no row to go to.
    CString sort;
    doc->GetDefaultSort(sort);
    EXPECT_FALSE(view->RunQuery("SELECT * FROM Data WHERE [_IKEY] < 0 ORDER BY " + sort));
    frame->m_pMediaView->m_bDetailsPageShown = TRUE;
    view->SendMessage(WM_COMMAND, ID_KEY_END);
    view->SendMessage(WM_COMMAND, ID_KEY_HOME);
    EXPECT_EQ(currentRow(), 0u);
}

// A header click orders the same records another way: their count holds, and End after it reaches
// the last person without counting them again.
TEST_F(DirectoryKeysTest, EndAfterAHeaderSortKeepsTheCount)
{
    MsgBoxLog boxes;
    view->HeaderButtonSort(ROWCOL(view->GetColumnIndex("First Name")));
    m_log.clear();
    view->SendMessage(WM_COMMAND, ID_KEY_END);
    EXPECT_EQ(currentRow(), ROWCOL(kKeyPeople));
    for (const PvStatementRun& run : m_log) EXPECT_EQ(run.sql.find("count("), std::string::npos) << run.sql;
    EXPECT_LT(rowsRead(), kKeyPeople / 10);
    EXPECT_TRUE(boxes.entries().empty());
}

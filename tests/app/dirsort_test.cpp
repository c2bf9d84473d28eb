// Sorting the directory by rank, the typed-text jump and records by key, over a school of 2,000
// (the sample's default size, where names with apostrophes and hyphens have neighbours).

#include "tests/app/dirview_fixture.h"

#include "app/DirectoryQuery.h"
#include "app/MediaView.h"
#include "platform/base/textcase.h"
#include "resources/frame_ids.h"
#include "tests/app/msgbox_log.h"

#include <algorithm>

namespace {

class DirectorySortTest : public DirectoryViewFixture<2000> {
protected:
    void SetUp() override
    {
        DirectoryViewFixture<2000>::SetUp();
        ASSERT_NE(openFrame(), nullptr);
        frame->SwitchLayout(ID_LAYOUT_DIRECTORY);
        ASSERT_TRUE(view->RunQuery(showAll()));
        lastCol = ROWCOL(view->GetColumnIndex("Last Name"));
        ASSERT_GT(lastCol, 0u);
    }
    // Every last name as its rank key, in rank order.
    static std::vector<std::string> sortedLastNames()
    {
        const auto& d = school().data;
        std::vector<std::string> names;
        for (const auto& row : d.rows) names.push_back(PvRankKey(row[d.FieldIndex("Last Name")]));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string keyAt(ROWCOL row, ROWCOL col) { return PvRankKey(view->CellValueText(row, col).str()); }
    ROWCOL currentRow()
    {
        ROWCOL row = 0, col = 0;
        return view->QueryCurrentCell(row, col) ? row : 0;
    }
    void clickHeader(ROWCOL col)
    {
        const CPoint at = view->CellToRect(0, col).CenterPoint();
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        Pump();
    }
    ROWCOL lastCol = 0;
};

}  // namespace

TEST_F(DirectorySortTest, HeaderClicksSortByRankAndReverse)
{
    MsgBoxLog boxes;
    CDaoRecordset* set = view->GetRecordset();
    const struct {
        const char* sort;
        BOOL ascending;
    } clicks[] = {{"[_ILast Name] DESC", FALSE}, {"[_ILast Name]", TRUE}, {"[_ILast Name] DESC", FALSE}};
    // The query's own order is by Last Name: the first click turns it.
    ASSERT_EQ(view->GetSortedColumn(), long(lastCol));
    ASSERT_TRUE(view->IsSortAscending());
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.sort);
        clickHeader(lastCol);
        EXPECT_STREQ(set->m_strSort, c.sort);
        EXPECT_EQ(view->GetSortedColumn(), long(lastCol));
        EXPECT_EQ(view->IsSortAscending(), c.ascending);
        EXPECT_EQ(currentRow(), 1u);
        EXPECT_STREQ(pane(2), "2000 Total Records");
        for (ROWCOL r = 1; r < 40; ++r) {
            const std::string a = keyAt(r, lastCol), b = keyAt(r + 1, lastCol);
            EXPECT_TRUE(c.ascending ? a <= b : a >= b) << r << ": " << a << " / " << b;
        }
    }
    // Another column starts ascending again; the sort's column is the parameter object's.
    const ROWCOL first = ROWCOL(view->GetColumnIndex("First Name"));
    clickHeader(first);
    EXPECT_STREQ(set->m_strSort, "[_IFirst Name]");
    EXPECT_EQ(view->GetParam()->GetLastSortedCol(), long(first));
    EXPECT_TRUE(view->GetParam()->IsSortRowsOnDblClk()) << "header clicks sort";
    // A query sets its own order: the column its first term ranks counts as sorted after it, in
    // its direction, and none where that term is no column's rank.
    ASSERT_TRUE(view->RunQuery(showAll()));
    EXPECT_EQ(view->GetSortedColumn(), long(lastCol));
    EXPECT_TRUE(view->IsSortAscending());
    ASSERT_TRUE(view->RunQuery("SELECT * FROM Data ORDER BY Data.[_IFirst Name] DESC, [_ILast Name]"));
    EXPECT_EQ(view->GetSortedColumn(), long(first));
    EXPECT_FALSE(view->IsSortAscending());
    ASSERT_TRUE(view->RunQuery("SELECT * FROM Data ORDER BY [_IKEY] + 1"));
    EXPECT_EQ(view->GetSortedColumn(), -1);
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(DirectorySortTest, ColumnWithoutRankIsNotSorted)
{
    MsgBoxLog boxes;
    ASSERT_TRUE(view->RunQuery("SELECT [_IKEY], [Last Name] AS Nick FROM Data ORDER BY [_ILast Name]"));
    const ROWCOL nick = ROWCOL(view->GetColumnIndex("Nick"));
    ASSERT_GT(nick, 0u);
    const std::string top = keyAt(1, nick);
    view->HeaderButtonSort(nick);
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries()[0].text,
              "Error! Unable to sort this column, [Nick] was not found in the directory database.");
    EXPECT_EQ(view->GetSortedColumn(), -1);
    EXPECT_EQ(keyAt(1, nick), top) << "the rows stay as they were";
}

TEST_F(DirectorySortTest, SortTermsAndMovedColumns)
{
    struct Term {
        const char* field;
        BOOL descending;
        const char* term;
    };
    const Term terms[] = {
        {"Last Name", TRUE, "[_ILast Name] DESC"},
        {"Family.Family Name", FALSE, "Family.[_IFamily Name]"},
        {"DATA._IKEY", FALSE, "[_IKEY]"},
        {"_IKEY", TRUE, "[_IKEY] DESC"},
    };
    for (const Term& t : terms) EXPECT_STREQ(RankSortTerm(RankFieldOf(t.field), t.descending), t.term) << t.field;

    struct Move {
        long sorted;
        unsigned long from, to, dest;
        long after;
    };
    const Move moves[] = {
        {5, 5, 5, 2, 2},  // the sorted column itself moves left
        {5, 4, 6, 8, 9},  // inside a moved block
        {5, 2, 3, 7, 3},  // a block from before it moves past it
        {5, 6, 7, 1, 7},  // a block from after it moves before it
        {5, 7, 8, 9, 5},  // a move beyond it leaves it
        {-1, 1, 2, 3, -1},
        // The sorted column just after the block, and just before it.
        {4, 2, 3, 5, 2},  // the block moves right past it: it steps left by the block's width
        {4, 2, 3, 3, 2},  // the block moves one place right, over it
        {4, 2, 3, 1, 4},  // the block moves left: it stays
        {6, 4, 5, 2, 6},
        {3, 4, 5, 2, 5},  // just before a block that moves left over it
    };
    for (const Move& m : moves)
        EXPECT_EQ(ColumnAfterMove(m.sorted, m.from, m.to, m.dest), m.after)
            << m.sorted << " " << m.from << ".." << m.to << "->" << m.dest;

    // Every move of every block among nine columns, one place included, against the columns
    // themselves taken out and put back.
    const unsigned long kCols = 9;
    for (unsigned long from = 1; from <= kCols; ++from)
        for (unsigned long to = from; to <= kCols; ++to)
            for (unsigned long dest = 1; dest + (to - from) <= kCols; ++dest) {
                std::vector<long> cols;
                for (unsigned long c = 1; c <= kCols; ++c)
                    if (c < from || c > to) cols.push_back(long(c));
                for (unsigned long c = from; c <= to; ++c)
                    cols.insert(cols.begin() + long(dest - 1 + c - from), long(c));
                for (long sorted = 1; sorted <= long(kCols); ++sorted) {
                    const long after = long(std::find(cols.begin(), cols.end(), sorted) - cols.begin()) + 1;
                    EXPECT_EQ(ColumnAfterMove(sorted, from, to, dest), after)
                        << sorted << " " << from << ".." << to << "->" << dest;
                }
            }
}

// The jump lands on the first row at or after the typed text in the order the rows stand:
// apostrophes and hyphens are left out, as the ranks leave them out.
TEST_F(DirectorySortTest, JumpLandsOnTheFirstEntryStartingWithTheText)
{
    MsgBoxLog boxes;
    const std::vector<std::string> names = sortedLastNames();
    auto firstAtOrAfter = [&](const std::string& typed) {
        // Past every name: the last row.
        const auto at = std::lower_bound(names.begin(), names.end(), PvRankKey(typed));
        return ROWCOL(std::min<size_t>(size_t(at - names.begin()), names.size() - 1)) + 1;
    };
    const char* texts[] = {"O'Neil", "Smithe",        "Smith-Jones",  "O",  "S",   "Smi",
                           "a",      "\xC5\x81uczak", "van der Berg", "Ab", "zzzz"};
    // Sorted by Last Name and First Name, the rows stay so: the jump halves over them as they are.
    const CString sort = view->GetRecordset()->m_strSort;
    const ROWCOL firstCol = ROWCOL(view->GetColumnIndex("First Name"));
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        view->ScrollToEntry(text);
        EXPECT_STREQ(view->GetRecordset()->m_strSort, sort);
        const ROWCOL want = firstAtOrAfter(text);
        for (ROWCOL r = want; r < want + 20 && r < ROWCOL(names.size()); ++r)
            if (keyAt(r, lastCol) == keyAt(r + 1, lastCol)) {
                EXPECT_LE(keyAt(r, firstCol), keyAt(r + 1, firstCol)) << r;
            }
        EXPECT_EQ(currentRow(), want);
        if (std::string(text) != "zzzz") {
            EXPECT_EQ(keyAt(currentRow(), lastCol).rfind(PvRankKey(text), 0), 0u) << keyAt(currentRow(), lastCol);
        }
        if (want > 1) {
            EXPECT_LT(keyAt(want - 1, lastCol), PvRankKey(text));
        }
        EXPECT_EQ(view->GetSortedColumn(), long(lastCol));
    }
    // Past every name: the last row.
    view->ScrollToEntry("\xEF\xBF\xBF");
    EXPECT_EQ(currentRow(), ROWCOL(names.size()));
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(DirectorySortTest, DescendingJumpComparesThePrefix)
{
    view->ScrollToEntry("A");  // sorts by Last Name ascending
    view->HeaderButtonSort(lastCol);
    ASSERT_FALSE(view->IsSortAscending());
    std::vector<std::string> names = sortedLastNames();
    std::reverse(names.begin(), names.end());
    for (const char* text : {"Sm", "O'", "B", "Z"}) {
        SCOPED_TRACE(text);
        const std::string typed = PvRankKey(text);
        const auto it = std::find_if(names.begin(), names.end(),
                                     [&](const std::string& n) { return n.compare(0, typed.size(), typed) <= 0; });
        view->ScrollToEntry(text);
        EXPECT_EQ(currentRow(), ROWCOL(it - names.begin()) + 1);
        EXPECT_EQ(keyAt(currentRow(), lastCol).rfind(typed, 0), 0u);
        EXPECT_FALSE(view->IsSortAscending()) << "the sorted column keeps its direction";
    }
}

TEST_F(DirectorySortTest, JumpOnAnEmptyResultStaysOnRowOne)
{
    MsgBoxLog boxes;
    EXPECT_FALSE(view->RunQuery("SELECT * FROM Data WHERE [_IKEY] < 0"));
    view->ScrollToEntry("O");
    EXPECT_LE(currentRow(), 1u);
    ASSERT_EQ(boxes.entries().size(), 1u) << "only the query's own message";
}

// Sorted by key once, then each lookup keeps that order.
TEST_F(DirectorySortTest, GoToRecordKeySortsByKey)
{
    const ROWCOL keyCol = ROWCOL(view->GetColumnIndex("_IKEY"));
    for (long key : {1L, 1234L, 2000L, 1234L}) {
        const long row = view->GoToRecordKey(CString(std::to_string(key).c_str()));
        EXPECT_EQ(row, key);
        EXPECT_EQ(keyOfRow(ROWCOL(row)), key);
        EXPECT_EQ(currentRow(), ROWCOL(row));
        EXPECT_EQ(view->GetSortedColumn(), long(keyCol));
    }
    for (const char* missing : {"2001", "0", "-5", "12x", ""}) {
        EXPECT_EQ(view->GoToRecordKey(missing), -1) << missing;
        EXPECT_EQ(view->GetSortedColumn(), long(keyCol));
    }
    // The grid found its place again: the rows read are the sorted ones.
    EXPECT_EQ(keyOfRow(10), 10);
}

// The letter buttons, Scroll To and the pages' "fjc://" links end on the person they jump to.
TEST_F(DirectorySortTest, FrameJumpsShowThePerson)
{
    MsgBoxLog boxes;
    auto lastNameOfShown = [&] { return PvUpperCase(plainOf(frame->m_nCurrentKey, "Last Name")); };

    frame->SendMessage(WM_COMMAND, ID_LETTER_O);
    Pump();
    EXPECT_EQ(lastNameOfShown().substr(0, 1), "O");
    EXPECT_EQ(frame->m_nCurrentKey, keyOfRow(currentRow()));

    CWnd* combo = frame->m_wndDialogBar.GetDlgItem(IDC_SCROLL_COMBO);
    ASSERT_NE(combo, nullptr);
    combo->SetWindowText("Smithe*");
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCROLL_TO, BN_CLICKED));
    Pump();
    EXPECT_EQ(lastNameOfShown(), "SMITHE");

    for (const auto& [link, name] :
         {std::pair{"fjc://O'Neil", "O'NEIL"}, {"fjc://van%20der%20Berg/", "VAN DER BERG"}}) {
        SCOPED_TRACE(link);
        frame->m_nCurrentKey = -1;
        frame->m_pMediaView->Navigate2(link, 0, nullptr, nullptr, nullptr, 0);
        Pump();
        EXPECT_EQ(lastNameOfShown(), name);
        EXPECT_TRUE(frame->m_pMediaView->IsDetailsPageShown());
        EXPECT_NE(frame->m_pMediaView->m_strPageText.Find(plainOf(frame->m_nCurrentKey, "First Name").c_str()), -1);
    }
    EXPECT_TRUE(boxes.entries().empty());
}

// A result larger than a first screen is counted after the first paint, in idle steps; the pane
// shows the count only once it is exact, and a new query gives up the old count.
TEST_F(DirectorySortTest, ALargeResultIsCountedInIdleStepsAndANewQueryAbandonsTheOldCount)
{
    const auto stepToEnd = [this] {
        int steps = 0;
        while (view->StepRecordCount()) ASSERT_LT(++steps, 100);
    };
    ASSERT_TRUE(view->RunQuery(showAll()));
    EXPECT_FALSE(view->IsTotalRecordsKnown());
    EXPECT_STREQ(pane(2), "");
    // The first screen is there before the count.
    EXPECT_FALSE(view->CellValueText(1, lastCol).IsEmpty());
    stepToEnd();
    EXPECT_TRUE(view->IsTotalRecordsKnown());
    EXPECT_STREQ(pane(2), "2000 Total Records");
    EXPECT_EQ(view->GetTotalRecords(), 2000);
    EXPECT_FALSE(view->StepRecordCount());

    // One count running, another query: only the new one's count is ever shown.
    ASSERT_TRUE(view->RunQuery(showAll()));
    ASSERT_FALSE(view->IsTotalRecordsKnown());
    ASSERT_TRUE(view->RunQuery("SELECT * FROM Data WHERE _IKEY <= 1500"));
    EXPECT_STREQ(pane(2), "");
    stepToEnd();
    EXPECT_STREQ(pane(2), "1500 Total Records");
    EXPECT_EQ(view->GetTotalRecords(), 1500);

    // A small result is counted before its first paint.
    ASSERT_TRUE(view->RunQuery("SELECT * FROM Data WHERE _IKEY <= 12"));
    EXPECT_TRUE(view->IsTotalRecordsKnown());
    EXPECT_STREQ(pane(2), "12 Total Records");
    EXPECT_FALSE(view->StepRecordCount());
}

// What needs the count before idle time has taken it finishes it there, exactly.
TEST_F(DirectorySortTest, CommandsThatNeedTheCountFinishItAtOnce)
{
    ASSERT_TRUE(view->RunQuery(showAll()));
    ASSERT_FALSE(view->IsTotalRecordsKnown());
    EXPECT_EQ(view->GetTotalRecords(), 2000);
    EXPECT_STREQ(pane(2), "2000 Total Records");

    // A jump past every name lands on the last row.
    ASSERT_TRUE(view->RunQuery(showAll()));
    ASSERT_FALSE(view->IsTotalRecordsKnown());
    view->ScrollToEntry("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(view->IsTotalRecordsKnown());
    EXPECT_STREQ(pane(2), "2000 Total Records");
    ROWCOL row = 0, col = 0;
    ASSERT_TRUE(view->QueryCurrentCell(row, col));
    EXPECT_EQ(row, 2000u);

    // Closing the database gives up a count still running.
    ASSERT_TRUE(view->RunQuery(showAll()));
    ASSERT_FALSE(view->IsTotalRecordsKnown());
    doc->m_database.Close();
    EXPECT_FALSE(view->StepRecordCount());
}

// Find and replace along the current column: the search, the replacement of cell texts, Replace
// All as one undo step and its cancel paths, and the one dialog the grids share.

#include <functional>
#include <string>

#include "gxundomenu.h"
#include "gxundomenu.h"
#include "../controls/gxgridfixture.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxwnd.h"
#include "grid/features/gxfindrep.h"
#include "platform/base/exceptions.h"
#include "platform/sys/system.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/menu.h"
#include "tests/app/msgbox_log.h"

namespace {

// Control and command ids this file uses to fill the shared dialog's fields, set its case box and
// press its Replace All button.
constexpr UINT kEdtFind = 1152, kEdtReplace = 1153, kChkCase = 1041, kBtnReplaceAll = 1025;

// A grid that counts its not-found beeps and can act as each row is about to be searched.
class FindGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    // Counts OnTextNotFound calls; each test resets it before the searches it checks.
    int m_nNotFound = 0;
    // Called from PrepareRows with each row number. EscapeInReplaceAll uses it to post Esc and
    // move the test clock while Replace All runs.
    std::function<void(ROWCOL)> m_onRow;
    void OnTextNotFound(LPCTSTR) override { ++m_nNotFound; }
    void PrepareRows(ROWCOL nRow) override
    {
        if (m_onRow) m_onRow(nRow);
    }
};

// The grid window passes the dialog's notices on as a grid window does; WM_USER runs a job
// inside the window procedure.
class FindHostWnd : public GXTestHostWnd {
public:
    std::function<void()> m_job;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Dialog notices reach the grid only while one is attached. Once m_pGrid is null, they
        // fall through to the base window procedure.
        if (message == gxFindReplaceMsg && m_pGrid) return m_pGrid->OnFindReplace(wParam, lParam);
        // Runs m_job from inside the window procedure and returns 1, so code started by WM_USER
        // runs as if a message had triggered it.
        if (message == WM_USER && m_job) {
            m_job();
            return 1;
        }
        return GXTestHostWnd::WindowProc(message, wParam, lParam);
    }
};

class FindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        InitGridLibraryWithFactory();
        m_grid = MakeGrid(m_wnd);
        // GridFindReplaceState::Get hands every grid the same state. The texts and flags are reset
        // here so one test's search settings do not carry into the next.
        GridFindReplaceState& st = State();
        st.m_strFind.Empty();
        st.m_strReplace.Empty();
        st.m_bCaseSensitive = FALSE;
        st.m_bSearchDown = TRUE;
        st.m_bTransaction = FALSE;
    }
    void TearDown() override
    {
        if (State().m_hDialog && ::IsWindow(State().m_hDialog)) ::DestroyWindow(State().m_hDialog);
        State().m_hDialog = nullptr;
        PvClearTestClock();
        // Each window is detached from its grid before it is destroyed, so messages sent during
        // destruction go no further. The grids are freed afterwards, the second one first.
        for (FindHostWnd* w : {&m_wnd, &m_wnd2}) {
            w->m_pGrid = nullptr;
            if (w->GetSafeHwnd()) w->DestroyWindow();
        }
        m_grid2.reset();
        m_grid.reset();
    }
    static std::unique_ptr<FindGrid> MakeGrid(FindHostWnd& wnd)
    {
        wnd.CreateEx(0, GX_WNDCLASS, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        auto grid = std::make_unique<FindGrid>(&wnd);
        wnd.m_pGrid = grid.get();
        grid->Initialize();
        grid->SetRowCount(20);
        grid->SetColCount(4);
        // Clearing the undo list here means the undo counts checked later hold only the test's own
        // steps.
        grid->GetParam()->ClearUndoList();
        return grid;
    }
    static GridFindReplaceState& State() { return GridFindReplaceState::Get(); }
    CGXAbstractGridFindReplaceImp& Imp() { return *m_grid->GetFindReplaceImp(); }
    void Set(ROWCOL r, ROWCOL c, LPCTSTR v) { m_grid->SetValueRange(CGXCellRange(r, c), v); }
    CString Value(ROWCOL r, ROWCOL c) { return m_grid->StoredCellValueText(r, c); }
    // Returns (0,0) if QueryCurrentCell leaves both values unset.
    std::pair<ROWCOL, ROWCOL> Current()
    {
        ROWCOL r = 0, c = 0;
        m_grid->QueryCurrentCell(r, c);
        return {r, c};
    }
    CString DialogText(UINT nId)
    {
        // Reads at most 255 characters from a control of the dialog currently recorded in the
        // shared state.
        char buf[256] = {};
        ::GetDlgItemText(State().m_hDialog, int(nId), buf, sizeof buf);
        return buf;
    }
    std::string UndoMenuText() { return GridUndoMenuText(*m_grid); }

    FindHostWnd m_wnd, m_wnd2;
    std::unique_ptr<FindGrid> m_grid, m_grid2;
};

TEST_F(FindTest, TheFeatureIsInstalledOnce)
{
    ASSERT_NE(dynamic_cast<CGXGridFindReplaceImp*>(m_grid->GetFindReplaceImp()), nullptr);
    // Installing again must not add another entry to the grid's delete list.
    const size_t n = m_grid->GetDeleteListCount();
    m_grid->InstallFindReplaceImp();
    EXPECT_EQ(m_grid->GetDeleteListCount(), n);
}

TEST_F(FindTest, FindNextAlongTheCurrentColumn)
{
    Set(5, 2, "xABCx");
    Set(3, 3, "abc");  // another column: never found
    Set(9, 2, "abc");
    m_grid->PlaceCurrentCell(1, 2);
    struct Case {
        const char* name;
        ROWCOL start;
        BOOL down, matchCase;
        ROWCOL found;  // 0: not found, current cell stays
    };
    // Only column 2 is searched, so (3,3) is never found. Starting at row 5 finds row 5 itself,
    // because the current cell's text is searched first. A miss leaves the current cell where it
    // started and beeps once. A case-blind search stores its text upper-cased in m_strSearch:
    // "ABC".
    const Case cases[] = {
        {.name = "case-blind finds the upper-case text", .start = 1, .down = TRUE, .matchCase = FALSE, .found = 5},
        {.name = "matching case skips it", .start = 1, .down = TRUE, .matchCase = TRUE, .found = 9},
        {.name = "an edit cell's own text comes first", .start = 5, .down = TRUE, .matchCase = FALSE, .found = 5},
        {.name = "up", .start = 20, .down = FALSE, .matchCase = FALSE, .found = 9},
        {.name = "up from row 1 ends at once", .start = 1, .down = FALSE, .matchCase = FALSE, .found = 0},
        {.name = "nothing below", .start = 10, .down = TRUE, .matchCase = FALSE, .found = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid->PlaceCurrentCell(c.start, 2);
        m_grid->m_nNotFound = 0;
        EXPECT_EQ(Imp().FindNext(m_grid.get(), "abc", c.down, c.matchCase), c.found != 0);
        EXPECT_EQ(Current(), std::make_pair(c.found ? c.found : c.start, ROWCOL(2)));
        EXPECT_EQ(m_grid->m_nNotFound, c.found ? 0 : 1);
        EXPECT_EQ(State().m_strSearch, c.matchCase ? "abc" : "ABC");
    }
    // Find Next goes on from the text found.
    m_grid->PlaceCurrentCell(1, 2);
    m_grid->m_nNotFound = 0;
    // From row 1, the first match is row 5, and FindAgain continues to row 9. The grid's own
    // FindAgain still reports that a search ran even though nothing lies below row 9; it leaves
    // the cell at row 9 and beeps once.
    EXPECT_TRUE(Imp().FindNext(m_grid.get(), "abc", TRUE, FALSE));
    EXPECT_TRUE(Imp().FindAgain(m_grid.get(), TRUE));
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(9), ROWCOL(2)));
    EXPECT_TRUE(m_grid->FindAgain()) << "the search ran";
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(9), ROWCOL(2)));
    EXPECT_EQ(m_grid->m_nNotFound, 1);
    // A static cell is skipped once current.
    CGXStyle stat;
    stat.SetControl(GX_IDS_CTRL_STATIC);
    m_grid->SetStyleRange(CGXCellRange(5, 2), stat);
    m_grid->SetStyleRange(CGXCellRange(9, 2), stat);
    m_grid->PlaceCurrentCell(5, 2);
    // Row 9 is static as well and is still found, so only the static cell that is current is
    // passed over.
    EXPECT_TRUE(Imp().FindNext(m_grid.get(), "abc", TRUE, FALSE));
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(9), ROWCOL(2)));
    // The empty text finds nothing rather than every cell.
    m_grid->PlaceCurrentCell(1, 2);
    EXPECT_FALSE(Imp().FindNext(m_grid.get(), "", TRUE, FALSE));
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(1), ROWCOL(2)));
}

TEST_F(FindTest, ReplacedTextsCutAtTheUpperCasedOffsets)
{
    // 1000 copies of "ab" make a 2000-character cell. Its case-blind search for "AB" turns into
    // 1000 copies of "xyz", 3000 characters in all.
    const std::string longCell = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "ab";
        return s;
    }();
    std::string longResult;
    for (int i = 0; i < 1000; ++i) longResult += "xyz";
    struct Case {
        const char* name;
        std::string text, find, replace;
        BOOL matchCase;
        std::string result;  // empty: nothing replaced
    };
    // Each expected text puts the replacement where the match stood in the original, including
    // after ß and accented capitals. "aaaa" with "aa" gives "bb", so matches are taken left to
    // right without overlap. An empty result means the call should return FALSE, and the output
    // text is then not checked.
    const Case cases[] = {
        {"case-blind", "ABCabc", "abc", "x", FALSE, "xx"},
        {"matching case", "ABCabc", "abc", "x", TRUE, "ABCx"},
        {"sharp s keeps its place", "Straße ß", "ß", "ss", FALSE, "Strasse ss"},
        {"after sharp s", "Größe GRÖSSE", "e", "E", FALSE, "GrößE GRÖSSE"},
        {"accented letters", "élan ÉLAN", "élan", "X", FALSE, "X X"},
        {"no overlap", "aaaa", "aa", "b", FALSE, "bb"},
        {"two thousand characters", longCell, "AB", "xyz", FALSE, longResult},
        {"not there", "abc", "d", "x", FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().m_strFind = c.find.c_str();
        State().m_strReplace = c.replace.c_str();
        State().m_bCaseSensitive = c.matchCase;
        // Runs after the find text, replacement and case flag are set, and before MakeParams reads
        // the state.
        State().PrepareSearchText();
        CString result;
        EXPECT_EQ(GXReplaceOccurrences(c.text.c_str(), State().MakeParams(), result), !c.result.empty());
        if (!c.result.empty()) {
            EXPECT_EQ(std::string(result), c.result);
        }
    }
}

TEST_F(FindTest, ReplaceMovesOnAndKeepsTheRestOfTheCell)
{
    Set(2, 1, "xABCx");
    Set(4, 1, "abc abc");
    m_grid->PlaceCurrentCell(2, 1);
    // The replacement goes into the current cell's edit. StoreCurrentCellEdit writes it back
    // before the stored value is read.
    EXPECT_TRUE(Imp().Replace(m_grid.get(), "abc", "-", TRUE, FALSE));
    m_grid->StoreCurrentCellEdit();
    EXPECT_EQ(Value(2, 1), "x-x") << "only the found text goes";
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(4), ROWCOL(1))) << "the next match";
    // In "abc abc", only the first occurrence is replaced. The second one keeps the current cell
    // on row 4.
    EXPECT_TRUE(Imp().Replace(m_grid.get(), "abc", "-", TRUE, FALSE));
    m_grid->StoreCurrentCellEdit();
    EXPECT_EQ(Value(4, 1), "- abc");
    EXPECT_EQ(Current(), std::make_pair(ROWCOL(4), ROWCOL(1))) << "a further match in the cell";
}

TEST_F(FindTest, ReplaceAllIsOneUndoStepFromTheCurrentRowDown)
{
    // Column 2 is filled from row 1 to row 20, with one more "abc" in column 3. Starting at (5,2),
    // only rows 5-20 of column 2 change.
    for (ROWCOL r = 1; r <= 20; ++r) Set(r, 2, "abc");
    Set(5, 3, "abc");
    m_grid->GetParam()->ClearUndoList();
    m_grid->PlaceCurrentCell(5, 2);
    Imp().ShowDialog(m_grid.get(), FALSE);
    ASSERT_NE(State().m_hDialog, nullptr);
    ::SetDlgItemText(State().m_hDialog, kEdtFind, "B");
    ::SetDlgItemText(State().m_hDialog, kEdtReplace, "ß");
    ::SendMessage(State().m_hDialog, WM_COMMAND, kBtnReplaceAll, 0);
    EXPECT_EQ(Value(4, 2), "abc");
    EXPECT_EQ(Value(5, 2), "aßc");
    EXPECT_EQ(Value(20, 2), "aßc");
    EXPECT_EQ(Value(5, 3), "abc") << "only the current column";
    EXPECT_EQ(UndoMenuText(), "Undo Replace All");
    EXPECT_EQ(m_grid->GetParam()->GetCommandCount(GXHistory::Undo), 1);
    EXPECT_FALSE(State().m_bTransaction) << "one Replace All only";
    m_grid->Undo();
    EXPECT_EQ(Value(5, 2), "abc");
    EXPECT_EQ(Value(20, 2), "abc");
}

// Empty cells between filled ones are searched as empty: the style composed for the cell above
// leaves nothing behind in them.
TEST_F(FindTest, ReplaceAllLeavesEmptyCellsEmpty)
{
    Set(1, 2, "ab");
    Set(3, 2, "abab");
    m_grid->PlaceCurrentCell(1, 2);
    // Rows 2 and 4 have no value and must still be empty afterwards.
    EXPECT_TRUE(Imp().ReplaceAll(m_grid.get(), "b", "x", FALSE));
    EXPECT_EQ(Value(1, 2), "ax");
    EXPECT_EQ(Value(2, 2), "");
    EXPECT_EQ(Value(3, 2), "axax");
    EXPECT_EQ(Value(4, 2), "");
}

// Esc pressed while row 8 is reached, answered with each choice of the cancel question.
TEST_F(FindTest, EscapeInReplaceAll)
{
    MsgBoxLog log;
    struct Case {
        const char* name;
        BOOL transaction;
        const char* answer;
        bool kept;      // the rows replaced before the Esc stay replaced
        bool undoStep;  // one "Replace All" step on the undo list
    };
    // With a transaction, "abort" keeps the rows already replaced and leaves one Replace All step,
    // while "retry" rolls them back and leaves none. Outside a transaction, the CUserException
    // leaves ReplaceAll, the replaced rows stay, and no step is recorded.
    const Case cases[] = {
        {"abort keeps what was done", TRUE, "abort", true, true},
        {"retry rolls back", TRUE, "retry", false, false},
        {"outside a transaction", FALSE, "abort", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ROWCOL r = 1; r <= 20; ++r) Set(r, 1, "abc");
        m_grid->GetParam()->ClearUndoList();
        m_grid->PlaceCurrentCell(1, 1);
        PvSetTestClock(10000);
        log.clear();
        log.answers(c.answer);
        // Row 8 posts an Esc key-down to the grid's window. From row 8 on, each row moves the test
        // clock forward by 2000.
        m_grid->m_onRow = [&](ROWCOL nRow) {
            if (nRow == 8) ::PostMessage(m_wnd.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
            if (nRow >= 8) PvAdvanceTestClock(2000);
        };
        bool thrown = false;
        m_wnd.m_job = [&] {
            State().m_bTransaction = c.transaction;
            try {
                Imp().ReplaceAll(m_grid.get(), "b", "x", FALSE);
            } catch (const CUserException&) {
                thrown = true;
                // Rethrown so the exception leaves the job as it would without the try; `thrown`
                // only records that it passed through.
                throw;
            }
        };
        // Through the window procedure, as the dialog's button reaches it.
        m_wnd.SendMessage(WM_USER);
        m_grid->m_onRow = nullptr;
        EXPECT_EQ(thrown, !c.transaction);
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 1u) << "the cancel question only";
        EXPECT_EQ(boxes[0].text, "Do you want to abort the operation?");
        EXPECT_EQ(Value(1, 1), c.kept ? "axc" : "abc");
        // Row 20 lies after the Esc and is never replaced, whichever answer is given.
        EXPECT_EQ(Value(20, 1), "abc") << "the rows after the Esc";
        EXPECT_EQ(UndoMenuText() == "Undo Replace All", c.undoStep);
        // The long-operation depth must be back at zero whichever way the operation ended.
        EXPECT_FALSE(CGXLongOperation::GetDepth());
    }
}

TEST_F(FindTest, TheDialogStartsFromTheCellOrTheLastSearch)
{
    Set(3, 2, "Miller");
    m_grid->PlaceCurrentCell(2, 2);
    State().m_strFind = "last";
    // Find-only. The current cell (2,2) is empty, so the find field shows the last search text.
    // The dialog's owner is the first grid's window.
    Imp().ShowDialog(m_grid.get(), TRUE);
    const HWND hFind = State().m_hDialog;
    ASSERT_NE(hFind, nullptr);
    EXPECT_TRUE(State().m_bFindOnly);
    EXPECT_EQ(DialogText(kEdtFind), "last") << "an empty current cell";
    EXPECT_EQ(State().m_hOwner, m_wnd.GetSafeHwnd());

    m_grid->PlaceCurrentCell(3, 2);
    Imp().ShowDialog(m_grid.get(), TRUE);
    EXPECT_EQ(State().m_hDialog, hFind) << "the open dialog of that kind is shown again";

    // Opening Replace destroys the Find dialog. The new dialog takes its find text from the
    // current cell (3,2): "Miller".
    Imp().ShowDialog(m_grid.get(), FALSE);
    EXPECT_FALSE(::IsWindow(hFind)) << "Replace closes Find";
    ASSERT_NE(State().m_hDialog, nullptr);
    EXPECT_FALSE(State().m_bFindOnly);
    EXPECT_EQ(DialogText(kEdtFind), "Miller");

    ::SendMessage(State().m_hDialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(State().m_hDialog, nullptr) << "forgotten when it closes";
}

TEST_F(FindTest, ASecondGridsSearchReachesIt)
{
    m_grid2 = MakeGrid(m_wnd2);
    Set(6, 1, "nothing here");
    m_grid2->SetValueRange(CGXCellRange(6, 1), "target");
    m_grid->PlaceCurrentCell(1, 1);
    m_grid2->PlaceCurrentCell(1, 1);
    Imp().ShowDialog(m_grid.get(), TRUE);
    const HWND hDialog = State().m_hDialog;
    // The second grid reuses the open dialog, and the owner stays the first grid's window. Its
    // IDOK search, case-blind for "TARGET", moves the second grid to row 6 without a beep from the
    // first grid.
    m_grid2->GetFindReplaceImp()->ShowDialog(m_grid2.get(), TRUE);
    EXPECT_EQ(State().m_hDialog, hDialog);
    EXPECT_EQ(State().m_hOwner, m_wnd.GetSafeHwnd()) << "the notices still go to the first grid's window";
    ::SetDlgItemText(hDialog, kEdtFind, "TARGET");
    ::CheckDlgButton(hDialog, kChkCase, BST_UNCHECKED);
    ::SendMessage(hDialog, WM_COMMAND, IDOK, 0);
    ROWCOL r = 0, c = 0;
    ASSERT_TRUE(m_grid2->QueryCurrentCell(r, c));
    EXPECT_EQ(r, 6u);
    EXPECT_EQ(m_grid->m_nNotFound, 0);
    // The target goes with its grid; the first grid then answers for itself.
    m_wnd2.m_pGrid = nullptr;
    m_grid2.reset();
    EXPECT_EQ(State().m_pTarget, nullptr);
    ::SendMessage(hDialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(m_grid->m_nNotFound, 1);
}

}  // namespace

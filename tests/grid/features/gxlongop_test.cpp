// Long-operation feedback on the test clock: the wait, the turning mark and the percentage, the
// nesting of texts, the cancel question, and what the pump lets through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/features/gxlongopimp.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"
#include "platform/win/pvwin.h"
#include "platform/win/win.h"
#include "tests/app/msgbox_log.h"

namespace {

// Stands in for the frame: keeps the status texts and every message it is given.
class RecordingWnd : public CWnd {
public:
    // The texts sent by WM_SETMESSAGESTRING, in order; this is how the tests read the status line.
    std::vector<std::string> m_texts;
    // Every message dispatched to this window, so a test can tell dispatched messages from dropped
    // ones.
    std::vector<UINT> m_messages;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING) m_texts.emplace_back(reinterpret_cast<LPCTSTR>(lParam));
        m_messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Saw(UINT m) const { return std::find(m_messages.begin(), m_messages.end(), m) != m_messages.end(); }
};

class LongOpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        InitGridLibraryWithFactory();
        // The test clock drives the wait and the update intervals, so the tests can advance time
        // by exact milliseconds.
        PvSetTestClock(10000);
        m_wnd.CreateEx(0, AfxRegisterWndClass(0), "status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                       nullptr);
        // Messages from creating the window are pumped and then forgotten, so the lists hold only
        // what the operation sends.
        PvPumpMessages();
        m_wnd.m_texts.clear();
        m_wnd.m_messages.clear();
        // The long-operation state is shared by every CGXLongOperation. Status texts go to m_wnd,
        // and the turning mark starts from its first character.
        State().m_hStatusWnd = m_wnd.GetSafeHwnd();
        State().m_nTurningMark = 0;
    }
    void TearDown() override
    {
        // Restores the shared state and drains the queue, including any quit message, so nothing
        // carries into the next test.
        State().m_hStatusWnd = nullptr;
        State().m_bAskQuestion = TRUE;
        m_wnd.DestroyWindow();
        PvClearTestClock();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
    static CGXLongOperationState& State() { return GXGetLongOperationState(); }
    RecordingWnd m_wnd;
};

TEST_F(LongOpTest, TheImplementationIsInstalledOnce)
{
    CGXAbstractLongOperationImp* p = State().m_pImp;
    ASSERT_NE(dynamic_cast<CGXLongOperationImp*>(p), nullptr);
    // Installing again keeps the implementation already present.
    GXInstallLongOperationImp();
    EXPECT_EQ(State().m_pImp, p);
}

TEST_F(LongOpTest, NothingWithinTheWait)
{
    {
        CGXLongOperation op;
        // 749 ms is one short of the 750 ms after which the other tests see feedback.
        PvAdvanceTestClock(749);
        EXPECT_FALSE(op.ProcessMessages());
        BOOL bAbort = TRUE;
        // Inside the wait, the query also clears bAbort, even though it was passed in as TRUE.
        EXPECT_FALSE(op.ProcessMessagesQueryAbort(bAbort));
        EXPECT_FALSE(bAbort);
        EXPECT_FALSE(State().m_bFeedbackShown) << "no wait cursor";
    }
    // With no feedback shown, ending the operation writes no Done. either.
    EXPECT_TRUE(m_wnd.m_texts.empty()) << "no text, no Done.";
    EXPECT_EQ(State().m_nDepth, 0);
}

TEST_F(LongOpTest, TurningMarksThenDone)
{
    {
        CGXLongOperation op;
        // An update needs 1500 ms since the last one. The 750 step shows the first mark, the 1499
        // step shows nothing, and the extra 1 reaches 1500 and shows the next mark. The mark goes
        // round -, \, |, / and back to -, and Done. is written when the operation ends.
        const DWORD steps[] = {750, 1499, 1, 1500, 1500, 1500};
        for (DWORD ms : steps) {
            PvAdvanceTestClock(ms);
            op.ProcessMessages();
        }
        EXPECT_TRUE(State().m_bFeedbackShown);
    }
    const std::vector<std::string> expected = {"Processing...  -", "Processing...  \\", "Processing...  |",
                                               "Processing...  /", "Processing...  -",  "Done."};
    EXPECT_EQ(m_wnd.m_texts, expected);
}

TEST_F(LongOpTest, PercentagesAndQueryTexts)
{
    CGXLongOperation op;
    op.SetStatusText("Storing");
    CGXLongOperation::ClaimPercent();
    // After ClaimPercent, the percentage is shown right-aligned in three places, and 130 shows as
    // 100.
    CGXLongOperation::SetPercentDone(7);
    PvAdvanceTestClock(750);
    op.ProcessMessages();
    CGXLongOperation::SetPercentDone(130);
    PvAdvanceTestClock(1500);
    op.ProcessMessages();
    // Allowing cancel adds the ESC hint to the text at the next query.
    CGXLongOperation::SetCanCancel(TRUE);
    PvAdvanceTestClock(1500);
    BOOL bAbort = FALSE;
    op.ProcessMessagesQueryAbort(bAbort);
    // Releasing the percentage brings the turning mark back; setting its index to 1 makes it show
    // the second mark, \.
    CGXLongOperation::ReleasePercent();
    State().m_nTurningMark = 1;
    PvAdvanceTestClock(1500);
    op.ProcessMessagesQueryAbort(bAbort);
    op.m_bShowDone = FALSE;
    const std::vector<std::string> expected = {"Storing   7%. ", "Storing 100%. ",
                                               "Storing 100%.    Press ESC to cancel",
                                               "Storing   Press ESC to cancel  \\"};
    EXPECT_EQ(m_wnd.m_texts, expected);
}

TEST_F(LongOpTest, NestedTextsAreInheritedOrIgnored)
{
    CGXLongOperation outer;
    outer.SetStatusText("Outer");
    {
        // An inner operation starts with the text of the one around it, and setting its own text
        // leaves the outer one's unchanged.
        CGXLongOperation inner;
        EXPECT_STREQ(inner.m_pszStatusText, "Outer");
        inner.SetStatusText("Inner");
        EXPECT_STREQ(inner.m_pszStatusText, "Inner");
        EXPECT_STREQ(outer.m_pszStatusText, "Outer");
    }
    // While the percentage is claimed, an inner level cannot set its own text.
    CGXLongOperation::ClaimPercent();
    {
        CGXLongOperation inner;
        inner.SetStatusText("Ignored");
        EXPECT_STREQ(inner.m_pszStatusText, "Outer") << "the outer level owns the percentage";
    }
    CGXLongOperation::ReleasePercent();
}

// Depths beyond the 64-entry table share its last entry instead of writing past it.
TEST_F(LongOpTest, SeventyNestedLevels)
{
    std::vector<std::unique_ptr<CGXLongOperation>> ops;
    for (int i = 0; i < 70; ++i) {
        ops.push_back(std::make_unique<CGXLongOperation>());
        // Levels 63 to 69 all write into the last table entry, which ends up holding the last text
        // set.
        ops.back()->SetStatusText(("Level " + std::to_string(i)).c_str(), TRUE);
    }
    EXPECT_EQ(State().m_nDepth, 70);
    EXPECT_STREQ(State().m_apszLevelTexts[CGXLongOperationState::kMaxLevels - 1], "Level 69");
    PvAdvanceTestClock(750);
    // 750 ms into the innermost operation, the first feedback appears with the last level's text.
    EXPECT_TRUE(ops.back()->ProcessMessages());
    while (!ops.empty()) {
        // Each operation still reports its own text as the levels end one by one, and the depth
        // drops back to 0.
        EXPECT_STREQ(ops.back()->m_pszStatusText, ("Level " + std::to_string(ops.size() - 1)).c_str());
        ops.pop_back();
    }
    EXPECT_EQ(State().m_nDepth, 0);
    ASSERT_FALSE(m_wnd.m_texts.empty());
    EXPECT_EQ(m_wnd.m_texts.front(), "Level 69  -");
}

TEST_F(LongOpTest, InputIsDroppedOtherMessagesRunAndQuitSurvives)
{
    CGXLongOperation op;
    const HWND h = m_wnd.GetSafeHwnd();
    // During the pump, posted keyboard, mouse, non-client mouse and command messages are dropped
    // and WM_TIMER is dispatched. The quit message is put back with its exit code for the outer
    // loop.
    PostMessage(h, WM_KEYDOWN, 'A', 0);
    PostMessage(h, WM_CHAR, 'a', 0);
    PostMessage(h, WM_LBUTTONDOWN, 0, 0);
    PostMessage(h, WM_NCLBUTTONDOWN, 0, 0);
    PostMessage(h, WM_COMMAND, 100, 0);
    PostMessage(h, WM_TIMER, 7, 0);
    PostQuitMessage(5);
    PvAdvanceTestClock(750);
    EXPECT_TRUE(op.ProcessMessages());
    EXPECT_TRUE(m_wnd.Saw(WM_TIMER));
    for (UINT m : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_LBUTTONDOWN), UINT(WM_NCLBUTTONDOWN), UINT(WM_COMMAND)})
        EXPECT_FALSE(m_wnd.Saw(m)) << std::hex << m;
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(5)) << "the quit keeps its code";
    // A key other than ESC sets no cancel flag.
    EXPECT_FALSE(State().m_bCancelKey);
}

// A close of the program (its close button, the end of a script, SIGTERM) arriving while an
// operation pumps would free the grid beneath the operation: it waits until the operation ends.
TEST_F(LongOpTest, ACloseWaitsUntilTheOperationHasReturned)
{
    const HWND h = m_wnd.GetSafeHwnd();
    {
        CGXLongOperation op;
        PostMessage(h, WM_CLOSE, 0, 0);
        PostMessage(h, WM_TIMER, 7, 0);
        PvAdvanceTestClock(750);
        // The pump runs the timer but leaves WM_CLOSE queued, and the window still exists after
        // the second pump.
        EXPECT_TRUE(op.ProcessMessages());
        PvAdvanceTestClock(1500);
        op.ProcessMessages();  // and again: the close stays queued
        EXPECT_TRUE(m_wnd.Saw(WM_TIMER));
        EXPECT_FALSE(m_wnd.Saw(WM_CLOSE));
        ASSERT_TRUE(::IsWindow(h));
    }
    // Only after the operation's scope has ended does the ordinary pump deliver the close, which
    // destroys the window.
    PvPumpMessages();
    EXPECT_TRUE(m_wnd.Saw(WM_CLOSE));
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(LongOpTest, EscapeAsksAtTheNextQuery)
{
    // Records each message box shown and answers it from the scripted answers.
    MsgBoxLog log;
    // With a rollback possible, the question offers abort, retry and ignore, and retry also
    // requests the rollback; without one, it offers yes and no. With the question switched off,
    // ESC aborts without a box, and in that case, with a rollback possible, one is requested.
    struct Case {
        const char* name;
        BOOL bAsk, bRollback;
        const char* answer;
        BOOL bAbort, bRollbackRequested;
        const char* buttons;  // empty: no box
    };
    const Case cases[] = {
        {.name = "abort",
         .bAsk = TRUE,
         .bRollback = TRUE,
         .answer = "abort",
         .bAbort = TRUE,
         .bRollbackRequested = FALSE,
         .buttons = "abortretryignore"},
        {.name = "retry rolls back",
         .bAsk = TRUE,
         .bRollback = TRUE,
         .answer = "retry",
         .bAbort = TRUE,
         .bRollbackRequested = TRUE,
         .buttons = "abortretryignore"},
        {.name = "ignore goes on",
         .bAsk = TRUE,
         .bRollback = TRUE,
         .answer = "ignore",
         .bAbort = FALSE,
         .bRollbackRequested = FALSE,
         .buttons = "abortretryignore"},
        {.name = "yes",
         .bAsk = TRUE,
         .bRollback = FALSE,
         .answer = "yes",
         .bAbort = TRUE,
         .bRollbackRequested = FALSE,
         .buttons = "yesno"},
        {.name = "no",
         .bAsk = TRUE,
         .bRollback = FALSE,
         .answer = "no",
         .bAbort = FALSE,
         .bRollbackRequested = FALSE,
         .buttons = "yesno"},
        {.name = "no question",
         .bAsk = FALSE,
         .bRollback = TRUE,
         .answer = "",
         .bAbort = TRUE,
         .bRollbackRequested = TRUE,
         .buttons = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        log.answers(c.answer);
        State().m_bAskQuestion = c.bAsk;
        CGXLongOperation op;
        CGXLongOperation::SetRollbackPossible(c.bRollback);
        // At the plain pump, ESC only sets m_bCancelKey; the question comes at the next
        // ProcessMessagesQueryAbort, 1500 ms later.
        PostMessage(m_wnd.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        PvAdvanceTestClock(750);
        EXPECT_TRUE(op.ProcessMessages());
        EXPECT_TRUE(State().m_bCancelKey) << "only noted";
        EXPECT_TRUE(log.entries().empty());
        PvAdvanceTestClock(1500);
        BOOL bAbort = FALSE;
        EXPECT_TRUE(op.ProcessMessagesQueryAbort(bAbort));
        EXPECT_EQ(bAbort, c.bAbort);
        EXPECT_EQ(CGXLongOperation::GetRollbackConfirmed(), c.bRollbackRequested);
        const auto boxes = log.entries();
        // An empty buttons string means no box may appear.
        if (*c.buttons) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Do you want to abort the operation?");
            EXPECT_EQ(boxes[0].buttons, c.buttons);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

}  // namespace

// The tab strip: geometry, selection with the mouse, removing and inserting tabs, the scroll
// buttons and a held button's repeat, which must end however the hold ends.

#include "grid/widgets/gxtabbeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/core/gxstate.h"
#include "platform/gdi/dc.h"
#include "platform/sys/system.h"
#include "platform/win/pvwin.h"

namespace {

// The strip's owner: keeps the tab messages it hears and may refuse a change.
class Owner : public CWnd {
public:
    // One heard message: its id and the tab index it carried in wParam; the defaulted comparison
    // lets a whole log be checked with one EXPECT_EQ against an expected vector.
    struct Msg {
        UINT message;
        int nTab;
        bool operator==(const Msg&) const = default;
    };
    // Messages in the order they arrived; click() and the tests clear it before the step they
    // check, so it holds only that step's traffic.
    std::vector<Msg> log;
    // The answer to WM_GX_TABCANCHANGE: 0 lets the change happen, while
    // ARefusedChangeKeepsTabAndSelection sets 1 and expects the strip to keep its current tab and
    // selection.
    LRESULT refuse = 0;

protected:
    // The three notices are logged and answered 0, and the question is logged and answered with
    // refuse; every other message takes the normal CWnd path.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GX_TABACTIVATE:
        case WM_GX_TABRENAME:
        case WM_GX_LABELCANCEL: log.push_back({message, int(wParam)}); return 0;
        case WM_GX_TABCANCHANGE: log.push_back({message, int(wParam)}); return refuse;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// Notes the time of every scroll step.
class StepBeam : public CGXTabBeam {
public:
    // GetTickCount at each scroll step; the held-button tests subtract the press time, so the
    // first step reads 0.
    std::vector<DWORD> steps;
    // The time is noted before the base class scrolls, so each call leaves one entry: a click, a
    // held button's repeat, or a direct call from a test.
    void ScrollTabs(int nButton) override
    {
        steps.push_back(GetTickCount());
        CGXTabBeam::ScrollTabs(nButton);
    }
};

// A window that says when its object goes.
class Noted : public CWnd {
public:
    // Keeps a reference to the caller's flag, so the flag must outlive this object.
    explicit Noted(bool& gone) : m_gone(gone) {}
    // Lets AnOwnedWindowGoesWithItsTab see whether the strip deleted the object and not just its
    // window.
    ~Noted() override { m_gone = true; }

private:
    bool& m_gone;
};

constexpr int kBeamWidth = 300;
constexpr int kBar = 16;          // SM_CYHSCROLL of the headless desktop
constexpr int kTabsStart = 33;    // two buttons of 16, then one pixel
constexpr int kNextButtonX = 24;  // inside the second button
// Inside the first button (pixels 0 to 15), as kNextButtonX is inside the second (16 to 31).
constexpr int kPrevButtonX = 8;

class TabBeamTest : public ::testing::Test {
protected:
    // Each test starts from a fresh window system, with its own clock, timers and queue, and
    // refreshed system colours, which the grey arrow pixels are compared against.
    void SetUp() override
    {
        PvResetWindowSystem();
        GXGetAppData()->m_sysColors.Refresh();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
        m_beam = new StepBeam;
        // The strip is made tiny and then sized to 300 by 16, the width all the geometry numbers
        // below assume.
        ASSERT_TRUE(m_beam->Create(WS_VISIBLE, CRect(0, 0, 1, 1), &m_owner, 1));
        m_beam->MoveWindow(0, 0, kBeamWidth, kBar);
    }
    void TearDown() override
    {
        // DestroyingTheStripEndsTheHold sets m_beam to nullptr after the timer deletes the strip,
        // so this delete then does nothing.
        delete m_beam;
        m_owner.DestroyWindow();
    }
    // Labels go on alphabetically from the current count (with two tabs, the next is "C"), so
    // labels() spells out the tab order; InsertTab with FALSE appends at the end.
    void addTabs(std::initializer_list<int> widths)
    {
        int n = m_beam->GetCount();
        for (int w : widths) m_beam->InsertTab(FALSE, std::string(1, char('A' + n++)).c_str(), nullptr, FALSE, w);
    }
    // A click of its own (not the second of a double click), in the strip's coordinates.
    void click(int x, const char* mods = "")
    {
        // A second apart, two clicks never count as a double click; the log is cleared so it holds
        // only this click's messages.
        PvAdvanceTime(1000);
        m_owner.log.clear();
        // y 8 is the middle of the 16-pixel strip; mods such as "shift" or "ctrl" go on the end of
        // the script line.
        PvRunScriptLine(("click " + std::to_string(x) + " 8 " + mods).c_str());
        PvPumpMessages();
    }
    std::string labels() const
    {
        std::string s;
        for (int i = 0; i < m_beam->GetCount(); ++i) s += m_beam->GetTab(i).sLabel.GetString();
        return s;
    }
    std::string selected() const
    {
        std::string s;
        // One character per tab: '1' where bSel is set, so "01110" means tabs 1 to 3 are selected.
        for (int i = 0; i < m_beam->GetCount(); ++i) s += m_beam->GetTab(i).bSel ? '1' : '0';
        return s;
    }

    Owner m_owner;
    StepBeam* m_beam = nullptr;
};

TEST_F(TabBeamTest, TabsAdvanceByWidthAndOverlap)
{
    addTabs({40, 50, 60, 30});
    struct Case {
        const char* name;
        int x;
        int tab;
    };
    const Case atX[] = {
        {.name = "at the first start", .x = kTabsStart, .tab = -1},
        {.name = "just inside tab 0", .x = kTabsStart + 1, .tab = 0},
        {.name = "at tab 1's start", .x = 80, .tab = 0},
        {.name = "past tab 1's start", .x = 81, .tab = 1},
        {.name = "at tab 3's start", .x = 204, .tab = 2},
        {.name = "inside the last tab", .x = 240, .tab = 3},
        {.name = "at the last tab's end", .x = 241, .tab = -1},
        {.name = "far right", .x = 290, .tab = -1},
    };
    // Each tab starts at the previous start plus its width plus 7: 33, 33 + 47 = 80, 80 + 57 =
    // 137, 137 + 67 = 204, and the last one ends at 204 + 37 = 241.
    EXPECT_EQ(m_beam->GetTabX(0), kTabsStart);
    EXPECT_EQ(m_beam->GetTabX(1), kTabsStart + 40 + 7);
    EXPECT_EQ(m_beam->GetTabX(2), 80 + 50 + 7);
    EXPECT_EQ(m_beam->GetTabX(3), 137 + 60 + 7);
    // A tab answers for x strictly after its start and before its end, so the start pixel still
    // belongs to the tab before it (80 gives tab 0, 81 gives tab 1), and 33 and 241 give -1.
    for (const Case& c : atX) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_beam->TabFromX(c.x), c.tab);
    }

    // The last tab that fits whole, with both its slants.
    struct Width {
        int cx;
        int last;
    };
    // A tab counts as visible when its end plus 7 fits: tab 3 needs 241 + 7 = 248 and tab 2 needs
    // 204 + 7 = 211; at 40 not even tab 0 fits, yet the answer stays 0.
    const Width widths[] = {{300, 3}, {248, 3}, {247, 2}, {211, 2}, {210, 1}, {100, 0}, {40, 0}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.cx);
        m_beam->MoveWindow(0, 0, w.cx, kBar);
        EXPECT_EQ(m_beam->GetLastVisibleTab(), w.last);
    }

    // Scrolled by one: the hidden tab lies left of the buttons.
    m_beam->MoveWindow(0, 0, 120, kBar);
    // Button 2 scrolls one step forward, so tab 0 moves 47 pixels (its width plus 7) left of where
    // tabs start.
    m_beam->ScrollTabs(2);
    ASSERT_EQ(m_beam->GetFirstTab(), 1);
    EXPECT_EQ(m_beam->GetTabX(0), kTabsStart - 47);
    EXPECT_EQ(m_beam->GetTabX(1), kTabsStart);
    EXPECT_EQ(m_beam->TabFromX(kTabsStart + 1), 1);
}

TEST_F(TabBeamTest, OneTabLeavesBothButtonsGreyAndInert)
{
    // One tab means there is nowhere to scroll, so both buttons are disabled and the clicks below
    // must not log, step or change the selection.
    addTabs({400});  // wider than the strip: still nothing to scroll to
    EXPECT_FALSE(m_beam->IsScrollButtonEnabled(1));
    EXPECT_FALSE(m_beam->IsScrollButtonEnabled(2));
    for (int x : {kPrevButtonX, kNextButtonX}) {
        click(x);
        EXPECT_EQ(m_beam->GetFirstTab(), 0);
        EXPECT_TRUE(m_owner.log.empty());
        EXPECT_TRUE(m_beam->steps.empty());
        EXPECT_EQ(m_beam->GetCurSel(), 0);
    }
    // The arrows are drawn grey, not black.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    // A 32 by 16 bitmap holds the two buttons side by side, one per kBar pixels.
    bmp.CreateBitmap(2 * kBar, kBar, 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bmp);
    m_beam->DrawScrollButton(&dc, 1, FALSE);
    m_beam->DrawScrollButton(&dc, 2, FALSE);
    int grey = 0, black = 0;
    for (int x = 2; x < 2 * kBar - 2; ++x)
        for (int y = 2; y < kBar - 2; ++y) {
            // The first and last two columns of each button are its frame and are skipped, so only
            // arrow and face pixels are counted.
            if (x % kBar < 2 || x % kBar >= kBar - 2) continue;  // the buttons' frames
            const COLORREF c = dc.GetPixel(x, y);
            grey += c == RGB(96, 96, 96);
            black += c == RGB(0, 0, 0);
        }
    dc.SelectObject(pOld);
    // Each arrow is a triangle with rows of 1, 3, 5 and 7 pixels, 16 per button, so two buttons
    // give 32 grey pixels.
    EXPECT_EQ(grey, 2 * (1 + 3 + 5 + 7));
    EXPECT_EQ(black, 0);
}

TEST_F(TabBeamTest, TheSliverRightOfTheButtonsSelectsTheHiddenTab)
{
    // Tabs of 60 advance 67 pixels each; after two steps tab 2 starts right of the buttons and tab
    // 1 lies hidden to the left.
    addTabs({60, 60, 60, 60, 60, 60});
    m_beam->ScrollTabs(2);
    m_beam->ScrollTabs(2);
    ASSERT_EQ(m_beam->GetFirstTab(), 2);
    // Two pixels past the buttons is still the hidden tab's sliver, so tab 1 is picked and then
    // scrolled back into view.
    click(kTabsStart + 2);
    EXPECT_EQ(m_beam->GetCurSel(), 1);
    EXPECT_EQ(m_beam->GetFirstTab(), 1) << "scrolled into view";
    // The owner is asked first and told afterwards, both times with the new index.
    const std::vector<Owner::Msg> expected = {{WM_GX_TABCANCHANGE, 1}, {WM_GX_TABACTIVATE, 1}};
    EXPECT_EQ(m_owner.log, expected);
}

TEST_F(TabBeamTest, ShiftSelectsTheRunAndCtrlTogglesOne)
{
    addTabs({40, 40, 40, 40, 40});
    click(m_beam->GetTabX(1) + 20);
    ASSERT_EQ(m_beam->GetCurSel(), 1);
    // Shift selects the run from the current tab to the clicked one without asking the owner, and
    // the current tab does not move.
    click(m_beam->GetTabX(3) + 20, "shift");
    EXPECT_EQ(selected(), "01110");
    EXPECT_EQ(m_beam->GetCurSel(), 1) << "the current tab stays";
    EXPECT_TRUE(m_owner.log.empty()) << "nobody is asked";
    // Ctrl toggles only the clicked tab: tab 2 goes off, then tab 4 comes on.
    click(m_beam->GetTabX(2) + 20, "ctrl");
    EXPECT_EQ(selected(), "01010");
    click(m_beam->GetTabX(4) + 20, "ctrl");
    EXPECT_EQ(selected(), "01011");
    // A plain click on a selected tab keeps the selection; on another it clears it.
    click(m_beam->GetTabX(3) + 20);
    EXPECT_EQ(m_beam->GetCurSel(), 3);
    EXPECT_EQ(selected(), "01011");
    click(m_beam->GetTabX(0) + 20);
    EXPECT_EQ(selected(), "00000");
}

TEST_F(TabBeamTest, ARefusedChangeKeepsTabAndSelection)
{
    addTabs({40, 40, 40, 40});
    click(m_beam->GetTabX(1) + 20);
    click(m_beam->GetTabX(2) + 20, "shift");
    ASSERT_EQ(selected(), "0110");
    m_owner.refuse = 1;
    // Asked about tab 3 and refused, the strip sends no activation, so the log has the question
    // alone.
    click(m_beam->GetTabX(3) + 20);
    EXPECT_EQ(m_beam->GetCurSel(), 1);
    EXPECT_EQ(selected(), "0110");
    const std::vector<Owner::Msg> expected = {{WM_GX_TABCANCHANGE, 3}};
    EXPECT_EQ(m_owner.log, expected) << "asked, and not told";
}

TEST_F(TabBeamTest, TheCurrentIndexFollowsItsTabThroughRemovalsAndInsertions)
{
    struct Case {
        const char* name;
        int current;
        int remove;
        const char* left;
        int currentAfter;
        // Defaults to empty, so a case that expects no message can leave it out.
        std::vector<Owner::Msg> posted{};
    };
    // Removing the current tab makes tab 0 current and announces it; removing a tab before it
    // moves the index down by one without a message; removing a later tab, or an index outside 0
    // to 2, changes nothing.
    const Case cases[] = {
        {.name = "the current tab goes",
         .current = 1,
         .remove = 1,
         .left = "AC",
         .currentAfter = 0,
         .posted = {{WM_GX_TABACTIVATE, 0}}},
        {.name = "a tab before the current one",
         .current = 1,
         .remove = 0,
         .left = "BC",
         .currentAfter = 0,
         .posted = {}},
        {.name = "before the last, current one",
         .current = 2,
         .remove = 0,
         .left = "BC",
         .currentAfter = 1,
         .posted = {}},
        {.name = "a tab after the current one",
         .current = 0,
         .remove = 2,
         .left = "AB",
         .currentAfter = 0,
         .posted = {}},
        {.name = "outside the tabs", .current = 1, .remove = 3, .left = "ABC", .currentAfter = 1, .posted = {}},
        {.name = "below the tabs", .current = 1, .remove = -1, .left = "ABC", .currentAfter = 1, .posted = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (m_beam->GetCount()) m_beam->RemoveTab(0);
        addTabs({40, 40, 40});
        // Whatever setting the selection sends is pumped and then cleared, so only the removal's
        // messages are checked.
        m_beam->SetCurSel(c.current);
        PvPumpMessages();
        m_owner.log.clear();
        m_beam->RemoveTab(c.remove);
        PvPumpMessages();
        EXPECT_EQ(labels(), c.left);
        EXPECT_EQ(m_beam->GetCurSel(), c.currentAfter);
        EXPECT_EQ(m_owner.log, c.posted);
    }

    // The only tab: none is current, and the owner hears of it.
    while (m_beam->GetCount() > 1) m_beam->RemoveTab(0);
    PvPumpMessages();
    m_owner.log.clear();
    // Removing the last tab leaves no current tab, sends -1, and resets the first visible tab to
    // 0.
    m_beam->RemoveTab(0);
    PvPumpMessages();
    EXPECT_EQ(m_beam->GetCurSel(), -1);
    EXPECT_EQ(m_beam->GetFirstTab(), 0);
    const std::vector<Owner::Msg> none = {{WM_GX_TABACTIVATE, -1}};
    EXPECT_EQ(m_owner.log, none);

    // Inserting before the current tab: the current index moves with it.
    addTabs({40, 40, 40});
    m_beam->SetCurSel(1);
    // TRUE inserts before the current tab, so "X" goes in at index 1 and the current index moves
    // from 1 to 2, still pointing at B.
    m_beam->InsertTab(TRUE, "X", nullptr, FALSE, 40);
    EXPECT_EQ(labels(), "AXBC");
    EXPECT_EQ(m_beam->GetCurSel(), 2);
    EXPECT_EQ(m_beam->GetTab(2).sLabel, "B");
}

TEST_F(TabBeamTest, AnOwnedWindowGoesWithItsTab)
{
    bool ownedGone = false, keptGone = false;
    auto* pOwned = new Noted(ownedGone);
    Noted kept(keptGone);
    ASSERT_TRUE(pOwned->CreateEx(0, nullptr, "owned", WS_CHILD, 0, 20, 10, 10, m_owner.m_hWnd, nullptr));
    ASSERT_TRUE(kept.CreateEx(0, nullptr, "kept", WS_CHILD, 0, 20, 10, 10, m_owner.m_hWnd, nullptr));
    // The handle is kept because pOwned is deleted with its tab and cannot be read afterwards.
    const HWND hOwned = pOwned->m_hWnd;
    // TRUE hands the object to the tab, which deletes it on removal; "kept" is passed with FALSE
    // and stays alive.
    m_beam->InsertTab(FALSE, "owned", pOwned, TRUE, 40);
    m_beam->InsertTab(FALSE, "kept", &kept, FALSE, 40);
    EXPECT_EQ(m_beam->FindTab(&kept), 1);
    m_beam->RemoveTab(1);
    EXPECT_FALSE(keptGone);
    m_beam->RemoveTab(0);
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(::IsWindow(hOwned));
    EXPECT_EQ(m_beam->FindTab(&kept), -1);
}

TEST_F(TabBeamTest, ScrollButtonsStepAndStopAtTheEnds)
{
    addTabs({60, 60, 60, 60, 60, 60});
    EXPECT_FALSE(m_beam->IsScrollButtonEnabled(1));
    EXPECT_TRUE(m_beam->IsScrollButtonEnabled(2));
    // Six steps are asked for, but the first tab stops at 3, and button 2 is disabled from there
    // on.
    for (int i = 0; i < 6; ++i) m_beam->ScrollTabs(2);
    // From tab 3 on, every tab fits right of the buttons (3 x 67 + 7 of 267 pixels).
    EXPECT_EQ(m_beam->GetFirstTab(), 3);
    EXPECT_FALSE(m_beam->IsScrollButtonEnabled(2));
    EXPECT_TRUE(m_beam->IsScrollButtonEnabled(1));
    // Button 0 goes straight to the first tab and button 3 straight to the last first tab that can
    // be reached.
    m_beam->ScrollTabs(0);
    EXPECT_EQ(m_beam->GetFirstTab(), 0);
    m_beam->ScrollTabs(3);
    EXPECT_EQ(m_beam->GetFirstTab(), 3);
    PvPumpMessages();
    // Every scroll closes a label editor first.
    int cancels = 0;
    for (const Owner::Msg& m : m_owner.log) cancels += m.message == WM_GX_LABELCANCEL;
    // Each of the 8 ScrollTabs calls (six with button 2, one with 0, one with 3) cancels the
    // editor, including the three steps that moved nothing.
    EXPECT_EQ(cancels, 8);
}

// ---- Holding a scroll button ----

StepBeam* g_beam = nullptr;
// Lets go of the mouse button from inside the hold, so it ends the ordinary way.
void CALLBACK_Release(HWND, UINT, UINT_PTR, DWORD) { PvInputMouseButton(PV_BUTTON_LEFT, false); }
// Kills its own timer so it fires only once, then opens a modal box while the button is still
// held.
void CALLBACK_Box(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    ::MessageBox(nullptr, "Hold on", "test", MB_OK);
}
// Posts a quit with code 7 while the button is held; the test then looks for that code in the
// queue.
void CALLBACK_Quit(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    ::PostQuitMessage(7);
}
// Deletes the strip in the middle of its own hold.
void CALLBACK_Destroy(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    delete g_beam;
    g_beam = nullptr;
}

class HeldButtonTest : public TabBeamTest {
protected:
    void SetUp() override
    {
        TabBeamTest::SetUp();
        // Thirty tabs of 60 keep the next button enabled through every step a 1.5-second hold can
        // make.
        std::vector<int> widths(30, 60);
        for (int w : widths) m_beam->InsertTab(FALSE, "tab", nullptr, FALSE, w);
    }
    // Holds the next button for up to `ms`, with whatever the timer does happening at `at`.
    std::vector<DWORD> hold(TIMERPROC proc, UINT at, DWORD ms)
    {
        PvAdvanceTime(1000);
        PvInputMouseMove(kNextButtonX, 8);
        m_t0 = GetTickCount();
        ::SetTimer(nullptr, 0, at, proc);
        PvInputMouseButton(PV_BUTTON_LEFT, true);
        PvAdvanceTime(ms);
        std::vector<DWORD> rel;
        // After CALLBACK_Destroy, m_beam points at a deleted object, so its steps are not read.
        if (g_beam)
            for (DWORD t : m_beam->steps) rel.push_back(t - m_t0);
        return rel;
    }
    DWORD m_t0 = 0;
};

TEST_F(HeldButtonTest, RepeatsFasterDownToOneStepPer100ms)
{
    g_beam = m_beam;
    const std::vector<DWORD> steps = hold(CALLBACK_Release, 1050, 1500);
    // The first repeat comes after 200 ms and each gap is 20 ms shorter (200, 180, 160, 140, 120)
    // until it holds at 100; the release at 1050 comes after the step at 1000, so 8 steps leave
    // tab 8 first.
    const std::vector<DWORD> expected = {0, 200, 380, 540, 680, 800, 900, 1000};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(m_beam->IsTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(m_beam->GetFirstTab(), int(expected.size()));
}

TEST_F(HeldButtonTest, AMessageBoxEndsTheHold)
{
    g_beam = m_beam;
    const std::vector<DWORD> steps = hold(CALLBACK_Box, 450, 1500);
    // The box opens at 450, before the step due at 540, and ends the hold after three steps.
    const std::vector<DWORD> expected = {0, 200, 380};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(m_beam->IsTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
    // Releasing and waiting half a second afterwards must not start the repeat again.
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvAdvanceTime(500);
    EXPECT_EQ(m_beam->steps.size(), expected.size()) << "no step after the hold";
}

TEST_F(HeldButtonTest, QuittingEndsTheHoldAndStillQuits)
{
    g_beam = m_beam;
    PvAdvanceTime(1000);
    PvInputMouseMove(kNextButtonX, 8);
    ::SetTimer(nullptr, 0, 300, CALLBACK_Quit);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvAdvanceTime(1000);
    // The hold ended at the quit and left it for the program's own loop.
    MSG msg;
    bool quit = false;
    while (!quit && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = msg.message == WM_QUIT;
    EXPECT_EQ(m_beam->steps.size(), 2u) << "0 and 200 ms";
    ASSERT_TRUE(quit);
    EXPECT_EQ(msg.wParam, WPARAM(7));
    EXPECT_FALSE(m_beam->IsTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(HeldButtonTest, DestroyingTheStripEndsTheHold)
{
    g_beam = m_beam;
    // The strip is deleted at 300 ms, during its hold; the capture must still be released.
    hold(CALLBACK_Destroy, 300, 800);
    EXPECT_EQ(g_beam, nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Keeps TearDown from deleting the strip a second time.
    m_beam = nullptr;  // deleted by the timer
}

}  // namespace

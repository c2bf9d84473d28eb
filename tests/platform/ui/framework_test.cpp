// Application, frame/document/view, command routing, update handlers, menus and accelerators.

#include <string>
#include "ui_fixture.h"

#include <algorithm>

namespace {

// One id names the menu, accelerators, toolbar and string table registered below, and the document
// template built in SetUp.
const UINT IDR_TEST = 300;
const UINT ID_SHARED = 40001;    // handled by view, document, frame and application
const UINT ID_DOC_ONLY = 40002;  // handled by document and application
const UINT ID_APP_ONLY = 40003;
const UINT ID_DISABLED = 40004;  // an update handler disables it
const UINT ID_NO_HANDLER = 40005;
const UINT ID_ACCEL = 40006;
// Its update handler checks it and renames it.
const UINT ID_CHECKED = 40007;

// Handlers append their owner's name here, and the tests compare the order. SetUp clears it before
// the shell command, so the "new" from OnNewDocument is still there when a test begins.
std::vector<std::string> g_trace;

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Test App") {}
    // A key some window's own filter takes before the frame's sees it.
    UINT m_nTakenKey = 0;
    // Returning TRUE for the chosen key stops it before the base class, so the frame's own filter
    // never sees it. Only key-down messages are taken; the key-up still goes on.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (m_nTakenKey && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
            pMsg->wParam == m_nTakenKey)
            return TRUE;
        return CWinApp::PreTranslateMessage(pMsg);
    }
    afx_msg void OnShared() { g_trace.push_back("app"); }
    afx_msg void OnDocOnly() { g_trace.push_back("app"); }
    afx_msg void OnAppOnly() { g_trace.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
END_MESSAGE_MAP()

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    // Counts live documents: 1 while the frame is open, 0 after it closes or the app ends.
    static int s_alive;
    TestDoc() { ++s_alive; }
    ~TestDoc() override { --s_alive; }
    BOOL OnNewDocument() override
    {
        g_trace.push_back("new");
        return CDocument::OnNewDocument();
    }
    // As an ON_COMMAND_EX handler, returning FALSE reports the command as not handled, so routing
    // goes on to the next target.
    afx_msg BOOL OnShared(UINT)
    {
        g_trace.push_back("doc");
        return FALSE;  // let the command go on, to show the order
    }
    afx_msg void OnDocOnly() { g_trace.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
int TestDoc::s_alive = 0;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    // Counts OnInitialUpdate calls; creating a new document must make exactly one.
    int m_nInitial = 0;
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
        pDC->TextOut(10, 10, "Hello");
    }
    void OnInitialUpdate() override
    {
        ++m_nInitial;
        CView::OnInitialUpdate();
    }
    afx_msg BOOL OnShared(UINT)
    {
        g_trace.push_back("view");
        return FALSE;
    }
    afx_msg void OnAccel() { g_trace.push_back("accel"); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI)
    {
        pCmdUI->SetCheck(1);
        pCmdUI->SetText("&Checked now");
    }
    afx_msg void OnDisabled() { g_trace.push_back("disabled"); }
    // ContinueRouting passes the update to later targets. None of them handles ID_NO_HANDLER, so
    // the item ends up greyed.
    afx_msg void OnUpdateNoHandler(CCmdUI* pCmdUI)
    {
        // Removes itself from the menu being shown; the items after it must still be updated.
        if (pCmdUI->m_pMenu && s_deleteNoHandler)
            pCmdUI->m_pMenu->DeleteMenu(ID_NO_HANDLER, MF_BYCOMMAND);
        else
            pCmdUI->ContinueRouting();
    }
    // Set only around a single WM_INITMENUPOPUP and cleared straight after, so the other tests see
    // the routing branch.
    static bool s_deleteNoHandler;
    afx_msg void OnChecked() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
bool TestView::s_deleteNoHandler = false;
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_COMMAND(ID_ACCEL, OnAccel)
    ON_COMMAND(ID_DISABLED, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
    ON_COMMAND(ID_CHECKED, OnChecked)
    ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_NO_HANDLER, OnUpdateNoHandler)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    // Counts WM_ENTERMENULOOP. The Alt tests reset it for each case and read how many times the
    // menu bar was entered.
    int m_nMenuLoops = 0;
    afx_msg LRESULT OnEnterMenuLoop(WPARAM, LPARAM)
    {
        ++m_nMenuLoops;
        return 0;
    }
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    // Returning -1 fails the creation of the frame. The toolbar loads its buttons from IDR_TEST,
    // and the status bar gets a message pane (the separator) and a CAP pane. RecalcLayout then
    // gives the view only the space the bars leave.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_wndToolBar.LoadToolBar(IDR_TEST))
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        if (!m_wndStatusBar.Create(this)) return -1;
        m_wndStatusBar.SetIndicators(indicators, 2);
        RecalcLayout();
        return 0;
    }
    afx_msg BOOL OnShared(UINT)
    {
        g_trace.push_back("frame");
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_MESSAGE(WM_ENTERMENULOOP, OnEnterMenuLoop)
END_MESSAGE_MAP()

const PvMenuTemplateItem kMenu[] = {
    {MF_POPUP, 0, "&File"},          {0, ID_SHARED, "&Shared\tCtrl+S"}, {0, ID_DISABLED, "&Disabled"},
    {MF_SEPARATOR, 0, nullptr},      {0, ID_NO_HANDLER, "&No handler"}, {MF_END, ID_CHECKED, "C&hecked"},
    {MF_POPUP | MF_END, 0, "&Help"}, {MF_END, ID_APP_ONLY, "&About"},
};
// F5 reaches the view's handler, Ctrl+S the shared command, and F7 the command that its update
// handler disables.
const ACCEL kAccel[] = {
    {FVIRTKEY, VK_F5, ID_ACCEL},
    {FVIRTKEY | FCONTROL, 'S', ID_SHARED},
    {FVIRTKEY, VK_F7, ID_DISABLED},
};
// The separator takes no image, so the images follow the other buttons: 0 for Shared, 1 for
// Disabled and 2 for No handler, as the toolbar drawing test expects.
const UINT kButtons[] = {ID_SHARED, ID_SEPARATOR, ID_DISABLED, ID_NO_HANDLER};
// The text before the newline in each string is the status-bar prompt; the text after it is the
// tip or, for IDR_TEST, the document name. That yields the title "Document - Test Frame".
const PvStringResource kStrings[] = {
    {IDR_TEST, "Test Frame\nDocument"},
    {ID_SHARED, "Does the shared thing\nShared"},
    {ID_INDICATOR_CAPS, "CAP"},
};

// The registries outlive each test, so the static flag makes later calls do nothing.
void registerResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    PvRegisterMenu(IDR_TEST, kMenu);
    PvRegisterAccelerators(IDR_TEST, kAccel);
    PvRegisterToolBar(IDR_TEST, PvToolBarTemplate{16, 15, kButtons, std::size(kButtons)});
    PvRegisterStringTable(kStrings);
}

class FrameworkTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        registerResources();
        g_trace.clear();
        app = std::make_unique<TestApp>();
        app->AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                                   RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        // A default CCommandLineInfo asks for a new file, so the shell command builds the
        // document, frame and view. The frame becomes m_pMainWnd.
        ASSERT_TRUE(app->ProcessShellCommand(info));
        frame = static_cast<TestFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        Pump();
    }
    void TearDown() override
    {
        // The main window is destroyed while the app still exists, before the app itself is reset.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        app.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<TestApp> app;
    TestFrame* frame = nullptr;
};

TEST_F(FrameworkTest, ShellCommandCreatesDocumentFrameAndView)
{
    EXPECT_EQ(g_trace, std::vector<std::string>{"new"});
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nInitial, 1);
    EXPECT_TRUE(view->GetDocument()->IsKindOf(RUNTIME_CLASS(TestDoc)));
    EXPECT_TRUE(frame->IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Document - Test Frame");
    // The view fills what the menu bar, toolbar and status bar leave.
    CRect client, vr;
    frame->GetClientRect(&client);
    view->GetWindowRect(&vr);
    frame->ScreenToClient(&vr);
    // GetPaneRect is the client area left after the bars, and the view must fill it exactly.
    EXPECT_EQ(vr, frame->GetPaneRect());
    EXPECT_GT(vr.top, PvMenuBarHeight());
    EXPECT_LT(vr.bottom, client.bottom);
}

TEST_F(FrameworkTest, CommandsRouteViewDocumentFrameApplication)
{
    struct Case {
        UINT id;
        std::vector<std::string> trace;
    };
    // ID_DOC_ONLY stops at the document even though the app also maps it, because a plain
    // ON_COMMAND handler ends the routing. ID_SHARED reaches all four targets because each
    // ON_COMMAND_EX handler returns FALSE.
    const Case cases[] = {
        {ID_SHARED, {"view", "doc", "frame", "app"}},
        {ID_DOC_ONLY, {"doc"}},
        {ID_APP_ONLY, {"app"}},
    };
    for (const Case& c : cases) {
        g_trace.clear();
        frame->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(g_trace, c.trace) << c.id;
    }
}

// Alt pressed and let go alone enters the frame's menu bar; a key or a click in between, whichever
// window took it, or another window being active, leaves the bar alone and the next key where it
// was going. So does an Alt still held as the keyboard comes back to the frame (the window that
// took Alt+N closed).
TEST_F(FrameworkTest, AltLetGoAloneEntersTheMenuBarOfTheActiveFrameOnly)
{
    const struct Case {
        const char* name;
        UINT between;    // a key pressed while Alt is down (0: none)
        bool taken;      // taken by another filter before the frame's
        bool click;      // a click in the view while Alt is down
        bool elsewhere;  // another top-level window is active
        int loops;
        bool cameBack = false;  // the keyboard left and came back with Alt held
    } cases[] = {
        {.name = "alone", .between = 0, .taken = false, .click = false, .elsewhere = false, .loops = 1},
        {.name = "a key taken by another window",
         .between = 'N',
         .taken = true,
         .click = false,
         .elsewhere = false,
         .loops = 0},
        {.name = "a key taken, the keyboard back with Alt held",
         .between = 'N',
         .taken = true,
         .click = false,
         .elsewhere = false,
         .loops = 0,
         .cameBack = true},
        {.name = "a click", .between = 0, .taken = false, .click = true, .elsewhere = false, .loops = 0},
        {.name = "another window active", .between = 0, .taken = false, .click = false, .elsewhere = true, .loops = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd other;
        if (c.elsewhere) {
            ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       CRect(400, 300, 600, 400), nullptr, 0));
            other.SetFocus();
        } else {
            frame->SetActiveWindow();
        }
        Pump();
        // A key is taken only in cases marked as taken; the others let the frame see it.
        app->m_nTakenKey = c.taken ? c.between : 0;
        frame->m_nMenuLoops = 0;
        PvInputKey(VK_MENU, true);
        if (c.between) {
            PvInputKey(c.between, true);
            PvInputKey(c.between, false);
        }
        if (c.click) {
            CRect view;
            frame->GetActiveView()->GetWindowRect(&view);
            PvInputClick(view.CenterPoint().x, view.CenterPoint().y);
        }
        if (c.cameBack) {
            // Leaving, the keyboard lets Alt go; coming back, it finds Alt down again.
            PvInputKey(VK_MENU, false);
            PvInputKeyHeld(VK_MENU);
        }
        PvInputKey(VK_MENU, false);
        // Ends the menu loop when one was entered.
        PvInputKeyStroke(VK_ESCAPE);
        PvInputKeyStroke(VK_ESCAPE);
        Pump();
        EXPECT_EQ(frame->m_nMenuLoops, c.loops);
        app->m_nTakenKey = 0;
        if (other.m_hWnd) other.DestroyWindow();
        Pump();
    }
}

// In an open menu a letter chooses its item whether Alt is still held or was let go.
TEST_F(FrameworkTest, ALetterTypedWithAltStillHeldChoosesTheMenuItem)
{
    // H then A picks About (ID_APP_ONLY), which only the app handles. F then S picks Shared and
    // routes through all four targets.
    const struct Case {
        const char* name;
        UINT menu, item;
        bool altUpFirst;
        std::vector<std::string> trace;
    } cases[] = {
        {"Alt held: F, S", 'F', 'S', false, {"view", "doc", "frame", "app"}},
        {"Alt held: H, A", 'H', 'A', false, {"app"}},
        {"Alt let go: F, S", 'F', 'S', true, {"view", "doc", "frame", "app"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetActiveWindow();
        Pump();
        g_trace.clear();
        frame->m_nMenuLoops = 0;
        PvInputKey(VK_MENU, true);
        PvInputKeyStroke(c.menu);
        if (c.altUpFirst) PvInputKey(VK_MENU, false);
        PvInputKeyStroke(c.item);
        if (!c.altUpFirst) PvInputKey(VK_MENU, false);
        // Ends the menu loop if the letter did not.
        PvInputKeyStroke(VK_ESCAPE);
        PvInputKeyStroke(VK_ESCAPE);
        Pump();
        EXPECT_EQ(frame->m_nMenuLoops, 1);
        EXPECT_EQ(g_trace, c.trace);
    }
}

TEST_F(FrameworkTest, UpdateHandlerDisablesMenuItemAndToolbarButton)
{
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // Sending WM_INITMENUPOPUP runs the update pass over the File items, as opening the menu
    // would.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->m_hMenu), 0);
    EXPECT_TRUE(file->GetMenuState(ID_DISABLED, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(file->GetMenuState(ID_NO_HANDLER, MF_BYCOMMAND) & MF_GRAYED);  // no handler anywhere
    EXPECT_FALSE(file->GetMenuState(ID_SHARED, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(file->GetMenuState(ID_CHECKED, MF_BYCOMMAND) & MF_CHECKED);
    CString text;
    file->GetMenuString(ID_CHECKED, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Checked now");

    // OnIdle(0) runs the same update pass for the toolbar buttons.
    app->OnIdle(0);
    CToolBarCtrl& tb = frame->m_wndToolBar.GetToolBarCtrl();
    EXPECT_FALSE(tb.IsButtonEnabled(ID_DISABLED));
    EXPECT_FALSE(tb.IsButtonEnabled(ID_NO_HANDLER));
    EXPECT_TRUE(tb.IsButtonEnabled(ID_SHARED));
}

TEST_F(FrameworkTest, UpdateHandlerMayDeleteItsOwnItem)
{
    TestView::s_deleteNoHandler = true;
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->m_hMenu), 0);
    TestView::s_deleteNoHandler = false;
    EXPECT_EQ(file->GetMenuState(ID_NO_HANDLER, MF_BYCOMMAND), UINT(-1));
    // File had five items: Shared, Disabled, a separator, No handler and Checked. Deleting No
    // handler leaves four.
    EXPECT_EQ(file->GetMenuItemCount(), 4u);
    EXPECT_TRUE(file->GetMenuState(ID_CHECKED, MF_BYCOMMAND) & MF_CHECKED);  // the next item was still updated
}

// An image list as the controls library has it: the toolbar only calls Draw.
struct FakeImageList {
    std::vector<int> drawn;
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT)
    {
        drawn.push_back(nImage);
        pDC->FillSolidRect(pt.x, pt.y, 16, 15, RGB(255, 0, 0));
        return TRUE;
    }
};

TEST_F(FrameworkTest, ToolbarDrawsFromImageLists)
{
    FakeImageList normal, disabled;
    CToolBarCtrl& tb = frame->m_wndToolBar.GetToolBarCtrl();
    tb.SetImageList(&normal);
    tb.SetDisabledImageList(&disabled);
    app->OnIdle(0);
    frame->m_wndToolBar.UpdateWindow();
    // Button 0 (Shared) is enabled; buttons 2 and 3 are disabled: images 1 and 2 come from the other list.
    EXPECT_EQ(normal.drawn, std::vector<int>{0});
    EXPECT_EQ(disabled.drawn, (std::vector<int>{1, 2}));
    EXPECT_EQ(tb.GetButtonCount(), 4);
    CRect r;
    EXPECT_TRUE(tb.GetItemRect(0, &r));
    EXPECT_EQ(frame->m_wndToolBar.HitTest(r.CenterPoint()), 0);
    EXPECT_EQ(frame->m_wndToolBar.CommandToIndex(ID_DISABLED), 2);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(1), UINT(ID_SEPARATOR));
    // The lists are locals of this test, so the toolbar is pointed away from them before they go
    // out of scope.
    tb.SetImageList<FakeImageList>(nullptr);
    tb.SetDisabledImageList<FakeImageList>(nullptr);
}

TEST_F(FrameworkTest, ToolbarClickSendsItsCommand)
{
    CRect r;
    frame->m_wndToolBar.GetItemRect(0, &r);
    frame->m_wndToolBar.ClientToScreen(&r);
    PvInputClick(r.CenterPoint().x, r.CenterPoint().y);
    Pump();
    // A click on button 0 sends ID_SHARED through the same routing as the menu does.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"new", "view", "doc", "frame", "app"}));
    // A disabled button does nothing.
    g_trace.clear();
    // The update pass disables button 2 (ID_DISABLED), and the click on it must then run nothing.
    app->OnIdle(0);
    frame->m_wndToolBar.GetItemRect(2, &r);
    frame->m_wndToolBar.ClientToScreen(&r);
    PvInputClick(r.CenterPoint().x, r.CenterPoint().y);
    Pump();
    EXPECT_TRUE(g_trace.empty());
}

// Two quick clicks on a button are two commands (Back, Back), not one click and a dropped double click.
TEST_F(FrameworkTest, ToolbarTakesADoubleClickAsTwoClicks)
{
    CRect r;
    frame->m_wndToolBar.GetItemRect(0, &r);
    frame->m_wndToolBar.ClientToScreen(&r);
    g_trace.clear();
    PvInputClick(r.CenterPoint().x, r.CenterPoint().y, PV_BUTTON_LEFT, /*doubleClick*/ true);
    Pump();
    // Each click of the pair sends ID_SHARED, so the view handler runs twice.
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "view"), 2);
}

TEST_F(FrameworkTest, ToolbarShowsTipAndFlyByText)
{
    CRect r;
    frame->m_wndToolBar.GetItemRect(0, &r);
    frame->m_wndToolBar.ClientToScreen(&r);
    // The status text changes as soon as the pointer rests on the button; the tip waits for the
    // clock.
    PvInputMouseMove(r.CenterPoint().x, r.CenterPoint().y);
    Pump();
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(0), "Does the shared thing");
    EXPECT_EQ(FindWindow("PvToolTip", nullptr), nullptr);
    // PvAdvanceTime moves the simulated clock, so the tip's delay passes without real waiting.
    PvAdvanceTime(700);
    HWND tip = FindWindow("PvToolTip", nullptr);
    ASSERT_NE(tip, nullptr);
    char text[64] = {};
    GetWindowText(tip, text, sizeof text);
    EXPECT_STREQ(text, "Shared");
    // Leaving the bar takes the tip away and brings the idle text back.
    PvInputMouseMove(r.CenterPoint().x, r.CenterPoint().y + 200);
    PvAdvanceTime(300);
    EXPECT_EQ(FindWindow("PvToolTip", nullptr), nullptr);
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(0), "Ready");
}

// The pointer resting on a button: a window shown over it, or another window activated, takes
// the tip away; the tip, topmost, would stay above that window.
TEST_F(FrameworkTest, AToolbarTipGoesWhenAnotherWindowComesOverOrIsActivated)
{
    const struct Case {
        const char* name;
        bool over, activate;
    } cases[] = {
        {"shown over the pointer", true, false},
        {"activated elsewhere", false, true},
        {"activated over the pointer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetActiveWindow();
        // A move away from the bar, then time passing, lets any tip from the previous case go
        // before the pointer comes back.
        PvInputMouseMove(5, 5);
        PvAdvanceTime(300);
        CRect r;
        frame->m_wndToolBar.GetItemRect(0, &r);
        frame->m_wndToolBar.ClientToScreen(&r);
        const CPoint at = r.CenterPoint();
        PvInputMouseMove(at.x, at.y);
        Pump();
        PvAdvanceTime(700);
        ASSERT_NE(FindWindow("PvToolTip", nullptr), nullptr);
        CWnd other;
        // The first rectangle contains the pointer; the second lies away from the toolbar.
        const CRect place = c.over ? CRect(at.x - 50, at.y - 50, at.x + 150, at.y + 150) : CRect(600, 500, 800, 600);
        ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP | WS_CAPTION, place, nullptr, 0));
        // SW_SHOWNOACTIVATE tests covering alone; SW_SHOW adds activation.
        other.ShowWindow(c.activate ? SW_SHOW : SW_SHOWNOACTIVATE);
        Pump();
        PvAdvanceTime(300);
        EXPECT_EQ(FindWindow("PvToolTip", nullptr), nullptr);
        other.DestroyWindow();
        Pump();
    }
}

TEST_F(FrameworkTest, PopupMenuFollowsTheMouse)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_SHARED, "Shared");
    menu.AppendMenu(MF_STRING, ID_APP_ONLY, "App only");
    static POINT target;
    target = {200, 200};
    // The pop-up opens at (200, 200); a click on its second item chooses it.
    PvSetIdleHook([] {
        HWND pop = FindWindow("PvMenuPopup", nullptr);
        if (!pop) return;
        RECT wr;
        GetWindowRect(pop, &wr);
        // The 6 is the border top and bottom, the 3 the top border alone. For a pop-up 46 high,
        // itemH is 20 and the click lands at top+33, the middle of the second item.
        int itemH = (wr.bottom - wr.top - 6) / 2;
        PvInputClick(wr.left + 20, wr.top + 3 + itemH + itemH / 2);
        // The hook removes itself so it clicks only once.
        PvSetIdleHook(nullptr);
    });
    UINT cmd = UINT(menu.TrackPopupMenu(TPM_RETURNCMD, target.x, target.y, frame));
    // Cleared again in case the pop-up never appeared and the hook never ran.
    PvSetIdleHook(nullptr);
    EXPECT_EQ(cmd, UINT(ID_APP_ONLY));
    EXPECT_EQ(FindWindow("PvMenuPopup", nullptr), nullptr);
}

// A pop-up of thousands of items takes the screen's height; Up wraps to the last item, which
// scrolls into sight; a wheel notch up scrolls three items back, and a click on the pop-up's
// bottom row chooses what shows there.
TEST_F(FrameworkTest, PopupMenuTallerThanTheScreenScrolls)
{
    CMenu menu;
    menu.CreatePopupMenu();
    const UINT kFirst = 5000, kItems = 3000;
    for (UINT i = 0; i < kItems; ++i) menu.AppendMenu(MF_STRING, kFirst + i, ("Item " + std::to_string(i)).c_str());
    static RECT shown;
    static int step;
    step = 0;
    shown = {};
    // The hook lambda captures nothing, so the step and the recorded rectangle live in statics.
    // Each idle call of the menu loop advances one step.
    PvSetIdleHook([] {
        HWND pop = FindWindow("PvMenuPopup", nullptr);
        if (!pop) return;
        if (step == 0) {
            GetWindowRect(pop, &shown);
            PvInputKeyStroke(VK_UP);
            step = 1;
        } else if (step == 1) {
            PvInputWheel(shown.left + 20, shown.top + 40, 120);
            step = 2;
        } else if (step == 2) {
            // The bottom row, just above the pop-up's lower border.
            PvInputClick(shown.left + 20, shown.bottom - 10);
            PvSetIdleHook(nullptr);
        }
    });
    // No update pass: the frame has no handlers for these ids and would grey them.
    UINT cmd = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, frame));
    PvSetIdleHook(nullptr);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.bottom, GetSystemMetrics(SM_CYSCREEN));
    // Up wraps to item 2999, at the bottom row. A notch up moves three items back, so the bottom
    // row then shows 2996, which is kFirst + kItems - 4 = 7996.
    EXPECT_EQ(cmd, kFirst + kItems - 4);
}

TEST_F(FrameworkTest, AcceleratorFiresItsCommand)
{
    PvInputKeyStroke(VK_F5);
    Pump();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"new", "accel"}));
    g_trace.clear();
    // The second argument adds Ctrl, making Ctrl+S.
    PvInputKeyStroke('S', true);
    Pump();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"view", "doc", "frame", "app"}));
    g_trace.clear();
    PvInputKeyStroke('S');  // without Ctrl it is no accelerator
    Pump();
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(FrameworkTest, AcceleratorOfADisabledCommandDoesNothing)
{
    g_trace.clear();
    // F7's command is disabled by its update handler, so nothing runs.
    PvInputKeyStroke(VK_F7);
    Pump();
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(FrameworkTest, MenuKeyboardChoosesAnItem)
{
    // Alt+F opens File; Down moves past Shared to Disabled, which is skipped? No: disabled items
    // can be selected but not chosen. Down to Checked via the mnemonic instead.
    g_trace.clear();
    PvInputKeyStroke('F', false, false, true);
    PvInputKeyStroke(VK_DOWN);
    PvInputKeyStroke(VK_UP);
    // Down then Up comes back to the first item, Shared.
    PvInputKeyStroke(VK_RETURN);  // Shared
    Pump();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"view", "doc", "frame", "app"}));
    // Esc closes without a command; Alt+H then the mnemonic A chooses About.
    g_trace.clear();
    PvInputKeyStroke('F', false, false, true);
    PvInputKeyStroke(VK_ESCAPE);
    PvInputKeyStroke(VK_ESCAPE);
    Pump();
    EXPECT_TRUE(g_trace.empty());
    PvInputKeyStroke('H', false, false, true);
    // The lowercase letter matches the mnemonic of "&About".
    PvInputText("a");
    Pump();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"app"}));
}

TEST_F(FrameworkTest, StatusBarShowsMessagesAndIdleText)
{
    CWnd* bar = frame->GetMessageBar();
    ASSERT_EQ(bar, &frame->m_wndStatusBar);
    // With a command id the first pane shows that command's prompt. AFX_IDS_IDLEMESSAGE brings
    // back the idle text.
    frame->SendMessage(WM_SETMESSAGESTRING, ID_SHARED);
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(0), "Does the shared thing");
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(0), "Ready");
    frame->SetMessageText("Loading");
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(0), "Loading");
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(1), "CAP");
    frame->m_wndStatusBar.SetPaneInfo(1, 1090, SBPS_NOBORDERS, 225);
    UINT id = 0, style = 0;
    int cx = 0;
    frame->m_wndStatusBar.GetPaneInfo(1, id, style, cx);
    EXPECT_EQ(id, 1090u);
    EXPECT_EQ(style, UINT(SBPS_NOBORDERS));
    EXPECT_EQ(cx, 225);
    // The bar has two panes, so index 7 is refused.
    EXPECT_FALSE(frame->m_wndStatusBar.SetPaneText(7, "out of range"));
}

TEST_F(FrameworkTest, ClosingTheMainFrameEndsTheDocumentAndQuits)
{
    ASSERT_EQ(TestDoc::s_alive, 1);
    // Closing the main frame destroys the document, clears m_pMainWnd and posts WM_QUIT. The loop
    // below drains the queue to find it.
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(TestDoc::s_alive, 0);
    MSG m;
    bool quit = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

TEST_F(FrameworkTest, SetActiveViewNotifiesOnlyWhenAsked)
{
    CView* view = frame->GetActiveView();
    frame->SetActiveView(nullptr, FALSE);
    EXPECT_EQ(frame->GetActiveView(), nullptr);
    ::SetFocus(frame->m_hWnd);
    // With FALSE the view is not told it became active, so the focus stays on the frame.
    frame->SetActiveView(view, FALSE);
    EXPECT_NE(CWnd::GetFocus(), view);  // no notification: the focus stays
    frame->SetActiveView(nullptr, FALSE);
    frame->SetActiveView(view, TRUE);
    EXPECT_EQ(CWnd::GetFocus(), view);
}

TEST_F(FrameworkTest, ClickInAnInPlaceEditorOfTheActiveViewKeepsItsFocus)
{
    // An editor living inside the view: the click's activation must not pull the focus back
    // to the view behind it.
    static std::vector<std::string> heard;
    heard.clear();
    WNDCLASS wc{};
    wc.lpszClassName = "InPlaceEditor";
    // The window procedure is a lambda that captures nothing, so what it hears goes into the
    // static vector.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KILLFOCUS) heard.push_back("editor KILLFOCUS");
        if (m == WM_LBUTTONDOWN) heard.push_back("editor LBUTTONDOWN");
        return ::DefWindowProc(h, m, wp, lp);
    };
    // The class is registered only once, because a later run of this test finds it already there.
    if (!::GetClassInfo(nullptr, wc.lpszClassName, &wc)) ::RegisterClass(&wc);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    HWND editor = ::CreateWindowEx(0, "InPlaceEditor", "", WS_CHILD | WS_VISIBLE, 20, 20, 120, 22, view->m_hWnd,
                                   nullptr, nullptr, nullptr);
    ::SetFocus(editor);
    Pump();
    POINT p{10, 10};
    ::ClientToScreen(editor, &p);
    PvInputClick(p.x, p.y);
    Pump();
    EXPECT_EQ(::GetFocus(), editor);
    // No WM_KILLFOCUS arrives, which shows the editor kept the focus through the click.
    EXPECT_EQ(heard, std::vector<std::string>{"editor LBUTTONDOWN"});
    // With the focus outside the view, a click on it takes the focus there.
    ::SetFocus(nullptr);
    POINT v{200, 150};
    view->ClientToScreen(&v);
    PvInputClick(v.x, v.y);
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), view);
    ::DestroyWindow(editor);
}

// Counts idle calls and exits. ExitInstance adds 7 to the base result, so the 7 that AfxWinMain
// returns shows it passed on ExitInstance's value.
class RunApp : public CWinApp {
public:
    bool fail = false;
    int exits = 0;
    LONG idles = 0;
    BOOL InitInstance() override
    {
        if (fail) return FALSE;
        AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                              RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        // Parsing the argv given to AfxWinMain, only a program name, yields a new file.
        ParseCommandLine(info);
        return ProcessShellCommand(info);
    }
    BOOL OnIdle(LONG lCount) override
    {
        ++idles;
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance() + 7;
    }
};

TEST_F(UiTest, WinMainRunsTheLoopUntilTheMainWindowCloses)
{
    registerResources();
    char prog[] = "paravel";
    char* argv[] = {prog, nullptr};
    {
        RunApp app;
        app.fail = true;
        EXPECT_EQ(AfxWinMain(1, argv), 7);  // InitInstance said no: straight to ExitInstance
        EXPECT_EQ(app.exits, 1);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    RunApp app;
    // The headless desktop closes the main window once nothing is left to do.
    EXPECT_EQ(AfxWinMain(1, argv), 7);
    EXPECT_EQ(app.exits, 1);
    EXPECT_GT(app.idles, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(TestDoc::s_alive, 0);
}

TEST(Menu, EditAndQueryByPositionAndCommand)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu* pop = new CMenu;
    ASSERT_TRUE(pop->CreatePopupMenu());
    pop->AppendMenu(MF_STRING, 10, "&Ten");
    pop->AppendMenu(MF_SEPARATOR);
    pop->AppendMenu(MF_STRING, 30, "&Thirty");
    pop->InsertMenu(1, MF_BYPOSITION | MF_STRING, 20, "T&wenty");
    // Detach hands the menu handle to the bar, so deleting the wrapper leaves the pop-up in place.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(pop->Detach()), "&Numbers");
    delete pop;

    CMenu* sub = bar.GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(bar.GetMenuItemCount(), 1u);
    EXPECT_EQ(bar.GetMenuItemID(0), UINT(-1));
    EXPECT_EQ(sub->GetMenuItemCount(), 4u);
    struct Case {
        int pos;
        UINT id;
    };
    // Inserting at position 1 puts Twenty between Ten and the separator, whose id reads 0.
    const Case order[] = {{0, 10}, {1, 20}, {2, 0}, {3, 30}};
    for (const Case& c : order) EXPECT_EQ(sub->GetMenuItemID(c.pos), c.id);

    CString s;
    bar.GetMenuString(20, s, MF_BYCOMMAND);  // by command searches pop-ups too
    EXPECT_STREQ(s, "T&wenty");
    sub->GetMenuString(3, s, MF_BYPOSITION);
    EXPECT_STREQ(s, "&Thirty");
    char small[4];
    // A 4-byte buffer holds three characters and the terminator, so the copy stops at "&Th" and
    // returns 3.
    EXPECT_EQ(sub->GetMenuString(30, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Th");

    // EnableMenuItem and CheckMenuItem return the item's previous state, or -1 when the item is
    // not found.
    EXPECT_EQ(sub->EnableMenuItem(30, MF_BYCOMMAND | MF_GRAYED), UINT(MF_ENABLED));
    EXPECT_EQ(sub->EnableMenuItem(30, MF_BYCOMMAND | MF_ENABLED), UINT(MF_GRAYED));
    EXPECT_EQ(sub->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED), UINT(MF_UNCHECKED));
    EXPECT_TRUE(sub->GetMenuState(10, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(sub->EnableMenuItem(99, MF_BYCOMMAND), UINT(-1));

    EXPECT_TRUE(sub->ModifyMenu(20, MF_BYCOMMAND | MF_STRING, 21, "Twenty-&one"));
    EXPECT_EQ(sub->GetMenuItemID(1), 21u);
    EXPECT_TRUE(bar.DeleteMenu(21, MF_BYCOMMAND));
    // After 21 is deleted the items are Ten, the separator and Thirty, so position 1 is the
    // separator and two items remain.
    EXPECT_TRUE(sub->RemoveMenu(1, MF_BYPOSITION));  // the separator
    EXPECT_EQ(sub->GetMenuItemCount(), 2u);
    EXPECT_FALSE(sub->RemoveMenu(5, MF_BYPOSITION));
    EXPECT_FALSE(sub->DeleteMenu(99, MF_BYCOMMAND));
    HMENU subHandle = sub->m_hMenu;
    EXPECT_TRUE(bar.DestroyMenu());  // takes its pop-ups with it
    EXPECT_FALSE(::IsMenu(subHandle));
}

TEST(Menu, TemplatesLoadWithNesting)
{
    registerResources();
    CMenu m;
    ASSERT_TRUE(m.LoadMenu(IDR_TEST));
    ASSERT_EQ(m.GetMenuItemCount(), 2u);
    // MF_END closes each level. The menu has two top-level pop-ups, and File holds five items
    // counting its separator.
    EXPECT_EQ(m.GetSubMenu(0)->GetMenuItemCount(), 5u);
    EXPECT_EQ(m.GetSubMenu(1)->GetMenuItemID(0), UINT(ID_APP_ONLY));
    EXPECT_FALSE(CMenu().LoadMenu(12345));
}

TEST(CommandLine, FlagsAndFileName)
{
    struct Case {
        std::vector<const char*> argv;
        bool splash;
        int command;
        const char* file;
    };
    // /Embedding turns off the splash, -p prints the file that follows, and an unknown flag
    // changes nothing.
    const Case cases[] = {
        {{"prog"}, true, CCommandLineInfo::FileNew, ""},
        {{"prog", "data.dir"}, true, CCommandLineInfo::FileOpen, "data.dir"},
        {{"prog", "/Embedding"}, false, CCommandLineInfo::FileNew, ""},
        {{"prog", "-p", "x.doc"}, false, CCommandLineInfo::FilePrint, "x.doc"},
        {{"prog", "/unknown"}, true, CCommandLineInfo::FileNew, ""},
    };
    for (const Case& c : cases) {
        CWinApp app("x");
        app.PvSetArgs(int(c.argv.size()), c.argv.data());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(bool(info.m_bShowSplash), c.splash) << c.argv.back();
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.argv.back();
        EXPECT_STREQ(info.m_strFileName, c.file);
    }
}

TEST(App, NameComesFromTheStringTable)
{
    static const PvStringResource names[] = {{AFX_IDS_APP_TITLE, "Paravel Test"}};
    PvRegisterStringTable(names);
    // Made with no name, the app takes its name from AFX_IDS_APP_TITLE in the string table.
    CWinApp app;
    EXPECT_STREQ(AfxGetAppName(), "Paravel Test");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_TRUE(AfxEnableControlContainer());
    EXPECT_TRUE(app.Enable3dControlsStatic());
}

}  // namespace

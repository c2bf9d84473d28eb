// A small sample program (menu, toolbar, status bar, two splitter panes, a dialog) rendered to a
// screenshot. The picture goes to $PV_UI_SCREENSHOT when set, else to the test's temporary folder.

#include "ui_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

const UINT IDR_SAMPLE = 500, IDD_SAMPLE = 501;
const UINT ID_S_OPEN = 41001, ID_S_SAVE = 41002, ID_S_PRINT = 41003, ID_S_FIND = 41004, ID_S_BACK = 41005,
           ID_S_FWD = 41006, ID_S_HOME = 41007;

// MF_POPUP starts a submenu, and the items after it belong to that submenu until one flagged
// MF_END. MF_POPUP | MF_END on Help makes it the last top-level entry.
const PvMenuTemplateItem kSampleMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_S_OPEN, "&Open...\tCtrl+O"},
    {0, ID_S_SAVE, "&Save\tCtrl+S"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_S_PRINT, "&Print...\tCtrl+P"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_END, ID_S_FIND, "&Find...\tCtrl+F"},
    {MF_POPUP, 0, "&View"},
    {0, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, ID_APP_ABOUT, "&About Sample..."},
};
// Nine entries with two separators give seven buttons. That matches the seven glyphs
// `MakeButtonImages` draws, in the same order.
const UINT kSampleButtons[] = {ID_S_OPEN,    ID_S_SAVE, ID_SEPARATOR, ID_S_PRINT, ID_S_FIND,
                               ID_SEPARATOR, ID_S_BACK, ID_S_FWD,     ID_S_HOME};
const PvDialogItemTemplate kSampleDlgItems[] = {
    {"STATIC", "Please enter a name for the results of your search.", 1018, WS_VISIBLE, 0, 7, 7, 180, 18},
    {"EDIT", "Year 7 parents", 1007, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 7, 28, 180, 13},
    {"BUTTON", "&Remember this list", 1029, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 47, 100, 10},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 83, 64, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 137, 64, 50, 14},
};
const PvDialogTemplate kSampleDlg = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                     0,
                                     0,
                                     0,
                                     194,
                                     85,
                                     "Save Your Results",
                                     nullptr,
                                     0,
                                     kSampleDlgItems,
                                     std::size(kSampleDlgItems)};
// Each string splits at "\n". IDR_SAMPLE gives the title, ID_S_OPEN gives the prompt and tooltip,
// and the indicator strings label the status bar panes.
const PvStringResource kSampleStrings[] = {
    {IDR_SAMPLE, "Sample Directory\nDirectory"},
    {ID_S_OPEN, "Open a directory\nOpen"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
};

const char* kNames[] = {"Abbott, Grace", "Baker, Oliver", "Chen, Mia",     "Diaz, Lucas",  "Evans, Amelia",
                        "Fischer, Noah", "Garcia, Sofia", "Hughes, Ethan", "Ito, Hana",    "Jones, Isla",
                        "Kowalski, Leo", "Lopez, Ava",    "Murphy, Jack",  "Nguyen, Emma", "O'Neil, Liam"};

// Draws a grey header, then one 18-pixel row per name, with row 3 highlighted.
class ListView : public CView {
    DECLARE_DYNCREATE(ListView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
        HGDIOBJ of = pDC->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
        pDC->SetBkMode(TRANSPARENT);
        int y = 0;
        pDC->FillSolidRect(0, 0, rc.Width(), 20, GetSysColor(COLOR_BTNFACE));
        pDC->DrawEdge(CRect(0, 0, rc.Width(), 20), EDGE_RAISED, BF_RECT);
        pDC->TextOut(6, 3, "Name", 4);
        y = 20;
        // Rows start below the 20-pixel header, so row i begins at y = 20 + 18i. For example, row
        // 3 (Diaz) begins at 74.
        for (size_t i = 0; i < std::size(kNames); ++i, y += 18) {
            if (i == 3) {
                pDC->FillSolidRect(0, y, rc.Width(), 18, GetSysColor(COLOR_HIGHLIGHT));
                pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            }
            pDC->TextOut(6, y + 2, kNames[i], int(strlen(kNames[i])));
            // A 1-pixel divider on the last line of each row.
            pDC->FillSolidRect(0, y + 17, rc.Width(), 1, RGB(220, 220, 220));
        }
        pDC->SelectObject(of);
    }
};
IMPLEMENT_DYNCREATE(ListView, CView)

class PageView : public CView {
    DECLARE_DYNCREATE(PageView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
        CFont title;
        // Point size is given in tenths, so 160 is 16 points.
        title.CreatePointFont(160, "Arial");
        CFont* of = pDC->SelectObject(&title);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(0, 51, 102));
        pDC->TextOut(20, 16, "Diaz, Lucas", 11);
        // The old font goes back before `title` is destroyed at the end of the scope.
        pDC->SelectObject(of);
        HGDIOBJ gf = pDC->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
        pDC->SetTextColor(RGB(0, 0, 0));
        const char* lines[] = {"Year 9, Form 9B", "Parents: Ana and Marco Diaz", "12 Orchard Lane, Millbrook",
                               "Phone: 555-0142"};
        // The four lines land at y 56, 74, 92 and 110. That leaves y at 128, so the rule is drawn
        // at 134.
        int y = 56;
        for (const char* l : lines) {
            pDC->TextOut(20, y, l, int(strlen(l)));
            y += 18;
        }
        pDC->FillSolidRect(20, y + 6, rc.Width() - 40, 1, RGB(0, 51, 102));
        pDC->SelectObject(gf);
    }
};
IMPLEMENT_DYNCREATE(PageView, CView)

class SampleFrame : public CFrameWnd {
public:
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CSplitterWnd m_wndSplitter;
    // Holds the glyph strip only until `Detach` hands it to the toolbar.
    CBitmap m_bmButtons;

    // Splits the client area into a 230-pixel list on the left and a page view that takes the
    // rest. Returning FALSE aborts the frame's creation.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER)) return FALSE;
        if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(ListView), CSize(230, 0), pContext)) return FALSE;
        if (!m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(PageView), CSize(0, 0), pContext)) return FALSE;
        return TRUE;
    }
    // Builds the toolbar and its images, then the status bar. Any failure returns -1, which makes
    // window creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS) ||
            !m_wndToolBar.SetButtons(kSampleButtons, int(std::size(kSampleButtons))))
            return -1;
        MakeButtonImages();
        static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
        // Pane 1 gets a fixed width of 160 for the record count.
        m_wndStatusBar.SetPaneInfo(1, 1090, SBPS_NORMAL, 160);
        m_wndStatusBar.SetPaneText(1, "15 Total Records");
        RecalcLayout();
        return 0;
    }
    // Toolbar glyphs drawn in code: a folder, a disk, a printer, a lens, arrows and a house.
    void MakeButtonImages()
    {
        // Seven 16 by 15 images are laid side by side in one bitmap. Image k starts at x = 16k;
        // for example, the lens (k = 3) starts at 48.
        const int n = 7, w = 16, h = 15;
        CClientDC screen(this);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        m_bmButtons.CreateCompatibleBitmap(&screen, w * n, h);
        CBitmap* old = dc.SelectObject(&m_bmButtons);
        dc.FillSolidRect(0, 0, w * n, h, GetSysColor(COLOR_BTNFACE));
        CBrush yellow(RGB(230, 190, 60)), blue(RGB(40, 80, 170)), grey(RGB(120, 120, 120)), green(RGB(40, 140, 60));
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* op = dc.SelectObject(&black);
        CBrush* ob = dc.SelectObject(&yellow);
        dc.Rectangle(1, 4, 15, 14);  // folder
        dc.Rectangle(1, 2, 7, 5);
        dc.SelectObject(&blue);
        dc.Rectangle(w + 1, 1, w + 15, 15);  // disk
        dc.FillSolidRect(w + 4, 2, 8, 5, RGB(255, 255, 255));
        dc.SelectObject(&grey);
        dc.Rectangle(2 * w + 1, 6, 2 * w + 15, 12);  // printer
        dc.FillSolidRect(2 * w + 4, 2, 8, 4, RGB(255, 255, 255));
        // The null brush makes the lens an outline with a clear centre.
        dc.SelectObject(GetStockObject(NULL_BRUSH));
        CPen thick(PS_SOLID, 2, RGB(40, 40, 40));
        dc.SelectObject(&thick);
        dc.Ellipse(3 * w + 2, 1, 3 * w + 11, 10);  // lens
        dc.MoveTo(3 * w + 10, 9);
        dc.LineTo(3 * w + 14, 13);
        // Green fills both arrows, and the pen goes back to thin black after the lens handle.
        dc.SelectObject(&green);
        dc.SelectObject(&black);
        POINT left[] = {{4 * w + 1, 7},   {4 * w + 8, 1},  {4 * w + 8, 4}, {4 * w + 14, 4},
                        {4 * w + 14, 10}, {4 * w + 8, 10}, {4 * w + 8, 13}};
        dc.Polygon(left, 7);
        POINT right[] = {{5 * w + 14, 7}, {5 * w + 7, 1},  {5 * w + 7, 4}, {5 * w + 1, 4},
                         {5 * w + 1, 10}, {5 * w + 7, 10}, {5 * w + 7, 13}};
        dc.Polygon(right, 7);
        dc.SelectObject(&yellow);
        POINT roof[] = {{6 * w + 1, 7}, {6 * w + 8, 1}, {6 * w + 15, 7}};
        dc.Polygon(roof, 3);
        dc.Rectangle(6 * w + 3, 7, 6 * w + 13, 14);
        dc.SelectObject(op);
        dc.SelectObject(ob);
        // The bitmap must leave the memory DC before the toolbar takes it.
        dc.SelectObject(old);
        // `Detach` moves the handle to the toolbar, so `m_bmButtons` no longer owns it.
        m_wndToolBar.SetBitmap(reinterpret_cast<HBITMAP>(m_bmButtons.Detach()));
    }
    // An empty handler is enough to keep these buttons enabled.
    afx_msg void OnCommandUsed() {}
    // Forward is disabled on every update pass, and the test checks this on the toolbar.
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SampleFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_S_OPEN, OnCommandUsed)
    ON_COMMAND(ID_S_SAVE, OnCommandUsed)
    ON_COMMAND(ID_S_PRINT, OnCommandUsed)
    ON_COMMAND(ID_S_FIND, OnCommandUsed)
    ON_COMMAND(ID_S_BACK, OnCommandUsed)
    ON_COMMAND(ID_S_HOME, OnCommandUsed)
    ON_UPDATE_COMMAND_UI(ID_S_FWD, OnUpdateDisabled)
END_MESSAGE_MAP()

std::string shotPath(const char* suffix = "")
{
    // An unset or empty variable falls back to the temporary folder.
    const char* env = std::getenv("PV_UI_SCREENSHOT");
    std::string base = (env && *env) ? env : ::testing::TempDir() + "pv-ui-sample.png";
    // Drops the last four characters (the ".png") and inserts the suffix. For example,
    // "/tmp/pv-ui-sample.png" with "-menu" becomes "/tmp/pv-ui-sample-menu.png".
    return base.substr(0, base.size() - 4) + suffix + ".png";
}

// Takes the picture once the open menu has nothing left to do, then closes it.
bool g_menuShot = false;
void shootOpenMenu()
{
    // The hook runs on every idle pass, so this keeps the menu to one picture.
    if (g_menuShot) return;
    g_menuShot = PvWriteScreenshot(shotPath("-menu").c_str());
    // Two Escapes to back out of the open menu completely.
    PvInputKeyStroke(VK_ESCAPE);
    PvInputKeyStroke(VK_ESCAPE);
}

bool g_boxShot = false;
void shootMessageBox()
{
    if (g_boxShot) return;
    g_boxShot = PvWriteScreenshot(shotPath("-msgbox").c_str());
    // Typing "n" answers No, which the test expects from the box.
    PvInputText("n");
}

TEST_F(UiTest, SampleFrameRendersToAScreenshot)
{
    // Menu, dialog and strings must be registered before `LoadFrame` and the dialog look them up.
    PvRegisterMenu(IDR_SAMPLE, kSampleMenu);
    PvRegisterDialog(IDD_SAMPLE, kSampleDlg);
    PvRegisterStringTable(kSampleStrings);
    CWinApp app("Sample Directory");
    auto* frame = new SampleFrame;
    CCreateContext ctx;
    ASSERT_TRUE(frame->LoadFrame(IDR_SAMPLE, WS_OVERLAPPEDWINDOW, nullptr, &ctx));
    app.m_pMainWnd = frame;
    frame->MoveWindow(40, 30, 900, 620);
    frame->ShowWindow(SW_SHOW);
    frame->SetActiveWindow();
    // An idle pass runs the update handlers, so Forward is already disabled when the screenshots
    // are taken.
    app.OnIdle(0);
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    std::printf("backend: %s\n", PvBackendName());
    // Open the File menu with Alt+F; the picture is taken while it is open.
    Pump();
    PvAdvanceTime(200);  // lets a real display settle
    Pump();
    PvSetIdleHook(&shootOpenMenu);
    // The trailing flag holds Alt. Down then opens the File menu, and the idle hook photographs
    // it.
    PvInputKeyStroke('F', false, false, true);
    PvInputKeyStroke(VK_DOWN);
    Pump();
    PvSetIdleHook(nullptr);
    EXPECT_TRUE(g_menuShot);
    CDialog dlg;
    // Modeless, so the frame and the dialog are both on screen for the next picture.
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE, frame));
    dlg.CenterWindow(frame);
    dlg.ShowWindow(SW_SHOW);
    Pump();
    std::string path = shotPath();
    ASSERT_TRUE(PvWriteScreenshot(path.c_str()));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // More than 1000 bytes rules out an empty image.
    EXPECT_GT(st.st_size, 1000);
    EXPECT_FALSE(frame->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(ID_S_FWD));
    // A message box over the frame, the framework's own, pictured while it waits for the user.
    PvSetIdleHook(&shootMessageBox);
    EXPECT_EQ(PvUiMessageBox(frame->m_hWnd, "Cannot save this directory list since there are no records found",
                             "Sample Directory", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    PvSetIdleHook(nullptr);
    EXPECT_TRUE(g_boxShot);
    dlg.DestroyWindow();
    frame->DestroyWindow();
}

}  // namespace

// Message boxes drawn by the framework, the dialog bar, document updates and printing to PDF.

#include "ui_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each case queues its keystrokes, then its typed text, before the box opens, so the box reads
// them from the input queue as soon as it waits. The box type is printed in hex on a mismatch to
// show which case failed.
TEST_F(UiTest, MessageBoxAnswersFromTheKeyboard)
{
    // One box: its MB_ flags, the virtual keys sent in order, optional text typed after them (null
    // for none), and the ID the box must return.
    struct Case {
        UINT type;
        std::vector<UINT> keys;
        const char* chars;
        int answer;
    };
    // With MB_DEFBUTTON2, Return picks the second button, which is No in a Yes/No/Cancel box. Tab
    // moves focus from Retry to Cancel before Return. In the last case Esc is ignored, Right moves
    // focus to No, and Space presses it.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, {VK_RETURN}, nullptr, IDOK},
        {MB_OK, {VK_ESCAPE}, nullptr, IDOK},
        {MB_OKCANCEL, {VK_ESCAPE}, nullptr, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {}, "n", IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, nullptr, IDNO},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, {VK_TAB, VK_RETURN}, nullptr, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, VK_RIGHT, VK_SPACE}, nullptr, IDNO},  // no Cancel: Esc does nothing
    };
    for (const Case& c : cases) {
        for (UINT k : c.keys) PvInputKeyStroke(k);
        if (c.chars) PvInputText(c.chars);
        EXPECT_EQ(PvUiMessageBox(nullptr, "The files could not be found.\nPlease try again", "Test", c.type), c.answer)
            << std::hex << c.type;
    }
}

// The idle hook runs once the box waits for input. At that point the active window is the box, so
// its owner is the window passed in, and that owner must be disabled. Once the box has returned,
// the owner must be enabled again.
TEST_F(UiTest, MessageBoxDisablesItsOwnerWhileShown)
{
    HWND owner = CreateWindowEx(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    // Static, so the hook lambda can set it without a capture.
    static bool ownerEnabled = true;
    PvSetIdleHook([] {
        ownerEnabled = IsWindowEnabled(GetWindow(GetActiveWindow(), GW_OWNER)) != FALSE;
        PvInputKeyStroke(VK_RETURN);
        // The hook removes itself so that later idle passes send no more Return keys.
        PvSetIdleHook(nullptr);
    });
    EXPECT_EQ(PvUiMessageBox(owner, "Text", "Caption", MB_OK), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(UiTest, NoBoxWaitsOnceTheProgramIsAskedToEnd)
{
    // A box of the start-up, with no window to close yet, takes the request as its cancel
    // answer; the boxes that follow (the start-up's next, the close's own) end at once rather
    // than wait for an answer no one will give. Keys stand by to answer any box that waits.
    static int waits = 0;
    // Reset each run, because a static keeps its value between runs of the test.
    waits = 0;
    PvSetIdleHook([] {
        // Only the first wait raises the end request. Every later wait presses Return, so a box
        // that waits anyway still closes, and the count below shows it.
        if (++waits == 1) {
            PvNoteTerminateRequest();
            PostQuitMessage(0);  // what the signal makes of itself with no main window
        } else {
            PvInputKeyStroke(VK_RETURN);
        }
    });
    // MB_OK has no Cancel button, so the request ends this box with IDOK.
    EXPECT_EQ(PvUiMessageBox(nullptr, "Error opening the outline!", "Test", MB_OK | MB_ICONEXCLAMATION), IDOK);
    // The quit the box passed on is taken by a loop of the start-up that has no use for it.
    MSG m;
    // Drains the posted quit so that it cannot end a later message loop.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    // Once the request is noted, these boxes return their cancel answer without entering idle, so
    // `waits` stays 1.
    EXPECT_EQ(PvUiMessageBox(nullptr, "Could not be opened.", "Test", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(PvUiMessageBox(nullptr, "Save your changes?", "Test", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(waits, 1);
    PvSetIdleHook(nullptr);
    // Forgets the request and drains the queue so the next test starts with no pending end.
    PvForgetTerminateRequest();
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

// ---- Dialog bar ----
const UINT IDD_BAR = 133, ID_LETTER_A = 32789, ID_LETTER_B = 32790, ID_SCROLL_TO = 1002;
// Four controls of the bar, with positions and sizes in dialog units. Letter buttons A and B use
// the IDs that the frame's command range covers.
const PvDialogItemTemplate kBarItems[] = {
    {"BUTTON", "Scroll To", ID_SCROLL_TO, WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 40, 12},
    {"EDIT", "", 1023, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 46, 2, 60, 12},
    {"BUTTON", "A", ID_LETTER_A, WS_VISIBLE, 0, 110, 2, 12, 12},
    {"BUTTON", "B", ID_LETTER_B, WS_VISIBLE, 0, 124, 2, 12, 12},
};
// A child template 300 by 16 dialog units. Its height is what the bar's expected pixel height is
// computed from.
const PvDialogTemplate kBar = {WS_CHILD, 0, 0, 0, 300, 16, nullptr, nullptr, 0, kBarItems, std::size(kBarItems)};

// Frame that owns the bar. Clicks on A or B reach `OnLetter` through the command range and are
// recorded in `got`. The update handler keeps B disabled on every update pass.
class BarFrame : public CFrameWnd {
public:
    CDialogBar m_bar;
    std::vector<UINT> got;
    afx_msg void OnLetter(UINT id) { got.push_back(id); }
    afx_msg void OnUpdateB(CCmdUI* p) { p->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
// The bar forwards its buttons' commands to the frame, so these entries are what make the letter
// buttons work.
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
    ON_COMMAND_RANGE(ID_LETTER_A, ID_LETTER_B, OnLetter)
    ON_UPDATE_COMMAND_UI(ID_LETTER_B, OnUpdateB)
END_MESSAGE_MAP()

TEST_F(UiTest, DialogBarBuildsFromItsTemplateAndSendsCommandsToTheFrame)
{
    // The template must be registered before `Create` looks up IDD_BAR.
    PvRegisterDialog(IDD_BAR, kBar);
    auto* f = new BarFrame;
    ASSERT_TRUE(f->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 400)));
    ASSERT_TRUE(f->m_bar.Create(f, IDD_BAR, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, IDD_BAR));
    // An ID with no registered template makes `Create` fail instead of building an empty bar.
    EXPECT_FALSE(CDialogBar().Create(f, 9999, CBRS_TOP, 9999));  // no such template
    f->RecalcLayout();
    ASSERT_NE(f->m_bar.GetDlgItem(ID_SCROLL_TO), nullptr);
    CSize base = PvDialogBaseUnits();
    CRect r;
    f->m_bar.GetWindowRect(&r);
    // Dialog units become pixels as cy * base.cy / 8. For example, with base.cy 16, 16 * 16 / 8 =
    // 32, plus 2 for the border gives 34.
    EXPECT_EQ(r.Height(), 16 * base.cy / 8 + 2);  // the template's height and the bottom border of CBRS_TOP
    // The frame's pane begins right below the bar.
    EXPECT_EQ(f->GetPaneRect().top, r.Height());
    // The click becomes WM_COMMAND(ID_LETTER_A), which the bar passes up to the frame.
    f->m_bar.GetDlgItem(ID_LETTER_A)->SendMessage(BM_CLICK);
    EXPECT_EQ(f->got, std::vector<UINT>{ID_LETTER_A});
    // The update pass disables B through `OnUpdateB`. A stays enabled because it has a command
    // handler. Scroll To has neither handler, so it is disabled.
    f->OnIdleUpdateCmdUI();
    EXPECT_FALSE(f->m_bar.GetDlgItem(ID_LETTER_B)->IsWindowEnabled());
    EXPECT_TRUE(f->m_bar.GetDlgItem(ID_LETTER_A)->IsWindowEnabled());
    EXPECT_FALSE(f->m_bar.GetDlgItem(ID_SCROLL_TO)->IsWindowEnabled());  // no handler
    f->DestroyWindow();
}

// ---- Document updates and printing ----
class CountDoc : public CDocument {
    DECLARE_DYNCREATE(CountDoc)
};
IMPLEMENT_DYNCREATE(CountDoc, CDocument)

class PagesView : public CView {
    DECLARE_DYNCREATE(PagesView)
public:
    int updates = 0;
    std::vector<UINT> printed;
    bool began = false, ended = false;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }
    // Sets three pages. `m_bDirect` skips the print dialog, so output goes straight to the path
    // set in `PvSettings`.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(3);
        pInfo->m_bDirect = TRUE;
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { began = true; }
    // Records each page number and draws it, so that the PDF has content.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        CString s;
        s.Format("Page %u", pInfo->m_nCurPage);
        pDC->TextOut(100, 100, s);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
};
IMPLEMENT_DYNCREATE(PagesView, CView)

TEST_F(UiTest, UpdateAllViewsSkipsTheSenderAndPrintingWritesEveryPage)
{
    CWinApp app("Printer Test");
    auto* tmpl =
        new CSingleDocTemplate(600, RUNTIME_CLASS(CountDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(PagesView));
    app.AddDocTemplate(tmpl);
    // A null path makes a new, untitled document together with its frame and view.
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = static_cast<PagesView*>(doc->GetNextView(pos));
    ASSERT_NE(view, nullptr);
    // Captures any updates already made while the view was being opened.
    int before = view->updates;
    doc->UpdateAllViews(nullptr, 1);
    // A null sender reaches every view, while passing the view itself as sender skips it. So the
    // two calls add exactly one update.
    doc->UpdateAllViews(view, 2);
    EXPECT_EQ(view->updates, before + 1);
    EXPECT_STREQ(doc->GetTitle(), "Untitled");

    std::string pdf = ::testing::TempDir() + "pv-ui-print.pdf";
    // Deletes any earlier file so that the stat below sees only what this print writes.
    std::remove(pdf.c_str());
    CPrintDialog::PvSettings().outputPath = pdf.c_str();
    view->OnFilePrint();
    EXPECT_TRUE(view->began);
    EXPECT_TRUE(view->ended);
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));
    struct stat st {};
    EXPECT_EQ(stat(pdf.c_str(), &st), 0);
    // More than 100 bytes rules out an empty or truncated file.
    EXPECT_GT(st.st_size, 100);

    // Print preview: a window over the frame that pages through the view's pages.
    view->printed.clear();
    view->OnFilePrintPreview();
    // The preview window is found by its title, which is the app name plus " - Print Preview".
    HWND preview = FindWindow(nullptr, "Printer Test - Print Preview");
    ASSERT_NE(preview, nullptr);
    // The main frame stays disabled for as long as the preview is open.
    EXPECT_FALSE(app.m_pMainWnd->IsWindowEnabled());
    // Each `UpdateWindow` paints the current preview page through `OnPrint`, and each PageDown
    // moves one page forward.
    UpdateWindow(preview);
    SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    UpdateWindow(preview);
    SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);  // there is no page 4
    UpdateWindow(preview);
    ASSERT_FALSE(view->printed.empty());
    EXPECT_EQ(view->printed.front(), 1u);
    EXPECT_EQ(view->printed.back(), 3u);
    // The extra PageDown must not go past page 3.
    EXPECT_EQ(*std::max_element(view->printed.begin(), view->printed.end()), 3u);
    SendMessage(preview, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(preview));
    // Closing the preview destroys it and enables the main frame again.
    EXPECT_TRUE(app.m_pMainWnd->IsWindowEnabled());
    // Clears the output path so that later tests do not print into this file.
    CPrintDialog::PvSettings().outputPath.Empty();
    app.m_pMainWnd->DestroyWindow();
}

// A view that learns it has more pages while it prints, and that chooses its preview's first page.
class GrowingView : public CView {
    DECLARE_DYNCREATE(GrowingView)
public:
    std::vector<UINT> printed;
    UINT firstPreviewPage = 1;
    UINT stopAfter = 0;  // clears the continue flag after this page
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // Only a real print skips the dialog. The preview always builds its pages itself.
        pInfo->m_bDirect = !pInfo->m_bPreview;
        return DoPreparePrinting(pInfo);
    }
    // Starts with two pages. It also sets the first page, which the preview honours and the print
    // loop begins from; the default is 1.
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
    {
        pInfo->SetMaxPage(2);
        pInfo->m_nCurPage = firstPreviewPage;
    }
    void OnPrint(CDC*, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        // Printing page 1 raises the count to 4. The loop reads the count again after each page,
        // so pages 3 and 4 still print.
        if (pInfo->m_nCurPage == 1) pInfo->SetMaxPage(4);
        // A `stopAfter` of 0 never matches, because page numbers start at 1.
        if (pInfo->m_nCurPage == stopAfter) pInfo->m_bContinuePrinting = FALSE;
    }
};
IMPLEMENT_DYNCREATE(GrowingView, CView)

TEST_F(UiTest, PrintingFollowsAPageCountThatGrowsAndStopsWhenTheViewSays)
{
    CWinApp app("Growing Test");
    auto* tmpl =
        new CSingleDocTemplate(601, RUNTIME_CLASS(CountDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(GrowingView));
    app.AddDocTemplate(tmpl);
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = static_cast<GrowingView*>(doc->GetNextView(pos));
    std::string pdf = ::testing::TempDir() + "pv-ui-growing.pdf";
    CPrintDialog::PvSettings().outputPath = pdf.c_str();
    view->OnFilePrint();
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3, 4}));
    view->printed.clear();
    view->stopAfter = 3;
    view->OnFilePrint();
    // `stopAfter` 3 ends the job after page 3, even though the count says 4.
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));

    // The preview opens on the page the view chose.
    view->printed.clear();
    view->stopAfter = 0;
    // `OnBeginPrinting` sets the current page to 2, so the first page the preview paints is 2.
    view->firstPreviewPage = 2;
    view->OnFilePrintPreview();
    HWND preview = FindWindow(nullptr, "Growing Test - Print Preview");
    ASSERT_NE(preview, nullptr);
    UpdateWindow(preview);
    ASSERT_FALSE(view->printed.empty());
    EXPECT_EQ(view->printed.front(), 2u);
    SendMessage(preview, WM_CLOSE, 0, 0);
    std::remove(pdf.c_str());
    CPrintDialog::PvSettings().outputPath.Empty();
    app.m_pMainWnd->DestroyWindow();
}

// The print dialog offers Selection unless its caller forbids it, and reports the choice.
class SelectingPrintDialog : public CPrintDialog {
public:
    using CPrintDialog::CPrintDialog;
    bool enabled = false;
    std::string file;
    // Records whether item 1057 is enabled. If it is, the dialog moves the check from 1056 to 1057
    // and puts the test's file name into item 1152.
    BOOL OnInitDialog() override
    {
        CPrintDialog::OnInitDialog();
        CWnd* sel = GetDlgItem(1057);
        enabled = sel && sel->IsWindowEnabled();
        if (enabled) {
            CheckDlgButton(1056, BST_UNCHECKED);
            CheckDlgButton(1057, BST_CHECKED);
        }
        SetDlgItemText(1152, file.c_str());
        // Posted rather than sent, so that OK arrives once the modal loop runs and closes the
        // dialog with IDOK.
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST_F(UiTest, ThePrintDialogOffersTheSelection)
{
    struct Case {
        const char* name;
        DWORD flags;
        bool enabled;
    };
    const Case cases[] = {{"allowed", PD_ALLPAGES, true}, {"forbidden", PD_NOSELECTION, false}};
    const std::string file = ::testing::TempDir() + "pv-ui-sel.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PD_RETURNDC makes the dialog hand back a DC, which is deleted after each case.
        SelectingPrintDialog dlg(FALSE, c.flags | PD_RETURNDC);
        dlg.file = file;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.enabled, c.enabled);
        // The selection is reported only where item 1057 could be checked.
        EXPECT_EQ(dlg.PrintSelection() != FALSE, c.enabled);
        if (dlg.m_pd.hDC) {
            ::DeleteDC(dlg.m_pd.hDC);
            dlg.m_pd.hDC = nullptr;
        }
    }
    std::remove(file.c_str());
    CPrintDialog::PvSettings().outputPath.Empty();
}

}  // namespace

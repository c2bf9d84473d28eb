// The main frame: bars, image lists, splitters and views, and the two pane layouts.

#include "app/MainFrm.h"
#include "platform/controls/controls.h"

#include "app/Config.h"
#include "app/DirectoryDialogs.h"
#include "app/DirectoryQuery.h"
#include "app/FrameClose.h"
#include "app/FrameCommands.h"
#include "app/History.h"
#include "app/NotesIndicator.h"
#include "app/PaneViews.h"
#include "app/SearchDirectoryDlg.h"
#include "app/ViewerDoc.h"
#include "app/Splash.h"
#include "platform/base/exceptions.h"
#include "platform/sys/system.h"
#include "platform/ui/winapp.h"
#include "resources/frame_ids.h"
#include "resources/frame_images.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CString (*CMainFrame::s_pfnGetAppTitle)(CDocument*) = nullptr;
// These four hooks are assigned from outside the frame; each is tested for null before every call,
// so the frame runs with none of them set.
BOOL (*CMainFrame::s_pfnGridPopupActive)() = nullptr;
int (*CMainFrame::s_pfnGetGridHint)() = nullptr;
void (*CMainFrame::s_pfnShowGridHints)(CWnd*) = nullptr;

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_NCACTIVATE()
    ON_COMMAND(ID_TOGGLE_VIEW, OnToggleView)
    ON_COMMAND(ID_HOME, OnHome)
    ON_COMMAND_RANGE(ID_LETTER_A, ID_LETTER_Z, OnLetter)
    ON_UPDATE_COMMAND_UI_RANGE(ID_LETTER_A, ID_LETTER_Z, OnUpdateLetter)
    ON_BN_CLICKED(IDC_SCROLL_TO, OnScrollTo)
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_COMMAND(ID_SEARCH_DIRECTORY, OnSearch)
    ON_COMMAND(ID_CONTINUE_SEARCH, OnContinueSearch)
    ON_COMMAND(ID_SAVE_LIST, OnSaveList)
    ON_COMMAND(ID_SHOW_ALL, OnShowAll)
    ON_COMMAND(ID_SHOW_DETAILS, OnShowDetails)
    ON_COMMAND(ID_NORMAL_VIEW, OnNormalView)
    ON_COMMAND(ID_GO_BACK, OnGoBack)
    ON_COMMAND(ID_GO_FORWARD, OnGoForward)
    ON_COMMAND(ID_ADD_FAVORITES, OnAddToFavorites)
    ON_COMMAND(ID_ORGANIZE_FAVORITES, OnOrganizeFavorites)
    ON_COMMAND(ID_DIRECTORY_LISTS, OnDirectoryLists)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopupFavorites)
    ON_COMMAND(ID_ADD_NOTES, OnAddNotes)
    ON_COMMAND(ID_NOTES_PANE, OnAddNotes)
    ON_NOTIFY(NM_DBLCLK, AFX_IDW_STATUS_BAR, OnStatusBarDblClk)
    ON_COMMAND(ID_PRINT_DETAILS, OnPrintPage)
    ON_COMMAND(ID_PRINT_MEDIA, OnPrintPage)
    ON_COMMAND(ID_PRINT_PREVIEW_PAGE, OnPrintPreview)
    ON_COMMAND(ID_CLOSE_ALL, OnCloseAll)
    ON_COMMAND(ID_WINDOW_CASCADE, OnCascade)
    ON_COMMAND(ID_COPYRIGHT_INFO, OnCopyright)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_UPDATE_COMMAND_UI(ID_GO_BACK, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_GO_FORWARD, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_ADD_FAVORITES, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_ORGANIZE_FAVORITES, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_ADD_NOTES, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_NOTES_PANE, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_PRINT_DETAILS, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_SAVE_LIST, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_PRINT_MEDIA, OnUpdateByState)
    ON_UPDATE_COMMAND_UI(ID_SHOW_DETAILS, OnUpdateShowDetails)
    ON_UPDATE_COMMAND_UI(ID_CLOSE_ALL, OnUpdateCloseAll)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateCascade)
END_MESSAGE_MAP()

namespace {
// Four separator panes; the loop in OnCreate then gives the last three their indicator IDs and
// gives all four their widths.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

const struct {
    UINT nID;
    int cxWidth;
} kPanes[] = {{ID_SEPARATOR, 300}, {ID_INDICATOR_COLUMN, 225}, {ID_INDICATOR_RECORDS, 125}, {ID_INDICATOR_NOTES, 80}};

// The two lists run parallel to the toolbar's buttons, index for index. Home, Search and Help use
// the same icon in both.
const UINT kToolBarIcons[] = {IDI_TB_HOME,     IDI_TB_SEARCH,   IDI_TB_BACK,       IDI_TB_FORWARD, IDI_TB_SHOWALL,
                              IDI_TB_SAVELIST, IDI_TB_PRINT,    IDI_TB_PRINTMEDIA, IDI_TB_ADDFAV,  IDI_TB_ORGFAV,
                              IDI_TB_NOTES,    IDI_TB_CLOSEALL, IDI_TB_CASCADE,    IDI_TB_PREVIEW, IDI_TB_HELP};
const UINT kToolBarDisabledIcons[] = {IDI_TB_HOME,      IDI_TB_SEARCH,     IDI_TB_BACK_D,  IDI_TB_FORWARD_D,
                                      IDI_TB_SHOWALL_D, IDI_TB_SAVELIST_D, IDI_TB_PRINT_D, IDI_TB_PRINTMEDIA_D,
                                      IDI_TB_ADDFAV_D,  IDI_TB_ORGFAV_D,   IDI_TB_NOTES_D, IDI_TB_CLOSEALL_D,
                                      IDI_TB_CASCADE_D, IDI_TB_PREVIEW_D,  IDI_TB_HELP};

// Builds a list of 16-by-16 masked images, answering false at the first image that fails to load
// or add; OnCreate then fails the frame's creation.
bool fillImageList(CImageList& list, const UINT* ids, size_t count)
{
    if (!list.Create(16, 16, ILC_COLOR16 | ILC_MASK, 1, 1)) return false;
    for (size_t i = 0; i < count; ++i) {
        CBitmap bm;
        if (!PvLoadFrameImage(ids[i], bm) || list.Add(&bm, PV_ICON_MASK_COLOR) < 0) return false;
    }
    return true;
}

// A command in the letter range that is not listed in the letter table is shown disabled.
bool isLetter(UINT nID)
{
    return std::find(std::begin(g_nLetterCommandIds), std::end(g_nLetterCommandIds), nID) !=
           std::end(g_nLetterCommandIds);
}
}  // namespace

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// For a frame 1024 pixels wide: 1024 / 4.5 = 227.5, truncated to 227.
int CMainFrame::OutlineWidthFor(int nFrameWidth) { return int(nFrameWidth / 4.5); }

// The first directory layout splits the pane area in half (600 gives 300). After that, a height
// saved on leaving the directory is used once and cleared. Otherwise the grid keeps its current
// height.
int CMainFrame::GridHeightFor(BOOL& bFirst, int& nSavedHeight, int nPaneAreaHeight, int nCurrentHeight)
{
    if (bFirst) {
        bFirst = FALSE;
        return nPaneAreaHeight / 2;
    }
    if (nSavedHeight != 0) {
        int h = nSavedHeight;
        nSavedHeight = 0;
        return h;
    }
    return nCurrentHeight;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // Stops the framework from appending the document name to the caption; OnCreateClient sets the
    // title itself through the title hook.
    cs.style &= ~DWORD(FWS_ADDTOTITLE);
    cs.lpszName = "Loading Application ...";
    m_strTitle = cs.lpszName;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;

    if (!m_wndDialogBar.Create(this, IDD_LETTERBAR, CBRS_TOP | CBRS_FLYBY | CBRS_TOOLTIPS, IDD_LETTERBAR)) return -1;
    m_wndDialogBar.ShowWindow(SW_SHOW);

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetWindowText("Paravel Tools");

    if (!fillImageList(m_imlToolBar, kToolBarIcons, std::size(kToolBarIcons)) ||
        !fillImageList(m_imlToolBarDisabled, kToolBarDisabledIcons, std::size(kToolBarDisabledIcons)))
        return -1;
    m_hNotesIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_NOTES));
    m_wndToolBar.GetToolBarCtrl().SetImageList(&m_imlToolBar);
    m_wndToolBar.GetToolBarCtrl().SetDisabledImageList(&m_imlToolBarDisabled);

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
        return -1;
    // Pane 0 keeps the separator ID that SetIndicators gave it; the others take their indicator
    // IDs. Widths run 300, 225, 125 and 80.
    for (int i = 0; i < int(std::size(kPanes)); ++i) {
        UINT nID = 0, nStyle = 0;
        int cx = 0;
        m_wndStatusBar.GetPaneInfo(i, nID, nStyle, cx);
        m_wndStatusBar.SetPaneInfo(i, i == 0 ? nID : kPanes[i].nID, SBPS_NORMAL, kPanes[i].cxWidth);
    }

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

    // Docking must be enabled on the frame before DockControlBar can place the toolbar.
    EnableDocking(CBRS_ALIGN_ANY);
    BuildFavoritesMenu();
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);

    // A screen DC checks the display; only warnings follow, and creation goes on.
    CClientDC dc(nullptr);
    if (dc.GetDeviceCaps(BITSPIXEL) <= 8)
        AfxMessageBox("This program is best viewed with a color pallette of 32,768 colors or greater");
    if (GetSystemMetrics(SM_CXSCREEN) < 800)
        AfxMessageBox("This program is best viewed at a resolution of 800 by 600 or better");

    CSplashWindow::ShowSplash(this);
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Also the width OnToggleView restores when it opens the panes again.
    m_nOutlineWidth = 285;
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CNavigateView), CSize(0, 0), pContext)) return FALSE;
    m_pNavigateView = static_cast<CNavigateView*>(m_wndSplitter.GetPane(0, 0));

    // The inner splitter is created inside the outer splitter's column 1 by taking that pane's ID,
    // giving the grid on top and the HTML pane below, beside the outline.
    if (!m_wndSplitter2.CreateStatic(&m_wndSplitter, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                     UINT(m_wndSplitter.IdFromRowCol(0, 1))))
        return FALSE;
    if (!m_wndSplitter2.CreateView(0, 0, RUNTIME_CLASS(CDaoqueryView), CSize(0, 0), pContext) ||
        !m_wndSplitter2.CreateView(1, 0, RUNTIME_CLASS(CMediaView), CSize(0, 0), pContext))
        return FALSE;
    m_pQueryView = static_cast<CDaoqueryView*>(m_wndSplitter2.GetPane(0, 0));
    m_pMediaView = static_cast<CMediaView*>(m_wndSplitter2.GetPane(1, 0));

    SetActiveView(m_pQueryView);

    m_wndSplitter.ShowWindow(SW_SHOW);
    m_wndSplitter.UpdateWindow();
    if (s_pfnGetAppTitle) {
        CString title = s_pfnGetAppTitle(pContext ? pContext->m_pCurrentDoc : nullptr);
        SetTitle(title);
        SetWindowText(title);
    }

    // The frame starts with only the HTML pane showing.
    CollapsePanes();
    return TRUE;
}

// Only the HTML pane stays: the outline column and the grid row get no room.
void CMainFrame::CollapsePanes()
{
    m_wndSplitter.SetColumnInfo(0, 0, 0);
    m_wndSplitter2.SetRowInfo(0, 0, 0);
    m_wndSplitter.RecalcLayout();
    m_wndSplitter2.RecalcLayout();
}

CView* CMainFrame::SwitchLayout(int nLayout)
{
    CView* pView = nullptr;
    if (nLayout == ID_LAYOUT_DIRECTORY) {
        CRect rcFrame;
        GetWindowRect(&rcFrame);
        // The directory layout sizes the outline from the frame width, and the grid from the outer
        // row height and its own current height.
        m_wndSplitter.SetColumnInfo(0, OutlineWidthFor(rcFrame.Width()), 0);
        try {
            int cyPanes = 0, cyMin = 0, cyRow0 = 0;
            m_wndSplitter.GetRowInfo(0, cyPanes, cyMin);
            m_wndSplitter2.GetRowInfo(0, cyRow0, cyMin);
            m_wndSplitter2.SetRowInfo(0, GridHeightFor(m_bFirstDirectoryLayout, m_nSavedGridHeight, cyPanes, cyRow0),
                                      0);
        } catch (CException& e) {
            e.ReportError();
        }
        m_bPanesOpen = TRUE;
        pView = m_pQueryView;
        // Grid hints appear only when coming from another layout, and only when the hint hook
        // answers nonzero.
        if (m_nLayout != ID_LAYOUT_DIRECTORY && m_pQueryView && s_pfnGetGridHint && s_pfnGetGridHint() != 0 &&
            s_pfnShowGridHints)
            s_pfnShowGridHints(this);
        m_nLayout = ID_LAYOUT_DIRECTORY;
    } else {
        // Leaving the directory saves the grid height, so GridHeightFor restores it once on
        // return.
        if (m_nLayout == ID_LAYOUT_DIRECTORY) {
            int cyMin = 0;
            m_wndSplitter2.GetRowInfo(0, m_nSavedGridHeight, cyMin);
        }
        pView = m_pMediaView;
        m_wndSplitter.SetColumnInfo(0, 0, 0);
        m_wndSplitter2.SetRowInfo(0, 0, 0);
        m_nLayout = ID_LAYOUT_HOME;
    }
    // The frame lays out first so the splitters resize within its new client area.
    RecalcLayout();
    m_wndSplitter.RecalcLayout();
    m_wndSplitter2.RecalcLayout();
    SetActiveView(pView, TRUE);
    return pView;
}

void CMainFrame::OnToggleView()
{
    // Flips between a hidden outline column and one m_nOutlineWidth wide, tracking the state in
    // m_bPanesOpen.
    if (m_bPanesOpen) {
        m_wndSplitter.SetColumnInfo(0, 0, 0);
        m_wndSplitter.RecalcLayout();
        m_bPanesOpen = FALSE;
    } else {
        m_wndSplitter.SetColumnInfo(0, m_nOutlineWidth, 0);
        m_wndSplitter2.SetRowInfo(0, m_nOutlineWidth, 0);
        m_wndSplitter.RecalcLayout();
        m_wndSplitter2.RecalcLayout();
        m_bPanesOpen = TRUE;
    }
}

void CMainFrame::OnHome()
{
    SwitchLayout(ID_LAYOUT_HOME);
    CollapsePanes();
    m_bPanesOpen = FALSE;
    if (m_pMediaView) m_pMediaView->Navigate2(GetHomePagePath(), 0, nullptr, nullptr, nullptr, 0);
    // Clearing the flag sends Back and Forward to the browser's own history instead of the record
    // history.
    if (m_pNavigateView) m_pNavigateView->m_bDetailsHistory = FALSE;
}

void CMainFrame::OnLetter(UINT nID)
{
    const char letter = LetterForCommand(nID);
    // A command ID with no letter does nothing.
    if (!letter) return;
    CWaitCursor wait;
    SwitchLayout(ID_LAYOUT_DIRECTORY);
    if (!m_pQueryView) return;
    m_pQueryView->ScrollToEntry(CString(letter));
    m_pQueryView->ShowCurrentRowDetails();
}

void CMainFrame::OnUpdateLetter(CCmdUI* pCmdUI) { pCmdUI->Enable(isLetter(pCmdUI->m_nID)); }

void CMainFrame::OnScrollTo()
{
    SwitchLayout(ID_LAYOUT_DIRECTORY);
    // Spoken to through its messages: the bar hands out a plain window object for it.
    CWnd* pCombo = m_wndDialogBar.GetDlgItem(IDC_SCROLL_COMBO);
    if (!pCombo) return;
    CString text;
    pCombo->GetWindowText(text);
    if (text.IsEmpty()) return;
    const LPARAM lText = reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text));
    // Searching from index -1 covers the whole list, so each typed text enters the drop-down only
    // once.
    if (pCombo->SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), lText) == CB_ERR)
        pCombo->SendMessage(CB_ADDSTRING, 0, lText);
    pCombo->SetWindowText("");
    if (!m_pQueryView) return;
    m_pQueryView->ScrollToEntry(ScrollToJumpText(text));
    m_pQueryView->ShowCurrentRowDetails();
}

// ---- Records and details pages ----

long CMainFrame::GetCurrentRecordKey() { return m_pQueryView ? m_pQueryView->GetCurrentRecordKey() : -1; }

// Answers -1, showing nothing, when there is no current record; otherwise shows the record, pushes
// it onto the history, and answers its key.
long CMainFrame::ShowGridRowDetails()
{
    if (m_pQueryView) SetActiveView(m_pQueryView, FALSE);
    const long key = GetCurrentRecordKey();
    if (key == -1) return -1;
    ShowRecordDetails(key, TRUE);
    if (m_pNavigateView) m_pNavigateView->m_bDetailsHistory = TRUE;
    return key;
}

void CMainFrame::ShowRecordDetails(long nKey, BOOL bPush)
{
    m_nCurrentKey = nKey;
    m_lists.SetCurrentRecord(nKey);
    if (m_pMediaView) {
        m_pMediaView->m_lRecordKey = nKey;
        // The page is rebuilt for the new key before it is loaded into the pane.
        m_pMediaView->BuildDetailsPage();
        m_pMediaView->LoadHtmlText();
    }
    SetNotesIndicator(m_wndStatusBar, m_hNotesIcon, RecordHasNotes(nKey));
    // Back and Forward pass FALSE, so moving through the history adds no entries to it.
    if (bPush) HistoryPushRecord(nKey);
    if (m_pNavigateView) m_pNavigateView->m_bDetailsHistory = TRUE;
}

void CMainFrame::ForgetRecordDetails()
{
    m_nCurrentKey = -1;
    m_lists.SetCurrentRecord(0);
    // Only a details page is blanked; any other page in the HTML pane stays.
    if (m_pMediaView && m_pMediaView->IsDetailsPageShown()) {
        m_pMediaView->m_lRecordKey = 0;
        m_pMediaView->m_strPageText.Empty();
        m_pMediaView->LoadHtmlText();
        m_pMediaView->m_bDetailsPageShown = FALSE;
    }
    SetNotesIndicator(m_wndStatusBar, m_hNotesIcon, FALSE);
}

BOOL CMainFrame::RecordHasNotes(long nKey) { return ::RecordHasNotes(GetCustomPath(), nKey); }

// Passes the key as decimal text; answers -1 without a grid view.
long CMainFrame::GoToRecordRow(long nKey)
{
    CString key;
    key.Format("%ld", nKey);
    return m_pQueryView ? m_pQueryView->GoToRecordKey(key) : -1;
}

void CMainFrame::RunSearch(BOOL bFirst)
{
    SwitchLayout(ID_LAYOUT_DIRECTORY);
    auto* doc = dynamic_cast<CViewerDoc*>(GetActiveDocument());
    if (!m_pQueryView || !doc) return;
    CSearchDirectoryDlg dlg(this);
    try {
        // The directory behind the dialog stands in its default order, as after Show All.
        if (m_pQueryView->IsSettingsPending()) {
            CString sort;
            doc->GetDefaultSort(sort);
            m_pQueryView->RunQuery(ShowAllQuery(sort));
        }
        ShowGridRowDetails();
        doc->GetDefaultSort(dlg.m_strSort);
    } catch (const CViewerAbort&) {
        return;  // the directory cannot be read; the user has been told
    }
    dlg.m_pCipher = doc->GetCipher();
    dlg.m_pDatabase = &doc->m_database;
    dlg.m_strCaption = bFirst ? "Search Directory" : "Continue Search Directory";
    // Cancel leaves the grid untouched; the repaint clears the dialog's area before the query
    // runs.
    if (dlg.DoSearchModal(bFirst) == IDCANCEL) return;
    UpdateWindow();
    CWaitCursor wait;
    if (dlg.m_strWhere.IsEmpty()) return;
    // The query is kept in the document as well as run.
    doc->m_strQuery = dlg.m_strSelect + dlg.m_strFrom + dlg.m_strWhere;
    m_pQueryView->RunQuery(doc->m_strQuery);
    m_pQueryView->RefreshGrid();
    m_pQueryView->ShowCurrentRowDetails();
}

void CMainFrame::OnSearch() { RunSearch(TRUE); }
void CMainFrame::OnContinueSearch() { RunSearch(FALSE); }

void CMainFrame::OnShowAll()
{
    CWaitCursor wait;
    try {
        CString sort;
        // The sort is read before the layout switch; without a document it stays empty.
        if (auto* doc = dynamic_cast<CViewerDoc*>(GetActiveDocument())) doc->GetDefaultSort(sort);
        SwitchLayout(ID_LAYOUT_DIRECTORY);
        if (m_pQueryView) m_pQueryView->RunQuery(ShowAllQuery(sort));
        ShowSelectedRowDetails();
    } catch (const CViewerAbort&) {
        // the user gave up on the database: end quietly
    }
}

void CMainFrame::OnSaveList()
{
    SwitchLayout(ID_LAYOUT_DIRECTORY);
    if (m_pNavigateView) m_pNavigateView->m_bDetailsHistory = TRUE;
    auto* doc = dynamic_cast<CViewerDoc*>(GetActiveDocument());
    const CString sql = doc && doc->m_recordset.IsOpen() ? doc->m_recordset.GetSQL() : CString();
    // An unopened recordset and the blank query both mean there is nothing to save.
    if (sql.IsEmpty() || sql == kBlankQuery) {
        AfxMessageBox("Cannot save this directory list since there are no records found");
        return;
    }
    if (!m_pNavigateView) return;
    CString name;
    if (!m_pNavigateView->PromptForName("Enter a name for the current directory list",
                                        "Please enter a name for the current contents of the directory pane.", name,
                                        ""))
        return;
    CString key = name;
    // The typed name stays as the caption; a unique form of it becomes the outline key, and the
    // list's SQL is stored with the item.
    m_pNavigateView->MakeUniqueKey(key);
    m_pNavigateView->AddOutlineItem(key, "Views", name, 18, 18, sql, "Query");
}

void CMainFrame::OnShowDetails()
{
    if (m_pQueryView) SetActiveView(m_pQueryView, FALSE);
    const long key = GetCurrentRecordKey();
    if (key == -1) return;  // no current record: nothing to show, nothing to push
    ShowRecordDetails(key, TRUE);
    OpenDetailsPopup(key);
}

void CMainFrame::OnNormalView()
{
    CRect rcFrame;
    GetWindowRect(&rcFrame);
    // A frame 1024 wide and a pane area 700 high give an outline 227 wide and a grid 350 high.
    m_wndSplitter.SetColumnInfo(0, OutlineWidthFor(rcFrame.Width()), 0);
    m_wndSplitter.RecalcLayout();
    int cyRow = 0, cyMin = 0;
    m_wndSplitter.GetRowInfo(0, cyRow, cyMin);
    m_wndSplitter2.SetRowInfo(0, cyRow / 2, 0);
    m_wndSplitter2.RecalcLayout();
    ShowGridRowDetails();
}

void CMainFrame::OnGoBack()
{
    // In record mode the directory history is used, and an empty step shows nothing; otherwise the
    // browser moves through its own pages.
    if (m_pNavigateView && m_pNavigateView->m_bDetailsHistory) {
        if (CHistoryEntry* entry = HistoryBack()) ShowRecordDetails(entry->m_lKey, FALSE);
    } else if (m_pMediaView) {
        m_pMediaView->GoBack();
    }
}

void CMainFrame::OnGoForward()
{
    if (m_pNavigateView && m_pNavigateView->m_bDetailsHistory) {
        if (CHistoryEntry* entry = HistoryForward()) ShowRecordDetails(entry->m_lKey, FALSE);
    } else if (m_pMediaView) {
        m_pMediaView->GoForward();
    }
}

// The typed-text jump of the directory view and a click on the row it lands on.
void CMainFrame::JumpToEntry(const CString& strText)
{
    if (!m_pQueryView) return;
    m_pQueryView->ScrollToEntry(strText);
    m_pQueryView->ShowCurrentRowDetails();
}

void CMainFrame::OnPrintPage()
{
    if (m_pMediaView) m_pMediaView->PrintWithPrompt();
}

void CMainFrame::OnPrintPreview()
{
    if (m_pMediaView) m_pMediaView->PrintPreview();
}

// A note that cannot be stored keeps its window, and the pop-up that owns it: its end would take
// the window with it.
void CMainFrame::OnCloseAll()
{
    StoreNotesWindows();
    // The windows are copied out first, because removing one from the list changes the list being
    // walked.
    std::vector<CWnd*> popups;
    for (const auto& e : m_lists.GetList(FALSE)) popups.push_back(e->m_pWnd);
    for (CWnd* pPopup : popups) {
        // Each window is checked again, so one that has already left the list is skipped.
        if (!m_lists.IsListed(pPopup, FALSE) || OwnsNotesWindow(pPopup)) continue;
        m_lists.RemoveFromWindowList(pPopup, FALSE);
        if (::IsWindow(pPopup->GetSafeHwnd())) pPopup->DestroyWindow();
    }
}
void CMainFrame::OnCascade() { m_lists.CascadeAll(); }

void CMainFrame::OnCopyright() { OpenCopyrightText(m_hWnd, GetDataPath()); }
void CMainFrame::OnHelpTopics() { StartHelpViewer(GetDataPath()); }

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CFrameWnd::OnSetFocus(pOldWnd);
    // The HTML pane is enabled again only when the window lists report that focus returned to the
    // frame.
    if (m_lists.OnFrameSetFocus() && m_pMediaView) m_pMediaView->EnableWindow(TRUE);
}

// Stores the open notes first: one that cannot be stored keeps the frame open. Then stores which
// outline items are expanded; a custom database that cannot take that is reported once and the
// frame closes all the same.
void CMainFrame::OnClose()
{
    if (!StoreNotesWindows()) return;
    if (m_pNavigateView) {
        if (CTreeCtrl* tree = m_pNavigateView->GetOutlineTree()) {
            CTreeCtrlVisibleOutline outline(*tree);
            StoreOutlineState(GetCustomPath(), outline);
        }
    }
    // The layout kept at exit is the whole directory's, in the widths the user left.
    if (m_pQueryView && m_pQueryView->GetViewerDoc() && !m_pQueryView->IsSettingsPending()) {
        const CDaoRecordset* pSet = m_pQueryView->GetRecordset();
        const BOOL bBlank = !pSet || !pSet->IsOpen() || pSet->GetSQL() == kBlankQuery;
        // The argument is TRUE unless the grid has no open recordset or shows the blank query.
        m_pQueryView->RequeryAllEntries(!bBlank);
    }
    CFrameWnd::OnClose();
}

// A double click on the notes pane is its command, while the command is enabled.
void CMainFrame::OnStatusBarDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pMouse = reinterpret_cast<const NMMOUSE*>(pNotify);
    // Status pane 3 is the fourth pane, the one given the notes indicator in OnCreate.
    const DWORD_PTR kNotesPane = 3;
    if (pMouse->dwItemSpec == kNotesPane && IsFrameCommandEnabled(ID_NOTES_PANE, CommandState()))
        SendMessage(WM_COMMAND, ID_NOTES_PANE);
}

void CMainFrame::OnUpdateByState(CCmdUI* pCmdUI)
{
    // Every listed command is decided from one snapshot of the frame's state.
    pCmdUI->Enable(IsFrameCommandEnabled(pCmdUI->m_nID, CommandState()));
}

// Gathers, into one value, the mode, both histories, the page shown and whether the custom
// database is damaged.
FrameCommandState CMainFrame::CommandState()
{
    FrameCommandState state;
    state.recordMode = m_pNavigateView && m_pNavigateView->m_bDetailsHistory;
    state.browserCanGoBack = m_bBrowserCanGoBack;
    state.browserCanGoForward = m_bBrowserCanGoForward;
    state.historyCanGoBack = HistoryCanGoBack();
    state.historyCanGoForward = HistoryCanGoForward();
    state.detailsPageShown = m_pMediaView && m_pMediaView->IsDetailsPageShown();
    state.customDamaged = PvIsDatabaseDamaged(GetCustomPath());
    return state;
}

// Show Details Page stays out of the View menu; F2 and the pages' links still reach it.
void CMainFrame::OnUpdateShowDetails(CCmdUI* pCmdUI)
{
    if (pCmdUI->m_pMenu) pCmdUI->m_pMenu->DeleteMenu(ID_SHOW_DETAILS, MF_BYCOMMAND);
}

void CMainFrame::OnUpdateCloseAll(CCmdUI* pCmdUI) { pCmdUI->Enable(m_lists.CanCloseAll()); }
void CMainFrame::OnUpdateCascade(CCmdUI* pCmdUI) { pCmdUI->Enable(m_lists.CanCascade()); }

void CMainFrame::RecalcLayout(BOOL bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
    // Runs after every frame layout, so the letter buttons follow the bar's width.
    FitLetterBar();
}

void CMainFrame::FitLetterBar()
{
    if (!m_wndDialogBar.m_hWnd) return;
    CWnd* letters[26];
    for (int i = 0; i < 26; ++i) {
        letters[i] = m_wndDialogBar.GetDlgItem(int(g_nLetterCommandIds[i]));
        if (!letters[i]) return;
    }
    // The letters' design rectangles, in bar coordinates, are captured once, on the first layout
    // that finds every button.
    if (m_rcLetters[0].IsRectEmpty()) {
        for (int i = 0; i < 26; ++i) {
            letters[i]->GetWindowRect(&m_rcLetters[i]);
            m_wndDialogBar.ScreenToClient(&m_rcLetters[i]);
        }
    }
    const int kMargin = 4;     // air after Z
    const int kMinPitch = 12;  // below this a letter no longer fits its button
    CRect rcBar;
    m_wndDialogBar.GetClientRect(&rcBar);
    const CRect& a = m_rcLetters[0];
    const int pitch = m_rcLetters[1].left - a.left;
    const int gap = pitch - a.Width();
    int fit = pitch;
    // A.left 10, pitch 20 and width 18 give a gap of 2. With a bar 400 wide, Z ends at 528, past
    // 396, so fit = (400 - 4 - 10) / 26 = 14 and each button becomes 12 wide. The pitch never
    // drops below 12.
    if (m_rcLetters[25].right + kMargin > rcBar.right) fit = std::max(kMinPitch, (rcBar.right - kMargin - a.left) / 26);
    for (int i = 0; i < 26; ++i) {
        CRect want(a.left + i * fit, a.top, a.left + i * fit + fit - gap, a.bottom);
        CRect now;
        letters[i]->GetWindowRect(&now);
        m_wndDialogBar.ScreenToClient(&now);
        // Buttons are moved only when their place differs, to avoid needless repaints.
        if (now != want) letters[i]->MoveWindow(&want);
    }
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    if (!m_bActivated) {
        m_bActivated = TRUE;
        // The first activation always maximizes, whatever show command was asked for.
        nCmdShow = SW_SHOWMAXIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
}

BOOL CMainFrame::OnNcActivate(BOOL bActive)
{
    // While the grid pop-up is active the frame's caption stays drawn as active, so the frame does
    // not look deactivated.
    if (s_pfnGridPopupActive && s_pfnGridPopupActive()) {
        CFrameWnd::OnNcActivate(TRUE);
        return TRUE;
    }
    return CFrameWnd::OnNcActivate(bActive);
}

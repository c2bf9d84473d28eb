// The HTML pane: home, media and details pages, the program's link schemes, printing.

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's
#include "app/MediaView.h"

#include "app/Config.h"
#include "app/HtmlLoad.h"
#include "app/HtmlPageDlg.h"
#include "app/PaneViews.h"
#include "app/ViewerDoc.h"
#include "platform/dao/dao.h"
#include "resources/frame_ids.h"

#include <cstdio>

// Drives the main frame's HTML pane. On first update it shows the home page, opens the directory
// database if the document has not, starts COM and hands the document's database and cipher to the
// page builder. BuildDetailsPage later uses that builder to make a details page, which
// LoadHtmlText puts into the browser. Every navigation passes OnBeforeNavigate2, which clears the
// shown-page flag and cancels or redirects the program's own link schemes. Browser state flows
// back to the main frame: whether back and forward are available, and the footnote on the status
// bar once a page finishes loading during a details history.
IMPLEMENT_DYNCREATE(CMediaView, CHtmlView)

BEGIN_MESSAGE_MAP(CMediaView, CHtmlView)
    ON_COMMAND_RANGE(ID_KEY_DOWN, ID_KEY_HOME, OnDirectoryKey)
    ON_COMMAND(ID_PRINT_DETAILS, OnPrintDetails)
    ON_COMMAND(ID_KEY_COPY, OnCopy)
    ON_WM_SETFOCUS()
    ON_WM_RBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
const char kPreviewNeedsNewerBrowser[] =
    "Internet Explorer version 5.5 is required to Print Preview!\n"
    "Please download and install Internet Explorer 5.5 from Microsoft's web site to use this feature.";
}  // namespace

// Example: a version text starting "6.0" reads 6.0 and allows preview; one starting "5.01" reads
// 5.01, and PrintPreview shows its message instead.
BOOL BrowserCanPrintPreview(const CString& strVersion) { return BrowserVersionNumber(strVersion) >= 5.5; }

void PassMouseMessageToDefault(CWnd* pWnd)
{
    if (pWnd) pWnd->Default();
}

CMediaView::CMediaView() = default;
CMediaView::~CMediaView() = default;

CMainFrame* CMediaView::GetMainFrame() const { return dynamic_cast<CMainFrame*>(GetParentFrame()); }

BOOL CMediaView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPCHILDREN;
    return CHtmlView::PreCreateWindow(cs);
}

// No context menu and no tabbing through the page's links.
BOOL CMediaView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONDBLCLK) return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) return TRUE;
    return CHtmlView::PreTranslateMessage(pMsg);
}

void CMediaView::OnInitialUpdate()
{
    CMainFrame* frame = GetMainFrame();
    // Clearing the outline's details flag keeps OnDocumentComplete from writing the footnote when
    // the home page finishes loading.
    if (frame && frame->m_pNavigateView) frame->m_pNavigateView->m_bDetailsHistory = FALSE;
    Navigate2(GetHomePagePath(), 0, nullptr, nullptr, nullptr, 0);

    auto* doc = dynamic_cast<CViewerDoc*>(GetDocument());
    // After a Cancel at start-up the program is ending: no second database prompt.
    if (doc && !doc->m_recordset.IsOpen() && !PvStartupAbandoned()) {
        // Opens the grid's recordset on table Data with the document's default sort. Database
        // errors and a user abort are swallowed here, and the recordset is left closed.
        try {
            doc->OpenDirectoryDatabase();
            CString sort;
            doc->GetDefaultSort(sort);
            doc->m_recordset.m_strSort = sort;
            doc->m_recordset.Open(AFX_DAO_USE_DEFAULT_TYPE, "SELECT * FROM Data");
        } catch (CDaoException&) {
            // the directory view reports database trouble when it runs its first query
        } catch (const CViewerAbort&) {}
    }

    // COM is started once per view. Only a successful start sets the flag that OnDestroy pairs
    // with CoUninitialize; a failure is shown as the code in eight hex digits.
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
        AfxMessageBox(CString("CoInitialize Failed: ") + code);
    } else {
        m_bComInitialized = TRUE;
    }

    // Without a document both pointers stay null, and the builder is given them that way.
    if (doc) {
        m_pDatabase = &doc->m_database;
        m_pCipher = doc->GetCipher();
    }
    m_builder.SetInputs(GetDataPath(), GetMediaPath(), m_pDatabase, m_pCipher);
}

void CMediaView::BuildDetailsPage()
{
    // The page comes from the builder set up in OnInitialUpdate, so this runs after that call and
    // after m_lRecordKey has been written.
    m_strPageText = m_builder.GetHtml(m_strSchoolCode, m_lRecordKey, "CD-ROM", m_strPageTitle);
    m_bDetailsPageShown = TRUE;
}

BOOL CMediaView::LoadHtmlText()
{
    // GetHtmlDocument hands out a counted reference, which is released here whether or not the
    // load worked.
    LPDISPATCH document = GetHtmlDocument();
    const BOOL loaded = LoadHtmlIntoDocument(document, m_strPageText);
    if (document) document->Release();
    return loaded;
}

void CMediaView::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                                   LPCTSTR lpszHeaders, BOOL* pbCancel)
{
    // Any navigation, including the redirects below, ends the shown state of a built details page.
    m_bDetailsPageShown = FALSE;
    CString url(lpszURL ? lpszURL : "");
    BOOL cancel = pbCancel ? *pbCancel : FALSE;
    // The last nine characters are upper-cased, so about:blank in any case ends in OUT:BLANK and
    // is cancelled.
    CString ending = url.Right(9);
    ending.MakeUpper();
    if (ending == "OUT:BLANK") {
        cancel = TRUE;
    } else if (url.Left(6) == "ext://") {
        url.TrimRight('/');
        ShowLinkDialog(GetMediaPath() + "external\\e_" + url.Mid(6) + ".htm");
        cancel = TRUE;
    } else if (url.Left(6) == "fjc://") {
        cancel = TRUE;
        JumpToEntry(url.Mid(6));
    } else if (const CString resolved = ResolvePageLink(url); !cancel && resolved != url) {
        // A relative link of a page built in memory names a file below the data folder, not
        // below the folder the program was started from.
        cancel = TRUE;
        // This navigation is cancelled and a new one to the resolved address takes its place. The
        // redirect is skipped when the caller had already cancelled.
        Navigate2(resolved, 0, nullptr, nullptr, nullptr, 0);
    }
    // The base class sees the cancel value decided here, and the caller gets it back only through
    // a non-null pointer.
    CHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, &cancel);
    if (pbCancel) *pbCancel = cancel;
}

void CMediaView::ShowLinkDialog(const CString& strAddress)
{
    CHtmlPageDlg dlg(this);
    dlg.m_strAddress = strAddress;
    dlg.DoModal();
}

void CMediaView::JumpToEntry(CString strText)
{
    // Example: "Smith%20Ann/" becomes "Smith Ann". Showing all entries first lets the directory
    // search the whole list.
    strText.Replace("%20", " ");
    strText.TrimRight('/');
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    frame->ShowAllEntries();
    frame->JumpToEntry(strText);
}

// Repaints the pane's background at once, before the page's first paint.
void CMediaView::OnNavigateComplete2(LPCTSTR strURL)
{
    if (CDC* dc = GetDC()) {
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->GetSafeHdc()));
        ReleaseDC(dc);
    }
    CHtmlView::OnNavigateComplete2(strURL);
}

void CMediaView::OnCommandStateChange(long nCommand, BOOL bEnable)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    // Only the forward and back states are kept; other commands are ignored.
    if (nCommand == CSC_NAVIGATEFORWARD)
        frame->m_bBrowserCanGoForward = bEnable;
    else if (nCommand == CSC_NAVIGATEBACK)
        frame->m_bBrowserCanGoBack = bEnable;
}

void CMediaView::OnDocumentComplete(LPCTSTR lpszURL)
{
    CMainFrame* frame = GetMainFrame();
    // The footnote is shown only while the outline marks a details history and the document
    // reports a footnote.
    if (frame && frame->m_pNavigateView && frame->m_pNavigateView->m_bDetailsHistory) {
        if (auto* doc = dynamic_cast<CViewerDoc*>(GetDocument()); doc && doc->GetFootnote())
            frame->m_wndStatusBar.SetPaneText(frame->m_wndStatusBar.CommandToIndex(CMainFrame::kMessagePaneID),
                                              doc->m_strFootnote);
    }
    CHtmlView::OnDocumentComplete(lpszURL);
}

void CMediaView::PrintWithPrompt() { ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER); }
void CMediaView::PrintWithoutPrompt() { ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER); }

void CMediaView::PrintPreview()
{
    if (!BrowserCanPrintPreview(GetIEVersion())) {
        AfxMessageBox(kPreviewNeedsNewerBrowser);
        return;
    }
    ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT);
}

void CMediaView::OnPrintDetails() { PrintWithoutPrompt(); }

// The directory view's Up, Down, Home and End, for the accelerators pressed in this pane.
void CMediaView::OnDirectoryKey(UINT nID)
{
    CMainFrame* frame = GetMainFrame();
    // The same command id is sent on to the directory grid, so the grid's own Up, Down, Home and
    // End handlers run.
    if (frame && frame->m_pQueryView) frame->m_pQueryView->SendMessage(WM_COMMAND, nID);
}

// The press goes to the default window procedure instead of the base view's handler.
void CMediaView::OnRButtonDown(UINT, CPoint) { PassMouseMessageToDefault(this); }

void CMediaView::OnDestroy()
{
    // COM is released after the browser is torn down, and only once.
    CHtmlView::OnDestroy();
    if (m_bComInitialized) {
        m_bComInitialized = FALSE;
        CoUninitialize();
    }
}

// CWinApp: the application object, its message loop with idle time, the command line and the
// document templates.

#include "platform/ui/winapp.h"

#include "platform/sys/appprofile.h"
#include "platform/sys/globalmem.h"

#include "platform/base/exceptions.h"
#include "platform/base/stringtable.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"

#include <cstring>
#include <unistd.h>

namespace {
// g_pApp holds the single application object. The constructor sets it, and the destructor clears
// it only if it still points at that object.
CWinApp* g_pApp = nullptr;

BOOL appPreTranslate(MSG* pMsg)
{
    CWinApp* app = AfxGetApp();
    // Without an application object, messages are still pre-translated through the window tree,
    // starting from no main window.
    return app ? app->PreTranslateMessage(pMsg) : CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

int reportException(LPCTSTR text, UINT type) { return AfxMessageBox(text, type); }

std::string exeName()
{
    // The buffer is zeroed and one byte longer than the read limit, and readlink does not add a
    // terminator, so only the returned length n is used. On failure the name is "app"; for
    // /usr/bin/tool it is "tool".
    char path[MAX_PATH + 1] = {};
    ssize_t n = readlink("/proc/self/exe", path, MAX_PATH);
    if (n <= 0) return "app";
    std::string s(path, size_t(n));
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}
}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    if (!app) return "";
    // The name is cached only once the string table yields a non-empty title.
    if (!app->m_pszAppName) {
        // The name comes from the string table, which start-up may fill only in InitInstance:
        // keep asking until it is there, and never keep the executable's name in its place.
        CString s;
        if (!AfxLoadStringResource(AFX_IDS_APP_TITLE, s) || s.IsEmpty()) {
            // The static fallback is computed once, so the pointer it returns stays valid for the
            // rest of the process.
            static const std::string fallback = exeName();
            return fallback.c_str();
        }
        // The name is kept in the application's own string, so m_pszAppName stays valid while the
        // object lives.
        app->m_strAppNameStore = s.GetString();
        app->m_pszAppName = app->m_strAppNameStore.c_str();
    }
    return app->m_pszAppName;
}

// ---- CCommandLineInfo ----
void CCommandLineInfo::ParseParam(LPCTSTR p, BOOL bFlag, BOOL)
{
    if (!p) return;
    // A recognised flag sets the command or mode and turns the splash off; an unknown flag is
    // ignored and leaves everything as it was.
    if (bFlag) {
        CString f(p);
        if (f.CompareNoCase("pt") == 0)
            m_nShellCommand = FilePrintTo;
        else if (f.CompareNoCase("p") == 0)
            m_nShellCommand = FilePrint;
        else if (f.CompareNoCase("dde") == 0)
            m_nShellCommand = FileDDE;
        else if (f.CompareNoCase("Unregister") == 0 || f.CompareNoCase("Unregserver") == 0)
            m_nShellCommand = AppUnregister;
        else if (f.CompareNoCase("Embedding") == 0)
            m_bRunEmbedded = TRUE;
        else if (f.CompareNoCase("Automation") == 0)
            m_bRunAutomated = TRUE;
        else
            return;
        // A program started for printing, DDE or by another program shows no splash window.
        m_bShowSplash = FALSE;
        return;
    }
    // The first plain argument is the file name, and it turns FileNew into FileOpen while a print
    // command stays as it is. For "/pt doc.txt P D X" the file is doc.txt, followed by printer P,
    // driver D and port X; any further plain arguments are ignored.
    if (m_strFileName.IsEmpty() &&
        (m_nShellCommand == FileNew || m_nShellCommand == FilePrint || m_nShellCommand == FilePrintTo)) {
        m_strFileName = p;
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = p;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = p;
        else if (m_strPortName.IsEmpty())
            m_strPortName = p;
    }
}

// ---- CWinApp ----
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // The name is copied into a string the object owns, so the caller's buffer need not outlive
    // it.
    if (lpszAppName) {
        m_strAppNameStore = lpszAppName;
        m_pszAppName = m_strAppNameStore.c_str();
    }
    // Constructing the application registers it globally and installs the pre-translate hook, the
    // exception reporter, the message box and its caption source; AfxWinMain sets the hook,
    // reporter and caption source again.
    g_pApp = this;
    PvSetPreTranslateHook(&appPreTranslate);
    AfxSetExceptionReporter(&reportException);
    PvInstallUiMessageBox();
    PvSetMessageBoxCaptionSource(&AfxGetAppName);
}

CWinApp::~CWinApp()
{
    // The templates are released before the printer blocks and before g_pApp is cleared.
    m_templates.clear();
    // The printer setup blocks that OnFilePrintSetup kept belong to the application and are freed
    // here.
    if (m_hDevMode) GlobalFree(m_hDevMode);
    if (m_hDevNames) GlobalFree(m_hDevNames);
    if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::PvSetArgs(int argc, const char* const* argv)
{
    m_args.clear();
    // A null argv entry becomes an empty string, so the indexes still match argc.
    for (int i = 0; i < argc && argv; ++i) m_args.emplace_back(argv[i] ? argv[i] : "");
    m_strCmdLineStore.clear();
    // The command line is the arguments from index 1 joined by single spaces: {"app", "a b", "-p"}
    // gives "a b -p", and the quoting is lost.
    for (size_t i = 1; i < m_args.size(); ++i) {
        if (i > 1) m_strCmdLineStore += ' ';
        m_strCmdLineStore += m_args[i];
    }
    // m_lpCmdLine points into m_strCmdLineStore and stays valid until PvSetArgs runs again.
    m_lpCmdLine = m_strCmdLineStore.data();
    m_strExeNameStore = exeName();
    // An executable name that was already set is kept.
    if (!m_pszExeName) m_pszExeName = m_strExeNameStore.c_str();
}

int CWinApp::ExitInstance() { return 0; }

void CWinApp::CloseWindowsAtQuit()
{
    // A quit that finds the main window open (its close was refused, or the desktop is going)
    // ends the documents and windows as the session's end does: nothing is left to the exit.
    if (!m_pMainWnd || !::IsWindow(m_pMainWnd->m_hWnd)) return;
    // The handle is saved because CloseAllDocuments may destroy the main window. The window is
    // destroyed below only if the same handle is still alive and still belongs to m_pMainWnd.
    const HWND h = m_pMainWnd->m_hWnd;
    CloseAllDocuments(TRUE);
    if (::IsWindow(h) && m_pMainWnd && m_pMainWnd->m_hWnd == h) m_pMainWnd->DestroyWindow();
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg)
{
    // Mouse moves that do not move and the blink timer of the caret would keep the idle loop busy.
    static POINT last{-1, -1};
    // A mouse move to the same point as the last one does not restart idle processing; a move to a
    // new point does. last is shared by all calls.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (pMsg->pt.x == last.x && pMsg->pt.y == last.y) return FALSE;
        last = pMsg->pt;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinApp::PumpMessage()
{
    MSG m;
    // GetMessage returns 0 for WM_QUIT, and FALSE then makes Run leave its loop.
    if (!::GetMessage(&m, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
    return TRUE;
}

int CWinApp::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    MSG m;
    for (;;) {
        // While no message is waiting, OnIdle is called with a rising count until it returns
        // FALSE; GetMessage then blocks. With the base OnIdle, count 0 updates the UI and returns
        // TRUE, and count 1 returns FALSE.
        while (bIdle && !::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(lIdleCount++)) bIdle = FALSE;
        do {
            if (!PumpMessage()) {
                // On quit, windows that are still open are closed before ExitInstance supplies the
                // exit code.
                CloseWindowsAtQuit();
                return ExitInstance();
            }
            // A message that counts as activity starts a new idle period at count 0 once the queue
            // is empty.
            if (IsIdleMessage(&m)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Only count 0 updates the command UI, once per idle period.
    if (lCount <= 0) {
        CWnd* main = m_pMainWnd;
        if (main && main->m_hWnd && main->IsWindowVisible() && !main->IsIconic()) {
            // A frame updates its own command UI; any other main window sends WM_IDLEUPDATECMDUI
            // to all its descendants.
            if (main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                static_cast<CFrameWnd*>(main)->OnIdleUpdateCmdUI();
            else
                main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
    }
    return lCount < 1;
}

namespace {

// Whether the control a key was typed in uses it for its own text: the frame's accelerators give
// the arrows, Home, End, the page keys and Ctrl+C to the directory, which would take them away
// from an edit in a notes window and move the grid instead (and its next keys with it).
bool KeyClaimedByControl(const MSG& m)
{
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP) return false;
    switch (m.wParam) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: break;
    case 'C':
    case VK_INSERT:
        // 'C' and Insert matter only while Ctrl is held; the high bit of GetKeyState means the key
        // is down.
        if (!(::GetKeyState(VK_CONTROL) & 0x8000)) return false;
        break;
    default: return false;
    }
    MSG copy = m;
    // The control is asked through WM_GETDLGCODE with a copy of the message, so the control cannot
    // alter the original.
    const auto code = UINT(::SendMessage(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&copy)));
    // DLGC_WANTALLKEYS claims every key in the list. Ctrl+C and Ctrl+Insert are claimed by
    // controls with a text selection (DLGC_HASSETSEL), and the navigation keys by controls that
    // want arrows.
    if (code & DLGC_WANTALLKEYS) return true;
    if (m.wParam == 'C' || m.wParam == VK_INSERT) return (code & DLGC_HASSETSEL) != 0;
    return (code & DLGC_WANTARROWS) != 0;
}

}  // namespace

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg) return FALSE;
    CWnd* main = m_pMainWnd;
    // The usual walk runs first, from the window the message is for up to the main window; if
    // anything handles the message, it is done.
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
    // Keys typed in another top-level window (a modeless dialog) still reach the frame's
    // accelerators, unless a modal box has disabled the frame.
    if (main && main->m_hWnd && ::IsWindowEnabled(main->m_hWnd) && pMsg->hwnd && ::IsWindow(pMsg->hwnd)) {
        HWND top = pMsg->hwnd;
        while (top && (::GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
        // A key for another top-level window goes to the main window's pre-translation, which
        // holds its accelerators, unless the control claims the key.
        if (top != main->m_hWnd) return !KeyClaimedByControl(*pMsg) && main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

void CWinApp::DoWaitCursor(int nCode)
{
    // A positive code begins the wait cursor, a negative code ends it, and zero restores it.
    if (nCode > 0)
        BeginWaitCursor();
    else if (nCode < 0)
        EndWaitCursor();
    else
        RestoreWaitCursor();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    size_t n = m_args.size();
    for (size_t i = 1; i < n; ++i) {
        const char* p = m_args[i].c_str();
        // A leading '-' or '/' followed by at least one more character marks a flag, and the
        // prefix is stripped: "-p" becomes flag "p", while "-" alone is a plain parameter. The
        // last argument is flagged as such.
        BOOL flag = (p[0] == '-' || p[0] == '/') && p[1] != 0;
        if (flag) ++p;
        info.ParseParam(p, flag, i + 1 == n);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    // FileNew succeeds only if a main window exists afterwards.
    case CCommandLineInfo::FileNew: OnFileNew(); return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        if (!OpenDocumentFile(info.m_strFileName)) return FALSE;
        // Printing goes through the direct command, so no dialog is shown. Returning FALSE tells
        // the caller to stop the program.
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;  // printing from the command line ends the program
    }
    case CCommandLineInfo::AppUnregister: return FALSE;
    // Any other command, DDE included, lets start-up go on.
    default: return TRUE;
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate) m_templates.emplace_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // A POSITION encodes a 1-based template index, and null means there is none left.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    size_t i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    // With two templates, position 1 returns the first and moves to 2, and position 2 returns the
    // second and moves to null.
    pos = i < m_templates.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 1)) : nullptr;
    return m_templates[i - 1].get();
}

void CWinApp::LoadStdProfileSettings(UINT) {}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_strRegistryKeyStore = key ? key : "";
    m_pszRegistryKey = m_strRegistryKeyStore.c_str();
}

HCURSOR CWinApp::LoadCursor(UINT nID) const { return ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(nID)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
HICON CWinApp::LoadIcon(UINT nID) const { return ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(nID)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const { return ::LoadIcon(nullptr, name); }

BOOL CWinApp::SaveAllModified()
{
    for (auto& t : m_templates)
        if (!t->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (auto& t : m_templates) t->CloseAllDocuments(bEndSession);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path)
{
    // Only the first template is used, both for opening a file and for OnFileNew.
    if (m_templates.empty()) return nullptr;
    return m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::OnFileNew()
{
    if (m_templates.empty()) return;
    m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    pd.m_pd.hDevNames = m_hDevNames;
    pd.m_pd.hDevMode = m_hDevMode;
    // The application's blocks are handed to the dialog and its own fields are cleared, so each
    // block has a single holder at any time.
    m_hDevNames = m_hDevMode = nullptr;
    pd.DoModal();
    // The dialog's blocks (new ones on OK, ours again on Cancel) are the application's now.
    m_hDevNames = pd.m_pd.hDevNames;
    m_hDevMode = pd.m_pd.hDevMode;
    // The dialog's fields are cleared so that it no longer refers to the blocks the application
    // now holds.
    pd.m_pd.hDevNames = pd.m_pd.hDevMode = nullptr;
}

namespace {
// The application's profile as its names and registry key stand now.
PvAppProfile ProfileOf(const CWinApp& app)
{
    // The profile is built fresh on every call, so a change to the registry key or the names takes
    // effect on the next read or write.
    PvAppProfile p;
    p.SetRegistryKey(app.m_pszRegistryKey);
    p.SetApplicationName(app.m_pszAppName ? app.m_pszAppName : AfxGetAppName());
    std::string file = app.m_pszProfileName ? app.m_pszProfileName : "";
    // Without a profile name, the file is the executable name, else the application name, else
    // "app", followed by ".ini": "tool" gives "tool.ini".
    if (file.empty())
        file =
            std::string(app.m_pszExeName ? app.m_pszExeName : (app.m_pszAppName ? app.m_pszAppName : "app")) + ".ini";
    p.SetProfileFile(file.c_str());
    return p;
}
}  // namespace

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def)
{
    return CString(ProfileOf(*this).GetProfileString(section, entry, def).c_str());
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def)
{
    return ProfileOf(*this).GetProfileInt(section, entry, def);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    return ProfileOf(*this).WriteProfileString(section, entry, value);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    return ProfileOf(*this).WriteProfileInt(section, entry, value);
}

CString CWinApp::PvProfileFile() const { return CString(ProfileOf(*this).ProfileFile().c_str()); }

HKEY CWinApp::GetAppRegistryKey() { return ProfileOf(*this).GetAppRegistryKey(); }

HKEY CWinApp::GetSectionKey(LPCTSTR section) { return ProfileOf(*this).GetSectionKey(section); }

// ---- Entry ----
int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    // The arguments are stored before InitApplication and InitInstance, so ParseCommandLine can
    // see them there.
    app->PvSetArgs(argc, argv);
    PvSetMessageBoxCaptionSource(&AfxGetAppName);
    PvSetPreTranslateHook(&appPreTranslate);
    AfxSetExceptionReporter(&reportException);
    int code = 0;
    // If either init step fails, the main window is destroyed if one was made, ExitInstance
    // supplies the return code, and Run is never entered.
    if (!app->InitApplication() || !app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
        return code;
    }
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
        // The main window's handle is registered with the platform layer before the message loop
        // starts.
        PvSetMainWindow(app->m_pMainWnd->m_hWnd);
        // Asked to end while starting (a box of the start-up took the request as its answer):
        // the window now made closes as the desktop's close would, storing what it stores.
        if (PvTerminateRequested()) PvRequestClose(app->m_pMainWnd->m_hWnd);
    }
    return app->Run();
}

int PvUiPumpMessages()
{
    int n = 0;
    MSG m;
    CWinApp* app = AfxGetApp();
    // All waiting messages are drained without blocking. WM_QUIT is posted again and draining
    // stops, so the outer Run loop still receives it and ends.
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(int(m.wParam));
            break;
        }
        if (!appPreTranslate(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
        ++n;
    }
    // After draining, one idle pass at count 0 updates the command UI.
    if (app) app->OnIdle(0);
    return n;
}

// ---- CWaitCursor ----
CWaitCursor::CWaitCursor()
{
    // A CWaitCursor begins the wait cursor on construction and ends it on destruction; without an
    // application object it does nothing.
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1);
}
void CWaitCursor::Restore()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0);
}

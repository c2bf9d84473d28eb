#include "platform/html/helpviewer.h"

#include "platform/html/browser.h"
#include "platform/sys/fileio.h"
#include "platform/sys/shell.h"
#include "platform/win/pvwin.h"

#include <algorithm>
#include <fstream>

namespace {

const char kCaption[] = "Help";
const UINT kBrowserId = 1;
// A reading column beside the program's window, as help windows open.
constexpr int kWidth = 560, kHeight = 640, kMargin = 40;

class CHelpWindow : public CWnd {
public:
    static CHelpWindow* s_pOpen;

    BOOL Create()
    {
        static LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
        const int x = std::max(0, GetSystemMetrics(SM_CXSCREEN) - kWidth - kMargin);
        // Here the viewer runs inside the program that started it, so it ends with that program:
        // owned by its main window, it closes when that window does.
        const HWND main = PvGetMainWindow();
        return CreateEx(0, cls, kCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, kMargin, kWidth, kHeight,
                        ::IsWindow(main) ? main : nullptr, nullptr);
    }
    void Show(const CString& path)
    {
        if (PvBrowser* b = PvBrowser::FromHandle(m_wndBrowser.m_hWnd)) b->Navigate(path);
        ShowWindow(SW_SHOWNORMAL);
        BringWindowToTop();
        SetForegroundWindow();
    }

protected:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CWnd::OnCreate(lpcs) == -1) return -1;
        PvRegisterBrowserControl();
        CRect rc;
        GetClientRect(&rc);
        if (!m_wndBrowser.CreateEx(0, PV_CLSID_WEBBROWSER, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rc, this,
                                   kBrowserId))
            return -1;
        s_pOpen = this;
        return 0;
    }
    void OnSize(UINT nType, int cx, int cy)
    {
        CWnd::OnSize(nType, cx, cy);
        if (m_wndBrowser.m_hWnd) m_wndBrowser.MoveWindow(0, 0, cx, cy);
    }
    // The page's title names the window once it is in.
    LRESULT OnControlEvent(WPARAM, LPARAM lParam)
    {
        const auto* e = reinterpret_cast<const PvControlEvent*>(lParam);
        if (e && e->dispid == DISPID_DOCUMENTCOMPLETE)
            if (PvBrowser* b = PvBrowser::FromHandle(m_wndBrowser.m_hWnd)) SetWindowText(b->GetLocationName());
        return 0;
    }
    void OnDestroy()
    {
        if (s_pOpen == this) s_pOpen = nullptr;
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override { delete this; }

    DECLARE_MESSAGE_MAP()

private:
    CWnd m_wndBrowser;
};

CHelpWindow* CHelpWindow::s_pOpen = nullptr;

BEGIN_MESSAGE_MAP(CHelpWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_PV_CTLEVENT, OnControlEvent)
END_MESSAGE_MAP()

// The file a help command line names: blanks around it and quotes around the whole dropped,
// so that a path with blanks needs no quoting.
std::string helpFileOf(const std::string& arguments)
{
    const size_t first = arguments.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    std::string path = arguments.substr(first, arguments.find_last_not_of(" \t") - first + 1);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

bool opensForReading(const std::string& path)
{
    if (path.empty()) return false;
    std::ifstream in(pvsys::findPathNoCase(pvsys::osPath(path)), std::ios::binary);
    return in.good();
}

}  // namespace

CString PvHelpFileMissingText(const CString& path)
{
    if (path.IsEmpty()) return "The help viewer was started without a help file.";
    return "The help file " + path + " could not be opened.\nIt may have been moved or deleted.";
}

CWnd* PvGetHelpWindow() { return CHelpWindow::s_pOpen; }

void PvRunHelpViewer(const std::string& arguments)
{
    const std::string path = helpFileOf(arguments);
    if (!opensForReading(path)) {
        ::MessageBox(nullptr, PvHelpFileMissingText(path.c_str()), kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A window that fails to come up has deleted itself with its last message.
    if (!CHelpWindow::s_pOpen) (new CHelpWindow)->Create();
    if (CHelpWindow::s_pOpen) CHelpWindow::s_pOpen->Show(path.c_str());
}

void PvRegisterHelpViewer() { PvRegisterBuiltinProgram("hh.exe", &PvRunHelpViewer); }

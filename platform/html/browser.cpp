// The browser control's window, history, documents, events and printing.

#include "platform/html/browser.h"

#include "platform/base/textcase.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dcguard.h"
#include "platform/html/helpviewer.h"
#include "platform/html/htmlpage.h"
#include "platform/sys/fileio.h"
#include "platform/sys/privatefiles.h"
#include "platform/sys/shell.h"
#include "platform/ui/commdlg.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

namespace {

// Name of the window property under which the window procedure stores the PvBrowser pointer and
// from which FromHandle reads it back.
const char kProp[] = "PvBrowser";
const UINT PVBM_NAVIGATE = WM_USER + 0x100;     // a clicked link, from the message loop
const UINT PVBM_DOCCOMPLETE = WM_USER + 0x101;  // a page from memory is in (wParam: generation)
// The same limit also ends BrowserDocument::Load, which stops reading a stream once it holds more
// than this many bytes.
constexpr size_t kMaxPage = 64u << 20;          // larger files are not pages
constexpr size_t kMaxHistory = 100;             // oldest addresses drop out beyond this
constexpr int kLineStep = 40;                   // pixels per scroll-bar arrow click
constexpr int kWheelStep = 48;                  // pixels per wheel notch

// Shown in place of a page whose address maps to no file path or whose file cannot be read.
const char kCannotDisplay[] =
    "<html><head><title>Cannot find server</title></head><body><font face=Arial>"
    "<h2>The page cannot be displayed</h2><p>The page you are looking for is currently unavailable.</p>"
    "</font></body></html>";

// The document the control shows, as its host sees it: a page loads into it from a stream.
class BrowserDocument final : public PvComObject<IDispatch, IPersistStreamInit> {
public:
    // Only the window handle is kept: each call looks the browser up again, so once the window is
    // gone the calls return E_UNEXPECTED instead of reaching a deleted object.
    explicit BrowserDocument(HWND hWnd) : m_hWnd(hWnd) {}

    // A request for IHTMLDocument2 is answered with the IDispatch pointer, and each successful
    // request adds a reference before returning.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IPersistStreamInit)
            *ppv = static_cast<IPersistStreamInit*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    HRESULT InitNew() override { return PvBrowser::FromHandle(m_hWnd) ? S_OK : E_UNEXPECTED; }
    // Reads the stream in 16 KiB blocks until a short read or until more than kMaxPage bytes are
    // gathered. For example, a 20000-byte stream gives reads of 16384 and 3616, and the short one
    // stops the loop. The text is then handed to LoadFromText, which replaces the shown page under
    // the current address.
    HRESULT Load(IStream* pStm) override
    {
        PvBrowser* browser = PvBrowser::FromHandle(m_hWnd);
        if (!browser) return E_UNEXPECTED;
        if (!pStm) return E_POINTER;
        std::string text;
        char buf[16384];
        for (;;) {
            ULONG got = 0;
            const HRESULT hr = pStm->Read(buf, sizeof buf, &got);
            if (FAILED(hr)) return hr;
            text.append(buf, got);
            // A stream of exactly 16384 bytes fills the first block, so one more read returns 0
            // bytes, and that short read ends the loop.
            if (got < sizeof buf || text.size() > kMaxPage) break;
        }
        // The block holds the page and its terminating zero.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        browser->LoadFromText(text);
        return S_OK;
    }

private:
    // The destructor is private, so outside code can neither delete the object directly nor place
    // one on the stack.
    ~BrowserDocument() override = default;
    HWND m_hWnd;
};

// Returns everything before the first '#': "help/a.html#intro" gives "help/a.html", and an address
// without '#' comes back whole.
CString withoutFragment(const CString& url)
{
    const int hash = url.Find('#');
    return hash >= 0 ? url.Left(hash) : url;
}

// Addresses with these schemes are never loaded into the control; LoadAddress hands them to the
// desktop.
BOOL webOrMail(const CString& url)
{
    const std::string scheme = pvhtml::SchemeOf(std::string(url));
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

}  // namespace

// The PvBrowser is created at WM_NCCREATE and deleted at WM_NCDESTROY, and any message arriving
// while no property is set goes to DefWindowProc. An event handler may destroy the window, so code
// that keeps using 'this' after sending an event checks FromHandle first.
LRESULT PvBrowserWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* browser = new PvBrowser;
        browser->m_hWnd = hWnd;
        SetProp(hWnd, kProp, reinterpret_cast<HANDLE>(browser));
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    PvBrowser* browser = PvBrowser::FromHandle(hWnd);
    if (message == WM_NCDESTROY) {
        RemoveProp(hWnd, kProp);
        delete browser;
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    if (!browser) return DefWindowProc(hWnd, message, wParam, lParam);
    return browser->OnMessage(message, wParam, lParam);
}

void PvRegisterBrowserControl()
{
    // The help viewer shows its pages with this control: wherever the control is, so is it.
    PvRegisterHelpViewer();
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, PV_CLSID_WEBBROWSER, &wc)) return;
    // Cleared again so that RegisterClass gets only the fields set below, whatever the failed
    // lookup left in wc.
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PvBrowserWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = PV_CLSID_WEBBROWSER;
    RegisterClass(&wc);
}

// Returns null for a null handle, a destroyed window or a window without the property, which is
// why callers use it to test whether they are still alive after an event.
PvBrowser* PvBrowser::FromHandle(HWND hWnd)
{
    if (!hWnd || !IsWindow(hWnd)) return nullptr;
    return reinterpret_cast<PvBrowser*>(GetProp(hWnd, kProp));
}

LRESULT PvBrowser::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // Returning 1 skips erasing, because OnPaint fills the update area with white itself.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: OnSize(); return 0;
    case WM_LBUTTONUP: OnClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: SetFocus(m_hWnd); return 0;
    case WM_VSCROLL: {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        // A page step moves by the client height. SB_BOTTOM passes the whole document height, and
        // ScrollTo clamps it to the last full screen.
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(m_nScrollY - kLineStep); break;
        case SB_LINEDOWN: ScrollTo(m_nScrollY + kLineStep); break;
        case SB_PAGEUP: ScrollTo(m_nScrollY - rc.bottom); break;
        case SB_PAGEDOWN: ScrollTo(m_nScrollY + rc.bottom); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(m_nDocHeight); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(int(HIWORD(wParam))); break;
        default: break;
        }
        return 0;
    }
    // The delta is divided by WHEEL_DELTA before scaling, so 240 (two notches up) scrolls up 96
    // pixels, and a delta smaller than one notch moves nothing.
    case WM_MOUSEWHEEL: ScrollTo(m_nScrollY - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelStep); return 0;
    case WM_KEYDOWN: {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        switch (wParam) {
        case VK_UP: ScrollTo(m_nScrollY - kLineStep); return 0;
        case VK_DOWN: ScrollTo(m_nScrollY + kLineStep); return 0;
        case VK_PRIOR: ScrollTo(m_nScrollY - rc.bottom); return 0;
        case VK_NEXT:
        case VK_SPACE: ScrollTo(m_nScrollY + rc.bottom); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollTo(m_nDocHeight); return 0;
        default: break;
        }
        break;
    }
    // lParam points at the caller's PvDispCall; OnInvoke writes the result and the status into it.
    case WM_PV_INVOKE:
        if (auto* call = reinterpret_cast<PvDispCall*>(lParam)) OnInvoke(*call);
        return 0;
    // Each click queues one address and posts one message, so links are taken one per message, in
    // the order they were clicked.
    case PVBM_NAVIGATE:
        if (!m_pendingLinks.empty()) {
            const CString url = m_pendingLinks.front();
            m_pendingLinks.erase(m_pendingLinks.begin());
            Navigate(url);
        }
        return 0;
    case PVBM_DOCCOMPLETE:
        // A completion posted for a page that has since been replaced carries an old generation
        // and is dropped. For example, a load posts generation 5, another page arrives and makes
        // it 6, and the message carrying 5 fires nothing.
        if (ULONG(wParam) == m_nGeneration) Fire(DISPID_DOCUMENTCOMPLETE, m_strURL);
        return 0;
    default: break;
    }
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

void PvBrowser::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (CDC* dc = CDC::FromHandle(hdc)) {
        dc->FillSolidRect(&ps.rcPaint, RGB(255, 255, 255));
        // The page is drawn shifted up by the scroll offset, so document row m_nScrollY lands at
        // the top of the window.
        if (m_page) m_page->Draw(dc, 0, -m_nScrollY, CRect(ps.rcPaint));
    }
    EndPaint(m_hWnd, &ps);
}

// Lays the page out at the client width and stores its height. It then sets the scroll range and
// clamps the offset to the last full screen. For example, a 1500-pixel document in a 600-pixel
// client gives nMax 1499, nPage 600 and a largest offset of 900. SIF_DISABLENOSCROLL keeps the bar
// shown, but disabled, when the page fits.
int PvBrowser::Relayout()
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    m_nDocHeight = m_page ? m_page->Layout(rc.right, rc.bottom) : 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, m_nDocHeight - 1);
    si.nPage = UINT(std::max<LONG>(0, rc.bottom));
    m_nScrollY = std::clamp(m_nScrollY, 0, std::max(0, m_nDocHeight - int(rc.bottom)));
    si.nPos = m_nScrollY;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return m_nDocHeight;
}

void PvBrowser::OnSize() { Relayout(); }

// Uses the same clamp as Relayout and does nothing when the offset is unchanged; otherwise it
// moves the thumb and redraws the whole client area.
void PvBrowser::ScrollTo(int y)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    y = std::clamp(y, 0, std::max(0, m_nDocHeight - int(rc.bottom)));
    if (y == m_nScrollY) return;
    m_nScrollY = y;
    SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void PvBrowser::OnClick(int x, int y)
{
    if (!m_page) return;
    // Window y plus the scroll offset gives the document y that LinkAt expects.
    const std::string link = m_page->LinkAt(x, y + m_nScrollY);
    if (link.empty()) return;
    // The click's page may be replaced by the navigation: it runs from the message loop.
    m_pendingLinks.push_back(CString(link.c_str()));
    PostMessage(m_hWnd, PVBM_NAVIGATE, 0, 0);
}

// The parent is notified synchronously through SendMessage, and the event lives on the stack only
// for that call. Its handler may destroy this window, so callers check FromHandle afterwards.
void PvBrowser::Fire(long dispid, const CString& url)
{
    PvControlEvent e;
    e.hWndCtl = m_hWnd;
    e.dispid = dispid;
    e.url = url;
    SendMessage(GetParent(m_hWnd), WM_PV_CTLEVENT, WPARAM(GetDlgCtrlID(m_hWnd)), reinterpret_cast<LPARAM>(&e));
}

// The parent may set the cancel flag through pCancel; TRUE means the navigation goes ahead.
BOOL PvBrowser::FireBeforeNavigate(const CString& url)
{
    BOOL cancel = FALSE;
    PvControlEvent e;
    e.hWndCtl = m_hWnd;
    e.dispid = DISPID_BEFORENAVIGATE2;
    e.url = url;
    e.pCancel = &cancel;
    SendMessage(GetParent(m_hWnd), WM_PV_CTLEVENT, WPARAM(GetDlgCtrlID(m_hWnd)), reinterpret_cast<LPARAM>(&e));
    return !cancel;
}

// Sends only the states that differ from those recorded before the navigation, forward first. The
// lambda uses a copied handle, and the check between the two events stops the back event once the
// first has destroyed the window.
void PvBrowser::FireCommandStates(BOOL bWasBack, BOOL bWasForward)
{
    const HWND hWnd = m_hWnd;
    const BOOL back = CanGoBack(), forward = CanGoForward();
    auto fire = [&](long cmd, BOOL enable) {
        PvControlEvent e;
        e.hWndCtl = hWnd;
        e.dispid = DISPID_COMMANDSTATECHANGE;
        e.nCommand = cmd;
        e.bEnable = enable;
        SendMessage(GetParent(hWnd), WM_PV_CTLEVENT, WPARAM(GetDlgCtrlID(hWnd)), reinterpret_cast<LPARAM>(&e));
    };
    if (forward != bWasForward) fire(CSC_NAVIGATEFORWARD, forward);
    if (FromHandle(hWnd) != this) return;
    if (back != bWasBack) fire(CSC_NAVIGATEBACK, back);
}

BOOL PvBrowser::OpenOnDesktop(const CString& target)
{
    // ShellExecute reports success with a value above 32; lower values are error codes, which are
    // passed on to build the message.
    const auto code = reinterpret_cast<INT_PTR>(ShellExecute(m_hWnd, "open", target, nullptr, nullptr, SW_SHOWNORMAL));
    if (code > 32) return TRUE;
    // A link that goes nowhere without a word looks broken; say what is missing.
    AfxMessageBox(PvShellOpenFailureText(target, code).c_str(), MB_ICONINFORMATION);
    return FALSE;
}

// Web and mail addresses go to the desktop and return FALSE, so callers change neither the history
// nor the page. "about:blank", in any letter case, loads empty source. Any other address maps to a
// file found with case-insensitive matching and read up to kMaxPage bytes. A missing path or a
// nonzero read result shows kCannotDisplay but still returns TRUE, so that address enters the
// history.
BOOL PvBrowser::LoadAddress(const CString& url)
{
    if (webOrMail(url)) {
        OpenOnDesktop(url);
        return FALSE;
    }
    std::string source;
    const std::string address(url);
    if (PvCompareNoCase(address, "about:blank") != 0) {
        const std::string path = pvhtml::FilePathOf(address);
        if (path.empty() || pvsys::readWholeFile(pvsys::findPathNoCase(path), source, kMaxPage) != 0)
            source = kCannotDisplay;
    }
    auto page = std::make_unique<pvhtml::Page>();
    page->Load(source, address);
    SetPage(std::move(page), source, url);
    return TRUE;
}

// Resets the scroll to the top and bumps the generation, which voids any document-complete message
// still queued for the old page. The source is kept because PrintTo lays out its own copy of the
// page from it.
void PvBrowser::SetPage(std::unique_ptr<pvhtml::Page> page, const std::string& source, const CString& url)
{
    m_page = std::move(page);
    m_source = source;
    m_strURL = url;
    m_nScrollY = 0;
    ++m_nGeneration;
    Relayout();
}

// The before-navigate event fires even for a jump within the page, and it may cancel or destroy
// the window, hence the check that follows. After a load, the entries forward of the current one
// are dropped. For example, history [a,b,c] at b, then navigating to d, gives [a,b,d] at index 2.
// A 101st entry pushes out the oldest, and the index ends on the last entry.
void PvBrowser::Navigate(const CString& url)
{
    const HWND hWnd = m_hWnd;
    if (!FireBeforeNavigate(url) || FromHandle(hWnd) != this) return;
    // A place in the shown page: the page stays.
    if (m_page && url.Find('#') >= 0 && withoutFragment(url) == withoutFragment(m_strURL)) return;
    const BOOL wasBack = CanGoBack(), wasForward = CanGoForward();
    if (!LoadAddress(url)) return;
    // A negative index means no page has been recorded yet, so the history starts empty.
    if (m_nCurrent >= 0)
        m_history.resize(size_t(m_nCurrent) + 1);
    else
        m_history.clear();
    m_history.push_back(url);
    if (m_history.size() > kMaxHistory) m_history.erase(m_history.begin());
    m_nCurrent = int(m_history.size()) - 1;
    FireCommandStates(wasBack, wasForward);
    if (FromHandle(hWnd) != this) return;
    Fire(DISPID_NAVIGATECOMPLETE2, url);
    if (FromHandle(hWnd) == this) PostDocumentComplete();
}

// Moves only the index; the history list stays as it is. An index out of range returns FALSE
// without any event, so GoBack on the first entry does nothing. Once the load has succeeded, the
// result is TRUE even if a later event destroyed the window.
BOOL PvBrowser::GoTo(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_history.size())) return FALSE;
    const HWND hWnd = m_hWnd;
    const CString url = m_history[size_t(nIndex)];
    if (!FireBeforeNavigate(url) || FromHandle(hWnd) != this) return FALSE;
    const BOOL wasBack = CanGoBack(), wasForward = CanGoForward();
    if (!LoadAddress(url)) return FALSE;
    m_nCurrent = nIndex;
    FireCommandStates(wasBack, wasForward);
    if (FromHandle(hWnd) != this) return TRUE;
    Fire(DISPID_NAVIGATECOMPLETE2, url);
    if (FromHandle(hWnd) == this) PostDocumentComplete();
    return TRUE;
}

BOOL PvBrowser::GoBack() { return GoTo(m_nCurrent - 1); }
BOOL PvBrowser::GoForward() { return GoTo(m_nCurrent + 1); }

// Keeps the current address and history and fires no navigation events; only the document-complete
// message is posted.
void PvBrowser::LoadFromText(const std::string& html)
{
    auto page = std::make_unique<pvhtml::Page>();
    page->Load(html, std::string(m_strURL));
    SetPage(std::move(page), html, m_strURL);
    PostDocumentComplete();
}

// A document completes from the message loop, after the call that started it has returned, and
// only while it is still the shown one.
void PvBrowser::PostDocumentComplete() { PostMessage(m_hWnd, PVBM_DOCCOMPLETE, WPARAM(m_nGeneration), 0); }

IDispatch* PvBrowser::GetDocument()
{
    if (!m_page) return nullptr;
    // Each call makes a new document object bound to the window handle rather than to the page;
    // the result is null while nothing is shown.
    return new BrowserDocument(m_hWnd);
}

CString PvBrowser::GetLocationName() const
{
    if (!m_page) return CString();
    const CString title = m_page->Title();
    // An empty title falls back to the address.
    return title.IsEmpty() ? m_strURL : title;
}

std::string PvBrowser::GetText() const { return m_page ? m_page->Text() : std::string(); }

namespace {

// Half an inch of paper stays free on every side, counted from the paper's edge: printers
// cannot print up to it, and a page laid out to the edge loses its first letters there.
constexpr int kPagePixelsPerInch = 96;  // the page is laid out in screen pixels
// Half of 96 page pixels, which is half an inch.
constexpr int kPrintMargin = kPagePixelsPerInch / 2;

// The part of the printable area (page pixels) that keeps the margins: what the printer
// cannot print already counts toward them.
CRect PrintedArea(CDC& dc)
{
    // Device units become page pixels as device * 96 / dpi, computed in long long so large device
    // values do not overflow int. For example, on a 600 dpi printer a printable width of 4800
    // gives 768, an offset of 150 gives 24, and the left margin left to add is 48 - 24 = 24. A
    // paper width of 5100 gives 816, so the right offset is 816 - 24 - 768 = 24 and the area ends
    // at 768 - 24 = 744.
    const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    auto toPage = [](long long device, int dpi) { return int(device * kPagePixelsPerInch / dpi); };
    const int width = toPage(dc.GetDeviceCaps(HORZRES), dpiX), height = toPage(dc.GetDeviceCaps(VERTRES), dpiY);
    const int offX = toPage(dc.GetDeviceCaps(PHYSICALOFFSETX), dpiX);
    const int offY = toPage(dc.GetDeviceCaps(PHYSICALOFFSETY), dpiY);
    const int paperW = toPage(dc.GetDeviceCaps(PHYSICALWIDTH), dpiX);
    const int paperH = toPage(dc.GetDeviceCaps(PHYSICALHEIGHT), dpiY);
    // Without a paper size (a device that reports none) the printable area is taken as the paper.
    const int offR = paperW > 0 ? std::max(0, paperW - offX - width) : 0;
    const int offB = paperH > 0 ? std::max(0, paperH - offY - height) : 0;
    CRect area(std::max(0, kPrintMargin - offX), std::max(0, kPrintMargin - offY),
               width - std::max(0, kPrintMargin - offR), height - std::max(0, kPrintMargin - offB));
    // If the margins would leave no room, the whole printable area is used instead.
    if (area.right <= area.left || area.bottom <= area.top) area = CRect(0, 0, width, height);
    return area;
}

}  // namespace

// Attaches the caller's DC and detaches it before returning, so the caller still owns and deletes
// it. A fresh page is laid out from the stored source at the printed width, independent of the
// screen's layout and scroll. Returns the number of pages sent, or 0 with no page shown, an empty
// area, or a StartDoc that fails.
int PvBrowser::PrintTo(HDC hPrinterDC, const CString& docName)
{
    if (!hPrinterDC || !m_page) return 0;
    CDC dc;
    dc.Attach(hPrinterDC);
    const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    // The page is laid out in screen pixels and scaled onto the paper, inside the margins.
    const CRect area = PrintedArea(dc);
    const int width = area.Width(), height = area.Height();
    int printed = 0;
    if (width > 0 && height > 0) {
        pvhtml::Page page;
        page.Load(m_source, std::string(m_strURL));
        const int total = page.Layout(width, height);
        // Rounds up: a 2500-pixel layout with a 960-pixel area needs 3 sheets, and an empty layout
        // still prints one.
        const int pages = std::max(1, (total + height - 1) / height);
        if (dc.StartDoc(docName) > 0) {
            for (int i = 0; i < pages; ++i) {
                dc.StartPage();
                {
                    CDCClipGuard state(&dc);
                    // Inside the guard's scope, which closes before EndPage, 96 logical units map
                    // to dpi device pixels, so the page keeps its inch size on paper. Sheet i
                    // draws the document shifted up by i times the area height.
                    dc.SetMapMode(MM_ANISOTROPIC);
                    dc.SetWindowExt(kPagePixelsPerInch, kPagePixelsPerInch);
                    dc.SetViewportExt(dpiX, dpiY);
                    dc.IntersectClipRect(&area);
                    page.Draw(&dc, area.left, area.top - i * height, area);
                }
                dc.EndPage();
                ++printed;
            }
            dc.EndDoc();
        }
    }
    dc.Detach();
    return printed;
}

// Every command needs a shown page. For printing, a cancelled dialog counts as success.
// PD_RETURNDC makes the dialog create the printer DC, which is deleted here once printing is done.
// Any other command returns E_NOTIMPL.
HRESULT PvBrowser::ExecWB(OLECMDID nCmd, OLECMDEXECOPT nOption)
{
    if (!m_page) return E_UNEXPECTED;
    const CString docName = GetLocationName();
    if (nCmd == OLECMDID_PRINT) {
        CPrintDialog dlg(FALSE,
                         PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION |
                             PD_RETURNDC,
                         CWnd::FromHandle(m_hWnd));
        if (nOption == OLECMDEXECOPT_PROMPTUSER) {
            if (dlg.DoModal() != IDOK) return S_OK;  // the user cancelled
        } else {
            dlg.GetDefaults();
        }
        HDC hdc = dlg.GetPrinterDC();
        const int pages = PrintTo(hdc, docName);
        if (hdc) DeleteDC(hdc);
        return pages > 0 ? S_OK : E_FAIL;
    }
    if (nCmd == OLECMDID_PRINTPREVIEW) {
        // The same pages as a PDF, opened with the desktop's viewer. The page may hold
        // deciphered text: the file lives in memory only, and goes with the process, a killed
        // or crashed one too.
        // The name the desktop's viewer shows and offers for a saved copy; never the page's title,
        // which may be a person's deciphered name.
        const std::string path = pvsys::createPrivateMemoryFile("Print Preview.pdf");
        if (path.empty()) return E_FAIL;
        // Takes the print dialog's settings with the output redirected to the memory file.
        PvPrinterSettings s = CPrintDialog::PvSettings();
        s.outputPath = path.c_str();
        HDC hdc = PvCreatePdfPrinterDC(s);
        const int pages = PrintTo(hdc, docName);
        if (hdc) DeleteDC(hdc);
        // The memory file is released only when nothing was printed; on success it stays for the
        // desktop's viewer.
        if (pages == 0) {
            pvsys::releasePrivateMemoryFile(path);
            return E_FAIL;
        }
        return OpenOnDesktop(path.c_str()) ? S_OK : E_FAIL;
    }
    return E_NOTIMPL;
}

// ---- Automation ----

namespace {

// Dispatch ids of the automation interface's members.
enum : DISPID {
    kGoBack = 100,
    kGoForward = 101,
    kGoHome = 102,
    kGoSearch = 103,
    kNavigate = 104,
    kRefresh2 = 105,
    kStop = 106,
    kApplication = 200,
    kParent = 201,
    kContainer = 202,
    kDocument = 203,
    kTopLevelContainer = 204,
    kType = 205,
    kLeft = 206,
    kTop = 207,
    kWidth = 208,
    kHeight = 209,
    kLocationName = 210,
    kLocationURL = 211,
    kBusy = 212,
    kQuit = 300,
    kClientToWindow = 301,
    kPutProperty = 302,
    kGetProperty = 303,
    kName = 0,
    kHwnd = -515,
    kFullName = 400,
    kPath = 401,
    kVisible = 402,
    kStatusBar = 403,
    kStatusText = 404,
    kToolBar = 405,
    kMenuBar = 406,
    kFullScreen = 407,
    kNavigate2 = 500,
    kQueryStatusWB = 501,
    kExecWB = 502,
    kShowBrowserBar = 503,
    kReadyState = -525,
    kOffline = 550,
    kSilent = 551,
    kRegisterAsBrowser = 552,
    kRegisterAsDropTarget = 553,
    kTheaterMode = 554,
    kAddressBar = 555,
    kResizable = 556,
    kRefresh = -550,
};
constexpr long kReadyStateComplete = 4;
constexpr long kOleCmdfSupportedEnabled = 3;  // OLECMDF_SUPPORTED | OLECMDF_ENABLED

// Prefers plain text, then the by-reference variant, then the by-value one. Only a non-null BSTR
// variant gives text; anything else gives an empty string.
CString argText(const PvDispArg& a)
{
    if (a.pszVal) return a.pszVal;
    const VARIANT* v = a.pvarRef ? a.pvarRef : a.pvarVal;
    if (v && v->vt == VT_BSTR && v->bstrVal) return v->bstrVal;
    return CString();
}

}  // namespace

void PvBrowser::OnInvoke(PvDispCall& call)
{
    const bool get = (call.wFlags & DISPATCH_PROPERTYGET) != 0;
    auto needArgs = [&](int n) {
        if (call.nArgs < n) {
            call.hr = DISP_E_BADPARAMCOUNT;
            return false;
        }
        return true;
    };
    auto done = [&] { call.hr = S_OK; };
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    // The window rectangle is converted to the parent's client coordinates, the ones MoveWindow
    // takes for a child window, so Left and Top read back what a put sets.
    if (HWND parent = GetParent(m_hWnd)) {
        POINT p{rc.left, rc.top};
        ScreenToClient(parent, &p);
        rc = RECT{p.x, p.y, p.x + (rc.right - rc.left), p.y + (rc.bottom - rc.top)};
    }
    // Position and size go to the window itself.
    auto geometry = [&](LONG RECT::*edge, bool size) {
        if (get) {
            call.lResult = size ? (edge == &RECT::right ? rc.right - rc.left : rc.bottom - rc.top) : rc.*edge;
            return done();
        }
        if (!needArgs(1)) return;
        const LONG v = LONG(call.args[0].lVal);
        RECT r = rc;
        if (size)
            r.*edge = (edge == &RECT::right ? r.left : r.top) + v;
        else if (edge == &RECT::left)
            r = RECT{v, rc.top, v + (rc.right - rc.left), rc.bottom};
        else
            r = RECT{rc.left, v, rc.right, v + (rc.bottom - rc.top)};
        MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        done();
    };
    // These values are only stored and read back; nothing else in this control reads them.
    auto flag = [&](int slot) {
        if (get)
            call.lResult = m_flags[slot];
        else if (needArgs(1))
            m_flags[slot] = call.args[0].lVal;
        else
            return;
        done();
    };
    switch (call.dispid) {
    case kGoBack: GoBack(); return done();
    case kGoForward: GoForward(); return done();
    case kGoHome:
    case kGoSearch:
    case kStop:
    case kQuit:
    case kShowBrowserBar:
    case kClientToWindow: return done();
    case kRefresh:
    case kRefresh2:
        // Reloads the current address without before-navigate or complete events and without
        // touching the history; the scroll returns to the top.
        if (!m_strURL.IsEmpty()) LoadAddress(m_strURL);
        return done();
    case kNavigate:
    case kNavigate2:
        if (!needArgs(1)) return;
        // The status is set before Navigate runs, and nothing after it touches this object, whose
        // window the navigation's events may destroy.
        done();
        Navigate(argText(call.args[0]));
        return;
    case kApplication:
    case kParent:
    case kContainer: call.pdispResult = nullptr; return done();
    case kDocument: call.pdispResult = GetDocument(); return done();
    case kTopLevelContainer: call.lResult = FALSE; return done();
    case kType: call.strResult = m_page ? "HTML Document" : ""; return done();
    case kLeft: return geometry(&RECT::left, false);
    case kTop: return geometry(&RECT::top, false);
    case kWidth: return geometry(&RECT::right, true);
    case kHeight: return geometry(&RECT::bottom, true);
    case kLocationName: call.strResult = GetLocationName(); return done();
    case kLocationURL: call.strResult = m_strURL; return done();
    case kBusy: call.lResult = FALSE; return done();
    case kReadyState: call.lResult = kReadyStateComplete; return done();
    case kName: call.strResult = "Web Browser Control"; return done();
    case kFullName:
    case kPath: call.strResult = ""; return done();
    case kHwnd: call.lResult = long(reinterpret_cast<intptr_t>(m_hWnd)); return done();
    case kStatusText:
        if (get)
            call.strResult = m_strStatusText;
        else if (needArgs(1))
            m_strStatusText = argText(call.args[0]);
        else
            return;
        return done();
    case kVisible:
    case kStatusBar:
    case kToolBar:
    case kMenuBar:
    // Slot = id - 402: Visible 0, StatusBar 1, ToolBar 3, MenuBar 4, FullScreen 5. Slot 2 stays
    // unused because StatusText has its own branch.
    case kFullScreen: return flag(int(call.dispid - kVisible));
    case kOffline:
    case kSilent:
    case kRegisterAsBrowser:
    case kRegisterAsDropTarget:
    case kTheaterMode:
    case kAddressBar:
    // Offline maps to slot 6 and Resizable to slot 12, so m_flags must hold at least 13 entries.
    case kResizable: return flag(int(call.dispid - kOffline) + 6);
    case kPutProperty:
    case kGetProperty: {
        // PutProperty needs a name and a value, GetProperty only a name. Names match exactly and
        // in a linear search. A put replaces an existing value or appends a new one, and a get of
        // an unknown name returns an empty variant.
        if (!needArgs(call.dispid == kPutProperty ? 2 : 1)) return;
        const CString name = argText(call.args[0]);
        auto it = std::find_if(m_properties.begin(), m_properties.end(), [&](auto& p) { return p.first == name; });
        if (call.dispid == kGetProperty) {
            call.varResult = it != m_properties.end() ? it->second : COleVariant();
        } else {
            // Here the by-value variant comes before the by-reference one, the reverse of argText;
            // with neither, an empty variant is stored.
            const VARIANT* v = call.args[1].pvarVal ? call.args[1].pvarVal : call.args[1].pvarRef;
            COleVariant value = v ? COleVariant(*v) : COleVariant();
            if (it != m_properties.end())
                it->second = value;
            else
                m_properties.emplace_back(name, value);
        }
        return done();
    }
    case kQueryStatusWB:
        if (!needArgs(1)) return;
        // Only printing and print preview report as supported and enabled; every other command
        // gets 0.
        call.lResult = call.args[0].lVal == OLECMDID_PRINT || call.args[0].lVal == OLECMDID_PRINTPREVIEW
                           ? kOleCmdfSupportedEnabled
                           : 0;
        return done();
    case kExecWB:
        if (!needArgs(2)) return;
        // Set before ExecWB, which may show a modal dialog and so pump messages for this window.
        done();
        ExecWB(call.args[0].lVal, call.args[1].lVal);
        return;
    default: return;  // DISP_E_MEMBERNOTFOUND
    }
}

// The splash window deletes itself when its window goes; the static pointer follows it.

#include "app/Splash.h"

#include "platform/gdi/dcguard.h"
#include "platform/ui/winapp.h"
#include "resources/frame_ids.h"

#include <cstdint>

// Set from the command line's splash switch at start-up; while it is FALSE, ShowSplash does
// nothing.
BOOL CSplashWindow::c_bShowSplashWnd = FALSE;
CSplashWindow* CSplashWindow::c_pSplashWnd = nullptr;

BEGIN_MESSAGE_MAP(CSplashWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWindow::~CSplashWindow()
{
    if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWindow::EnableSplash(BOOL bEnable) { c_bShowSplashWnd = bEnable; }

void CSplashWindow::ShowSplash(CWnd* pParentWnd)
{
    if (!c_bShowSplashWnd || c_pSplashWnd) return;
    CSplashWindow* p = new CSplashWindow;
    // Set before creation so that the destructor, run from PostNcDestroy when creation fails after
    // the window was made, finds this object and clears the pointer.
    c_pSplashWnd = p;
    if (!p->CreateSplash(pParentWnd)) {
        // A window that was made and then failed has deleted the object with it (and cleared
        // the pointer); before any window exists the object is still ours.
        if (c_pSplashWnd == p) {
            c_pSplashWnd = nullptr;
            delete p;
        }
        return;
    }
    p->UpdateWindow();
}

BOOL CSplashWindow::FilterAppMessage(MSG* pMsg)
{
    if (!c_pSplashWnd || !pMsg) return FALSE;
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    // Any key or mouse-button press, in the client area or the frame, hides the splash and is
    // swallowed; moves and releases pass through.
    case WM_NCMBUTTONDOWN: c_pSplashWnd->HideSplashScreen(); return TRUE;
    default: return FALSE;
    }
}

BOOL CSplashWindow::CreateSplash(CWnd* pParentWnd)
{
    // Without the bitmap no window is made, and ShowSplash deletes the object.
    if (!m_bitmap.LoadBitmap(IDB_SPLASH)) return FALSE;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    // Static, so the window class is registered only on the first call.
    static LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // Sized to the bitmap; OnCreate centers it, so the origin given here does not stay.
    return CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, bm.bmWidth, bm.bmHeight,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, nullptr);
}

void CSplashWindow::HideSplashScreen()
{
    DestroyWindow();  // deletes this object
    // Only the main window is touched here, as this object no longer exists; repainting it fills
    // the area the splash covered.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd) pMain->UpdateWindow();
}

void CSplashWindow::PostNcDestroy() { delete this; }

int CSplashWindow::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    CenterWindow();
    // Timer 1 hides the splash on its first tick, 750 ms after creation, unless a key or click did
    // so earlier.
    SetTimer(1, 750, nullptr);
    return 0;
}

void CSplashWindow::OnPaint()
{
    CPaintDC dc(this);
    CDC dcImage;
    if (!dcImage.CreateCompatibleDC(&dc)) return;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    CDCStateGuard guard(&dcImage);
    guard.SelectBitmap(&m_bitmap);
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcImage, 0, 0, SRCCOPY);
}

void CSplashWindow::OnTimer(UINT_PTR) { HideSplashScreen(); }

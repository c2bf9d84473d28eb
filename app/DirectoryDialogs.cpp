// The please-wait window, the name prompt and the Hints window.

#include "platform/controls/controls.h"  // first: the controls' definitions before the framework's
#include "app/DirectoryDialogs.h"

#include "app/Config.h"
#include "platform/gdi/dcguard.h"
#include "resources/directory_ids.h"

// ---- Please wait ----

CPleaseWaitDlg::CPleaseWaitDlg() : CDialog(IDD_PLEASE_WAIT) {}

// A modeless window still open when the object ends is destroyed here, so the window never
// outlives the object that handles its messages.
CPleaseWaitDlg::~CPleaseWaitDlg()
{
    if (m_hWnd) DestroyWindow();
}

BOOL CPleaseWaitDlg::Create(CWnd* pParentWnd) { return CDialog::Create(IDD_PLEASE_WAIT, pParentWnd); }

// Does nothing when the window was never created or is already gone, so Close followed by the
// destructor destroys the window only once.
void CPleaseWaitDlg::Close()
{
    if (m_hWnd) DestroyWindow();
}

BOOL CPleaseWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    if (!m_bLoaded) {
        m_bLoaded = TRUE;
        HWND hPicture = ::GetDlgItem(m_hWnd, IDC_PLEASE_WAIT_PICTURE);
        // When the picture control is missing or the bitmap cannot be loaded, the window still
        // shows, without its picture; m_bitmap stays a member so the handle the control displays
        // lives as long as the dialog object.
        if (hPicture && PvLoadMappedBitmap(m_bitmap, IDB_PLEASE_WAIT))
            ::SendMessage(hPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(HBITMAP(m_bitmap)));
    }
    return TRUE;
}

// ---- Name prompt ----

CSaveResultsDlg::CSaveResultsDlg(CWnd* pParent) : CDialog(IDD_SAVE_RESULTS, pParent) {}

BOOL CSaveResultsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The caller must fill m_strCaption before DoModal; the template's caption is replaced here.
    SetWindowText(m_strCaption);
    return TRUE;
}

void CSaveResultsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SAVE_NAME, m_strName);
    // DDV_MaxChars must follow the DDX_Text of the same control; on OK a name longer than kMaxName
    // (255) fails validation and the dialog stays open.
    DDV_MaxChars(pDX, m_strName, kMaxName);
    DDX_Text(pDX, IDC_SAVE_PROMPT, m_strPrompt);
}

// ---- Hints ----

BEGIN_MESSAGE_MAP(CHintsDlg, CDialog)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_HINTS_CHECK, OnHintCheck)
END_MESSAGE_MAP()

CHintsDlg::CHintsDlg(CWnd* pParent) : CDialog(IDD_HINTS, pParent) {}

BOOL CHintsDlg::LoadPicture()
{
    BITMAP bm{};
    // Once the bitmap is loaded the measuring is skipped and bm stays zeroed, so the width test
    // below keeps the size measured at the first load.
    if (!m_bitmap.GetSafeHandle() && (!m_bitmap.LoadBitmap(IDB_HINTS) || !m_bitmap.GetBitmap(&bm))) return FALSE;
    if (bm.bmWidth > 0) m_size = CSize(bm.bmWidth, bm.bmHeight);
    return TRUE;
}

int CHintsDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
    // Loading at creation gives m_size before the first paint; a failure here is retried by each
    // later draw.
    LoadPicture();
    return 0;
}

void CHintsDlg::DrawPicture(CDC& dc)
{
    if (!LoadPicture()) return;
    CDC mem;
    if (!mem.CreateCompatibleDC(&dc)) return;
    // The guard is declared after mem, so it ends first and puts the memory DC's original bitmap
    // back before the DC is deleted.
    CDCStateGuard guard(&mem);
    guard.SelectBitmap(&m_bitmap);
    // The picture is copied at its own size to the top-left corner; with m_size still zero nothing
    // is drawn.
    dc.BitBlt(0, 0, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
}

void CHintsDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawPicture(dc);
}

// The texts and the check box paint the picture under themselves through this.
LRESULT CHintsDlg::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    if (CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam)); pDC && (lParam & PRF_CLIENT)) DrawPicture(*pDC);
    return 0;
}

// The texts, the buttons and the dialog let the picture show through.
HBRUSH CHintsDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    switch (nCtlColor) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    // A hollow brush with transparent text lets the picture painted under each control show
    // through instead of a filled background.
    case CTLCOLOR_STATIC: pDC->SetBkMode(TRANSPARENT); return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    default: return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
}

void CHintsDlg::OnHintCheck()
{
    // Flips between 0 and 1 and stores the setting at once, without waiting for the dialog to
    // close.
    m_nHint = m_nHint ? 0 : 1;
    WriteGridHintSetting(m_nHint);
}

void ShowGridHintsDialog(CWnd* pParent)
{
    CHintsDlg dlg(pParent);
    dlg.DoModal();
}

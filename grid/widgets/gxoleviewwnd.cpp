/*
 * Shows a small modeless tool dialog that describes an embedded object block: its type name,
 * ProgID and byte count, beside a bitmap icon painted by hand. The first Open builds the dialog
 * from an in-memory template, places it on screen while it is still hidden, and then fills and
 * raises it. Later calls only refill and raise it. Closing goes through the Listener when one is
 * set, otherwise through Shut. m_bDestroying stops a destroy that is already under way from
 * reaching the listener a second time.
 */
#include "grid/widgets/gxoleviewwnd.h"

#include <algorithm>
#include <string>

#include "grid/widgets/gxbres.h"
#include "platform/controls/controls.h"
#include "platform/base/scopedvalue.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/system.h"

namespace {

// Dialog units: the icon's column on the left, three lines of text, Close at the bottom right.
const PvDialogItemTemplate kItems[] = {
    {"STATIC", "", CGXObjectViewerWnd::kTypeNameId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 36, 7, 150, 9},
    {"STATIC", "", CGXObjectViewerWnd::kProgIdId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 36, 19, 150, 9},
    {"STATIC", "", CGXObjectViewerWnd::kSizeId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 36, 31, 150, 9},
    {"BUTTON", "Close", CGXObjectViewerWnd::kCloseId, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 136, 46, 50, 14},
};
// Hidden until it is placed; a tool window with a caption and a close box.
const PvDialogTemplate kTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 193, 67, "Object", nullptr, 0, kItems,
    sizeof kItems / sizeof kItems[0],
};

// The window's place: at the point asked for, moved back onto the screen.
CPoint OnScreen(CPoint pt, CSize size)
{
    // The window is clamped to the screen size. For example, a 1920-pixel screen and a 300-pixel
    // window move x = 1800 to 1620. A window wider than the screen ends up at 0, because the max
    // with 0 is taken last.
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    pt.x = std::max(0, std::min<int>(pt.x, cx - size.cx));
    pt.y = std::max(0, std::min<int>(pt.y, cy - size.cy));
    return pt;
}

}  // namespace

CString CGXObjectViewerWnd::SizeText(size_t nBytes)
{
    // Gives "1 byte" for one, and "0 bytes" or "2 bytes" otherwise.
    return ("Object data: " + std::to_string(nBytes) + (nBytes == 1 ? " byte" : " bytes")).c_str();
}

BOOL CGXObjectViewerWnd::Open(CWnd* pOwner, const GXObjectBlock& object, CPoint ptScreen, Listener* pListener)
{
    // The listener is replaced on every call, even when the window already exists, so the latest
    // caller receives the close notice.
    m_pListener = pListener;
    if (!m_hWnd) {
        m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
        PvRegisterStandardControls();  // the template makes its items by class name
        // The template has no WS_VISIBLE, so the dialog stays hidden while it is moved.
        // BringForward shows it.
        if (!CreateIndirect(&kTemplate, pOwner)) return FALSE;
        CRect rc;
        GetWindowRect(&rc);
        const CPoint pt = OnScreen(ptScreen, rc.Size());
        SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Fill(object);
    BringForward();
    return TRUE;
}

void CGXObjectViewerWnd::Fill(const GXObjectBlock& object)
{
    // An empty type name keeps the caption "Object", the same as the template's title.
    SetWindowText(object.typeName.empty() ? "Object" : object.typeName.c_str());
    SetDlgItemText(kTypeNameId, object.typeName.c_str());
    SetDlgItemText(kProgIdId, ("ProgID: " + object.progId).c_str());
    SetDlgItemText(kSizeId, SizeText(object.data.size()));
}

void CGXObjectViewerWnd::BringForward()
{
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The focus move is posted rather than done here, so it runs after the show and z-order
    // changes. WindowProc performs it only if the window is still visible.
    PostMessage(WM_GX_VIEWER_TAKEFOCUS);
}

void CGXObjectViewerWnd::Shut()
{
    if (!m_hWnd || m_bDestroying) return;
    const HWND hFocus = ::GetFocus();
    // Whether focus lies in the dialog must be read before DestroyWindow, because afterwards it
    // can no longer be traced to this window.
    const BOOL bHadFocus = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
    // PvWithValue runs DestroyWindow with m_bDestroying set to TRUE, so the WM_DESTROY branch does
    // not call the listener, and a nested Shut returns early.
    PvWithValue(m_bDestroying, TRUE, [this] { DestroyWindow(); });
    if (bHadFocus && m_hOwner && ::IsWindow(m_hOwner)) ::SetFocus(m_hOwner);
}

CString CGXObjectViewerWnd::GetItemText(UINT nID) const
{
    if (!m_hWnd) return CString();
    // Text longer than the 255-character buffer comes back cut short.
    char sz[256] = {};
    ::GetDlgItemText(m_hWnd, int(nID), sz, int(sizeof sz));
    return sz;
}

void CGXObjectViewerWnd::OnCancel()
{
    // Escape and the close box end here. With a listener the owner decides whether to close;
    // without one the dialog shuts itself.
    if (m_pListener)
        m_pListener->OnViewerWndClose();
    else
        Shut();
}

void CGXObjectViewerWnd::PaintIcon(CDC& dc)
{
    // The bitmap is loaded on the first paint and kept. If loading fails, nothing is drawn and the
    // load is tried again on the next paint.
    if (!m_icon.GetSafeHandle()) GXBLoadSysColorMappedBitmap(m_icon, GXB_IDB_OBJECT);
    CDC dcIcon;
    if (!m_icon.GetSafeHandle() || !dcIcon.CreateCompatibleDC(&dc)) return;
    CDCStateGuard guard(&dcIcon);
    guard.SelectBitmap(&m_icon);
    dc.BitBlt(kIconLeft, kIconTop, kIconSize, kIconSize, &dcIcon, 0, 0, SRCCOPY);
}

LRESULT CGXObjectViewerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GX_VIEWER_TAKEFOCUS:
        if (IsWindowVisible()) GotoDlgCtrl(GetDlgItem(kCloseId));
        return 0;
    case WM_PAINT: {
        // Only the icon is painted by hand; the static items and the button paint themselves.
        CPaintDC dc(this);
        PaintIcon(dc);
        return 0;
    }
    case WM_DESTROY:
        // Destroyed with its owner: the object closes as if the user had closed it.
        if (!m_bDestroying && m_pListener) {
            // A destroy that did not come from Shut, such as the owner being destroyed, is
            // reported to the listener once. The flag keeps the listener's own Shut call from
            // recursing.
            PvWithValue(m_bDestroying, TRUE, [this] { m_pListener->OnViewerWndClose(); });
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

/*
 * An edit control that takes room for a push button, drawn from a bitmap mapped to the system
 * colours, out of its non-client area on the left or the right. OnNcCalcSize sizes the button and
 * keeps its rectangle in the parent's client coordinates, and hit testing, painting and
 * invalidation convert from there. A press on the button captures the mouse, and moves switch the
 * pressed look on and off. A release over the button, F4 or Alt+Down sends the parent a WM_COMMAND
 * with the control's ID and code 0. A disabled control draws the button's face embossed.
 */
#include "grid/widgets/gxbdropedit.h"

#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxstate.h"
#include "grid/widgets/gxbres.h"
#include "platform/gdi/dcguard.h"

namespace {

// Room the button's frames take around the bitmap: two pixels each side.
constexpr int kButtonFrames = 4;
// The disabled look is drawn this far inside the button, clear of its frames.
constexpr int kEmbossInset = 2;
// Pattern where the source is black, destination where it is white.
constexpr DWORD kRopPatternWhereBlack = 0x00B8074A;

// Colours come from the application's colour table, which OnSysColorChange refreshes before the
// bitmap is reloaded.
COLORREF sysColor(int nIndex) { return GXGetAppData()->m_sysColors.LookupColor(DWORD(nIndex)); }

}  // namespace

IMPLEMENT_DYNAMIC(CGXBDropEdit, CEdit)

BEGIN_MESSAGE_MAP(CGXBDropEdit, CEdit)
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_ENABLE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
END_MESSAGE_MAP()

void CGXBDropEdit::loadBitmap()
{
    m_bmpButton.DeleteObject();
    m_sizeBitmap = CSize(0, 0);
    // With no bitmap handle, OnNcCalcSize leaves the button rectangle empty, so the control acts
    // as a plain edit.
    if (m_nBitmapId == 0) return;
    BITMAP bm{};
    if (!GXBLoadSysColorMappedBitmap(m_bmpButton, m_nBitmapId) || !m_bmpButton.GetBitmap(&bm)) {
        m_bmpButton.DeleteObject();
        // A failed load clears the ID as well, so a later colour change does not retry it.
        m_nBitmapId = 0;
        return;
    }
    m_sizeBitmap = CSize(bm.bmWidth, bm.bmHeight);
}

BOOL CGXBDropEdit::SetButtonBitmap(UINT nIDBitmap)
{
    m_nBitmapId = WORD(nIDBitmap);
    m_rcButton.SetRectEmpty();
    loadBitmap();
    // SWP_FRAMECHANGED sends WM_NCCALCSIZE, which takes the button's new width from the client
    // area.
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

void CGXBDropEdit::SetButtonAtRight(BOOL bRight)
{
    // Only OnNcCalcSize reads this bit, so the button moves at the next frame recalculation.
    m_nFlags = WORD(bRight ? (m_nFlags | ButtonRight) : (m_nFlags & ~ButtonRight));
}

// For example, gaps of 2 and 3 with a 12-pixel bitmap give 2 + 3 + 12 + 4 = 21 pixels.
int CGXBDropEdit::buttonWidth() const { return m_nLeftGap + m_nRightGap + m_sizeBitmap.cx + kButtonFrames; }

BOOL CGXBDropEdit::HitTestButton(CPoint point, BOOL bClient)
{
    CWnd* pParent = GetParent();
    if (m_rcButton.IsRectEmpty() || !pParent) return FALSE;
    // A client point goes through screen coordinates into the parent's client coordinates, where
    // m_rcButton lives.
    if (bClient) ClientToScreen(&point);
    pParent->ScreenToClient(&point);
    return m_rcButton.PtInRect(point);
}

void CGXBDropEdit::NotifyDropDown()
{
    // The notification code is 0; the parent tells the drop request apart by the control's ID and
    // the window handle.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CGXBDropEdit::invalidateButton()
{
    if (CWnd* pParent = GetParent(); pParent && !m_rcButton.IsRectEmpty()) pParent->InvalidateRect(&m_rcButton, FALSE);
}

void CGXBDropEdit::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    CEdit::OnNcCalcSize(bCalcValidRects, lpncsp);
    m_rcButton.SetRectEmpty();
    if (!m_bmpButton.GetSafeHandle()) return;
    RECT& rc = lpncsp->rgrc[0];
    // The width is clamped to the rectangle: a 15-pixel rectangle with a 21-pixel button gives 15
    // and leaves an empty client area, and a negative width gives 0.
    const int cx = std::min<int>(buttonWidth(), std::max<int>(0, rc.right - rc.left));
    if (m_nFlags & ButtonRight) {
        rc.right -= cx;
        m_rcButton.SetRect(rc.right, rc.top, rc.right + cx, rc.bottom);
    } else {
        rc.left += cx;
        m_rcButton.SetRect(rc.left - cx, rc.top, rc.left, rc.bottom);
    }
}

void CGXBDropEdit::OnNcPaint()
{
    CEdit::OnNcPaint();
    CWnd* pParent = GetParent();
    if (!m_bmpButton.GetSafeHandle() || m_rcButton.IsRectEmpty() || !pParent) return;
    CRect rc = m_rcButton;
    // m_rcButton goes from parent-client to screen and then to window-relative coordinates, where
    // the window DC draws.
    pParent->ClientToScreen(&rc);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    rc.OffsetRect(-rcWindow.left, -rcWindow.top);

    CDC* pDC = GetWindowDC();
    if (!pDC) return;
    const CRect rcLocal(0, 0, rc.Width(), rc.Height());
    CDC dcMem;
    CBitmap bmpMem;
    // The button is drawn off-screen and copied in a single BitBlt.
    if (dcMem.CreateCompatibleDC(pDC) && bmpMem.CreateCompatibleBitmap(pDC, rc.Width(), rc.Height())) {
        CDCStateGuard guard(&dcMem);
        guard.SelectBitmap(&bmpMem);
        DrawButton(&dcMem, rcLocal);
        if (!IsWindowEnabled()) {
            CRect inner = rcLocal;
            inner.DeflateRect(kEmbossInset, kEmbossInset);
            drawDisabled(&dcMem, inner);
        }
        pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcMem, 0, 0, SRCCOPY);
    } else {
        // No memory context: draw in place.
        CDCStateGuard guard(pDC);
        guard.SetViewportOrg(rc.TopLeft());
        DrawButton(pDC, rcLocal);
    }
    ReleaseDC(pDC);
}

// The embossed look: what is neither face nor highlight becomes a highlight shadow one pixel
// down and right, with the shadow colour on top at its own place.
void CGXBDropEdit::drawDisabled(CDC* pDC, const CRect& inner)
{
    // The shadow copy is one pixel smaller, so at least two pixels are needed each way.
    if (inner.Width() <= 1 || inner.Height() <= 1) return;
    CDC dcMask;
    CBitmap bmpMask;
    if (!dcMask.CreateCompatibleDC(pDC) || !bmpMask.CreateBitmap(inner.Width(), inner.Height(), 1, 1, nullptr)) return;
    CDCStateGuard maskGuard(&dcMask);
    maskGuard.SelectBitmap(&bmpMask);
    // Colour to monochrome: pixels of the source's background colour become white.
    CDCStateGuard guard(pDC);
    guard.SetBkColor(sysColor(COLOR_BTNFACE));
    // On the first pass face pixels turn white; the OR pass adds the highlight pixels, so black
    // marks only the glyph and the dark frame.
    dcMask.BitBlt(0, 0, inner.Width(), inner.Height(), pDC, inner.left, inner.top, SRCCOPY);
    pDC->SetBkColor(sysColor(COLOR_BTNHIGHLIGHT));
    dcMask.BitBlt(0, 0, inner.Width(), inner.Height(), pDC, inner.left, inner.top, SRCPAINT);

    // Monochrome to colour: black stays black, white becomes white.
    pDC->SetBkColor(RGB(255, 255, 255));
    guard.SetTextColor(RGB(0, 0, 0));
    CBrush brHighlight, brShadow;
    brHighlight.CreateSolidBrush(sysColor(COLOR_BTNHIGHLIGHT));
    brShadow.CreateSolidBrush(sysColor(COLOR_BTNSHADOW));
    CDCStateGuard brushGuard(pDC);
    brushGuard.SelectBrush(&brHighlight);
    pDC->BitBlt(inner.left + 1, inner.top + 1, inner.Width() - 1, inner.Height() - 1, &dcMask, 0, 0,
                kRopPatternWhereBlack);
    brushGuard.SelectBrush(&brShadow);
    pDC->BitBlt(inner.left, inner.top, inner.Width(), inner.Height(), &dcMask, 0, 0, kRopPatternWhereBlack);
}

void CGXBDropEdit::DrawButton(CDC* pDC, const CRect& rect)
{
    const COLORREF face = sysColor(COLOR_BTNFACE);
    const COLORREF shadow = sysColor(COLOR_BTNSHADOW);
    // Pressed gives one shadow frame; raised gives an outer face/frame pair and an inner
    // highlight/shadow pair. Both leave the face filled one pixel inside the last frame.
    const bool bPressed = (m_nFlags & Pressed) != 0;
    CRect rc = rect;
    if (bPressed) {
        pDC->Draw3dRect(&rc, shadow, shadow);
    } else {
        pDC->Draw3dRect(&rc, face, sysColor(COLOR_WINDOWFRAME));
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, sysColor(COLOR_BTNHIGHLIGHT), shadow);
    }
    rc.DeflateRect(1, 1);
    pDC->FillSolidRect(&rc, face);

    if (!m_bmpButton.GetSafeHandle()) return;
    CDC dcBitmap;
    if (!dcBitmap.CreateCompatibleDC(pDC)) return;
    CDCStateGuard guard(&dcBitmap);
    guard.SelectBitmap(&m_bmpButton);
    const int shift = bPressed ? 1 : 0;
    // The bitmap is centred vertically: a 20-pixel button with a 12-pixel bitmap puts it 4 pixels
    // down, plus one pixel right and down when pressed.
    pDC->BitBlt(rect.left + m_nLeftGap + shift, rect.top + (rect.Height() - m_sizeBitmap.cy) / 2 + shift,
                m_sizeBitmap.cx, m_sizeBitmap.cy, &dcBitmap, 0, 0, SRCCOPY);
}

LRESULT CGXBDropEdit::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CEdit::OnNcHitTest(point);
    // Over the button the base returns HTNOWHERE. HTBORDER makes the system send the non-client
    // button messages to this window.
    if (hit == HTNOWHERE && HitTestButton(point, FALSE)) return HTBORDER;
    return hit;
}

void CGXBDropEdit::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // The Pressed check keeps a press that is already tracked from starting a second capture.
    if (!(m_nFlags & Pressed) && HitTestButton(point, FALSE)) {
        m_nFlags |= Pressed | Tracking;
        invalidateButton();
        // The pressed look is painted before capture begins, so it shows at once.
        UpdateWindow();
        // From now on mouse messages come to the client handlers in client coordinates, so those
        // hit tests pass TRUE.
        SetCapture();
        return;
    }
    CEdit::OnNcLButtonDown(nHitTest, point);
}

// The frame gets double clicks whatever the class asks for; on the button the second press is
// one more press.
void CGXBDropEdit::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    if (!(m_nFlags & Pressed) && HitTestButton(point, FALSE)) {
        OnNcLButtonDown(nHitTest, point);
        return;
    }
    CEdit::OnNcLButtonDblClk(nHitTest, point);
}

void CGXBDropEdit::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!(m_nFlags & Tracking)) {
        CEdit::OnMouseMove(nFlags, point);
        return;
    }
    const bool bOver = HitTestButton(point, TRUE) != FALSE;
    // The look is changed and invalidated only when the pointer crosses the button's edge.
    if (bOver != ((m_nFlags & Pressed) != 0)) {
        m_nFlags = WORD(bOver ? (m_nFlags | Pressed) : (m_nFlags & ~Pressed));
        invalidateButton();
    }
}

bool CGXBDropEdit::endTracking()
{
    m_nFlags &= WORD(~Tracking);
    if (GetCapture() == this) ReleaseCapture();
    // Capture is released before the pressed state is read; the caller may ignore the result.
    const bool bWasPressed = (m_nFlags & Pressed) != 0;
    if (bWasPressed) {
        m_nFlags &= WORD(~Pressed);
        invalidateButton();
    }
    return bWasPressed;
}

void CGXBDropEdit::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!(m_nFlags & Tracking)) {
        CEdit::OnLButtonUp(nFlags, point);
        return;
    }
    endTracking();
    // Only a release over the button asks for the drop; a release elsewhere just ends the press.
    if (HitTestButton(point, TRUE)) NotifyDropDown();
}

void CGXBDropEdit::OnCancelMode()
{
    // A cancelled press ends without a notification.
    if (m_nFlags & Tracking) endTracking();
    CEdit::OnCancelMode();
}

void CGXBDropEdit::OnEnable(BOOL bEnable)
{
    // The button's look depends on the enabled state, so it is repainted.
    invalidateButton();
    CEdit::OnEnable(bEnable);
}

void CGXBDropEdit::OnSysColorChange()
{
    GXGetAppData()->m_sysColors.Refresh();
    // The bitmap is reloaded with the new colour mapping after the table is refreshed.
    loadBitmap();
    CEdit::OnSysColorChange();
}

void CGXBDropEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_F4) {
        NotifyDropDown();
        return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGXBDropEdit::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A system key is Alt plus the key, so this is Alt+Down.
    if (nChar == VK_DOWN) {
        NotifyDropDown();
        return;
    }
    CEdit::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

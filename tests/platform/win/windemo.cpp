// A small program for the end-to-end tests of the window system: a main window with a button
// that shows a message box, and a line that shows what was typed. Driven by PV_SCRIPT.

#include "platform/win/win.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Command id of the demo button. DemoWindow's message map routes BN_CLICKED with this id to
// OnPressed, and the list takes the next id, kButtonId + 1.
const UINT kButtonId = 100;

// A push button drawn here, as the controls library is not part of the window system.
class DemoButton : public CWnd {
public:
    // Registers a window class with double-click messages and the arrow cursor, then creates a
    // visible tab-stop child. A FALSE result lets the parent's OnCreate fail.
    BOOL Create(LPCTSTR text, const RECT& r, CWnd* parent, UINT id)
    {
        LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
        return CWnd::Create(cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, parent, id);
    }

protected:
    // True only between a left press on this button and its release, so a release that did not
    // start here neither repaints nor clicks.
    bool m_pressed = false;

    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        // The edge is sunken while pressed and raised otherwise. OnLButtonDown and OnLButtonUp
        // invalidate the button so the edge switches.
        dc.DrawEdge(&r, m_pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        CString text;
        GetWindowText(text);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The focus rectangle sits 4 pixels inside the edge and is drawn only while this button
        // holds keyboard focus. OnSetFocus and OnKillFocus invalidate the button so the rectangle
        // appears and goes.
        if (::GetFocus() == m_hWnd) {
            r.DeflateRect(4, 4);
            dc.DrawFocusRect(&r);
        }
    }
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        m_pressed = true;
        // Capture makes the release reach this button even after the mouse has left it, so
        // m_pressed is cleared on every release.
        SetCapture();
        SetFocus();
        Invalidate();
    }
    afx_msg void OnLButtonUp(UINT, CPoint pt)
    {
        if (!m_pressed) return;
        m_pressed = false;
        ReleaseCapture();
        Invalidate();
        CRect r;
        GetClientRect(&r);
        // pt is in client coordinates, so a release outside the button's own rectangle cancels the
        // click. A release inside sends the parent a WM_COMMAND carrying BN_CLICKED and the
        // button's id, and SendMessage returns only once the parent has handled it.
        if (r.PtInRect(pt))
            GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(m_hWnd));
    }
    afx_msg void OnSetFocus(CWnd*) { Invalidate(); }
    afx_msg void OnKillFocus(CWnd*) { Invalidate(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DemoButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

// A panel of numbered lines with both scroll bars and a sunken edge; it scrolls its pixels.
class DemoList : public CWnd {
public:
    BOOL Create(const RECT& r, CWnd* parent, UINT id)
    {
        LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
        if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, cls, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, r, parent,
                            id))
            return FALSE;
        // The vertical range is 0 to 39, one position per line, and the page is the number of
        // lines that fit, so the thumb's size matches what shows.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kLines - 1, UINT(visibleLines()), 0, 0};
        SetScrollInfo(SB_VERT, &si);
        SCROLLINFO sh{sizeof sh, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 0, 0};
        SetScrollInfo(SB_HORZ, &sh);
        return TRUE;
    }

protected:
    static const int kLines = 40;
    static const int kLineHeight = 16;
    // Index of the first line shown. OnPaint offsets every line by it, and OnVScroll keeps it
    // between 0 and kLines minus the page.
    int m_top = 0;

    int visibleLines()
    {
        CRect r;
        GetClientRect(&r);
        // Counts the whole lines that fit the client height, at least 1, so a page step moves by
        // at least one line even in a very short window.
        return std::max(1, int(r.Height() / kLineHeight));
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        dc.SetBkMode(TRANSPARENT);
        for (int i = 0; i < kLines; ++i) {
            CString s;
            s.Format("Line %d", i + 1);
            // All 40 lines are drawn on each paint at y = (i - m_top) * 16. Lines above or below
            // the client area fall outside it and are clipped.
            dc.TextOut(4, (i - m_top) * kLineHeight, s);
        }
    }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar*)
    {
        int page = visibleLines();
        int top = m_top;
        // Other codes, such as SB_ENDSCROLL, leave the position as it is.
        switch (code) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = int(pos); break;
        default: return;
        }
        // Example: with 9 lines visible, the top can range from 0 to 31. A page down from 30 gives
        // 39, which is clamped to 31.
        top = std::clamp(top, 0, std::max(0, kLines - page));
        if (top == m_top) return;
        // Shifts the pixels already shown by the line difference, so only the newly exposed strip
        // is invalidated; going from 30 to 31 shifts them by -16. UpdateWindow then paints that
        // strip at once rather than waiting for a later paint.
        ScrollWindow(0, (m_top - top) * kLineHeight);
        m_top = top;
        SetScrollPos(SB_VERT, m_top);
        UpdateWindow();
    }
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint)
    {
        // Scrolls three lines per whole WHEEL_DELTA notch, downward for a negative delta: -240
        // gives 6 SB_LINEDOWN steps. Integer division drops a delta smaller than one notch, so it
        // scrolls nothing.
        for (int n = std::abs(delta) / WHEEL_DELTA * 3; n > 0; --n)
            OnVScroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DemoList, CWnd)
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class DemoWindow : public CWnd {
public:
    BOOL CreateMain()
    {
        LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
        return CreateEx(0, cls, "Window Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 420, 240, nullptr, nullptr);
    }
    // F8 starts work done in slices while no message waits, as a program counting records in its
    // idle time does; a red band shows while it lasts.
    bool Working() const { return m_working; }
    // Sleeps 5 ms per slice. Once kWorkMs has passed since F8, it ends the work and repaints to
    // remove the red band. The unsigned DWORD subtraction gives the elapsed time even if the tick
    // count wraps between the two readings.
    void WorkSlice()
    {
        ::Sleep(5);
        if (GetTickCount() - m_workStart < kWorkMs) return;
        m_working = false;
        Invalidate();
    }
    static const DWORD kWorkMs = 4000;

protected:
    DemoButton m_button;
    DemoList m_list;
    CString m_typed;
    int m_presses = 0;
    DWORD m_workStart = 0;
    bool m_working = false;

    // Creates the two children. Returning -1 makes creation of the main window fail, so CreateMain
    // returns FALSE and main exits with 1.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CWnd::OnCreate(cs) == -1) return -1;
        if (!m_button.Create("Press me", CRect(20, 20, 140, 50), this, kButtonId)) return -1;
        if (!m_list.Create(CRect(220, 20, 390, 170), this, kButtonId + 1)) return -1;
        return 0;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        CString line;
        line.Format("Typed: %s", static_cast<LPCTSTR>(m_typed));
        dc.TextOut(20, 80, line);
        line.Format("Presses: %d", m_presses);
        dc.TextOut(20, 110, line);
        // The band spans 20 to 200 across and 140 to 190 down, 180 by 50 pixels, and is painted
        // only while m_working is set.
        if (Working()) dc.FillSolidRect(CRect(20, 140, 200, 190), RGB(255, 0, 0));
    }
    afx_msg void OnChar(UINT ch, UINT, UINT)
    {
        // Keeps only printable ASCII from space to tilde; Backspace, Enter and any non-ASCII
        // character are dropped.
        if (ch < 32 || ch > 126) return;
        m_typed += char(ch);
        Invalidate();
    }
    afx_msg void OnPressed()
    {
        ++m_presses;
        Invalidate();
        AfxMessageBox("The button was pressed.", MB_OK | MB_ICONINFORMATION);
        SetFocus();  // typing goes to the window again
    }
    // F9 asks until the user gives up, like a program waiting for a file or a database.
    afx_msg void OnKeyDown(UINT vk, UINT, UINT)
    {
        // F8 records the start time and marks the work as running. Main's loop then calls
        // WorkSlice whenever no message waits.
        if (vk == VK_F8) {
            m_workStart = GetTickCount();
            m_working = true;
            Invalidate();
            return;
        }
        if (vk != VK_F9) return;
        // Shows the box again after each Retry and returns only on Cancel.
        while (AfxMessageBox("The file is not there yet.", MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY) {}
    }
    // Destroying the main window posts WM_QUIT, which ends main's loop through AfxPumpMessage.
    afx_msg void OnDestroy()
    {
        CWnd::OnDestroy();
        ::PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DemoWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_BN_CLICKED(kButtonId, OnPressed)
END_MESSAGE_MAP()

}  // namespace

int main()
{
    PvSetMessageBoxCaption("Window Test");
    DemoWindow w;
    if (!w.CreateMain()) return 1;
    PvSetMainWindow(w.m_hWnd);
    w.SetFocus();
    for (MSG m;;) {
        while (w.Working() && !::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) w.WorkSlice();
        // A false return means WM_QUIT was taken from the queue.
        if (!AfxPumpMessage()) break;
    }
    return 0;
}

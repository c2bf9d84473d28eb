#pragma once
// The frame window of a demo page: its grid fills the client area, and closing it ends the
// page's message loop. A page points g_pDemoFrameGrid at its grid while it runs.

#include <cstdio>

#include "platform/win/win.h"

inline CWnd* g_pDemoFrameGrid = nullptr;

// The pages' scroll bars, which the host chooses: shown while the sheet does not fit, the last
// page kept at the window's edge and the thumb sized to the page.
constexpr int kDemoScrollBarMode = 2 | 8;

// At exit: "vbar shown thumb TOP-BOTTOM pos P" or "vbar hidden", for a run to check the thumb.
inline void PrintDemoVerticalBar(CWnd& grid)
{
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof sbi;
    if (!::GetScrollBarInfo(grid.GetSafeHwnd(), OBJID_VSCROLL, &sbi) || (sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE)) {
        std::printf("vbar hidden\n");
        return;
    }
    std::printf("vbar shown thumb %d-%d pos %d\n", int(sbi.xyThumbTop), int(sbi.xyThumbBottom),
                ::GetScrollPos(grid.GetSafeHwnd(), SB_VERT));
}

inline LRESULT DemoFrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_SIZE:
        if (g_pDemoFrameGrid && g_pDemoFrameGrid->GetSafeHwnd())
            g_pDemoFrameGrid->MoveWindow(0, 0, LOWORD(l), HIWORD(l));
        return 0;
    case WM_DESTROY:
        // The grid window still stands: its bar is read before it goes.
        if (g_pDemoFrameGrid && g_pDemoFrameGrid->GetSafeHwnd()) PrintDemoVerticalBar(*g_pDemoFrameGrid);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

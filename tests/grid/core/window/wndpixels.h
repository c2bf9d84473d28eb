#pragma once
// A window's pixels once its pending paints are done, and the check that what the paints left
// is what painting the whole window again gives.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/pvwin.h"
#include "platform/win/win.h"

// The top-left nWidth x nHeight of the window's client area, every nStep-th column.
inline std::vector<COLORREF> WndPixels(CWnd& wnd, int nWidth, int nHeight, int nStep = 1)
{
    PvPumpMessages();
    CClientDC dc(&wnd);
    std::vector<COLORREF> v;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; x += nStep) v.push_back(dc.GetPixel(x, y));
    return v;
}

inline std::vector<COLORREF> WndRepaintedPixels(CWnd& wnd, int nWidth, int nHeight, int nStep = 1)
{
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
    return WndPixels(wnd, nWidth, nHeight, nStep);
}

// Takes the two pictures in their order: as two arguments of one call they would be taken in
// the compiler's order, and the repaint could come first.
inline ::testing::AssertionResult LeftAsRepaint(CWnd& wnd, int nWidth, int nHeight, int nStep = 1)
{
    const std::vector<COLORREF> painted = WndPixels(wnd, nWidth, nHeight, nStep);
    const std::vector<COLORREF> repainted = WndRepaintedPixels(wnd, nWidth, nHeight, nStep);
    const int nCols = (nWidth + nStep - 1) / nStep;
    for (size_t i = 0; i < painted.size() && i < repainted.size(); ++i)
        if (painted[i] != repainted[i])
            return ::testing::AssertionFailure() << "the first pixel a full repaint changes is at x "
                                                 << int(i) % nCols * nStep << ", y " << int(i) / nCols;
    return ::testing::AssertionSuccess();
}

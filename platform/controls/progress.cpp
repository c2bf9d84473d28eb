// The progress bar.

#include "platform/controls/ctlimpl.h"

#include <algorithm>

namespace pvctl {

// Position, range, step and the two colours live here; CLR_DEFAULT in a colour means the matching
// system colour at paint time.
struct ProgressCtl : TableControl<ProgressCtl> {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;

    ProgressCtl(HWND hw, const CREATESTRUCT*) : TableControl(hw) {}

    // Answers the old position and repaints only on a change. The test on high > low keeps
    // std::clamp from being given bounds in the wrong order; an empty or inverted range pins the
    // position to low. With the range 0 to 100, setPos(150) stores 100.
    int setPos(int p)
    {
        int old = pos;
        pos = high > low ? std::clamp(p, low, high) : low;
        if (pos != old) InvalidateRect(h, nullptr, TRUE);
        return old;
    }

    void paint(HDC hdc) override
    {
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(h, &rc);
        dc->FillSolidRect(&rc, back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : back);
        dc->DrawEdge(&rc, BDR_SUNKENOUTER, BF_RECT);
        RECT in = rc;
        rInflate(&in, -2, -2);
        // No bar is drawn when the range is empty or inverted, or when the 2-pixel inset leaves no
        // room.
        long range = long(high) - long(low);
        if (range <= 0 || in.right <= in.left || in.bottom <= in.top) return;
        COLORREF c = bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : bar;
        bool vertical = (style() & PBS_VERTICAL) != 0;
        int span = vertical ? in.bottom - in.top : in.right - in.left;
        // The filled length is proportional to the position's share of the range: span 200, range
        // 0 to 100, position 25 gives 50 pixels.
        int filled = int(span * (long(pos) - low) / range);
        if (vertical) {
            RECT f{in.left, in.bottom - filled, in.right, in.bottom};
            dc->FillSolidRect(&f, c);
            return;
        }
        if (style() & PBS_SMOOTH) {
            RECT f{in.left, in.top, in.left + filled, in.bottom};
            dc->FillSolidRect(&f, c);
            return;
        }
        // Blocks, as the classic bar shows them.
        int bh = in.bottom - in.top;
        // Blocks are two thirds of the height wide (at least 2) with 2-pixel gaps, and the last
        // one is cut at the filled length; an 18-pixel bar gives 12-wide blocks every 14 pixels.
        int bw = std::max(2, bh * 2 / 3);
        for (int x = in.left; x < in.left + filled; x += bw + 2) {
            RECT f{x, in.top, std::min<LONG>(x + bw, in.left + filled), in.bottom};
            dc->FillSolidRect(&f, c);
        }
    }

    // The old range, packed as PBM_SETRANGE answers it.
    LRESULT setRange(int lo, int hi)
    {
        // MAKELONG keeps only the low 16 bits of each old bound.
        LRESULT old = MAKELONG(low, high);
        low = lo;
        high = hi;
        // The current position is clamped again into the new range.
        setPos(pos);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    LRESULT setColor(COLORREF& slot, LPARAM lp)
    {
        COLORREF o = slot;
        slot = COLORREF(lp);
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(o);
    }

    // The messages, one method each; kMessages says which answers which.
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM) { return 0; }
    // Each bound is a 16-bit unsigned number here: 0 to 65,535.
    LRESULT onSetRange(UINT, WPARAM, LPARAM lp) { return setRange(int(LOWORD(lp)), int(HIWORD(lp))); }
    // The 32-bit form takes both bounds whole from wParam and lParam.
    LRESULT onSetRange32(UINT, WPARAM wp, LPARAM lp) { return setRange(int(wp), int(lp)); }
    LRESULT onGetRange(UINT, WPARAM wp, LPARAM lp)
    {
        if (auto* r = reinterpret_cast<PBRANGE*>(lp)) {
            r->iLow = low;
            r->iHigh = high;
        }
        // A nonzero wParam asks for the low bound, zero for the high; the PBRANGE is filled only
        // when one is given.
        return wp ? low : high;
    }
    LRESULT onSetPos(UINT, WPARAM wp, LPARAM) { return setPos(int(wp)); }
    LRESULT onGetPos(UINT, WPARAM, LPARAM) { return pos; }
    // The move is relative, and the result is clamped like any other position.
    LRESULT onDeltaPos(UINT, WPARAM wp, LPARAM) { return setPos(pos + int(wp)); }
    LRESULT onSetStep(UINT, WPARAM wp, LPARAM)
    {
        int old = step;
        step = int(wp);
        return old;
    }
    LRESULT onStepIt(UINT, WPARAM, LPARAM)
    {
        // Stepping past the end wraps round to the start.
        int old = pos;
        int p = pos + step;
        // The overshoot carries past the other end: range 0 to 100, position 95, step 10 gives
        // 105, then 5. A negative step from 3 by 10 gives -7, then 93.
        if (p > high) p = low + (p - high);
        if (p < low) p = high - (low - p);
        setPos(p);
        return old;
    }
    LRESULT onSetBarColor(UINT, WPARAM, LPARAM lp) { return setColor(bar, lp); }
    LRESULT onSetBkColor(UINT, WPARAM, LPARAM lp) { return setColor(back, lp); }

    static constexpr Row kMessages[] = {
        Row(WM_GETDLGCODE, &Self::onGetDlgCode),  Row(PBM_SETRANGE, &Self::onSetRange),
        Row(PBM_SETRANGE32, &Self::onSetRange32), Row(PBM_GETRANGE, &Self::onGetRange),
        Row(PBM_SETPOS, &Self::onSetPos),         Row(PBM_GETPOS, &Self::onGetPos),
        Row(PBM_DELTAPOS, &Self::onDeltaPos),     Row(PBM_SETSTEP, &Self::onSetStep),
        Row(PBM_STEPIT, &Self::onStepIt),         Row(PBM_SETBARCOLOR, &Self::onSetBarColor),
        Row(PBM_SETBKCOLOR, &Self::onSetBkColor)};
};

// Registered globally under the standard progress class name.
void RegisterProgress() { RegisterControlClass(PROGRESS_CLASS, CtlProc<ProgressCtl>, CS_GLOBALCLASS); }

}  // namespace pvctl

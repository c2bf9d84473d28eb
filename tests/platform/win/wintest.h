/*
 * Gives each test a headless window system and two window classes whose messages are recorded.
 * SetUp resets the window system, points s_current at the running fixture, and registers a plain
 * class and a CS_DBLCLKS class that share one static proc. For each message, proc appends a Rec to
 * the current fixture's log and calls its onMessage hook. It can then answer WM_MOUSEACTIVATE or
 * paint a fill colour, and otherwise hands the message to DefWindowProc. The helpers create
 * top-level and child windows of these classes and query the log by window and message.
 */
#pragma once
// A headless desktop per test, and a window class that records the messages it receives.

#include "platform/win/win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

// One received message. Equality compares window, message and wParam only, so expected lists can
// be written without lParam, which defaults to 0.
struct Rec {
    HWND h;
    UINT msg;
    WPARAM wp;
    LPARAM lp = 0;
    bool operator==(const Rec& o) const { return h == o.h && msg == o.msg && wp == o.wp; }
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.h << ", 0x" << std::hex << r.msg << ", " << std::dec << r.wp << "}";
}

class WinTest : public ::testing::Test {
protected:
    // The fixture of the running test, through which the shared proc reaches its log and settings.
    // Outside SetUp and TearDown it is null, and proc then only calls DefWindowProc.
    static inline WinTest* s_current = nullptr;

    std::vector<Rec> log;
    std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;
    // CLR_INVALID leaves WM_PAINT to the default procedure. Any other colour makes proc fill the
    // whole client area with it and record the update rectangle.
    COLORREF fillOnPaint = CLR_INVALID;
    RECT lastPaintRect{};
    LRESULT mouseActivateAnswer = 0;  // 0: the default procedure answers

    void SetUp() override
    {
        // Every window call of the test runs on the headless backend. The reset clears whatever
        // the previous test left before the classes are registered.
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        s_current = this;
        registerClass("WinTestPlain", 0);
        registerClass("WinTestDbl", CS_DBLCLKS);
    }

    void TearDown() override
    {
        PvResetWindowSystem();
        s_current = nullptr;
    }

    static void registerClass(const char* name, UINT style)
    {
        WNDCLASS wc{};
        // Registration is skipped when a class of this name already exists.
        if (GetClassInfo(nullptr, name, &wc)) return;
        wc.style = style;
        wc.lpfnWndProc = &proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }

    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        WinTest* t = s_current;
        if (!t) return DefWindowProc(h, m, w, l);
        t->log.push_back(Rec{h, m, w, l});
        if (t->onMessage) t->onMessage(h, m, w, l);
        // A nonzero answer replaces the default procedure's answer; the message is still logged
        // and passed to onMessage first.
        if (m == WM_MOUSEACTIVATE && t->mouseActivateAnswer) return t->mouseActivateAnswer;
        if (m == WM_PAINT && t->fillOnPaint != CLR_INVALID) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            // rcPaint is saved first; the fill then covers the whole client area, not just the
            // invalid part.
            t->lastPaintRect = ps.rcPaint;
            RECT all;
            GetClientRect(h, &all);
            CDC::FromHandle(dc)->FillSolidRect(&all, t->fillOnPaint);
            EndPaint(h, &ps);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    }

    HWND makeTop(UINT classStyle = 0)
    {
        HWND h =
            CreateWindowEx(0, classStyle & CS_DBLCLKS ? "WinTestDbl" : "WinTestPlain", "Test",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }

    HWND makeChild(HWND parent, int id, RECT r, UINT classStyle = 0)
    {
        HWND h = CreateWindowEx(0, classStyle & CS_DBLCLKS ? "WinTestDbl" : "WinTestPlain", "", WS_CHILD | WS_VISIBLE,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }

    // Returns the messages from WM_USER up to WM_APP - 1 that reached h, in order of arrival.
    std::vector<UINT> userMessages(HWND h) const
    {
        std::vector<UINT> v;
        for (const Rec& r : log)
            if (r.h == h && r.msg >= WM_USER && r.msg < WM_APP) v.push_back(r.msg);
        return v;
    }

    // Returns mouse button messages from WM_LBUTTONDOWN through WM_MBUTTONDBLCLK, covering the
    // left, right and middle buttons including double clicks.
    std::vector<UINT> buttonMessages(HWND h) const
    {
        std::vector<UINT> v;
        for (const Rec& r : log)
            if (r.h == h && r.msg >= WM_LBUTTONDOWN && r.msg <= WM_MBUTTONDBLCLK) v.push_back(r.msg);
        return v;
    }

    bool saw(HWND h, UINT m) const { return count(h, m) > 0; }

    int count(HWND h, UINT m) const
    {
        int n = 0;
        for (const Rec& r : log)
            if (r.h == h && r.msg == m) ++n;
        return n;
    }

    // Returns the earliest matching record, or a zero-filled record when none matches.
    const Rec& first(HWND h, UINT m) const
    {
        for (const Rec& r : log)
            if (r.h == h && r.msg == m) return r;
        static Rec none{};
        return none;
    }

    // Reads through a window DC, so x and y are client coordinates of h.
    static COLORREF pixel(HWND h, int x, int y)
    {
        HDC dc = GetDC(h);
        COLORREF c = CDC::FromHandle(dc)->GetPixel(x, y);
        ReleaseDC(h, dc);
        return c;
    }
};

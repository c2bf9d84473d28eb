/*
 * Gives each test a fresh headless window system and a visible 600x400 pop-up parent, whose window
 * procedure records each child notification as a Note so that tests can assert what arrived. SetUp
 * forces the headless backend, resets the window system, registers the controls and points
 * s_current at the running fixture; the static proc appends to that fixture's notes, and TearDown
 * resets the window system and clears the pointer. The helpers create children with a control id,
 * feed clicks, text and key strokes through the input layer, and pump messages after each, so that
 * their effects are visible once they return.
 */
#pragma once
// A headless desktop per test with a parent window that records its controls' notifications.

#include "platform/controls/controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

struct Note {
    UINT id;
    int code;
    bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.id << ", " << n.code << "}"; }

class CtlTest : public ::testing::Test {
protected:
    // A window procedure has no fixture argument, so proc reaches the running test only through
    // this pointer; it is null outside SetUp..TearDown, and then nothing is recorded.
    static inline CtlTest* s_current = nullptr;
    HWND parent = nullptr;
    std::vector<Note> notes;

    void SetUp() override
    {
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvRegisterStandardControls();
        s_current = this;
        WNDCLASS wc{};
        // The parent class is registered only when the lookup finds it missing; otherwise the
        // existing registration is reused.
        if (!GetClassInfo(nullptr, "CtlTestParent", &wc)) {
            wc.lpfnWndProc = &proc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
            wc.lpszClassName = "CtlTestParent";
            RegisterClass(&wc);
        }
        parent = CreateWindowEx(0, "CtlTestParent", "Test", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
        PvPumpMessages();
    }

    void TearDown() override
    {
        PvResetWindowSystem();
        s_current = nullptr;
    }

    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // A non-zero lParam marks a control's notification, so commands that carry 0 in lParam are
        // not recorded. The code goes through short so that a negative 16-bit code is stored as a
        // negative int.
        if (s_current && m == WM_COMMAND && l) s_current->notes.push_back({LOWORD(w), int(short(HIWORD(w)))});
        if (s_current && m == WM_NOTIFY && l) {
            auto* nm = reinterpret_cast<NMHDR*>(l);
            s_current->notes.push_back({UINT(nm->idFrom), int(nm->code)});
        }
        return DefWindowProc(h, m, w, l);
    }

    HWND make(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, UINT id)
    {
        HWND h = CreateWindowEx(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        // The pump lets the messages sent during creation run before the handle is returned.
        PvPumpMessages();
        return h;
    }

    // A top-level window of its own class, for tests whose parent must answer messages itself.
    static HWND makeParent(const char* cls, WNDPROC proc, int x = 0)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = cls;
        RegisterClass(&wc);
        return CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, x, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    }

    // Clicks at a point in the client area of h.
    static void click(HWND h, int x, int y, bool dbl = false)
    {
        POINT p{x, y};
        // PvInputClick takes screen coordinates, so the client point is converted first.
        ClientToScreen(h, &p);
        PvInputClick(p.x, p.y, PV_BUTTON_LEFT, dbl);
        PvPumpMessages();
    }
    static void type(const char* s)
    {
        PvInputText(s);
        PvPumpMessages();
    }
    static void key(UINT vk, bool ctrl = false, bool shift = false, bool alt = false)
    {
        PvInputKeyStroke(vk, ctrl, shift, alt);
        PvPumpMessages();
    }
    static std::string text(HWND h)
    {
        char buf[4096];
        GetWindowText(h, buf, int(sizeof buf));
        // Text longer than the 4095 characters the buffer holds comes back cut short.
        return buf;
    }
    bool noted(UINT id, int code) const
    {
        for (const Note& n : notes)
            if (n.id == id && n.code == code) return true;
        return false;
    }
};

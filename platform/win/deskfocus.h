#pragma once
// Which of our windows holds the desktop's keyboard focus, decided from what the desktop tells
// (clicks, focus changes, a window manager's take-focus offers) and what the platform did (the
// active window, a minimise). Kept apart from the native calls, so that recorded orders of
// desktop events can be replayed without a display.

#include "platform/win/winuser.h"

namespace pvwin {

class DesktopFocus {
public:
    // What the decisions need of the desktop and ask of it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool windowManager() = 0;
        // The window has a native window of its own.
        virtual bool native(HWND h) = 0;
        // The keyboard is held by no window at all (none, the root or PointerRoot).
        virtual bool focusNobody() = 0;
        // Asks for the window to be raised and given the keyboard (a window manager is asked to
        // activate it).
        virtual void activate(HWND h) = 0;
        // Gives the window the keyboard at the server time given (0: now), nothing raised.
        virtual void focus(HWND h, unsigned long time) = 0;
    };

    // How long a click's own activation is waited for before the keyboard goes back to the
    // window that was active before it.
    static constexpr DWORD kClickActivationMs = 250;
    // How long after a minimise of ours a focus left to nobody is the window manager's doing.
    static constexpr DWORD kAfterMinimizeMs = 2000;

    explicit DesktopFocus(Host& desktop) : m_desktop(desktop) {}

    // A button went down on the window.
    void clicked(HWND h);
    // The desktop gave the window the keyboard.
    void focusIn(HWND h);
    // The window lost the keyboard.
    void focusOut(HWND h);
    // A window manager offers the window the keyboard (ICCCM WM_TAKE_FOCUS) at a server time.
    void offered(HWND h, unsigned long time);
    // A native window was mapped.
    void shown(HWND h);
    // A window manager was asked to minimise one of ours.
    void minimizing();
    // A native window is going; it held the keyboard.
    void goneWithFocus(HWND h);
    // A native window is gone.
    void forget(HWND h)
    {
        if (m_given == h) m_given = nullptr;
        if (m_clicked == h) m_clicked = nullptr;
    }
    // Something outside our windows (a native box) held the keyboard meanwhile.
    void takenAway() { m_given = nullptr; }
    // The active window changed since the keyboard was last given: its native window takes it.
    void sync();
    // The window takes the keyboard now (a native window made for the active one).
    void give(HWND h);

    // The longest a wait for events may last before sync must run again (0xFFFFFFFF: any).
    DWORD waitLimit() const { return m_clicked ? kClickActivationMs : 0xFFFFFFFF; }
    // A click's activation is still awaited.
    bool awaitingClick() const { return m_clicked != nullptr; }
    HWND given() const { return m_given; }

    // Menus and tips never take the keyboard from the window they belong to.
    static bool isPopupMenu(HWND h);

private:
    Host& m_desktop;
    HWND m_given = nullptr;    // the window last given the desktop's keyboard focus
    DWORD m_minimizedAt = 0;   // when a window manager was last asked to minimise one of ours
    bool m_minimized = false;  // whether it ever was
    HWND m_clicked = nullptr;  // clicked, given the keyboard, and not yet made active
    DWORD m_clickedAt = 0;
};

}  // namespace pvwin

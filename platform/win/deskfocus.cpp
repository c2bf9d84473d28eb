#include "platform/win/deskfocus.h"

#include "platform/win/wincore.h"

namespace pvwin {

bool DesktopFocus::isPopupMenu(HWND h)
{
    const Wnd* w = W(h);
    return w && (w->style & WS_POPUP) && (w->exStyle & WS_EX_TOOLWINDOW) && (w->exStyle & WS_EX_TOPMOST);
}

// The window the platform makes active takes the desktop's keyboard focus. A window manager is
// asked to activate it (it raises the window and offers it the focus, an offer answered with
// the focus alone); without one nobody else stacks windows, so we raise it.
void DesktopFocus::give(HWND h)
{
    m_given = h;
    m_desktop.activate(h);
}

// Without a window manager the window clicked takes the keyboard; with one, the window manager
// gives it and we only ask for a window it has not given it to.
void DesktopFocus::clicked(HWND h)
{
    if (!W(h) || isPopupMenu(h) || !IsWindowEnabled(h) || !m_desktop.native(h)) return;
    if (!m_desktop.windowManager() || m_given != h) give(h);
    if (h != Input().active) {
        m_clicked = h;
        m_clickedAt = GetTickCount();
    }
}

// An enabled window becomes the active one; a disabled owner hands the keyboard to the active
// window (its modal dialog).
void DesktopFocus::focusIn(HWND h)
{
    Wnd* w = W(h);
    if (!w || isPopupMenu(h)) return;
    // A window we minimised is not to be made active again: a window manager that has not yet
    // hidden it may still hand it the focus it is taking away from it.
    if (IsWindowEnabled(h) && !w->minimized) {
        m_given = h;
        if (GetActiveWindow() != h) SetActiveWindow(h);
        return;
    }
    m_given = nullptr;
    sync();
}

// A window manager that minimises one of our windows may leave the keyboard to nobody, even when
// another of ours had just been given it (fluxbox does, when its own idea of the focused window
// lags behind). Right after a minimise of ours, a focus gone to nobody goes back to the active
// window at the next sync; at any other time it is the user's doing and stays.
void DesktopFocus::focusOut(HWND h)
{
    if (h != m_given || !m_desktop.windowManager() || !m_minimized || GetTickCount() - m_minimizedAt > kAfterMinimizeMs)
        return;
    if (m_desktop.focusNobody()) m_given = nullptr;
}

// The focus goes, with the offer's time, to the window that should have it (the modal dialog of a
// disabled owner). Nothing is raised: a raise would make the window manager offer it again.
void DesktopFocus::offered(HWND h, unsigned long time)
{
    if (!W(h) || isPopupMenu(h)) return;
    focusIn(h);
    HWND target = IsWindowEnabled(h) ? h : Input().active;
    if (!target || !IsWindow(target)) return;
    m_given = target;
    m_desktop.focus(target, time);
}

// A window manager maps a window when it is ready: the active one takes the keyboard now if the
// request made before found it out of sight.
void DesktopFocus::shown(HWND h)
{
    const Wnd* w = W(h);
    if (w && h == Input().active && !w->minimized) m_desktop.focus(h, 0);
}

void DesktopFocus::minimizing()
{
    m_minimized = true;
    m_minimizedAt = GetTickCount();
}

// Without a window manager nobody else hands the keyboard on: the active window takes it back
// at the next sync.
void DesktopFocus::goneWithFocus(HWND)
{
    if (!m_desktop.windowManager()) m_given = nullptr;
}

void DesktopFocus::sync()
{
    HWND active = Input().active;
    if (m_clicked && (active == m_clicked || GetTickCount() - m_clickedAt >= kClickActivationMs)) m_clicked = nullptr;
    // A click gave its window the keyboard and its activation is still on its way through the
    // queue: handing the keyboard back to the window active before would start a focus ping-pong
    // between the two.
    if (m_clicked) return;
    if (!active || active == m_given) return;
    const Wnd* w = W(active);
    if (!w || isPopupMenu(active) || !m_desktop.native(active) || w->minimized) return;
    give(active);
}

}  // namespace pvwin

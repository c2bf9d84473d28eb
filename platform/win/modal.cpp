// Modal loops and closing the program from outside. A window behind a modal box cannot be closed
// under the box's feet: its loop is on the stack, and so are the objects the box works on. A close
// (the window manager's, or SIGTERM) therefore ends the running loops first, innermost first, each
// through its own window's WM_CLOSE, and closes the window once the last loop has returned.

#include "platform/win/pvwin.h"
#include "platform/win/wincore.h"

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace {
struct ModalState {
    std::vector<HWND> loops;    // innermost last
    HWND closeAfter = nullptr;  // the window to close once no loop runs
};

ModalState& S()
{
    static ModalState s;
    return s;
}

volatile std::sig_atomic_t g_terminate = 0;

// A program that does not manage to close within this time after SIGTERM is ended by the
// default action of the alarm signal: the request must never leave a process hanging.
const unsigned kCloseGraceSeconds = 30;

extern "C" void onTerminate(int)
{
    g_terminate = 1;
    PvNoteTerminateRequest();
    alarm(kCloseGraceSeconds);
}

struct sigaction g_sdlTerminate {};  // SDL's own handler, which makes the signal its quit event

extern "C" void onTerminateBesideSdl(int sig)
{
    PvNoteTerminateRequest();
    if (g_sdlTerminate.sa_flags & SA_SIGINFO) {
        if (g_sdlTerminate.sa_sigaction) g_sdlTerminate.sa_sigaction(sig, nullptr, nullptr);
    } else if (g_sdlTerminate.sa_handler != SIG_DFL && g_sdlTerminate.sa_handler != SIG_IGN &&
               g_sdlTerminate.sa_handler) {
        g_sdlTerminate.sa_handler(sig);
    }
}
}  // namespace

namespace pvwin {

bool ModalLoopOver(HWND h)
{
    for (HWND loop : S().loops)
        for (HWND o = GetWindow(loop, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
            if (o == h) return true;
    return false;
}

void ResetModalLoops() { S() = ModalState{}; }

void InstallTerminateHandler()
{
    struct sigaction sa {};
    sa.sa_handler = &onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
}

void NoteTerminateBesideSdl()
{
    struct sigaction sa {};
    sa.sa_handler = &onTerminateBesideSdl;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &g_sdlTerminate);
}

void CheckTerminateRequest()
{
    if (!g_terminate) return;
    g_terminate = 0;
    if (HWND main = PvGetMainWindow())
        PvRequestClose(main);
    else
        PostQuitMessage(0);
}

}  // namespace pvwin

PvModalLoop::PvModalLoop(HWND hWnd) : m_hWnd(hWnd) { S().loops.push_back(hWnd); }

PvModalLoop::~PvModalLoop()
{
    ModalState& s = S();
    auto it = std::find(s.loops.rbegin(), s.loops.rend(), m_hWnd);
    if (it != s.loops.rend()) s.loops.erase(std::next(it).base());
    if (s.loops.empty() && s.closeAfter) {
        HWND h = s.closeAfter;
        s.closeAfter = nullptr;
        if (IsWindow(h)) PostMessage(h, WM_CLOSE, 0, 0);
    }
}

bool PvModalLoop::MustEnd()
{
    // Once the program has been asked to end, no box waits for an answer: one opened by the
    // close itself, or during the start-up before there is a window to close, ends at once.
    if (!S().closeAfter && !PvTerminateRequested()) return false;
    if (!m_bAsked) {
        // The box's own close: a dialog cancels, a message box gives its cancel answer.
        m_bAsked = true;
        if (IsWindow(m_hWnd)) SendMessage(m_hWnd, WM_CLOSE, 0, 0);
    }
    return true;
}

void PvRequestClose(HWND hWnd)
{
    if (!IsWindow(hWnd)) return;
    ModalState& s = S();
    if (s.loops.empty()) {
        PostMessage(hWnd, WM_CLOSE, 0, 0);
        return;
    }
    s.closeAfter = hWnd;
    // Wakes the innermost loop, which may be waiting for input that will not come.
    PostMessage(s.loops.back(), WM_NULL, 0, 0);
}

HWND PvModalOwner(HWND hWnd)
{
    HWND top = IsWindow(hWnd) ? pvwin::TopLevelOf(hWnd) : nullptr;
    if (!top || IsWindowEnabled(top)) return top;
    HWND active = GetActiveWindow();
    for (HWND o = active; o; o = GetWindow(o, GW_OWNER))
        if (o == top) return active;
    return top;
}

RECT PvFitOverOwner(const RECT& wanted, HWND hOwner)
{
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const int w = wanted.right - wanted.left, h = wanted.bottom - wanted.top;
    int x = std::max<int>(work.left, std::min<int>(wanted.left, work.right - w));
    int y = std::max<int>(work.top, std::min<int>(wanted.top, work.bottom - h));
    if (IsWindow(hOwner) && IsWindowVisible(hOwner) && !IsIconic(hOwner)) {
        RECT owner{};
        GetWindowRect(hOwner, &owner);
        POINT client{0, 0};
        ClientToScreen(hOwner, &client);
        const bool acrossCaption = y < client.y && y + h > owner.top && x < owner.right && x + w > owner.left;
        if (acrossCaption && client.y + h <= work.bottom) y = client.y;
    }
    return RECT{x, y, x + w, y + h};
}

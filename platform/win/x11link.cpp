// The SDL2 back end's own use of the X connection: an error handler that logs instead of
// ending the program, and a wait on the connection that needs no wake-up request to any window.

#include "platform/win/x11link.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <poll.h>

namespace pvwin::x11 {

namespace {
Display* g_display = nullptr;
int g_errors = 0;
bool g_probing = false;  // an error is an answer, not a fault

// An X protocol error (a request naming a window that has just gone, most often) is no reason to
// end a desktop program: Xlib's default handler would exit.
int logError(Display* d, XErrorEvent* e)
{
    if (g_probing) return 0;
    ++g_errors;
    char text[128] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, int(e->request_code),
                 int(e->minor_code), e->resourceid);
    return 0;
}
// The window a check property on w names; 0 when it names none or w has gone.
Window checkWindowOf(Window w, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    g_probing = true;
    int rc = XGetWindowProperty(g_display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data);
    g_probing = false;
    Window found = 0;
    if (rc == Success && type == XA_WINDOW && format == 32 && n == 1 && data)
        found = Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
}
}  // namespace

unsigned long Attach(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    if (!g_display) {
        g_display = info.info.x11.display;
        // After SDL's own handler is in place, so that ours is the one called.
        XSetErrorHandler(&logError);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return info.info.x11.window;
}

bool Attached() { return g_display != nullptr; }

void WaitReadable(int timeoutMs)
{
    if (!g_display) return;
    // SIGINT and SIGTERM become SDL_QUIT at SDL's next pump: held back from here to the wait,
    // one that arrives in between ends the wait instead of being noticed only at the next event.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    SDL_PumpEvents();  // sends what is buffered and reads what has come
    bool ready = SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
                 XEventsQueued(g_display, QueuedAlready) > 0;
    if (!ready) {
        XFlush(g_display);
        pollfd p{ConnectionNumber(g_display), POLLIN, 0};
        timespec ts{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
        ppoll(&p, 1, timeoutMs < 0 ? nullptr : &ts, &old);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool ExposeArea(const SDL_SysWMmsg* msg, unsigned long* xwindow, int* x, int* y, int* cx, int* cy)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = msg->msg.x11.event;
    if (e.type != Expose) return false;
    *xwindow = e.xexpose.window;
    *x = e.xexpose.x;
    *y = e.xexpose.y;
    *cx = e.xexpose.width;
    *cy = e.xexpose.height;
    return true;
}

bool WindowManagerRunning()
{
    if (!g_display) return true;
    Atom check = XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Window wm = checkWindowOf(DefaultRootWindow(g_display), check);
    return wm && checkWindowOf(wm, check) == wm;
}

int ErrorCount() { return g_errors; }

}  // namespace pvwin::x11

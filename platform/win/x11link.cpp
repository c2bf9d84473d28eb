// The SDL2 back end's own use of the X connection: an error handler that logs instead of
// ending the program, and a wait on the connection that needs no wake-up request to any window.

#include "platform/win/x11link.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>

namespace pvwin::x11 {

namespace {
Display* g_display = nullptr;
int g_errors = 0;
bool g_probing = false;  // an error is an answer, not a fault
Time g_userTime = 0;     // the server time of the latest key press or button press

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
// The X server has gone: nothing can be shown or asked any more. Ended at once, as Xlib's own
// handler would, but without the exit handlers: they would tear down windows through the dead
// connection and wait for answers forever.
int connectionLost(Display* d)
{
    std::fprintf(stderr, "X connection to %s lost\n", d ? DisplayString(d) : "the display");
    std::_Exit(1);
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

// The child of the root that holds the window: the frame a window manager put it in, or itself.
Window frameOf(Window w)
{
    g_probing = true;
    for (;;) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        const Status ok = XQueryTree(g_display, w, &root, &parent, &kids, &n);
        if (kids) XFree(kids);
        if (!ok || !parent || parent == root) break;
        w = parent;
    }
    g_probing = false;
    return w;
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
        XSetIOErrorHandler(&connectionLost);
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

bool ExposeArea(const SDL_SysWMmsg* msg, Exposed* out)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == Expose) {
        *out = Exposed{e.xexpose.window, e.xexpose.x,      e.xexpose.y, e.xexpose.width,
                       e.xexpose.height, e.xexpose.serial, false};
        return true;
    }
    if (e.type == GraphicsExpose) {
        const XGraphicsExposeEvent& g = e.xgraphicsexpose;
        *out = Exposed{g.drawable, g.x, g.y, g.width, g.height, g.serial, true};
        return true;
    }
    return false;
}

unsigned long CopyArea(unsigned long xwindow, int x, int y, int cx, int cy, int toX, int toY)
{
    if (!g_display || !xwindow || cx <= 0 || cy <= 0) return 0;
    // A GC's default asks for GraphicsExpose/NoExpose: the answer that says what could not be copied.
    GC gc = XCreateGC(g_display, xwindow, 0, nullptr);
    if (!gc) return 0;
    const unsigned long serial = NextRequest(g_display);
    XCopyArea(g_display, xwindow, xwindow, gc, x, y, unsigned(cx), unsigned(cy), toX, toY);
    XFreeGC(g_display, gc);
    return serial;
}

bool CopyDone(const SDL_SysWMmsg* msg, unsigned long* xwindow)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == NoExpose) {
        *xwindow = e.xnoexpose.drawable;
        return true;
    }
    if (e.type == GraphicsExpose && e.xgraphicsexpose.count == 0) {
        *xwindow = e.xgraphicsexpose.drawable;
        return true;
    }
    return false;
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

bool IsKeyPress(const SDL_SysWMmsg* msg)
{
    return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == KeyPress;
}

bool TakeFocusOffer(const SDL_SysWMmsg* msg, unsigned long* xwindow, unsigned long* time)
{
    if (!g_display || !msg || msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = msg->msg.x11.event;
    if (e.type == KeyPress || e.type == ButtonPress) {
        g_userTime = e.type == KeyPress ? e.xkey.time : e.xbutton.time;
        return false;
    }
    if (e.type != ClientMessage || e.xclient.format != 32) return false;
    static const Atom protocols = XInternAtom(g_display, "WM_PROTOCOLS", False);
    static const Atom takeFocus = XInternAtom(g_display, "WM_TAKE_FOCUS", False);
    if (e.xclient.message_type != protocols || Atom(e.xclient.data.l[0]) != takeFocus) return false;
    *xwindow = e.xclient.window;
    *time = static_cast<unsigned long>(e.xclient.data.l[1]);
    return true;
}

void FocusWindow(unsigned long xwindow, unsigned long time)
{
    if (!g_display || !xwindow) return;
    // The server answers a window not in sight with BadMatch.
    XWindowAttributes a;
    g_probing = true;
    bool shown = XGetWindowAttributes(g_display, xwindow, &a) && a.map_state == IsViewable;
    g_probing = false;
    if (!shown) return;
    XSetInputFocus(g_display, xwindow, RevertToParent, time ? Time(time) : CurrentTime);
    XFlush(g_display);
}

void RequestActivation(unsigned long xwindow)
{
    if (!g_display || !xwindow) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow;
    e.xclient.message_type = XInternAtom(g_display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    const long fromApplication = 1;
    e.xclient.data.l[0] = fromApplication;
    e.xclient.data.l[1] = long(g_userTime);
    XSendEvent(g_display, DefaultRootWindow(g_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(g_display);
}

void Raise(unsigned long xwindow)
{
    if (!g_display || !xwindow) return;
    XRaiseWindow(g_display, xwindow);
    XFlush(g_display);
}

void RaiseWithoutFocus(unsigned long xwindow)
{
    if (!g_display || !xwindow) return;
    if (!WindowManagerRunning()) {
        Raise(xwindow);
        return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow;
    e.xclient.message_type = XInternAtom(g_display, "_NET_RESTACK_WINDOW", False);
    e.xclient.format = 32;
    const long fromPager = 2;  // the source a window manager honours a restack from
    e.xclient.data.l[0] = fromPager;
    e.xclient.data.l[1] = 0;  // no sibling: above every other window
    e.xclient.data.l[2] = Above;
    XSendEvent(g_display, DefaultRootWindow(g_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    if (Window frame = frameOf(xwindow); frame != xwindow) XRaiseWindow(g_display, frame);
    XFlush(g_display);
}

void MapWithoutFocus(unsigned long xwindow)
{
    if (!g_display || !xwindow) return;
    XMapRaised(g_display, xwindow);
    XFlush(g_display);
}

void SetTitle(unsigned long xwindow, const char* utf8)
{
    if (!g_display || !xwindow || !utf8) return;
    const size_t bytes = std::strlen(utf8);
    XChangeProperty(g_display, xwindow, XInternAtom(g_display, "_NET_WM_NAME", False),
                    XInternAtom(g_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8), int(std::min<size_t>(bytes, 0x7FFFFFFF)));
    char* list[] = {const_cast<char*>(utf8)};
    XTextProperty name{};
    // A positive answer counts characters no encoding had: they became '?', the rest is right.
    if (Xutf8TextListToTextProperty(g_display, list, 1, XStdICCTextStyle, &name) >= Success && name.value) {
        XSetWMName(g_display, xwindow, &name);
        XFree(name.value);
    }
    XFlush(g_display);
}

void NeverFocus(unsigned long xwindow)
{
    if (!g_display || !xwindow) return;
    XWMHints* hints = XGetWMHints(g_display, xwindow);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    h->flags |= InputHint;
    h->input = False;
    XSetWMHints(g_display, xwindow, h);
    if (hints) XFree(hints);
}

unsigned long FocusedWindow()
{
    if (!g_display) return 0;
    Window w = None;
    int revert = 0;
    XGetInputFocus(g_display, &w, &revert);
    return w == PointerRoot || w == DefaultRootWindow(g_display) ? 0 : w;
}

}  // namespace pvwin::x11

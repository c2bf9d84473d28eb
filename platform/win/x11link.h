#pragma once
// What the SDL2 back end needs of the X connection beneath SDL, kept apart so that Xlib's
// macros never meet the window system's names. Every call is a no-op when SDL does not
// run on X11.

#include <SDL.h>

#include <cstdint>

namespace pvwin::x11 {

// Remembers SDL's X connection from one of its windows and installs the error handler; answers
// the window's X id (0 when the window is not an X11 one).
unsigned long Attach(SDL_Window* window);
bool Attached();

// Returns once SDL has an event, the X connection has something to read, timeoutMs (-1: no
// limit) has passed, or a signal has arrived; SDL_PollEvent then takes what there is.
void WaitReadable(int timeoutMs);

// A part of an X window whose pixels the server lost or never had, to be sent again.
struct Exposed {
    unsigned long xwindow = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned long serial = 0;  // of the last request the server had handled when it said so
    bool byCopy = false;       // a copy found its source out of sight (GraphicsExpose)
};
// The area an Expose or GraphicsExpose event names. False for any other event.
bool ExposeArea(const SDL_SysWMmsg* msg, Exposed* out);

// Moves a window's pixels on the server, from the rectangle at x, y to toX, toY. Answers the
// request's serial (0 when nothing was sent); the server answers each copy once it is done
// (CopyDone), after naming any part it could not copy (ExposeArea, byCopy).
unsigned long CopyArea(unsigned long xwindow, int x, int y, int cx, int cy, int toX, int toY);
// Whether the event is the server's last word on a copy: the window it was made in.
bool CopyDone(const SDL_SysWMmsg* msg, unsigned long* xwindow);

// Whether a window manager runs: the root window names its check window, and that window names
// itself (a property left by one that has gone names a window that is gone, or another one).
// True when SDL is not on X11 or has made no window yet.
bool WindowManagerRunning();

// How many X protocol errors were logged and survived.
int ErrorCount();

// Notes the server time an event carries (the latest user input names a later request) and
// answers whether it is a window manager's WM_TAKE_FOCUS offer: the window offered and the
// offer's time.
bool TakeFocusOffer(const SDL_SysWMmsg* msg, unsigned long* xwindow, unsigned long* time);

// Gives a viewable window the keyboard focus at `time` (0: the latest event's); nothing raised.
// Reverts to the root (where keys follow the pointer) rather than to nothing when it goes.
void FocusWindow(unsigned long xwindow, unsigned long time);

// Asks the window manager to activate a window (raise and focus it) on behalf of the latest
// user input.
void RequestActivation(unsigned long xwindow);

// Raises a window: without a window manager the stacking is ours.
void Raise(unsigned long xwindow);

// Shows a window above the others without giving it the focus: a window manager is asked to
// restack it (it stacks the frames that hold our windows), and the frame it put the window in is
// raised as well for one that only restacks on a sibling's behalf.
void RaiseWithoutFocus(unsigned long xwindow);

// Maps a window without giving it the focus (SDL's own show takes the focus when no window
// manager runs).
void MapWithoutFocus(unsigned long xwindow);

// Names a window for the desktop: _NET_WM_NAME in UTF-8, and the older WM_NAME that some
// window managers and panels still read, as Latin-1 when the title has no other characters and as
// compound text otherwise (SDL leaves UTF-8 bytes there, labelled Latin-1).
void SetTitle(unsigned long xwindow, const char* utf8);

// Tells a window manager that the window never takes the keyboard (ICCCM input hint false).
void NeverFocus(unsigned long xwindow);

// Whether the event is a key press from the server (SDL also makes key presses of its own).
bool IsKeyPress(const SDL_SysWMmsg* msg);

// The window holding the keyboard focus: 0 for none, the root or PointerRoot.
unsigned long FocusedWindow();

}  // namespace pvwin::x11

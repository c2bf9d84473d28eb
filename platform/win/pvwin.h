#pragma once
// The window system's own interface beyond the classic one: choosing the back end, driving input
// from tests and scripts, pumping messages in tests, screenshots and the framework's hooks.

#include "platform/win/winuser.h"

#include <string>
#include <vector>

// ---- Back ends ----
// Chooses the back end once: PV_BACKEND=headless or sdl; otherwise SDL2 when a display exists.
// Every window function initialises it on first use, so calling this is optional.
void PvInitWindowSystem();
const char* PvBackendName();  // "headless" or "sdl"
bool PvIsHeadless();
// Tests: destroys every window, empties the queue, forgets timers, focus, capture and key state,
// and restarts the headless clock.
void PvResetWindowSystem();

// The window the harness closes for the `quit` script line and when a headless program has
// nothing left to do. Defaults to the first visible top-level window without an owner.
void PvSetMainWindow(HWND hWnd);
HWND PvGetMainWindow();

// ---- Input, as the user would give it (screen coordinates; virtual-key codes) ----
#define PV_BUTTON_LEFT 0
#define PV_BUTTON_RIGHT 1
#define PV_BUTTON_MIDDLE 2
// A back end reads the desktop's events afresh: the input given from here on was read anew.
void PvInputNewRead();
void PvInputMouseMove(int x, int y);
void PvInputMouseButton(int button, bool down);
void PvInputWheel(int x, int y, int delta);  // delta in WHEEL_DELTA units of 120 per notch
void PvInputKey(UINT vk, bool down);
// A key found already down as the keyboard comes to us: held since a press made elsewhere, so a
// key-down that repeats, not a press.
void PvInputKeyHeld(UINT vk);
void PvInputText(const char* utf8);  // WM_CHAR per character (Unicode code point)
// Conveniences: move there, then press and release (twice for a double click).
void PvInputClick(int x, int y, int button = PV_BUTTON_LEFT, bool doubleClick = false);
// Presses the modifiers, the key, releases them in reverse order.
void PvInputKeyStroke(UINT vk, bool ctrl = false, bool shift = false, bool alt = false);
// While the Alt release last taken from the queue is handled: whether no other key or button
// went down between its press and it, in any window (the release that enters a menu bar).
bool PvAltReleasedAlone();

// Runs one line of the PV_SCRIPT grammar now (key, char, click, move, drag, wheel, wait, screenshot,
// quit); the input it gives is queued like the user's. False when the line is not understood.
bool PvRunScriptLine(const char* line);

// Tests: while set, OpenClipboard fails, as it does while another program holds the clipboard.
void PvSetClipboardFails(bool fails);

// How many times the program has beeped (MessageBeep); a desktop without sound only counts.
int PvBeepCount();

// Test hook: whether any part of the rectangle (client coordinates) waits to be painted.
bool PvIsRectInvalid(HWND hWnd, const RECT& rect);

// Program cursors (resource ids): shown as one of the system shapes (IDC_*), or as an image of
// the program's own: rows of 'X' (black), '.' (white) and ' ' (clear), each as wide as the
// first, at most kPvCursorMaxSize square, pointing at the hot spot. An image that breaks these
// rules registers nothing, so the cursor falls back as a missing resource does.
constexpr int kPvCursorMaxSize = 64;
struct PvCursorImage {
    std::vector<std::string> rows;
    POINT hotSpot{0, 0};
    int width() const { return rows.empty() ? 0 : int(rows.front().size()); }
    int height() const { return int(rows.size()); }
};
void PvRegisterCursorResource(UINT nID, LPCTSTR lpszSystemShape);
bool PvRegisterCursorImage(UINT nID, const PvCursorImage& image);
// The image a cursor shows when it is one of the program's own images; null for the system's
// shapes (and for no cursor).
const PvCursorImage* PvGetCursorImage(HCURSOR hCursor);

// ---- Message pumping for tests ----
// Dispatches everything pending (posted and input messages, paints, due timers) without waiting.
// Answers how many messages were dispatched.
int PvPumpMessages();
// Lets `ms` milliseconds of (headless: test-clock) time pass, firing timers as they fall due and
// pumping messages in between.
void PvAdvanceTime(DWORD ms);

// Benchmarks: shows what changed on the display now, as the loop does before it waits (the
// SDL2 back end; nothing headless).
void PvPresentNow();

// ---- Screenshots ----
// Writes the desktop (every visible top-level and pop-up window, in z-order) as a PNG file.
bool PvWriteScreenshot(const char* path);

// ---- Hooks for the framework layer ----
// Called for every new window before its first message, and after its last (WM_NCDESTROY).
typedef void (*PvCreateHook)(HWND);
typedef void (*PvDestroyHook)(HWND);
void PvSetCreateHook(PvCreateHook hook);
void PvSetDestroyHook(PvDestroyHook hook);
// The message box the back end shows (the framework may draw its own). Headless runs never call
// it: they log and answer from PV_MSGBOX_LOG and PV_MSGBOX_ANSWERS.
typedef int (*PvMessageBoxImpl)(HWND hOwner, LPCTSTR text, LPCTSTR caption, UINT type);
void PvSetMessageBoxImpl(PvMessageBoxImpl impl);
// Tests: called with every headless box just before it is answered, so a test can change the
// world the way a user would while the box is up (free a locked file, insert the CD).
typedef void (*PvMessageBoxObserver)(LPCTSTR text, UINT type);
void PvSetMessageBoxObserver(PvMessageBoxObserver observer);
// Called whenever the program goes idle (queue empty) before the back end waits.
typedef void (*PvIdleHook)();
void PvSetIdleHook(PvIdleHook hook);

// ---- Modal loops and closing from outside ----
// Every modal loop (a dialog's, a message box's) runs inside one of these. A close of a window
// that owns a running box (the window manager's close, SIGTERM, any WM_CLOSE) ends the loops
// first, innermost first, and then closes the window with WM_CLOSE.
class PvModalLoop {
public:
    explicit PvModalLoop(HWND hWnd);
    ~PvModalLoop();
    PvModalLoop(const PvModalLoop&) = delete;
    PvModalLoop& operator=(const PvModalLoop&) = delete;
    // True when the loop must end now; its window has already been sent WM_CLOSE once.
    bool MustEnd();

private:
    HWND m_hWnd;
    bool m_bAsked = false;
};
// Closes a top-level window as the desktop's close button would, ending any modal loops first.
void PvRequestClose(HWND hWnd);
// The owner a new modal box should have when opened over hWnd: hWnd's top-level window, or, when
// a modal box already runs over that window, the active box above it, so that the activation
// comes back to that box when the new one ends.
HWND PvModalOwner(HWND hWnd);
// Where a box of the given window rectangle, centred over its owner, may stand: inside the work
// area, and below the owner's caption when it would cover it and there is room, so that the
// owner stays recognisable beneath the box.
RECT PvFitOverOwner(const RECT& wanted, HWND hOwner);
